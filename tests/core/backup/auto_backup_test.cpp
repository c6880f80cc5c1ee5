// The automatic backup: its schedule on a given clock, and what a due tick does (the backup into
// the folder of the settings, the operation log on failure, the mail after a successful backup).

#include "core/backup/AutoBackup.h"
#include "core/backup/BackupSettings.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "tests/core/backup/BackupFixture.h"
#include "tests/harness/FakeSmtpServer.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using yytest::BackupDbTest;
using yytest::FakeSmtpServer;

namespace {

const QDateTime kStart(QDate(2024, 12, 1), QTime(6, 0));

struct FakeClock {
    QDateTime now = kStart;
    AutoBackupSchedule::Clock clock()
    {
        return [this] { return now; };
    }
};

TEST(AutoBackupSchedule, DueEveryIntervalAfterTheStart)
{
    FakeClock c;
    AutoBackupSchedule s(c.clock());
    s.Start(true, 2);
    ASSERT_TRUE(s.Active());
    EXPECT_EQ(s.NextDue(), kStart.addSecs(2 * 3600));
    EXPECT_EQ(s.MsecsToNext(), 2 * 3600 * 1000);

    struct Step {
        int minutesAfterStart;
        bool due;
        int nextDueHoursAfterStart;
    };
    const Step steps[] = {
        {0, false, 2},    {119, false, 2}, {120, true, 4},  {120, false, 4},
        {200, false, 4},  {240, true, 6},  {570, true, 10}, // slept through 6:00 and 8:00: one backup, then on time
                                                            // again
        {571, false, 10}, {600, true, 12},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.minutesAfterStart);
        c.now = kStart.addSecs(st.minutesAfterStart * 60);
        EXPECT_EQ(s.TakeDue(), st.due);
        EXPECT_EQ(s.NextDue(), kStart.addSecs(st.nextDueHoursAfterStart * 3600));
    }
}

TEST(AutoBackupSchedule, OffOrZeroHoursNeverDue)
{
    struct Case {
        bool enabled;
        int hours;
        bool active;
        qint64 interval;
    };
    const Case cases[] = {
        {false, 2, false, 0},
        {true, 0, false, 0},
        {true, -3, false, 0},
        {true, 1, true, 3600000},
        {true, 1000, true, 3600000000LL}, // beyond a 32-bit millisecond timer
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hours);
        FakeClock c;
        AutoBackupSchedule s(c.clock());
        s.Start(k.enabled, k.hours);
        EXPECT_EQ(s.Active(), k.active);
        if (k.active) {
            EXPECT_EQ(s.IntervalMsecs(), k.interval);
        }
        c.now = kStart.addDays(365 * 3);
        EXPECT_EQ(s.TakeDue(), k.active);
        if (!k.active) {
            EXPECT_EQ(s.MsecsToNext(), -1);
        }
    }
}

class AutoBackupRun : public BackupDbTest {
protected:
    void SetUp() override
    {
        BackupDbTest::SetUp();
        backupTarget = target();
        ASSERT_TRUE(AppHome::SetPath(path(QStringLiteral("home"))));
        backupFolder = path(QStringLiteral("备份"));
        QDir().mkpath(backupFolder);
        IniFile ini(AppHome::FilePath(AppHome::SysSetupIni));
        ini.WriteBool(BackupKeys::Section, BackupKeys::AutoBackup, true);
        ini.WriteString(BackupKeys::Section, BackupKeys::AutoFolder, backupFolder);
        ini.WriteInteger(BackupKeys::Section, BackupKeys::Hours, 2);
        ini.WriteBool(BackupKeys::Section, BackupKeys::MailAfter, true);
        ini.WriteString(BackupKeys::Section, BackupKeys::Recipients, QStringLiteral("boss@mail.test;it@mail.test"));
        ini.WriteString(BackupKeys::Section, BackupKeys::MailHost, QStringLiteral("127.0.0.1"));
        ini.WriteBool(BackupKeys::Section, BackupKeys::MailPlainRelay, true); // the test server speaks no TLS
        ini.WriteInteger(BackupKeys::Section, BackupKeys::MailPort, smtp.port());
        ini.WriteString(BackupKeys::Section, BackupKeys::MailUser, QStringLiteral("shop@mail.test"));
        QString error;
        ASSERT_TRUE(WriteMailPassword(ini, QStringLiteral("mail-pw"), &error)) << qPrintable(error);
        smtp.setLogin(QStringLiteral("shop@mail.test"), QStringLiteral("mail-pw"));
    }

    BackupEnvironment env()
    {
        BackupEnvironment e;
        e.target = [this] { return backupTarget; };
        e.writeUseLog = [this](const QString& line) { log << line; };
        e.settingsFile = AppHome::FilePath(AppHome::SysSetupIni);
        return e;
    }

    // Runs a due tick at 08:00 and waits for the backup (and the mail, when one is sent).
    void tick(TAutoBackup& auto_, bool expectMail)
    {
        QSignalSpy backup(&auto_, &TAutoBackup::BackupFinished);
        QSignalSpy mail(&auto_, &TAutoBackup::MailFinished);
        clock.now = kStart.addSecs(2 * 3600);
        auto_.Check();
        ASSERT_TRUE(backup.wait(60000));
        backupOk = backup[0][0].toBool();
        if (expectMail) {
            ASSERT_TRUE(backupOk) << qPrintable(log.join('\n'));
            ASSERT_TRUE(mail.wait(60000));
        } else {
            EXPECT_FALSE(mail.wait(300));
        }
        mailOk = expectMail && mail[0][0].toBool();
    }

    BackupTarget backupTarget;
    FakeClock clock;
    FakeSmtpServer smtp;
    QString backupFolder;
    QStringList log;
    bool backupOk = false;
    bool mailOk = false;
};

TEST_F(AutoBackupRun, DueTickBacksUpIntoTheFolderAndMailsThePackedFile)
{
    TAutoBackup a(env(), clock.clock());
    a.Start();
    ASSERT_TRUE(a.Schedule().Active());
    clock.now = kStart.addSecs(3600);
    a.Check();
    EXPECT_FALSE(a.Busy());

    tick(a, true);
    EXPECT_TRUE(backupOk);
    EXPECT_TRUE(mailOk);
    EXPECT_TRUE(log.isEmpty()) << qPrintable(log.join('\n'));
    const QString file = backupFolder + QStringLiteral("/2024_12_1_8_0.Dat");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "PGDMP");
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".zipx")));

    const auto sessions = smtp.sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].rcptTo.size(), 2);
    const auto parts = FakeSmtpServer::parts(sessions[0].data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].fileName, QStringLiteral("2024_12_1_8_0.Dat.zipx"));
    EXPECT_EQ(parts[1].body.left(4), [&] {
        const qint32 n = qint32(QFileInfo(file).size());
        return QByteArray(reinterpret_cast<const char*>(&n), 4);
    }());
}

TEST_F(AutoBackupRun, FailedBackupIsLoggedAndNotMailed)
{
    backupTarget.database = dbName() + QStringLiteral("_gone");
    TAutoBackup a(env(), clock.clock());
    a.Start();
    tick(a, false);
    EXPECT_FALSE(backupOk);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("自动备份数据库失败："))) << qPrintable(log[0]);
    EXPECT_TRUE(smtp.sessions().isEmpty());
}

TEST_F(AutoBackupRun, RefusedMailIsLoggedWithTheServersReply)
{
    smtp.setLogin(QStringLiteral("shop@mail.test"), QStringLiteral("another"));
    TAutoBackup a(env(), clock.clock());
    a.Start();
    tick(a, true);
    EXPECT_TRUE(backupOk);
    EXPECT_FALSE(mailOk);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("备份文件发送邮件失败："))) << qPrintable(log[0]);
    EXPECT_TRUE(log[0].contains(QStringLiteral("535")));
    EXPECT_FALSE(log[0].contains(QStringLiteral("mail-pw")));
    EXPECT_TRUE(QFile::exists(backupFolder + QStringLiteral("/2024_12_1_8_0.Dat")));
}

TEST_F(AutoBackupRun, OffInTheSettingsNothingHappens)
{
    for (const auto& [key, value] :
         {std::pair{BackupKeys::AutoBackup, QStringLiteral("0")}, std::pair{BackupKeys::Hours, QStringLiteral("0")}}) {
        IniFile ini(AppHome::FilePath(AppHome::SysSetupIni));
        ini.WriteBool(BackupKeys::Section, BackupKeys::AutoBackup, true);
        ini.WriteInteger(BackupKeys::Section, BackupKeys::Hours, 2);
        ini.WriteString(BackupKeys::Section, key, value);
        TAutoBackup a(env(), clock.clock());
        a.Start();
        EXPECT_FALSE(a.Schedule().Active());
        QSignalSpy backup(&a, &TAutoBackup::BackupFinished);
        clock.now = kStart.addDays(30);
        a.Check();
        EXPECT_FALSE(backup.wait(300));
    }
    EXPECT_TRUE(QDir(backupFolder).isEmpty());
}

} // namespace
