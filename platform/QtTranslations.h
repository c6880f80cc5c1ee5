#pragma once
// Qt's own words on screen (file dialogs, the edit context menu, the calendar, the standard
// buttons, the print, page set-up and colour dialogs) in Chinese: Qt's translations from the
// system's Qt translation folder (Debian package qt6-translations-l10n) with the few words they
// lack, and Chinese (China) as the program's locale whatever the machine's is.

class QCoreApplication;

namespace QtTranslations {

// Before the application object exists: Chinese (China) becomes the locale Qt reads as the
// system's (QLocale::system()), which Qt's own dialogs use for what they show of the machine
// (the file dialogs' dates). The process's environment and the C library's locale stay as they
// were, so the programs it starts (the database server, the backup tools) see the machine's.
void UseChineseSystemLocale();

// Loads "qtbase_zh_CN" into the application, and the words it lacks (the file dialogs' "Folder").
// False when the file is not installed: Qt's words then stay English and the program goes on.
bool Install(QCoreApplication& app);

// The program's language, run once at start before any window exists: Chinese (China) becomes the
// default locale of every widget made afterwards (the calendars' month and day names, the file
// dialogs), numbers written without group separators as before, and Install's translations are
// loaded. Answers what Install answers.
bool UseChinese(QCoreApplication& app);

} // namespace QtTranslations
