// Customer receipts: the allocation cases over two open sales, the save with its allocation rows,
// receipt document, prepayment and balance, the documents not ticked left alone, two receipts for
// one sale at once, the refusals, and the receipt sheet driven with keys.

#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/PartyPayment.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/TF_SK_SKD.h"
#include "appkit/WindowRegistry.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::C;

// Names the customer side of the two-sided payment code. The tests hand it to OpenDocuments,
// ReadPartyTotals and SavePayment alike, so a receipt is read and written against the same tables.
const docs::PartySide& customer()
{
    return docs::PartySide::Customer();
}

// Fixture for the receipt tests that need no window. The rows it inserts, sheet() and header()
// belong together: sheet() takes the open documents of K1 as they stand at the call, header()
// names the same customer, and SavePayment receives both. Changing an amount in the rows means
// working out the expected balances again.
class Receipt : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Reset first and set the operator afterwards, because the log rows are expected to begin
        // with "操作员:admin".
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        // The stored balance of K1 is the sum of what its open documents owe, 100 + 50 + 30 = 180.
        // Saving a receipt moves this figure, so it has to agree with the documents inserted
        // below.
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Tel, C_Linkman, C_Money, C_Stop)"
                            " values ('K1', '仁和诊所', '5551', '王', 180, 0), ('K2', '别家', '', '', 0, 0)"));
        // Two open sales of 100 and 50, a repair order of 30 (open too), a paid sale and another
        // customer's sale.
        exec(QStringLiteral(
            "insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, FK_xj, Dj_zt) values"
            " ('CK1', '2026-12-01 09:00:00', 'K1', '仁和诊所', 100, 0, 0, 0, 0, 1),"
            " ('CK2', '2026-12-02 09:00:00', 'K1', '仁和诊所', 50, 0, 0, 0, 0, 1),"
            " ('WX1', '2026-12-03 09:00:00', 'K1', '仁和诊所', 30, 0, 0, 0, 0, 4),"
            " ('CK3', '2026-11-01 09:00:00', 'K1', '仁和诊所', 80, 80, 0, 0, 80, 1),"
            " ('CK9', '2026-11-01 09:00:00', 'K2', '别家', 70, 0, 0, 0, 0, 1)"));
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }
    // The day here is the same as in the timestamps the tests pass to SavePayment. Keep the two in
    // step, since the receipt's id and its Date_Time are checked against that day.
    docs::PaymentHeader header()
    {
        docs::PaymentHeader h;
        h.PartyId = QStringLiteral("K1");
        h.PartyName = QStringLiteral("仁和诊所");
        h.Settlement = QStringLiteral("现金");
        h.Personnel_Name = QStringLiteral("王五");
        h.date = QDate(2026, 12, 14);
        return h;
    }
    // The allocation keeps the arrears read at this moment and does not follow later updates of
    // PJ_CK; the tests for a sale settled meanwhile depend on that. Rows are addressed by position
    // in the list: 0 is CK1, 1 is CK2, 2 is WX1.
    docs::PaymentAllocation sheet()
    {
        docs::PaymentAllocation a;
        a.SetDocuments(docs::OpenDocuments(customer(), QStringLiteral("K1")));
        return a;
    }
    // Compares amounts as Currency and not as text, so the number of decimals the database returns
    // has no effect.
    Currency money(const QString& sql) { return Currency::FromVariant(scalar(sql)); }
    QString text(const QString& sql) { return scalar(sql).toString(); }
};

TEST_F(Receipt, OpenDocumentsAndTheOneBalance)
{
    const QList<docs::OpenDocument> open = docs::OpenDocuments(customer(), QStringLiteral("K1"));
    QStringList ids;
    for (const docs::OpenDocument& d : open)
        ids << d.id;
    // CK3 is left out because its 80 is paid, and CK9 because it belongs to K2, while the repair
    // order counts as open like a sale. The order is by date, and the other tests rely on it when
    // they tick by row number.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("CK1"), QStringLiteral("CK2"), QStringLiteral("WX1")}));
    // With 20 of prepayment deducted on CK1 the balance must stay 100 + 50 + 30 = 180; taking
    // yfk_je off as well would give 160.
    exec(QStringLiteral("update PJ_CK set yfk_je = 20 where id = 'CK1'"));
    // Σ(YS_je − SS_je − YH_je): the prepayment deducted is not taken off again.
    EXPECT_EQ(docs::ReadPartyTotals(customer(), QStringLiteral("K1")).Balance(), C("180"));
}

// The receipt cases on the sales of 100 (CK1) and 50 (CK2): what each document and the receipt
// hold afterwards, the allocation rows, and the balance.
TEST_F(Receipt, AllocationCasesAsSaved)
{
    // One receipt and everything it should leave behind. The expected balance is 180 less the
    // amount and the discount, whether or not all of it found a document: 130 paid and 20 granted
    // leave 30.
    struct Case {
        const char* name;
        const char* amount;
        const char* discount;
        QList<int> ticks;        // 0 = CK1, 1 = CK2, in this order
        const char* amountAfter; // typed again after the ticks (nullptr: not)
        const char* paid[2];     // SS_je of CK1, CK2
        const char* granted[2];  // YH_je of CK1, CK2
        QStringList rows;        // KhFk of the receipt: FkTo|Fk_je|Yh_je ("SK" = the receipt)
        const char* rest[2];     // the receipt's SS_je, YH_je
        const char* balance;
    };
    // The discount is used up before the payment, and documents are served in the order they were
    // ticked. With 130 and a discount of 20, CK1 takes the 20 and then 80 of the payment, which
    // leaves 50 for CK2. Ticking CK2 first with 120 gives it 50 and leaves 70 for CK1.
    const Case cases[] = {
        {"120 over both in order", "120", "0", {0, 1}, nullptr, {"100", "20"}, {"0", "0"},
         {"CK1|100|0", "CK2|20|0"}, {"0", "0"}, "60"},
        {"200: both paid, 50 prepaid", "200", "0", {0, 1}, nullptr, {"100", "50"}, {"0", "0"},
         {"CK1|100|0", "CK2|50|0", "SK|50|0"}, {"50", "0"}, "-20"},
        {"discount 30 alone", "0", "30", {0}, nullptr, {"0", "0"}, {"30", "0"}, {"CK1|0|30"}, {"0", "0"}, "150"},
        {"discount 150 over both", "0", "150", {0, 1}, nullptr, {"0", "0"}, {"100", "50"},
         {"CK1|0|100", "CK2|0|50"}, {"0", "0"}, "30"},
        {"ticked second first", "120", "0", {1, 0}, nullptr, {"70", "50"}, {"0", "0"},
         {"CK1|70|0", "CK2|50|0"}, {"0", "0"}, "60"},
        {"amount changed after the ticks", "40", "20", {0, 1}, "130", {"80", "50"}, {"20", "0"},
         {"CK1|80|20", "CK2|50|0"}, {"0", "0"}, "30"},
        {"a ticked document that got nothing", "0", "30", {0, 1}, nullptr, {"0", "0"}, {"30", "0"}, {"CK1|0|30"},
         {"0", "0"}, "150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the sales are put back before sheet() reads them.
        // Otherwise CK1, paid in the first case, would no longer be listed and the tick numbers
        // would point at other documents.
        exec(QStringLiteral("update PJ_CK set SS_je = 0, YH_je = 0, FK_xj = 0 where id in ('CK1', 'CK2')"));
        exec(QStringLiteral("update CustomerBasic set C_Money = 180 where C_ID = 'K1'"));
        exec(QStringLiteral("delete from KhFk"));
        // Receipts are the rows with Dj_zt 3. The queries below look the receipt up by that alone,
        // so the one from the previous case has to go.
        exec(QStringLiteral("delete from PJ_CK where Dj_zt = 3"));
        docs::PaymentAllocation a = sheet();
        a.SetPayment(C(c.amount));
        a.SetDiscount(C(c.discount));
        for (int t : c.ticks)
            a.AllocateToDocument(t, true);
        // Typing a new amount must share it out again over the documents already ticked. The 40
        // entered first would not even cover CK1, yet after 130 both sales are settled.
        if (c.amountAfter) a.SetPayment(C(c.amountAfter));
        // The id starts with SK, the day and the hour of the timestamp passed in, here 20261214
        // and 10. What follows the hour is left open by the check.
        const QString id = docs::SavePayment(customer(), header(), a, QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
        EXPECT_TRUE(id.startsWith(QStringLiteral("SK2026121410"))) << id.toStdString();
        EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'CK1'")), C(c.paid[0]));
        EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'CK2'")), C(c.paid[1]));
        // The cash part follows the payment and leaves the discount out: where CK1 is settled with
        // 80 paid and 20 granted, FK_xj must be 80.
        EXPECT_EQ(money(QStringLiteral("select FK_xj from PJ_CK where id = 'CK1'")), C(c.paid[0]));
        EXPECT_EQ(money(QStringLiteral("select YH_je from PJ_CK where id = 'CK1'")), C(c.granted[0]));
        EXPECT_EQ(money(QStringLiteral("select YH_je from PJ_CK where id = 'CK2'")), C(c.granted[1]));
        // Builds one line of text from the allocation rows. A row whose FkTo_ID is the receipt
        // itself holds the rest that no document took; false sorts before true, so it comes last.
        // trim_scale drops trailing zeros, so that 100.00 reads "100" as in the table. A ticked
        // document that got nothing must have no row.
        EXPECT_EQ(text(QStringLiteral("select string_agg(case when FkTo_ID = Fk_ID then 'SK' else FkTo_ID end || '|'"
                                      " || trim_scale(Fk_je) || '|' || trim_scale(Yh_je), ',' order by FkTo_ID = Fk_ID, FkTo_ID)"
                                      " from KhFk where zt = 3")),
                  c.rows.join(QLatin1Char(',')));
        // What no document took stays on the receipt: 200 over debts of 100 and 50 leaves 50 here.
        EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where Dj_zt = 3")), C(c.rest[0]));
        EXPECT_EQ(money(QStringLiteral("select YH_je from PJ_CK where Dj_zt = 3")), C(c.rest[1]));
        // The stored balance falls by the full amount, including a rest kept on the receipt, so
        // 200 against 180 gives -20.
        EXPECT_EQ(money(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K1'")), C(c.balance));
        // Documents not ticked are left alone (their cash part too).
        EXPECT_EQ(money(QStringLiteral("select FK_xj from PJ_CK where id = 'CK3'")), C("80"));
        // WX1 is open but not ticked. Even the 50 left over from 200 must stay on the receipt and
        // not flow into it.
        EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'WX1'")), C("0"));
    }
    // The receipt row of the last case: amount as typed, the documents ticked named in its memo, the log.
    auto r = open(QStringLiteral("select * from PJ_CK where Dj_zt = 3"));
    // SS and YH hold the amount and discount entered, whereas SS_je and YH_je hold the rest not
    // allocated. In this case YH is 30 while YH_je, checked in the loop, is 0.
    EXPECT_EQ(r->FieldByName("SS").AsCurrency(), C("0"));
    EXPECT_EQ(r->FieldByName("YH").AsCurrency(), C("30"));
    EXPECT_EQ(r->FieldByName("YS_je").AsCurrency(), C("0"));
    // CK2 is named because it was ticked, although the discount of 30 was used up on CK1 and it
    // has no allocation row.
    EXPECT_EQ(r->FieldByName("sm").AsString(), QStringLiteral("收款:[现金]收款于[仁和诊所]0.00元.分配给：CK1;CK2;"));
    EXPECT_EQ(r->FieldByName("Date_Time").AsString(), QStringLiteral("2026-12-14 10:20:30"));
    // ctid is the physical place of a row in PostgreSQL, so this finds the newest log entry as
    // long as rows are just appended to UseLog.
    EXPECT_EQ(text(QStringLiteral("select Content from UseLog order by ctid desc limit 1")),
              QStringLiteral("操作员:admin;销售收款收款金额:0.00优惠金额:30.00"));
}

// Two receipts prepared at once for the same sale: the second finds it settled and writes nothing.
TEST_F(Receipt, TwoReceiptsForOneSaleCannotBothTakeIt)
{
    docs::PaymentAllocation first = sheet();
    // Both allocations must be read before either is saved; that way the second still believes
    // that CK1 owes 100.
    docs::PaymentAllocation second = sheet();
    for (docs::PaymentAllocation* a : {&first, &second}) {
        a->SetPayment(C("100"));
        a->AllocateToDocument(0, true);
    }
    docs::SavePayment(customer(), header(), first, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    try {
        docs::SavePayment(customer(), header(), second, QDateTime(QDate(2026, 12, 14), QTime(10, 1)));
        // Reached if no exception came. ADD_FAILURE does not leave the test, so the database
        // checks below still show what the second save wrote.
        ADD_FAILURE() << "second receipt saved";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("单据[CK1]的欠款金额已经变化，请重新选择客户后再收款！"));
    }
    // One receipt's worth in all three places: 100 on the sale and not 200, a single receipt row,
    // and a balance of 180 - 100 = 80.
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'CK1'")), C("100"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where Dj_zt = 3")).toInt(), 1);
    EXPECT_EQ(money(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K1'")), C("80"));
}

// A receipt over more documents than its memo holds names the first ones and how many in all.
TEST_F(Receipt, MemoOfAReceiptOverManyDocuments)
{
    // Two hundred more sales of 1 each, with ids of nine characters. With a separator each takes
    // ten characters, so listing them all would need about 2000, twice what the memo may hold.
    exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, FK_xj, Dj_zt)"
                        " select 'CKM' || lpad(g::text, 6, '0'), '2026-12-05 09:00:00', 'K1', '仁和诊所', 1, 0, 0, 0, 0, 1"
                        "   from generate_series(1, 200) g"));
    docs::PaymentAllocation a = sheet();
    // More than the whole debt of 100 + 50 + 30 + 200 = 380, so that every ticked document is paid
    // in full and the last one can be checked.
    a.SetPayment(C("500"));
    a.TickAll(true);
    docs::SavePayment(customer(), header(), a, QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    const QString sm = text(QStringLiteral("select sm from PJ_CK where Dj_zt = 3"));
    EXPECT_LE(sm.size(), 1000);
    // The number at the end counts all ticked documents, 200 new and 3 from the fixture, and not
    // just those left out of the list.
    EXPECT_TRUE(sm.endsWith(QStringLiteral("等203个单据"))) << sm.toStdString();
    // Shortening affects the text alone: the last sale, too far down the list to be named, is paid
    // all the same.
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'CKM000200'")), C("1"));
}

// Adds to the receipt data what the window itself needs: a home folder, the data module, and an
// employee and an account to choose from. Message boxes are answered by the script in boxes, whose
// answers must be queued before the action that brings the box up.
class ReceiptSheet : public Receipt {
protected:
    void SetUp() override
    {
        Receipt::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        // The employee and the account that index 0 of AdvComboBox2 and AdvComboBox3 is expected
        // to select.
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }
    void TearDown() override
    {
        // Destroyed here and not left to the fixture's destructor, which would run after the base
        // class has already taken down its part.
        m_dm.reset();
        Receipt::TearDown();
    }
    yytest::MsgBoxScript boxes;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

// Opened through the registry as the receivables window does, with its customer; typed, ticked
// and saved after the confirmation.
TEST_F(ReceiptSheet, OpenedForACustomerTypedTickedAndSaved)
{
    Nav::RegisterSalesWindows();
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_SK_SKD"));
    ASSERT_NE(registered, nullptr);
    // The factory gets no parent, so the unique_ptr is the one owner of the window.
    std::unique_ptr<QWidget> made(registered->factory(nullptr));
    auto* sheet = qobject_cast<TF_SK_SKD*>(made.get());
    ASSERT_NE(sheet, nullptr);
    // Called by name, as a caller that knows just the registry must do. A renamed method or
    // changed parameter would still compile and show up here as a false return. The direct
    // connection means the customer is loaded when the call returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(sheet, "SelectCustomer", Qt::DirectConnection, Q_ARG(QString, QStringLiteral("K1"))));
    sheet->CheckBox1->setChecked(false);
    sheet->show();
    QApplication::setActiveWindow(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("收款单"));
    QStringList groups;
    for (const QGroupBox* g : sheet->findChildren<QGroupBox*>())
        groups << g->title();
    EXPECT_EQ(groups, (QStringList{QStringLiteral("客户信息"), QStringLiteral("收款单内容")}));
    EXPECT_EQ(sheet->AdvEdit1->text(), QStringLiteral("仁和诊所"));
    EXPECT_EQ(sheet->AdvEdit2->text(), QStringLiteral("5551"));
    EXPECT_EQ(sheet->BalanceLabel->text(), QStringLiteral("客户欠款："));
    EXPECT_EQ(sheet->BalanceValue->text(), QStringLiteral("180.00"));
    EXPECT_EQ(sheet->DBGridEh1->RowCount(), 3);
    // Every column of the open documents in view as the sheet opens, the date with its time whole.
    QApplication::processEvents();
    EXPECT_FALSE(sheet->DBGridEh1->View()->horizontalScrollBar()->isVisible());
    const int dateColumn = sheet->DBGridEh1->ColumnOfField(QStringLiteral("Date_Time"));
    // The column's width less 6 pixels must still hold a date and time of full length in the
    // grid's own font.
    EXPECT_GE(sheet->DBGridEh1->ColumnWidth(dateColumn) - 6,
              sheet->DBGridEh1->View()->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-14 10:00:00")));
    sheet->AdvComboBox2->setCurrentIndex(0);
    sheet->AdvComboBox3->setCurrentIndex(0);

    sheet->AdvEdit4->setFocus();
    sheet->AdvEdit4->selectAll();
    yytest::typeText(sheet->AdvEdit4, QStringLiteral("120"));
    // AllocateToDocument of the sheet acts on the grid's current row, so the row has to be set
    // before each call.
    sheet->DBGridEh1->SetCurrentSourceRow(0);
    sheet->AllocateToDocument(true);
    sheet->DBGridEh1->SetCurrentSourceRow(1);
    sheet->AllocateToDocument(true);
    // The total is what the ticked documents owe, 100 + 50, and not the 120 being paid.
    EXPECT_EQ(sheet->SelectedLabel->text(), QStringLiteral("共选择了2个单据    需要还款的金额合计：150.00元"));

    // F5 comes before any answer is queued and one question is expected in all, so the key by
    // itself must neither ask nor save. Return on Button1 does that.
    QTest::keyClick(sheet, Qt::Key_F5);
    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(sheet->Button1, Qt::Key_Return);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // The amounts as typed, in the question, the receipt's memo and the log.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("请确认保存本次收款，保存后单据将不能修改？\r收款金额：120元    优惠金额：0"
                                               "\r付款方式：现金    经办人：王五"));
    // CK1 took 100 of the 120, which leaves 20 for CK2.
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'CK2'")), C("20"));
    EXPECT_TRUE(sheet->SavedId().startsWith(QStringLiteral("SK")));
    EXPECT_EQ(text(QStringLiteral("select sm from PJ_CK where Dj_zt = 3")),
              QStringLiteral("收款:[现金]收款于[仁和诊所]120元.分配给：CK1;CK2;"));
    EXPECT_EQ(text(QStringLiteral("select Content from UseLog order by ctid desc limit 1")),
              QStringLiteral("操作员:admin;销售收款收款金额:120优惠金额:0"));
    EXPECT_EQ(money(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K1'")), C("60"));
}

// Saving checks, in order, the customer, the account, the employee and then the amounts; each
// refusal focuses its field and writes nothing.
TEST_F(ReceiptSheet, RefusedBeforeAnythingIsWritten)
{
    // The first three rows carry a negative amount besides the missing choice, so they pass only
    // if the choice is reported first: -10 without an account must ask for the account. The last
    // three have every choice made and differ in the amounts alone.
    const struct {
        const char* amount;
        const char* discount;
        bool customer, settlement, employee;
        const char16_t* message;
        const char* focused;
    } cases[] = {
        {"-10", "0", false, true, true, u"请选择客户！", "AdvEdit1"},
        {"-10", "0", true, false, true, u"请选择付款方式！", "AdvComboBox3"},
        {"10", "-1", true, true, false, u"请选择经办人！", "AdvComboBox2"},
        {"0", "0", true, true, true, u"付款金额与优惠金额不能同时为零！", "AdvEdit4"},
        {"-10", "0", true, true, true, u"收款金额不能为负数！", "AdvEdit4"},
        {"10", "-1", true, true, true, u"优惠金额不能为负数！", "AdvEdit5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        TF_SK_SKD sheet;
        sheet.CheckBox1->setChecked(false);
        if (c.customer) sheet.SelectCustomer(QStringLiteral("K1"));
        // Index -1 is set explicitly, so that an entry the sheet may have selected by itself
        // cannot hide the missing choice.
        sheet.AdvComboBox3->setCurrentIndex(c.settlement ? 0 : -1);
        sheet.AdvComboBox2->setCurrentIndex(c.employee ? 0 : -1);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        for (auto [edit, text] : {std::pair{sheet.AdvEdit4, c.amount}, std::pair{sheet.AdvEdit5, c.discount}}) {
            edit->setFocus();
            // Typing goes through the field as keys, so the old text is selected first to be
            // replaced and not added to.
            edit->selectAll();
            yytest::typeText(edit, QString::fromLatin1(text));
        }
        sheet.DBGridEh1->SetCurrentSourceRow(0);
        if (c.customer) sheet.AllocateToDocument(true);
        boxes.answer(QMessageBox::Ok);
        sheet.SaveClick();
        // Stops here if no box came up, because last() needs a list that is not empty.
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown().last().text, QString::fromUtf16(c.message));
        EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统信息"));
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                  QLatin1String(c.focused));
        EXPECT_TRUE(sheet.isVisible());
        sheet.reject();
    }
    // boxes collects over the whole loop, so one box per case also proves that the confirmation
    // question did not appear before a refusal.
    EXPECT_EQ(boxes.shown().size(), int(std::size(cases)));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KhFk")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where Dj_zt = 3")).toInt(), 0);
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'CK1'")), C("0"));
}

// A save that fails (the sale was settled meanwhile) shows its reason under "保存失败" with the
// information icon, writes nothing and keeps the sheet open with its allocation.
TEST_F(ReceiptSheet, AFailedSaveKeepsTheSheetOpen)
{
    TF_SK_SKD sheet;
    sheet.SelectCustomer(QStringLiteral("K1"));
    sheet.CheckBox1->setChecked(false);
    sheet.AdvComboBox2->setCurrentIndex(0);
    sheet.AdvComboBox3->setCurrentIndex(0);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    sheet.AdvEdit4->setFocus();
    sheet.AdvEdit4->selectAll();
    yytest::typeText(sheet.AdvEdit4, QStringLiteral("100.5"));
    sheet.DBGridEh1->SetCurrentSourceRow(0);
    sheet.AllocateToDocument(true);
    // The sale changes after the sheet has loaded it: it now owes 40, while the allocation still
    // gives it 100. Saving has to notice this, or CK1 would end up with more than its price.
    exec(QStringLiteral("update PJ_CK set SS_je = 60 where id = 'CK1'"));

    // Answers are used in the order queued: Yes for the confirmation, then Ok for the failure
    // message.
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    sheet.SaveClick();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("收款金额：100.5元")));
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("保存失败"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("单据[CK1]的欠款金额已经变化，请重新选择客户后再收款！"));
    EXPECT_EQ(boxes.shown()[1].icon, QMessageBox::Information);
    EXPECT_TRUE(sheet.isVisible());
    // An empty SavedId together with the open window tells that nothing was saved, and the tick
    // below shows that the operator's entries survive.
    EXPECT_TRUE(sheet.SavedId().isEmpty());
    EXPECT_TRUE(sheet.Allocation().Documents()[0].ticked);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where Dj_zt = 3")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KhFk")).toInt(), 0);
    // The balance is checked along with the two tables, since a save that stopped half way could
    // have changed it without leaving a receipt.
    EXPECT_EQ(money(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K1'")), C("180"));
    sheet.reject();
}

} // namespace
