// The shared services of the data module: operation log, recent operations, login mark,
// operator codes and warehouses, the rights test of the services, ending another process, and
// sending SMS through the gateway, reading a member card.

#include "core/dm/TDM.h"

#include "core/cards/CardRead.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/sms/AutoSms.h"
#include "platform/Notice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

// Every shared dataset, for ReleaseSharedDatasets.
QList<TDMDataset*> allDatasets(TDM& dm)
{
    // A shared dataset added to TDM belongs here too; one left out would keep its query and its
    // hold on the connection after ReleaseSharedDatasets.
    return {&dm.ADOQuery,      &dm.ADOQuery1, &dm.ADOQuery2,  &dm.ADOQuery3,   &dm.ADOQuery4, &dm.ADOQuery5,
            &dm.ADOQuery6,     &dm.ADOQuery7, &dm.ADOQuery8,  &dm.ADOQuery9,   &dm.ADOTemp,   &dm.ADOspxx,
            &dm.ADOSpmx,       &dm.ADORK,     &dm.ADOTH,      &dm.ADOCGDD,     &dm.ADOCK,     &dm.ADOXSTH,
            &dm.ADOXSDD,       &dm.ADOHH_T,   &dm.ADOHH_S,    &dm.ADOKCChange, &dm.ADOBs,     &dm.ADOBy,
            &dm.ADOPD,         &dm.ADOCF,     &dm.ADOKB,      &dm.ADOBatch,    &dm.ADOWX1,    &dm.ADOWX2,
            &dm.ADOQuotations, &dm.ADOReport, &dm.ADOReport1, &dm.adosms,      &dm.ADOsms1,   &dm.ADOsms2,
            &dm.ADOsms3};
}

// Readies a borrowed query for new SQL. Closing comes first because a shared dataset may still
// hold its last user's rows; the methods below that pass ADOQuery therefore end whatever result a
// caller was still reading from it.
void prepare(TMyADOQuery& q, const QString& sql)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool isTwoDigitCode(const QString& id)
{
    return id.size() == 2 && id[0] >= QLatin1Char('0') && id[0] <= QLatin1Char('9') && id[1] >= QLatin1Char('0') &&
           id[1] <= QLatin1Char('9');
}

// True while the process exists and has not ended (a finished child that its parent has not
// collected yet counts as ended).
bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only tests the id; EPERM still proves that the process exists,
    // under another user.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // "pid (comm) S ...": the state follows the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    // Searching from the end copes with a ')' inside the process name: in "12 (a) b) Z 1" the last
    // one is at index 8, so the state is read at index 10. A line too short to hold a state counts
    // as alive.
    if (close < 0 || close + 2 >= line.size()) return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X' && state != 'x';
}

bool waitForEnd(qint64 pid, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Looks before it checks the time, so a process already gone gives true even with 0
    // milliseconds. The calling thread sleeps between looks.
    while (processAlive(pid)) {
        if (timer.elapsed() >= milliseconds) return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

void TDM::ReleaseSharedDatasets()
{
    // Release destroys the query, so a pointer or reference to it taken earlier dangles; going
    // through the TDMDataset again makes a new one.
    for (TDMDataset* d : allDatasets(*this))
        d->Release();
}

QString TDM::GetId() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString TDM::GetUsesId()
{
    TMyADOQuery& q = ADOQuery;
    prepare(q, QStringLiteral("select id from Users"));
    q.Open();
    QSet<QString> used;
    int largest = -1;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString id = q.FieldByName("id").AsString().trimmed();
        used.insert(id);
        // Other codes, such as "A1" or "100", are kept as used but do not raise the maximum.
        if (isTwoDigitCode(id)) largest = qMax(largest, id.toInt());
    }
    // With 01, 02 and 07 in use the answer is 08. With 01, 03 and 99 in use, next is 100 and the
    // scan below finds the gap at 02.
    const int next = largest < 0 ? 2 : largest + 1;
    if (next <= 99 && !used.contains(twoDigits(next))) return twoDigits(next);
    for (int n = 1; n <= 99; ++n) {
        if (!used.contains(twoDigits(n))) return twoDigits(n);
    }
    throw EDatabaseError(QStringLiteral("操作员编号01至99已全部使用，不能再添加操作员！"));
}

void TDM::WriteUseLog(const QString& content)
{
    ::WriteUseLog(content);
}

void TDM::AddRecentOperation(const QString& form, const QString& sender, const QString& caption)
{
    TMyADOQuery& q = ADOQuery;
    prepare(q, QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,2,:v2)"));
    q.Param(QStringLiteral("v0"), form);
    q.Param(QStringLiteral("v1"), sender);
    q.Param(QStringLiteral("v2"), caption);
    q.ExecSQL();
}

bool TDM::GetUse()
{
    TMyADOQuery& q = ADOQuery;
    prepare(q, QStringLiteral("select * from p_LineData(:v0)"));
    q.Param(QStringLiteral("v0"), QString(LoginMarkPrefix + CurrentUserName));
    q.Open();
    // A LineData of 1 means refused; other values count as taken, and only then is the operator
    // remembered as holder.
    const bool taken = q.FieldByName("LineData").AsInteger() != 1;
    if (taken) m_loginMarkOf = CurrentUserName;
    return taken;
}

void TDM::ExitUse(const QString& userName)
{
    try {
        TMyADOQuery& q = ADOQuery;
        // A session's advisory lock can be released only by that session, so this has to run on
        // the connection that took the mark, with the same prefix and name.
        prepare(q, QStringLiteral("select pg_advisory_unlock(hashtextextended(:v0, 0))"));
        q.Param(QStringLiteral("v0"), QString(LoginMarkPrefix + userName));
        // Cleared before the unlock is sent, so the mark is forgotten even when Open throws.
        if (userName == m_loginMarkOf) m_loginMarkOf.clear();
        q.Open();
    } catch (const std::exception&) {
        // Not held, or no connection: nothing to release.
    }
}

void TDM::LoadUserWare()
{
    TMyADOQuery& q = ADOQuery;
    QStringList wares;
    prepare(q, QStringLiteral("select w_name from U_Ware where U_Name=:v0 order by w_name"));
    q.Param(QStringLiteral("v0"), CurrentUserName);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        wares << q.FieldByName("w_name").AsString();
    if (wares.isEmpty()) {
        prepare(q, QStringLiteral("select W_Name from WareBasic order by id"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            wares << q.FieldByName("W_Name").AsString();
    }
    // Assigned only once the reading is done, so an exception leaves the former list in place.
    UserWareList = wares;
}

bool TDM::CheckServiceRight(int group, int position) const
{
    if (RightCheck) return RightCheck(group, position);
    if (group < 0 || group >= int(UserRights.size()) || position < 1) return true;
    const QString& rights = UserRights[size_t(group)];
    // Only a '0' refuses: with the entry "101" position 2 is refused, 1 and 3 are allowed, and 4
    // lies past the end and is allowed too.
    if (position > rights.size() || rights.at(position - 1) != QLatin1Char('0')) return true;
    Notice::Info(QStringLiteral("您没有权限操作该功能！"), QStringLiteral("提示"));
    return false;
}

int TDM::GetDjIndex(const QStringList& columnFieldNames, const QString& fieldName)
{
    for (int i = 0; i < columnFieldNames.size(); ++i) {
        if (columnFieldNames.at(i).compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    }
    return 0;
}

void TDM::TerminateApp(qint64 pid, int milliseconds)
{
    // Ids below 2 name process groups or init to kill(); the own process is never ended here.
    if (pid < 2 || pid == QCoreApplication::applicationPid() || !processAlive(pid)) return;
    if (::kill(pid_t(pid), SIGTERM) != 0) return; // not ours to end
    if (waitForEnd(pid, qMax(0, milliseconds))) return;
    ::kill(pid_t(pid), SIGKILL);
    // SIGKILL cannot be caught, but the process may need a moment to go; the wait is bounded and
    // its result ignored, so the call can take about a second beyond `milliseconds`.
    waitForEnd(pid, 1000);
}

QString TDM::SmsSendResultText(int code)
{
    return AutoSms::ResultText(code);
}

QString TDM::Get_Str(const QString& content)
{
    return AutoSms::ContentRefusal(content);
}

bool TDM::Read_IC(QString& cardNo)
{
    return cards::ReadCardNo(&cardNo);
}

bool TDM::SMS_Send(const QString& numbers, const QString& content, QString& status)
{
    return AutoSms::Send(numbers, content, status);
}
