// Daily document numbering (p_Getid): per kind, operator and day; never the same number twice,
// also for windows and connections numbering at the same time and beyond 9999 a day.

#include "ProcFixture.h"

#include "tests/harness/TestCluster.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace numberingtest {
namespace {

// What a document window does with the answer: one more than the returned sequence,
// at least four digits; the first of the day is 0001.
int NextSequence(const QString& last)
{
    return last.isEmpty() ? 1 : last.toInt() + 1;
}

class Numbering : public ProcTest {
protected:
    // Returns T_Str1; checks that T_Str2 is always the empty text.
    QString getid(const QString& day, int kind, const QString& user)
    {
        auto q = call(QStringLiteral("select * from p_Getid(:v0,:v1,:v2,:v3,:v4)"),
                      {day, kind, user, QStringLiteral(""), QStringLiteral("")});
        EXPECT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->FieldByName("T_Str2").AsString(), QString());
        return q->FieldByName("T_Str1").AsString();
    }
};

TEST_F(Numbering, CountsPerKindOperatorAndDayAcrossMidnight)
{
    struct Case {
        const char* day;
        int kind;
        const char* user;
        const char* expected; // T_Str1
    };
    const Case cases[] = {
        {"2024-03-31", 4, "张三", ""},     // first sale of the day: the window numbers 0001
        {"2024-03-31", 4, "张三", "0001"}, // a second window numbers 0002, not 0001 again
        {"2024-03-31", 4, "李四", ""},     // another operator counts on his own
        {"2024-03-31", 2, "张三", ""},     // another kind counts on its own
        {"2024-03-31", 13, "张三", ""},    // bundles, counted over the ledger
        {"2024-04-01", 4, "张三", ""},     // after midnight the next day starts at 0001
        {"2024-04-01", 4, "张三", "0001"},
        {"2024-03-31", 4, "张三", "0002"}, // a sheet still dated the day before goes on there
        {"2024-03-31", 13, "张三", "0001"},
        {"2024-03-31", 4, "李四", "0001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getid(QString::fromUtf8(c.day), c.kind, QString::fromUtf8(c.user)), QString::fromUtf8(c.expected))
            << c.day << " kind " << c.kind << " " << c.user;
}

TEST_F(Numbering, FollowsThePostedDocumentsOfTheKind)
{
    // Each case posts one document for its own operator and asks for that operator's next number.
    struct Case {
        const char* table; // where the posted document is
        const char* id;
        int docKind; // dj_zt / Dj_zt / Zt
        const char* time;
        int askKind;
        const char* expected;
    };
    const Case cases[] = {
        {"PJ_CK", "CK20240331A1-0007", 1, "2024-03-31 09:00:00", 4, "0007"},
        {"PJ_CK", "HH20240331A2-0050", 1, "2024-03-31 09:00:00", 4, ""}, // exchange
        {"PJ_CK", "LS20240331A3-0050", 1, "2024-03-31 09:00:00", 4, ""}, // counter sale
        {"PJ_CK", "XT20240331A4-0003", 2, "2024-03-31 09:00:00", 5, "0003"},
        {"PJ_CK", "XT20240331A5-0003", 2, "2024-03-31 09:00:00", 4, ""}, // a return is no sale
        {"PJ_CK", "CK20240330A6-0009", 1, "2024-03-30 23:59:59", 4, ""}, // the day before
        {"PJ_RK", "RK20240331A7-0012", 1, "2024-03-31 09:00:00", 2, "0012"},
        {"PJ_RK", "CT20240331A8-0004", 2, "2024-03-31 09:00:00", 3, "0004"},
        {"PJ_RK", "CT20240331A9-0004", 2, "2024-03-31 09:00:00", 2, ""},
        {"StockChange", "KB20240331B1-0021", 13, "2024-03-31 09:00:00", 13, "0021"},
        {"StockChange", "KB20240331B2-0021", 14, "2024-03-31 09:00:00", 13, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString user = QStringLiteral("op%1").arg(++n);
        const QString table = QString::fromLatin1(c.table);
        const QString kindColumn = table == QLatin1String("PJ_CK")   ? QStringLiteral("dj_zt")
                                   : table == QLatin1String("PJ_RK") ? QStringLiteral("Dj_zt")
                                                                     : QStringLiteral("Zt");
        exec(QStringLiteral("insert into %1 (id, %2, Date_Time, U_Name) values (:v0, :v1, :v2, :v3)")
                 .arg(table, kindColumn),
             {QString::fromLatin1(c.id), c.docKind, QString::fromLatin1(c.time), user});
        EXPECT_EQ(getid(QStringLiteral("2024-03-31"), c.askKind, user), QString::fromLatin1(c.expected))
            << c.id << " asked for kind " << c.askKind;
    }
}

TEST_F(Numbering, StaysUniqueBeyondNineThousandNineHundredNinetyNine)
{
    const QString day = QStringLiteral("2024-03-31");
    const QString user = QStringLiteral("张三");
    exec(QStringLiteral("insert into PJ_CK (id, dj_zt, Date_Time, U_Name) values "
                        "('CK2024033101-9998', 1, '2024-03-31 10:00:00', :v0)"),
         {user});
    QSet<QString> numbers;
    for (int i = 0; i < 4; ++i) {
        const QString last = getid(day, 4, user);
        const QString number =
            QStringLiteral("CK2024033101-") + QStringLiteral("%1").arg(NextSequence(last), 4, 10, QLatin1Char('0'));
        EXPECT_FALSE(numbers.contains(number)) << qPrintable(number);
        numbers.insert(number);
        // post it; a repeated number would violate the document key
        exec(QStringLiteral("insert into PJ_CK (id, dj_zt, Date_Time, U_Name) values (:v0, 1, :v1, :v2)"),
             {number, QString(day + QStringLiteral(" 11:00:00")), user});
    }
    EXPECT_EQ(numbers, (QSet<QString>{QStringLiteral("CK2024033101-9999"), QStringLiteral("CK2024033101-10000"),
                                      QStringLiteral("CK2024033101-10001"), QStringLiteral("CK2024033101-10002")}));
}

TEST_F(Numbering, ConnectionsNumberingAtOnceNeverShareANumber)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 25;
    const QString database = dbName();
    std::vector<std::vector<int>> got(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const QString name = QStringLiteral("numbering_%1").arg(t);
            {
                QSqlDatabase c = yytest::TestCluster::Instance().Connect(name, database);
                for (int i = 0; i < kCalls; ++i) {
                    QSqlQuery q(c);
                    q.prepare(QStringLiteral("select T_Str1 from p_Getid(?, ?, ?, ?, ?)"));
                    q.addBindValue(QStringLiteral("2024-03-31"));
                    q.addBindValue(4);
                    q.addBindValue(QStringLiteral("张三"));
                    q.addBindValue(QStringLiteral(""));
                    q.addBindValue(QStringLiteral(""));
                    if (!q.exec() || !q.next()) {
                        ++failures;
                        continue;
                    }
                    got[t].push_back(NextSequence(q.value(0).toString()));
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    for (auto& th : threads)
        th.join();
    ASSERT_EQ(failures.load(), 0);
    QSet<int> all;
    for (const auto& v : got)
        for (int s : v) {
            EXPECT_FALSE(all.contains(s)) << "sequence " << s << " handed out twice";
            all.insert(s);
        }
    EXPECT_EQ(all.size(), kThreads * kCalls);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), 1);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), kThreads * kCalls);
}

} // namespace
} // namespace numberingtest
