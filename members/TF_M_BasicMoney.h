#pragma once
// "收费确认": confirms the opening deposit of a new member: the amount actually received and the
// settlement account receiving it (remembered in "SysSetup.ini" [F_M_BasicMoney] AdvComboBox1). The
// button beside the account adds an account. Ends with OK when "确定" found an account and an amount
// not below 0.

#include "members/MemberStore.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TF_M_BasicMoney : public QDialog {
    Q_OBJECT
public:
    TF_M_BasicMoney(const MemberInput& member, QWidget* parent = nullptr);

    OpeningDeposit Deposit() const;

    QLabel* Label1 = nullptr;          // the member and the amount stored
    QGroupBox* GroupBox1 = nullptr;    // "实际存入…元，请输入实收金额和收款账户"
    QLineEdit* Edit1 = nullptr;        // 实收金额
    QComboBox* AdvComboBox1 = nullptr; // 收款账户
    QToolButton* SpeedButton1 = nullptr; // adds an account
    QPushButton* Button1 = nullptr;    // 确定
    QPushButton* Button2 = nullptr;    // 退出

public Q_SLOTS:
    void Button1Click();
    void SpeedButton1Click();

private:
    Currency m_received; // read when "确定" is pressed
};
