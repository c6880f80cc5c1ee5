// The sales document query driven as the operator does: its four views over sales, returns and
// counter sales, the filters and the customer-or-member lookup, viewing a document, and the
// reversal flow with its rights and refusals.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/TF_S_XS_TH.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/sales/query/SalesFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace salestest {
namespace {

// Four window tests share one fixture that seeds a sale, a return against it and a counter sale,
// all stamped today, so every expected figure comes from those three documents. A test opens the
// window after seeding, moves its queries and grids together, and works buttons, keys and combo
// signals by object name. Message boxes and modal dialogs block their caller, so their answers are
// scripted before the click that raises them. Printing ends in a stand-alone dispatcher that keeps
// the document names for comparison.
class DocumentCatcher : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        // The kind and the number are joined, as in XT:XT1, so one comparison shows both that the
        // right document was asked for and that it was taken for the right kind. The print mode is
        // not kept.
        documents << kind + QLatin1Char(':') + id;
        return PrintResult::Printed;
    }
    // Sheets, labels and the report designer report success without leaving a trace, so the
    // documents list holds document requests alone.
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
    QStringList documents;
};

// The goods behind the expected sums: F1 is sold 4 at 10 on CK1, returned 1 at 10 on XT1 and sold
// 1 at 12 over the counter; B1 is sold 2 at 20 on CK1. Changing a quantity or price in SetUp
// changes the totals in the first test.
class SalesQueryWindow : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        UserWareList = {kW};
        // The category names are joined to goods through Child_Num: B1 is given Z9 just below and
        // so falls under 中药, which keeps its 2 pieces out of the 西药 figures that the first test
        // reads for F1.
        exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('00000001', 'A1', '西药'),"
                            " ('00000001', 'Z9', '中药')"));
        exec(QStringLiteral("update PartBasic set P_Specifications = 'Z9', P_Tm = '69001' where P_ID = 'B1'"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('1', '王芳', 0)"));
        // Both phone numbers contain 13 and only M_State tells the members apart, so a lookup by
        // 13 has a single hit only while the stopped member is left out.
        exec(QStringLiteral("insert into Member (M_ID, M_Name, M_NameShort, M_State, M_Tel) values"
                            " ('M01', '张会员', 'zhy', 0, '139'), ('M02', '停卡者', 'tkz', 1, '138')"));
        sale(QStringLiteral("CK1"), {{"F1", "4", "10"}, {"B1", "2", "20", QStringLiteral("P1"), lotB1}}, "80");
        salesReturn(QStringLiteral("XT1"), {{"F1", "1", "10"}}, "10", "10", QStringLiteral("CK1"));
        // The counter sale is written as a movement of kind 4 with a header of kind 1, the same
        // kinds as an ordinary sale; the LS number is what sets it apart. It gets the member's
        // name below, so that the lookup by member has a document to find.
        movement(QStringLiteral("LS20261215-0001"), 4, QStringLiteral("F1"), QStringLiteral("1"), "12", QStringLiteral("0"));
        header(QStringLiteral("LS20261215-0001"), 1, "12", "12");
        exec(QStringLiteral("update PJ_CK set C_Name = '张会员' where id like 'LS%'"));
        // All today: the sale first, then the return, then the counter sale.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Headers and movements get the same stamps, so the document views and the goods views
        // agree on the period. The distinct hours, 09, 10 and 11, make newest first a definite
        // order: LS, XT1, CK1. The rows of RK0 keep their own date.
        for (const char* table : {"PJ_CK", "StockChange"})
            exec(QStringLiteral("update %1 set Date_Time = :v0 || case when id = 'CK1' then ' 09:00:00'"
                                " when id = 'XT1' then ' 10:00:00' else ' 11:00:00' end where id <> 'RK0'")
                     .arg(QLatin1String(table)),
                 {today});
        // The dispatcher is global state, so the previous one is kept and put back in TearDown;
        // otherwise later tests would print through a destroyed member of this fixture.
        m_previous = SetPrintDispatch(&printer);
    }
    // Undoes SetUp in reverse, the base fixture last. The tests hold their window in a local
    // variable, so it is already gone when the data module is released here.
    void TearDown() override
    {
        SetPrintDispatch(m_previous);
        m_dm.reset();
        SalesTest::TearDown();
    }
    std::unique_ptr<TF_S_XS_TH> window()
    {
        return yytest::showWindow<TF_S_XS_TH>();
    }
    // Puts the query and the grid on the same document. RecNo counts from 1 and source rows from
    // 0, hence the minus one. A failed ASSERT leaves only this helper, not the calling test, which
    // then goes on with the old row.
    static void select(TF_S_XS_TH& w, const QString& id)
    {
        ASSERT_TRUE(w.Query.Locate(QStringLiteral("id"), id));
        w.Page(0).grid->SetCurrentSourceRow(w.Query.RecNo() - 1);
    }

    DocumentCatcher printer;
    yytest::MsgBoxScript boxes;

private:
    // The application's home points into this directory for the length of a test, and
    // QTemporaryDir removes it with the fixture.
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
    PrintDispatch* m_previous = nullptr;
};

TEST_F(SalesQueryWindow, RegisteredAndShowsTodaysDocumentsInFourViews)
{
    Nav::RegisterSalesWindows();
    ASSERT_TRUE(Nav::IsWindowRegistered(QStringLiteral("TF_S_XS_TH")));
    auto w = window();
    EXPECT_EQ(w->objectName(), QStringLiteral("F_S_XS_TH"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售及退货查询"));
    auto* pages = yytest::child<QTabWidget>(w.get(), "PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("销退货单查询"));
    EXPECT_EQ(pages->tabText(3), QStringLiteral("销售分类查询"));

    // Newest first, counter sales among them; a return's lines as absolute values.
    EXPECT_EQ(column(w->Query, "id"),
              (QStringList{QStringLiteral("LS20261215-0001"), QStringLiteral("XT1"), QStringLiteral("CK1")}));
    select(*w, QStringLiteral("XT1"));
    // Nothing is owed on XT1, because the return of 10 was paid out in full; CK1 below also gives
    // 0, with 80 received on a total of 80.
    EXPECT_EQ(w->Query.FieldByName("qk").AsCurrency(), C("0"));
    TMyADOQuery& lines = *w->Page(0).detailQuery;
    EXPECT_EQ(column(lines, "sl"), QStringList{QStringLiteral("1.0000")});
    lines.First();
    EXPECT_EQ(lines.FieldByName("zje").AsCurrency(), C("10"));
    select(*w, QStringLiteral("CK1"));
    EXPECT_EQ(column(lines, "P_ID"), (QStringList{QStringLiteral("F1"), QStringLiteral("B1")}));
    EXPECT_EQ(w->Query.FieldByName("qk").AsCurrency(), C("0"));
    // The profit is the total of 80 less the cost stored on the posted header. The cost is read
    // back instead of written here, so the check does not depend on the purchase prices of the
    // lots.
    EXPECT_EQ(w->Query.FieldByName("lr").AsCurrency(),
              C("80") - money(QStringLiteral("select XS_CB from PJ_CK where id = 'CK1'")));

    // The summary nets returns; the categories wait until shown and split sales from returns.
    TMyADOQuery& summary = *w->Page(TF_S_XS_TH::Summary).query;
    ASSERT_TRUE(summary.Locate(QStringLiteral("P_ID"), QStringLiteral("F1")));
    EXPECT_EQ(summary.FieldByName("xssl").AsCurrency(), C("4")); // 4 + 1 counter − 1 returned
    // 4 at 10 plus 1 at 12 less 1 at 10: 40 + 12 - 10 = 42.
    EXPECT_EQ(summary.FieldByName("xsje").AsCurrency(), C("42"));
    // One row for each movement: two lines of CK1, one of XT1 and one of the counter sale.
    EXPECT_EQ(w->Page(TF_S_XS_TH::Lines).query->RecordCount(), 4);
    EXPECT_FALSE(w->Page(TF_S_XS_TH::Categories).query->Active());
    w->ShowPage(TF_S_XS_TH::Categories);
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    TMyADOQuery& cats = *w->Page(TF_S_XS_TH::Categories).query;
    ASSERT_TRUE(cats.Locate(QStringLiteral("splx"), QStringLiteral("西药")));
    // Sales are counted before returns here, 4 + 1 = 5, with the 1 returned in its own column; zsl
    // and zje then net them to 4 and 42, the same as the summary's figures for F1.
    EXPECT_EQ(cats.FieldByName("xssl").AsCurrency(), C("5"));
    EXPECT_EQ(cats.FieldByName("thsl").AsCurrency(), C("1"));
    EXPECT_EQ(cats.FieldByName("thje").AsCurrency(), C("10"));
    EXPECT_EQ(cats.FieldByName("zsl").AsCurrency(), C("4"));
    EXPECT_EQ(cats.FieldByName("zje").AsCurrency(), C("42"));

    // The category narrows the goods views only and is off on the documents; so are the reversals
    // off on the goods views.
    auto* category = yytest::child<QLineEdit>(w.get(), "AdvEditBtn1");
    EXPECT_EQ(category->text(), QStringLiteral("商品类型")) << "before a category is chosen";
    auto* unpost = yytest::child<QAbstractButton>(w.get(), "SpeedButton5");
    EXPECT_TRUE(category->isEnabled());
    EXPECT_FALSE(unpost->isEnabled());
    w->ShowPage(0);
    EXPECT_FALSE(category->isEnabled());
    EXPECT_TRUE(unpost->isEnabled());

    // 查看单据 previews the document of its kind, from the documents and from the lines.
    select(*w, QStringLiteral("XT1"));
    yytest::trigger(*w, "SpeedButton3");
    w->ShowPage(TF_S_XS_TH::Lines);
    ASSERT_TRUE(w->Page(TF_S_XS_TH::Lines).query->Locate(QStringLiteral("id"), QStringLiteral("CK1")));
    // The lines grid has to follow its query just as in select(), which serves only the documents
    // page.
    w->Page(TF_S_XS_TH::Lines).grid->SetCurrentSourceRow(w->Page(TF_S_XS_TH::Lines).query->RecNo() - 1);
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_EQ(printer.documents, (QStringList{QStringLiteral("XT:XT1"), QStringLiteral("CK:CK1")}));
}

TEST_F(SalesQueryWindow, FiltersAndTheCustomerOrMemberLookup)
{
    auto w = window();
    // "销售单据": documents of kind 1, movements of kind 4; "退货单据": kind 2 and 5.
    auto* kind = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    kind->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice, so the test emits it to stand for the operator picking the entry.
    emit kind->activated(1);
    EXPECT_EQ(column(w->Query, "id"), (QStringList{QStringLiteral("LS20261215-0001"), QStringLiteral("CK1")}));
    EXPECT_FALSE(column(*w->Page(TF_S_XS_TH::Lines).query, "Zt").contains(QStringLiteral("5")));
    kind->setCurrentIndex(2);
    emit kind->activated(2);
    EXPECT_EQ(column(w->Query, "id"), QStringList{QStringLiteral("XT1")});
    EXPECT_EQ(column(*w->Page(TF_S_XS_TH::Lines).query, "Zt"), QStringList{QStringLiteral("5")});
    // Back to all kinds before searching: the B1 line expected next is a movement of kind 4, which
    // the returns filter would hide.
    kind->setCurrentIndex(0);

    // A barcode finds the goods' movements, not documents; a number finds both.
    auto* search = yytest::child<QLineEdit>(w.get(), "AdvEdit1");
    // Only the beginning of B1's barcode 69001 is typed, so this also covers matching on part of a
    // code.
    yytest::typeText(search, QStringLiteral("6900"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(column(*w->Page(TF_S_XS_TH::Lines).query, "P_ID"), QStringList{QStringLiteral("B1")});
    EXPECT_EQ(w->Query.RecordCount(), 0);
    search->clear();
    yytest::typeText(search, QStringLiteral("LS2026"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(w->Query.RecordCount(), 1);
    EXPECT_EQ(w->Page(TF_S_XS_TH::Lines).query->RecordCount(), 1);
    // Emptied before the lookup is tried: with LS2026 left in, the counter sale would be the only
    // result even if the name did not narrow anything.
    search->clear();

    // The lookup lists active customers and members; one hit is taken and narrows by name.
    auto* party = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    party->setFocus();
    // This is the short name of member M01. As the only hit it is replaced by the full name, which
    // the counter sale carries, while CK1 was sold to 仁和诊所 and drops out.
    yytest::typeText(party, QStringLiteral("zhy"));
    QTest::keyClick(party, Qt::Key_Return);
    EXPECT_EQ(party->text(), QStringLiteral("张会员"));
    EXPECT_EQ(column(w->Query, "id"), QStringList{QStringLiteral("LS20261215-0001")});
    party->clear();
    yytest::typeText(party, QStringLiteral("13"));
    QTest::keyClick(party, Qt::Key_Return);
    EXPECT_EQ(party->text(), QStringLiteral("张会员")) << "the stopped member is not offered";
}

// Counter sales are refused before any dialog; a deletion needs a reason; un-posting goes through
// its dialog; without the right the permission box comes and nothing else.
TEST_F(SalesQueryWindow, ReversalFlow)
{
    auto w = window();
    select(*w, QStringLiteral("LS20261215-0001"));
    // One answer for each refusal, queued before the clicks. The count of 2 below then shows that
    // neither action raised a second box.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    yytest::trigger(*w, "SpeedButton5");
    yytest::trigger(*w, "SpeedButton6");
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("前台销售的单据不能反结账！"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("前台单据不能删除，请在前台端直接退货！"));

    select(*w, QStringLiteral("XT1"));
    {
        yytest::ModalScript modals;
        // The handler runs while the dialog is open. The first click, without a reason, must use
        // up one answer and leave the dialog standing; the second answer is queued before the next
        // click because the completion box follows from it.
        modals.on("F_Delete_dj", [this](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("XT1"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("仁和诊所"));
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("Button1"));
            boxes.answer(QMessageBox::Ok);
            ok->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(boxes.texts().last(), QStringLiteral("请输入删除原因！"));
            d->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("退错了"));
            boxes.answer(QMessageBox::Ok);
            ok->click();
        });
        yytest::trigger(*w, "SpeedButton6");
    }
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("删除单据完成！"));
    EXPECT_EQ(column(w->Query, "id"), (QStringList{QStringLiteral("LS20261215-0001"), QStringLiteral("CK1")}));
    // The logged total is -10 because a return is stored with a negative sign, although the window
    // shows its lines as absolute values.
    EXPECT_EQ(lastLog(), QStringLiteral("删除单据：单号[XT1],单据总额-10元,删除原因：退错了"));

    // The order matters: a sale with a return against it is refused, so CK1 can be un-posted only
    // now that XT1 has been deleted.
    select(*w, QStringLiteral("CK1"));
    {
        yytest::ModalScript modals;
        modals.on("F_wx_fjz", [](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("客户名称："));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("仁和诊所"));
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        boxes.answer(QMessageBox::Ok);
        yytest::trigger(*w, "SpeedButton5");
    }
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("反结账完成！"));
    // Both lines of CK1, F1 and B1, come back as pending sale rows, and their remark names the
    // document they came from.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TempSheet where Zt = 4 and dj_bz = '反结帐单据:CK1'")), 2);
    EXPECT_EQ(w->Query.RecordCount(), 1);

    // Without right 21 (删除单据) only the permission box.
    UserRights[3] = QString(20, QLatin1Char('1')) + QLatin1Char('0');
    CurrentUserName = QStringLiteral("张三");
    yytest::ModalScript modals;
    modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
    // The counter sale is chosen on purpose: with the right, deleting it would raise the refusal
    // box seen above. An unchanged box count therefore shows that the right is checked before the
    // kind of document.
    select(*w, QStringLiteral("LS20261215-0001"));
    const int shown = int(boxes.shown().size());
    yytest::trigger(*w, "SpeedButton6");
    EXPECT_EQ(int(boxes.shown().size()), shown);
}

// The entries of a grid's context menu, as the operator sees them.
QStringList menuOf(DataGrid* grid)
{
    QStringList out;
    // The timer is set before the menu is requested, because an open menu runs its own event loop
    // and holds up the emit below. The timer fires inside that loop, copies the entries and closes
    // the menu, so the list is filled when the emit returns. Without a popup the result is empty.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) out << a->text();
        menu->close();
    });
    Q_EMIT grid->View()->customContextMenuRequested(QPoint(5, 5));
    return out;
}

// A period without documents: "打印" previews each view's empty grid under its title; "导出" asks
// for no file. The column chooser is offered on the documents, their lines, the summary and the
// flow, not on the classification.
TEST_F(SalesQueryWindow, AnEmptyPeriodPrintsEachViewsEmptyGridAndExportsNothing)
{
    auto w = window();
    EXPECT_TRUE(menuOf(w->Page(0).detail).contains(QStringLiteral("设置显示列")));
    // The seeded documents were all stamped today, so this day has none of them.
    w->SetDates(QDate(2001, 1, 1), QDate(2001, 1, 1));
    const char* titles[] = {"销售单据表", "销售汇总表", "销售流水表", "销售分类表"};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        w->ShowPage(page);
        // The query is run again on each page after it is shown, which the classification needs in
        // any case, as it stays closed until then.
        yytest::child<QAbstractButton>(w.get(), "BitBtn1")->click();
        ASSERT_EQ(w->Page(page).grid->RowCount(), 0);
        // The expected entries are the common ones followed by the page's own. For page 1 that is
        // 设置显示列, 导出, 打印 and then 查看该商品明细; page 3 has 导出 and 打印 alone. The order is compared too.
        EXPECT_EQ(menuOf(w->Page(page).grid),
                  (page == 3 ? QStringList{QStringLiteral("导    出"), QStringLiteral("打    印")}
                             : QStringList{QStringLiteral("设置显示列"), QStringLiteral("导    出"), QStringLiteral("打    印")}) +
                      QStringList(page == 0 ? QStringList{QStringLiteral("反 结 账"), QStringLiteral("删除单据"),
                                                          QStringLiteral("查看单据"), QStringLiteral("查看本单明细")}
                                  : page == 1 ? QStringList{QStringLiteral("查看该商品明细")}
                                  : page == 2 ? QStringList{QStringLiteral("查看单据")}
                                              : QStringList{}));
        yytest::ModalScript modals; // a save dialog coming up fails the test
        yytest::child<QAbstractButton>(w.get(), "SpeedButton10")->click();
        EXPECT_EQ(modals.pending(), 0);
        // Registered only after the export click, so that the export itself runs with no dialog
        // expected. The preview is modal, and the Escape in the handler is what lets the print
        // click below return.
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(titles[page]));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        yytest::child<QAbstractButton>(w.get(), "SpeedButton12")->click();
    }
}

} // namespace
} // namespace salestest
