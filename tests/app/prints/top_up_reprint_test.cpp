// The stored-value journal's reprint of a top-up ticket through the print routines, with the
// member's balance of today.

#include "appkit/PeriodMenu.h"
#include "members/MemberPages.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/rawprint/RawPrint.h"
#include "tests/members/stored/StoredValueFixture.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace yytest;

// Saves a top-up of 100 and 10, adds a second journal row dated 2020, and then runs the journal's
// query, reprint, period and search over the two. Print jobs are caught in memory, so the ticket's
// bytes can be searched.
TEST_F(StoredValueTest, TheJournalListsAPeriodAndAReprintShowsTodaysBalance)
{
    ASSERT_TRUE(StoredValue::Run(topUp("100", "10"), recording()).saved);
    exec("insert into M_Money(M_ID,M_DataTime,M_M_Money,M_Yh_Money,U_Name,M_M_bz,Settlement,dqje)"
         " values('00001','2020-01-05 10:00:00',1,0,'admin','旧','现金',0)");
    // The balance is changed after the top-up was saved, so finding 123.45 on the ticket proves
    // that the reprint reads the member row and not the sum at the time of the top-up.
    exec("update Member set M_Money = 123.45 where M_ID = '00001'"); // the counter spent meanwhile
    QList<QByteArray> jobs;
    auto previous = rawprint::SetCapture([&](const QString&, const QString&, const QByteArray& bytes) {
        jobs << bytes;
        return QString();
    });
    IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini")))
        .WriteString(QStringLiteral("F_Print_Setup"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
    MemberJournal::Setup s;
    MemberJournal journal(s);
    EXPECT_FALSE(journal.HasRun()); // empty until queried
    journal.RunQuery();
    ASSERT_EQ(journal.Query.RecordCount(), 1); // today's only
    EXPECT_EQ(journal.Query.FieldByName("zje").AsCurrency(), M("110"));
    journal.ReprintSlip();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].contains("123.45"));
    journal.ChoosePeriod(Period::All);
    EXPECT_EQ(journal.Query.RecordCount(), 2);
    journal.SearchBox()->setText(QStringLiteral("zs"));
    journal.RunQuery();
    EXPECT_EQ(journal.Query.RecordCount(), 2); // the short code of the name
    journal.SearchBox()->setText(QStringLiteral("李"));
    journal.RunQuery();
    EXPECT_EQ(journal.Query.RecordCount(), 0);
    // The capture lambda refers to the local list of jobs, so the former handler must be back
    // before that list goes away.
    rawprint::SetCapture(std::move(previous));
}
