// The words of the machine's troubles as the server, the database programs and the system write
// them, and what the operator reads instead; the server's start-up log lines and their summary.

#include "core/server/PrivateServer.h"
#include "platform/ErrorClass.h"
#include "platform/ServerMessage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs a table of raw errors through the two entry points that turn them into operator text, then
// checks the exact sentence shown and that the raw text reached the log. The server folder and the
// log handler are set through static calls and outlive the test's locals, so the end of the test
// resets both.
TEST(ErrorClassText, EachClassIsToldInOurWordsWithTheFolderAndTheRawTextGoesToTheLog)
{
    QTemporaryDir data;
    // The first argument is the base for the server's relative paths, the second the folder named
    // when its disk is full. So "base/16384/2619" without permission is told as
    // <data>/pgdata/base/16384/2619, while a full disk is told as <data> alone.
    ErrorClass::SetServerFolder(data.path() + QStringLiteral("/pgdata"), data.path());
    QStringList logged;
    // The handler holds `logged` by reference, so it must be taken out again before this test
    // returns.
    ErrorClass::SetRawLog([&](const QString& l) { logged << l; });
    const QString sqlData = data.path();
    struct Case {
        QString text;
        // Empty sends the text through ServerMessage::Readable, otherwise ErrorClass::Explain gets
        // it together with this folder.
        QString folder; // what the caller was writing
        // Compared as a whole, so a lead-in such as "保存失败：" has to survive in front of the
        // translated part.
        QString shown;
    };
    // A full disk is told by folder, a missing permission by the very path that was refused. The
    // caller's folder counts only when the program itself failed to write: the pg_restore case
    // passes "/backups" but quotes a server ERROR, so the server's folder is expected.
    const Case cases[] = {
        // The server (a posting, a restore's load): its relative paths lie in its data folder.
        {QStringLiteral("ERROR:  could not extend file \"base/16384/16397\": No space left on device\n"
                        "HINT:  Check free disk space.\n(53100)"),
         QString(), QStringLiteral("磁盘空间不足：%1，请清理磁盘后重试。").arg(sqlData)},
        {QStringLiteral("保存失败：ERROR:  could not write block 7 of temporary file: No space left on device (53100)"),
         QString(), QStringLiteral("保存失败：磁盘空间不足：%1，请清理磁盘后重试。").arg(sqlData)},
        {QStringLiteral("ERROR:  out of memory\nDETAIL:  Failed on request of size 8192. (53200)"), QString(),
         QStringLiteral("内存不足，操作没有完成。请关闭不用的程序后重试。")},
        {QStringLiteral("连接数据库失败：connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  sorry, "
                        "too many clients already"),
         QString(), QStringLiteral("连接数据库失败：数据库服务的连接数已满，操作没有完成。请关闭不用的程序或窗口后重试。")},
        {QStringLiteral("ERROR:  could not open file \"base/16384/2619\": Permission denied (42501)"), QString(),
         QStringLiteral("没有权限使用：%1/pgdata/base/16384/2619，请检查该文件或文件夹的权限后重试。").arg(sqlData)},
        // The database programs: the folder the caller was writing.
        {QStringLiteral("pg_dump: error: could not write to output file: No space left on device"),
         QStringLiteral("/media/u盘"), QStringLiteral("磁盘空间不足：/media/u盘，请清理磁盘后重试。")},
        {QStringLiteral("pg_restore: error: could not execute query: ERROR:  could not extend file "
                        "\"base/1/2\": No space left on device"),
         QStringLiteral("/backups"), QStringLiteral("磁盘空间不足：%1，请清理磁盘后重试。").arg(sqlData)},
        {QStringLiteral("initdb: error: could not create directory \"/home/shop/SQLData/pgdata.new/base\": "
                        "No space left on device"),
         QString(), QStringLiteral("磁盘空间不足：/home/shop/SQLData/pgdata.new，请清理磁盘后重试。")},
        {QStringLiteral("pg_dump: error: could not open output file \"/mnt/x/a.Dat\": Permission denied"),
         QStringLiteral("/mnt/x"), QStringLiteral("没有权限使用：/mnt/x/a.Dat，请检查该文件或文件夹的权限后重试。")},
        {QStringLiteral("runuser: failed to execute /opt/pg/bin/initdb: Permission denied"),
         QStringLiteral("/home/shop/SQLData"),
         QStringLiteral("没有权限使用：/opt/pg/bin/initdb，请检查该文件或文件夹的权限后重试。")},
        {QStringLiteral("pg_dump: error: connection to server at \"127.0.0.1\", port 5432 failed: Connection refused"),
         QString(), QStringLiteral("不能连接数据库服务，请稍后再试。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        // Without this, the raw text of an earlier case could satisfy the log checks below.
        logged.clear();
        const QString shown = c.folder.isEmpty() ? ServerMessage::Readable(c.text) : ErrorClass::Explain(c.text, c.folder);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(logged.isEmpty());
        // Takes what follows the last full-width colon, so "保存失败：ERROR: ..." is looked up from
        // "ERROR" on; a text without that colon is looked up whole.
        EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(c.text.section(QChar(0xFF1A), -1)));
    }
    // Other errors are not of these classes; the server's rights inside the database neither.
    EXPECT_EQ(ErrorClass::Classify(QStringLiteral("ERROR:  permission denied for table stock (42501)")),
              ErrorClass::Kind::None);
    // An empty answer means that no class was recognised.
    EXPECT_EQ(ErrorClass::Explain(QStringLiteral("pg_dump: error: query failed")), QString());
    // A server elsewhere: its disk is named as the server's.
    ErrorClass::SetServerFolder(QString(), QString());
    // Depends on the folders having just been cleared: with no local folder known, the sentence
    // names the server's data folder in words instead of a path.
    EXPECT_EQ(ServerMessage::Readable(QStringLiteral("ERROR:  could not extend file \"base/1/2\": No space left on device")),
              QStringLiteral("磁盘空间不足：数据库服务器的数据文件夹，请清理磁盘后重试。"));
    ErrorClass::SetRawLog({});
}

// Feeds log lines straight to the summary function, so no server is started. Folder, port and user
// come in as arguments.
TEST(ErrorClassText, AServerStartIsSummarisedByItsCause)
{
    QTemporaryDir data;
    const QString sqlData = data.path();
    struct Case {
        const char* lines;
        QString shown;
    };
    // The cause decides, not a shared word: "lock file" occurs in the first case, a full disk, and
    // in the third, a port in use. A bind failure spread over three lines still gives one
    // sentence.
    const Case cases[] = {
        {"FATAL:  could not write lock file \"postmaster.pid\": No space left on device",
         QStringLiteral("磁盘空间不足：%1，请清理磁盘后重试。").arg(sqlData)},
        {"LOG:  could not bind Unix address \"/tmp/.yy/.s.PGSQL.25432\": Address already in use\n"
         "HINT:  Is another postmaster already running on port 25432?\n"
         "FATAL:  could not create any Unix-domain sockets",
         QStringLiteral("数据库服务的端口 25432 或其套接字已被其他程序占用。请关闭占用它的程序，"
                        "或在 SysSetup.ini 的 [Server] 中把 Port 改为其他端口后重试。")},
        {"FATAL:  lock file \"/tmp/.yy/.s.PGSQL.25432.lock\" already exists\n"
         "HINT:  Is another postmaster (PID 77) using socket file \"/tmp/.yy/.s.PGSQL.25432\"?",
         QStringLiteral("数据库服务的端口 25432 或其套接字已被其他程序占用。请关闭占用它的程序，"
                        "或在 SysSetup.ini 的 [Server] 中把 Port 改为其他端口后重试。")},
        {"FATAL:  data directory \"/h/SQLData/pgdata\" has invalid permissions\n"
         "DETAIL:  Permissions should be u=rwx (0700) or u=rwx,g=rx (0750).",
         QStringLiteral("数据库服务没有权限使用数据文件夹：%1。请检查该文件夹的权限（应属于用户 postgres，"
                        "只有该用户可以读写）后重试。")
             .arg(sqlData)},
        {"PANIC:  could not locate a valid checkpoint record",
         QStringLiteral("数据库文件夹已经损坏：%1。请不要删除该文件夹，并与技术支持联系，准备好最近的备份文件。").arg(sqlData)},
        {"FATAL:  incorrect checksum in control file",
         QStringLiteral("数据库文件夹已经损坏：%1。请不要删除该文件夹，并与技术支持联系，准备好最近的备份文件。").arg(sqlData)},
        {"FATAL:  could not map anonymous shared memory: Cannot allocate memory",
         QStringLiteral("内存不足，操作没有完成。请关闭不用的程序后重试。")},
        {"", QStringLiteral("原因不明，详细信息已写入调试日志。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Skipping empty parts turns "" into a list with no lines at all, which is what the last
        // case needs to reach the "原因不明" answer.
        const QStringList lines = QString::fromUtf8(c.lines).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The port 25432 and the user postgres must match those written in the expected sentences
        // above.
        EXPECT_EQ(PrivateServer::StartFailureSummary(lines, sqlData, 25432, QStringLiteral("postgres")), c.shown);
    }
}

} // namespace
