// The quotation windows driven as the operator drives them: the quotation's checks, save, print and
// next quotation; its conversion, which moves the lines to a repair order; the query with its
// filters and period, its conversion, which copies (twice: two orders); its three deletions with
// and without the right; and a quotation of service lines only taken into a repair order through
// the open dialog.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/partners/TF_SelectKh.h"
#include "core/dm/TDM.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairLinesPanel.h"
#include "repair/RepairWindows.h"
#include "repair/TF_wx_Quotations.h"
#include "repair/TF_wx_QuotationsCX.h"
#include "repair/TF_wx_wxd.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/repair/quotation/QuotationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

using quottest::M;

// Records print requests instead of carrying them out, so that a test can compare the document,
// number and mode a window asked for.
class QuotationPrints : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode mode, QWidget*) override
    {
        // A preview reads like "GJ:GJ-A:preview"; in the other modes the text ends with the
        // number.
        printed << kind + QLatin1Char(':') + id + (mode == PrintMode::Preview ? QStringLiteral(":preview") : QString());
        return PrintResult::Printed;
    }
    PrintResult PrintDocumentAs(const QString& kind, const QString& id, const QVariantMap& v, PrintMode mode,
                                QWidget* parent) override
    {
        values = v;
        // Goes through PrintDocument so that both kinds of request land in the same list. The
        // values are overwritten by each such call and belong to the latest one.
        return PrintDocument(kind, id, mode, parent);
    }
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Failed; }
    PrintResult OpenReportDesigner(const QString& report, QWidget*) override
    {
        designed << report;
        return PrintResult::Printed;
    }
    QStringList printed;
    QStringList designed;
    QVariantMap values; // set over the print's own values
};

// What a repair order window held when it came up.
struct OrderSeen {
    QString number;
    QString customer;
    QString linkman;
    QString handler;
    QString carNo;
    QString remark;
    int parts = 0;
    int services = 0;
    // Lines staged under the order's number, counted while its window is still open.
    int staged = 0;
};

// Adds what the windows need on top of the seeded data: a warehouse, a way of payment, the
// recording print dispatcher and the registered repair windows. Message boxes and modal dialogs
// are answered by scripts, which have to be set up before the action that opens them, because that
// action does not return until the box or dialog is closed.
class QuotationWindows : public quottest::QuotationTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(QuotationTest::SetUp());
        UserWareList = {QStringLiteral("总仓")};
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
        // The dispatcher is handed over as a pointer to a member of this fixture. TearDown resets
        // it to null so that no pointer to it remains once the fixture is destroyed.
        SetPrintDispatch(&m_prints);
        Nav::RegisterRepairWindows();
    }
    void TearDown() override
    {
        SetPrintDispatch(nullptr);
        Nav::WindowRegistry::Instance().Clear();
        QuotationTest::TearDown();
    }

    // Return in the picker's search box takes the customer found for the text. The script is
    // registered first because the picker opens and closes inside LookupCustomer.
    void pickCustomer(TF_wx_Quotations& w, const QString& text)
    {
        m_modal.on(QStringLiteral("F_SelectKh"), [](QWidget* d) {
            auto* picker = static_cast<TF_SelectKh*>(d);
            picker->AdvEdit1->setFocus();
            QTest::keyClick(picker->AdvEdit1, Qt::Key_Return);
        });
        w.LookupCustomer(text);
    }
    // The next repair order window: what it holds, then closed without its question.
    void expectOrder(OrderSeen& seen)
    {
        // The function runs later, when the order window comes up, and writes through the
        // reference, so seen has to live until then. The number is read before the staged lines
        // are counted, since the count goes by it.
        m_modal.on(QStringLiteral("F_wx_wxd"), [this, &seen](QWidget* d) {
            auto* o = static_cast<TF_wx_wxd*>(d);
            seen.number = o->Sheet().Number();
            seen.customer = o->CustomerId;
            seen.linkman = o->AdvEdit3->text();
            seen.handler = o->AdvComboBox2->currentText();
            seen.carNo = o->AdvComboBox5->currentText();
            seen.remark = o->Memo1->toPlainText();
            seen.parts = o->Lines->PartCount();
            seen.services = o->Lines->ServiceCount();
            seen.staged = staged(seen.number);
            o->CloseWithoutQuery();
        });
    }
    // Runs the action and demands exactly one message box with the given text. The answer is
    // queued beforehand because the box blocks inside act. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void expectBox(const QString& text, const std::function<void()>& act,
                   QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        boxes.answer(answer);
        const int before = int(boxes.shown().size());
        act();
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().last().text, text);
    }
    // Gives one entry per row as code, quantity, amount and kind, in the order of writing:
    // "P1|2.00|30.00|0" is a part, "R01|1.50|45.00|1" a service. A number with no rows gives an
    // empty text.
    QString quotationRows(const QString& id)
    {
        return scalar(QStringLiteral(
                          "select string_agg(concat_ws('|', P_ID, sl::numeric(10,2), zje::numeric(10,2), WX_ZT),"
                          " ',' order by Auto_ID) from Quotations where id = :v0"),
                      {id})
            .toString();
    }
    // Looks the box up by its object name and returns null when the window has none, so check the
    // result before using it.
    QComboBox* handlerBox(QWidget& w) { return w.findChild<QComboBox*>(QStringLiteral("AdvComboBox4")); }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript m_modal;
    QuotationPrints m_prints;
};

// Walks one window through a whole working day's cycle: the three refusals in their order, a save
// with print, the next empty quotation and leaving it with a line listed.
TEST_F(QuotationWindows, TheQuotationChecksSavesPrintsAndStartsTheNext)
{
    auto w = yytest::showWindow<TF_wx_Quotations>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("估价单"));
    const QString number = w->Sheet().Number();
    EXPECT_TRUE(number.startsWith(QStringLiteral("GJ") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    // The number is already assigned when the window opens, before anything is saved, which is why
    // lines can be staged under it below.
    EXPECT_TRUE(number.endsWith(QStringLiteral("-0001")));
    EXPECT_EQ(w->Lines->PartsGroup->title(), QStringLiteral("待换配件"));
    // ColumnOfField gives a negative index for a field the grid does not show, so these two lines
    // check that one column exists and another does not.
    EXPECT_GE(w->Lines->DBGridEh1->ColumnOfField(QStringLiteral("Replace_ZT")), 0);
    EXPECT_LT(w->Lines->DBGridEh2->ColumnOfField(QStringLiteral("Personnel_Name")), 0) << "no mechanic";
    EXPECT_FALSE(w->DateTimePicker2->isEnabled());
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("0.00"));

    // F5 saves. With no line, no customer and possibly no handler, only the complaint about the
    // lines comes; each later F5 has one thing more filled in and meets the next check.
    expectBox(QStringLiteral("请选择待换配件或维修项目！"), [&] { yytest::keyToFocus(Qt::Key_F5, w.get()); });
    part(number, "P1", "2", "15");
    service(number, "R01", "1.5", "30", "45");
    // The lines were inserted straight into the table, behind the window's back, so it has to read
    // them again before its amounts follow: 2 × 15 = 30 for parts and the fee of 45 for labour.
    w->Lines->Reload();
    EXPECT_EQ(w->PartsEdit->text(), QStringLiteral("30.00"));
    EXPECT_EQ(w->LabourEdit->text(), QStringLiteral("45.00"));
    expectBox(QStringLiteral("请选择客户！"), [&] { yytest::keyToFocus(Qt::Key_F5, w.get()); });

    pickCustomer(*w, QStringLiteral("张三"));
    EXPECT_EQ(w->CustomerId, QStringLiteral("K1"));
    // K1 was set up with C_Money -150, and the label names such a balance as the customer's
    // prepayment.
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("客户预付："));
    EXPECT_EQ(w->AdvComboBox5->currentText(), QStringLiteral("浙A1"));
    EXPECT_EQ(w->AdvEdit5->text(), QStringLiteral("朗逸"));
    // Clears whatever handler the window may have chosen by itself, so that the check for a
    // missing one can be reached.
    w->AdvComboBox2->setCurrentIndex(-1);
    expectBox(QStringLiteral("请选择经办人！"), [&] { yytest::keyToFocus(Qt::Key_F5, w.get()); });

    w->AdvComboBox2->setCurrentText(QStringLiteral("王五"));
    w->FaultEdit->setText(QStringLiteral("异响"));
    w->OtherEdit->setFocus();
    // Selecting the old text lets the typed 5 replace it instead of being inserted into it. Once
    // the box loses the focus, the total is 30 + 45 + 5 = 80.
    w->OtherEdit->selectAll();
    QTest::keyClicks(w->OtherEdit, QStringLiteral("5"));
    w->OtherEdit->clearFocus();
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("80.00"));
    // With both boxes ticked, one F5 saves, previews the print and moves on to a new quotation in
    // the same window.
    w->CheckBox1->setChecked(true);
    w->CheckBox2->setChecked(true);
    yytest::keyToFocus(Qt::Key_F5, w.get());

    EXPECT_EQ(quotationRows(number), QStringLiteral("P1|2.00|30.00|0,R01|1.50|45.00|1"));
    // On the service row both estimates are null, and concat_ws drops them. Its entry therefore
    // goes straight from the handler to the other charges of 5.00, while the part row shows 30.00,
    // 45.00 and 5.00.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(distinct concat_ws('|', C_ID, C_Name, Fault, Personnel_Name,"
                                    " PJ_je::numeric(10,2), WX_je::numeric(10,2), Other_je::numeric(10,2)), ';')"
                                    " from Quotations where id = :v0"),
                     {number})
                  .toString(),
              QStringLiteral("K1|张三|异响|王五|30.00|45.00|5.00;K1|张三|异响|王五|5.00"))
        << "the estimates on the part row only";
    // The print names the number just saved, not the one the window has moved on to.
    EXPECT_EQ(m_prints.printed, QStringList{QStringLiteral("GJ:") + number + QStringLiteral(":preview")});
    // Keep adding: the next quotation, empty, with the handler remembered.
    EXPECT_NE(w->Sheet().Number(), number);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->CustomerId.isEmpty());
    EXPECT_EQ(w->Lines->PartCount() + w->Lines->ServiceCount(), 0);
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->AdvComboBox2->currentText(), QStringLiteral("王五"));

    // Leaving with a part listed asks; "No" stays, "Yes" leaves and drops the lines.
    const QString next = w->Sheet().Number();
    // The window asks before closing because a line is listed. No has to keep both the window and
    // the line, as the second close below meets the same question again.
    part(next, "P2", "1", "100");
    w->Lines->Reload();
    expectBox(
        QStringLiteral("是否确认要退出估价单?"), [&] { w->close(); }, QMessageBox::No);
    EXPECT_TRUE(w->isVisible());
    expectBox(
        QStringLiteral("是否确认要退出估价单?"), [&] { w->close(); }, QMessageBox::Yes);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(staged(next), 0);

    // The designer of the quotation's template.
    TF_wx_Quotations d;
    // The window is not shown for this; the click works on an object that was only constructed.
    d.DesignSheetClick();
    EXPECT_EQ(m_prints.designed, QStringList{QStringLiteral("gjd")});
}

// The print after a save: the saved quotation, with the other charges and the total as the window
// shows them and the operator at the window.
TEST_F(QuotationWindows, TheSavedQuotationPrintsTheOperatorAndTheAmountsAsShown)
{
    // Set before the window opens and different from the handler 王五 chosen below, so that a print
    // showing the handler in place of the operator would be noticed.
    CurrentUserName = QStringLiteral("收银员甲");

    auto w = yytest::showWindow<TF_wx_Quotations>();
    const QString number = w->Sheet().Number();
    part(number, "P1", "2", "10");
    w->Lines->Reload();
    pickCustomer(*w, QStringLiteral("张三"));
    w->AdvComboBox2->setCurrentText(QStringLiteral("王五"));
    w->OtherEdit->setFocus();
    w->OtherEdit->selectAll();
    QTest::keyClicks(w->OtherEdit, QStringLiteral("5"));
    w->OtherEdit->clearFocus();
    w->CheckBox1->setChecked(true);
    w->CheckBox2->setChecked(true);
    yytest::keyToFocus(Qt::Key_F5, w.get());

    EXPECT_EQ(m_prints.printed, QStringList{QStringLiteral("GJ:") + number + QStringLiteral(":preview")});
    // The amounts are compared as formatted text: 5.00 for the other charges and 2 × 10 + 5 =
    // 25.00 for the total.
    EXPECT_EQ(m_prints.values.value(QStringLiteral("其它费用")).toString(), QStringLiteral("5.00"));
    EXPECT_EQ(m_prints.values.value(QStringLiteral("费用小写")).toString(), QStringLiteral("25.00"));
    EXPECT_EQ(m_prints.values.value(QStringLiteral("操作员")).toString(), QStringLiteral("收银员甲"));
}

// Nothing is saved beforehand: the conversion itself has to save the quotation, move its lines and
// open the order with the values from the window.
TEST_F(QuotationWindows, TheQuotationBecomesARepairOrderWithItsLines)
{
    auto w = yytest::showWindow<TF_wx_Quotations>();
    const QString number = w->Sheet().Number();
    part(number, "P1", "2", "15");
    service(number, "R01", "1", "30", "30");
    w->Lines->Reload();
    pickCustomer(*w, QStringLiteral("李四"));
    w->AdvComboBox2->setCurrentText(QStringLiteral("赵六"));
    // The customer's own contact is 李女士. Overwriting it shows that the order takes what stands in
    // the window and does not look the customer up again.
    w->AdvEdit3->setText(QStringLiteral("李经理"));
    w->AdvEdit12->setText(QStringLiteral("客户同意"));

    // Declined: nothing changes.
    expectBox(
        QStringLiteral("确认要生成维修单吗?"), [&] { w->MakeRepairOrderClick(); }, QMessageBox::No);
    EXPECT_EQ(rows(number), 0);
    EXPECT_EQ(staged(number), 2);

    // The order window opens and closes within the click, so its script must be in place before
    // the question is answered with Yes.
    OrderSeen seen;
    expectOrder(seen);
    expectBox(
        QStringLiteral("确认要生成维修单吗?"), [&] { w->MakeRepairOrderClick(); }, QMessageBox::Yes);
    EXPECT_TRUE(seen.number.startsWith(QStringLiteral("WX")));
    EXPECT_EQ(seen.customer, QStringLiteral("K2"));
    EXPECT_EQ(seen.linkman, QStringLiteral("李经理"));
    EXPECT_EQ(seen.handler, QStringLiteral("赵六"));
    EXPECT_EQ(seen.carNo, QStringLiteral("浙B9"));
    EXPECT_EQ(seen.remark, QStringLiteral("客户同意"));
    EXPECT_EQ(seen.parts, 1);
    EXPECT_EQ(seen.services, 1);
    // Two lines under the order's number and none left under the quotation's: they moved and were
    // not copied. Converting from the query, tested further down, copies instead.
    EXPECT_EQ(seen.staged, 2) << "the lines were moved to the order";
    EXPECT_EQ(staged(number), 0);
    EXPECT_EQ(quotationRows(number), QStringLiteral("P1|2.00|30.00|0,R01|1.00|30.00|1")) << "saved on the way";
    EXPECT_FALSE(w->isVisible()) << "the quotation closes after the order";
}

// GJ-A is from today with a part and a service line; GJ-B is from yesterday and starts with a
// service line alone. The periods and the part-line rule can thus be told apart.
TEST_F(QuotationWindows, TheQueryListsFiltersAndCopiesIntoRepairOrders)
{
    const QDate today = QDate::currentDate();
    repair::QuotationHeader a = header(QStringLiteral("GJ-A"));
    a.date = today;
    part(a.id, "P1", "2", "15");
    service(a.id, "R01", "1", "30", "30");
    repair::SaveQuotation(a);
    repair::QuotationHeader b = header(QStringLiteral("GJ-B"), QStringLiteral("K2"));
    b.date = today.addDays(-1);
    b.handler = QStringLiteral("赵六");
    saved(b, true);

    auto w = yytest::showWindow<TF_wx_QuotationsCX>();
    EXPECT_EQ(yytest::column(w->Query, "id"), QStringList{"GJ-A"}) << "today's when it opens";
    w->ChoosePeriod(Period::ThisYear, QDate(2024, 3, 1));
    // This period is the year that ends on the given day, not the calendar year: one year back
    // from 1 March 2024 is 1 March 2023, and the day after it is the first one included.
    EXPECT_EQ(w->DateFrom(), QDate(2023, 3, 2));
    w->ChoosePeriod(Period::Yesterday);
    EXPECT_TRUE(yytest::column(w->Query, "id").isEmpty()) << "a quotation of service lines only is not listed";
    service(b.id, "R01", "1", "30", "30");
    part(b.id, "P2", "1", "100");
    // The second save replaces GJ-B's single service row by a service and a part. The period is
    // chosen again afterwards so that the query runs anew and picks up the change.
    repair::SaveQuotation(b);
    w->ChoosePeriod(Period::Yesterday);
    EXPECT_EQ(yytest::column(w->Query, "id"), QStringList{"GJ-B"}) << "with a part line it is";
    w->ChoosePeriod(Period::All);
    EXPECT_EQ(yytest::column(w->Query, "id"), (QStringList{"GJ-A", "GJ-B"}));

    auto* search = w->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("B9"));
    // Return starts the search; typing alone is not relied on here.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(yytest::column(w->Query, "id"), QStringList{"GJ-B"});
    // B9 belongs to GJ-B's car. Left in place, it would stand beside the handler filter for 王五,
    // whose quotation has the car 浙A1.
    search->clear();
    QComboBox* handler = handlerBox(*w);
    ASSERT_NE(handler, nullptr);
    handler->setCurrentIndex(handler->findText(QStringLiteral("王五")));
    // Changing the index from code does not emit activated, which Qt sends for a choice made by
    // the user, so the signal is raised by hand to run the filter.
    Q_EMIT handler->activated(handler->currentIndex());
    EXPECT_EQ(yytest::column(w->Query, "id"), QStringList{"GJ-A"});

    // Turned into a repair order twice: two orders with the same lines, the quotation unchanged.
    const QString before = quotationRows(a.id);
    OrderSeen first, second;
    // Each conversion gets a script with its own record, so the two order numbers can be compared
    // afterwards.
    expectOrder(first);
    expectBox(
        QStringLiteral("确认要生成维修单吗?"), [&] { w->MakeRepairOrderClick(); }, QMessageBox::Yes);
    expectOrder(second);
    expectBox(
        QStringLiteral("确认要生成维修单吗?"), [&] { w->MakeRepairOrderClick(); }, QMessageBox::Yes);
    EXPECT_NE(first.number, second.number);
    // The service line has to come along in both orders, even though the query finds the quotation
    // by its part line.
    for (const OrderSeen* o : {&first, &second}) {
        EXPECT_EQ(o->customer, QStringLiteral("K1"));
        EXPECT_EQ(o->handler, QStringLiteral("王五"));
        EXPECT_EQ(o->carNo, QStringLiteral("浙A1"));
        EXPECT_EQ(o->parts, 1);
        EXPECT_EQ(o->services, 1);
    }
    // The same row text as before both conversions shows that copying neither removed nor altered
    // the quotation's rows.
    EXPECT_EQ(quotationRows(a.id), before);
    EXPECT_EQ(yytest::column(w->Query, "id"), QStringList{"GJ-A"}) << "the query ran again";

    // "查看单据" previews the quotation's print.
    w->ViewDocumentClick();
    EXPECT_EQ(m_prints.printed.last(), QStringLiteral("GJ:GJ-A:preview"));
}

// The list's menu as it comes up: the three deletions gathered under "删除估价单".
TEST_F(QuotationWindows, TheListMenuGathersTheDeletionsUnderOneEntry)
{
    auto w = yytest::showWindow<TF_wx_QuotationsCX>();
    QStringList items;
    // Queued before the menu is requested because a menu that runs its own event loop would hold
    // up the code after the request until it is closed. The timer then fires while the menu is up,
    // reads the entries and closes it.
    QTimer::singleShot(0, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the list stays empty and the size check below fails.
        if (!m) return;
        for (QAction* a : m->actions()) {
            // Separators are kept as "-" and submenu entries get their parent's text in front. The
            // comparison thus also sees whether the deletions sit under one parent and follow
            // 生成维修单 directly.
            if (a->isSeparator()) items << QStringLiteral("-");
            else if (a->menu())
                for (QAction* sub : a->menu()->actions()) items << a->text() + QLatin1Char('>') + sub->text();
            else items << a->text();
        }
        m->close();
    });
    Q_EMIT w->Page(0).grid->View()->customContextMenuRequested(QPoint(4, 4));
    // Gives the queued function its turn in case the menu was shown without blocking.
    QApplication::processEvents();
    const QStringList deletions{QStringLiteral("删除估价单>删除当前选中的估价单"),
                                QStringLiteral("删除估价单>删除当前查询到的估价单"),
                                QStringLiteral("删除估价单>删除所有的估价单")};
    ASSERT_GE(items.size(), 6);
    EXPECT_EQ(items.mid(items.indexOf(QStringLiteral("生成维修单")) + 1, 3), deletions) << items.join(',').toStdString();
}

// Three quotations are from today and listed when the window opens; GJ-OLD is 40 days old and has
// only a service line. It separates deleting what is listed from deleting everything.
TEST_F(QuotationWindows, DeletingListedOrAllNeedsTheRightAndNamesTheCount)
{
    const QDate today = QDate::currentDate();
    for (const char* id : {"GJ-1", "GJ-2", "GJ-3"}) {
        repair::QuotationHeader h = header(QString::fromLatin1(id));
        h.date = today;
        saved(h);
    }
    repair::QuotationHeader old = header(QStringLiteral("GJ-OLD"));
    old.date = today.addDays(-40);
    saved(old, true);
    const auto logged = [this] {
        return scalar(QStringLiteral("select count(*) from UseLog where Content like '删除估价单：%'")).toInt();
    };

    CurrentUserName = QStringLiteral("op");
    // Sets 24 rights and withholds the 25th, the character at index 24.
    UserRights[4] = QString(24, QLatin1Char('1')) + QLatin1Char('0'); // no right to delete quotations
    auto w = yytest::showWindow<TF_wx_QuotationsCX>();
    ASSERT_EQ(w->Query.RecordCount(), 3);
    using Click = void (TF_wx_QuotationsCX::*)();
    // Both deletions are tried through member pointers, each with its own script for the rights
    // dialog that comes up. Accepting that dialog grants nothing: all four quotations are still
    // there afterwards.
    for (Click click : {&TF_wx_QuotationsCX::DeleteListedClick, &TF_wx_QuotationsCX::DeleteAllClick}) {
        m_modal.on(QStringLiteral("F_Popedom"), [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        (w.get()->*click)();
    }
    EXPECT_TRUE(boxes.shown().isEmpty()) << "refused before any question";
    EXPECT_EQ(repair::QuotationCount(), 4);

    // The current one needs no more than the query.
    const QString current = w->Query.FieldByName("id").AsString();
    // The number was read from the query first, because after the deletion the current row is
    // another one. The right is still withheld at this point.
    expectBox(
        QStringLiteral("是否要删除当前选中的估价单?"), [&] { w->DeleteCurrentClick(); }, QMessageBox::Yes);
    EXPECT_EQ(rows(current), 0);
    EXPECT_EQ(w->Query.RecordCount(), 2);
    EXPECT_EQ(logged(), 1);

    // An empty rights text withholds nothing, so the same click now gets as far as its question.
    UserRights[4].clear();
    // The question counts the quotations still listed: three at the start less the one just
    // deleted.
    expectBox(
        QStringLiteral("是否要删除当前查询到的2条估价单?"), [&] { w->DeleteListedClick(); }, QMessageBox::Yes);
    EXPECT_EQ(w->Query.RecordCount(), 0);
    EXPECT_EQ(repair::QuotationCount(), 1) << "only the listed ones";
    // One entry from the single deletion and two from the listed ones; GJ-OLD adds the fourth
    // further down.
    EXPECT_EQ(logged(), 3);

    expectBox(
        QStringLiteral("是否要删除所有的估价单?"), [&] { w->DeleteAllClick(); }, QMessageBox::No);
    EXPECT_EQ(repair::QuotationCount(), 1);
    expectBox(
        QStringLiteral("是否要删除所有的估价单?"), [&] { w->DeleteAllClick(); }, QMessageBox::Yes);
    EXPECT_EQ(repair::QuotationCount(), 0);
    EXPECT_EQ(logged(), 4);
    // With none left the question is the same; nothing is there to delete.
    expectBox(
        QStringLiteral("是否要删除所有的估价单?"), [&] { w->DeleteAllClick(); }, QMessageBox::Yes);
    EXPECT_EQ(logged(), 4);
    // The entry names the operator at work, op, rather than the admin under whose name the lines
    // were staged.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from UseLog where Content = '删除估价单：GJ-OLD' and U_Name = 'op'"))
            .toInt(),
        1);
}

// The open dialog's quotation page lists quotations by their part lines, as the query does: one of
// service lines only is not there; a listed one comes into the repair order with all its lines.
TEST_F(QuotationWindows, TheOpenDialogTakesAQuotationWithItsServiceLinesIntoARepairOrder)
{
    // Both quotations are saved for today and the same time, so the date cannot be what keeps GJ-S
    // off the page. They differ in customer, which shows in the order which one was taken.
    repair::QuotationHeader s = header(QStringLiteral("GJ-S"));
    s.date = QDate::currentDate();
    saved(s, true);
    repair::QuotationHeader h = header(QStringLiteral("GJ-P"), QStringLiteral("K2"));
    h.date = QDate::currentDate();
    h.remark = QStringLiteral("只做保养");
    // The service is staged before the part, yet the dialog is expected to show the part first.
    service(h.id, "R01", "1", "30", "30");
    part(h.id, "P2", "1", "100");
    repair::SaveQuotation(h);

    auto o = yytest::showWindow<TF_wx_wxd>();
    QString detailCaption;
    QStringList detail;
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [&](QWidget* d) {
        auto* dialog = static_cast<TF_OpenTempSheet*>(d);
        // Posted to run once the dialog's own event loop is going. With the dialog as context, the
        // call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [&, dialog] {
            dialog->PageControl1->setCurrentIndex(3);
            dialog->SpeedButton6Click();
            // The quotation page shows the chosen quotation's lines below.
            detailCaption = dialog->DetailLabel->text();
            DataGrid* g = dialog->DBGridEh7;
            // Collects each line below the list as code and amount, such as P2/100.00, before the
            // choice closes the dialog.
            for (int r = 0; r < g->RowCount(); ++r)
                detail << g->CellText(r, g->ColumnOfField(QStringLiteral("p_id"))) + QLatin1Char('/') +
                              g->CellText(r, g->ColumnOfField(QStringLiteral("zje")));
            dialog->ChooseClick();
        });
    });
    yytest::keyToFocus(Qt::Key_F4, o.get());
    // Newest first, the higher number first: GJ-S would be the current row were it listed.
    EXPECT_EQ(detailCaption, QStringLiteral("估价单明细    单据号：GJ-P"));
    EXPECT_EQ(detail, (QStringList{QStringLiteral("P2/100.00"), QStringLiteral("R01/30.00")}));
    // The window remains a repair order under a WX number; only the content comes from the
    // quotation.
    EXPECT_TRUE(o->Sheet().Number().startsWith(QStringLiteral("WX")));
    EXPECT_EQ(o->CustomerId, QStringLiteral("K2"));
    EXPECT_EQ(o->AdvComboBox5->currentText(), QStringLiteral("浙B9"));
    EXPECT_EQ(o->Memo1->toPlainText(), QStringLiteral("只做保养")) << "in the remark group";
    EXPECT_EQ(o->AdvComboBox2->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(o->Lines->PartCount(), 1);
    EXPECT_EQ(o->Lines->ServiceCount(), 1);
    EXPECT_EQ(o->LabourEdit->text(), QStringLiteral("30.00"));
    // One part row and one service row are still saved, so taking the quotation into an order
    // copies its lines.
    EXPECT_EQ(rows(h.id), 2) << "the quotation stays";
}

TEST_F(QuotationWindows, OpenedModallyTheQuotationClosesWithItsDialog)
{
    // As the navigation shows a registered work window modally: in a dialog of its own.
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_wx_Quotations"));
    ASSERT_NE(registered, nullptr);
    ASSERT_NE(Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_wx_QuotationsCX")), nullptr);
    // Builds a dialog around a window made by the registered factory, runs it modally and hands
    // both to act. The window is a child of the frame and is destroyed with it when the function
    // returns, so act must not keep the pointer.
    const auto framed = [&](const std::function<void(QDialog*, TF_wx_Quotations*)>& act) {
        QDialog frame;
        // The modal script finds the dialog by this name.
        frame.setObjectName(QStringLiteral("F_wx_Quotations"));
        auto* layout = new QVBoxLayout(&frame);
        auto* w = qobject_cast<TF_wx_Quotations*>(registered->factory(&frame));
        EXPECT_NE(w, nullptr);
        // Leaves before exec, as a dialog without a script to close it would wait forever.
        if (!w) return;
        layout->addWidget(w);
        // Set before exec, which returns only after act has brought the dialog to a close.
        m_modal.on(QStringLiteral("F_wx_Quotations"), [w, act](QWidget* d) { act(static_cast<QDialog*>(d), w); });
        frame.exec();
    };

    // Esc in the window ends the dialog.
    framed([](QDialog*, TF_wx_Quotations* w) {
        w->AdvEdit1->setFocus();
        // No line is listed, so the window closes without a question; no answer is queued for one.
        QTest::keyClick(w->AdvEdit1, Qt::Key_Escape);
    });
    // The dialog's own close asks the window's question first.
    QString number;
    framed([&](QDialog* d, TF_wx_Quotations* w) {
        number = w->Sheet().Number();
        part(number, "P1", "1", "15");
        w->Lines->Reload();
        // Closing the dialog has to pass through the window it holds: No keeps the dialog open and
        // Yes lets it go.
        expectBox(
            QStringLiteral("是否确认要退出估价单?"), [&] { d->close(); }, QMessageBox::No);
        EXPECT_TRUE(d->isVisible());
        expectBox(
            QStringLiteral("是否确认要退出估价单?"), [&] { d->close(); }, QMessageBox::Yes);
    });
    // Read after the window is gone, which is why its number was copied to a variable outside.
    EXPECT_EQ(staged(number), 0);
}

// The quotation's other charges are read at each key as the repair order's are: "4o" is refused at
// the "o", the box shows 4.00 again and the total follows what is shown.
TEST_F(QuotationWindows, OtherChargesAreRefusedAtTheKeyThatMakesThemNoAmount)
{
    auto w = yytest::showWindow<TF_wx_Quotations>();
    // Keyboard focus is only meaningful in the active window, and the test later checks which
    // widget has it.
    QApplication::setActiveWindow(w.get());
    w->OtherEdit->setFocus();
    w->OtherEdit->selectAll();
    QTest::keyClick(w->OtherEdit, '4');
    // The box appears while the key is being handled, so the key press itself is the action to
    // watch.
    expectBox(QStringLiteral("请输入有效的数值！"), [&] { QTest::keyClick(w->OtherEdit, 'o'); });
    EXPECT_EQ(w->OtherEdit->text(), QStringLiteral("4.00"));
    EXPECT_EQ(QApplication::focusWidget(), w->OtherEdit);
    // Leaving the box must not raise the message again, since it now holds a valid amount. No
    // lines are listed, so the total is 0 + 0 + 4 = 4.00.
    QTest::keyClick(w->OtherEdit, Qt::Key_Tab);
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("4.00"));
}

} // namespace
