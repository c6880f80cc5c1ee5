#pragma once
// An account set with a data module, the operator admin, two settlement accounts (现金 with 100 at
// the start, 银行 with 0) and helpers to read rows, balances and the operation log.

#include "core/db/Currency.h"
#include "core/dm/Globals.h"
#include "tests/core/dm/DmFixture.h"
#include "tests/harness/QStringPrint.h"

#include <ostream>

namespace yytest {

class FinanceFixture : public DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        CurrentUserName = QStringLiteral("admin");
        exec("insert into Settlement(Settlement,S_Money) values('现金',100),('银行',0)");
        exec("insert into PersonnelBasic(Personnel_ID,Personnel_Name,Personnel_Stop) values('001','李娜',0)");
    }

    // The kept balance of the account, and the same figure summed over the whole ledger.
    Currency balance(const QString& account)
    {
        return Currency::FromVariant(scalar("select je from p_Getdqje(cast(:v0 as varchar))", {account}));
    }
    Currency ledger(const QString& account)
    {
        return Currency::FromVariant(scalar("select f_dqje(cast(:v0 as varchar))", {account}));
    }
    QString text(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toString(); }
    Currency money(const QString& sql, const QVariantList& values = {})
    {
        return Currency::FromVariant(scalar(sql, values));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
    QStringList logTexts()
    {
        QStringList out;
        auto q = open("select Content from UseLog");
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("Content").AsString();
        return out;
    }
    // Makes every statement on the table fail from now on (the last statement of a save).
    void failOn(const QString& table, const QString& event = QStringLiteral("insert"))
    {
        exec("create or replace function yytest_fail() returns trigger language plpgsql as"
             " $$ begin raise exception 'yytest: %', TG_TABLE_NAME; end $$");
        exec(QStringLiteral("create trigger yytest_fail before %1 on %2 for each row execute function yytest_fail()")
                 .arg(event, table));
    }
    static Currency C(const char* t) { return Currency::FromString(QString::fromLatin1(t)); }
};

} // namespace yytest
