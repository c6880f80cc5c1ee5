// The stock alarm: the alarm table, the pending sheets it parks (quantities, numbers that never
// collide, all or nothing) and the limits; the window driven with keys through its two dialogs.

#include "core/Kinds.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/AlarmSheets.h"
#include "core/stock/StockAlarms.h"
#include "inventory/TF_KC_BJ.h"
#include "inventory/TF_KC_Yxq.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PdfText.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A fixed clock makes sheet numbers predictable: the date and the seconds, 07, give RK2026121507,
// and a sequence follows.
const QDateTime kNow{QDate(2026, 12, 15), QTime(10, 20, 7)};

class StockAlarmSheets : public yytest::DbTest {
protected:
    // The session globals outlive a single test, so they are reset here and again in TearDown.
    void SetUp() override
    {
        DbTest::SetUp();
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        CurrentChainID = QStringLiteral("");
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }
    // A goods with its limits and its stock, split over two warehouses (none: no Stock row).
    void goods(const QString& id, int up, int down, std::optional<int> stock)
    {
        // The purchase price of 2.5 is the one that the parked sheets must carry. Name and short
        // code are built from the id (药DN, YDN) so that searches by either can be told apart.
        exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Tm, P_StockUp, P_StockDown,"
             " Lately_PurchasePrice) values (:v0, :v1, :v2, '盒', :v3, :v4, :v5, 2.5)",
             {id, QString(QStringLiteral("药") + id), QString(QStringLiteral("Y") + id), QString(QStringLiteral("69") + id), up, down});
        // One piece goes to 门店 and the rest to 总仓, 12 becoming 11 and 1, so an alarm that read a
        // single warehouse would show the wrong stock.
        if (stock) {
            exec("insert into Stock (W_Name, P_ID, Part_SL) values ('总仓', :v0, :v1), ('门店', :v0, :v2)",
                 {id, *stock - 1, 1});
        }
    }
    static QStringList listed(TMyADOQuery& q)
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("p_id").AsString() + QLatin1Char(' ') + q.FieldByName("lx").AsString();
        return out;
    }
    // One line of text per parked row, sorted by number, so CT sheets come before RK sheets. The
    // first arg() call fills the nine places it can take, the second fills %10 and %11; the
    // brackets hold the warehouse.
    QStringList sheetRows()
    {
        QStringList out;
        auto q = open("select id, Zt, P_ID, sl, dj, dzl, SaveZT, T_P_Unit, T_P_Tm, Date_Time, Chain_ID, W_Name"
                      " from TempSheet order by id, P_ID");
        for (q->First(); !q->Eof(); q->Next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 [%11]")
                       .arg(q->FieldByName("id").AsString(), q->FieldByName("Zt").AsString(),
                            q->FieldByName("P_ID").AsString(), q->FieldByName("sl").AsCurrency().ToString(0),
                            q->FieldByName("dj").AsCurrency().ToString(2), q->FieldByName("dzl").AsCurrency().ToString(0),
                            q->FieldByName("SaveZT").AsString(), q->FieldByName("T_P_Unit").AsString(),
                            q->FieldByName("T_P_Tm").AsString())
                       .arg(q->FieldByName("Date_Time").AsString(), q->FieldByName("W_Name").AsString());
        return out;
    }
};

TEST_F(StockAlarmSheets, AlarmTableOverTheStockOfEveryWarehouse)
{
    goods("A0", 0, 0, 5);      // no limits
    goods("AE", 5, 5, 5);      // equal to both
    goods("UP", 10, 0, 12);    // above
    goods("DN", 0, 8, 5);      // below
    goods("BO", 3, 9, 5);      // above and below
    goods("NS", 0, 8, {});     // no Stock row
    TMyADOQuery q;
    StockAlarms::Open(q, StockAlarms::Kind::All);
    // Upper alarms come first, then lower ones, each by goods code. BO appears twice because 5 is
    // above 3 and below 9. DN's upper limit of 0 means no limit, otherwise 5 would exceed it;
    // stock equal to a limit raises nothing, and NS stays out for want of a Stock row.
    EXPECT_EQ(listed(q), (QStringList{"BO 超出上限", "UP 超出上限", "BO 超出下限", "DN 超出下限"}));
    StockAlarms::Open(q, StockAlarms::Kind::Upper);
    EXPECT_EQ(listed(q), (QStringList{"BO 超出上限", "UP 超出上限"}));
    // The blanks around the search text are dropped, and 药D finds the name 药DN by its beginning.
    StockAlarms::Open(q, StockAlarms::Kind::Lower, QStringLiteral(" 药D "));
    EXPECT_EQ(listed(q), QStringList{"DN 超出下限"});
    // The goods search ignores case, as every other goods search does (code and short code).
    StockAlarms::Open(q, StockAlarms::Kind::All, QStringLiteral("ydn"));
    EXPECT_EQ(listed(q), QStringList{"DN 超出下限"});
    StockAlarms::Open(q, StockAlarms::Kind::All, QStringLiteral("bo"));
    EXPECT_EQ(listed(q), (QStringList{"BO 超出上限", "BO 超出下限"}));
    StockAlarms::Open(q, StockAlarms::Kind::Lower, QStringLiteral(" 药D "));
    q.First();
    // The stock shown is the sum over the warehouses: 4 in 总仓 and 1 in 门店.
    EXPECT_EQ(q.FieldByName("sl").AsCurrency(), Currency::FromInt(5));
}

TEST_F(StockAlarmSheets, SheetsBringTheStockBackToTheLimit)
{
    goods("DN", 0, 8, 5);
    goods("UP", 10, 0, 12);
    TMyADOQuery q;
    StockAlarms::Open(q, StockAlarms::Kind::All);
    // Each line is for the distance to the limit that was crossed: DN needs 8 - 5 = 3 bought, UP
    // needs 12 - 10 = 2 sent back. Purchases are parked under kind 2, returns under kind 3, each
    // with its own sequence.
    const auto made = StockAlarms::ParkPendingSheets(StockAlarms::LinesOf(q), kNow);
    EXPECT_EQ(made.purchase, QStringLiteral("RK2026121507-0001"));
    EXPECT_EQ(made.purchaseReturn, QStringLiteral("CT2026121507-0001"));
    EXPECT_EQ(sheetRows(), (QStringList{"CT2026121507-0001 3 UP 2 2.50 1 0 盒 69UP 2026-12-15 []",
                                        "RK2026121507-0001 2 DN 3 2.50 1 0 盒 69DN 2026-12-15 []"}));
    EXPECT_EQ(StockAlarms::ParkedMessage(made),
              QStringLiteral("保存的进货单号为：[RK2026121507-0001]\r保存的退货单号为：[CT2026121507-0001]"));
    // The purchase window's open-sheet list shows it like any pending purchase sheet, with its amount.
    auto open = this->open("select id, zsl, zje from p_OpenTemp(2, '', '', '', 0, '', '', 0, '')");
    ASSERT_EQ(open->RecordCount(), 1);
    EXPECT_EQ(open->FieldByName("id").AsString(), made.purchase);
    // 3 pieces at 2.50.
    EXPECT_EQ(open->FieldByName("zje").AsCurrency(), Currency::FromString(QStringLiteral("7.5")));

    // Only lower alarms: no return sheet is numbered or named.
    StockAlarms::Open(q, StockAlarms::Kind::Lower);
    // Parking leaves the stock alone, so DN is still in alarm and a second run parks it again.
    // With the same clock only the sequence moves, to 0002.
    const auto lower = StockAlarms::ParkPendingSheets(StockAlarms::LinesOf(q), kNow);
    EXPECT_TRUE(lower.purchaseReturn.isEmpty());
    EXPECT_EQ(StockAlarms::ParkedMessage(lower), QStringLiteral("保存的进货单号为：[RK2026121507-0002]"));
    // The one return sheet is that of the first run.
    EXPECT_EQ(scalar("select count(*) from TempSheet where Zt = 3").toInt(), 1);
}

TEST_F(StockAlarmSheets, NumbersTakeTheLargestSequenceOfTheDay)
{
    goods("DN", 0, 8, 5);
    // A receipt of the day with a larger sequence, posted before an older-looking one; a pending
    // sheet "T-..." of the same kind; yesterday's sheet with a larger sequence still.
    exec("insert into StockChange (id, Zt, P_ID, Date_Time) values"
         " ('RK2026121501-0007', 2, 'DN', '2026-12-15 08:00:00'),"
         " ('RK2026121502-0003', 2, 'DN', '2026-12-15 09:00:00'),"
         " ('RK2026121401-0042', 2, 'DN', '2026-12-14 09:00:00')");
    exec("insert into TempSheet (id, Zt, P_ID, Date_Time, SaveZT) values ('T-20261215093000', 2, 'DN', '2026-12-15', 0)");
    InTransaction([&] {
        // The sequence is the largest of the day plus one, whatever the seconds in the numbers:
        // 0007 gives 0008. Going by the latest receipt would give 0004, and counting yesterday's
        // would give 0043. The T- sheet adds no sequence.
        EXPECT_EQ(StockAlarms::SecondsDocumentNumber(QStringLiteral("RK"), 2, kNow), QStringLiteral("RK2026121507-0008"));
    });
    // A number in use moves on.
    exec("insert into TempSheet (id, Zt, P_ID, Date_Time, SaveZT) values ('RK2026121507-0008', 22, 'DN', '2026-12-14', 0)");
    // The sheet just added has another kind and another day, so it does not raise the day's
    // largest sequence; it only occupies 0008, which must then be skipped.
    InTransaction([&] {
        EXPECT_EQ(StockAlarms::SecondsDocumentNumber(QStringLiteral("RK"), 2, kNow), QStringLiteral("RK2026121507-0009"));
    });
    // Two runs in a row: the second counts the first's sheet.
    TMyADOQuery q;
    StockAlarms::Open(q, StockAlarms::Kind::All);
    const auto first = StockAlarms::ParkPendingSheets(StockAlarms::LinesOf(q), kNow);
    const auto second = StockAlarms::ParkPendingSheets(StockAlarms::LinesOf(q), kNow);
    // 0009 again, although it was handed out above: asking for a number does not reserve it, only
    // a stored sheet does.
    EXPECT_EQ(first.purchase, QStringLiteral("RK2026121507-0009"));
    EXPECT_EQ(second.purchase, QStringLiteral("RK2026121507-0010"));
}

TEST_F(StockAlarmSheets, AFailedRunParksNothingAndLimitsBelowZeroAreRefused)
{
    goods("DN", 0, 8, 5);
    TMyADOQuery q;
    StockAlarms::Open(q, StockAlarms::Kind::All);
    auto lines = StockAlarms::LinesOf(q);
    StockAlarms::AlarmLine bad = lines.first();
    bad.P_ID = QString(120, QLatin1Char('X'));
    // The valid DN line stands before the failing one, so the count of 0 below shows that work
    // already done for it is undone as well.
    lines.append(bad);
    EXPECT_THROW(StockAlarms::ParkPendingSheets(lines, kNow), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from TempSheet").toInt(), 0);

    // The false argument selects the lower limit, P_StockDown. A refused value leaves the old 8 in
    // place, while 0 is accepted and switches the alarm off.
    EXPECT_THROW(StockAlarms::SetLimit(QStringLiteral("DN"), false, -1), EDatabaseError);
    EXPECT_EQ(scalar("select P_StockDown from PartBasic where P_ID = 'DN'").toInt(), 8);
    StockAlarms::SetLimit(QStringLiteral("DN"), false, 0);
    StockAlarms::Open(q, StockAlarms::Kind::All);
    EXPECT_TRUE(q.IsEmpty());
}

// Adds what the windows need on top of the database: an application home in a temporary folder,
// and the data module.
class StockAlarmWindow : public StockAlarmSheets {
protected:
    void SetUp() override
    {
        StockAlarmSheets::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        CurrentUserName = QStringLiteral("admin");
    }
    void TearDown() override
    {
        // The data module goes before the session state and the database beneath it are taken
        // down.
        m_dm.reset();
        StockAlarmSheets::TearDown();
    }
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

TEST_F(StockAlarmWindow, LimitDialogAndSheetsFromTheList)
{
    goods("DN", 0, 8, 5);
    goods("UP", 10, 0, 12);
    TF_KC_BJ w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_EQ(w.Grid->RowCount(), 2);

    // The lower limit of DN: a negative one is refused, 5 ends the alarm; the cursor stays on the first row.
    w.Grid->SetCurrentSourceRow(1);
    QString caption;
    yytest::MsgBoxScript boxes;
    // One answer is for the refusal of the negative limit, the other for the success message after
    // F5 further down.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    yytest::ModalScript modals;
    // Registered before F4 is sent, because the key click does not return until the modal dialog
    // has closed. Within it, -3 brings up the message and leaves the dialog open; 5 is stored and
    // closes it.
    modals.on(QStringLiteral("F_KC_BJSL"), [&](QWidget* d) {
        caption = d->windowTitle();
        EXPECT_EQ(yytest::child<QLabel>(d, "Label5")->text(), QStringLiteral("5")) << "the stock as the list shows it";
        auto* edit = yytest::child<QLineEdit>(d, "Edit1");
        EXPECT_EQ(edit->text(), QStringLiteral("8"));
        edit->setText(QStringLiteral("-3"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        edit->setText(QStringLiteral("5"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    w.Grid->setFocus();
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(caption, QStringLiteral("修改库存下限"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("库存上下限不能小于0！")});
    EXPECT_EQ(scalar("select P_StockDown from PartBasic where P_ID = 'DN'").toInt(), 5);
    // Stock 5 is no longer below the limit of 5, so DN drops out and the cursor falls back to the
    // remaining row, UP.
    ASSERT_EQ(w.Grid->RowCount(), 1);
    EXPECT_EQ(w.Grid->CurrentSourceRow(), 0);

    // 生成单据 after the confirmation: only the return sheet got lines.
    modals.on(QStringLiteral("F_KC_BJDJ"), [](QWidget* d) { yytest::child<QPushButton>(d, "Button1")->click(); });
    // The window is made active again after the dialog, since focusWidget() below is null without
    // an active window.
    QApplication::setActiveWindow(&w);
    w.Grid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    // shown() counts from the start of the test: entry 0 is the refused limit, entry 1 the success
    // message.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("保存成功"));
    // The window numbers by the real clock, so only the start of the number can be compared.
    // Opening with the return sheet also shows that no purchase sheet was named.
    EXPECT_TRUE(boxes.shown()[1].text.startsWith(QStringLiteral("保存的退货单号为：[CT")));
    EXPECT_EQ(scalar("select count(*) from TempSheet where Zt = 3 and P_ID = 'UP' and sl = 2").toInt(), 1);
    w.close();
}

// The grid menu's 打印 is the toolbar's print: under the title the chosen alarm kind.
TEST_F(StockAlarmWindow, TheMenusPrintNamesTheAlarmKind)
{
    // Lifts the method to public so that the test can fill a menu of its own.
    struct Window : TF_KC_BJ {
        using TF_KC_BJ::AddContextActions;
    };
    goods("DN", 0, 8, 5);
    goods("UP", 10, 0, 12);
    Window w;
    w.show();
    // Index 1 is the upper alarms; after the query only UP is left.
    w.AdvComboBox1->setCurrentIndex(1);
    w.RunQuery();
    ASSERT_EQ(w.Grid->RowCount(), 1);
    QMenu menu;
    // Stands in for the entry a grid menu already has. Triggering it fails the test, so the
    // alarm's own print must be reached under its spaced-out label.
    menu.addAction(QStringLiteral("打印"), [] { ADD_FAILURE() << "the list's plain print"; });
    w.AddContextActions(&menu);
    const QString pdf = m_home.filePath(QStringLiteral("alarms.pdf"));
    yytest::ModalScript modals;
    modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("库存报警"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Emitting the preview's paint signal with a PDF printer draws the pages into a file whose
        // text can be read back; reject() then ends the dialog.
        Q_EMIT static_cast<QPrintPreviewDialog*>(d)->paintRequested(&printer);
        static_cast<QDialog*>(d)->reject();
    });
    QAction* print = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("打    印")) print = a;
    ASSERT_NE(print, nullptr);
    print->trigger();
    // Nothing pending means that the preview really opened and its checks ran.
    EXPECT_EQ(modals.pending(), 0);
    const QString text = yytest::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("库存报警"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("报警类型：上限报警"))) << text.toStdString();
    w.close();
}

// The entries of a list window's grid menu, as the operator sees them on a right click.
QStringList menuOf(DataGrid* grid)
{
    QStringList out;
    // Queued before the request, because the open menu holds up the emit below and the timer fires
    // inside the menu's event loop. Capturing out by reference relies on that. With no popup open
    // the list stays empty.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) out << a->text();
        // Closing the menu lets the emit return.
        menu->close();
    });
    Q_EMIT grid->View()->customContextMenuRequested(QPoint(5, 5));
    return out;
}

// Both lists' menus open with the column chooser; the alarm's export and print are spaced out.
TEST_F(StockAlarmWindow, TheGridMenusOpenWithTheColumnChooser)
{
    UserWareList = {QStringLiteral("总仓")};
    TF_KC_BJ alarms;
    alarms.show();
    EXPECT_EQ(menuOf(alarms.Grid),
              (QStringList{"设置显示列", "导    出", "打    印", "修改数量", "生成单据"}));
    EXPECT_EQ(menuOf(alarms.Grid).size(), 5) << "the same menu a second time";
    alarms.close();
    TF_KC_Yxq expiry;
    expiry.show();
    EXPECT_EQ(menuOf(expiry.Grid), (QStringList{"设置显示列", "导出", "打印", "查看单据"}));
    expiry.close();
}

} // namespace
