// A save that fails leaves nothing behind: the caller's transaction rolls back everything the
// posting wrote, and the staged lines stay for another try.

#include "tests/core/proc_save/ProcSaveTest.h"

#include "tests/harness/TestCluster.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

namespace proc_save {
namespace {

// Seeds one customer, one supplier and one account. Three of the tests stage their lines, take
// snapshot(), run the failing save between BeginTrans and RollbackTrans and compare with a second
// snapshot(); the test with the competing connection checks single tables instead.
class SaveFailure : public ProcSaveTest {
protected:
    void SetUp() override
    {
        ProcSaveTest::SetUp();
        addCustomer("K001", "0");
        addSupplier("G001", "0");
        // The opening balance of 1000 is the value that the test with a posting in flight expects
        // to find unchanged.
        addAccount("现金", "1000");
    }

    // Everything a posting touches, as one text to compare before and after.
    QString snapshot()
    {
        // Each query folds one table into a single value, and the order by inside string_agg keeps
        // the text stable when rows come back in another order. An empty table gives null, which
        // becomes an empty line, so every table keeps its own place in the text.
        QStringList out;
        const char* queries[] = {
            "select string_agg(concat_ws('|', id, YS_je, SS_je, XS_CB, dqje, th_zt), ';' order by id) from PJ_CK",
            "select string_agg(concat_ws('|', id, YF_je, SF_je, dqje, th_zt), ';' order by id) from PJ_RK",
            "select string_agg(concat_ws('|', C_ID, C_Money), ';' order by C_ID) from CustomerBasic",
            "select string_agg(concat_ws('|', Provide_id, Provide_Money), ';' order by Provide_id) from ProvideBasic",
            "select string_agg(concat_ws('|', Fk_ID, Fk_je), ';' order by Fk_ID) from KhFk",
            "select string_agg(concat_ws('|', Fk_ID, Fk_je), ';' order by Fk_ID) from GhsFk",
            "select string_agg(concat_ws('|', id, Zt, P_ID, Sl), ';' order by Auto_ID) from StockChange",
            "select string_agg(concat_ws('|', id, P_ID, sl, SaveZT), ';' order by id, bz) from TempSheet",
            "select string_agg(concat_ws('|', id, P_ID, sl), ';' order by Auto_ID) from T_Table",
        };
        for (const char* sql : queries) out << scalar(sql).toString();
        return out.join('\n');
    }
};

TEST_F(SaveFailure, DuplicateSaleNumberRollsTheWholePostingBack)
{
    CkDoc first;
    first.YS_je = Amount("100");
    first.Received(Amount("60"));
    postCK(first);

    // The next posting comes with a number that is taken already.
    CkDoc again = first;
    // The amounts differ from those of the first posting (30 and 10 against 100 and 60), so a part
    // that survived the rollback would show in the sums and could not pass for the first booking.
    again.YS_je = Amount("30");
    again.Received(Amount("10"));
    again.Temp_ID = "T-20240105093000";
    // An open sheet line gives the posting something to take off, so the snapshot also covers the
    // sheet.
    sheetLine(again.Temp_ID, 4, "A", "3");
    stage(again.id, "A", "3");
    // Taken after staging and before BeginTrans: the staged line and the sheet line belong to the
    // state that has to come back, the stock row inserted below does not.
    const QString before = snapshot();

    RmoHelper->BeginTrans();
    // Written by the caller inside the same transaction, ahead of the save, so the rollback has to
    // remove work done outside SaveCK as well.
    exec("insert into StockChange (id, Zt, P_ID, Sl, Cb, T_SL) values (:v0, 4, 'A', 3, 1, 3)", {again.id});
    QString message;
    try {
        // If this does not throw, message stays empty and the check for the document number below
        // fails.
        docs::SaveCK(again);
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    // Has to come before the next snapshot: PostgreSQL refuses further queries in a transaction
    // once a statement in it has failed.
    RmoHelper->RollbackTrans();

    EXPECT_TRUE(message.contains(first.id)) << qPrintable(message);
    EXPECT_EQ(snapshot(), before);
    // Both postings share the number, so this counts the staged lines of either; the one left is
    // the line staged for the second posting.
    EXPECT_EQ(scalar("select count(*) from T_Table where id = :v0", {again.id}).toInt(), 1);
}

// The receipt side of the same check, with the supplier amounts and SaveRK. Here the link goes
// through the purchase order in CGDD_ID with sheet kind 22, where the sale above uses Temp_ID and
// kind 4.
TEST_F(SaveFailure, DuplicateReceiptNumberRollsTheWholePostingBack)
{
    RkDoc first;
    first.YF_je = Amount("100");
    first.Paid(Amount("60"));
    postRK(first);

    RkDoc again = first;
    again.YF_je = Amount("30");
    again.CGDD_ID = "CD20240104AA-0001";
    sheetLine(again.CGDD_ID, 22, "A", "3");
    stage(again.id, "A", "3");
    const QString before = snapshot();

    RmoHelper->BeginTrans();
    exec("insert into StockChange (id, Zt, P_ID, Sl, Cb, T_SL) values (:v0, 2, 'A', 3, 1, 3)", {again.id});
    QString message;
    try {
        docs::SaveRK(again);
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    RmoHelper->RollbackTrans();

    EXPECT_TRUE(message.contains(first.id)) << qPrintable(message);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar("select count(*) from T_Table where id = :v0", {again.id}).toInt(), 1);
}

// Two postings under one number at the same moment: the one that waits for the other is refused
// in our words when the other commits, not with the server's duplicate key error, and books nothing.
TEST_F(SaveFailure, ASaleNumberTakenByAPostingInFlightIsRefusedInOurWords)
{
    const QString id = QStringLiteral("CK20240105AA-0007");
    // Two further connections are needed: gate holds the competing row uncommitted, and watch
    // looks for lock waiters while the other two are busy.
    QSqlDatabase watch = secondConnection(QStringLiteral("watch"));
    QSqlDatabase gate = secondConnection(QStringLiteral("gate"));
    ASSERT_TRUE(gate.transaction());
    QSqlQuery other(gate);
    // The row stays uncommitted until gate.commit(). PostgreSQL makes a second insert of the same
    // unique key wait for that outcome, which is what holds the posting up.
    ASSERT_TRUE(other.exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_Name, W_Name, dj_zt)"
                                          " values ('%1', '2024-01-05 10:00:00', '零售客户', '总仓', 1)").arg(id)));
    // Written by the thread and read only after join(), so it needs no lock.
    QString message;
    const QString database = dbName();
    std::thread posting([&] {
        {
            // Opened inside the thread because a Qt SQL connection may be used only by the thread
            // that created it.
            QSqlDatabase db = yytest::TestCluster::Instance().Connect(QStringLiteral("posting"), database);
            db.transaction();
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select * from p_SaveCK('%1', '2024-01-05 10:00:00', '', '零售客户', '总仓', '',"
                                      " 25, 25, 0, '李娜', '', 1, '现金', 25, '', '', 0, 25, 0, 0, 0, 'admin', 9,"
                                      " '', '', 0, '', '')").arg(id)))
                message = QStringLiteral("saved");
            else
                message = q.lastError().databaseText();
            // Runs after success and failure alike, so this connection never leaves a row of its
            // own for the count below.
            db.rollback();
            db.close();
        }
        // Stands outside the inner block, since Qt wants the QSqlDatabase and QSqlQuery objects
        // gone before the connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("posting"));
    });
    // Only stored here and asserted after the join: a failed ASSERT returns at once, and
    // destroying a thread that is still joinable ends the program.
    const bool waited = yytest::TestCluster::WaitForLockWaiters(watch, database, 1);
    // Must precede join(), or the posting would wait for this row while the test waits for the
    // posting.
    gate.commit();
    posting.join();
    ASSERT_TRUE(waited) << "the posting did not wait for the other one";
    EXPECT_TRUE(message.contains(QStringLiteral("单据号[%1]已经存在，单据没有保存！").arg(id))) << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("duplicate key"))) << qPrintable(message);
    // Only the other posting's row came; the account and the customer are as they were.
    EXPECT_EQ(scalar("select count(*) from PJ_CK where id = :v0", {id}).toInt(), 1);
    EXPECT_EQ(money("select S_Money from Settlement where Settlement = '现金'"), "1000.0000");
    EXPECT_EQ(scalar("select string_agg(concat_ws('|', Fk_ID, Fk_je), ';' order by Fk_ID) from KhFk").toString(),
              QString());
}

// A text longer than its column fails the save the same way.
TEST_F(SaveFailure, OverlongTextFailsTheSave)
{
    CkDoc d;
    d.YS_je = Amount("100");
    d.Received(Amount("60"));
    // One character is one UTF-16 unit here, so the text has 101 characters. PostgreSQL measures a
    // varchar in characters, not bytes, and raises an error instead of cutting the text.
    d.Personnel_Name = QString(101, QChar(u'王'));
    stage(d.id, "A", "1");
    const QString before = snapshot();
    RmoHelper->BeginTrans();
    EXPECT_THROW(docs::SaveCK(d), EDatabaseError);
    RmoHelper->RollbackTrans();
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace proc_save
