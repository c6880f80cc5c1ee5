#pragma once
// What the main window calls on screens that other parts of the program provide. Each is set
// once at start by the code that owns the screen (the program entry wires them); an empty hook
// leaves its button or timer without effect.

#include <QString>
#include <functional>

class QWidget;
class TForm1;

namespace MainWindowHooks {

// The reminders window TF_Remind, shown modally and freed: Timer2 at start and the toolbar
// button F6. The main window closes DM.ADOQuery1 to ADOQuery5 before calling it.
extern std::function<void(QWidget* parent)> ShowReminders;

// The shift handover TF_jb (toolbar button F7): docks it through form->OpenDockedForm with the
// login time, now and the operator filled in and its query run.
extern std::function<void(TForm1* form)> ShiftHandover;

// The menu command "短信群发" (toolbar button AdvShapeButton9).
extern std::function<void(QWidget* parent)> BulkSms;

// The status-bar link "点击更换账套": switching the account set.
extern std::function<void(TForm1* form)> SwitchAccountSet;

} // namespace MainWindowHooks
