/*
 * Holds the two fixed sets of table names, column names and wordings that let the same ledger code
 * serve suppliers and customers. A caller picks a side through one of the two static functions and
 * reads its fields; each returns a constant object built on the first call and kept until the
 * program ends, so the reference may be held. The two print lookups branch on `customers`, because
 * one document kind means different things on each side, and give an empty string for a kind the
 * side does not have.
 */
#include "core/docs/PartySide.h"

#include "core/Kinds.h"

namespace docs {

// The values are matched to the fields of PartySide by position alone, so a field added or moved
// in the struct needs the same change in both lists. Many neighbours are strings: two of them
// swapped would still compile and put a wrong column into a statement.
const PartySide& PartySide::Supplier()
{
    static const PartySide side{QStringLiteral("PJ_RK"),        QStringLiteral("Provide_id"),
                                QStringLiteral("Provide_Name"), QStringLiteral("YF_je"),
                                QStringLiteral("SF_je"),        QStringLiteral("SF"),
                                QStringLiteral("GhsFk"),        QStringLiteral("ProvideBasic"),
                                QStringLiteral("Provide_id"),   QStringLiteral("Provide_Money"),
                                QString(),                      QStringLiteral("1"),
                                QStringLiteral("FK"),           QStringLiteral("请选择供货商！"),
                                QStringLiteral("付款金额"),     QStringLiteral("付款"),
                                QStringLiteral("付款给"),       QStringLiteral("采购付款"),
                                QStringLiteral("供货商"),       true,
                                QStringLiteral("YF"),
                                toInt(StockMovementKind::PurchaseReceipt),
                                toInt(StockMovementKind::PurchaseReturn),
                                false};
    return side;
}

const PartySide& PartySide::Customer()
{
    static const PartySide side{QStringLiteral("PJ_CK"),         QStringLiteral("C_id"),
                                QStringLiteral("C_Name"),        QStringLiteral("YS_je"),
                                QStringLiteral("SS_je"),         QStringLiteral("SS"),
                                QStringLiteral("KhFk"),          QStringLiteral("CustomerBasic"),
                                QStringLiteral("C_ID"),          QStringLiteral("C_Money"),
                                QStringLiteral("FK_xj"),         QStringLiteral("1, 4"),
                                QStringLiteral("SK"),            QStringLiteral("请选择客户！"),
                                QStringLiteral("收款金额"),      QStringLiteral("收款"),
                                QStringLiteral("收款于"),        QStringLiteral("销售收款"),
                                QStringLiteral("客户"),          false,
                                QStringLiteral("YS"),
                                toInt(StockMovementKind::Sale),
                                toInt(StockMovementKind::SalesReturn),
                                true};
    return side;
}

// Kind 1 is a purchase receipt for a supplier but a sale for a customer, and kind 4 exists for
// customers only.
QString PartySide::DocumentPrint(int kind) const
{
    if (!customers) {
        switch (kind) {
        case 1: return DocPrefix::PurchaseReceipt;
        case 2: return DocPrefix::PurchaseReturn;
        case 3: return DocPrefix::SupplierPayment;
        default: return {};
        }
    }
    switch (kind) {
    case 1: return DocPrefix::Sale;
    case 2: return DocPrefix::SalesReturn;
    case 3: return DocPrefix::CustomerReceipt;
    case 4: return DocPrefix::RepairOrder;
    default: return {};
    }
}

// Takes the StockChange kind, not the document kind of DocumentPrint; the two are numbered
// differently and must not be exchanged.
QString PartySide::MovementPrint(int kind) const
{
    if (!customers) {
        if (kind == toInt(StockMovementKind::PurchaseReceipt)) return DocPrefix::PurchaseReceipt;
        if (kind == toInt(StockMovementKind::PurchaseReturn)) return DocPrefix::PurchaseReturn;
        return {};
    }
    if (kind == toInt(StockMovementKind::Sale)) return DocPrefix::Sale;
    if (kind == toInt(StockMovementKind::SalesReturn)) return DocPrefix::SalesReturn;
    if (kind == toInt(StockMovementKind::Repair)) return DocPrefix::RepairOrder;
    return {};
}

} // namespace docs
