#pragma once
// "会员交费": one top-up of one member. The amount received proposes its bonus (the best bonus rule)
// when the focus leaves it; "实际存入" is always received + bonus. The receiving account is remembered
// in "SysSetup.ini" [F_M_Money] AdvComboBox1, "保存后打印小票" in CheckBox1. "确定(F5)" asks for the
// confirmation, writes the top-up (StoredValue::Run), then texts the member and prints the ticket.

#include "members/stored/StoredValue.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TF_M_Money : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_Money(QWidget* parent = nullptr);

    // The member as the opener shows it.
    void SetMember(const QString& id, const QString& name, const QString& type, Currency stored, const QString& phone);
    // What follows the commit (tests replace the SMS and the ticket).
    void SetFollowers(const StoredValue::Followers& followers) { m_followers = followers; }

    QLabel* Label1 = nullptr;          // 会员编号
    QLabel* Label2 = nullptr;          // 会员姓名
    QLabel* Label3 = nullptr;          // 会员类型
    QLabel* Label4 = nullptr;          // 卡内金额
    QLineEdit* Edit1 = nullptr;        // 实收金额
    QLineEdit* Edit2 = nullptr;        // 赠送金额
    QLineEdit* Edit3 = nullptr;        // 实际存入 (disabled)
    QComboBox* AdvComboBox1 = nullptr; // 收款账户
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* Edit4 = nullptr;        // 交费备注
    QCheckBox* CheckBox1 = nullptr;    // 保存后打印小票
    QLabel* Label10 = nullptr;         // 打印设置
    QPushButton* Button1 = nullptr;    // 确定(F5)
    QPushButton* Button2 = nullptr;    // 退出(Esc)

    void Button1Click();
    void ProposeBonus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTotal();
    StoredValue::TopUpInput m_in;
    StoredValue::Followers m_followers;
};
