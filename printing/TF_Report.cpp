/*
 * Opens the report designer on template files, either directly by name or from a dialog of
 * buttons. Every route ends in DesignTemplateFile, which tests the right, loads the file or starts
 * an empty template, attaches the printable fields and shows the designer. The dialog takes its
 * buttons from one table, which TemplateOf reads as well. ShowReportDesignList tests the same
 * right before the dialog appears, and each button click tests it again.
 */
#include "printing/TF_Report.h"

#include "core/auth/Rights.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/report/widgets/ReportOutput.h"
#include "printing/DocumentPrint.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlDatabase>

namespace {

struct Entry {
    const char* caption;
    const char* file;
};
// The position is the button number less one: "xsd.rmf" at index 2 belongs to Button3, in row 0,
// column 2 of the grid. An entry inserted in the middle renumbers those after it.
const Entry kEntries[] = {
    {"入库单", "rkd.rmf"},     {"采购退货单", "thd.rmf"}, {"销售单", "xsd.rmf"}, {"销售退货单", "xsthd.rmf"},
    {"销售换货单", "xshhd.rmf"}, {"采购订单", "cgdd.rmf"}, {"调拔单", "dbd.rmf"}, {"报损单", "bsd.rmf"},
    {"报溢单", "byd.rmf"},     {"付款单", "fkd.rmf"},     {"收款单", "skd.rmf"}, {"销售订单", "xsdd.rmf"},
};

// The fields the kind's print hands over, for the designer's list (no rows; nothing when no account
// set is open or the template has no print of its own).
void addFieldLists(const QString& file, Report& report)
{
    // The false argument keeps this call from opening the connection itself.
    if (!QSqlDatabase::database(kMainConnection, false).isOpen()) return;
    // The loop ends at PurchaseReturn, so a kind declared after it would not be searched.
    for (int k = 0; k <= int(Printing::DocKind::PurchaseReturn); ++k) {
        const auto kind = Printing::DocKind(k);
        if (Printing::TemplateName(kind) != file) continue;
        Report probe;
        try {
            // The print is built into a separate report, so the template being designed is not
            // replaced; just the links and variables are copied over. A database error merely
            // leaves the designer without this list.
            if (!Printing::BuildDocumentReport(kind, false, QString(), probe)) return;
        } catch (const EDatabaseError&) {
            return;
        }
        for (const auto& link : probe.LinkNames()) report.SetLink(link, probe.Link(link));
        for (const auto& v : probe.Template().variables) report.Template().SetDefault(v.name, v.value);
        return;
    }
}

} // namespace

bool Printing::DesignTemplate(const QString& templateName, QWidget* parent)
{
    return DesignTemplateFile(Printing::ReportTemplatePath(templateName), parent);
}

bool Printing::DesignTemplateFile(const QString& path, QWidget* parent, const std::function<void(Report&)>& fields)
{
    if (!CheckRight(Right::Setup_ReportDesign, parent)) return false;
    Report report;
    QString error;
    if (!report.LoadFromFile(path, &error)) {
        MsgBox::Error(error, QStringLiteral("系统信息"), parent);
        ReportTemplate empty;
        empty.title = QFileInfo(path).completeBaseName();
        report.SetTemplate(empty);
    }
    // Set after both outcomes of the load, so an empty template also carries the requested path.
    report.SetFileName(path);
    if (fields)
        fields(report);
    else
        addFieldLists(QFileInfo(path).fileName(), report);
    return ReportOutput::Show(report, ReportOutput::Mode::Design, parent);
}

QString TF_Report::TemplateOf(int button)
{
    // Numbers outside the table, such as 0 or 13, give an empty string; 1 gives "rkd.rmf".
    if (button < 1 || button > int(std::size(kEntries))) return QString();
    return QString::fromLatin1(kEntries[button - 1].file);
}

TF_Report::TF_Report(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Report"));
    setWindowTitle(QStringLiteral("报表设计"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < int(std::size(kEntries)); ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kEntries[i].caption), this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setMinimumSize(120, 36);
        b->setAutoDefault(false);
        const QString file = QString::fromLatin1(kEntries[i].file);
        connect(b, &QPushButton::clicked, this, [this, file] { Printing::DesignTemplate(file, this); });
        grid->addWidget(b, i / 3, i % 3);
    }
}

bool ShowReportDesignList(QWidget* parent)
{
    if (!CheckRight(Right::Setup_ReportDesign, parent)) return false;
    TF_Report dialog(parent);
    dialog.exec();
    // True means that the list was shown, not that a template was saved.
    return true;
}
