/*
 * Connects the kit's print dispatch to the print routines of this folder. Each request is turned
 * into a document target, a sheet report, a label run, a top-up slip or a template designer, and
 * the outcome comes back as a PrintResult. Document and label requests catch database errors here,
 * show them and return Failed, so the calling window does not have to handle EDatabaseError.
 * InstallPrintRoutines has to run before windows can reach these routines through the dispatch.
 */
#include "printing/PrintRoutines.h"

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/ReportData.h"
#include "platform/MsgBox.h"
#include "platform/report/widgets/ReportOutput.h"
#include "printing/DocumentPrint.h"
#include "printing/LabelPrint.h"
#include "printing/TF_Print_Setup.h"
#include "printing/TF_Report.h"
#include "printing/TF_Set_BarCode.h"
#include "printing/TF_tmc.h"
#include "printing/TopUpSlip.h"

namespace Printing {

namespace {

ReportOutput::Mode OutputOf(PrintMode mode)
{
    switch (mode) {
    case PrintMode::Print: return ReportOutput::Mode::Print;
    case PrintMode::PrintDialog: return ReportOutput::Mode::PrintDialog;
    case PrintMode::Design: return ReportOutput::Mode::Design;
    case PrintMode::Preview: break;
    }
    return ReportOutput::Mode::Preview;
}

// False covers every case in which nothing went out, so a document whose template is missing also
// comes back as Cancelled, after its message.
PrintResult ResultOf(bool done) { return done ? PrintResult::Printed : PrintResult::Cancelled; }

// The document of a kind, or its template's designer.
PrintResult PrintTarget(const DocTarget& target, const QString& id, PrintMode mode, QWidget* parent,
                        const QVariantMap& values = {})
{
    // Designing needs only the template, so it is settled before the document is looked up and the
    // number is not used. A kind and its archive twin share one template.
    if (mode == PrintMode::Design) return ResultOf(DesignTemplate(TemplateName(target.kind), parent));
    try {
        return ResultOf(Printing::PrintDocument(target.kind, target.archive, id, OutputOf(mode), parent, values));
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
        return PrintResult::Failed;
    }
}

// Holds no state of its own, so a single instance can serve every window.
class KitRoutines final : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent) override
    {
        return PrintDocumentAs(kind, id, {}, mode, parent);
    }

    PrintResult PrintDocumentAs(const QString& kind, const QString& id, const QVariantMap& values, PrintMode mode,
                                QWidget* parent) override
    {
        // The kind is looked up as a number prefix, and the target found decides both the document
        // kind and whether the archive is read.
        const auto target = TargetOf(KeyKind::NumberPrefix, kind);
        if (!target) {
            MsgBox::Info(QStringLiteral("打印功能不可用！"), QStringLiteral("系统信息"), parent);
            return PrintResult::NotAvailable;
        }
        return PrintTarget(*target, id, mode, parent, values);
    }

    PrintResult PrintMovementDocument(int zt, const QString& id, PrintMode mode, QWidget* parent) override
    {
        const auto target = TargetOf(KeyKind::MovementKind, zt);
        // Unlike the lookups by number prefix, this one shows no message; the caller learns of it
        // only from the result.
        if (!target) return PrintResult::NotAvailable;
        return PrintTarget(*target, id, mode, parent);
    }

    PrintResult PrintArchivedDocument(const QString& kind, const QString& id, PrintMode mode, QWidget* parent) override
    {
        const auto target = TargetOf(KeyKind::NumberPrefix, kind);
        // A known kind is not enough here: it must also have an archive twin, otherwise the
        // request is refused like an unknown kind.
        if (!target || !HasArchiveTwin(target->kind)) {
            MsgBox::Info(QStringLiteral("打印功能不可用！"), QStringLiteral("系统信息"), parent);
            return PrintResult::NotAvailable;
        }
        if (mode == PrintMode::Design) return ResultOf(DesignTemplate(TemplateName(target->kind), parent));
        try {
            // Archive is passed as true whatever the target says, because the caller asked for the
            // reversed document.
            return ResultOf(Printing::PrintDocument(target->kind, true, id, OutputOf(mode), parent));
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
            return PrintResult::Failed;
        }
    }

    PrintResult PrintSheet(const SheetPrint& sheet, QWidget* parent) override
    {
        const QString path = ReportTemplatePath(sheet.report);
        // Leaves before anything is loaded, so the sheet's rows and values play no part in
        // designing.
        if (sheet.mode == PrintMode::Design) return ResultOf(DesignTemplate(sheet.report, parent));
        Report report;
        QString error;
        if (!report.LoadFromFile(path, &error)) {
            MsgBox::Warning(error, QStringLiteral("系统信息"), parent);
            return PrintResult::Failed;
        }
        report.SetFileName(path);
        LoadReport(report);
        // The sheet's own values are set after LoadReport has prepared the report, and each is
        // passed as text.
        for (auto it = sheet.values.cbegin(); it != sheet.values.cend(); ++it)
            report.SetVariable(it.key(), it.value().toString());
        // Both row sets are optional, and one that is absent is skipped. The first answers to link
        // "1" in the template, the second to link "2".
        if (sheet.rows) report.SetLink(QStringLiteral("1"), SnapshotOf(*sheet.rows));
        if (sheet.rows2) report.SetLink(QStringLiteral("2"), SnapshotOf(*sheet.rows2));
        return ResultOf(ReportOutput::Show(report, OutputOf(sheet.mode), parent));
    }

    PrintResult PrintLabels(const LabelRun& run, QWidget* parent) override
    {
        QList<LabelGoods> goods;
        for (const auto& line : run.lines) goods.append({line.goodsId, line.count, line.noteName, line.unit});
        QString error;
        int count = 0;
        try {
            // Fills the shared label buffer, which the print call below reads by count alone; no
            // other run may refill it in between.
            count = FillLabelBuffer(goods, &error);
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
            return PrintResult::Failed;
        }
        // Only -1, the refusal of too many labels, stops here. A count of 0, when no goods had a
        // usable code, goes on and gives a report without labels.
        if (count < 0) {
            MsgBox::Warning(error, QStringLiteral("系统信息"), parent);
            return PrintResult::Failed;
        }
        return ResultOf(Printing::PrintLabels(count, OutputOf(run.mode), parent, run.labelTemplate));
    }

    PrintResult PrintTopUpTicket(const TPrint_Hycz& slip, QWidget* parent) override
    {
        return Printing::PrintTopUpSlip(slip, parent) ? PrintResult::Printed : PrintResult::Failed;
    }

    PrintResult OpenReportDesigner(const QString& report, QWidget* parent) override
    {
        if (report.isEmpty()) return ResultOf(ShowReportDesignList(parent));
        // Names with the label prefix lead to the label folder: "BarCode/x.rmf" opens x.rmf there,
        // with the label fields added for the designer. The bare prefix leaves an empty name, for
        // which LabelTemplatePath takes the chosen template. Other names go to DesignTemplate as
        // they are.
        if (report.startsWith(kLabelDesignPrefix)) {
            const QString file = report.mid(kLabelDesignPrefix.size());
            return ResultOf(DesignTemplateFile(LabelTemplatePath(file), parent, AddLabelFields));
        }
        return ResultOf(DesignTemplate(report, parent));
    }
};

} // namespace

PrintDispatch& Routines()
{
    // Created on the first call and kept until the program ends, so the pointer handed to
    // SetPrintDispatch stays valid.
    static KitRoutines routines;
    return routines;
}

void InstallPrintRoutines()
{
    SetPrintDispatch(&Routines());
    // "报表设计" of the menu and the settings hub.
    Nav::RegisterWindowClass<TF_Report>(QStringLiteral("TF_Report"), false);
    // "条码打印" and "条码秤设置" of the menu and the settings hub.
    Nav::RegisterWindowClass<TF_Set_BarCode>(QStringLiteral("TF_Set_BarCode"), false);
    Nav::RegisterWindowClass<TF_tmc>(QStringLiteral("TF_tmc"), false);
    // "打印设置" of the top-up dialog.
    Nav::RegisterWindowClass<TF_Print_Setup>(QStringLiteral("TF_Print_Setup"), false);
}

} // namespace Printing
