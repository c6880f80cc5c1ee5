// A print that cannot go out says so: no printer behind the print, or a device that takes nothing.

#include "platform/report/ReportEngine.h"
#include "platform/report/widgets/ReportOutput.h"
#include "tests/harness/MsgBoxScript.h"

#include <QPdfWriter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A single empty page is enough to make Paint open its device, and both tests care only about
// whether that works.
ReportDocument OnePage()
{
    ReportDocument doc;
    doc.pages.append(ReportPage{});
    return doc;
}

TEST(PrintFailure, ADeviceThatTakesNothingIsNoPrint)
{
    QTemporaryDir dir;
    // QPdfWriter does not create folders, so painting cannot begin; the same page painted to an
    // existing folder below shows that the device is the cause.
    QPdfWriter nowhere(dir.filePath(QStringLiteral("no-such-folder/slip.pdf")));
    EXPECT_FALSE(OnePage().Paint(nowhere));

    QPdfWriter file(dir.filePath(QStringLiteral("slip.pdf")));
    EXPECT_TRUE(OnePage().Paint(file));
}

TEST(PrintFailure, WithoutAPrinterTheOperatorIsTold)
{
    // With a printer installed, the page would go out to it instead of failing.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(ReportOutput::PrintDocument(OnePage(), false));
    // Stops the test before an empty list is indexed.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("打印失败：没有可用的打印机！"));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
}

} // namespace
