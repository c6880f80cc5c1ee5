#pragma once
// "销售订单": what a customer has ordered. An order window (appkit/OrderWindow.h) whose party is a
// customer: the goods, a delivery date and a deposit, saved as an order "XD" (kind 44, numbered over
// all operators), listed on "订单查询", taken back into the sheet ("修改"), deleted, and handed over
// to a new sale ("订单入库") shown modally, whose posting lowers the order by what it sold. Docked
// from the sales page ("销售订单"); opening it checks no right. Rights of the sales string: 15 the
// save, 16 "修改" and "删除", 18 the query, 17 then 1 the hand-over, 2 the prices of the lines.

#include "appkit/OrderWindow.h"

class TF_Temp_Sl_1;

class TF_S_DD : public TOrderWindow {
    Q_OBJECT
public:
    explicit TF_S_DD(QWidget* parent = nullptr);

    QString CustomerId() const { return PartyId; }
    // The customer of that C_ID into the header, or the default customer for an empty id.
    void SelectKH(const QString& id) { LoadParty(id); }
    // The next order number of the order date (reserved: no other window gets it).
    QString GetDDid() const;
    // Saves the sheet as an order (the overwrite question, the print, the next sheet); true when saved.
    bool SaveCK() { return SaveOrder(); }
    // Re-reads the lines of the order number.
    void OpenPJ() { OpenLines(CurrentLineId()); }
    // The order into a new sale, shown modally: its open lines, the deposit as the amount received
    // and the order as its link.
    void OrderHandOver(const QString& id) override;

protected:
    void LoadParty(const QString& id) override;
    void ChooseParty() override;
    bool CheckSheet() override;
    void AddGoods() override;
    std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods) override;
    bool BarcodeRefused(const TMyADOQuery& goods) const override;
    bool EditLine(const TMyADOQuery& line) override;
    QList<QPair<QString, Currency>> PriceRows(const TMyADOQuery& line) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The line dialog on a goods row or a staged line: captions, prices, the lots of the warehouse.
    void PrepareDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, bool lineEdit) const;
    bool WarehouseChosen();
};
