// The document window base driven as an operator drives it: keys, the save prompt, parking and
// taking the parked sheet back, the date change, line edits and the close question. A small
// window of the test states only what differs (its goods, its party, its posting).

#include "appkit/DocumentWindow.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "core/auth/Rights.h"
#include "core/dm/DataChange.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentNumbers.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/GridTyping.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A key pressed in a dialog that is the active window, as the operator's dialog is.
using yytest::M;

// A document window that adds one goods per F8 and posts by recording the call.
class TestSheet : public TDocumentWindow {
public:
    // An empty numbering function leaves the numbers to the base class, and parking set to false
    // gives a window whose save posts without the prompt. The columns and options are put together
    // first and handed over by Build as the last step.
    explicit TestSheet(std::function<QString(const QDate&)> numbering = {}, bool parking = true)
        : TDocumentWindow(QStringLiteral("F_TestSheet"), QStringLiteral("测试单"))
    {
        DBGridEh1->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
        DBGridEh1->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 120).FooterCount();
        DBGridEh1->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
        DBGridEh1->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
        // The amount is not editable: it follows from price and quantity, and its footer sum is
        // the total that the tests read back as the amount due.
        DBGridEh1->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
        DBGridEh1->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 80).Editable();
        Options o;
        o.kind.prefix = QStringLiteral("RK");
        o.kind.numberKind = 2;
        o.kind.sheetKind = 2;
        o.kind.orderKind = 22;
        o.kind.numbering = std::move(numbering);
        // The line dataset belongs to the data module and is passed as a plain pointer, so every
        // TestSheet is given the same one and the data module has to outlive the windows.
        o.lines = &*DM->ADORK;
        o.priceRight = Right::Purchase_ReceiptPrice;
        o.dateRight = Right::Purchase_DateChange;
        o.postRight = Right::Purchase_ReceiptSave;
        o.parking = parking;
        Build(o);
    }
    // LoadParty is protected; this opens it to the tests, which can then choose a party without
    // going through a selection dialog.
    void LoadPartyForTest(const QString& id) { LoadParty(id); }
    // Counts the calls of PostSheet, including those that report failure.
    int posts = 0;
    bool postSucceeds = true;
    QString nextGoods = QStringLiteral("G1");

protected:
    // Stands in for the goods choice behind F8: each call stages 2 pieces at 10, so every line
    // adds 20 to the total.
    void AddGoods() override
    {
        docs::DocLine l;
        l.P_ID = nextGoods;
        l.sl = M("2");
        l.dj = M("10");
        Sheet().AddLine(l);
    }
    // A successful posting drops the staged lines itself before it returns true. On false they
    // stay, and the base class must keep the sheet and its number.
    bool PostSheet() override
    {
        ++posts;
        if (postSucceeds) Sheet().DiscardLines();
        return postSucceeds;
    }
    // An empty id means no party and is left to the base class. Of the others, S2 has a negative
    // balance, which the window shows as money prepaid to the party, and the rest have a positive
    // one of 5.
    void LoadParty(const QString& id) override
    {
        if (id.isEmpty()) {
            TDocumentWindow::LoadParty(id);
            return;
        }
        PartyId = id;
        AdvEdit1->setText(QStringLiteral("供货商") + id);
        ShowPartyBalance(id == QLatin1String("S2") ? M("-30") : M("5"));
    }
};

// Gives each test a session with an operator, two warehouses, two goods, one employee and one
// settlement method, enough to fill the lists of the header. Message boxes are answered by the
// shared script, which has to be loaded before the step that raises the box.
class DocWindow : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // Stops here if the session could not be set up, because the inserts below need its
        // database.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        // The name admin passes the rights checks whatever UserRights holds; tests of a missing
        // right therefore change the name as well.
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // The order matters: index 0 of the warehouse box is 总仓 and index 1 is 分仓.
        UserWareList = {QStringLiteral("总仓"), QStringLiteral("分仓")};
        AmountDecimals = 2;
        for (const char* g : {"G1", "G2"})
            exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, PH_YN, P_Useful_Life, Kc_SP, P_StopUse,"
                                " P_Tm) values (:v0, :v1, '盒', 0, 0, 0, 0, :v2)"),
                 {QString::fromLatin1(g), QString(QStringLiteral("药品") + QString::fromLatin1(g)),
                  QString(QStringLiteral("69") + QString::fromLatin1(g))});
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }
    std::unique_ptr<TestSheet> window(std::function<QString(const QDate&)> numbering = {}, bool parking = true)
    {
        auto w = std::make_unique<TestSheet>(std::move(numbering), parking);
        w->show();
        // Qt reports a focus widget only for the active window, and key() sends its keys there, so
        // the window is activated and given focus before the events are processed.
        QApplication::setActiveWindow(w.get());
        w->AdvEdit16->setFocus();
        QApplication::processEvents();
        return w;
    }
    static void key(QWidget* w, Qt::Key k)
    {
        // The key goes where the operator's key would go, to the widget with the focus; the window
        // itself is only the fallback.
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f ? f : w, k);
    }
    // The header a save needs.
    static void fillHeader(TestSheet& w, const QString& party = QStringLiteral("S1"))
    {
        w.LoadPartyForTest(party);
        w.AdvComboBox1->setCurrentIndex(0);
        w.AdvComboBox2->setCurrentIndex(0);
        w.AdvComboBox3->setCurrentIndex(0);
    }
    // Staged lines are stored in T_Table under the document number of the open sheet, so a count
    // of 0 means they were posted, parked, moved or dropped.
    int lines(const QString& id) { return scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {id}).toInt(); }

    // A radio button clicked on its circle.
    static void clickRadio(QRadioButton* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2)); }
    // The next n information boxes are confirmed.
    void confirm(int n = 1)
    {
        // Answers are used up one per box, in the order they were queued.
        for (int i = 0; i < n; ++i)
            boxes.answer(QMessageBox::Ok);
    }

    yytest::MsgBoxScript boxes;

};

TEST_F(DocWindow, TwoWindowsGetDifferentNumbers)
{
    auto a = window();
    // The first window is still open and has saved nothing, yet its number is already taken for
    // the second one.
    auto b = window();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The number is the prefix, the date, the operator code 01 and a four-digit counter.
    EXPECT_EQ(a->AdvEdit6->text(), QStringLiteral("RK") + day + QStringLiteral("01-0001"));
    EXPECT_EQ(b->AdvEdit6->text(), QStringLiteral("RK") + day + QStringLiteral("01-0002"));
}

// F8 adds, F5 checks the header in order, the prompt parks; the next sheet keeps the number; F4
// takes the parked sheet back with its header.
TEST_F(DocWindow, KeysParkAndReopenASheet)
{
    auto w = window();
    const QString number = w->AdvEdit6->text();
    // One answer for each of the three refused saves below: no goods, no party, no warehouse.
    confirm(3);
    key(w.get(), Qt::Key_F5);
    key(w.get(), Qt::Key_F8);
    w->nextGoods = QStringLiteral("G2");
    key(w.get(), Qt::Key_F8);
    EXPECT_EQ(lines(number), 2);
    // Two lines of 2 at 10 make 40.
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("40.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("40.00")) << "the paid amount follows the due";
    EXPECT_TRUE(w->AdvComboBox1->isEnabled()) << "lines staged before any warehouse leave its list open";

    key(w.get(), Qt::Key_F5); // no party
    w->LoadPartyForTest(QStringLiteral("S1"));
    key(w.get(), Qt::Key_F5); // no warehouse
    w->AdvComboBox1->setCurrentIndex(-1);
    // The order of the texts is the order of the checks, and each refusal stops at the first thing
    // missing.
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择商品信息！", "请选择供货商！", "请选择出货仓库！"}));
    fillHeader(*w);
    w->AdvEdit7->setText(QStringLiteral("FP-9"));
    w->AdvEdit12->setText(QStringLiteral("整单备注"));

    yytest::ModalScript modal;
    // Registered under the dialog's name before F5 is pressed, since that key press returns only
    // after the prompt has closed.
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        EXPECT_EQ(hint->AdvEdit[0]->text(), QStringLiteral("40.00"));
        EXPECT_TRUE(hint->RadioButton2->isEnabled());
        // The first choice parks the sheet and the second posts it; F5 inside the prompt confirms.
        clickRadio(hint->RadioButton1);
        yytest::press(hint, Qt::Key_F5);
    });
    key(w.get(), Qt::Key_F5);
    // Nothing left pending proves that the prompt opened; otherwise the checks inside the handler
    // could be skipped unnoticed.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(w->posts, 0);
    // Parking takes the lines out of T_Table and keeps them under an id of their own, which starts
    // with "T-".
    EXPECT_EQ(lines(number), 0);
    EXPECT_EQ(w->AdvEdit6->text(), number) << "a parked sheet does not use its number up";
    EXPECT_TRUE(w->AdvEdit7->text().isEmpty());
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
    const QString parked = scalar(QStringLiteral("select max(id) from TempSheet where Zt = 2")).toString();
    EXPECT_TRUE(parked.startsWith(QStringLiteral("T-")));
    // The choice made in the prompt and the party of the sheet are both written to the settings
    // file.
    EXPECT_TRUE(IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))).ReadBool(QStringLiteral("F_Hint"), QStringLiteral("RadioButton1")));
    EXPECT_EQ(IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))).ReadString(QStringLiteral("F_TestSheet"), QStringLiteral("GHS")),
              QStringLiteral("S1"));

    // F4: the sheet, one line lowered in the line choice.
    modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        EXPECT_FALSE(open->PageControl1->isTabVisible(1));
        EXPECT_TRUE(open->PageControl1->isTabVisible(4));
        ASSERT_EQ(open->Grids[0]->RowCount(), 1);
        // F3 takes the selected sheet and leads on to the choice of its lines, for which the next
        // handler is ready.
        yytest::press(open, Qt::Key_F3);
    });
    modal.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) {
        auto* choice = static_cast<TF_OpenTempSP*>(d);
        ASSERT_EQ(choice->DBGridEh1->RowCount(), 2);
        // The second line goes from 2 to 1, so the sheet comes back with 2 and 1 pieces at 10,
        // which is the 30.00 checked below.
        yytest::typeIntoCell(choice->DBGridEh1, 1, "t_sl", "1");
        yytest::press(choice, Qt::Key_F5);
    });
    key(w.get(), Qt::Key_F4);
    EXPECT_EQ(modal.pending(), 0);
    // Parking did not use the number up, so the lines return under the same one.
    EXPECT_EQ(lines(number), 2);
    // The open sheet remembers which parked sheet it came from.
    EXPECT_EQ(w->Sheet().TempId(), parked);
    EXPECT_EQ(w->AdvEdit1->text(), QStringLiteral("供货商S1"));
    EXPECT_EQ(w->AdvEdit7->text(), QStringLiteral("FP-9"));
    EXPECT_EQ(w->AdvEdit12->text(), QStringLiteral("整单备注"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("30.00"));
    EXPECT_FALSE(w->AdvComboBox1->isEnabled()) << "the warehouse is locked while lines exist";
}

// Without the post right the prompt parks only; with it a posting uses the number up.
TEST_F(DocWindow, PostingGoesThroughTheHookAndStartsANewNumber)
{
    auto w = window();
    const QString number = w->AdvEdit6->text();
    key(w.get(), Qt::Key_F8);
    fillHeader(*w);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        clickRadio(hint->RadioButton2);
        yytest::click(hint, "Button1");
    });
    w->CheckBox2->setChecked(false);
    key(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->posts, 1);
    // A posted sheet has used its number, so the window must show another one.
    EXPECT_NE(w->AdvEdit6->text(), number);
    EXPECT_TRUE(w->AdvEdit1->text().isEmpty()) << "the next sheet has the default party";

    // A failed posting keeps the sheet.
    key(w.get(), Qt::Key_F8);
    fillHeader(*w);
    w->postSucceeds = false;
    const QString second = w->AdvEdit6->text();
    // No choice is clicked this time: the prompt opens with posting still selected from the last
    // save, which the count of 2 confirms.
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) { yytest::click(d, "Button1"); });
    key(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->posts, 2);
    // After the failure the number and the line are still there, so the operator can try again.
    EXPECT_EQ(w->AdvEdit6->text(), second);
    EXPECT_EQ(lines(second), 1);

    // The eighth character of group 2 is the right to post, and it only counts once the operator
    // is no longer admin.
    UserRights[2] = QStringLiteral("11111110");
    CurrentUserName = QStringLiteral("张三");
    modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        EXPECT_FALSE(hint->RadioButton2->isEnabled());
        // Posting was the remembered choice, but without the right the prompt falls back to
        // parking.
        EXPECT_TRUE(hint->RadioButton1->isChecked());
        yytest::click(hint, "Button2"); // cancel: nothing happens
    });
    key(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->posts, 2);
    EXPECT_EQ(lines(second), 1);
    CurrentUserName = QStringLiteral("admin");
}

TEST_F(DocWindow, ASheetThatIsNeverParkedPostsAtOnceBehindThePostRight)
{
    // With parking off, the button for it is hidden, F4 opens nothing and F5 has no prompt to
    // show.
    auto w = window({}, false);
    EXPECT_FALSE(w->Button3->isVisible());
    const QString number = w->AdvEdit6->text();
    key(w.get(), Qt::Key_F8);
    fillHeader(*w);
    w->CheckBox2->setChecked(false);
    yytest::ModalScript modal; // any other modal window (the save prompt) fails the test
    key(w.get(), Qt::Key_F4); // nothing to open
    UserRights[2] = QStringLiteral("11111110");
    CurrentUserName = QStringLiteral("张三");
    int denied = 0; // no right to post: told, nothing posted
    // The refusal is a dialog of its own and not a message box, so it is answered through the
    // modal script.
    modal.on(QStringLiteral("F_Popedom"), [&](QWidget* d) {
        ++denied;
        yytest::click(d, "Button1");
    });
    key(w.get(), Qt::Key_F5);
    EXPECT_EQ(denied, 1);
    EXPECT_EQ(w->posts, 0);
    // The refused save leaves the line staged, which is why the next F5 can post it.
    EXPECT_EQ(lines(number), 1);
    CurrentUserName = QStringLiteral("admin");
    // The rights string still lacks the post right; the name admin alone lets this one through.
    key(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->posts, 1);
    EXPECT_NE(w->AdvEdit6->text(), number);
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(DocWindow, ADateChangeMovesTheLinesOrLeavesEverything)
{
    int calls = 0;
    bool fail = false;
    // The function holds fail and calls by reference and runs again on every date change. Both are
    // declared before the window, so they outlive it.
    auto w = window([&](const QDate& d) {
        ++calls;
        // A number of 120 digits makes the move of the lines fail, and the change has to be
        // undone.
        if (fail) return QString(120, QLatin1Char('9'));
        return DailyDocumentNumber(QStringLiteral("RK"), d, 2, CurrentUserName, CurrentUserCode);
    });
    key(w.get(), Qt::Key_F8);
    const QString first = w->AdvEdit6->text();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Setting the date runs the whole change at once: a new number for that day is fetched and the
    // staged line moves to it, leaving nothing under the old one.
    w->DateTimePicker2->setDate(yesterday);
    const QString moved = w->AdvEdit6->text();
    EXPECT_TRUE(moved.startsWith(QStringLiteral("RK") + yesterday.toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(lines(first), 0);
    EXPECT_EQ(lines(moved), 1);
    EXPECT_EQ(w->LineCount(), 1);

    fail = true;
    confirm();
    w->DateTimePicker2->setDate(yesterday.addDays(-1));
    // A single box in the whole test also shows that the first, successful change raised none.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(w->DateTimePicker2->date(), yesterday) << "the date goes back with the failure";
    EXPECT_EQ(w->AdvEdit6->text(), moved);
    // The line is still under the number it had before the failed change, so neither part was left
    // half done.
    EXPECT_EQ(lines(moved), 1);

    // Without the date right the field is disabled.
    UserRights[2] = QString(22, QLatin1Char('1')) + QLatin1Char('0');
    // The rights string above has its 0 at position 23, the right to change the date; it takes
    // effect only for a name other than admin.
    CurrentUserName = QStringLiteral("张三");
    fail = false;
    // A new window is opened because the one above was built while the operator still had the
    // right.
    auto other = window();
    EXPECT_FALSE(other->DateTimePicker2->isEnabled());
    CurrentUserName = QStringLiteral("admin");
}

TEST_F(DocWindow, GridEditsDeleteAndTheCloseQuestion)
{
    auto w = window();
    key(w.get(), Qt::Key_F8);
    const QString number = w->AdvEdit6->text();
    DataGrid* g = w->DBGridEh1;
    // A quantity of 0 typed into the grid is refused and the line keeps 2.
    confirm();
    yytest::typeIntoCell(g, 0, "sl", "0");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数量必须大于0！")});
    // Read from the table and not from the grid, to show that the refused 0 was never stored.
    EXPECT_EQ(scalar(QStringLiteral("select sl from T_Table where id = :v0"), {number}).toString(), QStringLiteral("2.0000"));
    // A valid quantity is stored and the total follows: 5 at 10 is 50.
    yytest::typeIntoCell(g, 0, "sl", "5");
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("50.00"));

    // Esc with lines: No keeps the window and the lines, Yes closes and drops them.
    boxes.answer(QMessageBox::No);
    key(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(lines(number), 1);
    boxes.answer(QMessageBox::Yes);
    // The second Esc asks the same question again, since the first answer left the window open
    // with its line.
    key(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(lines(number), 0);

    // F10 deletes after the question.
    auto v = window();
    key(v.get(), Qt::Key_F8);
    boxes.answer(QMessageBox::Yes);
    key(v.get(), Qt::Key_F10);
    EXPECT_EQ(v->LineCount(), 0);
    // The script keeps the texts of the whole test, so only the last one belongs to the delete.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("是否要删除该商品信息?"));
}

// Every document window reads its lines again after each change of one; the paid amount the operator
// typed stays while the total does not change (a line's remark, the same price typed again) and
// follows the total once it changes.
TEST_F(DocWindow, ThePaidAmountTypedStaysUntilTheTotalChanges)
{
    auto w = window();
    key(w.get(), Qt::Key_F8); // 2 at 10
    DataGrid* g = w->DBGridEh1;
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("20.00"));
    w->AdvEdit9->setFocus();
    w->AdvEdit9->selectAll();
    // Typed key by key and left with Tab, because QLineEdit reports text set from code differently
    // from text the operator enters.
    QTest::keyClicks(w->AdvEdit9, QStringLiteral("15"));
    QTest::keyClick(w->AdvEdit9, Qt::Key_Tab);
    // What remains open is the total less the paid amount: 20 - 15 = 5.
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("5.00"));

    yytest::typeIntoCell(g, 0, "bz", "x");
    // The same price typed again still writes the line and reads the sheet back, but the total
    // stays 20, so the typed 15 must survive.
    yytest::typeIntoCell(g, 0, "dj", "10");
    EXPECT_EQ(scalar(QStringLiteral("select bz from T_Table where id = :v0"), {w->AdvEdit6->text()}).toString(),
              QStringLiteral("x"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("15.00")) << "the lines read again, the total the same";
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("5.00"));

    yytest::typeIntoCell(g, 0, "sl", "3");
    // 3 at 10 makes 30, a new total; the typed 15 is replaced by the full amount and nothing
    // remains open.
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("30.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("30.00")) << "a new total is paid again";
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("0.00"));
}

TEST_F(DocWindow, APrepaidPartyIsDeductedAndChoicesAreRemembered)
{
    {
        // The inner block destroys this window before the next one opens, so what the next one
        // shows must have been stored outside it.
        auto w = window();
        key(w.get(), Qt::Key_F8); // due 20
        w->LoadPartyForTest(QStringLiteral("S2"));
        EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("我方预付："));
        EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("30.00"));
        EXPECT_TRUE(w->CheckBox3->isChecked());
        // The prepaid 30 covers the whole 20 due, so only 20 is deducted and nothing is left to
        // pay.
        EXPECT_EQ(w->AdvEdit13->text(), QStringLiteral("20.00"));
        EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("0.00"));
        // The paid amount typed: R3.
        w->CheckBox3->setChecked(false);
        yytest::click(w.get(), "CheckBox3"); // back on (a click toggles)
        // The 5 entered here lowers the deduction from 20 to 15, and the two together still cover
        // the sheet.
        yytest::type(w.get(), "AdvEdit10", QStringLiteral("5"));
        EXPECT_EQ(w->AdvEdit13->text(), QStringLiteral("15.00"));
        EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("0.00"));
        w->AdvComboBox1->setCurrentIndex(1);
        w->AdvComboBox2->setCurrentIndex(0);
        // One click turns the box from checked to unchecked, the state the next window must come
        // up with.
        yytest::click(w.get(), "CheckBox2");
        w->Sheet().DiscardLines();
    }
    auto again = window();
    EXPECT_EQ(again->AdvComboBox1->currentText(), QStringLiteral("分仓"));
    EXPECT_EQ(again->AdvComboBox2->currentText(), QStringLiteral("王五"));
    EXPECT_FALSE(again->CheckBox2->isChecked());
}

TEST_F(DocWindow, AWarehouseAddedElsewhereReachesTheOpenSheetsBox)
{
    // The fixture sets only the list in memory. LoadUserWare reads this table later, so the first
    // two warehouses need rows here or they would drop out of the reloaded list.
    exec(QStringLiteral("insert into WareBasic (id, W_Name, Chain_ID, Chain_Name) values"
                        " ('1', '总仓', '', ''), ('2', '分仓', '', '')"));
    auto w = window();
    auto items = [&] {
        QStringList out;
        for (int i = 0; i < w->AdvComboBox1->count(); ++i)
            out << w->AdvComboBox1->itemText(i);
        return out;
    };
    // Chosen before the line is added: a line staged without a warehouse would leave the box open.
    w->AdvComboBox1->setCurrentIndex(1);
    key(w.get(), Qt::Key_F8);
    EXPECT_FALSE(w->AdvComboBox1->isEnabled()) << "the lines lock the warehouse";

    // Added from the warehouse button: the store reloads the operator's warehouses and announces it.
    exec(QStringLiteral("insert into WareBasic (id, W_Name, Chain_ID, Chain_Name) values ('3', '新仓', '', '')"));
    DM->LoadUserWare();
    AnnounceDataChange(DataKind::Warehouses, QStringLiteral("新仓"));
    // The box was refilled while locked, and must keep both its selection and its lock.
    EXPECT_EQ(items(), (QStringList{QStringLiteral("总仓"), QStringLiteral("分仓"), QStringLiteral("新仓")}));
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("分仓")) << "the sheet keeps its warehouse";
    EXPECT_FALSE(w->AdvComboBox1->isEnabled());

    // The sheet's warehouse renamed: the box shows the new name.
    exec(QStringLiteral("update WareBasic set W_Name = '二号仓' where id = '2'"));
    DM->LoadUserWare();
    AnnounceDataChange(DataKind::Warehouses, QStringLiteral("二号仓"));
    EXPECT_EQ(items(), (QStringList{QStringLiteral("总仓"), QStringLiteral("二号仓"), QStringLiteral("新仓")}));
    // The name selected before is no longer in the list, yet the box must stay on the same
    // warehouse and not fall back to the first entry or to none.
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("二号仓"));
    // The remembered choice is renamed as well; with the old name stored, the next window would
    // look for a warehouse that no longer exists.
    EXPECT_EQ(IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini")))
                  .ReadString(QStringLiteral("F_TestSheet"), QStringLiteral("AdvComboBox1")),
              QStringLiteral("二号仓"));

    // Another notice changes nothing; without lines the new warehouse can be chosen.
    AnnounceDataChange(DataKind::Goods, QStringLiteral("G1"));
    EXPECT_EQ(items().size(), 3);
    w->Sheet().DiscardLines();
    // The lines were dropped directly on the sheet, so the window has to read them again before it
    // can release the warehouse.
    w->OpenLines();
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
    w->AdvComboBox1->setCurrentIndex(2);
    EXPECT_EQ(w->Header().warehouse, QStringLiteral("新仓"));
}

// The text of the edit fits in the room the edit gives it (as QLineEdit lays its text out).
::testing::AssertionResult Whole(const QLineEdit* e)
{
    QStyleOptionFrame panel;
    // Fills the option with the state of the edit itself, so that the style answers with the same
    // rectangle it uses when it draws this edit.
    panel.initFrom(e);
    panel.rect = e->rect();
    // An edit without a frame loses no room to one, so its line width is 0.
    panel.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, e) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &panel, e).marginsRemoved(e->textMargins());
    const int needed = QFontMetrics(e->font()).horizontalAdvance(e->text());
    // QLineEdit keeps 2 pixels free on each side of its text. A room of 84 therefore holds a text
    // of 80, and one that needs 81 is cut.
    if (room.width() - 2 * 2 >= needed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << qPrintable(e->objectName()) << " \"" << qPrintable(e->text()) << "\" needs "
                                         << needed << " and has " << room.width() - 4;
}

// Docked as the main window docks a centred window: over a scroll area filling the tab.
TEST_F(DocWindow, DockedTheGridGrowsWithTheTabAndNoValueIsCut)
{
    auto* w = new TestSheet;
    QScrollArea tab;
    tab.setFrameShape(QFrame::NoFrame);
    // The scroll area will not resize its widget by itself, so if the window fills the tab, that
    // is the window's own doing.
    tab.setWidgetResizable(false);
    tab.setAlignment(Qt::AlignCenter);
    const QSize designed = w->size();
    // The scroll area owns the window from here on and deletes it at the end of the test.
    tab.setWidget(w);
    w->resize(designed);
    // There are no lines, so the due amount is 0 and the open rest becomes -12345678.90, a longer
    // text than the paid amount itself.
    w->SetPaid(M("12345678.90"));
    auto settle = [] {
        // Handling a resize or layout event can post further ones, so the queue is run several
        // times before anything is measured.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    // The tab of a main window on a 1024x768 screen.
    tab.resize(1016, 570);
    tab.show();
    settle();
    EXPECT_EQ(w->size(), tab.viewport()->size()) << "the window takes the tab";
    EXPECT_FALSE(tab.horizontalScrollBar()->isVisible());
    QList<const QLineEdit*> edits = {w->AdvEdit6, w->AdvEdit4, w->AdvEdit8, w->AdvEdit9, w->AdvEdit10, w->AdvEdit11};
    // A date edit shows its text in an inner line edit, and that is the one to be measured.
    for (QDateEdit* d : w->findChildren<QDateEdit*>())
        edits << d->findChild<QLineEdit*>();
    // Whole reads through the pointer, so a date edit without an inner line edit has to stop the
    // test here.
    ASSERT_FALSE(edits.contains(nullptr));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("-12345678.90"));
    for (const QLineEdit* e : edits)
        EXPECT_TRUE(Whole(e));
    const int grid = w->DBGridEh1->height();
    const int headerRow = w->AdvEdit6->geometry().top();
    const int footerHeight = w->AdvEdit8->height();
    // Taken in the window's coordinates, because geometry() would be relative to whatever widget
    // holds the edit.
    const int footerTop = w->AdvEdit8->mapTo(w, QPoint(0, 0)).y();

    // A 1280x800 screen: all the height the tab gains goes to the lines.
    tab.resize(1272, 602);
    settle();
    EXPECT_EQ(w->size(), tab.viewport()->size());
    // The tab grew from 570 to 602, and the 32 pixels must all reach the grid: the header row
    // stays, the footer keeps its height and only moves down.
    EXPECT_EQ(w->DBGridEh1->height(), grid + 32);
    EXPECT_EQ(w->AdvEdit6->geometry().top(), headerRow);
    EXPECT_EQ(w->AdvEdit8->height(), footerHeight);
    EXPECT_EQ(w->AdvEdit8->mapTo(w, QPoint(0, 0)).y(), footerTop + 32);
    for (const QLineEdit* e : edits)
        EXPECT_TRUE(Whole(e));

    // A tab smaller than the window's parts: the tab scrolls, the values stay whole.
    tab.resize(500, 300);
    settle();
    // The window stops shrinking at the size its parts need, and the tab shows a scroll bar in
    // place of cutting the values.
    EXPECT_GT(w->width(), tab.viewport()->width());
    EXPECT_TRUE(tab.horizontalScrollBar()->isVisible());
    for (const QLineEdit* e : edits)
        EXPECT_TRUE(Whole(e));
}

} // namespace
