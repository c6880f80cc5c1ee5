// The quotation without its windows: the rows a save writes, a second save of the number, the lines
// handed to a repair order, a failing save, the numbers, the list of quotations with part lines, the
// deletions with their log rows and the upgrade of quotations saved before.

#include "core/db/TMyADOQuery.h"
#include "core/docs/QuotationList.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "repair/QuotationStore.h"
#include "repair/RepairOrder.h"
#include "tests/repair/quotation/QuotationFixture.h"

#include <QSqlQuery>

namespace {

using quottest::M;

class QuotationStore : public quottest::QuotationTest {
protected:
    // Runs the list query for a filter and returns the numbers in the order the query delivers
    // them, so a comparison checks the sorting as well as the selection.
    QStringList listed(const QuotationListFilter& f)
    {
        TMyADOQuery q;
        PrepareQuotationList(q, f);
        q.Open();
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName("id").AsString();
        return ids;
    }
    // An aggregate over no rows is null and comes back as an empty string, so a missing quotation
    // shows up as a plain mismatch.
    QString rowText(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toString(); }
};

TEST_F(QuotationStore, SaveWritesPartAndServiceRowsWithTheEstimatesOnThePartRows)
{
    const QString id = QStringLiteral("GJ2026121410-0001");
    // The part estimate is 2 × 15.50 + 1 × 100 = 131. The line GONE would add 9, so a total of 140
    // would mean that goods without a PartBasic row were counted.
    part(id, "P1", "2", "15.5", "原厂", true);
    part(id, "P2", "1", "100");
    part(id, "GONE", "1", "9"); // no such goods: not listed, not saved
    service(id, "R02", "1.5", "40", "60", "含检测");

    const repair::QuotationEstimates e = repair::SaveQuotation(header(id));
    EXPECT_EQ(e.parts, M("131"));
    EXPECT_EQ(e.labour, M("60"));

    // Auto_ID order shows the part rows written before the service row. concat_ws skips nulls but
    // keeps empty strings, so the two bars after 四轮定位 show a unit stored as empty text, not as
    // null. In the query after this one, coalesce turns null estimates into "-" for the same
    // reason: without it they would vanish from the text. There distinct folds the two part rows
    // into one entry, since they share header and estimates.
    EXPECT_EQ(
        rowText(
            QStringLiteral(
                "select string_agg(concat_ws('|', P_ID, P_Name, P_Unit, dj::numeric(10,2), sl::numeric(10,2),"
                " zje::numeric(10,2), Replace_ZT, P_bz, WX_ZT), ';' order by Auto_ID) from Quotations where id = :v0"),
            {id}),
        QStringLiteral("P1|机油滤芯|个|15.50|2.00|31.00|1|原厂|0;"
                       "P2|刹车片|套|100.00|1.00|100.00|0||0;"
                       "R02|四轮定位||40.00|1.50|60.00|1|含检测|1"));
    // The header on every row; the estimates of the whole quotation on the part rows only.
    EXPECT_EQ(
        rowText(
            QStringLiteral(
                "select string_agg(distinct concat_ws('|', Date_Time, C_ID, C_Name, C_Linkman, C_Tel, CarNO, C_Type,"
                " Fault, Other_je::numeric(10,2), bz, Personnel_Name, WX_ZT, coalesce(PJ_je::numeric(10,2)::text, '-'),"
                " coalesce(WX_je::numeric(10,2)::text, '-')), ';') from Quotations where id = :v0"),
            {id}),
        QStringLiteral("2026-12-14 10:20:30|K1|张三|张先生|138|浙A1|朗逸|异响|5.00|先估价|王五|0|131.00|60.00;"
                       "2026-12-14 10:20:30|K1|张三|张先生|138|浙A1|朗逸|异响|5.00|先估价|王五|1|-|-"));
    EXPECT_EQ(staged(id), 0) << "the staged lines go with the save";
}

// The first save consumes its staged lines, so the second one has only P2 to write. Neither P1 nor
// the service R01 survives from the first save.
TEST_F(QuotationStore, SavingTheNumberAgainReplacesItsRows)
{
    const QString id = QStringLiteral("GJ2026121410-0001");
    part(id, "P1", "2", "15");
    service(id, "R01", "1", "30", "30");
    repair::SaveQuotation(header(id));
    part(id, "P2", "1", "100");
    repair::QuotationHeader h = header(id);
    h.fault = QStringLiteral("刹车软");
    repair::SaveQuotation(h);

    // Joining with || yields null as soon as one operand is null, and string_agg skips nulls. The
    // text 0.00 therefore proves that a part row of a quotation without services stores a labour
    // estimate of zero and not null.
    EXPECT_EQ(rowText(QStringLiteral("select string_agg(P_ID || ':' || Fault || ':' || PJ_je::numeric(10,2) || ':'"
                                     " || WX_je::numeric(10,2), ',') from Quotations where id = :v0"),
                      {id}),
              QStringLiteral("P2:刹车软:100.00:0.00"));
}

// With an order number as second argument, the save puts the staged lines under that number
// instead of dropping them. The quotation's own two rows are written all the same.
TEST_F(QuotationStore, LinesMoveToTheRepairOrderWithTheSave)
{
    const QString id = QStringLiteral("GJ2026121410-0001");
    const QString order = QStringLiteral("WX2026121410-0001");
    part(id, "P1", "2", "15");
    service(id, "R01", "1", "30", "30");
    repair::SaveQuotation(header(id), order);
    EXPECT_EQ(rows(id), 2);
    EXPECT_EQ(staged(id), 0);
    EXPECT_EQ(staged(order), 2);
}

// Covers two ways to fail: a save refused because nothing is staged, and one that breaks in the
// database while it replaces rows that already exist.
TEST_F(QuotationStore, ARefusedOrFailingSaveLeavesEverythingAsItWas)
{
    const QString id = QStringLiteral("GJ2026121410-0001");
    try {
        repair::SaveQuotation(header(id));
        // Reached only when the save did not throw; without it a save that accepts an empty
        // quotation would pass unnoticed.
        ADD_FAILURE() << "nothing staged is refused";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("请选择待换配件或维修项目！"));
    }

    part(id, "P1", "2", "15");
    repair::SaveQuotation(header(id));
    part(id, "P2", "1", "100");
    repair::QuotationHeader h = header(id);
    // P1 is already saved and P2 is staged under the same number. The save has to remove the old
    // rows and write the new ones as one unit, or the failed insert would lose P1 and the staged
    // P2 with it.
    h.customerName = QString(200, QLatin1Char('x')); // longer than the column: the insert fails
    EXPECT_THROW(repair::SaveQuotation(h), EDatabaseError);
    EXPECT_EQ(rowText(QStringLiteral("select string_agg(P_ID, ',') from Quotations where id = :v0"), {id}),
              QStringLiteral("P1"))
        << "the rows saved before stay";
    EXPECT_EQ(staged(id), 1) << "the staged lines stay for another try";

    // The checks of the windows, in their order.
    EXPECT_EQ(repair::CheckQuotation(h, 0, 0)->field, repair::QuotationField::PartList);
    // With one line counted, the check moves on to the customer and goes by the id: customerName
    // is still filled here. The handler is looked at after that, and one consisting of a blank
    // counts as missing.
    h.customerId.clear();
    EXPECT_EQ(repair::CheckQuotation(h, 0, 1)->message, QStringLiteral("请选择客户！"));
    h.customerId = QStringLiteral("K1");
    h.handler = QStringLiteral(" ");
    EXPECT_EQ(repair::CheckQuotation(h, 1, 0)->message, QStringLiteral("请选择经办人！"));
}

// A number is GJ, the day, the hour and a four-digit counter: 14 December 2026 at 09:05 gives
// GJ2026121409-0001.
TEST_F(QuotationStore, NumbersFollowTheDayAndAreNeverHandedOutTwice)
{
    const QDate day(2026, 12, 14);
    const QDateTime at(day, QTime(9, 5));
    EXPECT_EQ(repair::NextQuotationNumber(day, at), QStringLiteral("GJ2026121409-0001"));
    // Nothing was saved between the two calls, so the counter has to advance on the request itself
    // and not on the rows in Quotations.
    EXPECT_EQ(repair::NextQuotationNumber(day, at), QStringLiteral("GJ2026121409-0002")) << "reserved, not reused";
    // Another day starts after the quotations saved that day (numbered before the counter).
    exec(QStringLiteral(
        "insert into Quotations (id, Date_Time, WX_ZT) values ('GJ2026121508-0007', '2026-12-15 08:00:00', 0),"
        " ('WX2026121508-0042', '2026-12-15 08:00:00', 0)"));
    // The highest GJ number of that day ends in 0007, so the counter goes on with 0008. The row
    // ending in 0042 is in the same table but starts with WX and is left out. The hour 16 comes
    // from the time passed in, not from the saved row's 08.
    EXPECT_EQ(repair::NextQuotationNumber(QDate(2026, 12, 15), QDateTime(QDate(2026, 12, 15), QTime(16, 0))),
              QStringLiteral("GJ2026121516-0008"));
    // A repair order of the day counts on its own counter.
    EXPECT_EQ(repair::NextRepairOrderNumber(day, at), QStringLiteral("WX2026121409-0001"));
}

// The quotations are built to differ in one respect at a time: a and c share customer K1 but not
// the name or day, while b and s share customer, day and handler and differ in whether a part line
// exists.
TEST_F(QuotationStore, TheListTakesQuotationsWithPartLinesByTheirNumber)
{
    repair::QuotationHeader a = header(QStringLiteral("GJ-A"));
    a.date = QDate(2026, 12, 1);
    saved(a);
    service(a.id, "R01", "1", "30", "30"); // a second save with two lines gives still one row
    part(a.id, "P2", "1", "100");
    repair::SaveQuotation(a);
    repair::QuotationHeader b = header(QStringLiteral("GJ-B"), QStringLiteral("K2"));
    b.date = QDate(2026, 12, 10);
    b.handler = QStringLiteral("赵六");
    service(b.id, "R01", "1", "30", "30");
    part(b.id, "P2", "1", "100");
    repair::SaveQuotation(b);
    repair::QuotationHeader s = header(QStringLiteral("GJ-S"), QStringLiteral("K2"));
    s.date = QDate(2026, 12, 10);
    s.handler = QStringLiteral("赵六");
    saved(s, true); // service lines only: listed nowhere
    repair::QuotationHeader c = header(QStringLiteral("GJ-C"));
    c.date = QDate(2026, 12, 14);
    c.customerName = QStringLiteral("张三_修");
    saved(c);

    // The period starts on a's day and ends on c's. The saved rows carry 10:20:30 as time, so the
    // last day has to count up to its end for GJ-C to be found.
    QuotationListFilter all;
    all.from = QDate(2026, 12, 1);
    all.to = QDate(2026, 12, 14);
    EXPECT_EQ(listed(all), (QStringList{"GJ-C", "GJ-B", "GJ-A"})) << "newest first, both ends of the period";

    struct Case {
        const char* what;
        QDate from, to;
        QString text, handler;
        QStringList ids;
    };
    // An empty text or handler leaves that filter off. The text is searched in customer code, name
    // and car number, ignoring case for the code, as k2 finds K2. GJ-S fits the one-day, K2, B9
    // and 赵六 cases too and stays out of each for lack of a part line.
    const Case cases[] = {
        {"one day", QDate(2026, 12, 10), QDate(2026, 12, 10), {}, {}, {"GJ-B"}},
        {"customer code", all.from, all.to, QStringLiteral("k2"), {}, {"GJ-B"}},
        {"customer name", all.from, all.to, QStringLiteral("张三"), {}, {"GJ-C", "GJ-A"}},
        {"car number", all.from, all.to, QStringLiteral("B9"), {}, {"GJ-B"}},
        {"an underscore is itself", all.from, all.to, QStringLiteral("三_"), {}, {"GJ-C"}},
        {"handler", all.from, all.to, {}, QStringLiteral("赵六"), {"GJ-B"}},
        {"handler is exact", all.from, all.to, {}, QStringLiteral("赵"), {}},
    };
    // Each case starts from a fresh filter, so nothing carries over. The dates flag is not set
    // here; the one-day case shows that the period applies by default.
    for (const Case& k : cases) {
        QuotationListFilter f;
        f.from = k.from;
        f.to = k.to;
        f.text = k.text;
        f.handler = k.handler;
        EXPECT_EQ(listed(f), k.ids) << k.what;
    }

    TMyADOQuery q;
    QuotationListFilter f = all;
    f.text = QStringLiteral("李四");
    PrepareQuotationList(q, f);
    q.Open();
    // GJ-S also belongs to 李四, so a count of 2 would mean that it had slipped in. The fields below
    // are read from the single current row, GJ-B: 100 for the part, 30 for the service and 5 other
    // charges make 135.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("PJ_je").AsCurrency(), M("100"));
    EXPECT_EQ(q.FieldByName("WX_je").AsCurrency(), M("30"));
    EXPECT_EQ(q.FieldByName("zje").AsCurrency(), M("135")) << "estimates and other charges";

    // The open dialog's filters: number, name and handler contained; the dates may be off.
    QuotationListFilter d;
    // With the dates off, from and to can stay unset. The number is matched by a contained piece
    // regardless of case: "-b" finds GJ-B.
    d.dates = false;
    d.idContains = QStringLiteral("-b");
    EXPECT_EQ(listed(d), QStringList{"GJ-B"});
    d.idContains.clear();
    // A piece of the handler's name is enough here, whereas the handler field used in the cases
    // above wants the whole name.
    d.handlerContains = QStringLiteral("王");
    EXPECT_EQ(listed(d), (QStringList{"GJ-C", "GJ-A"}));
}

// Each of the first three quotations has two rows, so a result counted in rows would differ from
// one counted in quotations.
TEST_F(QuotationStore, DeletionsRemoveEveryRowAndLogEachQuotation)
{
    for (const char* id : {"GJ-1", "GJ-2", "GJ-3"}) {
        part(QString::fromLatin1(id), "P1", "1", "15");
        service(QString::fromLatin1(id), "R01", "1", "30", "30");
        repair::SaveQuotation(header(QString::fromLatin1(id)));
    }
    saved(header(QStringLiteral("GJ-S")), true);
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name) values ('WX-1', 'P1', 1, 15, 'admin')"));
    // Taken as a baseline because the table may already hold entries from the setup; the check at
    // the end adds the four deletions to it.
    const int logBefore = scalar(QStringLiteral("select count(*) from UseLog")).toInt();

    EXPECT_EQ(repair::QuotationCount(), 4);
    // Returns the number of quotations deleted, not of rows or of numbers asked for: GJ-1 and GJ-3
    // count, GJ-none does not and leaves no log entry either.
    EXPECT_EQ(repair::DeleteQuotations({QStringLiteral("GJ-1"), QStringLiteral("GJ-3"), QStringLiteral("GJ-none")}), 2);
    EXPECT_EQ(rowText(QStringLiteral("select string_agg(distinct id, ',') from Quotations")),
              QStringLiteral("GJ-2,GJ-S"));
    EXPECT_EQ(rowText(QStringLiteral("select string_agg(Content || '@' || U_Name, ',' order by Content) from UseLog"
                                     " where Content like '删除估价单%'")),
              QStringLiteral("删除估价单：GJ-1@admin,删除估价单：GJ-3@admin"));

    // The two are GJ-2 and GJ-S; quotations of service lines alone are counted and deleted here,
    // although the list leaves them out.
    EXPECT_EQ(repair::DeleteAllQuotations(), 2);
    EXPECT_EQ(repair::QuotationCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), logBefore + 4);
    EXPECT_EQ(staged(QStringLiteral("WX-1")), 1) << "a repair order's lines are not touched";
}

// GJ-OLD has estimates on its part row, which the step copies to its service row. GJ-SVC has none
// to copy, so they come from its line amounts: 30 + 80 = 110 for labour and 0 for parts.
TEST_F(QuotationStore, TheUpgradeGivesOlderQuotationsTheirEstimatesOnEveryRow)
{
    // As saved before: the estimates on the part rows only; one quotation of service lines only.
    exec(QStringLiteral("insert into Quotations (id, Date_Time, C_Name, P_ID, zje, WX_ZT, PJ_je, WX_je) values"
                        " ('GJ-OLD', '2026-12-01 10:00:00', '张三', 'P1', 30, 0, 30, 45),"
                        " ('GJ-OLD', '2026-12-01 10:00:00', '张三', 'R01', 45, 1, null, null),"
                        " ('GJ-SVC', '2026-12-02 10:00:00', '李四', 'R01', 30, 1, null, null),"
                        " ('GJ-SVC', '2026-12-02 10:00:00', '李四', 'R02', 80, 1, null, null)"));
    UpgradeRun run;
    run.db = db();
    // The step runs twice before the rows are read, so the expected text also shows that running
    // it again adds nothing to the sums.
    ASSERT_TRUE(UpgradeDatabaseStep(73, run)) << qPrintable(run.errors.join('\n'));
    ASSERT_TRUE(UpgradeDatabaseStep(73, run)) << "a second run changes nothing";
    EXPECT_EQ(
        rowText(QStringLiteral("select string_agg(id || ':' || P_ID || ':' || PJ_je::numeric(10,2) || ':'"
                               " || WX_je::numeric(10,2), ',' order by id, P_ID) from Quotations")),
        QStringLiteral("GJ-OLD:P1:30.00:45.00,GJ-OLD:R01:30.00:45.00,GJ-SVC:R01:0.00:110.00,GJ-SVC:R02:0.00:110.00"));
    // After the step GJ-SVC has estimates too, so a filled PJ_je cannot serve as the sign of a
    // part line; the list has to go by the kind of row.
    QuotationListFilter f;
    f.dates = false;
    EXPECT_EQ(listed(f), QStringList{"GJ-OLD"}) << "listed by its part rows; one of service lines only is not";
}

} // namespace
