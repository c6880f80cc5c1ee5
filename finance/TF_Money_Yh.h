#pragma once
// "现金银行" (TF_Money_Yh), modal on the query-window base: per account the opening amount plus the
// period's movements (summary) and every movement of the period with the balance stored on it
// (statement); F2 入款, F3 出款 (TF_Money_Yh_Crk), F4 转账 (TF_Money_Yh_Zz), F5 导出, F6 打印. Only
// the rows entered here (deposits, withdrawals, transfers) can be modified (right 9 of U_Money) or
// deleted (right 10); a transfer is changed and deleted as its two rows.

#include "appkit/QueryWindow.h"
#include "finance/money/CashBank.h"

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TF_Money_Yh : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_Money_Yh(QWidget* parent = nullptr);

    enum { Summary = 0, Statement = 1 };
    QString AccountChoice() const; // empty: "所有"

    void DepositClick() { newMovement(finance::CashMove::Deposit); }
    void WithdrawalClick() { newMovement(finance::CashMove::Withdrawal); }
    void TransferClick();
    void ModifyClick();
    void DeleteClick();
    void ShowAccountStatement();

protected:
    void PreparePage(int page, TMyADOQuery& query) override;

private:
    void newMovement(finance::CashMove move);
    void refreshAccounts(const QStringList& names);
    finance::CashFilter Filter() const;
};

// The deposit or withdrawal dialog: Tag 2 deposit ("入款"), 1 withdrawal ("出款"); Hint holds the
// identifier of the movement being changed (empty for a new one).
class TF_Money_Yh_Crk : public QDialog {
    Q_OBJECT
public:
    TF_Money_Yh_Crk(QWidget* parent, finance::CashMove move);

    int Tag = 1;
    QString Hint;
    void Load(const finance::CashMovement& m);
    QStringList Accounts() const;

    void SaveClick();
    void AccountsClick();

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // account
    QLineEdit* AdvEdit1 = nullptr;     // amount
    QComboBox* AdvComboBox2 = nullptr; // handler
    QLineEdit* AdvEdit2 = nullptr;     // remark
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // the account settings
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    QTime m_time; // the time of day stored with the chosen date: when the dialog opened, or the movement's
};

// The transfer dialog; Hint holds the identifier of the transfer being changed.
class TF_Money_Yh_Zz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_Yh_Zz(QWidget* parent = nullptr);

    QString Hint;
    void Load(const finance::MovementRows& rows);
    void SaveClick();

    QComboBox* AdvComboBox1 = nullptr; // source
    QComboBox* AdvComboBox3 = nullptr; // target
    QLineEdit* AdvEdit1 = nullptr;     // amount
    QComboBox* AdvComboBox2 = nullptr; // handler
    QLineEdit* AdvEdit2 = nullptr;     // remark
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
