#pragma once
// "采购订单": the purchase order. An order window (appkit/OrderWindow.h) whose party is a supplier:
// what the shop means to buy, with a delivery date and a deposit, saved as an order "CD" (kind 22),
// listed on "订单查询", taken back into the sheet, deleted, and handed over to a new purchase
// receipt ("订单入库") shown modally, whose posting then lowers the order. Docked from the purchase
// page ("采购订单"); opening it checks no right.

#include "appkit/OrderWindow.h"

class TF_p_DD : public TOrderWindow {
    Q_OBJECT
public:
    explicit TF_p_DD(QWidget* parent = nullptr);

    QString SupplierId() const { return PartyId; }
    // The supplier of that Provide_ID into the header, or the default supplier for an empty id.
    void SelectGhs(const QString& id) { LoadParty(id); }
    // The next order number of the order date (reserved: no other window gets it).
    QString GetDDid() const;
    // Saves the sheet as an order (the overwrite question, the print, the next sheet); true when saved.
    bool SaveRK() { return SaveOrder(); }
    // Re-reads the lines of the order number.
    void OpenPJ() { OpenLines(CurrentLineId()); }
    // The order into a new purchase receipt, shown modally: its lines with the open quantities,
    // the deposit as the amount paid and the order as its link.
    void OrderHandOver(const QString& id) override;

protected:
    void LoadParty(const QString& id) override;
    void ChooseParty() override;
    bool CheckSheet() override;
    void AddGoods() override;
};
