/*
 * Translates movement kind codes into a stored text, a direction and membership of the lot kinds.
 * The functions keep no state and depend on nothing but their argument and the constants of the
 * header. The lot test and the SQL in-list both read LotMovementKinds, so code and statements that
 * use them agree on which rows are lots.
 */
#include "core/Kinds.h"

#include <QStringList>
#include <algorithm>

QString ZtsmText(StockMovementKind kind)
{
    switch (kind) {
    case StockMovementKind::OpeningStock:
        return Ztsm::OpeningStock;
    case StockMovementKind::PurchaseReceipt:
        return Ztsm::PurchaseReceipt;
    case StockMovementKind::PurchaseReturn:
        return Ztsm::PurchaseReturn;
    case StockMovementKind::Sale:
        return Ztsm::Sale;
    case StockMovementKind::SalesReturn:
        return Ztsm::SalesReturn;
    case StockMovementKind::Repair:
        return Ztsm::RepairGoods;
    case StockMovementKind::TransferOut:
        return Ztsm::TransferOut;
    case StockMovementKind::TransferIn:
        return Ztsm::TransferIn;
    case StockMovementKind::Loss:
        return Ztsm::Loss;
    case StockMovementKind::Overflow:
        return Ztsm::Overflow;
    case StockMovementKind::SplitOut:
        return Ztsm::SplitOut;
    case StockMovementKind::SplitIn:
        return Ztsm::SplitIn;
    case StockMovementKind::BundleIn:
        return Ztsm::BundleIn;
    case StockMovementKind::BundleOut:
        return Ztsm::BundleOut;
    }
    // Reached when an integer cast to the enum matches no enumerator; the result is then a null
    // string.
    return QString();
}

int MovementDirection(StockMovementKind kind)
{
    switch (kind) {
    case StockMovementKind::OpeningStock:
    case StockMovementKind::PurchaseReceipt:
    case StockMovementKind::SalesReturn:
    case StockMovementKind::TransferIn:
    case StockMovementKind::Overflow:
    case StockMovementKind::SplitIn:
    case StockMovementKind::BundleIn:
        return 1;
    // Whatever is not listed above counts as outgoing, an unknown code included, so a new incoming
    // kind needs its own case here.
    default:
        return -1;
    }
}

bool IsLotMovementKind(int zt)
{
    return std::find(LotMovementKinds.begin(), LotMovementKinds.end(), zt) != LotMovementKinds.end();
}

QString LotMovementKindsSql()
{
    QStringList parts;
    for (int k : LotMovementKinds)
        parts << QString::number(k);
    return parts.join(QLatin1Char(','));
}
