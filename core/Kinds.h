#pragma once
// Kind codes stored in the account-set tables, and the document-number prefixes.

#include <QString>
#include <array>

// PJ_CK.dj_zt, PJ_RK.dj_zt, KhFk.zt, GhsFk.zt, Del_pj.dj_zt.
// Customer side: 1 sale (also exchange "HH" and counter sale "LS"), 2 sales return,
// 3 customer receipt, 4 repair order. Supplier side: 1 purchase receipt, 2 purchase return,
// 3 supplier payment.
enum class DocumentKind : int {
    SaleOrReceipt = 1, // PJ_CK: sale / exchange / counter sale; PJ_RK: purchase receipt
    Return = 2,        // PJ_CK: sales return; PJ_RK: purchase return
    Payment = 3,       // PJ_CK: customer receipt; PJ_RK: supplier payment
    RepairOrder = 4,   // PJ_CK only

    // Names of the same codes as each side reads them.
    Sale = 1,
    SalesReturn = 2,
    CustomerReceipt = 3,
    PurchaseReceipt = 1,
    PurchaseReturn = 2,
    SupplierPayment = 3,
};

// StockChange.Zt.
enum class StockMovementKind : int {
    OpeningStock = 1,
    PurchaseReceipt = 2,
    PurchaseReturn = 3,
    Sale = 4,        // also the goods given in an exchange
    SalesReturn = 5, // also the goods taken back in an exchange
    Repair = 6,
    TransferOut = 7,
    TransferIn = 8,
    Loss = 9,
    Overflow = 10,
    SplitOut = 11,  // the whole goods leaves
    SplitIn = 12,   // the parts arrive
    BundleIn = 13,  // the bundle arrives
    BundleOut = 14, // the parts leave
};

// The StockChange.Ztsm texts the postings store beside each kind.
namespace Ztsm {
inline const QString OpeningStock = QStringLiteral("期初建账");
inline const QString PurchaseReceipt = QStringLiteral("商品进货");
inline const QString PurchaseReturn = QStringLiteral("商品退货");
inline const QString Sale = QStringLiteral("商品销售");
inline const QString SalesReturn = QStringLiteral("销售退货");
inline const QString ExchangeBack = QStringLiteral("销售换货退回"); // goods taken back on an exchange (kind 5)
inline const QString ExchangeOut = QStringLiteral("销售换货换出");  // goods given out on an exchange (kind 4)
inline const QString RepairGoods = QStringLiteral("维修销售");
inline const QString RepairService = QStringLiteral("维修项目");
inline const QString TransferOut = QStringLiteral("调拔出库");
inline const QString TransferIn = QStringLiteral("调拔入库");
inline const QString Loss = QStringLiteral("商品报损");
inline const QString StocktakeLoss = QStringLiteral("盘点报损");
inline const QString Overflow = QStringLiteral("商品报溢");
inline const QString StocktakeOverflow = QStringLiteral("盘点报溢");
inline const QString SplitOut = QStringLiteral("拆分减少");
inline const QString SplitIn = QStringLiteral("拆分增加");
inline const QString BundleIn = QStringLiteral("捆绑增加");
inline const QString BundleOut = QStringLiteral("捆绑减少");
} // namespace Ztsm

// The usual Ztsm text of a movement kind (the goods text for kind 6, the plain text for 9 and 10).
QString ZtsmText(StockMovementKind kind);

// +1 for kinds that bring goods in, -1 for kinds that take goods out.
int MovementDirection(StockMovementKind kind);

// Kinds whose rows are stock lots with a remaining quantity T_SL that out-going postings consume.
// Bundle-in rows (13) come in but are not lots.
inline constexpr std::array<int, 6> LotMovementKinds{1, 2, 5, 8, 10, 12};
bool IsLotMovementKind(int zt);
// "1,2,5,8,10,12", for an in-list in a statement.
QString LotMovementKindsSql();

// TempSheet.zt.
enum class SheetKind : int {
    PendingPurchaseReceipt = 2,
    PendingPurchaseReturn = 3,
    PendingSale = 4,
    PendingSalesReturn = 5,
    PendingRepairOrder = 6,
    PurchaseOrder = 22,
    SalesOrder = 44,
};

// TempSheet.SaveZT.
enum class SheetState : int {
    Open = 0,
    Done = 1,
};

// Two-letter prefixes of document numbers.
namespace DocPrefix {
inline const QString Sale = QStringLiteral("CK");
inline const QString SalesReturn = QStringLiteral("XT");
inline const QString SalesExchange = QStringLiteral("HH");
inline const QString CounterSale = QStringLiteral("LS");
inline const QString CustomerReceipt = QStringLiteral("SK");
inline const QString RepairOrder = QStringLiteral("WX");
inline const QString PurchaseReceipt = QStringLiteral("RK");
inline const QString PurchaseReturn = QStringLiteral("CT");
inline const QString SupplierPayment = QStringLiteral("FK");
inline const QString SalesOrder = QStringLiteral("XD");
inline const QString PurchaseOrder = QStringLiteral("CD");
inline const QString Transfer = QStringLiteral("DB");
inline const QString Loss = QStringLiteral("BS");
inline const QString Overflow = QStringLiteral("BY");
inline const QString Split = QStringLiteral("CF");
inline const QString Bundle = QStringLiteral("KB");
inline const QString Stocktake = QStringLiteral("PD");
inline const QString Quotation = QStringLiteral("GJ");
// Pending sheets parked from a document window: "T-" + yyyymmdd + hhmmss.
inline const QString PendingSheet = QStringLiteral("T-");
} // namespace DocPrefix

inline constexpr int toInt(DocumentKind k)
{
    return static_cast<int>(k);
}
inline constexpr int toInt(StockMovementKind k)
{
    return static_cast<int>(k);
}
inline constexpr int toInt(SheetKind k)
{
    return static_cast<int>(k);
}
inline constexpr int toInt(SheetState k)
{
    return static_cast<int>(k);
}
