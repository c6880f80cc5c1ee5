#pragma once
// "修改账套信息": the name, remark and default mark of one account set; the database name and
// the date added are shown, not edited. "保存" (or Enter in the remark) saves; Esc closes.

#include "shell/acctsets/AccountSetStore.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Set_Account_M : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Account_M(QWidget* parent = nullptr);

    // The row to edit.
    void SetRow(const AccountSetRow& row);
    void SetStore(const AccountSetStore& store);

    QLabel* Label3;       // database name
    QLabel* Label4;       // date added
    QLineEdit* AdvEdit1;  // 账套名称
    QLineEdit* AdvEdit2;  // 账套备注
    QCheckBox* CheckBox8; // 默认账套
    QPushButton* Button1; // 保存
    QPushButton* Button2; // 退出

    void Button1Click();

private:
    AccountSetStore m_store;
};
