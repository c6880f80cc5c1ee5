#pragma once
// Numbers of documents and codes of master records.

#include <QDate>
#include <QDateTime>
#include <QString>

// A document number stamped with the time: prefix + "yyyymmddhhmmss". When that number is in use
// already, as a document in PJ_CK or PJ_RK (receipts, payments and opening-balance documents of
// both sides share the "SK"/"FK" prefixes with other kinds), as the id of ledger rows in
// StockChange (a stocktaking's loss and gain sheets), as a count sheet in StockPD or as the
// identifier of a cash-and-bank movement in Xj_Yh_jl (T_ID), the stamp
// moves on to the next second until the number is free. Runs on the main connection, so inside the caller's
// transaction. `now` is the time to start from; when invalid, the clock, or the second after the
// last number this program stamped from the clock with that prefix when that is later.
QString StampDocumentNumber(const QString& prefix, const QDateTime& now = QDateTime());

// The number StampDocumentNumber tries first, noted as stamped (a later stamp from the clock with
// that prefix starts after it), for a caller whose save looks it up on the server anyway (a
// transfer, p_SaveTransfer, which looks in the same tables as StampDocumentNumber) and stamps with
// StampDocumentNumber only when it is in use.
QString FirstDocumentNumber(const QString& prefix, const QDateTime& now = QDateTime());

// The code proposed for a new record of a master table (customers, suppliers, employees, and goods
// or members when their codes are numbered): the largest code read as an integer plus 1, with at
// least `digits` digits and leading zeros ("00001" for the first). Empty when any non-empty code of
// the table is not a whole number, so the operator types one. `table` and `column` are the
// program's own identifiers (checked; EDatabaseError otherwise).
QString NextRecordCode(const QString& table, const QString& column, int digits = 5);

// The daily number of a document: prefix + the document date "yyyyMMdd" + the operator's code +
// "-" + a sequence of at least four digits, "0001" for the first of that day, kind and operator.
// The sequence comes from p_Getid (kind 2 receipts, 3 purchase returns, 4 sales, 5 sales
// returns, other kinds the stock-movement kind, bundles 13), which hands out every sequence once,
// also to two windows numbering at the same time. Runs on the main connection.
QString DailyDocumentNumber(const QString& prefix, const QDate& day, int kind, const QString& userName,
                            const QString& userCode);

// The number of a sheet parked from a document window: "T-" + the date "yyyyMMdd" + the time "hhmmss".
QString PendingSheetNumber(const QDateTime& at);

// The documents numbered by day through p_Getid's counter, which reserves every number it hands
// out: two windows never share a number (nor the lines staged under it), and a number left unused
// by a parked sheet is not handed out again.
enum class DocumentSeries {
    Receipt,         // "RK", purchase receipts
    PurchaseReturn,  // "CT"
    Sale,            // "CK"
    SalesReturn,     // "XT"
    Exchange,        // "HH"
    Transfer,        // "DB"
    Loss,            // "BS"
    Overflow,        // "BY"
    Split,           // "CF"
    Bundle,          // "KB"
    PurchaseOrder,   // "CD", counted over all operators
    SalesOrder,      // "XD", counted over all operators
};
QString SeriesPrefix(DocumentSeries series);
// The counter kind p_Getid keeps the series under.
int SeriesKind(DocumentSeries series);

// The next number of the series for a document dated `day`: the prefix, the date "yyyyMMdd", the
// operator's code (CurrentUserCode) and "-" with the sequence of the day, counted per operator
// (CurrentUserName) or, for orders, over all operators. Runs on the main connection.
QString NextDocumentNumber(DocumentSeries series, const QDate& day);
