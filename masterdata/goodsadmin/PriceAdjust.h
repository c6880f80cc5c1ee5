#pragma once
// The bulk price adjustment: for every goods of a list, a price set to a percentage of one of the
// nine prices of the same goods row, in one transaction with a log row per goods and target.

#include <QString>
#include <QStringList>
#include <QList>

namespace PriceAdjust {

struct PriceColumn {
    QString caption; // "计划进价1"
    QString column;  // "P_PurchasePrice1"
};
// The nine prices in the dialog's order (targets and sources alike).
const QList<PriceColumn>& Prices();

// One row of the dialog: target price = source price × percent %.
struct Rule {
    int target = 0;  // index into Prices()
    int source = -1; // index into Prices(); -1: the target stays unchanged
    int percent = 100;
};

// The log text of a rule for a goods: "批量调价：商品编码：[code]零售价格=计划进价1X120%".
QString LogText(const QString& code, const Rule& rule);

// Applies the rules with a source, in their order, to every goods of the list, each statement reading
// the row as the previous ones left it; one log row per goods and rule. One transaction: any error
// rolls prices and log rows back and reaches the caller (EDatabaseError).
void Apply(const QStringList& codes, const QList<Rule>& rules);

} // namespace PriceAdjust
