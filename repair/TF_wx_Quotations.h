#pragma once
// "估价单": the quotation window, a document window (TDocumentWindow) over the repair lines in their
// quotation form (RepairLinesPanel: "待换配件" with "确认更换", no mechanic, the goods picker
// without a warehouse) and the quotation rules (repair/QuotationStore.h).
//
// The header is the customer block (customer, contact, phone, balance, car number AdvComboBox5,
// car type AdvEdit5) with the fault "故障问题：" (AdvEdit8q), the read-only date and number, the
// handler and the remark; the estimates: parts, labour, other charges (typed), total. "保存(F5)"
// checks and saves (replacing an earlier save of the number), previews the print when
// "保存后打印单据" is ticked and starts the next quotation when "保存后继续添加" is. "生成维修单"
// saves and hands the staged lines to a new repair order ("TF_wx_wxd", through the registry),
// shown modally; "设计估价单" opens the report designer.

#include "appkit/DocumentWindow.h"
#include "repair/QuotationStore.h"
#include "repair/RepairOrder.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace repair {
class RepairCustomerBlock;
class RepairLinesPanel;
} // namespace repair

class TF_wx_Quotations : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TF_wx_Quotations(QWidget* parent = nullptr);
    ~TF_wx_Quotations() override;

    QString CustomerId;

    void SaveClick() override;   // 保存(F5)
    void MakeRepairOrderClick(); // 生成维修单
    void DesignQuotationClick(); // 设计估价单
    // Customer lookup by a text (the name box's, or the car number's).
    void LookupCustomer(const QString& text);
    // Leaving the car number box.
    void CarNumberLeft();
    // The header as the save writes it.
    repair::QuotationHeader QuotationHeader() const;
    const repair::RepairAmountValues& Estimates() const { return m_amounts.Values(); }
    void SetOther(Currency v);
    // Closed after a save or a conversion (no question then).
    bool ClosedOk() const { return m_closedOk; }

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

    repair::RepairLinesPanel* Lines = nullptr;
    QComboBox* AdvComboBox5 = nullptr;   // 车牌号码：
    QLineEdit* AdvEdit5 = nullptr;       // 品牌车型：
    QLineEdit* FaultEdit = nullptr;      // 故障问题：
    QLineEdit* PartsEdit = nullptr;      // 配件估价：
    QLineEdit* LabourEdit = nullptr;     // 工时估价：
    QLineEdit* OtherEdit = nullptr;      // 其它费用：
    QLineEdit* TotalEdit = nullptr;      // 合计费用：
    QCheckBox* CheckBox1 = nullptr;      // 保存后继续添加
    QPushButton* RepairButton = nullptr; // 生成维修单
    QToolButton* DesignButton = nullptr; // 设计估价单

protected:
    void AddGoods() override;
    bool PostSheet() override { return false; }
    void LoadParty(const QString& id) override;
    void ChooseParty() override;
    void NextSheet(bool numberUsed) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The checks of a save and the customer's name read again; false after the message.
    bool CheckAndRefresh();
    bool Save(const QString& moveLinesTo);
    void LinesChanged();
    void ShowEstimates();
    void NewQuotation();

    std::unique_ptr<repair::RepairCustomerBlock> m_customer;
    repair::RepairAmounts m_amounts;
    bool m_showing = false;
    bool m_closedOk = false;
};
