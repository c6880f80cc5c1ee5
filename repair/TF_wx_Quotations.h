#pragma once
// "估价单": the quotation window, a document window (TDocumentWindow) over the repair lines in their
// quotation form (RepairLinesPanel: "待换配件" with "确认更换", no mechanic, the goods picker
// without a warehouse) and the quotation rules (repair/QuotationStore.h).
//
// The header is the customer block (customer, contact, phone, balance, car number AdvComboBox5,
// car type AdvEdit5) with the fault "故障问题：" (AdvEdit8q), the read-only date and number, the
// handler and the remark; the estimates: parts, labour, other charges (typed), total. The parts
// it shares with the repair order are the repair sheet's (repair/RepairSheetWindow.h). "保存(F5)"
// checks and saves (replacing an earlier save of the number), previews the print when
// "保存后打印单据" is ticked and starts the next quotation when "保存后继续添加" is. "生成维修单"
// saves and hands the staged lines to a new repair order ("TF_wx_wxd", through the registry),
// shown modally; "设计估价单" opens the report designer.

#include "repair/QuotationStore.h"
#include "repair/RepairSheetWindow.h"

class QPushButton;

class TF_wx_Quotations : public repair::RepairSheetWindow {
    Q_OBJECT
public:
    explicit TF_wx_Quotations(QWidget* parent = nullptr);
    ~TF_wx_Quotations() override;

    void SaveClick() override;   // 保存(F5)
    void MakeRepairOrderClick(); // 生成维修单
    // The header as the save writes it.
    repair::QuotationHeader QuotationHeader() const;
    const repair::RepairAmountValues& Estimates() const { return m_amounts.Values(); }

    QLineEdit* FaultEdit = nullptr;      // 故障问题：
    QPushButton* RepairButton = nullptr; // 生成维修单

protected:
    bool PostSheet() override { return false; }
    void NextSheet(bool numberUsed) override;
    QWidget* NextOnEnter(QObject* watched) const override;

private:
    // The checks of a save and the customer's name read again; false after the message.
    bool CheckAndRefresh();
    bool Save(const QString& moveLinesTo);
};
