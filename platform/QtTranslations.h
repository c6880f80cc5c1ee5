#pragma once
// Qt's own words on screen (file dialogs, the edit context menu, the calendar, the standard
// buttons) in Chinese: Qt's translations from the system's Qt translation folder (Debian package
// qt6-translations-l10n).

class QCoreApplication;

namespace QtTranslations {

// Loads "qtbase_zh_CN" into the application. False when the file is not installed: Qt's words
// then stay English and the program goes on.
bool Install(QCoreApplication& app);

} // namespace QtTranslations
