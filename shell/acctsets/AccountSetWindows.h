#pragma once
// Puts the account-set windows where the rest of the program opens them: the chooser's "新增"
// and "删除", the other-settings hub's tiles "更换账套" and "账套管理". Called once at start,
// before the data module's start-up shows the chooser.

class QWidget;
class TF_Account;

namespace AccountSetWindows {

void Install();

// The chooser's "新增": the wizard; a set made there joins the chooser's list.
void ChooserAdd(TF_Account& chooser);
// The chooser's "删除": the selected set after confirmation (never the last one, never the
// open set). A failed deletion at start-up ends the program, as a cancelled chooser does;
// during a switch the chooser stays.
void ChooserDelete(TF_Account& chooser);

} // namespace AccountSetWindows
