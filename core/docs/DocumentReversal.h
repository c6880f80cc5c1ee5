#pragma once
// Taking a posted document back as a whole, the two ways the document query windows offer:
//   - un-posting (反结账): the document's lines become a new pending sheet ("T-" + the moment
//     "yyyyMMddhhmmss") that the document window opens, edits and posts again;
//   - deletion (删除单据): the same reversal without a pending sheet, logged with a reason.
//
// One reversal is one transaction (InTransaction on RmoHelper). In it, in this order:
//   1. the header row is read and locked (ReadDocument); a document that is gone is refused;
//   2. a document whose lots were used since (SheetHasBusiness) is refused with the side's text;
//   3. the partner's balance and the payment rows (ReverseBalance, per side);
//   4. un-posting only: the pending sheet, one row per movement row with its stored sign, date,
//      partner, warehouse, employee, invoice, unit, barcode, expiry, production date, discount,
//      settlement and batch, remark "反结帐单据:" + the number;
//   5. Stock.Part_SL of every goods and warehouse of the document by the sum of its rows' Unit_SL,
//      in the direction opposite to the posting (StockSign); the stock cost is not changed;
//   6. the lots its out-going rows took get back exactly what they gave (StockLots::GiveBack), and
//      the record of those takes goes;
//   7. what the posting took off other documents (Doc_SourceTaken): both ways clear the returned
//      mark the document set on its source; deletion also gives an order or pending sheet back
//      the quantities the posting took and reopens it when the posting closed it (un-posting
//      leaves it lowered, as parking the sheet again would);
//   8. the movement rows and the header go; one operation-log row
//      ("反结账：单号[n],单据总额T元" / "删除单据：单号[n],单据总额T元,删除原因：reason").
// Any refusal or database error rolls everything back and is thrown as EDatabaseError with the text
// the window shows under "反结账失败" / "删除单据失败".
//
// A document kind plugs in by deriving from DocumentReversal and stating only its header table,
// its balance rule, the direction of its stock and the kind of its pending sheet
// (SupplierDocumentReversal: purchase receipts and returns in PJ_RK; CustomerDocumentReversal:
// sales and sales returns in PJ_CK).

#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/PartySide.h"

#include <QString>

namespace docs {

// True when goods of document `id` were used since it was posted: one of its lot rows (movement
// kinds 1, 2, 5, 8, 10, 12) no longer holds its own base quantity (T_SL differs from |Unit_SL|:
// taken from, or charged below zero). Rows that are no lots never count. A document without
// movement rows gives false. Runs on the main connection (inside the caller's transaction).
bool SheetHasBusiness(const QString& id);

enum class ReversalMode { Unpost, Delete };

// The titles of the boxes a window shows a reversal's outcome under.
QString ReversalFailedTitle(ReversalMode mode); // "反结账失败" / "删除单据失败"
QString ReversalDoneText(ReversalMode mode);    // "反结账完成！" / "删除单据完成！"

class DocumentReversal {
public:
    virtual ~DocumentReversal() = default;

    // Un-posts document `id`; returns the pending sheet's number. Throws EDatabaseError.
    QString Unpost(const QString& id);
    // Deletes document `id` for `reason` (not blank: the window's dialog asks until it is).
    // Throws EDatabaseError.
    void Delete(const QString& id, const QString& reason);

protected:
    // The header of the document as the reversal needs it.
    struct Document {
        QString id;
        int kind = 0;   // dj_zt
        Currency total; // the amount the log names (YF_je, YS_je)
        bool returned = false; // th_zt: a return refers to it
    };

    // Reads and locks the header row. Returns kind 0 when there is no such document of a kind
    // this side reverses.
    virtual Document ReadDocument(const QString& id) = 0;
    // A refusal of this document before anything is written (the text for the failure box);
    // empty: none.
    virtual QString Refuse(const Document& doc, ReversalMode mode)
    {
        Q_UNUSED(doc);
        Q_UNUSED(mode);
        return QString();
    }
    // Undoes what the posting did to the partner's balance and removes its payment rows.
    virtual void ReverseBalance(const Document& doc) = 0;
    // +1 when the posting raised Stock by each row's Unit_SL, -1 when it lowered it.
    virtual int StockSign(const Document& doc) const = 0;
    // The SheetKind of the pending sheet an un-posting writes.
    virtual int PendingSheetKind(const Document& doc) const = 0;
    // The header table ("PJ_RK", "PJ_CK"): its row goes, and its th_zt is the returned mark a
    // return of this side sets on its source.
    virtual QString HeaderTable() const = 0;

private:
    QString Run(const QString& id, ReversalMode mode, const QString& reason);
    QString WritePendingSheet(const Document& doc);
    void CorrectStock(const Document& doc);
    void ReverseSourceTakes(const Document& doc, ReversalMode mode);
};

// A document of one side (PartySide) whose posting moved the partner's balance by
// due − paid − discount. Reversing it takes exactly that back: the balance loses due less what was
// paid and granted with the document at posting; money allocated to the document later by a payment
// stays with that payment: each allocation goes back to its payment as the payment's unallocated
// rest (the payment's paid / YH_je and its rest row in the allocation table), so the money paid
// remains in the balance. The allocation rows of the money paid with the document go.
class PartyDocumentReversal : public DocumentReversal {
protected:
    explicit PartyDocumentReversal(const PartySide& side) : m_side(side) {}
    Document ReadDocument(const QString& id) override;
    void ReverseBalance(const Document& doc) override;
    QString HeaderTable() const override { return m_side.header; }
    const PartySide& Side() const { return m_side; }

private:
    const PartySide& m_side;
};

// Purchase receipts (dj_zt 1) and purchase returns (dj_zt 2) in PJ_RK.
class SupplierDocumentReversal : public PartyDocumentReversal {
public:
    SupplierDocumentReversal() : PartyDocumentReversal(PartySide::Supplier()) {}

protected:
    int StockSign(const Document&) const override { return 1; }
    int PendingSheetKind(const Document& doc) const override { return doc.kind + 1; }
};

// Sales (dj_zt 1: sales "CK", exchanges "HH", counter sales "LS") and sales returns (dj_zt 2) in
// PJ_CK. Counter sales belong to the counter program and are refused both ways. An exchange is
// checked for used lots like a return (the goods it took back are lots) and can be deleted, but
// not un-posted: its pending sheet would bring the taken-back lines back as sales. A sale that a
// return still refers to is refused: taking it back would leave the goods of its return in stock
// twice. A return's lots are checked like any; a sale's lots get back what it took.
class CustomerDocumentReversal : public PartyDocumentReversal {
public:
    CustomerDocumentReversal() : PartyDocumentReversal(PartySide::Customer()) {}

    // The refusal of the query window before its dialogs (shown under "系统信息"): counter sales
    // and un-posting an exchange; empty when the document may go on.
    static QString RefuseNumber(const QString& id, ReversalMode mode);

protected:
    QString Refuse(const Document& doc, ReversalMode mode) override;
    int StockSign(const Document&) const override { return -1; }
    int PendingSheetKind(const Document& doc) const override { return doc.kind + 3; }
};

} // namespace docs
