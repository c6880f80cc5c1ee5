// The kept balance of the settlement accounts (Settlement_Balance): after any mix of postings,
// un-postings, changed amounts and renamed accounts over every table the balance sums, the kept
// figure of every account equals the full sum f_dqje, and what the triggers stamp reads it.

#include "tests/core/proc_save/ProcSaveTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <random>

namespace proc_save {
namespace {

class KeptBalance : public ProcSaveTest {
protected:
    // Every account that some row names, with its kept and its summed balance where they differ.
    std::string differences()
    {
        auto q = open(QStringLiteral(
            "with names as (select Settlement as a from Settlement union select Settlement from PJ_CK"
            "  union select Settlement from PJ_RK union select mc from Xj_Yh_jl"
            "  union select Settlement from Fy_Sr_jl union select Settlement from M_Money"
            "  union select Settlement from Settlement_Balance)"
            " select string_agg(n.a || ': kept ' || coalesce(b.je::text, 'none') || ', sum ' || f_dqje(n.a)::text, '; '"
            "                   order by n.a)"
            "   from names n left join Settlement_Balance b on b.Settlement = n.a"
            "  where n.a is not null and coalesce(b.je, 0) <> f_dqje(n.a)"));
        return q->FieldByName("string_agg").AsString().toStdString();
    }
};

TEST_F(KeptBalance, RandomPostingsUnpostingsAndRenamesKeepTheFullSum)
{
    std::mt19937 rng(20240105);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList accounts{QStringLiteral("现金"), QStringLiteral("银行"), QStringLiteral("微信"),
                               QStringLiteral("支付宝"), QStringLiteral("")};
    auto account = [&]() -> QVariant {
        const int i = pick(int(accounts.size()) + 1);
        return i == accounts.size() ? QVariant() : QVariant(accounts[i]); // now and then no account
    };
    auto amount = [&]() -> QVariant {
        if (pick(12) == 0) return QVariant(); // no amount
        return QString::number((int(rng() % 2000001) - 1000000) / 10000.0, 'f', 4);
    };
    addAccount(QStringLiteral("现金"), QStringLiteral("1000"));
    addAccount(QStringLiteral("银行"), QStringLiteral("5000.5"));

    exec("select setseed(0.25)"); // the rows picked by random() too
    int serial = 0;
    for (int round = 0; round < 400; ++round) {
        const QString id = QStringLiteral("D%1").arg(++serial);
        switch (pick(12)) {
        case 0:
            exec("insert into PJ_CK (id, Settlement, SS, Date_Time) values (:v0, :v1, :v2, '2024-01-05 10:00:00')",
                 {id, account(), amount()});
            break;
        case 1:
            exec("insert into PJ_RK (id, Settlement, SF, Date_Time) values (:v0, :v1, :v2, '2024-01-05 10:00:00')",
                 {id, account(), amount()});
            break;
        case 2:
            exec("insert into Xj_Yh_jl (mc, je, sm) values (:v0, :v1, :v2)", {account(), amount(), id});
            break;
        case 3:
            exec("insert into Fy_Sr_jl (Settlement, je, zt, mc) values (:v0, :v1, :v2, :v3)",
                 {account(), amount(), pick(3), id});
            break;
        case 4:
            exec("insert into M_Money (M_ID, Settlement, M_M_Money, M_Yh_Money) values (:v0, :v1, :v2, 1)",
                 {id, account(), amount()});
            break;
        case 5: { // un-posting: a document or an entry goes
            const char* tables[] = {"delete from PJ_CK where id = (select id from PJ_CK order by random() limit 1)",
                                    "delete from PJ_RK where id = (select id from PJ_RK order by random() limit 1)",
                                    "delete from Xj_Yh_jl where sm = (select sm from Xj_Yh_jl order by random() limit 1)",
                                    "delete from Fy_Sr_jl where id = (select id from Fy_Sr_jl order by random() limit 1)",
                                    "delete from M_Money where M_ID = (select M_ID from M_Money order by random() limit 1)"};
            exec(QString::fromLatin1(tables[pick(5)]));
            break;
        }
        case 6: { // an amount, a kind or an account of a row changes
            const char* updates[] = {
                "update PJ_CK set SS = :v1 where id = (select id from PJ_CK order by random() limit 1) and :v0::text is not null",
                "update PJ_RK set SF = :v1, Settlement = :v0 where id = (select id from PJ_RK order by random() limit 1)",
                "update Fy_Sr_jl set zt = 1 - zt where id = (select id from Fy_Sr_jl order by random() limit 1)"
                " and :v0::text is not null and :v1::text is not null",
                "update M_Money set Settlement = :v0, M_M_Money = :v1"
                " where M_ID = (select M_ID from M_Money order by random() limit 1)",
                "update Xj_Yh_jl set mc = :v0 where sm = (select sm from Xj_Yh_jl order by random() limit 1)"
                " and :v1::text is not null"};
            exec(QString::fromLatin1(updates[pick(5)]), {account(), amount()});
            break;
        }
        case 7: { // an account is renamed in every table, inside one transaction, as the master data does
            const QString from = accounts[pick(int(accounts.size()))];
            const QString to = pick(2) ? accounts[pick(int(accounts.size()))] : QStringLiteral("新账户%1").arg(serial);
            RmoHelper->BeginTrans();
            exec("update Settlement set Settlement = :v1 where Settlement = :v0"
                 " and not exists (select 1 from Settlement where Settlement = :v1)",
                 {from, to});
            exec("update PJ_CK set Settlement = :v1 where Settlement = :v0", {from, to});
            exec("update PJ_RK set Settlement = :v1 where Settlement = :v0", {from, to});
            exec("update Xj_Yh_jl set mc = :v1 where mc = :v0", {from, to});
            exec("update Fy_Sr_jl set Settlement = :v1 where Settlement = :v0", {from, to});
            exec("update M_Money set Settlement = :v1 where Settlement = :v0", {from, to});
            RmoHelper->CommitTrans();
            break;
        }
        case 8: // a posting that fails leaves nothing behind
            RmoHelper->BeginTrans();
            exec("insert into PJ_CK (id, Settlement, SS) values (:v0, :v1, 777)",
                 {QStringLiteral("F%1").arg(serial), accounts[pick(4)]});
            exec("insert into Xj_Yh_jl (mc, je) values (:v0, -55)", {accounts[pick(4)]});
            RmoHelper->RollbackTrans();
            break;
        case 9: // the opening amount of an account changes, or an account comes or goes
            if (pick(2))
                exec("update Settlement set S_Money = :v1 where Settlement = :v0", {accounts[pick(4)], amount()});
            else if (pick(2))
                exec("insert into Settlement (Settlement, S_Money) values (:v0, :v1) on conflict do nothing",
                     {QStringLiteral("账户%1").arg(serial), amount()});
            else
                exec("delete from Settlement where Settlement = (select Settlement from Settlement order by random() limit 1)");
            break;
        default: // several rows in one statement
            exec("insert into PJ_CK (id, Settlement, SS) select :v0 || '-' || g, :v1, g * 1.5 from generate_series(1, 3) g",
                 {id, account()});
            break;
        }
        if (round % 25 == 24) {
            ASSERT_EQ(differences(), "") << "after round " << round;
        }
    }
    EXPECT_EQ(differences(), "");
    EXPECT_GT(scalar("select count(*) from PJ_CK").toInt(), 10);
}

// What the document triggers stamp is the kept balance, which holds the new document.
TEST_F(KeptBalance, StampsReadTheKeptBalance)
{
    addAccount(QStringLiteral("现金"), QStringLiteral("1000"));
    exec("update Settlement_Balance set je = je + 1 where Settlement = '现金'"); // marks the kept figure
    exec("insert into PJ_CK (id, Settlement, SS) values ('CK1', '现金', 60)");
    EXPECT_EQ(money("select dqje from PJ_CK where id = 'CK1'"), "1061.0000");
    EXPECT_EQ(money("select je from p_Getdqje('现金')"), "1061.0000");
    EXPECT_EQ(money("select f_dqje('现金')"), "1060.0000");
}

// Emptying a table outside the row triggers sets the balances from the ledger again.
TEST_F(KeptBalance, TruncateSetsTheBalancesAgain)
{
    addAccount(QStringLiteral("现金"), QStringLiteral("1000"));
    exec("insert into PJ_CK (id, Settlement, SS) values ('CK1', '现金', 60)");
    exec("insert into Xj_Yh_jl (mc, je) values ('现金', 5)");
    exec("truncate PJ_CK");
    EXPECT_EQ(money("select je from p_Getdqje('现金')"), "1005.0000");
    EXPECT_EQ(differences(), "");
}

} // namespace
} // namespace proc_save
