// The goods price table: the private copy, the category filter, the save and the window.

#include "appkit/GridFilterRow.h"
#include "masterdata/goodsadmin/PriceTable.h"
#include "masterdata/goodsadmin/TF_Sptj.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

namespace {

// Tests a goods price table twice over: directly through PriceTable, and through the window
// TF_Sptj with typed keys and scripted message boxes. Every test starts from the same three goods,
// G1 to G3, at a retail price of 10. Edits go into a session's own copy, and PartBasic takes them
// at a save, so the tests compare the copy or the grid with what retail() reads from the database.
// The copy has to be built before it is edited or searched: the direct tests call Build, the
// window tests wait for CopyReady. Answers to message boxes are queued before the action that
// raises the boxes.
class PriceTableTest : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // Category 00000003 hangs under 00000002, while 00000004 stands beside it, so the first
        // two together must find G1 and G2 but not G3. The doubled quotes are SQL escaping: the
        // stored name is O'Neil's 药.
        exec(QStringLiteral("insert into Part_Class(ID,Father_Num,Child_Num,NoteName) values"
                            "(2,'00000001','00000002','O''Neil''s 药'),"
                            "(3,'00000002','00000003','子类'),(4,'00000001','00000004','别类')"));
        addGoods(QStringLiteral("G1"), QStringLiteral("甲"), {}, QStringLiteral("00000002"));
        addGoods(QStringLiteral("G2"), QStringLiteral("乙"), {}, QStringLiteral("00000003"));
        addGoods(QStringLiteral("G3"), QStringLiteral("丙"), {}, QStringLiteral("00000004"));
        exec(QStringLiteral("update PartBasic set P_RetailPrice=10, P_TradePrice1=8"));
    }
    // Opens the query itself, so callers pass it prepared but not opened. The codes come back in
    // the order of the result, and the query is left at its end.
    QStringList codes(TMyADOQuery& q)
    {
        q.Open();
        QStringList list;
        for (q.First(); !q.Eof(); q.Next())
            list << q.FieldByName("P_id").AsString();
        return list;
    }
    // Reads PartBasic, not the copy. The cast to text keeps the stored scale, so a price of 10 is
    // compared as "10.0000".
    QString retail(const QString& code)
    {
        return scalar(QStringLiteral("select P_RetailPrice::text from PartBasic where P_ID=:v0"), {code}).toString();
    }
};

TEST_F(PriceTableTest, EachConnectionHasItsOwnCopyAndNoTableIsNamedAfterTheOperator)
{
    PriceTable mine(db());
    PriceTable other(secondConnection());
    mine.Build();
    other.Build();
    mine.SetPrice(QStringLiteral("G1"), QStringLiteral("P_RetailPrice"), Currency::FromInt(20));
    // The search has to run on the connection whose copy it reads, because a temporary table is
    // visible only to the session that made it.
    TMyADOQuery q(secondConnection());
    other.PrepareSearch(q, QStringLiteral("G1"));
    ASSERT_EQ(codes(q), QStringList{QStringLiteral("G1")});
    // codes() left the query past its last row, so it must go back before a field is read.
    q.First();
    EXPECT_EQ(q.FieldByName("P_RetailPrice").AsCurrency(), Currency::FromInt(10));
    EXPECT_EQ(other.EditedRows(), 0);
    EXPECT_EQ(mine.EditedRows(), 1);
    // Temporary tables live in schemas named pg_temp and a number. With those left out, the count
    // of 0 says that neither Build made a permanent table of that name.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pg_tables where schemaname not like 'pg_temp%' and "
                                    "tablename ilike '%sptj%'")).toInt(),
              0);
}

// The copy lives in the connection's session: once the session was lost and made again, the
// table says so in the program's words (its edits are gone) until it is built again.
TEST_F(PriceTableTest, AfterTheSessionWasLostTheCopyIsToldGoneUntilBuiltAgain)
{
    const auto saved = OnConnectionLost;
    // A QSqlDatabase copy refers to the same connection, so reopening it here also revives the one
    // the table uses. The new session starts without the temporary copy.
    OnConnectionLost = [](QSqlDatabase lost) {
        lost.close();
        return lost.open();
    };
    PriceTable table(db());
    table.Build();
    table.SetPrice(QStringLiteral("G1"), QStringLiteral("P_RetailPrice"), Currency::FromInt(20));
    const int session = scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    QSqlQuery end(secondConnection());
    // With a timeout the call waits up to 10000 ms for the session to end, so the edits below meet
    // a dead session and not one still closing. It has to come from the second connection, which
    // survives.
    ASSERT_TRUE(end.exec(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(session)));
    QStringList messages;
    // The same edit fails twice for different reasons. The first try finds the connection lost and
    // has it made again; the second reaches the new session, where there is no copy.
    for (int i = 0; i < 2; ++i) {
        try {
            table.SetPrice(QStringLiteral("G2"), QStringLiteral("P_RetailPrice"), Currency::FromInt(30));
        } catch (const EDatabaseError& e) {
            messages << e.Message();
        }
    }
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QString::fromUtf8(LostConnectionMessage));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("价格表中没有保存的修改已经丢失"))) << messages[1].toStdString();
    // The new copy is read from PartBasic again, so the earlier price of 20 for G1 is gone. Only
    // the G2 edit is counted and saved, and G1 still reads 10.0000.
    table.Build();
    table.SetPrice(QStringLiteral("G2"), QStringLiteral("P_RetailPrice"), Currency::FromInt(30));
    EXPECT_EQ(table.EditedRows(), 1);
    EXPECT_EQ(table.Save(), 1);
    EXPECT_EQ(retail(QStringLiteral("G1")), QStringLiteral("10.0000"));
    EXPECT_EQ(retail(QStringLiteral("G2")), QStringLiteral("30.0000"));
    OnConnectionLost = saved;
}

TEST_F(PriceTableTest, SavingWritesOnlyTheEditedRows)
{
    PriceTable table;
    table.Build();
    table.SetPrice(QStringLiteral("G1"), QStringLiteral("P_RetailPrice"), Currency::FromString(QStringLiteral("12.5")));
    // No value clears the price: it is stored as NULL, not as zero.
    table.SetPrice(QStringLiteral("G3"), QStringLiteral("P_TradePrice1"), std::nullopt);
    // Another window changes G2 and G3 meanwhile.
    exec(QStringLiteral("update PartBasic set P_RetailPrice=30 where P_ID in ('G2','G3')"));
    // Save returns the number of goods written, here G1 and G3. G2 was not edited in the copy, so
    // it keeps the 30 set from outside.
    EXPECT_EQ(table.Save(), 2);
    EXPECT_EQ(retail(QStringLiteral("G1")), QStringLiteral("12.5000"));
    EXPECT_EQ(retail(QStringLiteral("G2")), QStringLiteral("30.0000"));
    // An edited row is written whole: G3's retail price comes from the copy.
    EXPECT_EQ(retail(QStringLiteral("G3")), QStringLiteral("10.0000"));
    EXPECT_TRUE(scalar(QStringLiteral("select P_TradePrice1 from PartBasic where P_ID='G3'")).isNull());
    EXPECT_EQ(table.EditedRows(), 0);
    // Saved rows are not written again.
    exec(QStringLiteral("update PartBasic set P_RetailPrice=40 where P_ID='G1'"));
    // Saving cleared the edit marks, so a second save writes nothing and leaves the 40 in place.
    // Had G1 still been marked, it would go back to 12.5.
    EXPECT_EQ(table.Save(), 0);
    EXPECT_EQ(retail(QStringLiteral("G1")), QStringLiteral("40.0000"));
    // P_Name is a goods field but no price, and SetPrice refuses it by throwing.
    EXPECT_THROW(table.SetPrice(QStringLiteral("G1"), QStringLiteral("P_Name"), Currency()), EDatabaseError);
}

TEST_F(PriceTableTest, FiltersAndTheCopyOfActiveGoods)
{
    // G3 is stopped before the copy is built, so no case below may list it, not even the empty
    // search.
    exec(QStringLiteral("update PartBasic set P_StopUse=1 where P_ID='G3'"));
    PriceTable table;
    table.Build();
    // One call and the codes it must list. The names decide the call: with any name it is
    // PrepareCategories and the text is ignored.
    struct Case {
        const char* what;
        QStringList names; // empty: the search
        QString text;
        QStringList expected;
    };
    // The sub-category is named beside its parent because PrepareCategories is given each name it
    // should cover. The name with "or true" would list every goods if it were pasted into the SQL
    // as it stands. Likewise "G_" would find G1 and G2 if the underscore were taken as a wildcard.
    // Two blanks count as an empty search.
    const Case cases[] = {
        {"a name holding quotes, with its sub-category", {QStringLiteral("O'Neil's 药"), QStringLiteral("子类")}, {},
         {QStringLiteral("G1"), QStringLiteral("G2")}},
        {"a name no goods has", {QStringLiteral("') or true --")}, {}, {}},
        {"search by name", {}, QStringLiteral("乙"), {QStringLiteral("G2")}},
        {"empty search lists the active goods", {}, QStringLiteral("  "), {QStringLiteral("G1"), QStringLiteral("G2")}},
        {"a code in lower case", {}, QStringLiteral("g2"), {QStringLiteral("G2")}},
        // A typed % or _ matches itself, not every goods.
        {"a per cent sign", {}, QStringLiteral("%"), {}},
        {"an underscore", {}, QStringLiteral("G_"), {}},
        {"a quote", {}, QStringLiteral("'"), {}},
    };
    for (const Case& c : cases) {
        TMyADOQuery q;
        if (c.names.isEmpty())
            table.PrepareSearch(q, c.text);
        else
            table.PrepareCategories(q, c.names);
        EXPECT_EQ(codes(q), c.expected) << c.what;
    }
}

TEST_F(PriceTableTest, TheWindowEditsSavesAndAsksBeforeLosingEdits)
{
    auto* w = new TF_Sptj;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    // The window can be on screen before its copy is built, and a search needs the copy.
    QTRY_VERIFY_WITH_TIMEOUT(w->CopyReady(), 5000);
    // The grid is empty until a search.
    EXPECT_EQ(w->Grid->RowCount(), 0);
    // Each price column's title is read whole, and so is a five-figure price.
    for (int c : w->Grid->VisibleColumns()) {
        const GridColumn& col = w->Grid->Column(c);
        if (col.kind != ColumnKind::Money) continue;
        // The text has to fit with 6 pixels of the column to spare, measured in the font of the
        // grid's own view.
        const int room = w->Grid->ColumnWidth(c) - 6;
        EXPECT_LE(w->Grid->View()->fontMetrics().horizontalAdvance(col.TitleCaption()), room) << col.fieldName.toStdString();
        EXPECT_LE(w->Grid->View()->fontMetrics().horizontalAdvance(QStringLiteral("12345.67")), room) << col.fieldName.toStdString();
    }
    auto* search = w->findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
    search->setFocus();
    yytest::typeText(search, QStringLiteral("G1"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(w->Grid->RowCount(), 1);

    // The operator types a retail price into the cell.
    const int column = w->Grid->ColumnOfField(QStringLiteral("P_RetailPrice"));
    // Choosing the cell does not replace giving the view the focus: the keys below go to whichever
    // widget has it.
    w->Grid->SetCurrentSourceRow(0, column);
    w->Grid->View()->setFocus();
    for (char c : {'1', '5'}) // typing starts the edit, the rest goes to the editor
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(w->Changed());
    EXPECT_EQ(Currency::FromVariant(w->Grid->CellValue(0, column)), Currency::FromInt(15));
    // The typed 15 is in the copy only; PartBasic keeps 10 until the save.
    EXPECT_EQ(retail(QStringLiteral("G1")), QStringLiteral("10.0000"));

    // A failing save keeps the edits and the question at closing.
    exec(QStringLiteral("alter table PartBasic add constraint retail_limit check (P_RetailPrice < 12)"));
    {
        yytest::MsgBoxScript boxes;
        // Yes answers the question asked before saving and Ok closes the failure message, which is
        // why the caption is read from the second box. The constraint accepts the stored prices of
        // 10 but refuses the 15 being saved.
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        w->SaveClick();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("保存失败"));
        EXPECT_TRUE(w->Changed());
    }
    {
        yytest::MsgBoxScript boxes;
        // No keeps the window open with its edits, so the next save can still write the 15 without
        // typing it again.
        boxes.answer(QMessageBox::No);
        w->close();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("价格信息有变动是否确定要退出?")});
        EXPECT_TRUE(w->isVisible());
    }
    exec(QStringLiteral("alter table PartBasic drop constraint retail_limit"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        w->SaveClick();
        // value(1) gives an empty string when there was no second box, so the check fails without
        // reading past the end of the list.
        EXPECT_EQ(boxes.texts().value(1), QStringLiteral("保存成功！"));
    }
    EXPECT_FALSE(w->Changed());
    EXPECT_EQ(retail(QStringLiteral("G1")), QStringLiteral("15.0000"));

    // A category of the tree lists its goods and those of its sub-categories.
    auto* model = qobject_cast<QStandardItemModel*>(w->RzTreeView1->model());
    ASSERT_NE(model, nullptr);
    // Without MatchRecursive only the siblings of the first top-level item would be compared, and
    // deeper categories would not be found.
    const QModelIndexList found =
        model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("O'Neil's 药"), 1, Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the tree
    // widget.
    QTest::mouseClick(w->RzTreeView1->viewport(), Qt::LeftButton, {},
                      w->RzTreeView1->visualRect(found[0]).center());
    // G1 is in the clicked category itself and G2 in its sub-category 子类.
    EXPECT_EQ(w->Grid->RowCount(), 2);
    // Everything is saved, so closing asks nothing and no answers are queued. The window is still
    // read after it closes, so the test deletes it itself.
    w->close();
    EXPECT_FALSE(w->isVisible());
    delete w;
}

TEST_F(PriceTableTest, InsideTheDialogOfAModalOpenerClosingAsksAndEndsTheDialog)
{
    // As the menu and the settings hub show it: a dialog of their own around the window.
    QDialog frame;
    auto* w = new TF_Sptj;
    (new QVBoxLayout(&frame))->addWidget(w);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY_WITH_TIMEOUT(w->CopyReady(), 5000);
    // The search box is left empty, so Return lists all three goods.
    w->findChild<QLineEdit*>(QStringLiteral("SearchEdit"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w->Grid->RowCount(), 3);
    w->Grid->SetCurrentSourceRow(0, w->Grid->ColumnOfField(QStringLiteral("P_RetailPrice")));
    w->Grid->View()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), '9');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(w->Changed());
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        // Closing the outer dialog must raise the question of the window inside it, and No must
        // keep both open.
        frame.close(); // the dialog's close button
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("价格信息有变动是否确定要退出?")});
        EXPECT_TRUE(frame.isVisible());
    }
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("ToolButton4")), Qt::LeftButton); // 退出
        // No pending answer means the question was asked here too and took the Yes.
        EXPECT_EQ(boxes.pending(), 0);
    }
    QTRY_VERIFY(!frame.isVisible());
}

// The filter row narrows the rows loaded; a price typed into a narrowed grid goes to the goods of
// its row, and a new search keeps the narrowing.
TEST_F(PriceTableTest, ThePriceOfAFilteredRowGoesToItsOwnGoods)
{
    auto* w = new TF_Sptj;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(w->CopyReady(), 5000);
    auto* search = w->findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(w->Grid->RowCount(), 3);
    QLineEdit* name = w->FilterRow->EditOf(QStringLiteral("P_Name"));
    ASSERT_NE(name, nullptr);
    yytest::typeText(name, QStringLiteral("乙"));
    // The filter works while typing, with no Return and no new search.
    ASSERT_EQ(w->Grid->RowCount(), 1);
    EXPECT_EQ(w->Grid->CellText(0, 0), QStringLiteral("G2"));

    const int column = w->Grid->ColumnOfField(QStringLiteral("P_RetailPrice"));
    // Row 0 counts in the narrowed grid, where it is G2. Among the rows loaded it would be G1, so
    // a mix-up of the two would put the 33 on the wrong goods.
    w->Grid->SetCurrentSourceRow(0, column);
    w->Grid->View()->setFocus();
    for (char c : {'3', '3'})
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w->Grid->RowCount(), 1) << "the edit keeps the narrowing";
    EXPECT_EQ(Currency::FromVariant(w->Grid->CellValue(0, column)), Currency::FromInt(33));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        w->SaveClick();
    }
    EXPECT_EQ(retail(QStringLiteral("G2")), QStringLiteral("33.0000"));
    EXPECT_EQ(retail(QStringLiteral("G1")), QStringLiteral("10.0000")) << "the first goods loaded is not the one edited";

    // The search box is empty and would list three goods again, but the 乙 in the filter row still
    // applies.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(w->Grid->RowCount(), 1) << "a new search is narrowed again";
    name->clear();
    // Clearing the filter brings back all three rows without another search.
    EXPECT_EQ(w->Grid->RowCount(), 3);
    w->close();
    delete w;
}

TEST_F(PriceTableTest, AFailedBuildIsToldAndSavingStaysOff)
{
    // Building the copy needs this column, so renaming it makes the build fail inside the
    // database.
    exec(QStringLiteral("alter table Part_Class rename column NoteName to NoteName_x"));
    TF_Sptj w;
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    // The window is never shown; the build is called directly. It reports the failure in a message
    // box and by its result, not by an exception.
    EXPECT_FALSE(w.BuildCopy());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("更新商品信息失败：")));
    EXPECT_FALSE(w.findChild<QAbstractButton*>(QStringLiteral("ToolButton1"))->isEnabled());
}

} // namespace
