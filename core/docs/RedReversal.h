#pragma once
// The red reversal (红冲) of a posted document, headless: what the business history's "红冲单据"
// runs after its confirmation, and what any other caller (tests, the repair order's own checks) runs
// the same way.
//
//     docs::RedReversal r(id, zt);                       // the listed row's number and movement kind
//     if (QString no = r.Refusal(); !no.isEmpty()) ...   // shown under "系统信息", nothing runs
//     QList<docs::RedShortage> s = r.Shortages();         // before any transaction, no box inside one
//     if (!s.isEmpty() && !AllowNegativeStock) -> r.RefusalText(s) under "系统信息", stop
//     if (!s.isEmpty() && WarnStockShortage)  -> r.QuestionText(s), Yes/No under "系统提示"; No: stop
//     r.Run(s);                                            // throws EDatabaseError: "保存失败"
//
// The kinds (StockChange.Zt of the listed row): 2, 3 purchase receipts and returns; 4, 5 sales,
// sales returns and exchanges; 6 repair orders; 7, 8 transfers; 9, 10 loss and overflow sheets.
// Counter sales ("LS") and the split and bundle sheets (11 to 14) are refused before anything.
//
// One transaction (docs::DocumentReversal::Red): the document's balance, allocations, Stock by
// Unit_SL (else Sl), lots, archive rows (Del_pj, Del_StockChange) and the deletion of its rows; no
// operation-log row.
//
// The shortage list: per goods and warehouse whose Stock the reversal lowers (the net of all the
// document's rows, in stock units: Unit_SL, else Sl; a repair order's service lines never count;
// on the customer side goods that keep no stock neither), those whose Part_SL (0 without a Stock
// row) is below what the reversal takes out. Inside the transaction, on the locked Stock rows, the
// list is read again: with negative stock refused any shortage refuses; with it allowed a shortage
// that grew since the operator saw the list (a goods not on it, or one short by more) refuses, and
// nothing is asked a second time.

#include "core/db/Currency.h"
#include "core/docs/DocumentReversal.h"

#include <QList>
#include <QString>
#include <memory>

namespace docs {

enum class RedKind { None, Purchase, Sales, Repair, Transfer, LossOverflow };

// The reversal a movement kind gets; None for kinds that have none (1, 11 to 14, ...).
RedKind RedKindOf(int zt);

// One goods of the shortage list.
struct RedShortage {
    QString P_ID;
    QString W_Name;
    Currency onHand;   // Part_SL, 0 without a Stock row
    Currency quantity; // what the reversal takes out of it
    Currency Short() const { return quantity - onHand; }
};

// Raised inside the reversal when the shortage list read again refuses it (nothing has changed).
class ERedShortage : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

class RedReversal {
public:
    RedReversal(QString id, int zt);

    const QString& Id() const { return m_id; }
    RedKind Kind() const { return m_kind; }

    // The refusal before the confirmation: a counter sale, a kind that cannot be reversed; empty
    // when the document may go on.
    QString Refusal() const;

    // The shortage list as it stands (read without locks, outside any transaction of ours).
    QList<RedShortage> Shortages() const { return ReadShortages(false); }
    // "商品编码：" + code + "  库存数量：" + on hand + the kind's caption + quantity, each ended by "\r".
    QString ListText(const QList<RedShortage>& shortages) const;
    // The kind's refusal and question, each followed by "\r" and the list.
    QString RefusalText(const QList<RedShortage>& shortages) const;
    QString QuestionText(const QList<RedShortage>& shortages) const;

    // Reverses the document. `accepted`: the shortage list the operator agreed to (empty when there
    // was none or none was asked about). Throws ERedShortage when the list read again refuses, and
    // EDatabaseError for any other failure; either way nothing has changed.
    void Run(const QList<RedShortage>& accepted = {});

    // The business class of the kind (null for None).
    static std::unique_ptr<DocumentReversal> ReversalOf(RedKind kind);

private:
    QList<RedShortage> ReadShortages(bool lock) const;
    // +1 when the posting raised Stock by each row's Unit_SL, -1 when it lowered it.
    int StockSign() const;

    QString m_id;
    int m_zt = 0;
    RedKind m_kind = RedKind::None;
};

} // namespace docs
