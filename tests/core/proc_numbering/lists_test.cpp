// The lists a document window chooses from: pending sheets and orders, posted receipts and sales.
// Filter texts are values, never statement text: quotes and wildcard characters match literally.

#include "ProcFixture.h"

namespace numberingtest {
namespace {

// One set of filter values, in the order the list functions take them. rqzt turns the range rq1 to
// rq2 on: with 0 the two dates have no effect.
struct Filter {
    const char* id;
    const char* name;
    const char* person;
    int rqzt;
    const char* rq1;
    const char* rq2;
};

// Collects the ids in dataset order without sorting them, so a comparison with the expected list
// checks the order of the rows as well as their choice. The cursor of q is left at the end.
QStringList Ids(TMyADOQuery& q)
{
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName("id").AsString();
    return out;
}

class Lists : public ProcTest {
protected:
    // Writes one line straight into TempSheet, without going through the parking function. Calls
    // with the same id add lines to the same sheet and should repeat its partner, person and day.
    // An empty chain is the branch openTemp asks for unless told otherwise.
    void sheetLine(const char* id, int kind, int saveZt, const char* partner, const char* person, const char* day,
                   const char* sl, const char* dj, const char* dzl, const char* chain = "")
    {
        exec(
            QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, "
                           " Provide_Name, Date_Time, Personnel_Name, InvoiceNO, Chain_ID, dj_bz) "
                           "values (:v0, :v1, :v2, 'G1', :v3, :v4, :v5, '药房', 'P1', :v6, :v7, :v8, '', :v9, '备注')"),
            {QString::fromUtf8(id), kind, saveZt, M(sl), M(dj), M(dzl), QString::fromUtf8(partner),
             QString::fromUtf8(day), QString::fromUtf8(person), QString::fromUtf8(chain)});
    }

    // With saveZt 0 the done sheets are left out, with 1 open and done sheets are both listed.
    QStringList openTemp(int kind, const Filter& f, int saveZt, const char* chain = "")
    {
        auto q = call(QStringLiteral("select * from p_OpenTemp(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                      {kind, QString::fromUtf8(f.id), QString::fromUtf8(f.name), QString::fromUtf8(f.person), f.rqzt,
                       QString::fromUtf8(f.rq1), QString::fromUtf8(f.rq2), saveZt, QString::fromUtf8(chain)});
        return Ids(*q);
    }
};

// Sets up six sheets that differ in kind, branch, state, partner, person and day, runs the filter
// table over them, and finally checks the totals of the one sheet that has two lines.
TEST_F(Lists, PendingSheetsOfAKindWithTheirFilters)
{
    // Two lines under one id: the sheet must be listed once. The negative quantity of the second
    // line matters for the totals at the end.
    sheetLine("T-20240301100000", 4, 0, "张记药店", "王五", "2024-03-01", "2", "10", "1");
    sheetLine("T-20240301100000", 4, 0, "张记药店", "王五", "2024-03-01", "-3", "5", "0.5");
    sheetLine("T-20240305100000", 4, 1, "O'Brien 50%", "赵六", "2024-03-05", "1", "1", "1");
    sheetLine("T-20240310100000", 4, 0, "李氏_诊所", "王五", "2024-03-10", "1", "1", "1");
    // This name is the counterpart to the filter 50%: read as a wildcard pattern, the filter would
    // match 50x门诊 as well as O'Brien 50%, read literally it matches just the latter.
    sheetLine("T-20240311100000", 4, 0, "50x门诊", "王五", "2024-03-11", "1", "1", "1");
    sheetLine("T-20240312100000", 2, 0, "供货商", "王五", "2024-03-12", "1", "1", "1");         // another kind
    sheetLine("T-20240313100000", 4, 0, "分店客户", "王五", "2024-03-13", "1", "1", "1", "B2"); // another branch

    struct Case {
        Filter f;
        int saveZt;
        QStringList expected; // newest first
    };
    const QString s1 = QStringLiteral("T-20240301100000"), s5 = QStringLiteral("T-20240305100000"),
                  s10 = QStringLiteral("T-20240310100000"), s11 = QStringLiteral("T-20240311100000");
    // The _ cases work the same way: as a wildcard, a lone _ would match any name that is not
    // empty, so the single hit s10 shows that the character itself is looked for. The last two
    // cases hold statement text and must find nothing.
    const Case cases[] = {
        {{"", "", "", 0, "", ""}, 0, {s11, s10, s1}},
        {{"", "", "", 0, "", ""}, 1, {s11, s10, s5, s1}}, // done sheets too
        {{"0301", "", "", 0, "", ""}, 0, {s1}},
        {{"", "张记", "", 0, "", ""}, 0, {s1}},
        {{"", "", "赵", 0, "", ""}, 1, {s5}},
        {{"", "", "", 1, "2024-03-05", "2024-03-10"}, 1, {s10, s5}},      // both days included
        {{"", "", "", 0, "2024-03-05", "2024-03-10"}, 0, {s11, s10, s1}}, // dates off unless ticked
        {{"", "o'brien", "", 0, "", ""}, 1, {s5}},                        // a quote; any letter case
        {{"", "50%", "", 0, "", ""}, 1, {s5}},                            // % is no wildcard
        {{"", "李氏_", "", 0, "", ""}, 0, {s10}},
        {{"", "氏_诊", "", 0, "", ""}, 0, {s10}},
        {{"", "_", "", 0, "", ""}, 0, {s10}}, // _ is no wildcard
        {{"'; delete from TempSheet; --", "", "", 0, "", ""}, 1, {}},
        {{"", "' or '1'='1", "", 0, "", ""}, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openTemp(4, c.f, c.saveZt), c.expected)
            << "id=" << c.f.id << " name=" << c.f.name << " person=" << c.f.person << " rqzt=" << c.f.rqzt;
    // The sheet of branch B2 is missing from all the lists above and appears only when its branch
    // is asked for.
    EXPECT_EQ(openTemp(4, {"", "", "", 0, "", ""}, 0, "B2"), QStringList{QStringLiteral("T-20240313100000")});
    // Seven lines were inserted and seven are still there, so the filter holding a delete was not
    // run as a statement.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet")).toInt(), 7);

    // one row per sheet with totals over absolute quantities: 2 x 10 x 1 + 3 x 5 x 0.5
    auto q = call(QStringLiteral("select * from p_OpenTemp(4,'0301','','',0,'','',0,'')"));
    ASSERT_EQ(q->RecordCount(), 1);
    // 20 + 7.5 = 27.5, and the quantities give 2 + 3 = 5. Signed sums would give 12.5 and -1
    // instead.
    EXPECT_EQ(q->FieldByName("zje").AsCurrency(), Currency::FromString(QStringLiteral("27.5")));
    EXPECT_EQ(q->FieldByName("zsl").AsCurrency(), Currency::FromInt(5));
    EXPECT_EQ(q->FieldByName("Provide_Name").AsString(), QStringLiteral("张记药店"));
    EXPECT_EQ(q->FieldByName("dj_bz").AsString(), QStringLiteral("备注"));
    // These columns are checked for presence only, since a window reading them by name needs them
    // in the result.
    for (const char* f : {"W_Name", "Provide_id", "Date_Time", "Personnel_Name", "InvoiceNO", "SaveZT"})
        EXPECT_TRUE(q->HasField(QString::fromLatin1(f))) << f;
}

// p_OpenTemp2 lists from PJ_RK and p_OpenTemp3 from PJ_CK. Each table gets two documents of kind 1
// and one of kind 2, and the latter must not be listed.
TEST_F(Lists, PostedReceiptsAndSalesToReturnAgainst)
{
    // The later receipt is inserted first, so the expected order, oldest first, cannot come from
    // the order of insertion. The receipt with th_zt 1 is expected in the list like the other. The
    // sales below are inserted in reverse order as well.
    exec(QStringLiteral(
        "insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, YF_je, SF_je, YH_je, Personnel_Name, "
        " Dj_zt, th_zt, Chain_ID) values "
        "('RK2024030201-0001', '2024-03-02 09:00:00', 'P1', '华北制药', '药房', 100, 30, 5, '王五', 1, 0, ''),"
        "('RK2024030101-0001', '2024-03-01 09:00:00', 'P2', 'O''Neil 药业', '药房', 50, 50, 0, '赵六', 1, 1, ''),"
        "('CT2024030101-0001', '2024-03-01 10:00:00', 'P1', '华北制药', '药房', 10, 0, 0, '王五', 2, 0, '')"));
    exec(QStringLiteral(
        "insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, Personnel_Name, "
        " dj_zt, th_zt, Chain_ID) values "
        "('CK2024030301-0001', '2024-03-03 09:00:00', 'C1', '张记药店', '药房', 80, 20, 1, '王五', 1, 0, ''),"
        "('CK2024030201-0001', '2024-03-02 09:00:00', 'C2', '李氏%诊所', '药房', 10, 10, 0, '赵六', 1, 0, ''),"
        "('XT2024030201-0001', '2024-03-02 10:00:00', 'C1', '张记药店', '药房', 5, 0, 0, '王五', 2, 0, '')"));

    struct Case {
        const char* proc;
        Filter f;
        QStringList expected; // oldest first
    };
    // The filter % must find just 李氏%诊所; as a wildcard it would return both sales.
    const Case cases[] = {
        {"p_OpenTemp2", {"", "", "", 0, "", ""}, {"RK2024030101-0001", "RK2024030201-0001"}},
        {"p_OpenTemp2", {"", "o'neil", "", 0, "", ""}, {"RK2024030101-0001"}},
        {"p_OpenTemp2", {"", "", "王", 0, "", ""}, {"RK2024030201-0001"}},
        {"p_OpenTemp2", {"0302", "", "", 1, "2024-03-02", "2024-03-02"}, {"RK2024030201-0001"}},
        {"p_OpenTemp2", {"' or ''='", "", "", 0, "", ""}, {}},
        {"p_OpenTemp3", {"", "", "", 0, "", ""}, {"CK2024030201-0001", "CK2024030301-0001"}},
        {"p_OpenTemp3", {"", "%", "", 0, "", ""}, {"CK2024030201-0001"}},
        {"p_OpenTemp3", {"", "", "", 1, "2024-03-03", "2024-03-31"}, {"CK2024030301-0001"}},
    };
    for (const Case& c : cases) {
        // A function name cannot be a bound value, so it is put into the text from the fixed table
        // above, while the filter texts stay bound. Unlike p_OpenTemp, these functions take
        // neither a kind nor a saveZt.
        auto q = call(QStringLiteral("select * from %1(:v0,:v1,:v2,:v3,:v4,:v5,:v6)").arg(QLatin1String(c.proc)),
                      {QString::fromUtf8(c.f.id), QString::fromUtf8(c.f.name), QString::fromUtf8(c.f.person), c.f.rqzt,
                       QString::fromUtf8(c.f.rq1), QString::fromUtf8(c.f.rq2), QStringLiteral("")});
        EXPECT_EQ(Ids(*q), c.expected) << c.proc << " id=" << c.f.id << " name=" << c.f.name;
    }

    auto rk = call(QStringLiteral("select * from p_OpenTemp2('0302','','',0,'','','')"));
    ASSERT_EQ(rk->RecordCount(), 1);
    // qk is YF_je less SF_je less YH_je: 100 - 30 - 5 = 65.
    EXPECT_EQ(rk->FieldByName("qk").AsCurrency(), Currency::FromInt(65));
    EXPECT_EQ(rk->FieldByName("Provide_Name").AsString(), QStringLiteral("华北制药"));
    for (const char* f : {"Date_Time", "Provide_id", "W_Name", "InvoiceNO", "YF_je", "SF_je", "YH_je", "Personnel_Name",
                          "Settlement", "bz", "Dj_zt", "th_zt"})
        EXPECT_TRUE(rk->HasField(QString::fromLatin1(f))) << f;
    auto ck = call(QStringLiteral("select * from p_OpenTemp3('0303','','',0,'','','')"));
    ASSERT_EQ(ck->RecordCount(), 1);
    // The same sum over YS_je, SS_je and YH_je: 80 - 20 - 1 = 59.
    EXPECT_EQ(ck->FieldByName("qk").AsCurrency(), Currency::FromInt(59));
    EXPECT_EQ(ck->FieldByName("C_Name").AsString(), QStringLiteral("张记药店"));
    for (const char* f : {"C_id", "YS_je", "SS_je", "YH_je", "Dj_zt", "th_zt"})
        EXPECT_TRUE(ck->HasField(QString::fromLatin1(f))) << f;
}

} // namespace
} // namespace numberingtest
