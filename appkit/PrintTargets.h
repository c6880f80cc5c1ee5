#pragma once
// Which printed document a record leads to: the kinds of document prints and the keys by which
// windows know a document (a stock ledger row's movement kind, a customer or supplier document's
// kind, the prefix of a number). Windows ask here whether a row has a print; printing/ fills and
// sends the print of the kind (printing/DocumentPrint.h) when a window asks through the kit's
// dispatch (appkit/PrintDispatch.h).

#include <QVariant>
#include <optional>

namespace Printing {

enum class DocKind {
    Overflow,        // StockChange.Zt 10, "byd.rmf"
    Loss,            // Zt 9, "bsd.rmf"
    Transfer,        // Zt 7 and 8, "dbd.rmf"
    Repair,          // Zt 6, PJ_CK.dj_zt 4, "wxd.rmf"
    Quotation,       // Quotations, "gjd.rmf"
    CustomerReceipt, // PJ_CK.dj_zt 3, "skd.rmf"
    SalesReturn,     // Zt 5, "xsthd.rmf"
    Sale,            // Zt 4, "xsd.rmf"
    SupplierPayment, // PJ_RK.dj_zt 3, "fkd.rmf"
    PurchaseReceipt, // Zt 1 and 2, "rkd.rmf"
    PurchaseReturn,  // Zt 3, "thd.rmf"
};

// How callers know a document's kind.
enum class KeyKind {
    MovementKind,        // StockChange.Zt
    CustomerDocKind,     // PJ_CK.dj_zt
    SupplierDocKind,     // PJ_RK.dj_zt
    NumberPrefix,        // first two characters of the number
    ArchiveMovementKind, // Del_StockChange.zt (prints the archive twin)
};
struct DocTarget {
    DocKind kind;
    bool archive = false;
};
// The print a key leads to; nothing for keys that have none (StockChange.Zt 11 to 14 ...).
std::optional<DocTarget> TargetOf(KeyKind keyKind, const QVariant& key);

} // namespace Printing
