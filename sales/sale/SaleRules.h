#pragma once
// The rules of a back-office sale that need no window: the salesman's commission of a line, the
// checks a sale runs before its posting (stock, minimum price, cost) with the lists they show, the
// document header the posting writes, and its operation-log text.
//
// Prices are compared net: the line's price dj × its discount rate dzl, per base unit of the goods,
// so that a line discount cannot slip a price under the minimum price or the stock cost.

#include "core/db/Currency.h"
#include "core/docs/Documents.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sale {

// The commission modes of a goods (PartBasic.Tc) and what they pay on a line:
//   1 a fixed amount per unit: Tc_Money × q;
//   2 a percentage of the line amount: zje × Tc_Money ÷ 100;
//   3 a percentage of the line's margin: (zje − q × cost) × Tc_Money ÷ 100 (a goods kept out of stock
//     has cost 0 and so pays on the whole amount);
//   0 and any other mode pay nothing.
// q and cost in the same unit (the line's); every product and quotient is rounded to 4 decimals.
Currency Commission(int mode, Currency tcMoney, Currency q, Currency lineAmount, Currency cost);

// One goods of a sale as its checks see it.
struct CheckLine {
    QString P_ID;
    QString P_Name;
    bool keptInStock = true; // Kc_SP = 0
    bool fifo = false;       // costed first in, first out (checked lot by lot by the posting)
    Currency q;              // quantity in the base unit
    Currency sl;             // quantity as staged (the sign tells a line handed back)
    Currency netPerBase;     // dj × dzl per base unit
    Currency minimumPrice;   // PartBasic.P_MinimumPrice, per base unit
    bool hasStock = false;   // a Stock row of the goods in the warehouse
    Currency stockQty;       // its Part_SL
    Currency stockCost;      // its Part_CB
};

// The check lists: each line ends with a carriage return; empty when nothing is found.
// Goods kept in stock, not first in, first out, whose staged base quantity (all its lines together)
// exceeds the stock in the warehouse.
QString ShortageList(const QList<CheckLine>& lines);
// Lines of a quantity above 0 whose net price is below the goods' minimum price.
QString BelowMinimumPriceList(const QList<CheckLine>& lines);
// Lines whose net price is below the stock cost of the goods in the warehouse.
QString BelowCostList(const QList<CheckLine>& lines);

// The headings of the check messages (each ends with a carriage return; the list follows).
inline const QString kShortageRefused = QStringLiteral("下列药品库存数量小于销售数量。\r");
inline const QString kShortageQuestion = QStringLiteral("下列药品库存数量小于销售数量，请确认是否继续过账？\r");
inline const QString kBelowMinimumQuestion = QStringLiteral("下列药品销售价低于最低售价，请确认是否继续过账？\r");
inline const QString kBelowCostRefused = QStringLiteral("下列药品销售价低于成本价，不能过账，请修改销售价：\r");

// The sheet of the sale window as the posting writes it.
struct SaleSheet {
    QString id;               // sale number
    QDate date;
    QString customerId;
    QString customerName;
    QString warehouse;
    QString employee;
    QString settlement;
    QString invoice;
    QString remark;
    Currency due;
    Currency received;
    Currency discount;
    Currency owed;
    Currency prepaymentDeducted;
    // Due, received and discount as the window's fields show them (an amount typed and not yet
    // reformatted stays as typed); empty: the amount with two decimals.
    QString dueText;
    QString receivedText;
    QString discountText;
    bool deductionAvailable = false; // "扣除预付款：" enabled (the customer holds a prepayment)
    bool deductionTicked = false;
    bool repaymentTicked = false;    // "还款日期"
    QDate repaymentDate;
    QString pendingSheetId;
    QString salesOrderId;
    QString userName;
    QString chainId;
};

// The document header of the posted sale: kind 1, the money received as received, cash and SS (the
// memo names it as the window shows it); the
// prepayment deducted only while the deduction is available and ticked; the repayment date only
// when it is ticked and something is owed. dateTime is "yyyy-MM-dd hh:mm:ss" of the posting.
docs::CkDoc SaleHeader(const SaleSheet& sheet, const QString& dateTime);

// The operation-log text of a posted sale (line count and quantity total as plain numbers, the
// amounts as the window shows them).
QString SaleUseLogText(const SaleSheet& sheet, int lineCount, Currency quantityTotal);

// A number as a list or the log shows it: no trailing zeros ("20", "2.5").
QString Plain(Currency value);

} // namespace sale
