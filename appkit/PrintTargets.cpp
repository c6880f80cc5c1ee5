/*
 * Maps a key that identifies a document to the kind of print it has. The key kind decides how the
 * value is read, as a number or as the start of a document number, and an unmatched value yields
 * an empty optional. Nothing is read or stored here, so the answer depends on the arguments alone.
 */
#include "appkit/PrintTargets.h"

namespace Printing {

std::optional<DocTarget> TargetOf(KeyKind keyKind, const QVariant& key)
{
    using K = DocKind;
    // A key that is no number converts to 0, which no case below accepts.
    const int n = key.toInt();
    switch (keyKind) {
    case KeyKind::MovementKind:
    case KeyKind::ArchiveMovementKind: {
        // Both key kinds share one numbering and differ in the flag alone: 4 is a Sale either way,
        // with archive set for ArchiveMovementKind.
        const bool archive = keyKind == KeyKind::ArchiveMovementKind;
        switch (n) {
        case 1: case 2: return DocTarget{K::PurchaseReceipt, archive};
        case 3: return DocTarget{K::PurchaseReturn, archive};
        case 4: return DocTarget{K::Sale, archive};
        case 5: return DocTarget{K::SalesReturn, archive};
        case 6: return DocTarget{K::Repair, archive};   // always the repair order's template
        case 7: case 8: return DocTarget{K::Transfer, archive};
        case 9: return DocTarget{K::Loss, archive};
        case 10: return DocTarget{K::Overflow, archive};
        default: return std::nullopt;
        }
    }
    case KeyKind::CustomerDocKind:
        // These numbers are not the movement kinds: 4 is a Repair here but a Sale above.
        switch (n) {
        case 1: return DocTarget{K::Sale};
        case 2: return DocTarget{K::SalesReturn};
        case 3: return DocTarget{K::CustomerReceipt};
        case 4: return DocTarget{K::Repair};
        default: return std::nullopt;
        }
    case KeyKind::SupplierDocKind:
        switch (n) {
        case 1: return DocTarget{K::PurchaseReceipt};
        case 2: return DocTarget{K::PurchaseReturn};
        case 3: return DocTarget{K::SupplierPayment};
        default: return std::nullopt;
        }
    case KeyKind::NumberPrefix: {
        // Case does not matter: "ck0012" is cut to "ck", raised to "CK" and gives Sale. A text
        // shorter than two characters matches nothing.
        const QString p = key.toString().left(2).toUpper();
        if (p == QLatin1String("RK")) return DocTarget{K::PurchaseReceipt};
        if (p == QLatin1String("CT")) return DocTarget{K::PurchaseReturn};
        if (p == QLatin1String("CK")) return DocTarget{K::Sale};
        if (p == QLatin1String("XT")) return DocTarget{K::SalesReturn};
        if (p == QLatin1String("WX")) return DocTarget{K::Repair};
        if (p == QLatin1String("GJ")) return DocTarget{K::Quotation};
        if (p == QLatin1String("DB")) return DocTarget{K::Transfer};
        if (p == QLatin1String("BS")) return DocTarget{K::Loss};
        if (p == QLatin1String("BY")) return DocTarget{K::Overflow};
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace Printing
