#pragma once
// The item names of one kind: the list TF_Set_Fy_Sr ("费用设置" / "收入设置"; F2 添加, F3 修改 or a
// double click, F4 删除, Esc 退出) and the name editor TF_Fy_Sr. Changing a name renames the kind's
// entries that carry it, so modifying needs the kind's modify right; a name that entries of the kind
// use cannot be deleted.

#include "appkit/ButtonRow.h"
#include "core/db/TMyADOQuery.h"
#include "finance/money/MoneyEntries.h"

#include <QDialog>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSetModel;

class TF_Set_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Fy_Sr(QWidget* parent = nullptr, finance::MoneyKind kind = finance::MoneyKind::Expense);

    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void Reload();

    TMyADOQuery Query;
    DataGrid* DBGridEh1 = nullptr;
    ButtonRow Toolbar;

private:
    bool runEditor(int id, const QString& name, const QString& remark);

    finance::MoneyKind m_kind;
    TDataSetModel* m_model = nullptr;
};

class TF_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    TF_Fy_Sr(QWidget* parent, finance::MoneyKind kind);

    int Tag = 0; // the item's id, 0 for a new one
    QLineEdit* Edit1 = nullptr; // name
    QLineEdit* Edit2 = nullptr; // remark
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void SaveClick();

private:
    finance::MoneyKind m_kind;
};
