// A template can ask for the print dialog: a print of it that goes to the printer shows the dialog
// first, where the operator calls the print off or chooses a PDF file; the designer sets it.

#include "platform/report/ReportEngine.h"
#include "platform/report/widgets/ReportDesigner.h"
#include "platform/report/widgets/ReportOutput.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PdfText.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both tests parse this text, and the first expects it back unchanged, so it must keep the
// writer's own form. It has no master band, so it prints without any linked table; the variable is
// empty until the second test sets it.
const char* kAsking = R"(yyreport 1
report title="退货单" printdialog=yes
page width=210 height=297 left=10 top=10 right=10 bottom=10
font family="WenQuanYi Micro Hei" size=9
var name="单号" value=""
band kind=title height=20
text name=Memo1 x=0 y=0 w=190 h=10 align=center size=16 bold=1 text="退货单 [单号]"
)";

TEST(TemplatePrintDialog, KeptInTheTextAndSetInTheDesigner)
{
    auto t = ReportTemplate::Parse(QString::fromUtf8(kAsking));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->printDialog);
    EXPECT_EQ(t->ToText().toStdString(), std::string(kAsking)) << "the text form as it was";
    t->printDialog = false;
    // The setting is stored by presence: false leaves the key out, and a missing key reads back as
    // false.
    EXPECT_FALSE(t->ToText().contains(QStringLiteral("printdialog"))) << "a template that does not ask says nothing";
    EXPECT_FALSE(ReportTemplate::Parse(t->ToText())->printDialog);

    // The designer's box on the page settings.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("thd.rmf"));
    // Saved with the setting off, so the box starts unchecked and the one click below turns it on.
    ASSERT_TRUE(t->Save(file));
    Report report;
    ASSERT_TRUE(report.LoadFromFile(file));
    ReportDesigner d(report);
    d.show();
    auto* box = d.findChild<QCheckBox*>(QStringLiteral("PrintDialogBox"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("打印时显示打印对话框"));
    EXPECT_FALSE(box->isChecked());
    box->click();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
    EXPECT_TRUE(ReportTemplate::Load(file)->printDialog);
}

TEST(TemplatePrintDialog, APrintToThePrinterShowsTheDialogWhereAPdfCanBeChosen)
{
    Report report;
    report.SetTemplate(*ReportTemplate::Parse(QString::fromUtf8(kAsking)));
    report.SetVariable(QStringLiteral("单号"), QStringLiteral("CT2026121801-0001"));
    // No answer is queued, as neither print below should show a message; the check at the end
    // covers both.
    yytest::MsgBoxScript boxes;

    // Called off in the dialog: nothing printed, nothing more said.
    {
        yytest::ModalScript modal;
        // The handler has to be in place before Show, which opens the dialog and waits for it
        // inside the call.
        modal.on(QStringLiteral("PrintDialog"), [](QDialog* d) { d->reject(); });
        EXPECT_FALSE(ReportOutput::Show(report, ReportOutput::Mode::Print));
        // Nothing pending means the dialog really appeared. Without this check, a print that
        // failed for another reason would also return false and pass.
        EXPECT_EQ(modal.pending(), 0);
    }
    // A PDF file chosen there.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("退货单.pdf"));
    yytest::ModalScript modal;
    modal.on(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        // This is the printer the dialog was opened for, so the format and file name set on it
        // hold for the print that follows.
        QPrinter* printer = static_cast<QPrintDialog*>(d)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // done() closes the dialog without going through QPrintDialog's accept(), which on Unix
        // would write the dialog's own widget settings over the PDF choice.
        d->done(QDialog::Accepted);
    });
    EXPECT_TRUE(ReportOutput::Show(report, ReportOutput::Mode::Print));
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The number is not in the template, so finding it shows that the file holds this report with
    // its variable filled in.
    EXPECT_TRUE(yytest::PdfText(pdf).contains(QStringLiteral("CT2026121801-0001")));
}

} // namespace
