#pragma once
// The operation-log row of the settings windows: now as "yyyy-mm-dd hh:mm:ss", the
// logged-in operator and the text, on the main connection. Database errors are thrown
// (EDatabaseError), so that a save that writes its log row inside its transaction rolls
// back when the row cannot be written.

#include <QString>

void WriteSettingsUseLog(const QString& content);
