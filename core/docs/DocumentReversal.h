#pragma once
// Taking a posted document back as a whole, the two ways the document query windows offer:
//   - un-posting (反结账): the document's lines become a new pending sheet ("T-" + the moment
//     "yyyyMMddhhmmss") that the document window opens, edits and posts again;
//   - deletion (删除单据): the same reversal without a pending sheet, logged with a reason.
//
// One reversal is one transaction (InTransaction on RmoHelper). In it, in this order:
//   1. the header row is read and locked (ReadDocument); a document that is gone is refused;
//   2. a document whose lots were used since (SheetHasBusiness) is refused with the side's text;
//      with negative stock refused, one that would take a stock row below zero is refused too;
//   3. the partner's balance and the payment rows (ReverseBalance, per side);
//   4. un-posting only: the pending sheet, one row per movement row with its stored sign, date,
//      partner, warehouse, employee, invoice, unit, barcode, expiry, production date, discount,
//      settlement and batch, remark "反结帐单据:" + the number;
//   5. Stock.Part_SL of every goods and warehouse of the document by the sum of its rows' Unit_SL,
//      in the direction opposite to the posting (StockSign); for weighted-average goods the stock's
//      worth gives back exactly what the rows moved (a receipt line its amount, any other line its
//      quantity at the cost it moved at), so the cost is what the worth left gives a unit of the
//      quantity left (kept when nothing is left, never below nothing): the movement summary, which
//      no longer sees the rows, still adds up from nothing; other goods keep their cost;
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
// The red reversal (红冲, Red) cancels a document after the fact, whatever happened to its goods
// since, and keeps it in the archive. In the same transaction, in this order:
//   1. the header row (or, for the stock sheets, the movement rows) is read and locked; the
//      document's rows are locked; the caller's check runs under those locks (the shortage list
//      read again), before anything changes, and may throw to refuse;
//   2. the partner's balance and payment rows as above;
//   3. Stock by Unit_SL (else Sl) and the worth of weighted-average goods as above; a goods and
//      warehouse without a Stock row gets one, so stock moves by exactly the document's quantity; on
//      the customer side goods that keep no stock (Kc_SP 1) are left alone, as their postings left
//      them;
//   4. the lots its out-going rows took get back what they gave (GiveBack);
//   5. the source takes, as a deletion undoes them;
//   6. the header goes to Del_pj and the movement rows, every column, to Del_StockChange;
//   7. the movement rows and the header go;
//   8. a lot of the document that was already used (|Unit_SL| - T_SL, after 4) leaves with it: that
//      much is taken from the goods' other lots in the warehouse first in, first out under the stock
//      settings, and the takes other documents recorded against it now point at the lots that gave
//      it, so their own reversal later gives back to lots that still exist.
// No operation-log row is written.
//
// A document kind plugs in by deriving from DocumentReversal and stating only its header table,
// its balance rule, the direction of its stock and the kind of its pending sheet
// (SupplierDocumentReversal: purchase receipts and returns in PJ_RK; CustomerDocumentReversal:
// sales and sales returns in PJ_CK).

#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/PartySide.h"

#include <QList>
#include <QString>
#include <functional>

namespace docs {

// True when goods of document `id` were used since it was posted: one of its lot rows (movement
// kinds 1, 2, 5, 8, 10, 12) no longer holds its own base quantity (T_SL differs from |Unit_SL|:
// taken from, or charged below zero, by another document: what the document's own out-going rows
// took from it, as an exchange's goods given out from the lot its goods taken back made, goes back
// with the document and counts as no business). Rows that are no lots never count. A document without
// movement rows gives false. Runs on the main connection (inside the caller's transaction).
bool SheetHasBusiness(const QString& id);

enum class ReversalMode { Unpost, Delete, Red };

// An un-posting or deletion refused, while negative stock is refused, because it would take a
// stock row below zero. Message() names the goods, the warehouse and the figures.
class EStockBelowZero : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The titles of the boxes a window shows a reversal's outcome under.
QString ReversalFailedTitle(ReversalMode mode); // "反结账失败" / "删除单据失败" / "保存失败"
QString ReversalDoneText(ReversalMode mode);    // "反结账完成！" / "删除单据完成！" / none

class DocumentReversal {
public:
    virtual ~DocumentReversal() = default;

    // Un-posts document `id`; returns the pending sheet's number. Throws EDatabaseError.
    QString Unpost(const QString& id);
    // Deletes document `id` for `reason` (not blank: the window's dialog asks until it is).
    // Throws EDatabaseError.
    void Delete(const QString& id, const QString& reason);
    // Reverses document `id` red and archives it. `checkUnderLock` (may be empty) runs once the
    // document's rows are locked, before anything is changed; it throws EDatabaseError to refuse.
    // Throws EDatabaseError.
    void Red(const QString& id, const std::function<void()>& checkUnderLock = {});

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
    // The red reversal's copy of the header row into Del_pj (none for documents without a header).
    virtual void ArchiveHeader(const Document& doc) { Q_UNUSED(doc); }
    // True when goods that keep no stock (PartBasic.Kc_SP 1) never moved Stock on this side.
    virtual bool StockOnlyForKeptGoods() const { return false; }

private:
    QString Run(const QString& id, ReversalMode mode, const QString& reason,
                const std::function<void()>& checkUnderLock = {});
    QString WritePendingSheet(const Document& doc);
    // Moves Stock back by the document's rows. `red`: goods that keep no stock are left out on
    // the sides that say so, and a goods and warehouse without a Stock row gets one when
    // `missingRows` says the document has such a pair; `splitGoods`: a row of a goods counted in
    // split-off units, which goes back by its count of them.
    void CorrectStock(const Document& doc, bool red, bool missingRows, bool splitGoods);
    // With negative stock refused: refuses an un-posting or deletion that would take a stock row
    // below zero (a return's goods sold since from other stock), naming the goods, the warehouse,
    // what the row holds and what the reversal would take off it.
    void RefuseStockBelowZero(const Document& doc, ReversalMode mode, TMyADOQuery& rows);
    // The statement of the figures RefuseStockBelowZero weighs (the document's number :id).
    QString StockBelowZeroSql() const;
    // Removes the document's movement rows (`lotTakes`: and the record of their lot takes), its
    // header and its source takes, and undoes what those takes did to their sources.
    void RemoveDocument(const Document& doc, ReversalMode mode, bool lotTakes);
    void ArchiveRows(const Document& doc);
    // Step 8 of the red reversal for the lots read before the rows went.
    struct LeavingLot {
        int lotId = 0;
        QString P_ID;
        QString W_Name;
        Currency used;
    };
    QList<LeavingLot> UsedLots(const Document& doc);
    void ReplaceLeavingLots(const QList<LeavingLot>& lots);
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
    // Del_pj keeps the partner in dw_id / dw_Name and the due and paid amounts in YS_je / SS_je / SS
    // on both sides; the customer side also keeps the repair order's columns.
    void ArchiveHeader(const Document& doc) override;
    bool StockOnlyForKeptGoods() const override { return m_side.customers; }
    const PartySide& Side() const { return m_side; }
    // The header kinds (dj_zt) this reversal takes, as an in-list.
    virtual QString DocumentKinds() const { return QStringLiteral("1, 2"); }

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

// Repair orders (PJ_CK dj_zt 4; movement rows of kind 6, the parts with wx_zt 0 or none, the
// service lines with wx_zt 1, which move no stock and take no lots). The posting lowered Stock by
// each part line's Unit_SL (else Sl) and raised the customer's balance by total − received −
// discount; the received money is the allocation row (KhFk) of the order itself.
class RepairOrderReversal : public PartyDocumentReversal {
public:
    RepairOrderReversal() : PartyDocumentReversal(PartySide::Customer()) {}

protected:
    QString DocumentKinds() const override { return QStringLiteral("4"); }
    int StockSign(const Document&) const override { return -1; }
    int PendingSheetKind(const Document&) const override { return 6; }
};

// The stock sheets without a header: transfers (kinds 7 and 8), loss sheets (9) and overflow sheets
// (10). Their postings raised Stock by each row's Unit_SL (negative on the rows that take goods out)
// and touched no balance. They are reversed red only.
class StockSheetReversal : public DocumentReversal {
protected:
    Document ReadDocument(const QString& id) override;
    QString Refuse(const Document& doc, ReversalMode mode) override;
    void ReverseBalance(const Document&) override {}
    int StockSign(const Document&) const override { return 1; }
    int PendingSheetKind(const Document&) const override { return 0; }
    QString HeaderTable() const override { return QString(); }
};

} // namespace docs
