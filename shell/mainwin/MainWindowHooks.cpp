#include "shell/mainwin/MainWindowHooks.h"

namespace MainWindowHooks {
std::function<void(QWidget*)> ShowReminders;
std::function<void(TForm1*)> ShiftHandover;
std::function<void(QWidget*)> BulkSms;
std::function<void(TForm1*)> SwitchAccountSet;
} // namespace MainWindowHooks
