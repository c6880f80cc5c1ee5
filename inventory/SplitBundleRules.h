#pragma once
// The rules of splitting and bundling that hold without a window: the numbers, the staged lines
// (one per split result or bundle component, its quantity being the factor per unit of the
// source or product), the recipes, and the checks the windows run while goods are picked.
//
// A split takes q units of a source goods out of the split warehouse and puts q × factor of every
// result goods into the storage warehouse; a bundle puts q units of a product goods into the
// storage warehouse and takes q × factor of every component out of the bundle warehouse. q is a
// whole number from 1, a factor is above 0 with three decimals; both count in the goods' own unit
// P_Unit. Everything runs on the main connection, inside the caller's transaction when there is
// one; a failure throws EDatabaseError.

#include "core/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class TMyADOQuery;

namespace inventory {

// CfKb.zt: whose recipe a row belongs to.
enum class RecipeKind { Split = 1, Bundle = 2 };

// The next number of the day for the logged-in operator: "CF" (split) or "KB" (bundle) +
// "yyyyMMdd" + the operator's code + "-" + a sequence of at least four digits, from p_Getid's
// counters of the kinds 11 and 13 (each call hands out a number of its own).
QString NextSplitNo(const QDate& day);
QString NextBundleNo(const QDate& day);

// The quantity a pick is checked against: what the picked lot still holds when the row of the
// pick list is a lot (Auto_ID not 0), else the stock of the warehouse (Part_SL).
Currency PickedQuantity(const TMyADOQuery& pickRow);

// The refusals of the windows' checks; empty when there is none. Negative stock allowed
// (AllowNegativeStock) lifts the stock checks.
// Picking a split source whose available quantity is 0 or below.
QString SourcePickRefusal(Currency available);
// A split quantity above what the picked source holds.
QString SplitQuantityRefusal(int quantity, Currency available);
// A quantity that is no whole number from 1.
QString QuantityRefusal(RecipeKind kind, int quantity);
// A factor of 0 or below; for a bundle component also a factor above its stock (stockKnown).
QString FactorRefusal(RecipeKind kind, Currency factor, bool stockKnown = false, Currency stock = Currency());
// A line goods equal to the source or product.
QString SameGoodsRefusal(RecipeKind kind);

// Rounds a factor as the factor box keeps it (three decimals).
Currency FactorValue(Currency typed);

// ---- Staged lines --------------------------------------------------------------------------
// A split result: P_ID, SL = factor, DJ = the goods' retail price.
void StageSplitLine(const QString& docId, const QString& user, const QString& pId, Currency factor);
// A bundle component from a row of the pick list: P_ID, SL = factor, DJ = its cost, Part_SL =
// the quantity it was checked against, its expiry and batch, t_id = its lot (0 none).
struct ComponentPick {
    QString P_ID;
    Currency cost;
    Currency shown;
    QString usefulLife;
    QString ph;
    int lotId = 0;
};
void StageBundleLine(const QString& docId, const QString& user, const ComponentPick& pick, Currency factor);
// A new factor for staged line autoId.
void ChangeFactor(int autoId, Currency factor);
void DeleteLine(int autoId);
// The staged lines with their goods and zsl = quantity × factor (p_OpenCFsp), in staging order.
void OpenLines(TMyADOQuery& q, const QString& docId, int quantity);

// ---- Recipes -------------------------------------------------------------------------------
// The staged lines of docId become the recipe of `goods` (p_OpenCfKb): earlier lines go.
void OpenRecipe(const QString& goods, const QString& docId, const QString& user, RecipeKind kind);
// The staged lines of docId replace the recipe of `goods` (p_SaveCfKb).
void SaveRecipe(const QString& goods, RecipeKind kind, const QString& docId);

// ---- The bundle's stock check --------------------------------------------------------------
struct BundleShortage {
    QString P_ID;
    Currency onHand; // Part_SL in the bundle warehouse, 0 without a Stock row
    Currency need;   // the sum of the goods' factors × quantity
};
// The components whose stock in `warehouse` is below what `quantity` bundles need (p_S_StockKbSL);
// a component without a Stock row there holds 0.
QList<BundleShortage> BundleShortages(const QString& docId, const QString& warehouse, int quantity);
// "下列商品库存数量小于所需数量。" and one line per goods "商品编码：…  库存数量：…  所需数量：…".
QString BundleShortageText(const QList<BundleShortage>& shortages);

} // namespace inventory
