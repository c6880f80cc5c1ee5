#pragma once
// "维修单": the repair order window, a document window (TDocumentWindow) over the repair lines
// (RepairLinesPanel) and the repair order rules (repair/RepairOrder.h, repair/RepairPosting.h).
//
// The header is the document window's (customer as the party, contact, phone, balance, date,
// number, warehouse "出货仓库：", handler, settlement, invoice) plus the car number
// (AdvComboBox5, the customer's cars), the car type (AdvEdit5) and the pick-up date
// (DateTimePicker1). The amounts: parts, labour, other charges, total, received, discount, owed
// (typed: the received amount follows) and the repayment date; the remark, several lines in the
// group "备注说明" (Memo1). "保存(F5)" checks, asks TF_Hint and
// parks (a pending repair order of the same number) or posts; "打开(F4)" takes a pending repair
// order or a quotation; "设计维修单" opens the report designer. The parts it shares with the
// quotation are the repair sheet's (repair/RepairSheetWindow.h).

#include "repair/RepairEntry.h"
#include "repair/RepairSheetWindow.h"

class QDateEdit;
class QGroupBox;
class QPlainTextEdit;

namespace repair {
struct QuotationHeader;
} // namespace repair

class TF_wx_wxd : public repair::RepairSheetWindow {
    Q_OBJECT
public:
    explicit TF_wx_wxd(QWidget* parent = nullptr);
    ~TF_wx_wxd() override;

    // A new repair order made through the window registry, as every opener makes it; null when
    // the repair order is not registered (the operator has been told).
    static std::unique_ptr<TF_wx_wxd> FromRegistry(QWidget* parent);

    void SaveClick() override;
    void RepairOpenClick(); // 打开(F4)
    // A quotation becomes this order: its customer (with the balance as it is now), contact, phone,
    // car, remark and handler; the lines staged under the order's number (moved or copied from the
    // quotation) are read. The fault and the other charges stay behind.
    void TakeQuotation(const repair::QuotationHeader& q);
    // The header as the save writes it.
    repair::RepairOrderHeader OrderHeader() const;
    const repair::RepairAmountValues& RepairAmounts() const { return m_amounts.Values(); }
    void SetReceived(Currency v);
    void SetRepairDiscount(Currency v);
    void SetOwed(Currency v);

    QDateEdit* DateTimePicker1 = nullptr; // 交车日期：
    QLineEdit* ReceivedEdit = nullptr;    // 实收金额：
    QLineEdit* DiscountEdit = nullptr;    // 优惠金额：
    QLineEdit* OwedEdit = nullptr;        // 欠款金额：
    QCheckBox* CheckBox5 = nullptr;       // 还款日期
    QDateEdit* DateTimePicker3 = nullptr;
    QGroupBox* GroupBox3 = nullptr;       // 备注说明
    QPlainTextEdit* Memo1 = nullptr;      // the remark, several lines

protected:
    bool PostSheet() override;
    void NextSheet(bool numberUsed) override;
    QList<std::pair<QLineEdit*, Currency>> AmountBoxes() const override;
    void LinesChanged() override;
    QWidget* NextOnEnter(QObject* watched) const override;
    void OpenKey() override { RepairOpenClick(); }

private:
    void AmountTyped(QLineEdit* edit);
};
