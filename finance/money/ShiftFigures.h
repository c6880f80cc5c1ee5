#pragma once
// The figures of a shift (当班营业数据) for the handover sheet "操作员交班统计": stock movements,
// sales-side documents and member top-ups whose time lies between the two bounds (both included,
// compared as "yyyy-MM-dd HH:mm:ss" text) and, unless every operator is asked for, whose operator is
// the one chosen.
//
// The sales figures (sales, cost, discount, debt, profit) count every sales-side document but a
// customer's opening balance (TradeSums.h), as the business report does: a customer receipt lowers
// the debt of the shift; the payments count every document. The turnover (当日营业额) is the member top-ups plus the payments in cash, by credit
// card, by voucher, by medical-insurance card and in points; stored-value card payments are shown
// but are not turnover.

#include "core/db/Currency.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace finance {

struct ShiftFilter {
    QDateTime from, to;
    QString operatorName; // empty: every operator
};

// The report variables of the sheet, in the sheet's order, each an amount; Variable() gives one.
struct ShiftFigures {
    QList<QPair<QString, Currency>> values;
    Currency Value(const QString& name) const;
};

ShiftFigures ReadShiftFigures(const ShiftFilter& filter);

// The amount as the sheet's variables carry it: two decimals.
QString ShiftMoney(Currency amount);

} // namespace finance
