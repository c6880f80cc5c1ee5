#pragma once
// The accounts the shop keeps with its partners, as the two accounts windows show them: what it
// owes its suppliers (PJ_RK, GhsFk, purchase movements) and what its customers owe it (PJ_CK,
// KhFk, sale movements). Both sides have the same shape, so every statement is written once and
// takes the side:
//
//   - the statement per partner (sums of due, paid, discount, prepayment deducted; the open and
//     the prepaid parts; the balance) and the documents of one partner;
//   - the ledger of documents (optionally of one kind, or only the open ones), the goods lines of a
//     document, the plain document list, the goods movements with their reconciliation tick;
//   - the payment history of one document.
//
// Per document, q = due − paid − discount − prepayment deducted is what stays open on it: its
// positive part is shown as qk, the absolute value of its negative part (a return not yet settled,
// a payment not fully allocated) as yf / t_yf. A partner's balance is the ONE rule
//     balance = Σ(due − paid − discount)  ( = qk − t_yf + prepayment deducted)
// which the payment sheets' headers use as well.
//
// Every value is a bound parameter; the period is a range on Date_Time; the customer types are one
// array parameter.

#include "core/docs/PartySide.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace accounts {

enum class Side { Supplier, Customer };

// The names a side's statements and windows use (the one side descriptor, core/docs/PartySide.h).
const docs::PartySide& Info(Side side);

struct AccountsFilter {
    QDate from;
    QDate to;
    QString employee;   // empty: every employee
    QString party;      // the partner's name, exact; empty: every partner
    QStringList types;  // customer type codes (customers only); empty: every type
};

// One row per partner: partyId, partyName, YF/YS, SF/SS, YH, yfk, qk, t_yf, je (the balance).
// allTime: every date (the supplier side then ignores the employee too); indebtedOnly: partners
// whose balance is above 0.
void PrepareStatement(Side side, const AccountsFilter& filter, bool allTime, bool indebtedOnly, TMyADOQuery& query);

// The documents of one partner (by id), newest first, in the period unless allTime; the employee
// never applies. Columns: id, Date_Time, partner, W_Name, InvoiceNO, sm, due, paid, YH_je, yfk_je,
// qk, yf, Personnel_Name, Settlement, bz, Dj_zt (and HK_Date_Time for customers).
void PreparePartyDocuments(Side side, const QString& partyId, const AccountsFilter& filter, bool allTime,
                           TMyADOQuery& query);

// The ledger: every document of the period with the filter, newest first, columns as above.
// kind 1, 2, 3: only documents of that kind (on the supplier side qk is then q itself, signed, and
// yf stays empty); openOnly: only documents with an open amount above 0, whatever the period.
void PrepareLedger(Side side, const AccountsFilter& filter, int kind, bool openOnly, TMyADOQuery& query);

// The goods lines of a document, quantities as absolute values (zje = price × quantity, × the
// discount rate on the customer side).
void PrepareDocumentLines(Side side, const QString& id, TMyADOQuery& query);

// Every document of the period with the filter, newest first, all its columns.
void PrepareDocumentList(Side side, const AccountsFilter& filter, TMyADOQuery& query);

// The side's goods movements of the period (the partner by DW_Name), newest first, with
// Compare_ZW and DW_ID.
void PrepareReconciliation(Side side, const AccountsFilter& filter, TMyADOQuery& query);
// The reconciliation tick of one movement row of the side (written at once).
void SetReconciled(Side side, int autoId, bool ticked);

// The payment rows allocated to a document (FkTo_ID), oldest first.
void PreparePaymentHistory(Side side, const QString& documentId, TMyADOQuery& query);

// The lookup of the partner field: partners in use whose code, name, short name or (suppliers)
// telephone / (customers) car number contains the text; every partner in use for an empty text.
void PreparePartyLookup(Side side, const QString& text, TMyADOQuery& query);

} // namespace accounts
