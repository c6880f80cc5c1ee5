// The business history driven as the operator does: both lists after a query (one row per document
// and movement kind, the amounts on the first row), the filters and the partner pick, viewing a live
// and a reversed document, and the red reversal: right, refusals, confirmation, the shortage
// refuse/ask/proceed matrix with no box while a transaction is open, a failure under "保存失败".

#include "appkit/GridFilterRow.h"
#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/TDM.h"
#include "finance/FinanceWindows.h"
#include "finance/TFzhcx.h"
#include "finance/reversal/RedReversal.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "tests/app/reversal/RedFixture.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace redtest {
namespace {

// Drives the history window with clicks and keys over documents made by the fixture, then checks
// its lists, the documents sent to print and the rows left in the database. The fixture puts in a
// print dispatch that only notes what it is asked for, and restores the earlier one at the end. A
// test usually makes its documents first, opens the window on the fixture's day, queries, and
// selects a row before pressing a command key. Answers for dialogs and message boxes are set up
// before that key, because the dialogs run while the key press is still being handled.
class DocumentCatcher : public PrintDispatch {
public:
    // Notes a live document as kind and number, so viewing DB1 leaves "DB:DB1", and reports
    // success to the caller.
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        documents << kind + QLatin1Char(':') + id;
        return PrintResult::Printed;
    }
    // The extra prefix shows which of the two calls was made: the archived RK1 is noted as
    // "红冲:RK:RK1".
    PrintResult PrintArchivedDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        documents << QStringLiteral("红冲:") + kind + QLatin1Char(':') + id;
        return PrintResult::Printed;
    }
    // This call and the two below report success without noting anything, so `documents` says
    // nothing about sheets, labels or the designer.
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
    // In order of the calls; the viewing test compares the whole list, so a print too many fails
    // as well as one missing.
    QStringList documents;
};

class HistoryWindow : public RedTest {
protected:
    void SetUp() override
    {
        RedTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        // Points the application at a temporary folder before the data module and the windows are
        // made; QTemporaryDir deletes it along with the fixture.
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        CurrentUserName = QStringLiteral("admin");
        // Both warehouses are needed: the list test picks kShop in the warehouse box and expects
        // both sides of a transfer.
        UserWareList = {kW, kShop};
        // The third employee has the stop flag set and must be absent from the employee box.
        exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('1', '王芳', 0),"
             " ('2', '李四', 0), ('3', '离职者', 1)");
        // M02 has state 1, so the partner pick is expected to offer a single member.
        exec("insert into Member (M_ID, M_Name, M_NameShort, M_State, M_Tel) values ('M01', '张会员', 'zhy', 0, '139'),"
             " ('M02', '停卡者', 'tkz', 1, '138')");
        m_previous = SetPrintDispatch(&printer);
    }
    void TearDown() override
    {
        // The dispatch goes back first because `printer` is a member of this fixture and must not
        // stay registered after it is gone.
        SetPrintDispatch(m_previous);
        m_dm.reset();
        RedTest::TearDown();
    }

    // Narrows the dates to the day of the test documents, since the window itself starts from
    // today. It does not query; the tests call query() next.
    std::unique_ptr<TFzhcx> window()
    {
        auto w = yytest::showWindow<TFzhcx>();
        w->SetDates(kDay, kDay);
        return w;
    }
    void query(TFzhcx& w) { yytest::click(w, "BitBtn1"); }
    // Makes a row of the first tab current. The number alone is not enough, as one document can
    // have several rows: DB1 is listed under 7 and under 8.
    static void select(TFzhcx& w, const QString& id, int zt)
    {
        TMyADOQuery& q = *w.Page(TFzhcx::AllDocuments).query;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("id").AsString() == id && q.FieldByName("Zt").AsInteger() == zt) {
                // RecNo counts from 1 and the grid's source rows from 0.
                w.Page(TFzhcx::AllDocuments).grid->SetCurrentSourceRow(q.RecNo() - 1);
                return;
            }
        // Not fatal: the test goes on with whatever row was current before.
        ADD_FAILURE() << "no row " << id.toStdString() << " " << zt;
    }
    // "id/Zt/ys/qkje" of every row, sorted.
    static QStringList rows(TMyADOQuery& q)
    {
        QStringList out;
        // Walks the dataset to its end, so a test that reads fields afterwards first finds its row
        // with Locate.
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("id").AsString() + QLatin1Char('/') + q.FieldByName("Zt").AsString() + QLatin1Char('/') +
                       q.FieldByName("ys").AsCurrency().ToString(2) + QLatin1Char('/') +
                       q.FieldByName("qkje").AsCurrency().ToString(2);
        // Makes the expected lists independent of the order in which the query returns its rows.
        out.sort();
        return out;
    }
    // Every box checks that no transaction is open when it comes up.
    struct NoBoxInTransaction {
        MsgBox::Handler previous;
        // Wraps the handler in place at this moment. Declare the guard after the MsgBoxScript, so
        // that it wraps the script and, being destroyed first, puts it back.
        NoBoxInTransaction()
        {
            // SetHandler returns the handler it replaces, so setting none is how the current one
            // is read; the wrapper takes its place just below.
            previous = MsgBox::SetHandler(nullptr);
            // A copy for the lambda to hold, so the wrapper does not depend on the guard object.
            MsgBox::Handler inner = previous;
            MsgBox::SetHandler([inner](const MsgBox::Request& r) {
                EXPECT_FALSE(RmoHelper->InTransaction()) << "box inside a transaction: " << r.text.toStdString();
                // The box is still passed on and gets its scripted answer, so a failed check does
                // not leave it waiting.
                return inner(r);
            });
        }
        ~NoBoxInTransaction() { MsgBox::SetHandler(previous); }
    };

    DocumentCatcher printer;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
    PrintDispatch* m_previous = nullptr;
};

TEST_F(HistoryWindow, RegisteredAndEmptyUntilQueried)
{
    Nav::RegisterFinanceWindows();
    ASSERT_TRUE(Nav::IsWindowRegistered(QStringLiteral("TFzhcx")));
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20");
    // Opened without window(), because the dates the window sets for itself are checked below.
    auto w = yytest::showWindow<TFzhcx>();
    EXPECT_EQ(w->objectName(), QStringLiteral("Fzhcx"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("经营历程"));
    // Holds both for a query never opened and for one opened without rows.
    EXPECT_FALSE(w->Query.Active() && !w->Query.IsEmpty());
    EXPECT_EQ(w->DateFrom(), QDate::currentDate());
    auto* pages = yytest::child<QTabWidget>(w.get(), "PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("所有单据查询"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("红冲单据查询"));
    auto* kinds = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    EXPECT_EQ(kinds->count(), 10);
    // Other tests choose a kind by its position in this box, so the order of the entries matters
    // to them.
    EXPECT_EQ(kinds->itemText(5), QStringLiteral("调拔单"));
    auto* employees = yytest::child<QComboBox>(w.get(), "AdvComboBox4");
    EXPECT_EQ(employees->findText(QStringLiteral("离职者")), -1);
    EXPECT_EQ(yytest::child<QComboBox>(w.get(), "AdvComboBox3")->itemText(1), QStringLiteral("现金"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("  F2-导出 F3-打印 F4-查看单据 F5-红冲单据 Esc-退出"));
}

// "打印" on either tab previews its grid under the tab's titles (on one line in the window title), also
// when the list is empty.
TEST_F(HistoryWindow, EachTabPrintsUnderItsTitlesAlsoWhenEmpty)
{
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20");
    auto w = window();
    query(*w);
    const struct {
        int page;
        const char* title;
        int rows;
    } tabs[] = {{TFzhcx::AllDocuments, "经营历程查询 单据类型：所有单据", 1}, {TFzhcx::Reversed, "红冲单据查询", 0}};
    for (const auto& t : tabs) {
        w->ShowPage(t.page);
        // The one receipt gives the first tab a row and leaves the second without any, which makes
        // the second pass the empty print.
        ASSERT_EQ(w->Page(t.page).grid->RowCount(), t.rows);
        QString shown;
        yytest::ModalScript modals;
        // The preview is closed from inside the callback, as F3 returns only once it is gone.
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* p) {
            shown = p->windowTitle();
            QTest::keyClick(p, Qt::Key_Escape);
        });
        yytest::press(w.get(), Qt::Key_F3);
        // Nothing pending means that the preview really came up.
        EXPECT_EQ(modals.pending(), 0) << t.title;
        EXPECT_EQ(shown, QString::fromUtf8(t.title));
    }
}

// Every kind once per document and movement kind; the amounts (and the debt) on the first row of a
// document only; the stock sheets by Dj × |Sl| with their remarks joined; the filters.
TEST_F(HistoryWindow, ListsEachDocumentOnceWithItsAmountsOnItsFirstRow)
{
    // Lines of 20 × 2 and 10 × 3 make 70; with 50 paid and 5 discount, 15 stays owed.
    receipt(QStringLiteral("RK1"), {{"F1", "20", "2"}, {"A1", "10", "3"}}, "70", "50", "5");
    // 2 × 5 makes 10, of which 4 is paid, so 6 stays owed.
    sale(QStringLiteral("CK1"), {{"F1", "2", "5"}}, "10", "4");
    // Goods for 5 go out and goods for 4 come back; the difference of 1 is paid, so nothing is
    // owed.
    exchange(QStringLiteral("HH1"), {"F1", "1", "5"}, {"A1", "1", "4"}, "1", "1");
    // One transfer of 3 × 2 gives two rows, 7 and 8, with the 6.00 on row 7 alone.
    transfer(QStringLiteral("DB1"), {{"F1", "3", "2"}});
    loss(QStringLiteral("BS1"), {{"F1", "1", "2"}, {"A1", "1", "3"}});
    // Lines with different remarks.
    exec("update StockChange set bz = case when P_ID = 'F1' then '破损' else '过期' end where id = 'BS1'");

    auto w = window();
    query(*w);
    EXPECT_EQ(rows(w->Query), (QStringList{QStringLiteral("BS1/9/5.00/0.00"), QStringLiteral("CK1/4/10.00/6.00"),
                                           QStringLiteral("DB1/7/6.00/0.00"), QStringLiteral("DB1/8/0.00/0.00"),
                                           QStringLiteral("HH1/4/1.00/0.00"), QStringLiteral("HH1/5/0.00/0.00"),
                                           QStringLiteral("RK1/2/70.00/15.00")}))
        << rows(w->Query).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(w->Query.Locate(QStringLiteral("id"), QStringLiteral("BS1")));
    // Two lines with different remarks must give two parts around the separator; which comes first
    // is left open.
    EXPECT_EQ(w->Query.FieldByName("bz").AsString().split(QStringLiteral("；")).size(), 2);
    ASSERT_TRUE(w->Query.Locate(QStringLiteral("id"), QStringLiteral("RK1")));
    EXPECT_EQ(w->Query.FieldByName("DW_Name").AsString(), QStringLiteral("供货商甲"));
    EXPECT_EQ(w->Query.FieldByName("ss").AsCurrency(), C("50"));
    EXPECT_EQ(w->Query.FieldByName("yh_je").AsCurrency(), C("5"));
    DataGrid* g = w->Page(TFzhcx::AllDocuments).grid;
    // 5 + 10 + 6 + 1 + 70 = 92. The zeros on the second rows of DB1 and HH1 keep their amounts
    // from being added twice.
    EXPECT_EQ(g->FooterText(6), QStringLiteral("92.00"));
    EXPECT_TRUE(rows(*w->Page(TFzhcx::Reversed).query).isEmpty());
    // Each tab's filter row narrows the rows loaded, its footers with them.
    ASSERT_NE(w->Page(TFzhcx::Reversed).filters, nullptr);
    ASSERT_NE(w->Page(TFzhcx::AllDocuments).filters, nullptr);
    QLineEdit* byPartner = w->Page(TFzhcx::AllDocuments).filters->EditOf(QStringLiteral("DW_Name"));
    ASSERT_NE(byPartner, nullptr);
    // Only the receipt has a supplier of this name, so one row and its 70.00 remain, without a new
    // query.
    yytest::typeText(byPartner, QStringLiteral("供货商"));
    EXPECT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->FooterText(6), QStringLiteral("70.00"));
    byPartner->clear();
    EXPECT_EQ(g->RowCount(), 7);

    // The number (or invoice) contained, whatever its case; the kind, the warehouse, the partner exactly.
    yytest::type(w.get(), "AdvEdit1", QStringLiteral("db"));
    // Return in the number box runs the query by itself, and "db" in small letters has to find
    // DB1.
    QTest::keyClick(yytest::child<QLineEdit>(w.get(), "AdvEdit1"), Qt::Key_Return);
    EXPECT_EQ(rows(w->Query), (QStringList{QStringLiteral("DB1/7/6.00/0.00"), QStringLiteral("DB1/8/0.00/0.00")}));
    yytest::child<QLineEdit>(w.get(), "AdvEdit1")->clear();
    auto* kinds = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    kinds->setCurrentIndex(4); // 销售退货单: the exchange's goods taken back, with the amounts
    query(*w);
    // Row 5 showed 0.00 beside row 4 in the full list. Here it is the document's first row left,
    // so it carries the 1.00: amounts are placed after the filter.
    EXPECT_EQ(rows(w->Query), (QStringList{QStringLiteral("HH1/5/1.00/0.00")}));
    kinds->setCurrentIndex(0);
    auto* ware = yytest::child<QComboBox>(w.get(), "AdvComboBox2");
    ware->setCurrentIndex(ware->findText(kShop));
    query(*w);
    // The same for the transfer: with only the receiving side listed, row 8 carries the 6.00.
    EXPECT_EQ(rows(w->Query), (QStringList{QStringLiteral("DB1/8/6.00/0.00")}));
    ware->setCurrentIndex(0);
    // Choosing a partner queries by itself, so no query() follows.
    w->ChooseParty(QStringLiteral("仁和诊所"));
    EXPECT_EQ(rows(w->Query), (QStringList{QStringLiteral("CK1/4/10.00/6.00"), QStringLiteral("HH1/4/1.00/0.00"),
                                           QStringLiteral("HH1/5/0.00/0.00")}));
}

// Rows of one document that disagree on a text (one edited by hand): the document is still listed
// once, with the lowest of each text and its amounts once.
TEST_F(HistoryWindow, RowsThatDisagreeShowTheLowestOfEachText)
{
    receipt(QStringLiteral("RK1"), {{"F1", "20", "2"}, {"A1", "10", "3"}}, "70", "50");
    // The two texts run in opposite directions: line F1 holds "B" and "A", line A1 "A" and "B".
    // Expecting "A" for both rules out taking all texts from one row.
    exec("update StockChange set Personnel_Name = case when P_ID = 'F1' then 'B' else 'A' end,"
         " Settlement = case when P_ID = 'F1' then 'A' else 'B' end where id = 'RK1'");
    auto w = window();
    query(*w);
    // One row with 70 − 50 = 20 owed; grouping by the differing texts would list the document
    // twice.
    EXPECT_EQ(rows(w->Query), (QStringList{QStringLiteral("RK1/2/70.00/20.00")}));
    ASSERT_TRUE(w->Query.Locate(QStringLiteral("id"), QStringLiteral("RK1")));
    EXPECT_EQ(w->Query.FieldByName("Personnel_Name").AsString(), QStringLiteral("A"));
    EXPECT_EQ(w->Query.FieldByName("Settlement").AsString(), QStringLiteral("A"));
    EXPECT_EQ(w->Query.FieldByName("DW_Name").AsString(), QStringLiteral("供货商甲"));
}

// The pick list: suppliers, customers and usable members; Enter narrows and takes a single hit.
TEST_F(HistoryWindow, PartnerPickOverSuppliersCustomersAndMembers)
{
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20");
    sale(QStringLiteral("CK1"), {{"F1", "2", "5"}}, "10", "10");
    auto w = window();
    yytest::click(w.get(), "AdvEditBtn2Button");
    EXPECT_EQ(yytest::column(w->LookupQuery, "lx"),
              (QStringList{QStringLiteral("供货商"), QStringLiteral("客户"), QStringLiteral("会员")}));
    auto* party = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    party->setFocus();
    yytest::type(party, QStringLiteral("gys"));
    // Stored in capitals while "gys" was typed in small letters, so the hit must not depend on
    // case.
    exec("update ProvideBasic set Provide_NameShort = 'GYSJ' where Provide_id = 'S1'");
    QTest::keyClick(party, Qt::Key_Return);
    EXPECT_EQ(party->text(), QStringLiteral("供货商甲"));
    // Return has taken the single hit and queried with it; 10 × 2 = 20 with nothing paid is all
    // owed.
    EXPECT_EQ(rows(w->Query), (QStringList{QStringLiteral("RK1/2/20.00/20.00")}));
}

// 查看单据: the live document by its movement kind; a reversed one from the archive; splits and
// bundles have no print.
TEST_F(HistoryWindow, ViewsLiveAndReversedDocuments)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    receipt(QStringLiteral("RK1"), {{"A1", "5", "3"}}, "15");
    transfer(QStringLiteral("DB1"), {{"F1", "3", "2"}});
    // Reversed before the window opens, so RK1 can be viewed only from the second tab.
    red(QStringLiteral("RK1"), 2);
    exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, Date_Time)"
         " values ('CF1', 11, '拆分减少', 'A1', '总仓', 1, -1, -1, '2026-12-14 11:00:00')");
    auto w = window();
    query(*w);
    // The receiving side is selected on purpose: either row of a transfer stands for the document
    // DB1.
    select(*w, QStringLiteral("DB1"), 8);
    QTest::keyClick(w.get(), Qt::Key_F4);
    select(*w, QStringLiteral("CF1"), 11);
    // A split sheet must add nothing to the list checked at the end.
    QTest::keyClick(w.get(), Qt::Key_F4);
    w->ShowPage(TFzhcx::Reversed);
    // No row is selected first, as RK1 is the only reversed document.
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_EQ(printer.documents, (QStringList{QStringLiteral("DB:DB1"), QStringLiteral("红冲:RK:RK1")}));
}

// The sale of the example: confirmed in the dialog, the customer's balance drops by 30 and the sale
// moves from the first list to the second; no message follows. Cancel changes nothing.
TEST_F(HistoryWindow, ConfirmedReversalMovesTheDocumentToTheSecondTab)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    // 10 × 10 = 100, less 60 paid and 10 discount, leaves the 30 by which the balance must fall.
    sale(QStringLiteral("CK1"), {{"F1", "10", "10"}}, "100", "60", "10");
    // Read after the sale, so the balance already contains its debt.
    const Currency before = money("select C_Money from CustomerBasic where C_ID = 'K001'");
    const int logs = logRows();
    auto w = window();
    query(*w);
    select(*w, QStringLiteral("CK1"), 4);
    yytest::MsgBoxScript boxes;
    NoBoxInTransaction guard;
    {
        yytest::ModalScript modals;
        // First round: Escape leaves the confirmation, and the sale must still be in PJ_CK. The
        // block ends this script before the next one is made.
        modals.on("Fzhcx_hcdj", [](QDialog* d) { yytest::press(d, Qt::Key_Escape); });
        QTest::keyClick(w.get(), Qt::Key_F5);
    }
    EXPECT_EQ(count("select count(*) from PJ_CK where id = 'CK1'"), 1);
    // The closed dialog had been the active window, so the history window is made active again
    // before the second F5.
    QApplication::setActiveWindow(w.get());
    {
        yytest::ModalScript modals;
        modals.on("Fzhcx_hcdj", [](QDialog* d) {
            EXPECT_EQ(yytest::child<QLabel>(d, "Label5")->text(), QStringLiteral("CK1"));
            EXPECT_EQ(yytest::child<QLabel>(d, "Label7")->text(), QStringLiteral("仁和诊所"));
            EXPECT_EQ(yytest::child<QLabel>(d, "Label8")->text(), QStringLiteral("商品销售"));
            EXPECT_TRUE(yytest::child<QLabel>(d, "Label6")->text().startsWith(kDayText));
            yytest::click(d, "Button1");
        });
        QTest::keyClick(w.get(), Qt::Key_F5);
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), before - C("30"));
    EXPECT_FALSE(w->Query.Locate(QStringLiteral("id"), QStringLiteral("CK1")));
    EXPECT_EQ(rows(*w->Page(TFzhcx::Reversed).query), (QStringList{QStringLiteral("CK1/4/100.00/30.00")}));
    // The reversal must add no log row.
    EXPECT_EQ(logRows(), logs);

    // On tab 2 the command is not offered.
    w->ShowPage(TFzhcx::Reversed);
    EXPECT_FALSE(yytest::child<QAbstractButton>(w.get(), "SpeedButton5")->isEnabled());
    // Calls the command past its disabled button. No dialog script is in place here, so it has to
    // return without asking for confirmation.
    w->RedReversalClick();
}

// Without the right only the permission box; counter sales and split sheets are refused before the
// confirmation.
TEST_F(HistoryWindow, RightAndRefusalsBeforeTheConfirmation)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    // A counter sale moves goods under kind 4 just as the ordinary sale CK1 does, so the kind
    // alone cannot decide the refusal.
    movement(QStringLiteral("LS20261214-0001"), 4, Ztsm::Sale, QStringLiteral("F1"), C("1"), C("1"), QVariant(), "5");
    exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, dj_zt) values"
         " ('LS20261214-0001', '2026-12-14 10:00:00', 'K001', '仁和诊所', 5, 5, 0, 1)");
    exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, Date_Time)"
         " values ('CF1', 11, '拆分减少', 'A1', '总仓', 1, -1, -1, '2026-12-14 11:00:00')");
    auto w = window();
    query(*w);
    yytest::MsgBoxScript boxes;
    select(*w, QStringLiteral("LS20261214-0001"), 4);
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(w.get(), Qt::Key_F5);
    select(*w, QStringLiteral("CF1"), 11);
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(w.get(), Qt::Key_F5);
    // Each refusal gives one box, in the order of the keys; no confirmation dialog is scripted, as
    // none may come up.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("前台销售的单据不能红冲！"), QStringLiteral("拆分单和捆绑单不能红冲！")}));

    // The user changes while the window is open, so the right has to be looked up when the key is
    // pressed.
    CurrentUserName = QStringLiteral("张三");
    UserRights[6] = QStringLiteral("10");
    select(*w, QStringLiteral("RK0"), 2);
    yytest::ModalScript modals;
    modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(count("select count(*) from PJ_RK where id = 'RK0'"), 1);
    // Still the two boxes from above: the missing right is told by its own dialog and not by a
    // further message.
    EXPECT_EQ(boxes.shown().size(), 2);
}

// A failure inside the reversal: its text under "保存失败", nothing changed, the lists queried again.
TEST_F(HistoryWindow, FailureShowsUnderSaveFailed)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    sale(QStringLiteral("CK1"), {{"F1", "4", "3"}}, "12", "5");
    exec("create or replace function yytest_fail() returns trigger language plpgsql as"
         " $$ begin raise exception 'yytest: %', TG_TABLE_NAME; end $$");
    // Fires when the sale's row is about to be deleted from PJ_CK, which makes the reversal fail
    // inside its transaction.
    exec("create trigger yytest_fail before delete on PJ_CK for each row execute function yytest_fail()");
    auto w = window();
    query(*w);
    select(*w, QStringLiteral("CK1"), 4);
    // Taken after the first query, so that exactly one more run can be expected after the failure.
    const int runs = w->QueryRuns();
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    {
        yytest::ModalScript modals;
        modals.on("Fzhcx_hcdj", [](QDialog* d) { yytest::click(d, "Button1"); });
        QTest::keyClick(w.get(), Qt::Key_F5);
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("yytest")));
    EXPECT_EQ(w->QueryRuns(), runs + 1);
    EXPECT_TRUE(w->Query.Locate(QStringLiteral("id"), QStringLiteral("CK1")));
    // No archive row may outlive the failed reversal, as its writes stand or fall together.
    EXPECT_EQ(count("select count(*) from Del_pj"), 0);
}

// Reversing a receipt of 10 of which 4 remain, under each setting: refused, asked (No / Yes), or
// run without a question; never a box while the transaction is open.
struct Setting {
    const char* name;
    bool allowNegative;
    bool warn;
    // With no value, the test expects that no box comes up at all.
    std::optional<QMessageBox::StandardButton> answer; // the box expected and its answer
    const char* caption;
    bool reversed;
};

// Adds the parameter to the window fixture, so each setting runs with its own set-up and
// tear-down.
class ShortageMatrix : public HistoryWindow, public ::testing::WithParamInterface<Setting> {};

TEST_P(ShortageMatrix, RefuseAskOrProceed)
{
    const Setting& s = GetParam();
    receipt(QStringLiteral("RK1"), {{"A1", "10", "3"}}, "30");
    // Sells 6 of the 10 received, so 4 remain when the receipt of 10 is to be taken back.
    sale(QStringLiteral("CK1"), {{"A1", "6", "5"}}, "30", "30");
    // Set only after both documents are posted, so the settings apply to the reversal alone.
    AllowNegativeStock = s.allowNegative;
    WarnStockShortage = s.warn;
    auto w = window();
    query(*w);
    select(*w, QStringLiteral("RK1"), 2);
    yytest::MsgBoxScript boxes;
    NoBoxInTransaction guard;
    if (s.answer) boxes.answer(*s.answer);
    {
        yytest::ModalScript modals;
        // The confirmation is accepted under every setting, so what differs comes from the
        // shortage check alone.
        modals.on("Fzhcx_hcdj", [](QDialog* d) { yytest::click(d, "Button1"); });
        QTest::keyClick(w.get(), Qt::Key_F5);
    }
    if (s.answer) {
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QString::fromUtf8(s.caption));
        // The box must name the goods, the 4 in stock and the 10 to be taken out; the text before
        // that line is left open.
        EXPECT_TRUE(boxes.shown()[0].text.endsWith(QStringLiteral("\r商品编码：A1  库存数量：4  进货数量：10\r")))
            << boxes.shown()[0].text.toStdString();
    } else {
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    EXPECT_EQ(count("select count(*) from PJ_RK where id = 'RK1'"), s.reversed ? 0 : 1);
    // A reversal that goes through leaves 4 − 10 = −6; one refused or answered with No leaves the
    // 4.
    EXPECT_EQ(stockOf("A1"), s.reversed ? C("-6") : C("4"));
}

// Where negative stock is not allowed, the warning setting changes nothing: both cases are refused
// with the same caption. Where it is allowed, that setting decides between asking and running at
// once.
INSTANTIATE_TEST_SUITE_P(
    Settings, ShortageMatrix,
    ::testing::Values(Setting{"Refused", false, true, QMessageBox::Ok, "系统信息", false},
                      Setting{"RefusedWithoutWarning", false, false, QMessageBox::Ok, "系统信息", false},
                      Setting{"AskedNo", true, true, QMessageBox::No, "系统提示", false},
                      Setting{"AskedYes", true, true, QMessageBox::Yes, "系统提示", true},
                      Setting{"NotAsked", true, false, std::nullopt, "", true}),
    [](const ::testing::TestParamInfo<Setting>& i) { return std::string(i.param.name); });

} // namespace
} // namespace redtest
