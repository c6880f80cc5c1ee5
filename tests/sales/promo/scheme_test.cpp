// The buy-and-get schemes: the gift text, the save (a new scheme, an edit that replaces the gift
// lines, the refusals, two schemes in one second), deleting and switching, and the dialog driven
// as a user does (the pick list, the gift lines, a failed save).

#include "platform/widgets/DataGrid.h"
#include "sales/promo/SchemeStore.h"
#include "sales/promo/TF_cxfa_set.h"
#include "tests/harness/GridTyping.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/sales/promo/PromoFixture.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Promo;

namespace {

using yytest::C;

// The goods id is read as Latin-1, so it must stay plain ASCII. The remark is read as UTF-8
// because callers pass Chinese text such as 赠品. The quantity is decimal text, which keeps values
// such as 0.5 exact.
GiftLine Gift(const char* goods, const char* quantity, const char* remark = "")
{
    GiftLine g;
    g.goodsId = QString::fromLatin1(goods);
    g.quantity = C(quantity);
    g.remark = QString::fromUtf8(remark);
    return g;
}

// The text gives the bought quantity and the sum of the gift quantities, both without trailing
// zeros: 1 + 0.5 gives 送1.5. The last case names the same goods twice to show that the lines still
// add up, 10 + 2.25 = 12.25, and that three decimals (0.125) survive.
TEST(SchemeText, ShortestNumbers)
{
    struct Case {
        const char* buy;
        QList<GiftLine> gifts;
        const char* text;
    };
    const Case cases[] = {
        {"2", {Gift("a", "1"), Gift("b", "0.5")}, "买2送1.5"},
        {"1", {Gift("a", "1")}, "买1送1"},
        {"0.125", {Gift("a", "10"), Gift("a", "2.25")}, "买0.125送12.25"},
    };
    for (const Case& c : cases) {
        Scheme s;
        s.buyQuantity = C(c.buy);
        s.gifts = c.gifts;
        EXPECT_EQ(GiftText(s), QString::fromUtf8(c.text));
    }
}

// Works on the goods added by addShop. The tests count on the ids 00001, 00002 and 00003 being
// there, and on the user whose name is expected in u_name.
class Schemes : public yytest::PromoTest {
protected:
    void SetUp() override
    {
        PromoTest::SetUp();
        addShop();
    }
    // A fresh, valid scheme on each call, so a test can change one thing without touching
    // another's copy. It has no id, which makes SaveScheme add a new scheme, and no validity
    // period. Its text comes to 买2送1.5.
    Scheme scheme()
    {
        Scheme s;
        s.buyGoodsId = QStringLiteral("00001");
        s.buyQuantity = C("2");
        s.gifts = {Gift("00002", "1", "赠品"), Gift("00003", "0.5")};
        s.remark = QStringLiteral("年终");
        return s;
    }
    // Joins the gift lines of one scheme into a single string, ordered by id so that the
    // comparison does not depend on the order in which the database returns rows. Quantities
    // appear with the four decimals of the column: a gift of 1 reads 00002x1.0000.
    QString lines(const QString& id)
    {
        return text(QStringLiteral("select string_agg(P_ID||'x'||zssl, ',' order by id) from cxfamx where cxfa_id=:v0"),
                    {id});
    }
    // The save time is handed to SaveScheme instead of being read from the clock, so the id and
    // the stored time can be written out as fixed strings.
    const QDateTime t1{QDate(2026, 12, 14), QTime(10, 0, 1)};
};

TEST_F(Schemes, AddEditAndReplaceTheGiftLines)
{
    // The id is the save time down to the second: 2026-12-14 10:00:01 becomes 20261214100001.
    const QString id = SaveScheme(scheme(), t1);
    EXPECT_EQ(id, QStringLiteral("20261214100001"));
    // In SQL a null operand makes the whole || chain null, so a match also proves that the unset
    // dates are stored as empty strings and not as null. The time is kept to the minute, hence
    // 10:00 for 10:00:01.
    EXPECT_EQ(text(QStringLiteral("select rq||'|'||P_ID||'|'||ksrq||'|'||jzrq||'|'||zt||'|'||xssl||'|'||zsfs||'|'||"
                                  "u_name||'|'||bz from cxfa")),
              QStringLiteral("2026-12-14 10:00|00001|||1|2.0000|买2送1.5|张三|年终"))
        << "without 有效日期 both dates are empty";
    EXPECT_EQ(lines(id), QStringLiteral("00002x1.0000,00003x0.5000"));

    Scheme edit = scheme();
    // The id is what turns the save into an edit of the existing scheme; without it the call would
    // add a second one.
    edit.id = id;
    edit.limited = true;
    edit.from = QDate(2026, 12, 20);
    edit.to = QDate(2026, 12, 31);
    edit.enabled = false;
    edit.gifts = {Gift("00003", "3")};
    // Saving a minute later moves the stored time to 10:01, while the id stays the one given at
    // the first save. The gift text is worked out anew from the replaced lines, 买2送3.
    SaveScheme(edit, t1.addSecs(60));
    EXPECT_EQ(text(QStringLiteral("select rq||'|'||ksrq||'|'||jzrq||'|'||zt||'|'||zsfs from cxfa")),
              QStringLiteral("2026-12-14 10:01|2026-12-20|2026-12-31|0|买2送3"));
    EXPECT_EQ(lines(id), QStringLiteral("00003x3.0000")) << "a line removed in the dialog is gone";
}

TEST_F(Schemes, RefusalsAndTheSecondSchemeOfOneSecond)
{
    struct Case {
        const char* what;
        std::function<void(Scheme&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no goods to buy", [](Scheme& s) { s.buyGoodsId.clear(); }, "请选择要购买的商品！"},
        {"nothing to buy", [](Scheme& s) { s.buyQuantity = Currency(); }, "请输入正确的购买数量！"},
        {"no gift", [](Scheme& s) { s.gifts.clear(); }, "请选择要赠送的商品！"},
        {"validity starting after its end",
         [](Scheme& s) {
             s.limited = true;
             s.from = QDate(2026, 12, 2);
             s.to = QDate(2026, 12, 1);
         },
         "有效日期的开始日期大于截止日期，请重新设置！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scheme s = scheme();
        // Each case starts from the valid scheme and breaks one thing, so the message can come
        // from that rule alone.
        c.change(s);
        // An accepted scheme yields no message; value_or turns that into an empty string, so the
        // case fails as a plain mismatch instead of reading an empty optional.
        EXPECT_EQ(CheckScheme(s).value_or(QString()), QString::fromUtf8(c.message));
        // The save must refuse by itself too, for callers that did not run CheckScheme first.
        EXPECT_THROW(SaveScheme(s, t1), EDatabaseError);
    }
    // One count after the loop covers all the refused saves: had one of them left its scheme row
    // behind, it would show here.
    EXPECT_EQ(count(QStringLiteral("cxfa")), 0);

    // Kept as the counter program knows it: the id is the second of the save, so a second scheme
    // added in the same second fails on the key and leaves nothing of itself.
    SaveScheme(scheme(), t1);
    Scheme other = scheme();
    // Other goods are bought here, so the two schemes share the save second and not the purchase.
    other.buyGoodsId = QStringLiteral("00003");
    EXPECT_THROW(SaveScheme(other, t1), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("cxfa")), 1);
    // The two lines are those of the first scheme. Had the second one's lines stayed, there would
    // be four.
    EXPECT_EQ(count(QStringLiteral("cxfamx")), 2);
}

TEST_F(Schemes, DeleteAndSwitch)
{
    const QString a = SaveScheme(scheme(), t1);
    // One second later, because two saves in the same second would get the same id.
    const QString b = SaveScheme(scheme(), t1.addSecs(1));
    SetSchemeEnabled(a, false);
    // Runs the list query as prepared and returns the ids in its order. Both schemes buy 00001,
    // which the search 阿莫 must find, so the difference between the two calls comes from
    // showDisabled.
    auto list = [&](bool showDisabled) {
        TMyADOQuery q;
        PrepareSchemeList(q, QStringLiteral("阿莫"), showDisabled);
        q.Open();
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName("id").AsString();
        return ids;
    };
    EXPECT_EQ(list(false), QStringList{b});
    EXPECT_EQ(list(true), (QStringList{a, b}));
    DeleteScheme(a);
    EXPECT_EQ(count(QStringLiteral("cxfa")), 1);
    // Counts by the deleted id, as the lines of the other scheme are still in the table.
    EXPECT_EQ(count(QStringLiteral("cxfamx"), QStringLiteral("cxfa_id=:v0"), {a}), 0);

    // One transaction: when the scheme row cannot go, its lines stay too.
    exec(QStringLiteral("create function keep_cxfa() returns trigger language plpgsql as "
                        "$$ begin raise exception 'kept'; end $$"));
    // The trigger blocks deletion of the scheme row but not of its lines. If the lines were
    // deleted in a transaction of their own, the count below would be 0 instead of 2.
    exec(QStringLiteral("create trigger keep_cxfa before delete on cxfa for each row execute function keep_cxfa()"));
    EXPECT_THROW(DeleteScheme(b), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("cxfamx"), QStringLiteral("cxfa_id=:v0"), {b}), 2);
}

// Adds a real, shown dialog to the shop, so that input goes through its fields, keys and buttons
// and the result can be checked both in the dialog and in the tables.
class SchemeDialog : public Schemes {
protected:
    void SetUp() override
    {
        Schemes::SetUp();
        dialog = std::make_unique<TF_cxfa_set>();
        dialog->show();
        // Focus checks and key handling need an active window, so the set-up stops here if the
        // window does not become active in time.
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base tears down, so it does not outlive what the base
        // set up.
        dialog.reset();
        Schemes::TearDown();
    }
    // Types into a goods field and presses Enter: one hit is taken at once.
    void pick(const char* field, const QString& search)
    {
        yytest::type(dialog.get(), field, search);
        QTest::keyClick(yytest::child<QLineEdit>(dialog.get(), field), Qt::Key_Return);
    }
    std::unique_ptr<TF_cxfa_set> dialog;
};

TEST_F(SchemeDialog, GiftLineHoldsTheGoodsPickedAndTheSaveWritesTheScheme)
{
    pick("Edit1", QStringLiteral("阿莫西林"));
    EXPECT_EQ(dialog->BuyGoodsId, QStringLiteral("00001"));
    EXPECT_EQ(dialog->LabelPrice1->text(), QStringLiteral("20.00元"));
    // Picking the goods moves on to the quantity, so a user can keep typing without the mouse.
    EXPECT_TRUE(dialog->Edit2->hasFocus());
    yytest::type(dialog.get(), "Edit2", QStringLiteral("2"));
    // With the validity box off no dates are saved; the row checked at the end therefore finishes
    // with an empty ksrq.
    dialog->CheckBox1->setChecked(false);

    {
        yytest::MsgBoxScript boxes;
        // The answer is queued before the click, since the message box is modal and would
        // otherwise hold up the test inside the click.
        boxes.answer(QMessageBox::Ok);
        yytest::click(dialog.get(), "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择赠送的商品！")});
    }
    pick("Edit4", QStringLiteral("头孢"));
    EXPECT_EQ(dialog->LabelName2->text(), QStringLiteral("头孢"));
    // The field is typed over after the pick: the line still holds the goods picked.
    dialog->Edit4->setText(QStringLiteral("当归"));
    yytest::type(dialog.get(), "Edit5", QStringLiteral("1"));
    yytest::type(dialog.get(), "Edit6", QStringLiteral("赠一盒"));
    // Enter in the remark field adds the line, just as the click on Button1 does further down.
    QTest::keyClick(dialog->Edit6, Qt::Key_Return);
    ASSERT_EQ(dialog->Gifts().size(), 1);
    EXPECT_EQ(dialog->Gifts()[0].goodsId, QStringLiteral("00002"));
    EXPECT_EQ(dialog->Gifts()[0].remark, QStringLiteral("赠一盒"));
    // Adding a line readies the fields for the next one: the goods field is emptied and the
    // quantity goes back to 1.000.
    EXPECT_TRUE(dialog->Edit4->text().isEmpty());
    EXPECT_EQ(dialog->Edit5->text(), QStringLiteral("1.000"));
    pick("Edit4", QStringLiteral("00003"));
    yytest::type(dialog.get(), "Edit5", QStringLiteral("0.5"));
    yytest::click(dialog.get(), "Button1");
    ASSERT_EQ(dialog->Gifts().size(), 2);
    // The footer adds up the gift lines, 1 + 0.5.
    EXPECT_EQ(dialog->DBGridEh1->FooterValue(QStringLiteral("zssl")).value<Currency>(), C("1.5"));

    // F5 saves and closes the dialog with Accepted. SavedId then gives the id under which the
    // lines are looked up.
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(text(QStringLiteral("select P_ID||'|'||zsfs||'|'||ksrq from cxfa")), QStringLiteral("00001|买2送1.5|"));
    EXPECT_EQ(lines(dialog->SavedId()), QStringLiteral("00002x1.0000,00003x0.5000"));
}

// A gift quantity typed into the gift grid is taken above 0 only: 0 or below is refused where it is
// typed and the line keeps its quantity; under the dialog, a scheme with such a gift line is refused.
TEST_F(SchemeDialog, TheGiftGridTakesAGiftQuantityAboveZeroOnly)
{
    pick("Edit1", QStringLiteral("阿莫西林"));
    yytest::type(dialog.get(), "Edit2", QStringLiteral("2"));
    pick("Edit4", QStringLiteral("头孢"));
    yytest::type(dialog.get(), "Edit5", QStringLiteral("1"));
    yytest::click(dialog.get(), "Button1");
    ASSERT_EQ(dialog->Gifts().size(), 1);
    // One value below the limit and the limit itself. In both cases a single message is expected
    // and the line keeps its 1.
    for (const char* typed : {"-0.5", "0"}) {
        SCOPED_TRACE(typed);
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        yytest::typeIntoCell(dialog->DBGridEh1, 0, "zssl", typed);
        // Pending events run before the messages are counted, so that a box raised from a queued
        // call is included.
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(dialog->Gifts()[0].quantity, C("1"));
    }
    // A valid value must get through the same cell; otherwise the refusals above could simply mean
    // that the grid takes no input.
    yytest::typeIntoCell(dialog->DBGridEh1, 0, "zssl", "1.5");
    EXPECT_EQ(dialog->Gifts()[0].quantity, C("1.5"));

    Scheme s = scheme();
    // Set directly in the scheme, so neither the grid nor its refusal takes part.
    s.gifts[0].quantity = C("-0.5");
    EXPECT_EQ(CheckScheme(s).value_or(QString()), QStringLiteral("请输入正确的赠送数量！"));
    EXPECT_THROW(SaveScheme(s, t1), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("cxfa")), 0);
}

TEST_F(SchemeDialog, FailedSaveKeepsTheDialogOpenWithItsInput)
{
    // Makes the insert of a gift line fail in the database. The input itself is valid, so the
    // failure comes during the save, and the count of 0 at the end shows that no scheme row is
    // left without its lines.
    exec(QStringLiteral("create function refuse_gift() returns trigger language plpgsql as "
                        "$$ begin raise exception '赠品拒绝写入'; end $$"));
    exec(QStringLiteral("create trigger refuse_gift before insert on cxfamx for each row execute function refuse_gift()"));
    pick("Edit1", QStringLiteral("00003"));
    pick("Edit4", QStringLiteral("00001"));
    // No gift quantity was typed: the value the field starts with is enough to add a line.
    yytest::click(dialog.get(), "Button1");
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Gifts().size(), 1);
    EXPECT_EQ(dialog->BuyGoodsId, QStringLiteral("00003"));
    EXPECT_EQ(count(QStringLiteral("cxfa")), 0);
}

TEST_F(SchemeDialog, EditFillsFromTheSchemeAndHidesContinue)
{
    Scheme s = scheme();
    const QString id = SaveScheme(s, t1);
    // Fill takes one row, so the scheme's columns are joined with the name, unit and price of the
    // goods bought. The gift lines are passed separately.
    auto row = open(QStringLiteral("select a.*, b.P_Name, b.P_Unit, b.P_RetailPrice from cxfa a join PartBasic b "
                                   "on b.P_ID=a.P_ID"));
    dialog->Fill(*row, s.gifts);
    EXPECT_EQ(dialog->SchemeId, id);
    // The scheme was saved without dates, so the validity box comes up off and the date field is
    // disabled.
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
    EXPECT_FALSE(dialog->DateTimePicker1->isEnabled());
    EXPECT_TRUE(dialog->CheckBox3->isHidden());
    // The field shows three decimals, whereas the table stores 2.0000.
    EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("2.000"));
    // DeleteLineClick works on the current row, so one is made current first. Of the two gift
    // lines one remains, which is the count expected after the save.
    dialog->DBGridEh1->SetCurrentSourceRow(0);
    dialog->DeleteLineClick();
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Still one scheme: saving a filled dialog updates the row it came from instead of adding
    // another.
    EXPECT_EQ(count(QStringLiteral("cxfa")), 1);
    EXPECT_EQ(count(QStringLiteral("cxfamx")), 1);
}

} // namespace
