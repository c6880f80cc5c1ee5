// The document behind a stock ledger row, printed from the inventory windows through the print
// routines: the goods movement detail's reprint, the expiry query's document of a lot and the
// sheet queries' reprint by movement kind.

#include "appkit/PeriodMenu.h"
#include "appkit/WindowRegistry.h"
#include "inventory/InventoryWindows.h"
#include "inventory/StockSheetQueries.h"
#include "inventory/TF_KC_MX.h"
#include "inventory/TF_KC_Yxq.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/widgets/DataGrid.h"
#include "printing/DocumentPrint.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/inventory/alarms/ExpiryFixture.h"
#include "tests/inventory/sheetqueries/SheetQueryFixture.h"
#include "tests/inventory/stockquery/DetailFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace stockquery {
namespace {

TEST_F(DetailWindow, TheDrillDownListsExactlyItsGoodsAndReprintsARow)
{
    TF_KC_MX w(nullptr, true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("商品明细"));
    TF_KC_MX::GoodsDrill d;
    d.goodsId = QStringLiteral("G1");
    d.goodsName = QStringLiteral("阿莫西林");
    d.stockText = QStringLiteral("0");
    d.warehouse = kMain;
    d.search = QStringLiteral("G1");
    w.Prepare(d);
    EXPECT_EQ(yytest::child<QComboBox>(&w, "AdvComboBox2")->currentText(), kMain);
    EXPECT_EQ(w.Label4->text(), QStringLiteral("阿莫西林"));
    QStringList ids = column(w.Query, "id");
    EXPECT_EQ(ids.size(), 14);
    EXPECT_EQ(ids.first(), QStringLiteral("D1"));
    EXPECT_EQ(ids.last(), QStringLiteral("D14"));
    // A change of warehouse shows the stock there and lists again.
    choose(yytest::child<QComboBox>(&w, "AdvComboBox2"), kBranch);
    EXPECT_EQ(w.Label6->text(), QStringLiteral("-5"));
    EXPECT_TRUE(w.Query.IsEmpty());
    choose(yytest::child<QComboBox>(&w, "AdvComboBox2"), QStringLiteral("所有仓库"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("0"));
    EXPECT_EQ(w.Query.RecordCount(), 14);

    // Without the goods id the search text decides, G12 included.
    w.GoodsId.clear();
    w.SpeedButton6Click();
    EXPECT_EQ(w.Query.RecordCount(), 15);

    // The reprint: an opening entry opens nothing, a loss row its loss sheet.
    Printing::InstallDefaultTemplates();
    QStringList printed;
    auto previous = ReportOutput::SetInterceptor([&](Report& r, ReportOutput::Mode, const QString&) {
        printed << QFileInfo(r.FileName()).fileName();
        return true;
    });
    for (const char* id : {"D1", "D9", "D12", "CK9"}) {
        ASSERT_TRUE(w.Query.Locate(QStringLiteral("id"), QString::fromLatin1(id)));
        w.Grid->SetCurrentSourceRow(w.Query.RecNo() - 1);
        w.ViewRowDocument();
    }
    ReportOutput::SetInterceptor(previous);
    EXPECT_EQ(printed, QStringList({"bsd.rmf", "xsd.rmf"}));
}

} // namespace
} // namespace stockquery

namespace alarms {
namespace {

TEST_F(ExpiryAndLotRepair, ExpiryWindowKeepsItsDayWindowAndShowsTheDocument)
{
    {
        IniFile ini(AppHome::FilePath(QStringLiteral("SysSetup.ini")));
        ini.WriteInteger(QStringLiteral("F_KC_Yxq"), QStringLiteral("AdvEdit1"), 3);
    }
    lot("RK-in2", 2, "G1", kMain, "3", day(2));
    lot("QC-past", 1, "G1", kMain, "3", day(-1));
    TF_KC_Yxq w;
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(w.Grid->RowCount(), 0);
    EXPECT_EQ(w.AdvEdit1->value(), 3);
    w.AdvEdit1->setFocus();
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
    ASSERT_EQ(w.Grid->RowCount(), 1);
    // The receipt's template is missing in this home folder: its name is what the print reports.
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        emit w.Grid->rowActivated(0);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("rkd"))) << boxes.shown()[0].text.toStdString();
    }
    w.AdvEdit1->setValue(7);
    EXPECT_EQ(IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))).ReadInteger(QStringLiteral("F_KC_Yxq"),
                                                                                       QStringLiteral("AdvEdit1")),
              7);
    w.RadioButton2->click();
    EXPECT_FALSE(w.AdvEdit1->isEnabled());
    ASSERT_EQ(w.Grid->RowCount(), 1);
    // The opening entry shows as the purchase receipt of its number, as a receipt's lot does.
    yytest::MsgBoxScript opening;
    opening.answer(QMessageBox::Ok);
    emit w.Grid->rowActivated(0);
    ASSERT_EQ(opening.shown().size(), 1);
    EXPECT_TRUE(opening.shown()[0].text.contains(QStringLiteral("rkd"))) << opening.shown()[0].text.toStdString();
    w.close();
}

} // namespace
} // namespace alarms

namespace sheetqueries {
namespace {

TEST_F(SheetQueryWindows, BoxesTypePeriodAndReprintByKind)
{
    Nav::RegisterInventoryWindows();
    for (const char* name : {"TF_KC_ChangeCX", "TF_BsByCX", "TF_KC_BJ", "TF_KC_Yxq", "TF_GSP_Phxf", "TF_gsp"})
        EXPECT_TRUE(Nav::IsWindowRegistered(QString::fromLatin1(name))) << name;
    // Sheets of today, so the window lists them on opening.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    row("BS-A", 9, QStringLiteral("商品报损"), kMain, "-3", "2", QString(today + QStringLiteral(" 09:00:00")));
    row("BY-A", 10, QStringLiteral("盘点报溢"), kShop, "1", "2", QString(today + QStringLiteral(" 10:00:00")), QStringLiteral("王五"));

    auto w = window<TF_BsByCX>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("报损报溢查询"));
    auto* wares = yytest::child<QComboBox>(w.get(), "AdvComboBox2");
    auto* people = yytest::child<QComboBox>(w.get(), "AdvComboBox4");
    auto* type = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    EXPECT_EQ(items(wares), (QStringList{"所有仓库", kMain, kShop}));
    EXPECT_EQ(items(people), (QStringList{"所有员工", "李四", "王五"}));
    EXPECT_EQ(items(type), (QStringList{"所有", "报损单", "报溢单"}));
    EXPECT_EQ(w->Grid->RowCount(), 2);
    choose(type, 2);
    ASSERT_EQ(w->Grid->RowCount(), 1);
    EXPECT_EQ(w->Grid->CellText(0, 0), QStringLiteral("BY-A"));
    choose(type, 0);
    choose(people, items(people).indexOf(QStringLiteral("王五")));
    EXPECT_EQ(w->Grid->RowCount(), 1);

    // 本年 reaches 365 days back.
    w->ChoosePeriod(Period::ThisYear);
    EXPECT_EQ(yytest::child<QDateEdit>(w.get(), "DateTimePicker1")->date(), QDate::currentDate().addDays(-365));

    // F4 reprints the overflow sheet through its template ("byd"), missing in this home folder.
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        w->Grid->setFocus();
        QTest::keyClick(w.get(), Qt::Key_F4);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("byd"))) << boxes.shown()[0].text.toStdString();
    }
    w->close();

    // The transfer query reprints through the transfer template.
    postTransfer(QStringLiteral("DB2026121401-0001"));
    exec("update StockChange set Date_Time = :v0 where id = 'DB2026121401-0001'", {QString(today + QStringLiteral(" 08:00:00"))});
    auto t = window<TF_KC_ChangeCX>();
    ASSERT_EQ(t->Grid->RowCount(), 2);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        emit t->Grid->rowActivated(0);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("dbd"))) << boxes.shown()[0].text.toStdString();
    }
    t->close();
}

} // namespace
} // namespace sheetqueries
