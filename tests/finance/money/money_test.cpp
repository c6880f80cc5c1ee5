// Expenses and other income, and the cash-and-bank movements: what each save writes (rows, the
// stored balance and its sign, the log rows), that a failing last statement leaves nothing, item
// names per kind, the statement and summary, transfers, moves between accounts and identifiers of
// two saves in one second, in one program and in two.

#include "finance/money/CashBank.h"
#include "finance/money/MoneyEntries.h"
#include "tests/finance/FinanceFixture.h"
#include "tests/harness/TestCluster.h"

#include <QSqlQuery>
#include <future>
#include <thread>

using namespace finance;
using namespace yytest;

namespace {

// The fixture builds one entry, one cash movement and one transfer with fixed people and dates,
// and the tests pass them through the save, check, read and delete functions and then read the
// tables back with plain SQL. The expected balances start from 100 in 现金 and 0 in 银行, so each
// stored dqje can be worked out by hand. The builders leave the identifier unset, which makes a
// save insert; a test that wants a change puts the identifier of an earlier save into the copy
// first. The last test adds a second connection in its own thread to prove that two saves wait for
// each other.
class MoneyTest : public FinanceFixture {
protected:
    // Carries a date but no time: the time of day in the stored rq comes from the moment passed to
    // SaveEntry.
    MoneyEntry entry(const char* item, const char* amount, const QString& account = QStringLiteral("现金"))
    {
        MoneyEntry e;
        e.item = QString::fromUtf8(item);
        e.amount = C(amount);
        e.date = QDate(2026, 3, 5);
        e.handler = QStringLiteral("李娜");
        e.account = account;
        e.remark = QStringLiteral("备注");
        return e;
    }
    // The moment of saving, on another day than the builders' dates, so a test can tell which part
    // of a stored value came from where. Entries and transfers take its time of day, and new CR
    // and ZZ identifiers take the whole stamp: 20261214093015.
    const QDateTime at{QDate(2026, 12, 14), QTime(9, 30, 15)};

    // Unlike an entry or a transfer, a movement brings its own full time, and 08:00:00 differs
    // from the time in `at` so that mixing them up shows. The amount is given without a sign; the
    // kind of move decides the sign stored.
    CashMovement move(CashMove kind, const char* amount, const QString& account = QStringLiteral("现金"))
    {
        CashMovement m;
        m.move = kind;
        m.account = account;
        m.amount = C(amount);
        m.handler = QStringLiteral("李娜");
        m.at = QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0));
        return m;
    }
    // One positive amount becomes two rows on saving, negative for the source and positive for the
    // target.
    Transfer transfer(const QString& from, const QString& to, const char* amount)
    {
        Transfer t;
        t.from = from;
        t.to = to;
        t.amount = C(amount);
        t.handler = QStringLiteral("李娜");
        t.date = QDate(2026, 3, 6);
        return t;
    }
};

} // namespace

TEST_F(MoneyTest, AddModifyDeleteOfBothKinds)
{
    // Both kinds run on the same database, so the pass must end with its entry deleted: the second
    // one counts on 现金 being back at 100.
    for (MoneyKind kind : {MoneyKind::Expense, MoneyKind::Income}) {
        SCOPED_TRACE(int(kind));
        // The first pass leaves its modify and delete rows behind, and the second expects an empty
        // log after adding.
        exec("delete from UseLog");
        // Amounts are entered positive for both kinds, so the sign appears only in the balance:
        // 100 − 30 = 70 for an expense, 100 + 30 = 130 for an income.
        const Currency sign = kind == MoneyKind::Expense ? C("-1") : C("1");

        const int id = SaveEntry(kind, entry("房租", "30"), at);
        EXPECT_EQ(text("select rq from Fy_Sr_jl where id=:v0", {id}), QStringLiteral("2026-03-05 09:30:15"));
        // The stored zt is the enum's own number, 0 for an expense and 1 for an income; the SQL in
        // the item name test relies on it, so the enumerators can't be reordered.
        EXPECT_EQ(count("select zt from Fy_Sr_jl where id=:v0", {id}), int(kind));
        EXPECT_EQ(money("select dqje from Fy_Sr_jl where id=:v0", {id}), C("100") + C("30") * sign);
        EXPECT_EQ(text("select U_Name from Fy_Sr_jl where id=:v0", {id}), QStringLiteral("admin"));
        EXPECT_TRUE(logTexts().isEmpty()) << "adding writes no log row";

        // Moved to the other account with another amount: its balance after the change.
        MoneyEntry changed = entry("房租", "40", QStringLiteral("银行"));
        // With the id set, the save changes the existing row and returns the same id.
        changed.id = id;
        changed.date = QDate(2026, 3, 7);
        EXPECT_EQ(SaveEntry(kind, changed, at.addSecs(60)), id);
        // 银行 starts at 0, so the balance after the change is −40 or 40; a balance still reckoned
        // from 现金 would give 60 or 140.
        EXPECT_EQ(money("select dqje from Fy_Sr_jl where id=:v0", {id}), C("40") * sign);
        // The day comes from the changed entry and the time from the second save, 60 seconds after
        // 09:30:15.
        EXPECT_EQ(text("select rq from Fy_Sr_jl where id=:v0", {id}), QStringLiteral("2026-03-07 09:31:15"));
        // The old amount has left 现金 entirely, so nothing of the first 30 remains there.
        EXPECT_EQ(balance(QStringLiteral("现金")), C("100"));
        EXPECT_EQ(balance(QStringLiteral("银行")), ledger(QStringLiteral("银行")));
        EXPECT_EQ(logTexts(), QStringList{KindTexts(kind).modifyCaption});

        DeleteEntry(kind, id);
        EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 0);
        EXPECT_EQ(balance(QStringLiteral("银行")), C("0"));
        // DeleteEntry gets only the kind and the id, so the name and the 40 in this text must come
        // from the stored row, read before it goes. The amount is written without trailing zeros.
        const QString deleted = kind == MoneyKind::Expense ? QStringLiteral("删除费用支出:[费用名称房租];[付款金额40元]")
                                                           : QStringLiteral("删除其它收入:[收入名称房租];[收款金额40元]");
        // One row from the change and one from the delete; contains() is used below so that their
        // order doesn't matter.
        EXPECT_EQ(logTexts().size(), 2);
        EXPECT_TRUE(logTexts().contains(deleted)) << logTexts().join(QLatin1Char('|')).toStdString();
        // Deleting an id that no longer exists is an error, not a silent success, and so a caller
        // can notice that the entry is gone.
        EXPECT_THROW(DeleteEntry(kind, id), EDatabaseError);
    }
}

TEST_F(MoneyTest, EntryChecksAndANegativeAmountIsRefused)
{
    // Each case spoils a valid entry in one way and names the field that must be reported with the
    // message.
    struct Case {
        const char* what;
        std::function<void(MoneyEntry&)> change;
        EntryField field;
        const char* message;
    };
    // The first case shows that an item of one space counts as empty. The last one fixes the order
    // of the checks: with item and account both empty, the item is reported.
    const Case cases[] = {
        {"no item", [](MoneyEntry& e) { e.item = " "; }, EntryField::Item, "费用名称不能为空，请选择！"},
        {"negative", [](MoneyEntry& e) { e.amount = Currency::FromInt(-5); }, EntryField::Amount,
         "付款金额不能小于0，请重新输入！"},
        {"no handler", [](MoneyEntry& e) { e.handler.clear(); }, EntryField::Handler, "经办人不能为空，请选择！"},
        {"no account", [](MoneyEntry& e) { e.account.clear(); }, EntryField::Account, "付款方式不能为空，请选择！"},
        {"item before account", [](MoneyEntry& e) { e.item.clear(); e.account.clear(); }, EntryField::Item,
         "费用名称不能为空，请选择！"},
    };
    // The entry is built anew for each case, so one change can't hide behind an earlier one.
    for (const Case& c : cases) {
        MoneyEntry e = entry("房租", "30");
        c.change(e);
        const auto r = CheckEntry(MoneyKind::Expense, e);
        // ASSERT rather than EXPECT, because the next lines dereference the result.
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->field, c.field) << c.what;
        EXPECT_EQ(r->message, QString::fromUtf8(c.message)) << c.what;
        // The save refuses the same entries itself, so a caller that skips CheckEntry still can't
        // store them.
        EXPECT_THROW(SaveEntry(MoneyKind::Expense, e), EDatabaseError) << c.what;
    }
    EXPECT_EQ(CheckEntry(MoneyKind::Income, entry("利息", "-1"))->message, QStringLiteral("收款金额不能小于0，请重新输入！"));
    // Zero is allowed; the limit lies below it.
    EXPECT_FALSE(CheckEntry(MoneyKind::Income, entry("利息", "0")));
    // None of the refused saves above left a row or moved the balance.
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 0);
    EXPECT_EQ(balance(QStringLiteral("现金")), C("100"));
}

TEST_F(MoneyTest, AFailingLastStatementLeavesNothing)
{
    // Expense 30 gives a stored balance of 70, and the income of 5 then brings 现金 to 75; both go
    // in before the failure is armed.
    const int id = SaveEntry(MoneyKind::Expense, entry("房租", "30"), at);
    const int cash = SaveEntry(MoneyKind::Income, entry("利息", "5"), at);
    Q_UNUSED(cash);
    // From here a write to UseLog fails. Changing and deleting write their log row last, so their
    // earlier statements have already run and must be rolled back.
    failOn(QStringLiteral("UseLog"));

    MoneyEntry changed = entry("水电", "50", QStringLiteral("银行"));
    changed.id = id;
    EXPECT_THROW(SaveEntry(MoneyKind::Expense, changed, at), EDatabaseError);
    // The four values joined here are the ones the change would have replaced, so a partly applied
    // update shows up in whichever column it touched.
    EXPECT_EQ(text("select mc || '/' || Settlement || '/' || je || '/' || dqje from Fy_Sr_jl where id=:v0", {id}),
              QStringLiteral("房租/现金/30.0000/70.0000"));
    EXPECT_THROW(DeleteEntry(MoneyKind::Expense, id), EDatabaseError);
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 2);

    // Saving a deposit or a transfer writes no log row, so both succeed although UseLog is still
    // blocked.
    const QString cr = SaveMovement(move(CashMove::Deposit, "10"), at);
    const QString zz = SaveTransfer(transfer(QStringLiteral("现金"), QStringLiteral("银行"), "20"), at);
    // Deleting does log, so it fails here and both rows of the pair must still be there.
    EXPECT_THROW(DeleteMovement(zz, QStringLiteral("现金"), C("-20")), EDatabaseError);
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl where T_ID=:v0", {zz}), 2);

    // The second row of a transfer fails: neither row nor the deleted old pair changes.
    exec("drop trigger yytest_fail on UseLog");
    // Refuses only rows marked 转账入款 and lets the others through, so the 转账出款 row can be written
    // and the failure hits in the middle of the pair. The log trigger is dropped first, which
    // leaves this one as the only planned cause of failure.
    exec("create or replace function yytest_fail_in() returns trigger language plpgsql as"
         " $$ begin if NEW.sm = '转账入款' then raise exception 'yytest'; end if; return NEW; end $$");
    exec("create trigger yytest_fail_in before insert on Xj_Yh_jl for each row execute function yytest_fail_in()");
    Transfer again = transfer(QStringLiteral("银行"), QStringLiteral("现金"), "7");
    // An existing identifier turns the save into a change, which replaces the old pair with a new
    // one.
    again.tId = zz;
    EXPECT_THROW(SaveTransfer(again, at.addSecs(5)), EDatabaseError);
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl where T_ID=:v0", {zz}), 2);
    // One row of the deposit and two of the original transfer.
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl"), 3);
    EXPECT_FALSE(cr.isEmpty());
    for (const char* a : {"现金", "银行"})
        EXPECT_EQ(balance(QString::fromUtf8(a)), ledger(QString::fromUtf8(a))) << a;
    // The change and the deletes failed at their log row, so no such row may remain.
    EXPECT_TRUE(logTexts().isEmpty());
}

TEST_F(MoneyTest, ItemNamesAreUniqueAndRenamedPerKind)
{
    // Id 0 adds a name and any other id renames that item. The result is the message to show, and
    // an empty string means it was saved.
    const auto save = [](MoneyKind k, int id, const char* name) {
        return SaveItemName(k, ItemName{id, QString::fromUtf8(name), QStringLiteral("说明")});
    };
    // The blanks around the name are cut off before it is stored, which is why the plain 房租 two
    // lines below counts as a duplicate.
    EXPECT_EQ(save(MoneyKind::Expense, 0, " 房租 "), QString());
    EXPECT_EQ(save(MoneyKind::Income, 0, "房租"), QString()) << "another kind may carry the name";
    EXPECT_EQ(save(MoneyKind::Expense, 0, "房租"), QStringLiteral("费用名称已经存在，请重新输入！"));
    EXPECT_EQ(save(MoneyKind::Income, 0, "  "), QStringLiteral("收入名称不能为空！"));
    EXPECT_EQ(save(MoneyKind::Expense, 0, "水电"), QString());
    EXPECT_EQ(ItemNames(MoneyKind::Expense), (QStringList{QStringLiteral("房租"), QStringLiteral("水电")}));
    EXPECT_EQ(ItemNames(MoneyKind::Income), QStringList{QStringLiteral("房租")});

    // One entry of each kind under the same name, to show that a rename and the in-use check keep
    // the kinds apart.
    SaveEntry(MoneyKind::Expense, entry("房租", "30"), at);
    SaveEntry(MoneyKind::Income, entry("房租", "8"), at);
    // SaveItemName returns no id, so the ids are looked up here, while the items still have their
    // first names.
    const int rent = scalar("select id from fy_sr where mc='房租' and zt=0").toInt();
    const int water = scalar("select id from fy_sr where mc='水电' and zt=0").toInt();
    const int incomeRent = scalar("select id from fy_sr where mc='房租' and zt=1").toInt();

    EXPECT_EQ(save(MoneyKind::Expense, water, "房租"), QStringLiteral("费用名称已经存在，请重新输入！"));
    // Entries hold the item's name, not its id, so the rename has to rewrite them too.
    EXPECT_EQ(save(MoneyKind::Expense, rent, "租金"), QString());
    // The expense entry now reads 租金 and the income entry still reads 房租; the digit after each
    // name is zt.
    EXPECT_EQ(text("select string_agg(mc || zt, ',' order by zt) from Fy_Sr_jl"), QStringLiteral("租金0,房租1"));
    EXPECT_EQ(save(MoneyKind::Expense, water, "房租"), QString()) << "the income item's name is free for expenses";

    // The item is found in use under its new name, which works only because the rename also
    // reached the entry.
    EXPECT_EQ(ItemNameInUse(MoneyKind::Expense, rent), QStringLiteral("费用已经在使用，不能删除！"));
    EXPECT_EQ(DeleteItemName(MoneyKind::Expense, rent), QStringLiteral("费用已经在使用，不能删除！"));
    EXPECT_EQ(DeleteItemName(MoneyKind::Income, incomeRent), QStringLiteral("收入已经在使用，不能删除！"));
    // This item is now called 房租, and the one entry with that name is an income, so it doesn't
    // block the delete.
    EXPECT_EQ(DeleteItemName(MoneyKind::Expense, water), QString());
    // Left are the expense item 租金 and the income item 房租.
    EXPECT_EQ(count("select count(*) from fy_sr"), 2);
    EXPECT_TRUE(logTexts().isEmpty());
}

TEST_F(MoneyTest, EmptyPeriodSummaryAndStatementOrder)
{
    // The empty account name asks for all accounts. With no movement in January 2025 the summary
    // still lists each account with its opening balance instead of coming back empty.
    const CashFilter empty{QDate(2025, 1, 1), QDate(2025, 1, 31), QString()};
    TMyADOQuery s;
    PrepareCashSummary(empty, s);
    s.Open();
    QStringList rows;
    for (s.First(); !s.Eof(); s.Next())
        rows << s.FieldByName("Settlement").AsString() + QLatin1Char('=') + s.FieldByName("je").AsCurrency().ToString(2);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("现金=100.00"), QStringLiteral("银行=0.00")}));

    // The rows are saved out of time order on purpose, so the statement has to sort them by their
    // own dates.
    SaveEntry(MoneyKind::Expense, entry("房租", "30"), at);                       // 03-05 09:30:15
    SaveMovement(move(CashMove::Withdrawal, "5"), at);                             // 03-05 08:00:00
    SaveTransfer(transfer(QStringLiteral("银行"), QStringLiteral("现金"), "2"), at); // 03-06 09:30:15
    // Rows of two other tables are written directly. The sale of 12 falls into March and must
    // appear in the statement; M1 is dated 1 April, after the last day, and must not.
    exec("insert into PJ_CK(id,Date_Time,Settlement,SS,dqje,sm,dj_zt) values('CK1','2026-03-04 10:00:00','现金',12,112,'销售',1)");
    exec("insert into M_Money(M_ID,M_DataTime,M_M_Money,Settlement,dqje,M_M_bz) values('M1','2026-04-01 10:00:00',9,'现金',0,'')");

    TMyADOQuery st;
    PrepareCashStatement(CashFilter{QDate(2026, 3, 1), QDate(2026, 3, 31), QString()}, st);
    st.Open();
    rows.clear();
    for (st.First(); !st.Eof(); st.Next())
        rows << st.FieldByName("Settlement").AsString() + QLatin1Char(' ') + st.FieldByName("rq").AsString() +
                    QLatin1Char(' ') + st.FieldByName("je").AsCurrency().ToString(2) + QLatin1Char(' ') +
                    st.FieldByName("sm").AsString();
    // The opening lines come first and have no date, hence the two spaces. Then the rows follow by
    // time, money going out as a negative, and the two halves of the transfer, which share one
    // second, show 转账出款 before 转账入款.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("银行  0.00 期初建账"),
                        QStringLiteral("现金  100.00 期初建账"),
                        QStringLiteral("现金 2026-03-04 10:00:00 12.00 销售"),
                        QStringLiteral("现金 2026-03-05 08:00:00 -5.00 现金出款"),
                        QStringLiteral("现金 2026-03-05 09:30:15 -30.00 费用支出"),
                        QStringLiteral("银行 2026-03-06 09:30:15 -2.00 转账出款"),
                        QStringLiteral("现金 2026-03-06 09:30:15 2.00 转账入款"),
                    }));

    TMyADOQuery one;
    // Naming an account leaves just its row, and its sum includes the opening 100.
    PrepareCashSummary(CashFilter{QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("现金")}, one);
    one.Open();
    ASSERT_EQ(one.RecordCount(), 1);
    EXPECT_EQ(one.FieldByName("je").AsCurrency(), C("79")); // 100 + 12 − 5 − 30 + 2
}

TEST_F(MoneyTest, DepositsWithdrawalsAndAMoveBetweenAccounts)
{
    // CR followed by the saving moment, not by the movement's own date of 5 March.
    const QString dep = SaveMovement(move(CashMove::Deposit, "50"), at);
    EXPECT_EQ(dep, QStringLiteral("CR20261214093015"));
    const QString wd = SaveMovement(move(CashMove::Withdrawal, "20"), at);
    EXPECT_EQ(wd, QStringLiteral("CR20261214093016")) << "the second save in that second takes the next one";
    // The 20 is stored as −20 and the balance is 100 + 50 − 20 = 130. The row keeps the movement's
    // own time of 08:00:00.
    EXPECT_EQ(text("select je || ' ' || sm || ' ' || dqje || ' ' || rq from Xj_Yh_jl where T_ID=:v0", {wd}),
              QStringLiteral("-20.0000 现金出款 130.0000 2026-03-05 08:00:00"));

    const auto rows = ReadMovement(wd);
    ASSERT_TRUE(rows);
    EXPECT_FALSE(rows->transfer);
    // Reading reverses the storing: the negative amount comes back as a withdrawal of a positive
    // 20, so the result can be saved again as it is.
    EXPECT_EQ(rows->movement.move, CashMove::Withdrawal);
    EXPECT_EQ(rows->amount, C("20"));

    // The same account and amount again: the stored balance is the account's balance now.
    CashMovement same = rows->movement;
    // The row must not be counted twice when its balance is worked out again: it stays at 130,
    // where a second subtraction would give 110.
    SaveMovement(same, at);
    EXPECT_EQ(money("select dqje from Xj_Yh_jl where T_ID=:v0", {wd}), balance(QStringLiteral("现金")));

    // Moved to 银行 as a deposit of 15: 银行's balance after it, 现金 loses the withdrawal.
    CashMovement moved = same;
    moved.account = QStringLiteral("银行");
    moved.move = CashMove::Deposit;
    moved.amount = C("15");
    // A changed movement keeps its identifier, while a changed transfer gets a new one.
    EXPECT_EQ(SaveMovement(moved, at), wd);
    // The text follows both the account and the direction, so 现金出款 has turned into 银行入款, and the
    // balance is 0 + 15.
    EXPECT_EQ(text("select je || ' ' || sm || ' ' || dqje from Xj_Yh_jl where T_ID=:v0", {wd}),
              QStringLiteral("15.0000 银行入款 15.0000"));
    EXPECT_EQ(balance(QStringLiteral("现金")), C("150"));
    EXPECT_EQ(balance(QStringLiteral("银行")), ledger(QStringLiteral("银行")));

    EXPECT_EQ(CheckMovement(move(CashMove::Deposit, "-1"))->message, QStringLiteral("入款金额不能小于0，请重新输入！"));
    EXPECT_EQ(CheckMovement(move(CashMove::Deposit, "1", QString()))->message, QStringLiteral("账户名称不能为空，请选择！"));
    CashMovement gone = moved;
    gone.tId = QStringLiteral("CR19990101000000");
    // An identifier that matches no row is an error; the save doesn't fall back to inserting a new
    // movement.
    EXPECT_THROW(SaveMovement(gone, at), EDatabaseError);
    EXPECT_TRUE(logTexts().isEmpty()) << "deposits and withdrawals write no log row";
}

TEST_F(MoneyTest, TransfersTheirChangeAndDelete)
{
    const QString zz = SaveTransfer(transfer(QStringLiteral("现金"), QStringLiteral("银行"), "30"), at);
    EXPECT_EQ(zz, QStringLiteral("ZZ20261214093015"));
    // Both rows share the identifier, and ordering by je puts the negative source row first. Their
    // time is the transfer's date with the time of day of the save.
    EXPECT_EQ(text("select string_agg(mc || ' ' || je || ' ' || sm || ' ' || dqje || ' ' || rq, ',' order by je)"
                   " from Xj_Yh_jl where T_ID=:v0", {zz}),
              QStringLiteral("现金 -30.0000 转账出款 70.0000 2026-03-06 09:30:15,"
                             "银行 30.0000 转账入款 30.0000 2026-03-06 09:30:15"));

    // A transfer of 0: its source is still the row "转账出款".
    const QString zero = SaveTransfer(transfer(QStringLiteral("银行"), QStringLiteral("现金"), "0"), at);
    // The second transfer saved with the same moment moves on by one second, just as the CR
    // numbers do.
    EXPECT_EQ(zero, QStringLiteral("ZZ20261214093016"));
    const auto z = ReadMovement(zero);
    ASSERT_TRUE(z);
    // Both rows hold 0, so the sign can't tell source from target; the text in sm has to.
    EXPECT_EQ(z->from, QStringLiteral("银行"));
    EXPECT_EQ(z->to, QStringLiteral("现金"));
    EXPECT_EQ(z->amount, C("0"));

    EXPECT_EQ(CheckTransfer(transfer(QStringLiteral("现金"), QStringLiteral("现金"), "1"))->message,
              QStringLiteral("出款账户与入款账户不能相同，请选择！"));
    // The save repeats the check for equal accounts and doesn't rely on the caller.
    EXPECT_THROW(SaveTransfer(transfer(QStringLiteral("现金"), QStringLiteral("现金"), "1"), at), EDatabaseError);

    // Changed: new identifier, the old one is gone, the balances follow.
    Transfer changed = transfer(QStringLiteral("银行"), QStringLiteral("现金"), "10");
    changed.tId = zz;
    // 100 seconds after 09:30:15 is 09:31:55, and the new identifier is built from that moment.
    const QString moved = SaveTransfer(changed, at.addSecs(100));
    EXPECT_EQ(moved, QStringLiteral("ZZ20261214093155"));
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl where T_ID=:v0", {zz}), 0);
    // The old transfer of 30 no longer counts, so 现金 is 100 + 10, and 银行 goes to 0 − 10: an
    // account may fall below zero.
    EXPECT_EQ(balance(QStringLiteral("现金")), C("110"));
    EXPECT_EQ(money("select dqje from Xj_Yh_jl where T_ID=:v0 and sm='转账入款'", {moved}), C("110"));
    EXPECT_EQ(money("select dqje from Xj_Yh_jl where T_ID=:v0 and sm='转账出款'", {moved}), C("-10"));

    // The identifier selects the rows, so both halves go although one account is named; that
    // account and the amount appear in the log text.
    DeleteMovement(moved, QStringLiteral("现金"), C("10"));
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl where T_ID=:v0", {moved}), 0);
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("删除出入款:[账户名称现金];[金额10元]")});
    EXPECT_EQ(balance(QStringLiteral("现金")), C("100"));
    // An empty identifier is refused.
    EXPECT_THROW(DeleteMovement(QString(), QStringLiteral("现金"), C("1")), EDatabaseError);
}

// Two transfers in one second from two programs: the save that waits for the other's lock finds the
// identifier the other wrote once it commits, and takes the next one; each transfer keeps its own
// two rows, and the balances count both.
TEST_F(MoneyTest, ATransferWaitingForAnotherInTheSameSecondTakesTheNextIdentifier)
{
    // Tells the main thread that the lock is held and the rows are written but not committed.
    // Saving any earlier could get past the lock first.
    std::promise<void> holding;
    // Written by the thread and read after join(), so it needs no lock of its own.
    bool waited = false;
    const QString database = dbName();
    std::thread other([&] {
        {
            // Both connections are opened inside the thread because Qt allows a connection to be
            // used only in the thread that created it. The second one watches for waiters while
            // the first keeps its transaction open.
            QSqlDatabase db = TestCluster::Instance().Connect(QStringLiteral("other"), database);
            QSqlDatabase watch = TestCluster::Instance().Connect(QStringLiteral("watch"), database);
            db.transaction();
            QSqlQuery q(db);
            // The lock lasts until the transaction ends. The key must be the same one SaveTransfer
            // locks; with another key the save would not wait and the check of `waited` would
            // fail.
            q.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('Xj_Yh_jl.T_ID'))"));
            // Takes the very identifier that `at` would produce, with balances of 100 − 5 = 95 and
            // 0 + 5 = 5.
            q.exec(QStringLiteral("insert into Xj_Yh_jl (mc, je, rq, Personnel_Name, bz, U_Name, sm, T_ID, dqje)"
                                  " values ('现金', -5, '2026-03-06 09:30:15', '李娜', '', 'admin', '转账出款',"
                                  "         'ZZ20261214093015', 95),"
                                  "        ('银行', 5, '2026-03-06 09:30:15', '李娜', '', 'admin', '转账入款',"
                                  "         'ZZ20261214093015', 5)"));
            holding.set_value();
            // Commits only after watching for one blocked session, so the save is normally already
            // waiting when the identifier becomes visible to it.
            waited = TestCluster::WaitForLockWaiters(watch, database, 1);
            db.commit();
            db.close();
            watch.close();
        }
        // The inner block has ended by now, so no QSqlDatabase object still refers to these
        // connections, as removeDatabase() requires.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QSqlDatabase::removeDatabase(QStringLiteral("watch"));
    });
    holding.get_future().wait();
    QString zz;
    // An exception must not leave the test here: destroying a thread that hasn't been joined ends
    // the whole program.
    EXPECT_NO_THROW(zz = SaveTransfer(transfer(QStringLiteral("现金"), QStringLiteral("银行"), "30"), at));
    other.join();
    // Checked after join(), since a failed ASSERT returns from the test at once.
    ASSERT_TRUE(waited) << "the save did not wait for the other program's";
    EXPECT_EQ(zz, QStringLiteral("ZZ20261214093016"));
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl where T_ID='ZZ20261214093015'"), 2);
    // The balances build on the other program's committed rows: 95 − 30 = 65 and 5 + 30 = 35.
    EXPECT_EQ(text("select string_agg(mc || ' ' || je || ' ' || dqje, ',' order by je) from Xj_Yh_jl where T_ID=:v0",
                   {zz}),
              QStringLiteral("现金 -30.0000 65.0000,银行 30.0000 35.0000"));
    EXPECT_EQ(balance(QStringLiteral("现金")), C("65"));
    EXPECT_EQ(balance(QStringLiteral("银行")), C("35"));
}
