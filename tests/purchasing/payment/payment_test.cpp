// Supplier payments: the spreading of a payment and a discount over ticked receipts, the save with
// its allocation rows, payment document and balance, two payments for one receipt, the numbers of
// two payments in one second, the refusals, and the payment sheet driven with keys.

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/PaymentAllocation.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/SupplierPayment.h"
#include "purchasing/TF_FK_FKD.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::C;

// Only the id and the due amount are set, so in the allocation cases the whole due amount counts
// as open.
docs::OpenDocument Doc(const char* id, const char* open)
{
    docs::OpenDocument d;
    d.id = QString::fromLatin1(id);
    d.due = C(open);
    return d;
}

// The allocation cases: ticks in order, then the shares and what remains.
TEST(PaymentAllocation, DiscountFirstThenPaymentInTheOrderOfTheTicks)
{
    // Amounts stay text until C() turns them into Currency, so the expected shares compare
    // exactly.
    struct Case {
        const char* name;
        const char* payment;
        const char* discount;
        QList<int> ticks;          // indexes ticked in this order (open 200, 400)
        const char* shares[2][2];  // paid, discount of each
        const char* remaining[2];  // payment, discount
    };
    // First case: RK1 owes 200 and takes the discount of 50, then 150 of the payment; the other
    // 150 goes to RK2. Second case: RK1 is covered by 200 of the 250 discount alone, so RK2 gets
    // the last 50 of it and the whole payment of 100.
    const Case cases[] = {
        {"300 + 50 over 200 and 400", "300", "50", {0, 1}, {{"150", "50"}, {"150", "0"}}, {"0", "0"}},
        {"the discount beyond the first receipt goes on", "100", "250", {0, 1}, {{"0", "200"}, {"100", "50"}}, {"0", "0"}},
        {"ticked second first", "300", "50", {1, 0}, {{"0", "0"}, {"300", "50"}}, {"0", "0"}},
        {"payment above everything ticked", "1000", "0", {0, 1}, {{"200", "0"}, {"400", "0"}}, {"400", "0"}},
        {"nothing ticked", "300", "50", {}, {{"0", "0"}, {"0", "0"}}, {"300", "50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        docs::PaymentAllocation a;
        a.SetDocuments({Doc("RK1", "200"), Doc("RK2", "400")});
        a.SetPayment(C(c.payment));
        a.SetDiscount(C(c.discount));
        // Both amounts are in place before the first tick, so each tick draws on what the earlier
        // ones left. With the order 1, 0 the second receipt uses up 300 and 50, and the first gets
        // nothing.
        for (int i : c.ticks)
            a.AllocateToDocument(i, true);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(a.Documents()[i].sharePaid, C(c.shares[i][0])) << i;
            EXPECT_EQ(a.Documents()[i].shareDiscount, C(c.shares[i][1])) << i;
        }
        EXPECT_EQ(a.RemainingPayment(), C(c.remaining[0]));
        EXPECT_EQ(a.RemainingDiscount(), C(c.remaining[1]));
        // The count follows the ticks and not the shares: a receipt ticked after the money ran out
        // is still selected.
        EXPECT_EQ(a.SelectedCount(), c.ticks.size());
    }
}

TEST(PaymentAllocation, UntickingGivesBackAndAChangedAmountSpreadsAgain)
{
    docs::PaymentAllocation a;
    a.SetDocuments({Doc("RK1", "200"), Doc("RK2", "400")});
    a.SetPayment(C("300"));
    a.SetDiscount(C("50"));
    a.AllocateToDocument(0, true);
    a.AllocateToDocument(1, true);
    // The selected total adds the open amounts of the ticked receipts, 200 + 400, and not the 350
    // that was spread over them.
    EXPECT_EQ(a.SelectedTotal(), C("600"));

    // Unticking the first gives back exactly its 150 and 50.
    a.AllocateToDocument(0, false);
    EXPECT_EQ(a.RemainingPayment(), C("150"));
    EXPECT_EQ(a.RemainingDiscount(), C("50"));
    EXPECT_EQ(a.SelectedCount(), 1);
    // Only RK2 is still ticked, and it counts with its full 400 although it holds just 150 of the
    // payment.
    EXPECT_EQ(a.SelectedTotal(), C("400"));
    a.AllocateToDocument(0, true); // ticked again: what remains
    EXPECT_EQ(a.Documents()[0].shareDiscount, C("50"));
    EXPECT_EQ(a.Documents()[0].sharePaid, C("150"));

    // A new payment spreads over the ticked receipts in list order; the discount stays where it is.
    a.SetPayment(C("100"));
    // RK2 has been ticked the longer of the two here, so going by ticks it would have received the
    // 100. By list order RK1 comes first, and with its discount of 50 it still has room for 150.
    EXPECT_EQ(a.Documents()[0].sharePaid, C("100"));
    EXPECT_EQ(a.Documents()[0].shareDiscount, C("50"));
    EXPECT_EQ(a.Documents()[1].sharePaid, C("0"));
    EXPECT_EQ(a.RemainingPayment(), C("0"));

    // All unticked: everything back; all ticked: the list order decides.
    a.TickAll(false);
    EXPECT_EQ(a.RemainingPayment(), C("100"));
    EXPECT_EQ(a.RemainingDiscount(), C("50"));
    EXPECT_EQ(a.SelectedCount(), 0);
    EXPECT_EQ(a.SelectedTotal(), C("0"));
    // Ticking all hands the amounts out from the top of the list: RK1 takes 50 and 100, which
    // leaves nothing for RK2, yet both count as selected.
    a.TickAll(true);
    EXPECT_EQ(a.Documents()[0].shareDiscount, C("50"));
    EXPECT_EQ(a.Documents()[0].sharePaid, C("100"));
    EXPECT_EQ(a.SelectedCount(), 2);
}

// Database fixture for saving payments. The stored supplier balance (600) differs on purpose from
// the sum over the documents (580), so a test can tell which of the two a function read.
class Payment : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The log text names this user, so the expected UseLog rows depend on it.
        CurrentUserName = QStringLiteral("张三");
        CurrentChainID = QStringLiteral("");
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, Provide_Stop) values"
             " ('S1', '供货商甲', 600, 0)");
        // Two open receipts (200 and 400) and one settled; a return the supplier owes back.
        exec("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, YH_je, yfk_je, Dj_zt) values"
             " ('RK1', '2026-12-01 09:00:00', 'S1', '供货商甲', 250, 50, 0, 0, 1),"
             " ('RK2', '2026-12-02 09:00:00', 'S1', '供货商甲', 400, 0, 0, 0, 1),"
             " ('RK3', '2026-12-03 09:00:00', 'S1', '供货商甲', 100, 90, 0, 10, 1),"
             " ('CT1', '2026-12-04 09:00:00', 'S1', '供货商甲', -30, 0, 0, 0, 2)");
    }
    // A complete header, without the texts of amount fields; the memo of a payment saved with it
    // therefore shows two decimals, as in 300.00.
    purchasing::PaymentHeader header()
    {
        purchasing::PaymentHeader h;
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.Settlement = QStringLiteral("现金");
        h.Personnel_Name = QStringLiteral("李四");
        h.bz = QStringLiteral("附加");
        h.date = QDate(2026, 12, 14);
        return h;
    }
    // Reads the open receipts from the database when called, so the result is a snapshot: two
    // allocations built before a save both hold the old open amounts. The ticks are indexes into
    // that list, at first 0 for RK1 and 1 for RK2.
    docs::PaymentAllocation allocation(const char* payment, const char* discount, QList<int> ticks)
    {
        docs::PaymentAllocation a;
        a.SetDocuments(purchasing::OpenReceipts(QStringLiteral("S1")));
        a.SetPayment(C(payment));
        a.SetDiscount(C(discount));
        for (int i : ticks)
            a.AllocateToDocument(i, true);
        return a;
    }
    // Goes through Currency so that sums from the database compare exactly with C().
    Currency money(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
    // A fixed moment, because the payment number is built from it: 2026-12-14 10:20:30 gives
    // FK20261214102030.
    const QDateTime at{QDate(2026, 12, 14), QTime(10, 20, 30)};
};

TEST_F(Payment, OpenReceiptsAndTheOneBalance)
{
    const QList<docs::OpenDocument> open = purchasing::OpenReceipts(QStringLiteral("S1"));
    ASSERT_EQ(open.size(), 2) << "RK3 is settled by its prepayment deduction, CT1 is a return";
    EXPECT_EQ(open[0].id, QStringLiteral("RK1"));
    EXPECT_EQ(open[0].Open(), C("200"));
    // Σ(YF_je − SF_je − YH_je): the deduction is not taken off again.
    EXPECT_EQ(purchasing::ReadSupplierTotals(QStringLiteral("S1")).Balance(), C("580"));
}

// Follows one save through each table it touches, then saves a second payment on top of the first
// to cover the part that no receipt takes.
TEST_F(Payment, SavedWithItsAllocationsDocumentBalanceAndLog)
{
    const docs::PaymentAllocation a = allocation("300", "50", {0, 1});
    const QString id = purchasing::SavePayment(header(), a, at);
    EXPECT_EQ(id, QStringLiteral("FK20261214102030"));
    // One row per receipt that got a share, all under the payment's number. The sort puts RK1
    // first, which the checks before and after Next() rely on.
    auto rows = open("select FkTo_ID, Fk_je, Yh_je, zt, Settlement, Date_Time from GhsFk where Fk_ID = :v0 order by FkTo_ID",
                     {id});
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->FieldByName("FkTo_ID").AsString(), QStringLiteral("RK1"));
    EXPECT_EQ(rows->FieldByName("Fk_je").AsCurrency(), C("150"));
    EXPECT_EQ(rows->FieldByName("Yh_je").AsCurrency(), C("50"));
    EXPECT_EQ(rows->FieldByName("zt").AsInteger(), 3);
    EXPECT_EQ(rows->FieldByName("Date_Time").AsString(), QStringLiteral("2026-12-14 10:20:30"));
    rows->Next();
    EXPECT_EQ(rows->FieldByName("Fk_je").AsCurrency(), C("150"));
    EXPECT_EQ(rows->FieldByName("Yh_je").AsCurrency(), C("0"));
    // RK1 started with 50 paid, so its share of 150 raises it to 200. Together with the discount
    // of 50 that settles the 250 due.
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'RK1'"), C("200"));
    EXPECT_EQ(money("select YH_je from PJ_RK where id = 'RK1'"), C("50"));
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'RK2'"), C("150"));
    // The payment is itself a row in PJ_RK, under the same number as its allocation rows.
    auto d = open("select * from PJ_RK where id = :v0", {id});
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->FieldByName("Dj_zt").AsInteger(), 3);
    // SF_je and YH_je of the payment row hold only what no receipt took, here nothing, while SF
    // and YH hold the full amounts. Were the full amounts in SF_je as well, a sum over the
    // supplier's documents would count the payment twice.
    EXPECT_EQ(d->FieldByName("SF_je").AsCurrency(), C("0"));
    EXPECT_EQ(d->FieldByName("YH_je").AsCurrency(), C("0"));
    EXPECT_EQ(d->FieldByName("SF").AsCurrency(), C("300"));
    EXPECT_EQ(d->FieldByName("YH").AsCurrency(), C("50"));
    EXPECT_EQ(d->FieldByName("Sm").AsString(), QStringLiteral("付款:[现金]付款给[供货商甲]300.00元.分配给：RK1;RK2;"));
    // The discount lowers the debt just as the payment does: 600 - 300 - 50 = 250.
    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C("250"));
    // An unallocated rest would show as a row that points to the payment's own number.
    EXPECT_EQ(scalar("select count(*) from GhsFk where FkTo_ID = :v0", {id}).toInt(), 0) << "nothing unallocated";
    EXPECT_EQ(scalar("select Content from UseLog").toString(), QStringLiteral("操作员:张三;采购付款付款金额:300.00优惠金额:50.00"));

    // Paid beyond what is ticked: the rest stays on the payment and in a row of its own.
    const QString more = purchasing::SavePayment(header(), allocation("500", "0", {0}), at);
    // The same moment is passed again, so the number from the clock is already taken and the last
    // digit moves on by one.
    EXPECT_EQ(more, QStringLiteral("FK20261214102031")) << "two payments in one second keep distinct numbers";
    // The first save settled RK1, which drops out of the open receipts, so tick 0 now means RK2
    // with 250 open. Of the 500 paid, 250 is left over.
    EXPECT_EQ(money("select SF_je from PJ_RK where id = :v0", {more}), C("250"));
    EXPECT_EQ(money("select Fk_je from GhsFk where Fk_ID = :v0 and FkTo_ID = :v0", {more}), C("250"));
    // The balance falls by the whole 500, including the part without a receipt: 250 - 500 = -250.
    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C("-250"));
}

// The second save must check against the database and not against the open amount its sheet was
// filled with.
TEST_F(Payment, TwoPaymentsForOneReceiptCannotBothTakeIt)
{
    // Both sheets were filled while RK1 had 200 open.
    const docs::PaymentAllocation first = allocation("150", "0", {0});
    // By its own snapshot this allocation is valid, 150 of 200 open. After the first save only 50
    // is left.
    const docs::PaymentAllocation second = allocation("150", "0", {0});
    purchasing::SavePayment(header(), first, at);
    // Packs all receipts, the number of allocation rows and the supplier's balance into one text,
    // so a single comparison shows any change to them. The order by id keeps the text the same
    // from one call to the next.
    const QString before = scalar("select concat((select string_agg(concat_ws(',', id, SF_je, YH_je), ';' order by id)"
                                  " from PJ_RK), '|', (select count(*) from GhsFk), '|',"
                                  " (select Provide_Money from ProvideBasic))")
                               .toString();
    try {
        // Saved five seconds later, so the payment numbers differ and the refusal can only come
        // from the receipt.
        purchasing::SavePayment(header(), second, at.addSecs(5));
        FAIL() << "the second payment took more than RK1 still owes";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("单据[RK1]的欠款金额已经变化，请重新选择供货商后再付款！"));
    }
    EXPECT_EQ(scalar("select concat((select string_agg(concat_ws(',', id, SF_je, YH_je), ';' order by id) from PJ_RK),"
                     " '|', (select count(*) from GhsFk), '|', (select Provide_Money from ProvideBasic))")
                  .toString(),
              before);
    // 50 from the fixture and 150 from the first payment; a second raise would make it 350.
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'RK1'"), C("200")) << "raised once, not overwritten";
}

TEST_F(Payment, AReceiptChangedBehindALaterOneIsNamedAndNothingIsWritten)
{
    // Both sheets were filled while RK1 had 200 and RK2 400 open; the first takes 300 of RK2.
    const docs::PaymentAllocation first = allocation("300", "0", {1});
    // Takes 200 for RK1, which is still open, and 400 for RK2, of which the first payment leaves
    // only 100.
    const docs::PaymentAllocation second = allocation("600", "0", {0, 1});
    purchasing::SavePayment(header(), first, at);
    try {
        purchasing::SavePayment(header(), second, at.addSecs(5));
        FAIL() << "the second payment took more than RK2 still owes";
    } catch (const EDatabaseError& e) {
        // The message names the receipt that no longer fits, not the first one in the allocation.
        EXPECT_EQ(e.Message(), QStringLiteral("单据[RK2]的欠款金额已经变化，请重新选择供货商后再付款！"));
    }
    // Still the 50 from the fixture, so the share of 200 was not kept.
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'RK1'"), C("50")) << "RK1 fitted, but the payment is void";
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'RK2'"), C("300"));
    // The one row belongs to the first payment.
    EXPECT_EQ(scalar("select count(*) from GhsFk").toInt(), 1);
    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C("300"));
}

// Adds what the dialog needs on top of the payment data: a home directory of its own, the data
// module, and one entry each for the employee and the settlement box.
class PaymentSheet : public Payment {
protected:
    void SetUp() override
    {
        Payment::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an invalid
        // home directory.
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        // Both rows must exist before a sheet is built, since the tests pick index 0 in the boxes.
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)");
        exec("insert into Settlement (Settlement) values ('现金')");
    }
    void TearDown() override
    {
        // The data module goes first, so it does not outlive what the base fixture tears down.
        m_dm.reset();
        Payment::TearDown();
    }
    // An answer has to be queued before the action that opens the box, because a modal box holds
    // up the call until it is closed. The texts of the boxes shown collect over the whole test.
    yytest::MsgBoxScript boxes;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

// Typed, ticked in the grid and saved with Enter on the save button after the confirmation.
TEST_F(PaymentSheet, TypedTickedAndSaved)
{
    TF_FK_FKD sheet;
    sheet.CheckBox1->setChecked(false);
    sheet.SelectSupplier(QStringLiteral("S1"));
    sheet.show();
    // Without an active window Qt reports no focus widget, and the focus check after F5 would
    // fail.
    QApplication::setActiveWindow(&sheet);
    EXPECT_EQ(sheet.AdvEdit1->text(), QStringLiteral("供货商甲"));
    EXPECT_EQ(sheet.BalanceLabel->text(), QStringLiteral("我方欠款："));
    // The sheet shows the sum over the documents, 580, and not the stored 600.
    EXPECT_EQ(sheet.BalanceValue->text(), QStringLiteral("580.00"));
    EXPECT_EQ(sheet.DBGridEh1->RowCount(), 2);
    sheet.AdvComboBox2->setCurrentIndex(0);
    sheet.AdvComboBox3->setCurrentIndex(0);

    sheet.AdvEdit4->setFocus();
    // Selecting the old content first makes the typed digits replace it instead of being added to
    // it.
    sheet.AdvEdit4->selectAll();
    yytest::typeText(sheet.AdvEdit4, QStringLiteral("300"));
    sheet.AdvEdit5->setFocus();
    sheet.AdvEdit5->selectAll();
    yytest::typeText(sheet.AdvEdit5, QStringLiteral("50"));
    sheet.CheckBox2->click(); // 选择全部欠款单据
    EXPECT_EQ(sheet.SelectedLabel->text(), QStringLiteral("共选择了2个单据    需要还款的金额合计：600.00元"));
    // The footer shows what stays open after the allocation: 600 - 300 - 50 = 250.
    EXPECT_EQ(sheet.DBGridEh1->FooterValue(QStringLiteral("T_QK_je")).value<Currency>(), C("250"));

    // Unticked in the list: the first receipt's share comes back and goes nowhere.
    sheet.DBGridEh1->SetCurrentSourceRow(0);
    // Works on the grid's current row, which is why row 0 is made current first. RK2 stays ticked
    // and has room, but does not pick up the 150 that came free.
    sheet.AllocateToDocument(false);
    EXPECT_EQ(sheet.Allocation().RemainingPayment(), C("150"));
    // Ticked again, RK1 takes back the same 150 and 50, so the save below sees the allocation as
    // it was before the untick.
    sheet.AllocateToDocument(true);

    // F5 only moves the focus to the save button; the save itself starts with the Enter key sent
    // there.
    QTest::keyClick(&sheet, Qt::Key_F5);
    EXPECT_EQ(QApplication::focusWidget(), sheet.Button1);
    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(sheet.Button1, Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.texts().size(), 1);
    // The amounts as typed.
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("请确认保存本次付款，保存后单据将不能修改？\r付款金额：300元    优惠金额：50"
                                               "\r付款方式：现金    经办人：王五"));
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'RK1'"), C("200"));
    EXPECT_EQ(money("select YH_je from PJ_RK where id = 'RK1'"), C("50"));
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'RK2'"), C("150"));
    EXPECT_EQ(scalar("select count(*) from PJ_RK where Dj_zt = 3").toInt(), 1);
    // The memo reads 300元, as typed, where a save without field texts writes 300.00元.
    EXPECT_EQ(scalar("select Sm from PJ_RK where Dj_zt = 3").toString(),
              QStringLiteral("付款:[现金]付款给[供货商甲]300元.分配给：RK1;RK2;"));
    EXPECT_EQ(scalar("select Content from UseLog").toString(), QStringLiteral("操作员:张三;采购付款付款金额:300优惠金额:50"));
}

// Every refusal comes from the save itself, in the order partner, account, employee, amounts (a
// negative amount after the partner), and leaves the receipts, the supplier's balance and the
// allocation rows as they were; so does answering No to the confirmation.
TEST_F(PaymentSheet, RefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* payment;
        const char* discount;
        bool supplier, settlement, employee;
        const char* message; // nullptr: the confirmation, answered No
    };
    // The first two rows carry two mistakes each, a missing choice and a payment of -10. The
    // message therefore shows which check runs first; with all choices made, the same -10 is
    // refused for its sign.
    const Case cases[] = {
        {"-10", "0", false, true, true, "请选择供货商！"},
        {"-10", "0", true, false, true, "请选择付款方式！"},
        {"10", "0", true, true, false, "请选择经办人！"},
        {"0", "0", true, true, true, "付款金额与优惠金额不能同时为零！"},
        {"-10", "0", true, true, true, "付款金额不能为负数！"},
        {"10", "-1", true, true, true, "优惠金额不能为负数！"},
        {"300", "50", true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "answered No");
        // A new sheet for each case, so no choice or amount carries over from the one before.
        TF_FK_FKD sheet;
        sheet.CheckBox1->setChecked(false);
        if (c.supplier) sheet.SelectSupplier(QStringLiteral("S1"));
        // Index -1 clears the box, which counts as nothing chosen even when the list has an entry.
        sheet.AdvComboBox3->setCurrentIndex(c.settlement ? 0 : -1);
        sheet.AdvComboBox2->setCurrentIndex(c.employee ? 0 : -1);
        for (auto [edit, text] : {std::pair{sheet.AdvEdit4, c.payment}, std::pair{sheet.AdvEdit5, c.discount}}) {
            edit->setFocus();
            edit->selectAll();
            yytest::typeText(edit, QString::fromLatin1(text));
        }
        sheet.CheckBox2->click(); // 选择全部欠款单据
        // The script keeps the texts of the earlier cases, so the box of this case is found at the
        // old count.
        const int shown = int(boxes.texts().size());
        boxes.answer(c.message ? QMessageBox::Ok : QMessageBox::No);
        sheet.Button1->click();
        // Exactly one box: the save stops at the first failed check, and a refused payment does
        // not reach the confirmation.
        ASSERT_EQ(boxes.texts().size(), shown + 1);
        if (c.message) EXPECT_EQ(boxes.texts()[shown], QString::fromUtf8(c.message));
        else EXPECT_TRUE(boxes.texts()[shown].startsWith(QStringLiteral("请确认保存本次付款")));
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(scalar("select count(*) from GhsFk").toInt(), 0);
        EXPECT_EQ(scalar("select count(*) from PJ_RK where Dj_zt = 3").toInt(), 0);
        // The fixture's own amounts, 50 on RK1 and 90 on RK3, with no discounts.
        EXPECT_EQ(money("select sum(SF_je) + sum(YH_je) from PJ_RK"), C("140"));
        EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C("600"));
        EXPECT_EQ(scalar("select count(*) from UseLog").toInt(), 0);
    }
}

} // namespace
