#pragma once
// The operation-log row of the settings windows: the data module's WriteUseLog (now as
// "yyyy-mm-dd hh:mm:ss", the logged-in operator and the text, on the main connection), or the
// same insert when no data module exists. Database errors are thrown (EDatabaseError), so that
// a save that writes its log row inside its transaction rolls back when the row cannot be
// written.

#include <QString>

void WriteSettingsUseLog(const QString& content);
