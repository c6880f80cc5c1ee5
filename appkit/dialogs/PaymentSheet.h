#pragma once
// The payment sheet of either side, a modal dialog: the supplier payment "付款单" (TF_FK_FKD) and the
// customer receipt "收款单" (TF_SK_SKD), opened by the accounts windows with the partner of their
// current row. The operator types an amount and a discount, ticks the partner's open documents
// ("状态"), or all of them ("选择全部欠款单据"), and the amounts spread over the ticked documents in
// list order (docs::PaymentAllocation, held in the dialog until the save); "保存(F5)" asks for
// confirmation, saves through docs::SavePayment, prints the document when "保存后打印付款单" is
// ticked, and closes with OK. Cancel or Esc changes nothing.
//
// Settings ("SysSetup.ini", section = the form's name): CheckBox1 (print after saving, default
// true), AdvComboBox2 (employee), AdvComboBox3 (settlement account).
//
// A side states its wording (Setup), its partner picker (PickParty) and how its partner's contact
// is read (ReadParty).

#include "core/dm/DataChange.h"
#include "core/docs/PartySide.h"
#include "core/docs/PaymentAllocation.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

class TPaymentSheet : public QDialog {
    Q_OBJECT
public:
    // The partner of that code with its totals and open documents; amount and discount 0.
    void SelectParty(const QString& partyId);
    QString PartyId() const { return m_partyId; }
    // The number saved (empty before a save).
    QString SavedId() const { return m_savedId; }

    // Ticks or unticks the current document of the list.
    void AllocateToDocument(bool tick);
    const docs::PaymentAllocation& Allocation() const { return m_allocation; }

    void ChoosePartyClick(); // the search button
    void SaveClick();        // 保存(F5)
    void DesignClick();      // 设计付款单 / 设计收款单

    QLineEdit* AdvEdit1 = nullptr;   // the partner's name
    QLineEdit* AdvEdit2 = nullptr;   // 联系电话
    QLineEdit* AdvEdit3 = nullptr;   // 联系人
    QLabel* DueValue = nullptr;      // 应付金额 / 应收金额
    QLabel* PaidValue = nullptr;     // 实付金额 / 实收金额
    QLabel* DiscountValue = nullptr; // 优惠金额
    QLabel* DeductedValue = nullptr; // 预付款扣除
    QLabel* BalanceLabel = nullptr;  // owed / prepaid
    QLabel* BalanceValue = nullptr;
    QLineEdit* AdvEdit4 = nullptr;   // the amount
    QLineEdit* AdvEdit5 = nullptr;   // 优惠金额
    QComboBox* AdvComboBox3 = nullptr; // 付款方式
    QComboBox* AdvComboBox2 = nullptr; // 经办人
    QLineEdit* AdvEdit6 = nullptr;   // 附加内容
    QDateEdit* DateTimePicker1 = nullptr; // the date
    QCheckBox* CheckBox1 = nullptr;  // 保存后打印付款单
    QCheckBox* CheckBox2 = nullptr;  // 选择全部欠款单据
    QLabel* SelectedLabel = nullptr; // 共选择了N个单据 / 需要还款的金额合计：
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 设计
    QPushButton* Button3 = nullptr;  // 取消(Esc)

protected:
    struct Setup {
        const docs::PartySide* side;
        QString formName;       // "F_FK_FKD"
        QString caption;        // "付款单"
        QString partyLabel;     // "供货商名称："
        QString findCaption;    // "查找供货商"
        QString findHint;
        QString dueLabel;       // "应付金额："
        QString paidLabel;      // "实付金额："
        QString owedLabel;      // "我方欠款："
        QString prepaidLabel;   // "我方预付："
        QString amountLabel;    // "付款金额："
        QString dateLabel;      // "付款日期："
        QString listCaption;    // above the list; empty: none
        QString dueTitle;       // "应付金额" (list column)
        QString paidTitle;      // "实付金额"
        QString designCaption;  // "设计付款单"
        QString printKind;      // DocPrefix of the document
        QString reportName;     // "fkd"
        DataKind partyKind;
        // Titles of the partner's group and of the sheet's own fields ("客户信息", "收款单内容");
        // empty: the fields stand without a group.
        QString partyGroup = QString();
        QString contentGroup = QString();
    };
    TPaymentSheet(const Setup& setup, QWidget* parent);

    struct Contact {
        QString name;
        QString tel;
        QString linkman;
    };
    // The partner chosen in the side's picker (empty: none).
    virtual QString PickParty() = 0;
    // The partner's name and contact as stored now.
    virtual Contact ReadParty(const QString& partyId) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowList(int currentRow);
    void ShowSelection();
    void AmountTyped(QLineEdit* edit);
    bool GridEdited(int sourceRow, const QString& field, const QVariant& value);

    Setup m_setup;
    QString m_partyId;
    QString m_savedId;
    QString m_sheet; // the sheet's identity: one payment however often it is saved
    docs::PaymentAllocation m_allocation;
    QStandardItemModel* m_model = nullptr;
};
