#pragma once
// The goods row (PartBasic) as the goods editor writes it, the rules that hold for every row it
// writes, the editor's checks, the save with its opening stock, the proposed code, and the
// deletion of goods. Plain code over the main connection; the windows call it.

#include "core/db/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Goods {

// Shelf-life units as stored in P_Useful_Life_zt (and the positions of the unit list).
enum ShelfLifeUnit { ShelfNone = 0, ShelfDays = 1, ShelfMonths = 2, ShelfYears = 3 };
// Commission modes of a goods (tc).
enum CommissionMode { CommissionNone = 0, CommissionPerUnit = 1, CommissionOfAmount = 2, CommissionOfProfit = 3 };

// The costing methods in list order; the position is the Stock row's Part_Costing.
const QStringList& CostingMethods(); // "加权平均法", "先进先出法", "手工指定法"
inline const QString DefaultCosting = QStringLiteral("先进先出法");
// The texts of the shelf-life unit list in order of the unit numbers.
const QStringList& ShelfLifeUnitTexts(); // "无", "按天", "按月", "按年"

// Days of a shelf life entered as number × unit (0 for ShelfNone).
int ShelfLifeDays(int number, int unit);
// The number shown for a stored shelf life: the days, or the days ÷ 30 or ÷ 365 truncated.
int ShelfLifeNumber(int days, int unit);
// "6月", "3年", "10天"; "无" for no shelf life.
QString ShelfLifeText(int number, int unit);
// "1盒=10把"; empty when the unit, the auxiliary unit or a non-zero factor is missing.
QString UnitRelationText(const QString& unit, const QString& auxUnit, int factor);

// The PartBasic columns the editor writes.
struct GoodsRecord {
    QString P_ID, P_Name, P_NameShort, P_Type, P_Specifications, P_Tm, P_Brand, P_Unit, P_A_Unit;
    int Unit_Connec = 1;
    QString Unit_Connec_BZ;
    QString P_Costing = DefaultCosting;
    int P_StockUp = 0, P_StockDown = 0;
    int P_Useful_Life = 0;
    QString P_Address, P_BZ;
    bool P_StopUse = false;
    Currency P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3;
    Currency P_TradePrice1, P_TradePrice2, P_TradePrice3;
    Currency P_RetailPrice, P_MinimumPrice, P_Member_Price;
    QString P_Tm1;
    int tc = CommissionNone;
    Currency Tc_Money;
    QString P_Pzyh = QStringLiteral("国药准字");
    Currency P_A_RetailPrice, P_A_Member_Price;
    bool PH_YN = true;
    QString TY_Name;
    int Kc_SP = 0; // 0 stock goods, 1 no stock kept
    int P_Useful_Life_zt = ShelfNone;
    QString P_Useful_Life_bz = QStringLiteral("无");

    // Sets P_Useful_Life, _zt and _bz from a number and a unit.
    void SetShelfLife(int number, int unit);
};

// Reads a goods row by code; nullopt when there is none.
std::optional<GoodsRecord> LoadGoods(const QString& code);

// What the editor's form holds when it saves, as far as the checks need it.
struct GoodsInput {
    QString code, name, categoryCode, barcode, editedCode; // editedCode empty for a new goods
    bool openingShown = false;
    Currency openingQuantity;
    QString warehouse;
    QString auxUnit;
    QString unitRelation; // as typed; empty counts as 1
    int shelfLifeUnit = ShelfYears;
    int shelfLifeNumber = 3;
};

// The field a failed check focuses.
enum class GoodsField { None, Code, Name, Category, Barcode, Warehouse, UnitRelation, ShelfLifeNumber };

struct CheckResult {
    GoodsField field = GoodsField::None; // None: the save may go on
    QString message;                     // empty when the operator declined (no box to show)
    bool ok() const { return field == GoodsField::None; }
};

// The checks of a save, in their order. acceptDuplicateBarcode is asked ("条码重复，是否继续保存?")
// when another goods has the barcode; false stops on the barcode without a message.
CheckResult CheckGoods(const GoodsInput& in, const std::function<bool()>& acceptDuplicateBarcode);
// True when a goods other than exceptCode has the (trimmed, non-empty) barcode.
bool BarcodeTaken(const QString& barcode, const QString& exceptCode);
// The unit relation of the typed text: empty gives 1.
int UnitRelationValue(const QString& typed);

// The opening lot of a new stock goods.
struct OpeningLot {
    Currency quantity;
    Currency cost;
    QString warehouse;
    QString expiry;         // from the expiry dialogs; empty when none was shown
    QString productionDate; // "yyyy-MM-dd" from the dialog that asked for it; empty when none did
    QString batch;          // batch goods only
    bool evenIfZero = false; // written at quantity 0 as well (an import's opening stock of 0)
};

// Inserts the Stock row and the opening StockChange row (kind 1 "期初建账") of a goods, in the
// caller's transaction; the lot's quantity may be 0.
void InsertOpeningStock(const GoodsRecord& g, const OpeningLot& lot);

// The goods editor's pick lists: tables P_Unit (units), P_Type (pack sizes, 规格) and P_Brand (dosage
// forms), each with one column of its own name that is also its key.
namespace PickList {
enum class List { Unit, PackSize, DosageForm };
// The values in order; an empty (blank) row of the table is not a value.
QStringList Values(List list);
// Adds a value; one already there, or an empty (blank) text, is left alone. Database errors throw
// EDatabaseError.
void Add(List list, const QString& value);
// Renames a value; a rename onto a value already there changes nothing (false).
bool Rename(List list, const QString& oldValue, const QString& value);
// Deletes a value. Database errors throw EDatabaseError.
void Remove(List list, const QString& value);
} // namespace PickList

// Inserts the pick-list values (unit, pack size (规格), dosage form, auxiliary unit), each on its
// own; a failing insert (a value already there, an empty one) is ignored.
void UpdateBasic(const GoodsRecord& g);

enum class SaveOutcome { Saved, DuplicateCode };

// Saves in one transaction: a new goods (isNew) is inserted with Lately_PurchasePrice 0 and,
// when it is a stock goods and the lot's quantity is not 0 (or evenIfZero), its Stock row and its opening
// StockChange row (kind 1 "期初建账"); an existing one is updated by its code (no stock). With
// categoryCommission every goods of the same category (that node only) takes this goods' tc and
// Tc_Money. DuplicateCode when a new goods' code is taken (nothing written). Database errors roll
// everything back and reach the caller (EDatabaseError).
SaveOutcome SaveGoods(const GoodsRecord& g, bool isNew, const std::optional<OpeningLot>& lot,
                      bool categoryCommission);

// The code proposed for a new goods: empty when AutoGoodsCode is 0 or when some code is not a
// whole number; else the largest code plus 1 with at least five digits.
QString NextGoodsCode();

// True when the goods has a movement other than its opening stock.
bool HasBusiness(const QString& code);
// True when the goods has any movement (its costing method can no longer change).
bool HasMovements(const QString& code);
// Deletes a goods without business (its PartBasic row, its opening StockChange rows, its Stock
// rows), checking and deleting in one transaction. False (nothing deleted) when it has business.
bool DeleteGoods(const QString& code);
// Deletes every row of the goods from every table that names it and writes one log row
// "强制删除药品：[code]", in one transaction; errors roll back and reach the caller.
void ForceDeleteGoods(const QString& code);
// The tables (and columns) the forced deletion clears, in order.
const QList<QPair<QString, QString>>& ForcedDeletionTables();

// Sets or clears the disabled flag.
void SetGoodsDisabled(const QString& code, bool disabled);

} // namespace Goods
