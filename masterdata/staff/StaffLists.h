#pragma once
// The lists of employees (docked), warehouses, settlement accounts and branches (modal): each on
// the list window of the kit with its own toolbar; add, modify (also a double click) and delete
// open the dialogs of StaffEditors.h and read the list again.

#include "appkit/ListWindow.h"
#include "core/dm/DataChange.h"
#include "masterdata/staff/StaffEditors.h"

#include <functional>
#include <optional>

class QCheckBox;

class StaffList : public ListWindow {
    Q_OBJECT
public:
    // The value of a column in the current row; empty when the list is empty.
    QString CurrentValue(const QString& field);
    // Reads the list again and puts the cursor on the row whose field holds value (or the last row).
    void Reopen(const QString& field = QString(), const QString& value = QString());

protected:
    using ListWindow::ListWindow;
    bool Empty() const { return !Query.Active() || Query.IsEmpty(); }
    // "退出": the list, or the dialog that holds it.
    void CloseList();
    // Runs the editor modally (after its mode is set); true after a save. A list that stays open
    // behind a continue-adding editor reads itself again after each save.
    bool RunEditor(StaffEditor& editor);
    // Add (modify = false) or modify the current record with the editor; after the save the list
    // reads itself again and stands on the record (after an add with toLastRow: on the last row).
    template <typename Editor> void Edit(const QString& keyField, bool modify, bool toLastRow = false)
    {
        if (modify && Empty()) return;
        Editor editor(this);
        if (modify && !editor.EditRecord(CurrentValue(keyField))) return;
        if (!RunEditor(editor)) return;
        if (!modify && toLastRow)
            Reopen();
        else
            Reopen(keyField, editor.Code());
    }
    // Refusal, question, delete (the refusal checked again inside its transaction), list again.
    // A deletion is announced as a change of that kind of data.
    void DeleteCurrent(const std::function<std::optional<QString>()>& refusal, const QString& question,
                       const std::function<std::optional<QString>()>& remove,
                       std::optional<DataKind> announce = std::nullopt);
};

// "员工设置" (docked).
class TF_Set_Personnel : public StaffList {
    Q_OBJECT
public:
    explicit TF_Set_Personnel(QWidget* parent = nullptr);
    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void CommissionClick();
    void ToggleStopped();

    QCheckBox* CheckBox1 = nullptr; // "显示禁用员工"

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AddContextActions(QMenu* menu) override;
    void showEvent(QShowEvent* event) override;
};

// "仓库设置".
class TF_Set_WareHouse : public StaffList {
    Q_OBJECT
public:
    explicit TF_Set_WareHouse(QWidget* parent = nullptr);
    void AddClick();
    void ModifyClick();
    void DeleteClick();

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void FormClose() override;
};

// "付款方式(现金银行)设置".
class TF_Set_Settlement : public StaffList {
    Q_OBJECT
public:
    explicit TF_Set_Settlement(QWidget* parent = nullptr);
    void AddClick();
    void ModifyClick();
    void DeleteClick();

protected:
    void PrepareQuery(TMyADOQuery& query) override;
};

// "分店设置".
class TF_Chain : public StaffList {
    Q_OBJECT
public:
    explicit TF_Chain(QWidget* parent = nullptr);
    void AddClick();
    void ModifyClick();
    void DeleteClick();

    QCheckBox* CheckBox1 = nullptr; // "显示禁用分店"

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AddContextActions(QMenu* menu) override;
};
