/*
 * Finds the print that belongs to a movement kind and opens its preview; Reprint goes through
 * KindOf first, so both apply the same exclusions.
 */
#include "inventory/MovementReprint.h"

#include "appkit/PrintDispatch.h"
#include "core/Kinds.h"

namespace MovementReprint {

std::optional<Printing::DocKind> KindOf(int zt, const QList<int>& only)
{
    if (zt == toInt(StockMovementKind::OpeningStock)) return std::nullopt;
    if (!only.isEmpty() && !only.contains(zt)) return std::nullopt;
    const auto target = Printing::TargetOf(Printing::KeyKind::MovementKind, zt);
    if (!target) return std::nullopt;
    return target->kind;
}

bool Reprint(int zt, const QString& id, QWidget* parent, const QList<int>& only)
{
    const auto kind = KindOf(zt, only);
    // A kind without a print and a row without a number end here, before any dispatch.
    if (!kind || id.isEmpty()) return false;
    return PrintMovementDocument(zt, id, PrintMode::Preview, parent) == PrintResult::Printed;
}

} // namespace MovementReprint
