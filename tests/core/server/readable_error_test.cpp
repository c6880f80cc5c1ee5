// What the operator reads of a failed connection or statement of the start-up, the registry and
// the switch of sets: never the client library's or the server's English words.

#include "core/server/ServerConnection.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableError, ConnectionFailuresAndServerTextBecomeTheProgramsWords)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        // The start whose registry file was refused, as it ended before.
        {"打开系统错误：connection to server on socket \"/tmp/yy/.s.PGSQL.5432\" failed: FATAL:  database "
         "\"Yy_DBSetStandard\" does not exist",
         "打开系统错误：数据库 Yy_DBSetStandard 不存在。"},
        {"连接数据库失败：connection to server at \"127.0.0.1\", port 5433 failed: FATAL:  password authentication "
         "failed for user \"yy_set_shop\"",
         "连接数据库失败：数据库服务拒绝了登录：登录名或密码不正确。"},
        {"connection to server on socket \"/tmp/yy/.s.PGSQL.5432\" failed: FATAL:  permission denied for database "
         "\"Shop2\"\nDETAIL:  User does not have CONNECT privilege.",
         "没有连接数据库 Shop2 的权限。"},
        // A name with an "s" in it, quoted or not, is named whole.
        {"connection to server on socket \"/tmp/yy/.s.PGSQL.5432\" failed: FATAL:  permission denied for database "
         "\"Yy_Sales_shops\"\nDETAIL:  User does not have CONNECT privilege.",
         "没有连接数据库 Yy_Sales_shops 的权限。"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  permission denied for database shops2 "
         "\nDETAIL:  User does not have CONNECT privilege.",
         "没有连接数据库 shops2 的权限。"},
        {"连接数据库错误：connection to server on socket \"/tmp/yy/.s.PGSQL.5432\" failed: FATAL:  database "
         "\"Yy_DBSetStandard\" is not currently accepting connections",
         "连接数据库错误：数据库 Yy_DBSetStandard 暂时不接受连接，请稍后再试。"},
        {"connection to server on socket \"/tmp/yy/.s.PGSQL.5432\" failed: FATAL:  the database system is starting up",
         "数据库服务正在启动或停止，请稍后再试。"},
        {"connection to server on socket \"/tmp/yy/.s.PGSQL.5432\" failed: FATAL:  role \"sa\" does not exist",
         "数据库服务中没有登录名 sa。"},
        // No server at the address: the machine's trouble, in its own words.
        {"连接数据库失败：connection to server on socket \"/tmp/yy/.s.PGSQL.5432\" failed: No such file or directory\n"
         "\tIs the server running locally and accepting connections on that socket?",
         "连接数据库失败：不能连接数据库服务，请稍后再试。"},
        // A statement's refusal, and the driver's words without the server's.
        {"打开系统错误：ERROR:  relation \"company\" does not exist (42P01)",
         "打开系统错误：数据库操作没有完成（错误代码：42P01）。"},
        {"连接数据库失败：Unable to connect", "连接数据库失败：数据库操作没有完成。"},
        {"could not translate host name \"db.example\" to address: Name or service not known",
         "数据库操作没有完成。"},
        // A script's batch number is the log's note, not the operator's.
        {"连接数据库错误：batch 1: ERROR:  no schema has been selected to create in (3F000)",
         "连接数据库错误：数据库操作没有完成（错误代码：3F000）。"},
        {"batch 12: ERROR:  relation \"dbset\" does not exist (42P01)\nbatch 13: ERROR:  syntax error",
         "数据库操作没有完成。"},
        // The program's own words pass unchanged, with the names they give.
        {"打开系统错误：数据库 Shop9 不是本程序建立的账套", "打开系统错误：数据库 Shop9 不是本程序建立的账套"},
        {"文件不是本系统的数据备份文件：账套中没有的FUNCTION planted()",
         "文件不是本系统的数据备份文件：账套中没有的FUNCTION planted()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ServerConnection::ReadableError(QString::fromUtf8(c.text)).toStdString(), std::string(c.shown));
    }
}

} // namespace
