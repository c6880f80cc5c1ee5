// The expiry query (open lots of the lot kinds, the day window, the operator's warehouses and
// branch, the document of a lot by its movement kind; the window that shows it through the print
// routines: tests/app/prints), the lot repair (the stock follows only when it is held in the lots,
// all or nothing, empty dates kept) and the GSP document list.

#include "appkit/PrintTargets.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/ExpiringLots.h"
#include "core/stock/LotRepair.h"
#include "core/stock/StockViews.h"
#include "inventory/TF_GSP_Phxf.h"
#include "inventory/TF_KC_Yxq.h"
#include "inventory/TF_gsp.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateField.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/inventory/alarms/ExpiryFixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QMessageBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace alarms {
namespace {

TEST_F(ExpiryAndLotRepair, ExpiryListHoldsOpenLotsOfTheLotKinds)
{
    lot("RK-today", 2, "G1", kMain, "3", day(0));
    lot("RK-in5", 2, "G1", kMain, "3", day(5));
    lot("XT-in3", 5, "G2", kShop, "1", day(3));
    lot("DB-in2", 8, "G2", kShop, "1", day(2));
    lot("QC-in1", 1, "G1", kMain, "1", day(1));
    lot("CF-in4", 12, "G1", kMain, "1", day(4));
    lot("BY-in4", 10, "G1", kMain, "1", day(4));
    lot("RK-past", 2, "G2", kMain, "2", day(-30));
    // Never listed: no expiry date, nothing left, kinds that are no lots, another operator's
    // warehouse, another branch.
    lot("RK-nodate", 2, "G1", kMain, "3", QString());
    lot("RK-null", 2, "G1", kMain, "3", QVariant());
    lot("RK-empty", 2, "G1", kMain, "0", day(1));
    lot("CT-kind3", 3, "G1", kMain, "3", day(1));
    lot("CF-kind11", 11, "G1", kMain, "3", day(1));
    lot("RK-other", 2, "G1", QStringLiteral("分店仓"), "3", day(1));
    lot("RK-branch", 2, "G1", kMain, "3", day(1), QStringLiteral("B2"));
    lot("RK-nullchain", 2, "G1", kMain, "3", day(6), QVariant());

    const QDate today = QDate::currentDate();
    TMyADOQuery q;
    auto expiring = [&](int days, const QStringList& wares) {
        q.Close();
        ExpiringLots::PrepareExpiring(q, today, days, wares, CurrentChainID);
        q.Open();
        return ids(q);
    };
    EXPECT_TRUE(expiring(0, UserWareList).isEmpty());
    EXPECT_EQ(expiring(5, UserWareList), (QStringList{"QC-in1", "DB-in2", "XT-in3", "CF-in4", "BY-in4", "RK-in5"}));
    EXPECT_EQ(expiring(6, {kShop}), (QStringList{"DB-in2", "XT-in3"}));
    EXPECT_EQ(expiring(6, UserWareList).last(), QStringLiteral("RK-nullchain"));
    ExpiringLots::PrepareExpired(q, today, UserWareList, CurrentChainID);
    q.Open();
    EXPECT_EQ(ids(q), (QStringList{"RK-past", "RK-today"}));
}

TEST_F(ExpiryAndLotRepair, DocumentOfALotByItsMovementKind)
{
    using Printing::DocKind;
    const std::map<int, std::optional<DocKind>> expected = {
        {1, DocKind::PurchaseReceipt}, {2, DocKind::PurchaseReceipt}, {5, DocKind::SalesReturn},
        {8, DocKind::Transfer}, {10, DocKind::Overflow}, {12, std::nullopt}};
    for (const auto& [zt, kind] : expected) {
        SCOPED_TRACE(zt);
        EXPECT_EQ(TF_KC_Yxq::HasIncomingDocument(zt), kind.has_value());
        if (kind) {
            EXPECT_EQ(Printing::TargetOf(Printing::KeyKind::MovementKind, zt)->kind, *kind);
        }
    }
}

TEST_F(ExpiryAndLotRepair, RepairMovesTheStockOnlyWhenItIsHeldInTheLots)
{
    exec("insert into Stock (W_Name, P_ID, Part_SL) values ('总仓', 'G1', 5), ('门店', 'G1', 4), ('总仓', 'G2', 9)");
    const int a = lot("RK-a", 2, "G1", kMain, "3", day(100));
    lot("RK-b", 2, "G1", kMain, "2", day(200));
    const int shop = lot("RK-s", 2, "G1", kShop, "4", day(100));
    const int g2 = lot("RK-g2", 2, "G2", kMain, "3", day(100)); // stock 9 ≠ 3

    struct Step {
        int lot;
        const char* remaining;
        bool followed;
        const char* stockMain;
        const char* stockShop;
    } steps[] = {
        {a, "5", true, "7", "4"},      // 3 → 5 raises by 2
        {a, "0", true, "2", "4"},      // 5 → 0 lowers by 5 (3 of the edge case plus the 2 raised)
        {g2, "1", false, "2", "4"},    // stock not held in the lots: the lot alone
        {shop, "1", true, "2", "1"},   // the other warehouse follows its own lots only
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.remaining);
        LotRepair::Change c;
        c.autoId = s.lot;
        c.remaining = Currency::FromString(QString::fromLatin1(s.remaining));
        c.usefulLife = day(100);
        c.ph = QStringLiteral("  P9 ");
        EXPECT_EQ(LotRepair::Repair(c), s.followed);
        EXPECT_EQ(money(QStringLiteral("select T_SL from StockChange where Auto_ID = %1").arg(s.lot)), c.remaining);
        EXPECT_EQ(money("select Part_SL from Stock where W_Name = '总仓' and P_ID = 'G1'"),
                  Currency::FromString(QString::fromLatin1(s.stockMain)));
        EXPECT_EQ(money("select Part_SL from Stock where W_Name = '门店' and P_ID = 'G1'"),
                  Currency::FromString(QString::fromLatin1(s.stockShop)));
    }
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'G2'"), Currency::FromInt(9));
    EXPECT_EQ(scalar("select ph from StockChange where Auto_ID = :v0", {a}).toString(), QStringLiteral("P9"));

    // Refused and failing changes leave lot and stock as they were.
    LotRepair::Change bad;
    bad.autoId = a;
    bad.remaining = Currency::FromInt(-1);
    EXPECT_THROW(LotRepair::Repair(bad), EDatabaseError);
    LotRepair::Change tooLong;
    tooLong.autoId = a;
    tooLong.remaining = Currency::FromInt(4);
    tooLong.ph = QString(80, QLatin1Char('X'));
    EXPECT_THROW(LotRepair::Repair(tooLong), EDatabaseError);
    EXPECT_EQ(money(QStringLiteral("select T_SL from StockChange where Auto_ID = %1").arg(a)), Currency());
    EXPECT_EQ(money("select Part_SL from Stock where W_Name = '总仓' and P_ID = 'G1'"), Currency::FromInt(2));
}

// A repair changes what the lots hold, and with it the worth of goods costed first in, first out:
// their stock cost follows (the lots' worth over what they hold), so that every window and the next
// count sheet read the lots' worth. Weighted-average goods keep their average.
TEST_F(ExpiryAndLotRepair, RepairSettlesTheCostOfGoodsCostedFirstInFirstOut)
{
    exec("update PartBasic set P_Costing = case P_ID when 'G1' then '先进先出法' else '加权平均法' end");
    exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'G1', 14, 6.7143),"
         " ('门店', 'G1', 3, 5.5), ('总仓', 'G2', 5, 3.5)");
    const int a = lot("RK-a", 2, "G1", kMain, "10", day(100));
    const int b = lot("RK-b", 2, "G1", kMain, "4", day(200));
    const int shop = lot("RK-s", 2, "G1", kShop, "3", day(100));
    const int g2 = lot("RK-g2", 2, "G2", kMain, "5", day(100));
    exec("update StockChange set Dj = case Auto_ID when :v0 then 7 when :v2 then 4 else 6 end", {a, b, g2});

    struct Step {
        int lot;
        const char* remaining;
        const char* mainCost; // G1 in 总仓
        const char* shopCost; // G1 in 门店
        const char* g2Cost;
    } steps[] = {
        {b, "6", "6.6250", "5.5000", "3.5000"},    // 70 + 36 = 106 for 16; 门店 not touched
        {a, "3", "6.3333", "5.5000", "3.5000"},    // 21 + 36 = 57 for 9
        {shop, "8", "6.3333", "6.0000", "3.5000"}, // 门店's own lots: 48 for 8
        {g2, "9", "6.3333", "6.0000", "3.5000"},   // weighted average: the average stays
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.remaining);
        LotRepair::Change c;
        c.autoId = s.lot;
        c.remaining = Currency::FromString(QString::fromLatin1(s.remaining));
        c.ph = QStringLiteral("P1");
        LotRepair::Repair(c);
        EXPECT_EQ(scalar("select Part_CB::text from Stock where W_Name = '总仓' and P_ID = 'G1'").toString().toStdString(),
                  s.mainCost);
        EXPECT_EQ(scalar("select Part_CB::text from Stock where W_Name = '门店' and P_ID = 'G1'").toString().toStdString(),
                  s.shopCost);
        EXPECT_EQ(scalar("select Part_CB::text from Stock where P_ID = 'G2'").toString().toStdString(), s.g2Cost);
    }
}

// The repair list prices each lot as the lot query (批次查询) does: a transferred lot at the cost at
// which it left (6.00), not its line's price (7.00); goods back from a customer at the cost at which
// they had left (8.50), not the selling price, and counted as what came in.
TEST_F(ExpiryAndLotRepair, TheRepairListPricesEachLotAsTheLotQueryDoes)
{
    lot("RK-1", 2, "G1", kMain, "4", day(100));
    const int moved = lot("DB-1", 8, "G1", kMain, "5", day(100));
    const int back = lot("XT-1", 5, "G1", kMain, "3", day(100));
    exec("update StockChange set Dj = 7, Cb = 6 where Auto_ID = :v0", {moved});
    exec("update StockChange set Dj = 15, Cb = 8.5, Sl = -3, Unit_SL = -3 where Auto_ID = :v0", {back});

    TMyADOQuery repair;
    LotRepair::OpenLots(repair, QStringLiteral("G1"));
    TMyADOQuery lots;
    StockViews::PrepareLots(lots, QStringLiteral("G1"), StockViews::Warehouses{});
    lots.Open();
    const struct {
        const char* id;
        const char* dj;
        const char* zje;
    } cases[] = {{"RK-1", "2.00", "8.00"}, {"DB-1", "6.00", "30.00"}, {"XT-1", "8.50", "25.50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(repair.Locate(QStringLiteral("id"), QString::fromLatin1(c.id)));
        ASSERT_TRUE(lots.Locate(QStringLiteral("id"), QString::fromLatin1(c.id)));
        EXPECT_EQ(repair.FieldByName("Dj").AsCurrency().ToString(2).toStdString(), c.dj);
        EXPECT_EQ(repair.FieldByName("zje").AsCurrency().ToString(2).toStdString(), c.zje);
        for (const char* f : {"dj", "dzl", "sl", "zje"})
            EXPECT_EQ(repair.FieldByName(f).AsCurrency(), lots.FieldByName(f).AsCurrency()) << f;
    }
}

TEST_F(ExpiryAndLotRepair, RepairWindowSearchesAndKeepsEmptyDates)
{
    exec("insert into Stock (W_Name, P_ID, Part_SL) values ('总仓', 'G1', 3)");
    const int a = lot("RK-a", 2, "G1", kMain, "3", QVariant(), QString(), QVariant(), QStringLiteral("B7"));
    lot("RK-b", 2, "G2", kMain, "1", day(9), QString(), day(-9), QStringLiteral("C1"));
    TF_GSP_Phxf w;
    w.show();
    QApplication::setActiveWindow(&w);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入查询条件！")});
        EXPECT_EQ(w.Grid->RowCount(), 0);
    }
    yytest::typeText(w.AdvEdit1, QStringLiteral("  "));
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(w.Grid->RowCount(), 2);
    w.AdvEdit1->clear();
    yytest::typeText(w.AdvEdit1, QStringLiteral("b7"));
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
    ASSERT_EQ(w.Grid->RowCount(), 1);

    // Saved with its dates left blank and a new quantity: the dates stay empty, the stock follows.
    yytest::ModalScript modals;
    modals.on(QStringLiteral("F_GSP_Phxf_Add"), [](QWidget* d) {
        auto* made = yytest::child<DateField>(d, "DateTimePicker1");
        EXPECT_EQ(made->text().trimmed(), QString());
        auto* qty = yytest::child<QLineEdit>(d, "Edit2");
        EXPECT_EQ(qty->text(), QStringLiteral("3.00"));
        qty->setText(QStringLiteral("5"));
        // Enter moves on through the fields and saves from the quantity.
        for (const char* field : {"DateTimePicker1", "DateTimePicker2", "Edit1", "Edit2"})
            QTest::keyClick(yytest::child(d, field), Qt::Key_Return);
    });
    emit w.Grid->rowActivated(0);
    EXPECT_EQ(modals.pending(), 0);
    auto row = open(QStringLiteral("select T_SL, SC_Date, Useful_Life from StockChange where Auto_ID = %1").arg(a));
    EXPECT_EQ(row->FieldByName("T_SL").AsCurrency(), Currency::FromInt(5));
    EXPECT_EQ(row->FieldByName("SC_Date").AsString(), QString());
    EXPECT_EQ(row->FieldByName("Useful_Life").AsString(), QString());
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'G1'"), Currency::FromInt(5));
    EXPECT_EQ(w.Query.FieldByName("Auto_ID").AsInteger(), a);
    w.close();
}

// A batch number typed longer than the lot's column stops at its length in the dialog; what stands
// there is what the lot keeps.
TEST_F(ExpiryAndLotRepair, ABatchNumberStopsAtTheLengthOfItsColumn)
{
    const int a = lot("RK-a", 2, "G1", kMain, "3", day(9), QString(), day(-9), QStringLiteral("B7"));
    TF_GSP_Phxf w;
    w.show();
    QApplication::setActiveWindow(&w);
    yytest::typeText(w.AdvEdit1, QStringLiteral("B7"));
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
    ASSERT_EQ(w.Grid->RowCount(), 1);
    const QString typed = QString(30, QLatin1Char('A')) + QString(30, QLatin1Char('B'));
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    yytest::ModalScript modals;
    modals.on(QStringLiteral("F_GSP_Phxf_Add"), [&typed](QWidget* d) {
        auto* batch = yytest::child<QLineEdit>(d, "Edit1");
        batch->setFocus();
        batch->selectAll();
        yytest::typeText(batch, typed);
        EXPECT_EQ(batch->text(), typed.left(50));
        QTest::keyClick(d, Qt::Key_F5);
    });
    emit w.Grid->rowActivated(0);
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(scalar(QStringLiteral("select ph from StockChange where Auto_ID = %1").arg(a)).toString(), typed.left(50));
    w.close();
}

// A blank date of a lot takes a typed date; a date it cannot read is refused in Chinese and nothing
// is stored; the calendar opens at the field's date, or at today when it is blank.
TEST_F(ExpiryAndLotRepair, RepairDialogTakesTypedDatesAndRefusesOnesItCannotRead)
{
    exec("insert into Stock (W_Name, P_ID, Part_SL) values ('总仓', 'G1', 3)");
    const int a = lot("RK-a", 2, "G1", kMain, "3", QVariant(), QString(), QVariant(), QStringLiteral("B7"));
    const auto stored = [&]() -> QString {
        auto row = open(QStringLiteral("select SC_Date, Useful_Life, T_SL from StockChange where Auto_ID = %1").arg(a));
        return row->FieldByName("SC_Date").AsString() + QLatin1Char('|') + row->FieldByName("Useful_Life").AsString() +
               QLatin1Char('|') + row->FieldByName("T_SL").AsCurrency().ToString(2);
    };
    TF_GSP_Phxf w;
    w.show();
    QApplication::setActiveWindow(&w);
    yytest::typeText(w.AdvEdit1, QStringLiteral("b7"));
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
    ASSERT_EQ(w.Grid->RowCount(), 1);
    struct Case {
        const char* made;
        const char* expiry;
        QString refusal; // "" when saved
        QString after;   // what the lot holds afterwards
    } cases[] = {
        {"2026-02-30", "", DateField::InvalidMessage(), QStringLiteral("||3.00")},
        {"abc", "2027-01-01", DateField::InvalidMessage(), QStringLiteral("||3.00")},
        {"2026-01-05", "2027/1/4", QString(), QStringLiteral("2026-01-05|2027-01-04|3.00")},
        {"", "20280101", QString(), QStringLiteral("|2028-01-01|3.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.made) + " / " + c.expiry);
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_GSP_Phxf_Add"), [&](QWidget* d) {
            const std::pair<const char*, const char*> typed[] = {{"DateTimePicker1", c.made}, {"DateTimePicker2", c.expiry}};
            for (const auto& [field, text] : typed) {
                auto* f = yytest::child<DateField>(d, field);
                f->setFocus();
                f->selectAll();
                QTest::keyClick(f, Qt::Key_Delete);
                yytest::typeText(f, QString::fromUtf8(text));
                QTest::keyClick(f, Qt::Key_Return);
            }
            // The typed text is still there when the field is left.
            EXPECT_EQ(yytest::child<DateField>(d, "DateTimePicker1")->text().isEmpty(), QByteArray(c.made).isEmpty());
            QTest::keyClick(yytest::child(d, "Edit2"), Qt::Key_F5);
            if (d->isVisible()) static_cast<QDialog*>(d)->reject();
        });
        emit w.Grid->rowActivated(0);
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_EQ(boxes.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(stored(), c.after);
    }

    // The calendar: at the field's date, at today when blank.
    DateField f;
    f.show();
    for (const QDate& at : {QDate(2026, 3, 9), QDate()}) {
        f.SetDate(at);
        f.OpenCalendar();
        auto* popup = qobject_cast<QWidget*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        auto* calendar = popup->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->selectedDate(), at.isValid() ? at : QDate::currentDate());
        popup->close();
    }
    w.close();
}

TEST_F(ExpiryAndLotRepair, GspListsWordDocumentsInAnyCase)
{
    const QString folder = AppHome::SubFolder(QStringLiteral("GSP"));
    for (const char* name : {"规程.doc", "RECORD.DOCX", "readme.txt", "old.doc.bak"}) {
        QFile f(QDir(folder).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub.doc")));
    // Listed only what can be opened: no link to a file that is gone, no pipe.
    ASSERT_TRUE(QFile::link(QDir(folder).filePath(QStringLiteral("gone.txt")), QDir(folder).filePath(QStringLiteral("gone.doc"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("pipe.doc"))).constData(), 0600), 0);
    QStringList opened;
    bool opens = true;
    const auto previous = TF_gsp::Opener;
    TF_gsp::Opener = [&](const QString& path) {
        opened << QFileInfo(path).fileName();
        return opens;
    };
    {
        TF_gsp w;
        QStringList names;
        for (int i = 0; i < w.ListView1->count(); ++i)
            names << w.ListView1->item(i)->text();
        EXPECT_EQ(names, (QStringList{"RECORD.DOCX", "规程.doc"}));
        w.OpenItem(w.ListView1->item(0));
        EXPECT_EQ(opened, QStringList{"RECORD.DOCX"});
        opens = false;
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        w.OpenItem(w.ListView1->item(1));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("无法打开文件：规程.doc")});
    }
    TF_gsp::Opener = previous;
    EXPECT_TRUE(TF_gsp::DocumentFiles(QDir(m_home.path()).filePath(QStringLiteral("none"))).isEmpty());
}

} // namespace
} // namespace alarms
