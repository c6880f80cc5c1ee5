#pragma once
// "维修单": the repair order window, a document window (TDocumentWindow) over the repair lines
// (RepairLinesPanel) and the repair order rules (repair/RepairOrder.h, repair/RepairPosting.h).
//
// The header is the document window's (customer as the party, contact, phone, balance, date,
// number, warehouse "出货仓库：", handler, settlement, invoice, remark) plus the car number
// (AdvComboBox5, the customer's cars), the car type (AdvEdit5) and the pick-up date
// (DateTimePicker1). The amounts: parts, labour, other charges, total, received, discount, owed
// (typed: the received amount follows) and the repayment date. "保存(F5)" checks, asks TF_Hint and
// parks (a pending repair order of the same number) or posts; "打开(F4)" takes a pending repair
// order or a quotation; "设计维修单" opens the report designer.

#include "appkit/DocumentWindow.h"
#include "repair/RepairEntry.h"
#include "repair/RepairOrder.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace repair {
class RepairCustomerBlock;
class RepairLinesPanel;
struct QuotationHeader;
} // namespace repair

class TF_wx_wxd : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TF_wx_wxd(QWidget* parent = nullptr);
    ~TF_wx_wxd() override;

    // A new repair order made through the window registry, as every opener makes it; null when
    // the repair order is not registered (the operator has been told).
    static std::unique_ptr<TF_wx_wxd> FromRegistry(QWidget* parent);

    QString CustomerId;

    void SaveClick() override;
    void RepairOpenClick();   // 打开(F4)
    void DesignRepairClick(); // 设计维修单
    // Customer lookup by a text (the name box's text, or the car number's).
    void LookupCustomer(const QString& text);
    // Leaving the car number box.
    void CarNumberLeft();
    // A quotation becomes this order: its customer (with the balance as it is now), contact, phone,
    // car, remark and handler; the lines staged under the order's number (moved or copied from the
    // quotation) are read. The fault and the other charges stay behind.
    void TakeQuotation(const repair::QuotationHeader& q);
    // The header as the save writes it.
    repair::RepairOrderHeader OrderHeader() const;
    const repair::RepairAmountValues& RepairAmounts() const { return m_amounts.Values(); }
    void SetOther(Currency v);
    void SetReceived(Currency v);
    void SetRepairDiscount(Currency v);
    void SetOwed(Currency v);

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

    repair::RepairLinesPanel* Lines = nullptr;
    QComboBox* AdvComboBox5 = nullptr; // 车牌号码：
    QLineEdit* AdvEdit5 = nullptr;     // 品牌车型：
    QDateEdit* DateTimePicker1 = nullptr; // 交车日期：
    QLineEdit* PartsEdit = nullptr;    // 配件费用：
    QLineEdit* LabourEdit = nullptr;   // 工时费用：
    QLineEdit* OtherEdit = nullptr;    // 其它费用：
    QLineEdit* TotalEdit = nullptr;    // 合计费用：
    QLineEdit* ReceivedEdit = nullptr; // 实收金额：
    QLineEdit* DiscountEdit = nullptr; // 优惠金额：
    QLineEdit* OwedEdit = nullptr;     // 欠款金额：
    QCheckBox* CheckBox5 = nullptr;    // 还款日期
    QDateEdit* DateTimePicker3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;    // 保存后继续添加
    QToolButton* DesignButton = nullptr;

protected:
    void AddGoods() override;
    bool PostSheet() override;
    void LoadParty(const QString& id) override;
    void ChooseParty() override;
    void NextSheet(bool numberUsed) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearCustomer();
    void LinesChanged();
    void ShowRepairAmounts();
    void AmountTyped(QLineEdit* edit);
    void NewRepairOrder();

    std::unique_ptr<repair::RepairCustomerBlock> m_customer;
    repair::RepairAmounts m_amounts;
    bool m_showing = false;
    bool m_closedOk = false;
};
