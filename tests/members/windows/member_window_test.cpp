// The member window and its dialogs driven as an operator drives them: the list and its filters,
// adding with the opening-deposit confirmation, editing, deleting, card change, the types page, the
// import dialog and the rights.

#include "appkit/WindowRegistry.h"
#include "members/MembersWindows.h"
#include "members/TF_M_BasicMoney.h"
#include "members/TF_M_Change.h"
#include "members/TF_M_InputMerber_New.h"
#include "members/TF_M_TypeBasic.h"
#include "members/TF_Member.h"
#include "members/TF_MemberBasic.h"
#include "members/stored/BonusRulesPanel.h"
#include "members/stored/TF_hyczyh.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/ShownWhole.h"
#include "tests/harness/Typing.h"
#include "tests/members/MemberFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace yytest;

namespace {

// Each test builds the real window or dialog, drives it with keys and clicks, and then compares
// what the widgets show with what SQL reads back from the member tables. The helpers here read a
// list as the operator sees it and make a combo box behave as if it had been used by hand.
// Handlers for modal dialogs and answers for message boxes are queued before the action that opens
// them, because they run while that key press or click is still in progress. A check that nothing
// is pending afterwards proves that the expected dialogs did open.
class MemberWindowTest : public MemberFixture {
protected:
    // Walks the visible rows and maps each one back to its raw row, so the result has the order
    // and the filtering shown on screen. A query that is not open gives an empty list.
    static QStringList listed(const ListWindow& w)
    {
        QStringList ids;
        const int column = w.Query.FieldIndex("M_ID");
        for (int i = 0; w.Query.Active() && i < w.Query.RecordCount(); ++i)
            ids << w.Query.RawValue(w.Query.VisibleToRaw(i), column).toString();
        return ids;
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // The window is activated as well as shown, since key events and focus checks depend on an
    // active window.
    static void show(QWidget& w)
    {
        w.resize(1000, 600);
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // Qt emits activated only when a user picks an entry, so setting the index alone would not
    // reach code that listens for it; the signal is emitted by hand. A text that is not in the
    // list gives index -1 and leaves the box with no selection.
    static void choose(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findText(text));
        Q_EMIT box->activated(box->currentIndex());
    }
};

} // namespace

TEST_F(MemberWindowTest, RegisteredForTheMemberTilesWithEveryPageEnabled)
{
    // The registry is one shared instance. It is cleared first so that the entry found below can
    // only come from this registration, and cleared again at the end so that nothing is left for
    // other tests.
    Nav::WindowRegistry::Instance().Clear();
    Nav::RegisterMembersWindows();
    const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_Member"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->className, QStringLiteral("TF_Member"));
    EXPECT_TRUE(r->docked);
    // The factory gets no parent, so the test owns the window and the unique_ptr destroys it.
    std::unique_ptr<QWidget> w(r->factory(nullptr));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("会员信息"));
    auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_TRUE(pages);
    QList<bool> enabled;
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i) {
        enabled << pages->isTabEnabled(i);
        captions << pages->tabText(i);
    }
    // Comparing whole lists also catches a page that was added, dropped or moved, not just a
    // disabled one.
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, true, true}));
    EXPECT_EQ(captions, (QStringList{"会员信息", "会员交费记录", "会员积分记录", "会员类型及储值优惠", "会员积分方案",
                                     "会员IC卡设置"}));
    EXPECT_TRUE(child<QAbstractButton>(w.get(), "ToolButton4")->isEnabled()); // 会员交费
    Nav::WindowRegistry::Instance().Clear();
}

TEST_F(MemberWindowTest, ListIsOrderedByNumberAndFollowsItsFilters)
{
    // Saved as 00003, 00001, 00002, 00010, so an ascending list cannot be a product of the order
    // of insertion. 00002 is the one disabled member, and 00010 has a percent sign in its name to
    // try the search with.
    struct {
        const char* id;
        const char* name;
        const char* type;
        const char* tel;
        bool disabled;
    } members[] = {
        {"00003", "王五", "金卡会员", "13900000003", false},
        {"00001", "张三", "普通会员", "13800000001", false},
        {"00002", "李四", "普通会员", "13800000002", true},
        {"00010", "50%折扣", "普通会员", "", false},
    };
    for (const auto& m : members) {
        MemberInput in = Member(QString::fromUtf8(m.id), QString::fromUtf8(m.name));
        in.type = QString::fromUtf8(m.type);
        in.tel = QString::fromUtf8(m.tel);
        in.disabled = m.disabled;
        saveOk(in);
    }
    TF_Member w;
    show(w);
    EXPECT_EQ(items(w.ComboBox1), (QStringList{"所有类型", "普通会员", "金卡会员"}));
    // With disabled set, the disabled members are listed in addition to the others, not instead of
    // them. "1380" finds 00001 and 00002 by telephone, and "zs" finds 张三 by the initials of the
    // name. "王" together with 普通会员 finds nothing because 王五 is a 金卡会员: the conditions must all
    // hold. As an unescaped LIKE wildcard, "%" would have matched every member.
    const struct {
        const char* search;
        const char* type;
        bool disabled;
        QStringList ids;
    } cases[] = {
        {"", "所有类型", false, {"00001", "00003", "00010"}},
        {"", "所有类型", true, {"00001", "00002", "00003", "00010"}},
        {"", "普通会员", true, {"00001", "00002", "00010"}},
        {"1380", "所有类型", true, {"00001", "00002"}},
        {"zs", "所有类型", false, {"00001"}},
        {"王", "普通会员", false, {}},
        {"%", "所有类型", false, {"00010"}}, // typed signs match themselves
    };
    for (const auto& c : cases) {
        // The window is kept from case to case and a click toggles the box, so it is clicked only
        // when its state differs from the one wanted.
        if (w.CheckBox1->isChecked() != c.disabled) click(&w, "CheckBox1");
        choose(w.ComboBox1, QString::fromUtf8(c.type));
        type(&w, "Edit1", QString::fromUtf8(c.search));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        EXPECT_EQ(listed(w), c.ids) << c.search << " " << c.type;
    }

    // The filter row narrows the rows loaded, and keeps narrowing them after the next query.
    type(&w, "Edit1", QString());
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    // The last case left the type at 所有类型 and the disabled members hidden, so an empty search
    // gives three of the four members.
    ASSERT_EQ(listed(w).size(), 3);
    type(&w, "Filter_M_Type", QStringLiteral("金卡"));
    EXPECT_EQ(listed(w), QStringList{"00003"});
    click(&w, "BitBtn1");
    EXPECT_EQ(listed(w), QStringList{"00003"});
    type(&w, "Filter_M_Type", QString());
    EXPECT_EQ(listed(w).size(), 3);
}

TEST_F(MemberWindowTest, AddingWithAnOpeningDepositConfirmsItAndGoesToTheMember)
{
    // With automatic numbers on, the dialog offers the number after the highest one saved: 00005
    // exists, so 00006 is offered, and 00007 once that is saved.
    AutoMemberCode = true;
    saveOk(Member("00005", QStringLiteral("老会员")));
    TF_Member w;
    show(w);
    ModalScript script;
    QString offered, nextOffered;
    script.on(QStringLiteral("F_MemberBasic"), [&](QWidget* d) {
        auto* dialog = static_cast<TF_MemberBasic*>(d);
        offered = dialog->Edit1->text();
        EXPECT_EQ(dialog->ComboBox1->currentText(), QStringLiteral("普通会员"));
        EXPECT_TRUE(dialog->CheckBox3->isChecked());
        type(d, "Edit2", QStringLiteral("赵六"));
        type(d, "Edit3", QStringLiteral("20"));
        type(d, "Edit4", QStringLiteral("100"));
        // Month and day of the birthday; 3 and 5 are stored as "03-05".
        dialog->SpinEdit1->setValue(3);
        dialog->SpinEdit2->setValue(5);
        click(d, "Button1");
        // Saved: the dialog stays for the next member.
        nextOffered = dialog->Edit1->text();
        EXPECT_TRUE(dialog->Edit2->text().isEmpty());
        EXPECT_EQ(dialog->Edit4->text(), QStringLiteral("0.00"));
        EXPECT_EQ(dialog->SpinEdit1->value(), 0);
        click(d, "Button2");
    });
    // This dialog opens from inside the handler above, when that one clicks Button1. Both handlers
    // must therefore be in place before the F2 key press that starts the chain.
    script.on(QStringLiteral("F_M_BasicMoney"), [](QWidget* d) {
        auto* confirm = static_cast<TF_M_BasicMoney*>(d);
        EXPECT_EQ(confirm->GroupBox1->title(), QStringLiteral("实际存入100.00元，请输入实收金额和收款账户"));
        EXPECT_EQ(confirm->Edit1->text(), QStringLiteral("100.00"));
        // The card is credited with 100 while 90 is received. The difference of 10 is booked as
        // the bonus, so M_Money holds 90.00 and 10.00 and the member's balance is 100.00.
        type(d, "Edit1", QStringLiteral("90"));
        confirm->AdvComboBox1->setCurrentText(QStringLiteral("银行"));
        click(d, "Button1");
    });
    QTest::keyClick(w.Grid->View(), Qt::Key_F2);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(offered, QStringLiteral("00006"));
    EXPECT_EQ(nextOffered, QStringLiteral("00007"));
    // The list has moved to the new member; the row for 00005 comes before it, so staying on the
    // first row would fail here.
    EXPECT_EQ(w.CurrentId(), QStringLiteral("00006"));
    EXPECT_EQ(text("select M_Name || '/' || M_Money::numeric(10,2) || '/' || M_Integral::int || '/' || M_Birthday"
                   " from Member where M_ID = '00006'"),
              "赵六/100.00/20/03-05");
    EXPECT_EQ(text("select M_M_Money::numeric(10,2) || '/' || M_Yh_Money::numeric(10,2) || '/' || Settlement"
                   " from M_Money"),
              "90.00/10.00/银行");

    // The account chosen is offered the next time.
    MemberInput next = Member("00008");
    next.storedValue = Currency::FromInt(1);
    // Built but not shown: the account from the last confirmation has to be selected by the
    // constructor already.
    TF_M_BasicMoney again(next);
    EXPECT_EQ(again.AdvComboBox1->currentText(), QStringLiteral("银行"));
}

TEST_F(MemberWindowTest, CancelledConfirmationAndRefusalsKeepTheDialogAndSaveNothing)
{
    // Over a window with a look of its own, as the main window is.
    QWidget main;
    main.setStyleSheet(QStringLiteral("#Panel_Top { background: #2b5f9e; }"));
    TF_MemberBasic dialog(&main);
    dialog.show();
    MsgBoxScript boxes;
    ModalScript script;
    // Cancels the confirmation that the deposit of 50 brings up. The member dialog must keep what
    // was typed, and neither the member nor the deposit may be saved.
    script.on(QStringLiteral("F_M_BasicMoney"), [](QWidget* d) { click(d, "Button2"); });
    type(&dialog, "Edit1", QStringLiteral("00001"));
    type(&dialog, "Edit2", QStringLiteral("张三"));
    type(&dialog, "Edit4", QStringLiteral("50"));
    click(&dialog, "Button1");
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("张三"));
    EXPECT_EQ(count("select count(*) from Member"), 0);

    // One answer for each of the two refusals below, used in the order in which the boxes appear.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    // Back to no deposit: no second handler for the confirmation is queued, so the saves below
    // must be refused without reaching it.
    type(&dialog, "Edit4", QStringLiteral("0"));
    // The spin box has to accept 13 for this to test anything. If it stopped at 12, the date would
    // be a valid one and the refusal would not come.
    dialog.SpinEdit1->setValue(13);
    dialog.SpinEdit2->setValue(1);
    click(&dialog, "Button1");
    // The two entries differ in length as well as in content, so the star counts below also show
    // that each box masks its own text.
    type(&dialog, "Edit6", QStringLiteral("1"));
    type(&dialog, "Edit7", QStringLiteral("12"));
    // Both passwords show a star for each character typed.
    EXPECT_EQ(dialog.Edit6->displayText(), QStringLiteral("*"));
    EXPECT_EQ(dialog.Edit7->displayText(), QStringLiteral("**"));
    // Month 1 with the day still at 1 is a valid birthday, which lets the save get as far as
    // comparing the passwords.
    dialog.SpinEdit1->setValue(1);
    click(&dialog, "Button1");
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("请输入正确的会员生日！"), QStringLiteral("两次输入的密码不相同，请重新输入！")}));
    EXPECT_EQ(count("select count(*) from Member"), 0);
}

// What a careless operator types or pastes into the add dialog: a figure no field can hold (twenty
// digits, a lone sign) is refused with the one message of typed numbers instead of being saved as
// 0, and a member number holding control characters or emoji is refused; the dialog stays on the
// field and nothing is saved.
TEST_F(MemberWindowTest, FiguresAndNumbersNoFieldCanHoldAreRefusedOnTheirField)
{
    TF_MemberBasic dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    const QString invalid = QStringLiteral("请输入有效的数值！");
    const QString badNumber = QStringLiteral("会员编号中不能有制表符、换行等控制字符或表情符号，请重新输入！");
    struct Case {
        const char* field;
        QString pasted;
        QString message;
    };
    const Case cases[] = {
        {"Edit4", QStringLiteral("12345678901234567890"), invalid}, // 卡内金额
        {"Edit5", QStringLiteral("12345678901234567890"), invalid}, // 累计消费
        {"Edit5", QStringLiteral("-"), invalid},
        {"Edit3", QStringLiteral("-"), invalid},                    // 会员积分
        {"Edit1", QStringLiteral("M1\t张三\nM2\t李四"), badNumber},
        {"Edit1", QStringLiteral("M1\U0001F600"), badNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (" " + c.pasted.toStdString()));
        // The same dialog serves all the cases, so every field is put back to a valid value first.
        // Otherwise the text refused in the previous case could cause the refusal seen in this
        // one.
        type(&dialog, "Edit1", QStringLiteral("00001"));
        type(&dialog, "Edit2", QStringLiteral("张三"));
        for (const char* figure : {"Edit3", "Edit4", "Edit5"})
            type(&dialog, figure, QStringLiteral("0"));
        auto* field = child<QLineEdit>(&dialog, c.field);
        field->setFocus();
        field->selectAll();
        QApplication::clipboard()->setText(c.pasted);
        // Pasting by the key shortcut takes the path of real input; setText would go round any
        // filter on the keys.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // If the edit cut or changed the pasted text, the rest of the case would be testing some
        // other input, so the test stops here.
        ASSERT_EQ(field->text(), c.pasted);
        // A new script for each case, so its texts hold only the message this save produced.
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&dialog, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(dialog.focusWidget(), field);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(count("select count(*) from Member"), 0);
        EXPECT_EQ(count("select count(*) from M_Money"), 0);
    }
}

TEST_F(MemberWindowTest, EditingNeverShowsThePasswordAndKeepsCounterFiguresReadOnly)
{
    MemberInput in = Member("00001");
    in.password = in.confirm = QStringLiteral("secret");
    in.points = 7;
    saveOk(in);
    // The sale gives the member counter business; points, balance and total spent are then
    // expected to be read-only in the dialog.
    counterSale("00001");
    TF_Member w;
    show(w);
    ModalScript script;
    script.on(QStringLiteral("F_MemberBasic"), [](QWidget* d) {
        auto* dialog = static_cast<TF_MemberBasic*>(d);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修改会员信息"));
        EXPECT_FALSE(dialog->Edit1->isEnabled());
        // The password boxes open empty although a password is stored. Saving them empty keeps the
        // old one: "secret" is still in the table after the name is changed.
        EXPECT_TRUE(dialog->Edit6->text().isEmpty());
        EXPECT_TRUE(dialog->Edit7->text().isEmpty());
        EXPECT_TRUE(dialog->CheckBox4->isVisibleTo(dialog));
        EXPECT_TRUE(dialog->Edit3->isReadOnly());
        EXPECT_TRUE(dialog->Edit4->isReadOnly());
        EXPECT_TRUE(dialog->Edit5->isReadOnly());
        EXPECT_FALSE(dialog->CheckBox3->isVisibleTo(dialog));
        type(d, "Edit2", QStringLiteral("张三丰"));
        click(d, "Button1");
    });
    QTest::keyClick(w.Grid->View(), Qt::Key_F3);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(text("select M_Name || '/' || M_Pass || '/' || M_Integral::int from Member"), "张三丰/secret/7");
    // Read from the list's own query, so this shows that the list was reloaded after the save and
    // not only that the table changed.
    EXPECT_EQ(w.Query.FieldByName("M_Name").AsString(), QStringLiteral("张三丰"));
    EXPECT_EQ(w.Query.FieldIndex("M_Pass"), -1); // the list never carries the password
}

TEST_F(MemberWindowTest, DeleteAsksAndCardChangeMovesTheList)
{
    saveOk(Member("00001"));
    saveOk(Member("00002", QStringLiteral("李四")));
    saveOk(Member("00003", QStringLiteral("王五")));
    counterSale("00001");
    TF_Member w;
    show(w);
    {
        MsgBoxScript boxes;
        // Ok closes the refusal for 00001, and Yes confirms the deletion of 00002 after the Down
        // key has moved to it.
        boxes.answer(QMessageBox::Ok).answer(QMessageBox::Yes);
        QTest::keyClick(w.Grid->View(), Qt::Key_F4); // 00001 has counter business
        QTest::keyClick(w.Grid->View(), Qt::Key_Down);
        QTest::keyClick(w.Grid->View(), Qt::Key_F4);
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("该会员已经发生过业务，不能删除！"),
                                              QStringLiteral("是否要删除该会员信息?")}));
        // With No as the default, an Enter pressed without reading does not delete the member.
        EXPECT_EQ(boxes.shown().last().defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(listed(w), (QStringList{"00001", "00003"}));
    // A change announced elsewhere re-reads the list and keeps the member current.
    QTest::keyClick(w.Grid->View(), Qt::Key_Down);
    // Exactly one more run is expected, so an announcement must not trigger a double reload. It
    // names 00001 while 00003 is current: the number announced does not move the selection.
    const int runs = w.QueryRuns();
    AnnounceDataChange(DataKind::Members, QStringLiteral("00001"));
    EXPECT_EQ(w.QueryRuns(), runs + 1);
    EXPECT_EQ(w.CurrentId(), QStringLiteral("00003"));

    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    ModalScript script;
    script.on(QStringLiteral("F_M_Change"), [](QWidget* d) {
        auto* dialog = static_cast<TF_M_Change*>(d);
        EXPECT_TRUE(dialog->Label1->text().contains(QStringLiteral("原卡号：00001")));
        // 00003 belongs to another member, so the first attempt is refused and the dialog stays
        // open for the second one with A0001.
        type(d, "Edit1", QStringLiteral("00003"));
        QTest::keyClick(dialog->Edit1, Qt::Key_Return); // moves to the remark
        type(d, "Edit2", QStringLiteral("补卡"));
        QTest::keyClick(dialog->Edit2, Qt::Key_Return); // presses 确定: refused
        EXPECT_TRUE(dialog->isVisible());
        type(d, "Edit1", QStringLiteral("A0001"));
        QTest::keyClick(dialog->Edit2, Qt::Key_Return);
    });
    // Row 0 is 00001, the member with the counter sale, which the last check relies on.
    w.Grid->SetCurrentSourceRow(0);
    w.CardChangeClick();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该会员卡号已经存在，请重新输入！")});
    // The list is sorted by number, so the changed member moves from the first place to the last,
    // and the selection follows it there.
    EXPECT_EQ(listed(w), (QStringList{"00003", "A0001"}));
    EXPECT_EQ(w.CurrentId(), QStringLiteral("A0001"));
    // The sale recorded under 00001 now carries the new number, so the member's history moves with
    // the card.
    EXPECT_EQ(text("select DW_ID from StockChange"), "A0001");
}

TEST_F(MemberWindowTest, TypesPageAddsRenamesAndDeletesWithTheTypeFilter)
{
    saveOk(Member("00001"));
    TF_Member w;
    show(w);
    w.PageControl1->setCurrentIndex(3);
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    ModalScript script;
    script.on(QStringLiteral("F_M_TypeBasic"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("添加会员类型"));
        type(d, "Edit1", QStringLiteral("银卡会员"));
        // Just above the range allowed. The refusal leaves the dialog open, and the same handler
        // goes on to correct the rate to 0.95.
        type(d, "Edit2", QStringLiteral("1.01"));
        click(d, "Button1"); // refused
        type(d, "Edit2", QStringLiteral("0.95"));
        type(d, "Edit3", QStringLiteral("1000"));
        type(d, "Edit4", QStringLiteral("5000"));
        click(d, "Button1");
    });
    click(&w, "Button5");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("折扣率应该大于0小于1，请重新输入！")});
    EXPECT_EQ(w.TypeGrid->RowCount(), 3);
    EXPECT_EQ(items(w.ComboBox1), (QStringList{"所有类型", "普通会员", "金卡会员", "银卡会员"}));
    // The description is composed from the two bounds typed, each written with two decimals.
    EXPECT_EQ(text("select sjbz from Member_Type where M_T_Name = '银卡会员'"), "升级区间为：1000.00元至5000.00元");
    EXPECT_EQ(w.TypeGrid->CellText(2, 1), QStringLiteral("0.95折")) << "the discount as the rate and 折";

    // Renaming the used type reaches its member; the filter drops the old name and appends the new.
    script.on(QStringLiteral("F_M_TypeBasic"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改会员类型"));
        type(d, "Edit1", QStringLiteral("白银会员"));
        click(d, "Button1");
    });
    // Row 0 is 普通会员, the type of member 00001.
    w.TypeGrid->SetCurrentSourceRow(0);
    click(&w, "Button6");
    EXPECT_EQ(items(w.ComboBox1), (QStringList{"所有类型", "金卡会员", "银卡会员", "白银会员"}));
    EXPECT_EQ(text("select M_Type from Member"), "白银会员");

    // Ok answers the refusal for the type in use, Yes the question for the unused one.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Yes);
    click(&w, "Button7"); // row 0: used
    // Row 1 is 金卡会员, which no member has, so this time the question is asked and the type goes.
    w.TypeGrid->SetCurrentSourceRow(1);
    click(&w, "Button7");
    // Skips the first text, the discount refusal already checked above; the same script has been
    // collecting since then.
    EXPECT_EQ(boxes.texts().mid(1), (QStringList{QStringLiteral("该类型已经有会员在使用，不能删除！"),
                                                 QStringLiteral("是否要删除该会员类型?")}));
    EXPECT_EQ(items(w.ComboBox1), (QStringList{"所有类型", "银卡会员", "白银会员"}));
    EXPECT_EQ(w.TypeGrid->RowCount(), 2);
}

TEST_F(MemberWindowTest, TypeMadeInTheMemberDialogIsSelectedThere)
{
    // A name far longer than any box shows by default: it has to be made room for to be seen whole.
    const QString name = QStringLiteral("至尊钻石黄金白金贵宾终身荣誉会员");
    TF_MemberBasic dialog;
    dialog.show();
    ModalScript script;
    script.on(QStringLiteral("F_M_TypeBasic"), [&](QWidget* d) {
        type(d, "Edit1", name);
        type(d, "Edit2", QStringLiteral("0.8"));
        click(d, "Button1");
    });
    QString added;
    QObject::connect(&dialog, &TF_MemberBasic::TypeAdded, [&](const QString& name) { added = name; });
    click(&dialog, "SpeedButton1");
    EXPECT_EQ(dialog.ComboBox1->currentText(), name);
    // The second column of the combo box's model holds the discount, formatted with two decimals:
    // 0.8 becomes 0.80折.
    EXPECT_EQ(dialog.ComboBox1->model()->index(dialog.ComboBox1->currentIndex(), 1).data().toString(),
              QStringLiteral("0.80折"));
    EXPECT_EQ(added, name);
    // The operator chooses by what the list shows: every type's name and its discount, whole and in
    // sight when it is opened, and the chosen name whole in the box.
    EXPECT_EQ(CutOpenedList(dialog.ComboBox1, QStringLiteral("会员类型")), QStringList());
    QStyleOptionComboBox box;
    box.initFrom(dialog.ComboBox1);
    // The edit field is the part of the box left for text once the frame and the arrow are taken
    // off, so the name is measured against that and not against the width of the whole widget.
    const QRect text = dialog.ComboBox1->style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField,
                                                                 dialog.ComboBox1);
    EXPECT_GE(text.width(), dialog.ComboBox1->fontMetrics().horizontalAdvance(name));
}

TEST_F(MemberWindowTest, ImportDialogNeedsTheNumberMappedAndShowsItsLog)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("members.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first row has an amount that is no number and is imported with 0.00. The third has no
    // member number and ends the import there: 00003 after it is not read, and the log counts two
    // imported and none failed.
    f.write(QStringLiteral("卡号,会员姓名,卡内金额\n00001,张三,abc\n00002,李四,20\n,空号,1\n00003,王五,1\n").toUtf8());
    f.close();

    TF_M_InputMerber_New d;
    d.show();
    ASSERT_TRUE(d.LoadFile(file));
    // File columns are counted from 1, and 0 means not mapped. The name is the second column of
    // the file, hence 2.
    EXPECT_EQ(d.Mapping().Column(QStringLiteral("会员编号")), 0); // "卡号" is not matched
    EXPECT_EQ(d.Mapping().Column(QStringLiteral("会员姓名")), 2);
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&d, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选会员编号对应字段！")});
    }
    auto* idBox = child<QComboBox>(&d, "Mapping0");
    // Entry 0 stands for no column, so entry 1 is the first column of the file, 卡号. As in choose,
    // activated is emitted by hand because setting the index does not emit it.
    idBox->setCurrentIndex(1);
    Q_EMIT idBox->activated(1);
    click(&d, "Button1");
    EXPECT_EQ(d.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(d.Memo1->toPlainText().endsWith(QStringLiteral("导入会员完成；导入成功2个，导入失败0个")));
    EXPECT_EQ(text("select string_agg(M_ID || '=' || M_Money::numeric(10,2), ',' order by M_ID) from Member"),
              "00001=0.00,00002=20.00");
}

TEST_F(MemberWindowTest, DeniedRightsShowTheRefusalAndNothingElse)
{
    saveOk(Member("00001"));
    CurrentUserName = QStringLiteral("张三");
    UserRights[7] = QStringLiteral("00000000000");
    TF_Member w;
    show(w);
    ModalScript script;
    // One refusal for each action below: the three keys, the button that adds a type, and the
    // export in the menu.
    for (int i = 0; i < 5; ++i)
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F7}) {
        // The refusal shown for the previous key was a window of its own, so the list is made
        // active again before the next key.
        QApplication::setActiveWindow(&w);
        QTest::keyClick(w.Grid->View(), key);
    }
    w.PageControl1->setCurrentIndex(3);
    click(&w, "Button5");
    // The grid's menu, in its order; its export is behind the same right as the toolbar's.
    QMenu menu;
    // The menu is filled without being opened, since a popup on screen would hold up the test.
    w.FillGridMenu(&menu);
    QStringList entries;
    for (QAction* a : menu.actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"设置显示列", "添加会员", "修改会员", "删除会员", "会员交费", "会员换卡", "积分增加",
                                    "积分减少", "导出会员", "导入会员", "打    印"}));
    // Counted from 0, entry 8 is 导出会员 in the list above.
    menu.actions()[8]->trigger();
    EXPECT_EQ(script.pending(), 0);
    // Compares every dialog that came up, so an action that opened its own dialog besides the
    // refusal would fail here.
    EXPECT_EQ(script.seen(), QStringList(5, QStringLiteral("F_Popedom")));
}

// The bonus rules (储值优惠设置) decide what a top-up credits: adding, modifying (the button or a
// double click) and deleting one need the top-up right (position 7 of U_Member), as topping up does.
TEST_F(MemberWindowTest, BonusRulesNeedTheTopUpRight)
{
    // Written straight to the table before the window is built, so the panel already has this rule
    // in row 0.
    exec("insert into hyczyh (mc, czje, yhje, bz) values ('满百送十', 100, 10, '储值[100]元，赠送[10]元')");
    CurrentUserName = QStringLiteral("张三");
    // All positions are granted except the seventh, counted from 1. The refusals therefore depend
    // on that one right and not on a general lack of rights.
    UserRights[7] = QStringLiteral("11111101111");
    TF_Member w;
    show(w);
    w.PageControl1->setCurrentIndex(3);
    auto* rules = w.findChild<BonusRulesPanel*>();
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->Grid->RowCount(), 1);
    {
        ModalScript script;
        for (int i = 0; i < 4; ++i)
            script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
        rules->Button8->click();
        rules->Button9->click();
        // Emits what the grid reports for a double click on a row, so that this way to the editor
        // is tried as well as the button.
        Q_EMIT rules->Grid->rowActivated(0);
        rules->Button10->click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.seen(), QStringList(4, QStringLiteral("F_Popedom")));
    }
    EXPECT_EQ(count("select count(*) from hyczyh"), 1);
    // The values are checked along with the row count, because a modification that slipped through
    // would leave the count at 1.
    EXPECT_EQ(count("select count(*) from hyczyh where mc = '满百送十' and czje = 100 and yhje = 10"), 1);

    // With the right the rule is kept: a second one added, the first modified.
    UserRights[7] = QStringLiteral("00000010000");
    ModalScript script;
    script.on(QStringLiteral("F_hyczyh"), [](QWidget* d) {
        auto* dialog = static_cast<TF_hyczyh*>(d);
        dialog->Edit1->setText(QStringLiteral("满二百送三十"));
        dialog->Edit2->setText(QStringLiteral("200"));
        dialog->Edit3->setText(QStringLiteral("30"));
        dialog->Button1->click();
    });
    rules->Button8->click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(count("select count(*) from hyczyh where czje = 200 and yhje = 30"), 1);
    script.on(QStringLiteral("F_hyczyh"), [](QWidget* d) {
        auto* dialog = static_cast<TF_hyczyh*>(d);
        // Shows that the editor was opened on the selected rule and not on the one just added.
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("满百送十"));
        dialog->Edit3->setText(QStringLiteral("12"));
        dialog->Button1->click();
    });
    rules->Grid->SetCurrentSourceRow(0);
    rules->Button9->click();
    EXPECT_EQ(script.pending(), 0);
    // Finding 100 together with 12 shows that the first rule was changed in place and its
    // threshold kept.
    EXPECT_EQ(count("select count(*) from hyczyh where czje = 100 and yhje = 12"), 1);
}
