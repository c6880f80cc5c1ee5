// The payables window: the statement per supplier with its one balance, the ledger with its
// document filter and goods lines, the reconciliation tick, the payment history, and 付款 opening
// the payment sheet behind its right.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "core/accounts/PartyAccounts.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/PurchasingWindows.h"
#include "purchasing/TF_FK.h"
#include "purchasing/TF_FK_FKD.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::C;

class DocumentCatcher : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        documents << kind + QLatin1Char(':') + id;
        return PrintResult::Printed;
    }
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
    QStringList documents;
};

class Payables : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("张三");
        exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('1', '李四', 0),"
             " ('2', '王五', 0)");
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Stop) values ('S1', '供货商甲', 0),"
             " ('S2', '供货商乙', 0)");
        // Supplier 甲: receipts open 300 and 200, one settled by a prepayment deduction of 20, a return
        // of 100 not settled and a payment that left 50 unallocated; 乙: an old receipt.
        exec("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, YH_je, yfk_je, Dj_zt,"
             " Personnel_Name, sm, bz) values"
             " ('RK1', :v0 || ' 09:00:00', 'S1', '供货商甲', 300, 0, 0, 0, 1, '李四', '', '首批'),"
             " ('RK2', :v0 || ' 10:00:00', 'S1', '供货商甲', 250, 40, 10, 0, 1, '李四', '', ''),"
             " ('RK3', :v0 || ' 11:00:00', 'S1', '供货商甲', 100, 80, 0, 20, 1, '王五', '', ''),"
             " ('CT1', :v0 || ' 12:00:00', 'S1', '供货商甲', -100, 0, 0, 0, 2, '李四', '', ''),"
             " ('FK1', :v0 || ' 13:00:00', 'S1', '供货商甲', 0, 50, 0, 0, 3, '李四', '付款', ''),"
             " ('RK9', '2025-03-01 09:00:00', 'S2', '供货商乙', 40, 0, 0, 0, 1, '王五', '', '')",
             {today()});
        exec("insert into GhsFk (Fk_ID, Date_Time, Fk_je, Yh_je, Settlement, FkTo_ID, zt, Provide_id, Provide_Name)"
             " values ('FK0', '2026-01-01 08:00:00', 40, 10, '现金', 'RK2', 3, 'S1', '供货商甲'),"
             " ('FK1', :v0 || ' 13:00:00', 50, 0, '现金', 'FK1', 3, 'S1', '供货商甲')",
             {today()});
        exec("insert into PartBasic (P_ID, P_Name) values ('G1', '阿莫西林')");
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Date_Time, DW_ID, DW_Name, Personnel_Name)"
             " values ('RK1', 2, '商品进货', 'G1', '总仓', 3, 100, :v0 || ' 09:00:00', 'S1', '供货商甲', '李四'),"
             " ('CT1', 3, '商品退货', 'G1', '总仓', 2.5, -40, :v0 || ' 12:00:00', 'S1', '供货商甲', '李四')",
             {today()});
        m_previous = SetPrintDispatch(&printer);
    }
    void TearDown() override
    {
        SetPrintDispatch(m_previous);
        SessionTest::TearDown();
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    std::unique_ptr<TF_FK> window() { return yytest::showWindow<TF_FK>(); }
    // A key pressed in the window, which is the active one again after a dialog.
    static void key(QWidget& w, Qt::Key k)
    {
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
        QTest::keyClick(&w, k);
    }
    static void select(TMyADOQuery& q, DataGrid* grid, const char* field, const QVariant& value)
    {
        ASSERT_TRUE(q.Locate(QLatin1String(field), value));
        grid->SetCurrentSourceRow(q.RecNo() - 1);
    }

    DocumentCatcher printer;
    yytest::MsgBoxScript boxes;

private:
    PrintDispatch* m_previous = nullptr;
};

// The statement: open 500, prepaid 150 (the return and the unallocated payment), the deduction of
// 20 added back: 应付余额 = 500 − 150 + 20 = 370 = Σ(YF − SF − YH), the balance the payment sheet
// shows. The period and the employee narrow it unless every account is asked for.
TEST_F(Payables, StatementAndItsOneBalance)
{
    struct Case {
        const char* name;
        bool allTime;
        const char* employee;
        QStringList suppliers;
        const char* qk;
        const char* t_yf;
        const char* yfk;
        const char* je;
    };
    const Case cases[] = {
        {"today", false, "", {"S1"}, "500", "150", "20", "370"},
        {"today, 王五's documents", false, "王五", {"S1"}, "0", "0", "20", "20"},
        {"all time, whoever handled them", true, "王五", {"S1", "S2"}, "500", "150", "20", "370"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts::AccountsFilter f;
        f.from = f.to = QDate::currentDate();
        f.employee = QString::fromUtf8(c.employee);
        TMyADOQuery q;
        accounts::PrepareStatement(accounts::Side::Supplier, f, c.allTime, false, q);
        q.Open();
        EXPECT_EQ(yytest::column(q, "Provide_id"), c.suppliers);
        ASSERT_TRUE(q.Locate(QStringLiteral("Provide_id"), QStringLiteral("S1")));
        EXPECT_EQ(q.FieldByName("qk").AsCurrency(), C(c.qk));
        EXPECT_EQ(q.FieldByName("t_yf").AsCurrency(), C(c.t_yf));
        EXPECT_EQ(q.FieldByName("yfk").AsCurrency(), C(c.yfk));
        EXPECT_EQ(q.FieldByName("je").AsCurrency(), C(c.je));
    }
    TF_FK_FKD sheet;
    sheet.SelectSupplier(QStringLiteral("S1"));
    EXPECT_EQ(sheet.BalanceLabel->text(), QStringLiteral("我方欠款："));
    EXPECT_EQ(sheet.BalanceValue->text(), QStringLiteral("370.00"));
}

TEST_F(Payables, RegisteredWithFourViewsAndTheSuppliersDocuments)
{
    Nav::RegisterPurchasingWindows();
    ASSERT_NE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_FK")), nullptr);
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("付款账务"));
    auto* pages = yytest::child<QTabWidget>(w.get(), "PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("应付款统计"));
    EXPECT_EQ(pages->tabText(3), QStringLiteral("应付款对账"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("  F2-付款 F3-导出 F4-打印 F5-查看单据 Esc-退出"));
    auto* staff = yytest::child<QComboBox>(w.get(), "AdvComboBox4");
    staff->setFocus();
    QTest::keyClick(staff, Qt::Key_Return);
    EXPECT_TRUE(yytest::child<QLineEdit>(w.get(), "AdvEditBtn2")->hasFocus()) << "Enter moves on to the supplier";

    // Today's statement and the supplier's documents of the period, newest first.
    EXPECT_EQ(yytest::column(w->Query, "Provide_id"), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(yytest::column(w->PartyQuery, "id"), (QStringList{"FK1", "CT1", "RK3", "RK2", "RK1"}));
    w->PartyQuery.First();
    EXPECT_EQ(w->PartyQuery.FieldByName("yf").AsCurrency(), C("50"));
    const QString day = today();
    EXPECT_EQ(w->PartyCaption->text(), QStringLiteral("供货商名称：供货商甲  查询时间：%1至%1").arg(day));

    // 显示所有账务: every date, and the caption says so.
    w->CheckBox1->click();
    EXPECT_EQ(yytest::column(w->Query, "Provide_id"), (QStringList{"S1", "S2"}));
    EXPECT_EQ(w->PartyCaption->text(), QStringLiteral("供货商名称：供货商甲  查询时间：所有时间"));
    select(w->Query, w->Grid, "Provide_id", QStringLiteral("S2"));
    EXPECT_EQ(yytest::column(w->PartyQuery, "id"), QStringList{QStringLiteral("RK9")});

    // 查看付款单明细: the supplier into the filter, its payment list shown.
    w->ShowPartyOn(TF_FK::DocumentList);
    EXPECT_EQ(w->PartyFilter(), QStringLiteral("供货商乙"));
    EXPECT_EQ(w->CurrentPage(), int(TF_FK::DocumentList));
    EXPECT_EQ(w->Page(TF_FK::DocumentList).query->RecordCount(), 0) << "RK9 is not of today";
}

// The ledger's filter shows one kind with its open amount signed; "所有单据" brings the whole list
// back at once. A payment has no goods and no payment history.
TEST_F(Payables, LedgerFilterLinesAndHistory)
{
    auto w = window();
    w->ShowPage(TF_FK::Ledger);
    TMyADOQuery& ledger = *w->Page(TF_FK::Ledger).query;
    DataGrid* grid = w->Page(TF_FK::Ledger).grid;
    EXPECT_EQ(ledger.RecordCount(), 5);

    w->FilterLedger(2);
    EXPECT_EQ(yytest::column(ledger, "id"), QStringList{QStringLiteral("CT1")});
    ledger.First();
    EXPECT_EQ(ledger.FieldByName("qk").AsCurrency(), C("-100"));
    EXPECT_TRUE(ledger.FieldByName("yf").IsNull());
    EXPECT_EQ(yytest::column(w->LinesQuery, "sl"), QStringList{QStringLiteral("40.0000")});
    w->FilterLedger(0);
    EXPECT_EQ(ledger.RecordCount(), 5);
    ASSERT_TRUE(ledger.Locate(QStringLiteral("id"), QStringLiteral("CT1")));
    EXPECT_EQ(ledger.FieldByName("qk").AsCurrency(), C("0"));
    EXPECT_EQ(ledger.FieldByName("yf").AsCurrency(), C("100"));

    // A payment: no lines, no history.
    select(ledger, grid, "id", QStringLiteral("FK1"));
    EXPECT_EQ(w->LinesNumber->text(), QStringLiteral("FK1"));
    EXPECT_FALSE(w->LinesQuery.Active());
    EXPECT_FALSE(w->ProcedureEnabled());
    w->ProcedureClick(); // nothing opens

    // A receipt: its lines and its history; 查看单据 there reprints the payment.
    select(ledger, grid, "id", QStringLiteral("RK1"));
    ASSERT_EQ(w->LinesQuery.RecordCount(), 1);
    EXPECT_EQ(w->LinesQuery.FieldByName("zje").AsCurrency(), C("300"));
    select(ledger, grid, "id", QStringLiteral("RK2"));
    {
        yytest::ModalScript modals;
        modals.on("F_FK_Procedure", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("付款过程"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("OpenValue"))->text(), QStringLiteral("200.00"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("DiscountValue"))->text(), QStringLiteral("10.00"));
            auto* rows = d->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
            ASSERT_EQ(rows->RowCount(), 1);
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w->ProcedureClick();
    }
    EXPECT_EQ(printer.documents, QStringList{QStringLiteral("FK:FK0")});

    // 查看单据 (F5) by the document's kind.
    select(ledger, grid, "id", QStringLiteral("CT1"));
    key(*w, Qt::Key_F5);
    EXPECT_EQ(printer.documents.last(), QStringLiteral("CT:CT1"));

    // A new 查询 drops the filter.
    w->FilterLedger(1);
    EXPECT_EQ(ledger.RecordCount(), 3);
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    EXPECT_EQ(ledger.RecordCount(), 5);
}

TEST_F(Payables, ReconciliationTickIsWrittenAndTheRowKept)
{
    auto w = window();
    w->ShowPage(TF_FK::Reconciliation);
    auto& page = w->Page(TF_FK::Reconciliation);
    EXPECT_EQ(yytest::column(*page.query, "id"), (QStringList{"CT1", "RK1"}));
    const int col = page.grid->ColumnOfField(QStringLiteral("Compare_ZW"));
    for (bool tick : {true, false, true}) {
        ASSERT_TRUE(page.grid->Model()->setData(page.grid->Model()->index(1, col), tick ? Qt::Checked : Qt::Unchecked,
                                                Qt::CheckStateRole));
        EXPECT_EQ(scalar("select Compare_ZW from StockChange where id = 'RK1'").toInt(), tick ? 1 : 0);
        EXPECT_EQ(page.grid->CurrentSourceRow(), 1);
    }
    EXPECT_EQ(scalar("select coalesce(Compare_ZW, 0) from StockChange where id = 'CT1'").toInt(), 0);
    // 查看单据 by the movement's kind.
    page.grid->SetCurrentSourceRow(0);
    w->ViewDocumentClick();
    EXPECT_EQ(printer.documents, QStringList{QStringLiteral("CT:CT1")});
}

// 付款: the right first (even with nothing listed), nothing on an empty view, else the payment sheet
// for the supplier of the current row (of the reconciliation: its DW_ID).
TEST_F(Payables, PaymentOpensTheSheetBehindItsRight)
{
    auto w = window();
    UserRights[2] = QStringLiteral("111111011");
    w->ShowPage(TF_FK::DocumentList);
    auto* party = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    party->setText(QStringLiteral("无此供货商"));
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    {
        yytest::ModalScript modals;
        modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
        key(*w, Qt::Key_F2);
    }
    UserRights[2].clear();
    key(*w, Qt::Key_F2); // nothing listed: no sheet

    party->clear();
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    w->ShowPage(TF_FK::Reconciliation);
    const int runs = w->QueryRuns();
    {
        yytest::ModalScript modals;
        modals.on("F_FK_FKD", [](QDialog* d) {
            auto* sheet = qobject_cast<TF_FK_FKD*>(d);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->SupplierId(), QStringLiteral("S1"));
            EXPECT_EQ(sheet->AdvEdit1->text(), QStringLiteral("供货商甲"));
            EXPECT_EQ(sheet->Allocation().Documents().size(), 2);
            d->reject();
        });
        key(*w, Qt::Key_F2);
    }
    EXPECT_EQ(w->QueryRuns(), runs) << "a cancelled sheet runs nothing again";
    {
        // A sheet that closes with OK (its payment saved): the query runs again.
        yytest::ModalScript modals;
        modals.on("F_FK_FKD", [](QDialog* d) { d->accept(); });
        key(*w, Qt::Key_F2);
    }
    EXPECT_GT(w->QueryRuns(), runs);
}

// The window's own bar and keys: captions and hints, the explanation, "更多查询" and its periods
// ("所有" takes every date), the supplier lookup by its button (its columns, 选中 and 取消).
TEST_F(Payables, ToolBarPeriodsAndTheSupplierLookupByItsButton)
{
    auto w = window();
    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const Tool& t : {Tool{"SpeedButton1", "付款", "快捷键是：F2"}, Tool{"SpeedButton10", "导出", "快捷键是：F3"},
                          Tool{"SpeedButton12", "打印", "快捷键是：F4"}, Tool{"SpeedButton3", "查看单据", "快捷键是：F5"},
                          Tool{"SpeedButton7", "退出", "快捷键是：Esc"}}) {
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(t.name));
        ASSERT_NE(b, nullptr) << t.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(t.text)) << t.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint)) << t.name;
    }
    EXPECT_EQ(yytest::child<QLabel>(w.get(), "Label3")->text(),
              QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，与查询条件中的日期、经办人无关。"
                             "应付余额=欠款金额-我方预付+预付款扣除。"));
    EXPECT_EQ(yytest::child<QPushButton>(w.get(), "BitBtn1")->text(), QStringLiteral("查询"));

    // 更多查询: the six periods; 所有 lists 乙's old receipt too.
    QPushButton* more = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("更多查询")) more = b;
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->menu(), nullptr);
    QStringList periods;
    QAction* all = nullptr;
    for (QAction* a : more->menu()->actions()) {
        periods << a->text();
        if (a->text() == QStringLiteral("所有")) all = a;
    }
    EXPECT_EQ(periods, (QStringList{"今天", "昨天", "本周", "本月", "本年", "所有"}));
    ASSERT_NE(all, nullptr);
    all->trigger();
    EXPECT_EQ(yytest::column(w->Query, "Provide_id"), (QStringList{"S1", "S2"}));
    EXPECT_EQ(yytest::child<QDateEdit>(w.get(), "DateTimePicker1")->date(), QDate(2000, 1, 1));

    // The lookup by its button: the suppliers in use with their columns; 取消 hides it, 选中 takes
    // the row, runs the query and gives the focus back to the field.
    auto* field = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    QTest::mouseClick(yytest::child<QToolButton>(w.get(), "AdvEditBtn2Button"), Qt::LeftButton);
    auto* panel = yytest::child<QWidget>(w.get(), "Panel2");
    ASSERT_TRUE(panel->isVisible());
    QStringList titles;
    for (int c = 0; c < w->LookupGrid->Model()->columnCount(); ++c)
        titles << w->LookupGrid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"供货商编号", "供货商名称", "联系人", "联系电话", "联系地址", "默认供货商", "是否禁用", "备注"}));
    EXPECT_EQ(w->LookupGrid->RowCount(), 2);
    QTest::mouseClick(yytest::child<QPushButton>(w.get(), "BitBtn5"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    QTest::mouseClick(yytest::child<QToolButton>(w.get(), "AdvEditBtn2Button"), Qt::LeftButton);
    w->LookupGrid->SetCurrentSourceRow(yytest::column(w->LookupQuery, "Provide_id").indexOf(QStringLiteral("S2")));
    const int runs = w->QueryRuns();
    QTest::mouseClick(yytest::child<QPushButton>(w.get(), "BitBtn4"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("供货商乙"));
    EXPECT_GT(w->QueryRuns(), runs);
    EXPECT_EQ(yytest::column(w->Query, "Provide_id"), QStringList{QStringLiteral("S2")});
    EXPECT_TRUE(field->hasFocus());
}

// Each view's menu, a double click on the statement (the ledger of its supplier) and on the
// document list (the document), export with "导出完成！", print under each view's heading, Esc.
TEST_F(Payables, MenusDoubleClicksExportPrintAndEsc)
{
    auto w = window();
    using yytest::captions;
    const auto menuOf = [&](int page) {
        w->ShowPage(page);
        return captions(yytest::openContextMenu(w->Page(page).grid->View(), QPoint(5, 5)));
    };
    EXPECT_EQ(menuOf(TF_FK::Statement), (QStringList{"设置显示列", "", "导    出", "打    印", "查看单据", "查看应收账明细",
                                                     "查看付款单明细"}));
    EXPECT_EQ(menuOf(TF_FK::Ledger), (QStringList{"设置显示列", "导    出", "打    印", "查看单据", "付款过程", "单据过滤"}));
    EXPECT_EQ(menuOf(TF_FK::DocumentList), (QStringList{"设置显示列", "", "导    出", "打    印", "查看单据"}));
    EXPECT_EQ(menuOf(TF_FK::Reconciliation), (QStringList{"设置显示列", "", "导    出", "打    印", "查看单据"}));
    for (DataGrid* lower : {w->PartyGrid, w->LinesGrid})
        EXPECT_EQ(captions(yytest::openContextMenu(lower->View(), QPoint(5, 5))), QStringList{QStringLiteral("设置显示列")});

    // 查看付款单明细 from the statement's menu.
    w->ShowPage(TF_FK::Statement);
    yytest::openContextMenu(w->Grid->View(), QPoint(5, 5), QStringLiteral("查看付款单明细"));
    EXPECT_EQ(w->CurrentPage(), int(TF_FK::DocumentList));
    EXPECT_EQ(w->PartyFilter(), QStringLiteral("供货商甲"));

    // A double click on the statement: the ledger of its supplier.
    yytest::child<QLineEdit>(w.get(), "AdvEditBtn2")->clear();
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    w->ShowPage(TF_FK::Statement);
    QTableView* view = w->Grid->View();
    const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->CurrentPage(), int(TF_FK::Ledger));
    EXPECT_EQ(w->PartyFilter(), QStringLiteral("供货商甲"));

    // A double click on the document list: the document.
    w->ShowPage(TF_FK::DocumentList);
    DataGrid* list = w->Page(TF_FK::DocumentList).grid;
    const int row = yytest::column(*w->Page(TF_FK::DocumentList).query, "id").indexOf(QStringLiteral("RK2"));
    ASSERT_GE(row, 0);
    list->SetCurrentSourceRow(row);
    const QPoint cell = list->View()->visualRect(list->View()->currentIndex()).center();
    QTest::mouseDClick(list->View()->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(printer.documents, QStringList{QStringLiteral("RK:RK2")});

    // Export: the save dialog, the file, "导出完成！".
    QTemporaryDir dir;
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(dir.filePath(QStringLiteral("付款单")));
            static_cast<QDialog*>(dialog)->accept();
        });
        boxes.answer(QMessageBox::Ok);
        key(*w, Qt::Key_F3);
        EXPECT_EQ(modals.pending(), 0);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统信息"));
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("付款单.xls*")}, QDir::Files).isEmpty());

    // Print: each view under its heading.
    w->CheckBox1->click(); // every account, so every view has rows
    const char* headings[] = {"应付款统计", "应付款明细", "付款单明细", "应付款对账表"};
    for (int page = 0; page < 4; ++page) {
        w->ShowPage(page);
        yytest::ModalScript modals;
        QString title;
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            title = d->windowTitle();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        key(*w, Qt::Key_F4);
        EXPECT_EQ(title, QString::fromUtf8(headings[page])) << page;
    }

    key(*w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
