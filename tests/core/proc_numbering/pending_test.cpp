// Pending sheets: parking a document, taking a sheet over, and the lists to choose from.

#include "ProcFixture.h"

#include "tests/harness/TestCluster.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <thread>

namespace numberingtest {
namespace {

// Adds the steps in the life of a pending sheet. park moves the staged lines of a document into a
// sheet, workingLine prepares an operator's copy of a sheet, takeOver stages that copy under a
// document, and sheetGoods reads a sheet back for comparison.
class Pending : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        // A fatal failure in the base SetUp ends just that function, so it has to be asked for
        // here; otherwise the goods would be inserted without a working set-up. The goods G1 to G3
        // are the ones the tests stage.
        if (HasFatalFailure()) return;
        for (const char* g : {"G1", "G2", "G3"})
            addGoods({QString::fromLatin1(g)});
    }

    // Parks document doc as sheet sheetId, as a sale window does; returns the sheet number used.
    QString park(const QString& doc, const QString& sheetId, const QString& customer = QStringLiteral("C1"),
                 int kind = 4, const QString& remark = QStringLiteral("整单备注"))
    {
        // Filled inside the lambda and returned after the transaction. It can differ from sheetId,
        // because a number held by another sheet comes back with a suffix.
        QString used;
        InTransaction([&] {
            // The customer name is made from the code, so C1 is saved as 客户C1. The QString around
            // the sum makes it a plain string, since with QStringBuilder the + gives an expression
            // type that does not fit into a QVariant list.
            auto q = call(QStringLiteral("select * from p_SaveTemp(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,"
                                         ":v11,:v12,:v13)"),
                          {doc, QStringLiteral("药房"), customer, QString(QStringLiteral("客户") + customer),
                           QStringLiteral("2024-03-31"), QStringLiteral("FP-1"), QStringLiteral("王五"), kind,
                           QStringLiteral(""), QStringLiteral(""), M("0"), QStringLiteral("现金"), sheetId, remark});
            used = q->FieldByName("Temp_ID").AsString();
        });
        return used;
    }

    // Gives each line as goods, x and quantity, so G2 with quantity 5 becomes G2x5. Sorting by
    // P_ID makes the result independent of the order in which the lines were written.
    QStringList sheetGoods(const QString& sheet)
    {
        QStringList out;
        auto q = open(QStringLiteral("select P_ID, sl from TempSheet where id = :v0 order by P_ID"), {sheet});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("P_ID").AsString() + QLatin1Char('x') + q->FieldByName("sl").AsCurrency().ToString(0);
        return out;
    }

    // The open-sheet dialog's working copy: one line of sheet for the operator.
    void workingLine(const QString& sheet, const QString& user, const QString& goods, const char* sl, const char* tSl,
                     int ticked)
    {
        // sl is the quantity on the sheet and tSl the one to take over; giving them different
        // values shows which of the two gets staged. The remaining columns are constants that the
        // take-over test compares one by one.
        exec(QStringLiteral("insert into T_OpenTempSP (id, P_ID, T_P_Unit, T_P_Tm, SL, DJ, dzl, U_Name, bz, "
                            " Useful_Life, SC_Date, Ph, T_SL, Select_zt) "
                            "values (:v0, :v1, '盒', '690', :v2, 8.5, 0.95, :v3, '行备注', '2026-05-01', "
                            " '2024-05-01', 'PH1', :v4, :v5)"),
             {sheet, goods, M(sl), user, M(tSl), ticked});
    }

    // Returns the error text, or an empty QString on success. The try stands around InTransaction,
    // so the exception leaves the transaction block before it is turned into text.
    QString takeOver(const QString& user, const QString& doc, const QString& sheet)
    {
        QString error;
        try {
            InTransaction([&] {
                TMyADOQuery q(db());
                q.SQL.Add(QStringLiteral("select * from p_S_OpenTemp(:U_Name,:id,:s_id)"));
                q.Param(QStringLiteral("U_Name"), user)
                    .Param(QStringLiteral("id"), doc)
                    .Param(QStringLiteral("s_id"), sheet);
                q.ExecSQL();
            });
        } catch (const EDatabaseError& e) {
            error = e.Message();
        }
        return error;
    }
};

// Parks CK1 while CK2 also has a staged line, then compares the saved line column by column with
// the values given to stage and park.
TEST_F(Pending, ParkingMovesTheStagedLinesIntoTheSheet)
{
    // The optional arguments all get values of their own, so two columns swapped on the way into
    // the sheet would show up in the checks below.
    stage(QStringLiteral("CK1"), QStringLiteral("G1"), "2", "3.5", QStringLiteral("张三"), "0.9", QStringLiteral("行1"),
          QStringLiteral("B1"), QStringLiteral("2024-01-01"), QStringLiteral("2026-01-01"), 5);
    stage(QStringLiteral("CK1"), QStringLiteral("G2"), "1", "10");
    stage(QStringLiteral("CK2"), QStringLiteral("G3"), "7", "1");

    EXPECT_EQ(park(QStringLiteral("CK1"), QStringLiteral("T-20240331101010")), QStringLiteral("T-20240331101010"));

    // Parking moves the lines rather than copying them: CK1 has nothing staged afterwards, and the
    // line of CK2 is untouched.
    EXPECT_TRUE(stagedGoods(QStringLiteral("CK1")).isEmpty());
    EXPECT_EQ(stagedGoods(QStringLiteral("CK2")), QStringList{QStringLiteral("G3")});
    auto s = open(QStringLiteral("select * from TempSheet where id = 'T-20240331101010' and P_ID = 'G1'"));
    ASSERT_EQ(s->RecordCount(), 1);
    EXPECT_EQ(s->FieldByName("Zt").AsInteger(), 4);
    EXPECT_EQ(s->FieldByName("SaveZT").AsInteger(), 0);
    EXPECT_EQ(s->FieldByName("sl").AsCurrency(), Currency::FromInt(2));
    EXPECT_EQ(s->FieldByName("dj").AsCurrency(), Currency::FromString(QStringLiteral("3.5")));
    EXPECT_EQ(s->FieldByName("dzl").AsCurrency(), Currency::FromString(QStringLiteral("0.9")));
    EXPECT_EQ(s->FieldByName("W_Name").AsString(), QStringLiteral("药房"));
    EXPECT_EQ(s->FieldByName("Provide_id").AsString(), QStringLiteral("C1"));
    EXPECT_EQ(s->FieldByName("Provide_Name").AsString(), QStringLiteral("客户C1"));
    EXPECT_EQ(s->FieldByName("Date_Time").AsString(), QStringLiteral("2024-03-31"));
    EXPECT_EQ(s->FieldByName("InvoiceNO").AsString(), QStringLiteral("FP-1"));
    EXPECT_EQ(s->FieldByName("bz").AsString(), QStringLiteral("行1"));
    EXPECT_EQ(s->FieldByName("Personnel_Name").AsString(), QStringLiteral("王五"));
    EXPECT_EQ(s->FieldByName("Settlement").AsString(), QStringLiteral("现金"));
    EXPECT_EQ(s->FieldByName("dj_bz").AsString(), QStringLiteral("整单备注"));
    EXPECT_EQ(s->FieldByName("ph").AsString(), QStringLiteral("B1"));
    EXPECT_EQ(s->FieldByName("sc_date").AsString(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(s->FieldByName("Useful_Life").AsString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(s->FieldByName("YFJE").AsCurrency(), Currency());
}

// Parks the same sheet three times, twice from CK1 and once from CK2 after a take-over, with the
// sheet of CK9 standing by to show that other sheets keep their lines.
TEST_F(Pending, ParkingTwiceReplacesItsLinesAndOnlyItsLines)
{
    stage(QStringLiteral("CK9"), QStringLiteral("G3"), "9", "1");
    park(QStringLiteral("CK9"), QStringLiteral("T-20240331080000")); // somebody else's sheet

    stage(QStringLiteral("CK1"), QStringLiteral("G1"), "1", "1");
    stage(QStringLiteral("CK1"), QStringLiteral("G2"), "2", "1");
    const QString sheet = park(QStringLiteral("CK1"), QStringLiteral("T-20240331090000"));
    ASSERT_EQ(sheet, QStringLiteral("T-20240331090000"));

    // the same document parked again under its sheet number
    stage(QStringLiteral("CK1"), QStringLiteral("G2"), "5", "1");
    // The sheet held G1x1 and G2x2. The second parking brings just G2x5, which must replace both
    // lines and not be added to them, and the number must come back without a suffix.
    EXPECT_EQ(park(QStringLiteral("CK1"), sheet), sheet);
    EXPECT_EQ(sheetGoods(sheet), QStringList{QStringLiteral("G2x5")});
    // The sheet parked again still counts as open, with SaveZT 0 on its lines.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where id = :v0 and SaveZT <> 0"), {sheet}).toInt(),
              0);

    // the sheet taken over into a new document and parked again keeps its number
    workingLine(sheet, QStringLiteral("张三"), QStringLiteral("G2"), "5", "4", 1);
    ASSERT_EQ(takeOver(QStringLiteral("张三"), QStringLiteral("CK2"), sheet), QString());
    stage(QStringLiteral("CK2"), QStringLiteral("G1"), "3", "1");
    EXPECT_EQ(park(QStringLiteral("CK2"), sheet), sheet);
    EXPECT_EQ(sheetGoods(sheet), (QStringList{QStringLiteral("G1x3"), QStringLiteral("G2x4")}));

    EXPECT_EQ(sheetGoods(QStringLiteral("T-20240331080000")), QStringList{QStringLiteral("G3x9")});
    // Two ids in all, this sheet and that of CK9, so none of the repeated parkings opened a
    // further sheet.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct id) from TempSheet")).toInt(), 2);
}

// Covers when a number that already exists gets a suffix and when the sheet under it is replaced:
// three documents with one number, a sheet from an earlier day, and an order saved under its own
// number.
TEST_F(Pending, ANumberInUseByAnotherSheetGetsASuffix)
{
    // Three windows park in the same second; the first sheet is not touched by the others.
    const QString number = QStringLiteral("T-20240331120000");
    stage(QStringLiteral("CK1"), QStringLiteral("G1"), "1", "1", QStringLiteral("张三"));
    stage(QStringLiteral("CK2"), QStringLiteral("G2"), "2", "1", QStringLiteral("李四"));
    stage(QStringLiteral("CK3"), QStringLiteral("G3"), "3", "1", QStringLiteral("张三"));
    EXPECT_EQ(park(QStringLiteral("CK1"), number), number);
    EXPECT_EQ(park(QStringLiteral("CK2"), number), number + QStringLiteral("-2"));
    // CK1 and CK3 belong to the same operator, yet CK3 still gets a suffix. It is the document
    // that decides whether a sheet is one's own, not the operator. The count goes on from -2 to
    // -3.
    EXPECT_EQ(park(QStringLiteral("CK3"), number), number + QStringLiteral("-3"));
    EXPECT_EQ(sheetGoods(number), QStringList{QStringLiteral("G1x1")});
    EXPECT_EQ(sheetGoods(number + QStringLiteral("-2")), QStringList{QStringLiteral("G2x2")});
    EXPECT_EQ(sheetGoods(number + QStringLiteral("-3")), QStringList{QStringLiteral("G3x3")});

    // a sheet parked on an earlier day at the same time of day is another sheet, too
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl) "
                        "values ('T-20240330080000', 4, 0, 'G3', 1, 1, 1)"));
    stage(QStringLiteral("CK4"), QStringLiteral("G1"), "4", "1");
    // The existing sheet was written directly and was not parked from CK4, so CK4 is treated as a
    // stranger to it and gets -2.
    EXPECT_EQ(park(QStringLiteral("CK4"), QStringLiteral("T-20240330080000")), QStringLiteral("T-20240330080000-2"));
    EXPECT_EQ(sheetGoods(QStringLiteral("T-20240330080000")), QStringList{QStringLiteral("G3x1")});

    // an order is saved under its own number and replaces itself, also one written before
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl) "
                        "values ('XD2024033101-0001', 44, 0, 'G3', 1, 1, 1)"));
    stage(QStringLiteral("XD2024033101-0001"), QStringLiteral("G2"), "6", "1");
    // Document and sheet carry the same number here and the kind is 44. The line G3 written
    // beforehand is replaced by G2x6, and no suffix is added.
    EXPECT_EQ(park(QStringLiteral("XD2024033101-0001"), QStringLiteral("XD2024033101-0001"), QStringLiteral("C1"), 44),
              QStringLiteral("XD2024033101-0001"));
    EXPECT_EQ(sheetGoods(QStringLiteral("XD2024033101-0001")), QStringList{QStringLiteral("G2x6")});
}

// Lets two parkings with the same number overlap. The other thread parks and keeps its transaction
// open, the main thread then parks and has to wait, the other thread sees the waiter and commits,
// and the main thread finishes with the suffixed number.
TEST_F(Pending, ParkingsFromTwoConnectionsAtOnceKeepTheirOwnSheets)
{
    const QString number = QStringLiteral("T-20240331120000");
    stage(QStringLiteral("CK1"), QStringLiteral("G1"), "1", "1", QStringLiteral("张三"));
    stage(QStringLiteral("CK2"), QStringLiteral("G2"), "2", "1", QStringLiteral("李四"));

    // The other operator parks first and has not committed yet.
    std::atomic<int> stage2{0};
    // Written by the other thread and read here after join(), which orders the accesses, so no
    // lock is needed.
    QString otherUsed, otherError;
    const QString database = dbName();
    std::thread other([&] {
        {
            // A Qt database connection may be used only in the thread that created it, so this
            // thread opens its own. The nested scopes destroy the query and then the handle before
            // removeDatabase, which expects that nothing uses the connection any more.
            QSqlDatabase c = yytest::TestCluster::Instance().Connect(QStringLiteral("pending_other"), database);
            {
                QSqlQuery q(c);
                q.exec(QStringLiteral("begin"));
                q.prepare(QStringLiteral("select Temp_ID from p_SaveTemp('CK2','药房','C2','客户C2','2024-03-31',"
                                         "'','',4,'','',0,'',?,'')"));
                q.addBindValue(number);
                if (q.exec() && q.next())
                    otherUsed = q.value(0).toString();
                else
                    otherError = q.lastError().text();
                // Set after a failed parking as well as after a good one, so the main thread does
                // not wait forever in its loop.
                stage2 = 1;
                // Holds the parking open until the main thread's parking waits for it.
                yytest::TestCluster::WaitForLockWaiters(c, database, 1);
                QSqlQuery(c).exec(QStringLiteral("commit"));
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pending_other"));
    });
    // Without this wait the main thread might park first and get the bare number, and the results
    // below would be the other way round.
    while (stage2.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const QString mine = park(QStringLiteral("CK1"), number); // waits for the other parking
    other.join();

    // The fatal check comes after join(): returning from the test while the thread is still
    // joinable would end the whole program through std::terminate.
    ASSERT_EQ(otherError, QString());
    EXPECT_EQ(otherUsed, number);
    EXPECT_EQ(mine, number + QStringLiteral("-2"));
    EXPECT_EQ(sheetGoods(number), QStringList{QStringLiteral("G2x2")});
    EXPECT_EQ(sheetGoods(mine), QStringList{QStringLiteral("G1x1")});
}

// Six working lines surround the rules of the take-over. Two of them qualify, G1 with 2 and G2
// with -1; the others fail on quantity 0, a missing tick, another operator or another sheet.
TEST_F(Pending, TakeOverStagesTheTickedLinesWithTheirQuantities)
{
    const QString sheet = QStringLiteral("T-20240331090000");
    // Staged before the take-over and expected to be gone after it, since the taken-over lines
    // replace what the document had.
    stage(QStringLiteral("CK5"), QStringLiteral("G3"), "1", "1"); // stale line of the document
    workingLine(sheet, QStringLiteral("张三"), QStringLiteral("G1"), "5", "2", 1);
    workingLine(sheet, QStringLiteral("张三"), QStringLiteral("G2"), "4", "0", 1); // quantity set to 0
    workingLine(sheet, QStringLiteral("张三"), QStringLiteral("G3"), "3", "3", 0); // unticked
    workingLine(sheet, QStringLiteral("李四"), QStringLiteral("G3"), "6", "6", 1); // another operator's copy
    workingLine(QStringLiteral("T-other"), QStringLiteral("张三"), QStringLiteral("G3"), "1", "1", 1);
    workingLine(sheet, QStringLiteral("张三"), QStringLiteral("G2"), "8", "-1", 1); // a return line

    ASSERT_EQ(takeOver(QStringLiteral("张三"), QStringLiteral("CK5"), sheet), QString());

    auto q = open(QStringLiteral("select * from T_Table where id = 'CK5' order by Auto_ID"));
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName("P_ID").AsString(), QStringLiteral("G1"));
    // The 2 is T_SL of the working line; its SL was 5.
    EXPECT_EQ(q->FieldByName("sl").AsCurrency(), Currency::FromInt(2));
    EXPECT_EQ(q->FieldByName("dj").AsCurrency(), Currency::FromString(QStringLiteral("8.5")));
    EXPECT_EQ(q->FieldByName("dzl").AsCurrency(), Currency::FromString(QStringLiteral("0.95")));
    EXPECT_EQ(q->FieldByName("U_Name").AsString(), QStringLiteral("张三"));
    EXPECT_EQ(q->FieldByName("bz").AsString(), QStringLiteral("行备注"));
    EXPECT_EQ(q->FieldByName("T_P_Unit").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(q->FieldByName("T_P_Tm").AsString(), QStringLiteral("690"));
    EXPECT_EQ(q->FieldByName("Useful_Life").AsString(), QStringLiteral("2026-05-01"));
    EXPECT_EQ(q->FieldByName("SC_Date").AsString(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(q->FieldByName("ph").AsString(), QStringLiteral("PH1"));
    q->Next();
    EXPECT_EQ(q->FieldByName("P_ID").AsString(), QStringLiteral("G2"));
    // Only a quantity of 0 drops a ticked line, a negative one is staged as it is.
    EXPECT_EQ(q->FieldByName("sl").AsCurrency(), Currency::FromInt(-1));

    // nothing ticked: the document is left without lines
    exec(QStringLiteral("update T_OpenTempSP set Select_zt = 0"));
    // CK5 still holds the two lines from the first take-over, so the empty list shows that old
    // lines are cleared even when no new ones follow, and that this is not reported as an error.
    ASSERT_EQ(takeOver(QStringLiteral("张三"), QStringLiteral("CK5"), sheet), QString());
    EXPECT_TRUE(stagedGoods(QStringLiteral("CK5")).isEmpty());
}

} // namespace
} // namespace numberingtest
