#pragma once
// What the goods pickers and the line dialogs read and write, without a window: the goods lists
// and history lists they show, the lots a line can be taken from, the customer's price kinds, and
// the basket (T_Table1) with its move into a document's staged lines (T_Table).
//
// Every value reaches the server as a bound parameter; the category filter is a list of codes
// taken from the category tree (",'code'" each, CategoryTree::DescendantCodes) and is passed as
// one parameter too.

#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"

#include <QString>

namespace GoodsPicking {

// ---- Goods lists of the pickers' page "所有药品" ------------------------------------------------

// What a goods list is asked for.
struct GoodsFilter {
    QString typeFilter;     // ",'code',..." of the chosen category node; empty: every category
    QString text;           // the search text as typed (trimmed here)
    QString warehouse;      // W_Name of the outgoing lists
    bool hideZero = false;  // "隐藏0库存药品": goods without stock left out
    int pageSize = 0;       // > 0: only the first rows (the query fetches more as the grid
                            // scrolls; CountGoods gives the footers' figures)
};

// The rows a goods list reads at first; the grid fetches more as it scrolls.
inline constexpr int kFirstPage = 200;

// The goods lists of the pickers' page "所有药品":
enum class GoodsList {
    Outgoing, // stock-kept goods in use with a Stock row in the warehouse (p_S_SelectSP1)
    Sale,     // as Outgoing, then the goods kept out of stock (p_S_SelectSP1_XS)
    Return,   // the whole catalogue in use, with and without stock (p_SelectSpxx)
    Incoming, // stock-kept goods in use with their category name cx and their stock over all
              // warehouses kcsl (0 when none); the text also matches the second barcode
};
void OpenGoods(GoodsList list, TMyADOQuery& q, const GoodsFilter& f);

// What the footers of a list read page by page show: every row the whole list holds and the sum of
// its stock column (Part_SL, or kcsl of the incoming list).
struct ListTotals {
    int rows = 0;
    Currency stock;
};
ListTotals CountGoods(GoodsList list, const GoodsFilter& f,
                      QSqlDatabase db = QSqlDatabase::database(kMainConnection, false));

// The category list as the procedures take it: the codes without the first comma.
QString CategoryList(const QString& typeFilter);

// Goods in use that have movements of kind zt with this partner (DW_ID): every PartBasic column,
// cx, the latest movement date rq and 0 as Part_SL. The supplier page (kind 2) and the customer
// page (kind 4) of the pickers.
void OpenPartnerGoods(TMyADOQuery& q, int zt, const QString& partnerId, const GoodsFilter& f);

// Movements of the goods of the given kinds ("3", "4,5"): P_ID, Date_Time, W_Name, dj, sl, dj*sl as
// zje, newest first.
void OpenGoodsMovements(TMyADOQuery& q, const QString& pId, const QList<int>& kinds);
// The goods' Stock rows: id, W_Name, P_ID, Part_SL, Part_CB and Part_ZJE, what the row is worth
// (fifocost::StockWorthSql: the lots' worth for goods costed first in, first out).
void OpenGoodsStock(TMyADOQuery& q, const QString& pId);

// ---- Lots of a line dialog ----------------------------------------------------------------------

enum class LotSource {
    OpenLots,    // inbound rows (LotMovementKindsSql) of the warehouse whose T_SL is above 0
    AllLots,     // every inbound row of the warehouse (the stocktake)
    SaleRows,    // sale rows (kind 4) of the goods whose T_SL is above 0, in any warehouse (returns)
};

// Date_Time, Useful_Life, ph, t_sl, Auto_ID, SC_Date of the goods' lots, oldest first.
void OpenLots(TMyADOQuery& q, LotSource source, const QString& pId, const QString& warehouse);

// ---- Prices -------------------------------------------------------------------------------------

// A customer's default price (CustomerBasic.mrsj).
enum class PriceKind : int {
    Retail = 0,  // P_RetailPrice "零售价"
    Trade1 = 1,  // P_TradePrice1
    Trade2 = 2,
    Trade3 = 3,
    LastSale = 4, // the last price sold to this customer "最近售价"
};

struct SalePrices {
    Currency trade1, trade2, trade3, retail, lastSale;
};
// The sales prices of the goods and the last price sold to the customer (0 when none).
SalePrices ReadSalePrices(const QString& pId, const QString& customerId);
// The price of a kind; any other kind gives 0.
Currency PriceOfKind(int kind, const SalePrices& p);

struct PurchasePrices {
    Currency plan1, plan2, plan3, latest;
};
PurchasePrices ReadPurchasePrices(const QString& pId);

// ---- The basket ---------------------------------------------------------------------------------

// One basket row (T_Table1).
struct BasketLine {
    QString sheetId;
    QString pId;
    Currency dj;
    Currency sl;
    QString uName;
    QString bz;
    QString unit;       // T_P_Unit
    QString barcode;    // T_P_Tm
    Currency partSl;
    QString usefulLife;
    QString scDate;
    QString ph;
    int tId = 0;
    Currency dzl = Currency::FromInt(1); // 1 where the picker has no discount
};

// The refusal of a basket value: a quantity ("sl") of 0 or below ("数量必须大于0！"; below 0 only,
// "数量不能小于0！", where a count of 0 has a meaning: the stocktake), a price ("dj") below 0
// ("单价不能小于0！"); "" when it is taken.
QString BasketValueRefusal(const QString& field, Currency value, bool zeroQuantity = false);

// Writes a basket row; returns its Auto_ID. A quantity or price BasketValueRefusal refuses throws
// EDatabaseError with its refusal.
int AddBasketLine(const BasketLine& line, bool zeroQuantity = false);
// The basket's editable columns: "dj", "sl", "dzl". Another name, or a value BasketValueRefusal
// refuses, throws EDatabaseError.
void SetBasketValue(int autoId, const QString& field, Currency value, bool zeroQuantity = false);
void DeleteBasketLine(int autoId);
// The basket of a document is its T_Table1 rows of goods (PartBasic): the repair windows' service
// picker stages its items under the same number, and these functions leave them alone.
// Deletes every basket row of the document.
void ClearBasket(const QString& sheetId);
int BasketRows(const QString& sheetId);
// The basket of the document with its goods (p_SelectSP).
void OpenBasket(TMyADOQuery& q, const QString& sheetId);

enum class MoveKind {
    Lines,       // the pickers of purchases and stock sheets: p_S_Table
    SaleLines,   // the sales picker: Replace_ZT 1, the discount kept, Part_SL not copied
    HandedBack,  // the sales picker with Tag 10: as SaleLines with the quantity negated
};

// Moves the document's basket into its staged lines and empties the basket, in one transaction on
// RmoHelper: on any error nothing has moved and the basket is as it was (the error is rethrown). A
// basket with a quantity below 0 moves nothing ("数量不能小于0！").
void MoveBasket(const QString& sheetId, MoveKind kind);

} // namespace GoodsPicking
