/*
 * Gives tests a database and a known operator state, so they can act as any operator without
 * affecting each other. SetUp copies the six program-wide variables into members before it
 * overwrites them, and TearDown writes them back, so a test may assign CurrentUserName or
 * UserWareList freely. The helpers arrange and read table rows with plain SQL instead of the
 * classes under test, so a fault there cannot hide itself in the checks.
 */
#pragma once
// An account set with the administrator logged in, and a few helpers to put operators,
// warehouses and employees into it. The program-wide operator state is restored after
// each test.

#include "core/dm/Globals.h"
#include "tests/harness/DbTest.h"

#include <QStringList>
#include <array>

namespace yytest {

class RightsFixture : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_name = CurrentUserName;
        m_code = CurrentUserCode;
        m_rights = UserRights;
        m_wares = UserWareList;
        m_chainId = CurrentChainID;
        m_chainName = CurrentChainName;
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserRights.fill(QString());
        UserWareList.clear();
        CurrentChainID.clear();
        CurrentChainName.clear();
    }
    void TearDown() override
    {
        CurrentUserName = m_name;
        CurrentUserCode = m_code;
        UserRights = m_rights;
        UserWareList = m_wares;
        CurrentChainID = m_chainId;
        CurrentChainName = m_chainName;
        DbTest::TearDown();
    }

    // An operator row as older account sets hold it; strings not given stay null.
    void addOperator(const QString& id, const QString& name, bool backOffice = true, bool frontOffice = false,
                     const QString& password = QString())
    {
        exec(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt) values(:v0,:v1,:v2,:v3,:v4)"),
             {id, name, password, backOffice ? 1 : 0, frontOffice ? 1 : 0});
    }
    // Slot n holds the string of the group numbered n, from U_Setup in 1 to U_POS in 8; slot 0 is
    // not written.
    void setRights(const QString& id, const std::array<QString, 9>& strings)
    {
        exec(QStringLiteral("update Users set U_Setup=:v0,U_Purchase=:v1,U_Sale=:v2,U_Kc=:v3,U_Money=:v4,"
                            "U_Other=:v5,U_Member=:v6,U_POS=:v7 where id=:v8"),
             {strings[1], strings[2], strings[3], strings[4], strings[5], strings[6], strings[7], strings[8], id});
    }
    void addWarehouses(const QStringList& names)
    {
        int n = 1;
        // Ids are padded to three digits, so the second name gets W002. Numbering restarts with
        // each call, so a second call in one test would hand out W001 again.
        for (const QString& w : names)
            exec(QStringLiteral("insert into WareBasic(id,W_Name) values(:v0,:v1)"),
                 {QStringLiteral("W%1").arg(n++, 3, 10, QLatin1Char('0')), w});
    }
    void addEmployee(const QString& id, const QString& name, bool stopped = false)
    {
        exec(QStringLiteral(
                 "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values(:v0,:v1,:v2)"),
             {id, name, stopped ? 1 : 0});
    }
    // The database does the sorting, so expected lists must follow its order for w_name.
    QStringList waresOf(const QString& name)
    {
        QStringList out;
        auto q = open(QStringLiteral("select w_name from U_Ware where U_Name=:v0 order by w_name"), {name});
        for (q->First(); !q->Eof(); q->Next())
            out.append(q->FieldByName("w_name").AsString());
        return out;
    }
    QString column(const QString& id, const QString& field)
    {
        // A column name cannot be a bound parameter, so it is spliced into the text. A null comes
        // back as an empty string.
        return scalar(QStringLiteral("select %1 from Users where id=:v0").arg(field), {id}).toString();
    }
    int useLogRows() { return scalar(QStringLiteral("select count(*) from UseLog")).toInt(); }

private:
    QString m_name, m_code, m_chainId, m_chainName;
    std::array<QString, 9> m_rights;
    QStringList m_wares;
};

} // namespace yytest
