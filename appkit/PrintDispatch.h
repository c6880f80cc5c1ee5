#pragma once
// How a window prints without knowing the print routines: documents by kind and id, the document
// behind a stock ledger row, a sheet (a report over rows the window has), a run of labels, the
// top-up ticket and the report designer. printing/ installs its implementation at registration
// (SetPrintDispatch); until one is installed every call answers PrintResult::NotAvailable after
// telling the operator so ("打印功能不可用！"), as does a routine the installed dispatch lacks.
//
//     PrintDocument(DocPrefix::Sale, id, PrintMode::Preview, this);

#include "appkit/PrintTargets.h"
#include "platform/Currency.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class QWidget;
class TMyADOQuery;

enum class PrintMode {
    Print,       // straight to the printer
    PrintDialog, // the print dialog first: the printer (or a PDF file) the operator chooses there
    Preview, // the preview, from which the operator prints
    Design,  // the template's designer
};

enum class PrintResult {
    Printed,      // done (printed, previewed or designed)
    Cancelled,    // the operator called it off
    NotAvailable, // no print routine for it (nothing installed, or no template for that kind)
    Failed,       // an error; the routine has told the operator
};

// A report over rows the window holds (a list window's grid, a statement).
struct SheetPrint {
    QString report;            // the report's name ("药品变动情况")
    const TMyADOQuery* rows{}; // the rows printed; may be null for a report that reads its own
    const TMyADOQuery* rows2{}; // a second set of rows (the report's link 2), or null
    QVariantMap values;        // header values (period, warehouse, operator, ...)
    PrintMode mode = PrintMode::Preview;
};

// One line of a label run: a goods (and batch) with the number of labels. A document's line gives the
// unit it was entered in and the category it prints (none: the goods' own).
struct LabelLine {
    QString goodsId;
    QString batch;
    int count = 1;
    std::optional<QString> unit{}; // (a brace list may leave these out)
    std::optional<QString> noteName{};
};
struct LabelRun {
    QString labelTemplate; // the label's template name; empty: the default
    QList<LabelLine> lines;
    PrintMode mode = PrintMode::Print;
};

namespace Printing {

// The top-up ticket of a member's stored value, printed on the receipt printer.
struct TPrint_Hycz {
    QString MemberId;   // member card number
    QString MemberName;
    QString TopUpTime;  // date-time text
    Currency Balance;   // stored value after the top-up
    Currency Paid;      // paid in
    Currency Bonus;     // added by the bonus rules
    QString Operator;
    QString PayAccount; // settlement account
    QString Remark;
};

} // namespace Printing

class PrintDispatch {
public:
    virtual ~PrintDispatch() = default;
    // The print of a posted or parked document: its kind, as the prefix of its numbers
    // (DocPrefix of core/Kinds.h: "CK", "RK", ...), and its number.
    virtual PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent) = 0;
    // The print of a document as the window that saved it shows it: the same print, with these report
    // values set over those it reads (the operator at the window, amounts as the window shows them).
    // Default: the plain print.
    virtual PrintResult PrintDocumentAs(const QString& kind, const QString& id, const QVariantMap& values,
                                        PrintMode mode, QWidget* parent);
    // The document behind a stock ledger row: the row's movement kind (StockChange.Zt; the kinds
    // with a print are those of Printing::TargetOf) and its number. A kind without a print answers
    // NotAvailable silently.
    virtual PrintResult PrintMovementDocument(int zt, const QString& id, PrintMode mode, QWidget* parent);
    // The print of a reversed document from its archive rows (Del_pj, Del_StockChange), by the same
    // kinds. Default: NotAvailable after telling the operator so.
    virtual PrintResult PrintArchivedDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent);
    virtual PrintResult PrintSheet(const SheetPrint& sheet, QWidget* parent) = 0;
    virtual PrintResult PrintLabels(const LabelRun& run, QWidget* parent) = 0;
    // The top-up ticket; a ticket that could not be sent has been reported to the operator (Failed).
    virtual PrintResult PrintTopUpTicket(const Printing::TPrint_Hycz& slip, QWidget* parent);
    // The report designer ("报表设计"), with that report open (empty: the list of reports).
    virtual PrintResult OpenReportDesigner(const QString& report, QWidget* parent) = 0;
};

// Installs the print routines (not owned; null removes them). Returns the previous ones.
PrintDispatch* SetPrintDispatch(PrintDispatch* dispatch);
PrintDispatch* GetPrintDispatch();

// The calls windows make: through the installed dispatch, or NotAvailable with the message.
PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent);
PrintResult PrintDocumentAs(const QString& kind, const QString& id, const QVariantMap& values, PrintMode mode,
                            QWidget* parent);
PrintResult PrintMovementDocument(int zt, const QString& id, PrintMode mode, QWidget* parent);
PrintResult PrintArchivedDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent);
PrintResult PrintSheet(const SheetPrint& sheet, QWidget* parent);
PrintResult PrintLabels(const LabelRun& run, QWidget* parent);
PrintResult PrintTopUpTicket(const Printing::TPrint_Hycz& slip, QWidget* parent);
PrintResult OpenReportDesigner(const QString& report, QWidget* parent);
