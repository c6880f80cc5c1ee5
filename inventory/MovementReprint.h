#pragma once
// Reprinting the document behind a ledger row, by the row's movement kind through the window kit's
// print dispatch. Opening entries (kind 1) have no document; splits and bundles (11 to 14) have
// no print.

#include "appkit/PrintTargets.h"

#include <QList>
#include <optional>

class QWidget;

namespace MovementReprint {

// The print of a row of that kind; none for 1 and 11 to 14. `only`: the kinds that print here
// (empty: every kind with a print).
std::optional<Printing::DocKind> KindOf(int zt, const QList<int>& only = {});
// Previews the document `id` of a row of kind zt; false when nothing printed.
bool Reprint(int zt, const QString& id, QWidget* parent, const QList<int>& only = {});

} // namespace MovementReprint
