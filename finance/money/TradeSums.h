#pragma once
// The sums of a trading period that the shift handover and the business report share: the stock
// movements by kind and the customer-side documents with their payments. Each is a select list
// over the table's own rows, to be grouped (or not) by the caller:
//
//     select left(Date_Time, 10) as rq, <MovementSums()> from StockChange where ... group by 1
//
// Movement sums (StockChange: Zt, Dj, Cb, Sl, dzl), every amount rounded to four decimals. A
// transfer moves stock at its cost, not at the price its line shows: its rows count at Cb.
//   rkje  in-amount, Σ Dj×Sl of kinds 1, 2, 3, 10         ckje  out-amount, Σ Dj×dzl×|Sl| of kinds 4,
//         + Σ Cb×Sl of kind 8                                    9 + Σ Cb×|Sl| of kind 7 + Σ Dj×Sl×dzl
//         (purchase returns are stored negative)                 of kind 5
//   qcjz, jhrk, cgth, byje  Σ Dj×Sl of kinds 1, 2, 3, 10 (cgth negative); dbrk Σ Cb×Sl of kind 8
//   xsck, xsth  Σ Dj×Sl×dzl of kinds 4, 5 (xsth negative)     spxs  the same over kinds 4 and 6
//   dbck  Σ Cb×|Sl| of kind 7; bsck Σ Dj×|Sl| of kind 9       bsje  Σ Dj×Sl of kind 9 (negative)
//
// Document sums (PJ_CK). The sales figures count every document but a customer's opening balance
// (OpeningBalanceDocument: a debt brought in, not a day's trade): sales, returns, repair orders and
// the customer receipts (kind 3), whose received amount lowers the day's debt and whose discount
// lowers the day's sales. The payments count every document, each payment column on its own (a
// null adds nothing to its own column only):
//   xsje (Σ YS_je), xscb, yhje, qkje (YS_je − SS_je − YH_je − yfk_je), lrje (YS_je − YH_je − XS_CB),
//   spxscb (cost of kinds 1, 4), spthcb (cost of kind 2); xj, czk, xyk, djq, ybk, jf (payments).

#include <QList>
#include <QPair>
#include <QString>

namespace finance {

// The condition that a PJ_CK row is a customer's opening-balance document: the document the
// customer editor (and the customer import) writes for the opening balance, kind 3 with sm
// "期初建账". Receipts share the kind and the "SK" numbers but never that sm.
QString OpeningBalanceDocument();

// One sum: its expression and its column name.
using TradeSum = QPair<QString, QString>;
QList<TradeSum> MovementSumList(bool breakdown = true);
QList<TradeSum> DocumentSumList(bool breakdown = true);

// The figures alone (rkje, ckje, bsje, byje; xsje, xscb, yhje, qkje, lrje and the payments that make
// the turnover: xj, xyk, djq, ybk, jf) or, with the breakdown, every sum listed above; as a select
// list ("expression as name, ...").
QString MovementSums(bool breakdown = true);
QString DocumentSums(bool breakdown = true);

} // namespace finance
