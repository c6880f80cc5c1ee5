/*
 * Connects the chooser's add and delete actions and two hub tiles to the account-set code, through
 * handlers and factories that Install registers. Both chooser functions let the store or the
 * wizard do the work first and change the chooser's list only when that reported success.
 */
#include "shell/acctsets/AccountSetWindows.h"

#include "core/dm/Globals.h"
#include "appkit/server/TF_Account.h"
#include "platform/MsgBox.h"
#include "shell/acctsets/AccountSetStore.h"
#include "shell/acctsets/AccountSetSwitch.h"
#include "shell/acctsets/TF_AccountAddSQL.h"
#include "shell/acctsets/TF_Set_Account.h"
#include "shell/settings/TF_Set_Other.h"

namespace AccountSetWindows {

void ChooserAdd(TF_Account& chooser)
{
    TF_AccountAddSQL wizard(&chooser);
    wizard.Tag = 0;
    if (wizard.exec() != QDialog::Accepted) return;
    const NewAccountSet s = wizard.Created();
    chooser.AddRow(s.Name, s.DBName, s.Remark);
}

void ChooserDelete(TF_Account& chooser)
{
    const QString caption = QStringLiteral("系统信息");
    if (chooser.RowCount() == 0) {
        MsgBox::Info(QStringLiteral("没有账套可以删除！"), caption, &chooser);
        return;
    }
    if (chooser.RowCount() == 1) {
        MsgBox::Info(QStringLiteral("剩余最后一部账套，不能被删除！"), caption, &chooser);
        return;
    }
    // Row and database name are read together before any further dialog, so the row removed at the
    // end belongs to the set that was confirmed.
    const int row = chooser.SelectedRow();
    const QString sName = chooser.SelectedDBName();
    AccountSetStore store = AccountSetStore::FromDM();
    // Asked before the confirmation, so nobody confirms a deletion that the store would turn down.
    if (auto refusal = store.DeleteRefusal(sName, CurrentDBName)) {
        MsgBox::Info(refusal->Message, caption, &chooser);
        return;
    }
    if (!MsgBox::YesNo(QStringLiteral("确认要删除该账套吗?"), QStringLiteral("系统提示"), &chooser)) return;
    if (auto problem = store.Delete(sName, CurrentDBName)) {
        MsgBox::Info(problem->Message, caption, &chooser);
        // Tag 0 closes the chooser as cancelled; with any other value it stays open and keeps the
        // row.
        if (chooser.Tag == 0) chooser.reject();
        return;
    }
    chooser.RemoveRow(row);
}

void Install()
{
    TF_Account::AddHandler = &ChooserAdd;
    TF_Account::DeleteHandler = &ChooserDelete;
    // The switch runs inside the factory with its own windows, so null is returned: there is no
    // dialog left to show.
    SetHubTileFactory(QStringLiteral("更换账套"), [](QWidget* parent) -> std::unique_ptr<QDialog> {
        RunAccountSetSwitch(parent);
        return nullptr;
    });
    SetHubTileFactory(QStringLiteral("账套管理"), [](QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TF_Set_Account>(parent);
    });
}

} // namespace AccountSetWindows
