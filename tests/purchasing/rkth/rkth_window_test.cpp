// The purchase document query driven as the operator does: its views over receipts and returns,
// the filters, the reversal flow through the two dialogs with its rights and refusals, and labels of
// a return line.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/dialogs/ReversalDialogs.h"
#include "appkit/dialogs/TF_TM_Yn.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/PurchasingWindows.h"
#include "purchasing/TF_P_RKTH.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/Typing.h"
#include "tests/purchasing/reversal/ReversalFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace reversaltest {
namespace {

// Stands in for the real print dispatcher so that nothing reaches a printer. Each call reports
// Printed, which lets the window carry on as after a successful print, and the tests then read
// what was asked for from the two lists.
class LabelCatcher : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        // Kind and number go into one string, so a preview of return CT1 is recorded as "CT:CT1"
        // and one comparison checks both.
        documents << kind + QLatin1Char(':') + id;
        return PrintResult::Printed;
    }
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintLabels(const LabelRun& run, QWidget*) override
    {
        // The run is copied, since the tests look at it after the call has returned and the
        // caller's object may be gone.
        runs << run;
        return PrintResult::Printed;
    }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
    QStringList documents;
    QList<LabelRun> runs;
};

// Each test starts from the same two documents: receipt RK1 over F1 and G1, and return CT1 over
// G1. The expected counts and sums in the tests all follow from the rows inserted in SetUp, so a
// change there shifts them.
class Rkth : public ReversalTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the inserts below need its database; TearDown takes
        // things down in the reverse order.
        ReversalTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        CurrentUserName = QStringLiteral("张三");
        UserWareList = {kWarehouse, QStringLiteral("分仓")};
        // A small category tree: A2 lies under A'1, and Z9 stands beside A'1. The doubled quote is
        // SQL escaping, so the stored code is A'1 with a single quote in it.
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values"
             " ('00000001', 'A''1', '西药'), ('A''1', 'A2', '抗生素'), ('00000001', 'Z9', '中药')");
        // The second employee is marked as stopped and exists only so that the staff box can be
        // seen to leave such people out.
        exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('1', '李四', 0),"
             " ('2', '停用者', 1)");
        // This supplier has no documents. It gives the supplier lookup a single hit for "S2" and
        // makes it one of two hits for "S".
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Stop) values ('S2', '供货商乙', 0)");
        goods(QStringLiteral("F1"), kCostingFifo);
        goods(QStringLiteral("G1"), kCostingFifo);
        // P_Specifications holds the category code here. F1 sits in the child A2, so a filter on
        // A'1 finds it only if the filter also takes in the codes below the chosen one.
        exec("update PartBasic set P_Specifications = 'A2' where P_ID = 'F1'");
        exec("update PartBasic set P_Specifications = 'Z9', P_Tm = '69001' where P_ID = 'G1'");
        // The receipt totals 10 x 2 + 4 x 5 = 40.
        receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}, {"G1", "4", "5"}}, "40", "10");
        // Three of the four G1 go back at 5 each, 15 in all. The return names RK1 as its source,
        // so it also uses goods of that receipt, which is what later blocks the reversal of RK1.
        purchaseReturn(QStringLiteral("CT1"), {{"G1", "3", "5"}}, "15", "0", QStringLiteral("RK1"));
        // Both today, the return the later one.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Documents and movement lines are dated in separate tables, so both need the change for
        // the views to agree. The differing hours, 09:00 for RK1 and 12:00 for CT1, fix the
        // newest-first order. The table name goes in through arg() because SQL cannot bind an
        // identifier as a parameter.
        for (const char* table : {"PJ_RK", "StockChange"})
            exec(QStringLiteral("update %1 set Date_Time = :v0 || case when id = 'CT1' then ' 12:00:00' else ' 09:00:00' end")
                     .arg(QLatin1String(table)),
                 {today});
        // The former dispatcher is kept for TearDown. The catcher is a member of this fixture and
        // must not stay installed after the fixture is destroyed.
        m_previous = SetPrintDispatch(&printer);
    }
    void TearDown() override
    {
        SetPrintDispatch(m_previous);
        m_dm.reset();
        ResetSessionState();
        ReversalTest::TearDown();
    }
    std::unique_ptr<TF_P_RKTH> window()
    {
        return yytest::showWindow<TF_P_RKTH>();
    }
    // Selects the document `id` in the first view.
    static void select(TF_P_RKTH& w, const QString& id)
    {
        // ASSERT_TRUE in a helper leaves only the helper. If the id is missing the test reports it
        // but goes on with whatever row was current.
        ASSERT_TRUE(w.Query.Locate(QStringLiteral("id"), id));
        // RecNo counts from 1 and the grid's source rows from 0, so RK1 as second record is row 1.
        // The grid is moved too because the operator's actions start from its current row.
        w.Page(0).grid->SetCurrentSourceRow(w.Query.RecNo() - 1);
    }

    LabelCatcher printer;
    // Answers are queued before the action that opens a box, since the box blocks until it is
    // answered. The texts shown pile up over the whole test, hence the use of last() for the
    // newest one.
    yytest::MsgBoxScript boxes;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
    PrintDispatch* m_previous = nullptr;
};

TEST_F(Rkth, RegisteredAndOpensOnTodaysDocumentsInFourViews)
{
    // Registration has to run before the lookup. The key looked up is the same string as the
    // window's object name checked below.
    Nav::RegisterPurchasingWindows();
    ASSERT_NE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_P_RKTH")), nullptr);
    auto w = window();
    EXPECT_EQ(w->objectName(), QStringLiteral("F_P_RKTH"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("进退货查询"));
    auto* pages = yytest::child<QTabWidget>(w.get(), "PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("进退货单查询"));
    EXPECT_EQ(pages->tabText(3), QStringLiteral("进货分类查询"));
    auto* wares = yytest::child<QComboBox>(w.get(), "AdvComboBox2");
    EXPECT_EQ(wares->itemText(0), QStringLiteral("所有仓库"));
    // One entry for all warehouses plus the two names put into UserWareList by SetUp.
    EXPECT_EQ(wares->count(), 3);
    auto* staff = yytest::child<QComboBox>(w.get(), "AdvComboBox4");
    EXPECT_EQ(staff->count(), 2); // "所有员工" and the active employee only

    // Newest first; the lines of the current document, quantities as absolute values.
    EXPECT_EQ(yytest::column(w->Query, "id"), (QStringList{QStringLiteral("CT1"), QStringLiteral("RK1")}));
    w->Query.First();
    // CT1 sorts first, so First() lands on it. A return of 15 appears as -15 in the document list,
    // while its line quantity below is shown without a sign.
    EXPECT_EQ(w->Query.FieldByName("qk").AsCurrency(), C("-15"));
    TMyADOQuery& lines = *w->Page(0).detailQuery;
    // The values are compared as text, so the four decimals of the quantity are part of what is
    // expected.
    EXPECT_EQ(yytest::column(lines, "sl"), QStringList{QStringLiteral("3.0000")});
    select(*w, QStringLiteral("RK1"));
    EXPECT_EQ(yytest::column(lines, "P_ID"), (QStringList{QStringLiteral("F1"), QStringLiteral("G1")}));
    EXPECT_EQ(w->Page(0).detailNumber->text(), QStringLiteral("RK1"));

    // The summary nets returns; the lines view lists every movement; the categories wait until shown.
    TMyADOQuery& summary = *w->Page(TF_P_RKTH::Summary).query;
    ASSERT_TRUE(summary.Locate(QStringLiteral("P_ID"), QStringLiteral("G1")));
    // G1 came in 4 times and went back 3 times, leaving 1. In money that is 20 - 15 = 5.
    EXPECT_EQ(summary.FieldByName("rksl").AsCurrency(), C("1"));
    EXPECT_EQ(summary.FieldByName("rkje").AsCurrency(), C("5"));
    EXPECT_EQ(summary.FieldByName("zje").AsCurrency(), C("5"));
    // Two lines of RK1 and one of CT1, with nothing netted.
    EXPECT_EQ(w->Page(TF_P_RKTH::Lines).query->RecordCount(), 3);
    EXPECT_FALSE(w->Page(TF_P_RKTH::Categories).query->Active());
    w->ShowPage(TF_P_RKTH::Categories);
    // The category view is loaded by this search, run while its page is in front. Reading its
    // fields earlier would meet a query that is not open.
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    TMyADOQuery& cats = *w->Page(TF_P_RKTH::Categories).query;
    ASSERT_TRUE(cats.Locate(QStringLiteral("splx"), QStringLiteral("中药")));
    // Unlike the summary, this view keeps receipts and returns in columns of their own: 4 received
    // stays 4, the returned 15 stands beside it, and only zje is netted to 20 - 15 = 5.
    EXPECT_EQ(cats.FieldByName("jhsl").AsCurrency(), C("4"));
    EXPECT_EQ(cats.FieldByName("thje").AsCurrency(), C("15"));
    EXPECT_EQ(cats.FieldByName("zje").AsCurrency(), C("5"));

    // 查看单据 previews the document of its kind.
    w->ShowPage(0);
    select(*w, QStringLiteral("CT1"));
    QTest::keyClick(w.get(), Qt::Key_F4);
    yytest::trigger(*w, "SpeedButton3");
    // value(0) gives an empty string for an empty list, so a preview that never came fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(printer.documents.value(0), QStringLiteral("CT:CT1"));
}

// One window serves all the steps, so a filter stays set until a later step changes it. Moving a
// step changes what the following ones find.
TEST_F(Rkth, FiltersNarrowEveryView)
{
    auto w = window();
    // The kind box runs the query: returns only.
    auto* kind = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    kind->setCurrentIndex(2);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is emitted by hand to set off the query.
    emit kind->activated(2);
    EXPECT_EQ(yytest::column(w->Query, "id"), QStringList{QStringLiteral("CT1")});
    // Movement lines of returns carry Zt 3; the receipt line inserted in SummaryOfZeroQuantities
    // uses 2.
    EXPECT_EQ(yytest::column(*w->Page(TF_P_RKTH::Lines).query, "Zt"), QStringList{QStringLiteral("3")});
    // The box goes back to all kinds because F1, expected next, occurs only on a receipt.
    kind->setCurrentIndex(0);

    // The category is bound as one array of codes (a code with a quote in it works as any other).
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("A'1")));
    // The chosen code comes first and its child follows. F1 is filed under A2, so the summary
    // below would be empty if only A'1 itself were used.
    EXPECT_EQ(w->TypeCodes(), (QStringList{QStringLiteral("A'1"), QStringLiteral("A2")}));
    EXPECT_EQ(w->CategoryText(), QStringLiteral("西药"));
    EXPECT_EQ(yytest::column(*w->Page(TF_P_RKTH::Summary).query, "P_ID"), QStringList{QStringLiteral("F1")});
    EXPECT_EQ(w->Query.RecordCount(), 2); // the documents view takes no category

    // The search text: a barcode finds the goods' movements.
    auto* search = yytest::child<QLineEdit>(w.get(), "AdvEdit1");
    // G1, the goods with the barcode, belongs to Z9, so the category is moved there before the
    // search.
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("Z9")));
    yytest::typeText(search, QStringLiteral("6900"));
    QTest::keyClick(search, Qt::Key_Return);
    // "6900" is only the beginning of 69001, so a part of the barcode is enough. The two hits are
    // G1's receipt line and its return line.
    EXPECT_EQ(w->Page(TF_P_RKTH::Lines).query->RecordCount(), 2);
    // The same text applied to the documents view matches neither RK1 nor CT1.
    EXPECT_EQ(w->Query.RecordCount(), 0);

    // The supplier lookup: Enter with one hit takes it and runs the query.
    search->clear();
    auto* party = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    party->setFocus();
    yytest::typeText(party, QStringLiteral("S2"));
    QTest::keyClick(party, Qt::Key_Return);
    EXPECT_EQ(party->text(), QStringLiteral("供货商乙"));
    // S2 has neither receipts nor returns in this fixture, so its list is empty.
    EXPECT_EQ(w->Query.RecordCount(), 0);
    // More hits show the lookup; Down moves in it; 选中 takes the row.
    party->clear();
    yytest::typeText(party, QStringLiteral("S"));
    QTest::keyClick(party, Qt::Key_Return);
    auto* lookup = yytest::child<QWidget>(w.get(), "Panel2");
    EXPECT_TRUE(lookup->isVisible());
    // One of the hits is S2 from SetUp; the other supplier comes from the base fixture.
    EXPECT_EQ(w->LookupQuery.RecordCount(), 2);
    // The key goes to the edit field, not to the lookup, so the operator can move through the hits
    // without leaving the text.
    QTest::keyClick(party, Qt::Key_Down);
    yytest::child<QPushButton>(w.get(), "BitBtn4")->click();
    EXPECT_FALSE(lookup->isVisible());
    EXPECT_EQ(party->text(), QStringLiteral("供货商乙"));
    // Blank with the lookup hidden: Enter runs the query.
    party->clear();
    QTest::keyClick(party, Qt::Key_Return);
    // Supplier and search text are blank again. Category Z9 is still chosen but has no effect on
    // documents, so both come back.
    EXPECT_EQ(w->Query.RecordCount(), 2);
}

// The four ways out of the reversal flow and its two ways through.
TEST_F(Rkth, UnpostThroughItsDialog)
{
    auto w = window();
    select(*w, QStringLiteral("RK1"));
    {
        // Refused for lots used since: the message under "反结账失败", the list as it was.
        yytest::ModalScript modals;
        // The handler is set before the button is triggered, because the trigger does not return
        // until the dialog has closed. The label checks therefore run inside the open dialog.
        modals.on("F_wx_fjz", [](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("RK1"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("供货商名称："));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("供货商甲"));
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        boxes.answer(QMessageBox::Ok);
        yytest::trigger(*w, "SpeedButton5");
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("反结账失败"));
        // CT1 has sent back G1 from this receipt, so RK1 cannot be undone while that return
        // stands. CT1 itself can be, as the last block shows.
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("该单据中的药品已经发生过业务，不能反结账！"));
        EXPECT_EQ(w->Query.RecordCount(), 2);
    }
    select(*w, QStringLiteral("CT1"));
    {
        // 退出 leaves everything.
        yytest::ModalScript modals;
        // No answer is queued for a message box, since leaving the dialog is not expected to bring
        // one.
        modals.on("F_wx_fjz", [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("Button2"))->click(); });
        yytest::trigger(*w, "SpeedButton5");
        EXPECT_EQ(w->Query.RecordCount(), 2);
    }
    {
        yytest::ModalScript modals;
        modals.on("F_wx_fjz", [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
        boxes.answer(QMessageBox::Ok);
        yytest::trigger(*w, "SpeedButton5");
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("反结账完成！"));
        EXPECT_EQ(yytest::column(w->Query, "id"), QStringList{QStringLiteral("RK1")});
        // The reversed return lives on in TempSheet, with its old number in the remark. The remark
        // is written with 帐 while the messages use 账, so the text here has to keep that spelling
        // to match.
        EXPECT_EQ(count("select count(*) from TempSheet where Zt = 3 and dj_bz = '反结帐单据:CT1'"), 1);
    }
    // Without right 16 the permission box comes and nothing is asked.
    UserRights[2] = QStringLiteral("1111111111111110");
    CurrentUserName = QStringLiteral("张三");
    {
        yytest::ModalScript modals;
        // Only the permission box has a handler. The reversal dialog is not scripted because it
        // must not open here.
        modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
        yytest::trigger(*w, "SpeedButton5");
    }
    EXPECT_EQ(w->Query.RecordCount(), 1);
}

TEST_F(Rkth, DeleteNeedsAReasonAndActsOnTheFirstViewFromAnyPage)
{
    auto w = window();
    select(*w, QStringLiteral("CT1"));
    // The summary is in front from here on, yet the dialog must name CT1, the current row of the
    // first view.
    w->ShowPage(TF_P_RKTH::Summary);
    {
        yytest::ModalScript modals;
        // The handler clicks the same button three times: with no text, with blanks and with a
        // reason. Each click has its own answer queued, as each brings a message box; the third
        // answer is for the completion message.
        modals.on("F_Delete_dj", [this](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("CT1"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label8"))->text(), kWarehouse);
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("Button1"));
            boxes.answer(QMessageBox::Ok);
            ok->click(); // no reason yet
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(boxes.texts().value(0), QStringLiteral("请输入删除原因！"));
            auto* memo = d->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            memo->setPlainText(QStringLiteral("   "));
            boxes.answer(QMessageBox::Ok);
            ok->click(); // blanks are no reason
            EXPECT_TRUE(d->isVisible());
            memo->setPlainText(QStringLiteral("退错了"));
            boxes.answer(QMessageBox::Ok);
            ok->click();
        });
        yytest::trigger(*w, "SpeedButton6");
    }
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("删除单据完成！"));
    EXPECT_EQ(count("select count(*) from PJ_RK where id = 'CT1'"), 0);
    // ctid is the physical place of a row in PostgreSQL. It serves as insertion order here, which
    // holds as long as the table does not reuse the space of removed rows. The logged total keeps
    // the minus sign of a return.
    EXPECT_EQ(scalar("select Content from UseLog order by ctid desc limit 1").toString(),
              QStringLiteral("删除单据：单号[CT1],单据总额-15元,删除原因：退错了"));
    // Without right 17: the permission box only.
    UserRights[2] = QStringLiteral("11111111111111110");
    yytest::ModalScript modals;
    modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
    yytest::trigger(*w, "SpeedButton6");
    EXPECT_EQ(count("select count(*) from PJ_RK where id = 'RK1'"), 1);
}

// 打印条码 on a return line offers as many labels as goods went back (not a negative count), in the
// line's unit.
TEST_F(Rkth, LabelsOfAReturnLine)
{
    // Gives the return line a unit of its own, so the label can be seen to take it from the line.
    exec("update StockChange set T_P_Unit = '片' where id = 'CT1'");
    auto w = window();
    w->ShowPage(TF_P_RKTH::Lines);
    TMyADOQuery& lines = *w->Page(TF_P_RKTH::Lines).query;
    ASSERT_TRUE(lines.Locate(QStringLiteral("id"), QStringLiteral("CT1")));
    // The lines grid is positioned as well as the query, with the same step from 1-based record to
    // 0-based row as in select().
    w->Page(TF_P_RKTH::Lines).grid->SetCurrentSourceRow(lines.RecNo() - 1);
    yytest::ModalScript modals;
    modals.on("F_TM_Yn", [](QDialog* d) {
        auto* count = d->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        EXPECT_EQ(count->text(), QStringLiteral("3"));
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    w->PrintBarcodeClick();
    ASSERT_EQ(printer.runs.size(), 1);
    ASSERT_EQ(printer.runs[0].lines.size(), 1);
    EXPECT_EQ(printer.runs[0].lines[0].goodsId, QStringLiteral("G1"));
    EXPECT_EQ(printer.runs[0].lines[0].count, 3);
    // The line's unit, and no category: a movement line has none.
    EXPECT_EQ(printer.runs[0].lines[0].unit, std::optional<QString>(QStringLiteral("片")));
    // The optional holds a value, and that value is an empty string. It would not compare equal to
    // an optional without a value.
    EXPECT_EQ(printer.runs[0].lines[0].noteName, std::optional<QString>(QString()));
}

// Lines whose quantities add up to nothing in absolute value keep the summary running.
TEST_F(Rkth, SummaryOfZeroQuantities)
{
    // The row is copied from a line of RK1 so that warehouse and supplier are filled in as on a
    // real receipt; number, quantities and price are set anew.
    exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, Date_Time, DW_Name)"
         " select 'RK9', 2, '商品进货', 'F1', W_Name, 2, 0, 0, 0, Date_Time, DW_Name from StockChange where id = 'RK1'"
         " limit 1");
    // Its own date keeps the line apart from those of RK1 and CT1, so the period chosen below
    // holds just this one row.
    exec("update StockChange set Date_Time = '2026-12-13 10:00:00', P_ID = 'G1' where id = 'RK9'");
    auto w = window();
    // The same day at both ends still covers a line at 10:00, so the end date counts as a whole
    // day.
    w->SetDates(QDate(2026, 12, 13), QDate(2026, 12, 13));
    EXPECT_TRUE(w->RunQuery());
    TMyADOQuery& summary = *w->Page(TF_P_RKTH::Summary).query;
    ASSERT_EQ(summary.RecordCount(), 1);
    // The goods still get a row, with 0 as the amount, although there is no quantity to divide by.
    EXPECT_EQ(summary.FieldByName("rkje").AsCurrency(), C("0"));
    EXPECT_EQ(boxes.shown().size(), 0);
}

// The bar and every view's menu as the operator meets them: key hints, 反结账 only on the
// documents, each menu's entries; 查看本单明细 and 查看该商品明细 (also a double click) go to the
// movement lines with the number or code searched; a double click on a document previews it, on a
// line searches its goods; 本年 starts 365 days back; the category panel's 确定 and 取消.
TEST_F(Rkth, BarMenusDrillDownsPeriodsAndTheCategoryPanel)
{
    auto w = window();
    // A null hint means that the tooltip of that button is left unchecked.
    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const Tool& t : {Tool{"SpeedButton10", "导出", "快捷键是：F2"}, Tool{"SpeedButton12", "打印", "快捷键是：F3"},
                          Tool{"SpeedButton3", "查看单据", "快捷键是：F4"}, Tool{"SpeedButton5", "反结账", nullptr},
                          Tool{"SpeedButton6", "删除单据", nullptr}, Tool{"SpeedButton7", "退出", "快捷键是：Esc"}}) {
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(t.name));
        ASSERT_NE(b, nullptr) << t.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(t.text)) << t.name;
        if (t.hint) {
            EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint)) << t.name;
        }
    }
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEdit1")->toolTip(), QStringLiteral("也可以输入其它的相关信息进行查询"));
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEditBtn2")->toolTip(), QStringLiteral("可以输入供货商编号、名称、简码查询"));
    auto* unpost = w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton5"));
    for (int page = 0; page < 4; ++page) {
        w->ShowPage(page);
        // Reversal is tied to the documents page, unlike deletion, whose button works from the
        // other pages too.
        EXPECT_EQ(unpost->isEnabled(), page == 0) << page;
    }

    // Leaves the asked page in front, so later steps call ShowPage again when they need another
    // one. Without a caption, openContextMenu only lists the entries; with one, as further down,
    // it also carries that entry out.
    const auto menuOf = [&](int page) {
        w->ShowPage(page);
        return yytest::openContextMenu(w->Page(page).grid->View(), QPoint(5, 5));
    };
    EXPECT_EQ(yytest::captions(menuOf(0)),
              (QStringList{"设置显示列", "", "导    出", "打    印", "反 结 账", "查看单据", "查看本单明细"}));
    const auto summaryMenu = menuOf(TF_P_RKTH::Summary);
    EXPECT_EQ(yytest::captions(summaryMenu), (QStringList{"设置显示列", "", "导    出", "打    印", "查看单据", "查看该商品明细"}));
    // A summary row stands for goods and not for a document, so the entry is there but cannot be
    // used.
    EXPECT_FALSE(yytest::entry(summaryMenu, QStringLiteral("查看单据")).enabled);
    EXPECT_EQ(yytest::captions(menuOf(TF_P_RKTH::Lines)),
              (QStringList{"设置显示列", "", "导    出", "打    印", "查看单据", "打印条码"}));
    w->ShowPage(0);
    EXPECT_EQ(yytest::captions(yytest::openContextMenu(w->Page(0).detail->View(), QPoint(5, 5))),
              QStringList{QStringLiteral("设置显示列")});

    // 查看本单明细: the number searched on the movement lines.
    auto* search = yytest::child<QLineEdit>(w.get(), "AdvEdit1");
    select(*w, QStringLiteral("RK1"));
    yytest::openContextMenu(w->Page(0).grid->View(), QPoint(5, 5), QStringLiteral("查看本单明细"));
    EXPECT_EQ(w->CurrentPage(), int(TF_P_RKTH::Lines));
    EXPECT_EQ(search->text(), QStringLiteral("RK1"));
    EXPECT_EQ(yytest::column(*w->Page(TF_P_RKTH::Lines).query, "id"), (QStringList{"RK1", "RK1"}));

    // 查看该商品明细 by a double click on the summary.
    search->clear();
    // Clearing the field alone does not search. The click drops the RK1 search from the views
    // before the summary is used.
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    w->ShowPage(TF_P_RKTH::Summary);
    DataGrid* summary = w->Page(TF_P_RKTH::Summary).grid;
    // The row is looked up by its code, so the test does not depend on the order of the summary;
    // indexOf gives -1 when G1 is missing.
    const int g1 = yytest::column(*w->Page(TF_P_RKTH::Summary).query, "P_ID").indexOf(QStringLiteral("G1"));
    ASSERT_GE(g1, 0);
    summary->SetCurrentSourceRow(g1);
    // The click point is the middle of the current cell in viewport coordinates, so the row has to
    // be made current first.
    QTest::mouseDClick(summary->View()->viewport(), Qt::LeftButton, {},
                       summary->View()->visualRect(summary->View()->currentIndex()).center());
    EXPECT_EQ(w->CurrentPage(), int(TF_P_RKTH::Lines));
    EXPECT_EQ(search->text(), QStringLiteral("G1"));
    EXPECT_EQ(w->Page(TF_P_RKTH::Lines).query->RecordCount(), 2);

    // A double click on a document previews it.
    search->clear();
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    w->ShowPage(0);
    select(*w, QStringLiteral("RK1"));
    QTableView* docs = w->Page(0).grid->View();
    QTest::mouseDClick(docs->viewport(), Qt::LeftButton, {}, docs->visualRect(docs->currentIndex()).center());
    // The whole list is compared, so exactly one preview must have been asked for. The catcher is
    // new for each test and starts empty.
    EXPECT_EQ(printer.documents, QStringList{QStringLiteral("RK:RK1")});

    // 更多查询 › 本年: 365 days back to today.
    QPushButton* more = nullptr;
    // The button is found by its caption, and its actions are triggered directly without opening
    // the menu.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("更多查询")) more = b;
    ASSERT_NE(more, nullptr);
    QStringList periods;
    for (QAction* a : more->menu()->actions()) {
        periods << a->text();
        if (a->text() == QStringLiteral("本年")) a->trigger();
    }
    EXPECT_EQ(periods, (QStringList{"今天", "昨天", "本周", "本月", "本年", "所有"}));
    // A fixed count of days, not the same date last year. Across a leap day the two differ: from 1
    // March 2024 it leads to 2 March 2023.
    EXPECT_EQ(yytest::child<QDateEdit>(w.get(), "DateTimePicker1")->date(), QDate::currentDate().addDays(-365));
    EXPECT_EQ(yytest::child<QDateEdit>(w.get(), "DateTimePicker2")->date(), QDate::currentDate());

    // The category panel: 取消 leaves the choice, 确定 takes the node and searches.
    QTest::mouseClick(yytest::child<QToolButton>(w.get(), "AdvEditBtn1Button"), Qt::LeftButton);
    auto* panel = yytest::child<QWidget>(w.get(), "Panel1");
    ASSERT_TRUE(panel->isVisible());
    auto* tree = yytest::child<QTreeView>(w.get(), "RzTreeView1");
    tree->expandAll();
    const auto* model = qobject_cast<const QStandardItemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    // The match has to be recursive, since without that flag findItems looks at the top level
    // only.
    const auto found = model->findItems(QStringLiteral("中药"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentIndex(found.first()->index());
    QTest::mouseClick(yytest::child<QPushButton>(w.get(), "BitBtn3"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(w->CategoryText(), QStringLiteral("所有类型"));
    QTest::mouseClick(yytest::child<QToolButton>(w.get(), "AdvEditBtn1Button"), Qt::LeftButton);
    // The items found before are used again, which relies on the panel keeping its tree between
    // two openings. The node is chosen anew because the first choice was cancelled.
    tree->setCurrentIndex(found.first()->index());
    QTest::mouseClick(yytest::child<QPushButton>(w.get(), "BitBtn2"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(w->CategoryText(), QStringLiteral("中药"));
    EXPECT_EQ(yytest::column(*w->Page(TF_P_RKTH::Summary).query, "P_ID"), QStringList{QStringLiteral("G1")});
    // focusWidget() tells which child holds the focus within the window, so the check works even
    // when the window is not the active one.
    EXPECT_EQ(w->focusWidget(), search) << "the focus goes to 单据号/商品";
}

// Export of the view shown ("导出完成！"), its print under its heading, Esc.
TEST_F(Rkth, ExportPrintHeadingsAndEsc)
{
    auto w = window();
    w->ShowPage(TF_P_RKTH::Categories);
    // The category view loads only on a search while it is shown, and the export takes the view in
    // front.
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    QTemporaryDir dir;
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(dir.filePath(QStringLiteral("进退货")));
            // accept() is protected in QFileDialog but public in QDialog, so the call goes through
            // the base class and still reaches the override.
            static_cast<QDialog*>(dialog)->accept();
        });
        boxes.answer(QMessageBox::Ok);
        yytest::press(w.get(), Qt::Key_F2);
        // Shows that the save dialog did open; otherwise the checks inside the handler would have
        // been skipped unnoticed.
        EXPECT_EQ(modals.pending(), 0);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
    // The name was chosen without an extension, and the pattern takes both xls and xlsx.
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("进退货.xls*")}, QDir::Files).isEmpty());
    // In page order, because the page number is the index into this array.
    const char* headings[] = {"进退货单据表", "进退货汇总表", "进退货流水表", "进货分类表"};
    for (int page = 0; page < 4; ++page) {
        w->ShowPage(page);
        yytest::ModalScript modals;
        QString title;
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            // The title is read before Esc, as the preview is closing after that.
            title = d->windowTitle();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        yytest::press(w.get(), Qt::Key_F3);
        EXPECT_EQ(title, QString::fromUtf8(headings[page])) << page;
    }
    yytest::press(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
} // namespace reversaltest
