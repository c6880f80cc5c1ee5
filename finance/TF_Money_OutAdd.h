#pragma once
// "添加支出费用" (TF_Money_OutAdd) and "添加其它收入" (TF_Money_InAdd): the modal entry dialog of an
// expense or an other income. Tag 0 adds an entry, Tag = an entry's id modifies it (the opener fills
// the fields with Load). The item, handler and account chosen last are remembered under the form's
// name in "SysSetup.ini". "保存" checks the input (message under "系统信息", focus on the field),
// saves in one transaction (finance/money/MoneyEntries.h) and ends with OK; a failed save shows its
// error under "保存失败" and the dialog stays open.

#include "finance/money/MoneyEntries.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TF_Money_OutAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_OutAdd(QWidget* parent = nullptr, finance::MoneyKind kind = finance::MoneyKind::Expense);

    int Tag = 0;
    finance::MoneyKind Kind() const { return m_kind; }

    // Fills the fields with a stored entry for a modification (Tag = its id).
    void Load(const finance::MoneyEntry& entry);
    // The item names of the list (after the names dialog changed them).
    QStringList Items() const;

    void SaveClick();
    void NamesClick();

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // item
    QLineEdit* AdvEdit1 = nullptr;     // amount
    QComboBox* AdvComboBox2 = nullptr; // handler
    QComboBox* AdvComboBox3 = nullptr; // account
    QLineEdit* AdvEdit2 = nullptr;     // remark
    QDateEdit* DateTimePicker1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // the item names
    QPushButton* Button1 = nullptr;      // 保存
    QPushButton* Button2 = nullptr;      // 退出

private:
    finance::MoneyKind m_kind;
};

class TF_Money_InAdd : public TF_Money_OutAdd {
    Q_OBJECT
public:
    explicit TF_Money_InAdd(QWidget* parent = nullptr) : TF_Money_OutAdd(parent, finance::MoneyKind::Income) {}
};
