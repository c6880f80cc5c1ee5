#pragma once
// An account set with a data module on it, a fresh home folder (settings files, the key of
// protected secrets) and no one logged in.

#include "core/auth/PasswordHash.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/sms/SmsGateway.h"
#include "shell/login/LoginSession.h"
#include "tests/harness/DbTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace yytest {

class LoginTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        ASSERT_EQ(DM, m_dm.get());
        ResetSessionState();
        LoginSession::ForgetLoginMark();
        SetSmsGateway(std::make_unique<HttpSmsGateway>());
    }

    void TearDown() override
    {
        // The module ends the transaction object it finds on the main connection; this one is the
        // fixture's.
        TRmoHelper* kept = RmoHelper;
        RmoHelper = nullptr;
        if (kept) kept->Connection = QSqlDatabase();
        m_dm.reset();
        RmoHelper = kept;
        ResetSessionState();
        LoginSession::ForgetLoginMark();
        DbTest::TearDown();
    }

    QString homePath() const { return m_home.path(); }

    // An operator with back-office access; `stored` goes to U_Pass as it is.
    void addOperator(const QString& id, const QString& name, const QVariant& stored, int ht = 1,
                     const QString& rights = QString())
    {
        exec(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,"
                            "U_Other,U_Member) values(:v0,:v1,:v2,:v3,0,:v4,:v4,:v4,:v4,:v4,:v4,:v4)"),
             {id, name, stored, ht, rights.isNull() ? QVariant() : QVariant(rights)});
    }
    QString storedPassword(const QString& name)
    {
        return scalar(QStringLiteral("select U_Pass from Users where U_Name=:v0"), {name}).toString();
    }

    // p_LineData's answer for an operator's mark on a second connection: 0 (it was free and is
    // now taken there) or 1 (someone holds it).
    int markOnSecondConnection(const QString& user)
    {
        QSqlQuery q(secondConnection());
        if (!q.prepare(QStringLiteral("select LineData from p_LineData(:n)"))) return -1;
        q.bindValue(QStringLiteral(":n"), QString(TDM::LoginMarkPrefix + user));
        if (!q.exec() || !q.next()) return -1;
        return q.value(0).toInt();
    }
    void releaseOnSecondConnection(const QString& user)
    {
        QSqlQuery q(secondConnection());
        q.prepare(QStringLiteral("select pg_advisory_unlock(hashtextextended(:n, 0))"));
        q.bindValue(QStringLiteral(":n"), QString(TDM::LoginMarkPrefix + user));
        ASSERT_TRUE(q.exec());
    }
    // Whether the mark is free now, leaving it as it was.
    bool markFree(const QString& user)
    {
        const bool free = markOnSecondConnection(user) == 0;
        if (free) releaseOnSecondConnection(user);
        return free;
    }

    int useLogRows(const QString& name)
    {
        return scalar(QStringLiteral("select count(*) from UseLog where U_Name=:v0 and Content=:v1"),
                      {name, LoginSession::kLoginLogText})
            .toInt();
    }

    // Processes events until `done` holds or the time is up.
    template <typename Pred> static bool waitFor(Pred done, int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

} // namespace yytest
