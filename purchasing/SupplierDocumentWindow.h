#pragma once
// The supplier side of the purchase documents (receipt, return, and any later window of a
// supplier's goods): a document window (appkit/DocumentWindow.h) whose party is a supplier.
//
// It owns what those windows share:
//   - the supplier in the header: LoadSupplier (ProvideBasic by Provide_ID, or the default
//     supplier, mr not 0) with contact, phone, address and the balance "我方欠款："/"我方预付："
//     (Provide_Money), the picker "选择供货商" (TF_SelectGhs) on SpeedButton1 / Enter / Space /
//     double click, and the name read again before a save (ReloadSupplierName);
//   - the goods picker's supplier parts: its caption "(供货商：name)", the goods this supplier
//     delivered or took back (p_S_GHSSP of the movement kind) on its history page;
//   - the balance after the sheet, as the sheet prints it ("供货商欠款").
// A subclass fills its Options, adds its grid columns, calls Build(), and states its goods picker
// and its posting.

#include "appkit/DocumentWindow.h"

#include <optional>

class TGoodsPicker;

// The supplier as a supplier sheet's header shows it (ProvideBasic). The purchase order, on the
// order-window base, reads and picks its supplier through the same calls.
struct SupplierCard {
    QString id, name, linkman, tel, address;
    Currency balance; // Provide_Money
};
// The supplier of that Provide_ID, or the default supplier (mr not 0) for an empty id; none found: nullopt.
std::optional<SupplierCard> ReadSupplier(const QString& id);
// The supplier's name as stored now; nullopt when there is no such supplier.
std::optional<QString> StoredSupplierName(const QString& id);
// "选择供货商" (TF_SelectGhs): the chosen Provide_ID, empty when called off.
QString PickSupplier(QWidget* parent);

class TSupplierDocumentWindow : public TDocumentWindow {
    Q_OBJECT
public:
    // The supplier of that Provide_ID into the header, or the default supplier (mr not 0) for an
    // empty id; none found clears the supplier.
    void LoadSupplier(const QString& id);
    QString SupplierId() const { return PartyId; }

    // The balance shown in the header, signed: > 0 the shop owes the supplier, < 0 a prepayment.
    Currency ShownBalance() const;
    // "我方欠款：" + b when b is above 0, else "我方预付：" + (-b), with two decimals.
    static QString BalanceText(Currency b);

protected:
    using TDocumentWindow::TDocumentWindow;

    void LoadParty(const QString& id) override { LoadSupplier(id); }
    // The supplier's Provide_Money now.
    std::optional<Currency> StoredPartyBalance() const override;
    void ChooseParty() override;
    // The supplier's name as stored now (it may have been renamed while the sheet was open).
    void ReloadSupplierName();
    bool CheckSheet() override;

    // The picker's supplier parts: the caption suffix, and the goods history of this supplier for
    // movements of kind `movementKind` (2 receipts, 3 returns) on its history page.
    void AddSupplierToPicker(TGoodsPicker& picker);
    void OpenSupplierHistory(TGoodsPicker& picker, int movementKind);
};
