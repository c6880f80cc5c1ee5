// Pictures of a printed sale in the preview and of the designer, for looking at the layout:
//   YY_SCREENSHOT_DIR=/tmp/shots ./test_printing --gtest_filter='ReportPictures.*'
// (scripts/screenshot-report runs it under Xvfb). Without that variable the test is skipped.

#include "core/dm/Globals.h"
#include "platform/AppHome.h"
#include "platform/report/widgets/ReportDesigner.h"
#include "platform/report/widgets/ReportPreview.h"
#include "printing/DocumentPrint.h"
#include "tests/harness/DbTest.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using ReportPictures = yytest::DbTest;

// Builds a sale with six goods lines and saves three pictures of it: the rendered page, the
// preview window and the designer. The pictures are meant for the eye, so the checks go no further
// than that the report is built and each file is saved. One report object is filled first and then
// serves all three outputs.
TEST_F(ReportPictures, SaleAndDesigner)
{
    const QString dir = qEnvironmentVariable("YY_SCREENSHOT_DIR");
    // The skip returns at once, so an ordinary run creates no folder and changes no global.
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    QTemporaryDir home;
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    Printing::InstallDefaultTemplates();
    CompanyName = QStringLiteral("康民大药房连锁有限公司");
    CompanyAddress = QStringLiteral("杭州市解放路1号");
    CompanyTel = QStringLiteral("0571-88886666");
    exec("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_Money) values "
         "('K001', '城东社区卫生服务站', '王医生', '13800000000', '杭州市城东路8号', 350)");
    // These amounts leave 1286.5 - 1000 - 6.5 = 280 owed, so the discount and debt fields have
    // something to show.
    exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, yfk_je, Personnel_Name, "
         "Settlement, U_Name, bz, dj_zt) values ('CK20261214001', '2026-12-14 10:30:00', 'K001', '城东社区卫生服务站', "
         "'总仓', 'FP2026001', 1286.5, 1000, 6.5, 0, '张三', '现金', 'admin', '月结客户', 1)");
    const char* names[][3] = {{"阿莫西林胶囊", "0.25g*24粒", "盒"}, {"布洛芬缓释胶囊", "0.3g*20粒", "盒"},
                              {"板蓝根颗粒", "10g*20袋", "包"},     {"维生素C片", "0.1g*100片", "瓶"},
                              {"复方甘草片", "100片", "瓶"},       {"感冒灵颗粒", "10g*9袋", "盒"}};
    int n = 0;
    for (const auto& g : names) {
        ++n;
        // The number is padded to three digits, giving YP001 to YP006.
        const QString id = QStringLiteral("YP%1").arg(n, 3, 10, QLatin1Char('0'));
        exec("insert into PartBasic (P_ID, P_Name, P_Type, P_Unit) values (:v0, :v1, :v2, :v3)",
             {id, QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2])});
        // Price and quantity grow with n to vary the column widths: the first line is 4 at 11.75,
        // the last 24 at 28.
        exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, dzl, ph, Useful_Life, Date_Time) values "
             "('CK20261214001', 4, :v0, '总仓', :v1, :v2, 1, :v3, '2028-06-30', '2026-12-14 10:30:00')",
             {id, QString::number(8.5 + n * 3.25), n * 4, QStringLiteral("B2026%1").arg(n)});
    }
    Report report;
    // This fills the report without sending it anywhere, so no interceptor is needed.
    ASSERT_TRUE(Printing::BuildDocumentReport(Printing::DocKind::Sale, false, "CK20261214001", report));
    const ReportDocument doc = report.Render();
    EXPECT_TRUE(doc.PageImage(0, 150).save(QDir(dir).filePath("sale-page.png")));

    ReportPreview preview(report);
    preview.resize(1100, 700);
    preview.show();
    // Lets the event loop run so that the window is laid out and painted before it is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(preview.grab().save(QDir(dir).filePath("sale-preview.png")));

    ReportDesigner designer(report);
    designer.resize(1400, 820);
    designer.show();
    // Selected before the wait, so that the picture shows the designer with a selection.
    designer.Canvas()->Select(2, 2);
    QTest::qWait(100);
    EXPECT_TRUE(designer.grab().save(QDir(dir).filePath("designer.png")));
    // The fixture is plain DbTest, so the company globals set above are cleared here by hand.
    CompanyName.clear();
    CompanyAddress.clear();
    CompanyTel.clear();
}
