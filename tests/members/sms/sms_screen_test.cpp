// The SMS screen driven as the operator drives it, against the loopback gateway: the login with its
// answers, the bulk send with its length question and result view, the member list's number picks,
// the records' clearing behind its right, the template boxes, the import dialogs, the hand-off of
// numbers from another screen through the registry, and a member's automatic SMS.

#include "appkit/WindowRegistry.h"
#include "appkit/dialogs/TF_Send_SMS.h"
#include "core/sms/SmsCenter.h"
#include "members/MembersWindows.h"
#include "appkit/SmsHandOff.h"
#include "members/sms/TF_SMS.h"
#include "members/sms/TF_SMS_Excel.h"
#include "members/sms/TF_SMS_Pass.h"
#include "members/sms/TF_SMS_Txt.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/sms/SmsGateway.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/FakeSmsGateway.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"
#include "tests/members/MemberFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QDateEdit>
#include <QTest>

using namespace yytest;

namespace {

// Drives the real SMS windows through clicks and typed keys, then checks three ends: the widgets,
// the SMS_SYS and SMS_Record rows, and what the fake gateway received. Each test begins with no
// gateway set and an ini file whose server entry points at the fake. Tests that send or change the
// password log in first through the shared helper. Message boxes and modal windows are answered by
// scripts, which have to exist before the click that opens the box, since that click does not
// return until the box is closed.
class SmsScreenTest : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        SetSmsGateway(nullptr);
        // The login test expects this balance of 1234 to read as "123条" on the page, so the two
        // figures have to change together.
        gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw1"), 1234);
        // The entry has to be in the ini file before a login looks for its server. List0 is the
        // one entry written, and the tests log in with server number 0.
        IniFile ini(AppHome::FilePath(QStringLiteral("Sys_Setup.ini")));
        ini.WriteString(QStringLiteral("SMS"), QStringLiteral("List0"), gateway.serverList());
    }
    void TearDown() override
    {
        // The gateway pointer and the registered windows are global, so they are cleared here. The
        // fake is a member of this object and dies after TearDown, and nothing global may still
        // refer to it by then.
        SetSmsGateway(nullptr);
        Nav::WindowRegistry::Instance().Clear();
        MemberFixture::TearDown();
    }
    // Logs in without the screen, so a test can go straight to sending. ASSERT_TRUE leaves only
    // this helper: after a failed login the calling test still runs on, and its later failures
    // follow from this one.
    void loginGateway()
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        ASSERT_TRUE(SmsCenter::Login(QStringLiteral("yd001"), QStringLiteral("pw1"), 0).ok);
    }
    // Waits until the window is exposed and makes it the active one, because Qt gives keyboard
    // focus only inside the active window and several tests check hasFocus().
    static void show(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // Counts the whole table without a filter, so a test can tell from the total whether a step
    // wrote a row.
    int records() { return count(QStringLiteral("select count(*) from SMS_Record")); }

    FakeSmsGateway gateway;
};

TEST_F(SmsScreenTest, LoginFromThePageWithItsAnswers)
{
    // The settings row is changed before the window is built, as the checks below expect the
    // screen to come up already filled from it.
    exec(QStringLiteral("update SMS_SYS set SMS_Name='yd001', net=0, hysr=1, hysr_nr='生日快乐'"));
    TF_SMS w;
    show(w);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.AdvEdit1->text(), QStringLiteral("yd001"));
    EXPECT_TRUE(w.AdvEdit2->text().isEmpty());
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("生日快乐"));
    // count() returns the first value of the query, which here is the switch itself and not a
    // number of rows: 1 means hysr is still on.
    EXPECT_EQ(count(QStringLiteral("select hysr from SMS_SYS")), 1) << "loading writes nothing";

    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        w.AdvEdit2->setFocus();
        typeText(w.AdvEdit2, QStringLiteral("bad"));
        QTest::keyClick(w.AdvEdit2, Qt::Key_Return); // Enter moves to the button
        QTest::keyClick(w.BitBtn1, Qt::Key_Return);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码错误，请重新输入！")});
        EXPECT_TRUE(w.AdvEdit2->hasFocus());
        // A refused password must not reach the database. The coalesce lets a null column and an
        // empty one both pass.
        EXPECT_TRUE(scalar(QStringLiteral("select coalesce(SMS_Pass,'') from SMS_SYS")).toString().isEmpty());
    }
    {
        // A new script for each step keeps texts() down to the boxes of that step alone.
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        w.AdvEdit2->clear();
        typeText(w.AdvEdit2, QStringLiteral("pw1"));
        click(&w, "BitBtn1");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("登录成功！")});
        EXPECT_EQ(w.Label9->text(), QStringLiteral("123条"));
        EXPECT_TRUE(w.AdvEdit2->text().isEmpty()) << "the password is not left on the screen";
        EXPECT_EQ(SmsPassword, QStringLiteral("pw1"));
    }
    {
        // The box empty: the stored password logs in again.
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        // The forced code 9 is not the wrong-password answer, so the general message with the
        // number appears. It also proves that the empty box did lead to a request to the gateway.
        gateway.forceCode(QStringLiteral("init"), 9);
        click(&w, "BitBtn1");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("短信用户登录失败，错误代码：9")});
    }
    // A click on a switch writes it.
    click(&w, "CheckBox1");
    // Again the value of the switch is read: it was set to 1 at the start, and one click turns it
    // to 0 in the table and in the global flag alike.
    EXPECT_EQ(count(QStringLiteral("select hysr from SMS_SYS")), 0);
    EXPECT_FALSE(SmsBirthdayOn);
}

TEST_F(SmsScreenTest, BulkSendAsksAbove120BytesAndShowsItsResult)
{
    loginGateway();
    TF_SMS w;
    show(w);
    // The tabs are addressed by index throughout: 0 login, 1 members, 2 customers, 3 bulk send, 4
    // records. Reordering them breaks these tests.
    w.PageControl1->setCurrentIndex(3);
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&w, "Button4");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("发送手机号不能为空,请重新输入！")});
    }
    w.Memo5->setPlainText(QStringLiteral("13800000001\n13800000002"));
    EXPECT_EQ(w.Label12->text(), QStringLiteral("共有2个电话"));
    // A Chinese character counts as two bytes here, so 60 of them plus one letter make 60 * 2 + 1
    // = 121, one byte over the limit.
    w.Memo6->setPlainText(QString(60, QChar(0x4E2D)) + QStringLiteral("a"));
    {
        MsgBoxScript boxes;
        // Answering No has to stop the send before the gateway is reached and before a record is
        // written. No is also the default button, so a stray Enter does not send.
        boxes.answer(QMessageBox::No);
        click(&w, "Button4");
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, SmsCenter::kTooLongQuestion);
        EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
        EXPECT_TRUE(gateway.sent().isEmpty());
        EXPECT_EQ(records(), 0);
    }
    w.Memo6->setPlainText(QString(60, QChar(0x4E2D)));
    {
        MsgBoxScript boxes; // no question at exactly 120 bytes
        click(&w, "Button4");
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    ASSERT_EQ(gateway.sent().size(), 1);
    // Page 1 of the stack is the result view, shown in place of the input. Button9 leads back to
    // page 0.
    EXPECT_EQ(w.MessageStack->currentIndex(), 1);
    EXPECT_EQ(w.Memo7->toPlainText(), QStringLiteral("发送完成！"));
    click(&w, "Button9");
    EXPECT_EQ(w.MessageStack->currentIndex(), 0);

    // An answer outside the result table leaves the text; the refused numbers are added.
    gateway.forceCode(QStringLiteral("send"), 4242, {}, QStringLiteral("13800000002"));
    w.Memo6->setPlainText(QStringLiteral("第二条"));
    click(&w, "Button4");
    EXPECT_EQ(w.Memo7->toPlainText(), QStringLiteral("发送完成！\n发送失败的手机号：13800000002"));
    // The record keeps the same text the operator saw, refused numbers included. Sorting by id
    // downwards picks the newest row.
    EXPECT_EQ(scalar(QStringLiteral("select zt from SMS_Record order by id desc limit 1")).toString(),
              w.Memo7->toPlainText());
    // Two sends went through, so there are two rows; the try with no number and the one answered
    // No added nothing.
    EXPECT_EQ(records(), 2);

    // A refused word: the message, and the word selected in the text.
    gateway.forceCode(QStringLiteral("send"), -999);
    w.Memo6->setPlainText(QStringLiteral("这是违禁的话"));
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&w, "Button4");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("内容含有非法词语(违禁)")});
        // The word is found in the operator's own text: in "这是违禁的话" it is the third and fourth
        // character.
        EXPECT_EQ(w.Memo6->textCursor().selectedText(), QStringLiteral("违禁"));
    }
    // The count stays at 2, because a message refused for its wording is not recorded from this
    // page.
    EXPECT_EQ(records(), 2);
}

TEST_F(SmsScreenTest, TheNumberCheckSelectsTheFirstBadLine)
{
    TF_SMS w;
    show(w);
    w.PageControl1->setCurrentIndex(3);
    // The second line has eleven digits but starts with 8 and is refused. The third has twelve
    // digits with a leading 0 and is accepted, as the second check shows once the bad line is
    // gone.
    w.Memo5->setPlainText(QStringLiteral("13800000001\n81234567890\n012345678901"));
    MsgBoxScript boxes;
    // Each of the two checks ends in one box, so two answers are queued. The script gathers both
    // texts in order for the comparison at the end.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    click(&w, "Label24");
    EXPECT_EQ(w.Memo5->textCursor().selectedText(), QStringLiteral("81234567890"));
    w.Memo5->setPlainText(QStringLiteral("13800000001\n012345678901"));
    click(&w, "Label24");
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("有非法的手机号[81234567890]，请修改后再发送短信！"),
                                          QStringLiteral("检查完成，所有手机号全部合法！")}));
}

TEST_F(SmsScreenTest, TheMemberListHandsOnItsNumbers)
{
    // The five phones cover the cases of the filter: a plain number, one with dashes, one with
    // twelve digits, an empty one, and one with spaces around it. Only M1 and M5 pass, the latter
    // trimmed; dashes are not stripped to rescue M2.
    exec(QStringLiteral("insert into Member(M_ID,M_Name,M_Type,M_State,M_Tel) values "
                        "('M1','张三','普通会员',0,'13800000001'),('M2','李四','普通会员',0,'138-0000-0002'),"
                        "('M3','王五','普通会员',0,'138000000003'),('M4','赵六','金卡会员',0,''),"
                        "('M5','钱七','普通会员',0,' 13900000005 ')"));
    TF_SMS w;
    show(w);
    w.PageControl1->setCurrentIndex(1);
    click(&w, "Button1");
    ASSERT_EQ(w.DBGridEh1->RowCount(), 5);
    click(&w, "Button3");
    EXPECT_EQ(w.PageControl1->currentIndex(), 3);
    EXPECT_EQ(w.Memo5->toPlainText(), QStringLiteral("13800000001\n13900000005"));

    // The current member: any phone that is not empty.
    w.PageControl1->setCurrentIndex(1);
    // Source rows count from 0, so row 1 is M2. Its dashed number, left out of the list above, is
    // taken as it stands, and it replaces the earlier content of the box.
    w.DBGridEh1->SetCurrentSourceRow(1);
    w.SendToCurrent(false);
    EXPECT_EQ(w.Memo5->toPlainText(), QStringLiteral("138-0000-0002"));

    w.OnlyWithPhone(false);
    // M4 has an empty phone and drops out, which leaves four of the five.
    EXPECT_EQ(w.DBGridEh1->RowCount(), 4);
    w.AdvComboBox1->setCurrentText(QStringLiteral("金卡会员")); // a change of type runs the query
    // The one row is M4, the member without a phone, so the query run by the type change does not
    // keep the phone filter.
    EXPECT_EQ(w.DBGridEh1->RowCount(), 1);
    w.close();
    EXPECT_FALSE(DM->ADOsms1->Active()) << "closing the screen closes its lists";
}

// The customer types' top node reads as the type box does before a choice, "所有客户", and choosing
// it lists every customer again.
TEST_F(SmsScreenTest, TheCustomerTypesTopNodeIsAllCustomers)
{
    // The new type hangs under the top node 00000001. K1 has the new type and K2 the top node's
    // own, so choosing the child lists one customer and choosing the top lists both.
    exec(QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','诊所')"));
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop,C_Tel) values "
                        "('K1','仁和诊所','00000002',0,'13800000001'),('K2','零售','00000001',0,'13800000002')"));
    TF_SMS w;
    show(w);
    w.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(w.AdvEditBtn2->text(), QStringLiteral("所有客户"));
    // The tree is examined only after its button has been clicked, and a choice takes effect
    // through Button15, not through the selection alone.
    QTest::mouseClick(w.TypeButton, Qt::LeftButton);
    ASSERT_GT(w.RzTreeView1->topLevelItemCount(), 0);
    QTreeWidgetItem* top = w.RzTreeView1->topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("所有客户"));
    ASSERT_GT(top->childCount(), 0);
    w.RzTreeView1->setCurrentItem(top->child(0));
    click(&w, "Button15");
    EXPECT_EQ(w.AdvEditBtn2->text(), QStringLiteral("诊所"));
    EXPECT_EQ(w.DBGridEh3->RowCount(), 1);
    QTest::mouseClick(w.TypeButton, Qt::LeftButton);
    // The top item is fetched anew and not taken from the earlier pointer, which would dangle if
    // opening the tree had filled it again.
    w.RzTreeView1->setCurrentItem(w.RzTreeView1->topLevelItem(0));
    click(&w, "Button15");
    EXPECT_EQ(w.AdvEditBtn2->text(), QStringLiteral("所有客户"));
    EXPECT_EQ(w.DBGridEh3->RowCount(), 2);
    w.close();
}

TEST_F(SmsScreenTest, ClearingTheRecordsNeedsTheRightAndTakesEveryRow)
{
    // One row is long past and one is from now, so the list for today shows one while the table
    // holds two. That difference lets the end of the test tell clearing the table from clearing
    // the list.
    exec(QStringLiteral("insert into SMS_Record(Date_Time,Tel,nr,zt,U_Name,sl,bz) values "
                        "('2001-01-01 08:00:00','1','旧','发送完成！','admin',1,'自定义发送'),"
                        "(to_char(now(),'YYYY-MM-DD HH24:MI:SS'),'2','新','发送完成！','admin',1,'自定义发送')"));
    CurrentUserName = QStringLiteral("clerk");
    // Sixteen flags are on and the seventeenth is off, so a refusal can come only from that last
    // position. The string of seventeen ones further down switches it on.
    UserRights[1] = QString(16, QLatin1Char('1')) + QLatin1Char('0');
    TF_SMS w;
    show(w);
    w.PageControl1->setCurrentIndex(4);
    click(&w, "Button13");
    EXPECT_EQ(w.DBGridEh2->RowCount(), 1) << "today only";
    {
        ModalScript script;
        // Without the right, the click opens F_Popedom, and rejecting it leaves the records alone.
        // That pending() is 0 afterwards proves the dialog really came up.
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
        click(&w, "Button17");
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(records(), 2);
    UserRights[1] = QString(17, QLatin1Char('1'));
    {
        MsgBoxScript boxes;
        // The second answer is queued on the same script after the first click, so both questions
        // end up in texts() and are compared as two equal strings.
        boxes.answer(QMessageBox::No);
        click(&w, "Button17");
        EXPECT_EQ(records(), 2);
        boxes.answer(QMessageBox::Yes);
        click(&w, "Button17");
        EXPECT_EQ(boxes.texts(), QStringList(2, SmsCenter::kClearQuestion));
    }
    // Both rows are gone although the grid showed only one: the clearing does not stop at the
    // chosen period.
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(w.DBGridEh2->RowCount(), 0);
}

// The record page's period menu has no "昨天"; its export reports "导出成功！".
TEST_F(SmsScreenTest, TheRecordPageOffersItsPeriodsAndExportsItsRows)
{
    exec(QStringLiteral("insert into SMS_Record(Date_Time,Tel,nr,zt,U_Name,sl,bz) values "
                        "('2001-01-01 08:00:00','13800000001','旧','发送完成！','admin',1,'自定义发送')"));
    TF_SMS w;
    show(w);
    w.PageControl1->setCurrentIndex(4);
    QStringList items;
    for (QAction* a : w.PeriodButton->menu()->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"今天", "本周", "本月", "本年", "所有"}));
    w.PeriodButton->menu()->actions().last()->trigger(); // 所有
    // Choosing "所有" moves the start date back to 2000-01-01, which is early enough to bring in the
    // row from 2001.
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2000, 1, 1));
    ASSERT_EQ(w.DBGridEh2->RowCount(), 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("短信.xlsx"));
    ModalScript modal;
    // The handler is registered before the click, under the dialog's object name. It captures the
    // file name by reference, so that variable has to outlive the export.
    modal.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
        qobject_cast<QFileDialog*>(d)->selectFile(file);
        static_cast<QDialog*>(d)->accept();
    });
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    click(&w, "Button14");
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出成功！")});
}

TEST_F(SmsScreenTest, TemplateBoxesRefuseCharactersAndSelectThem)
{
    TF_SMS w;
    show(w);
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    // The same text goes into two template boxes. Memo1 refuses it and selects the first bracket,
    // while Memo9 saves it, so the character rule depends on the box.
    w.Memo1->setPlainText(QStringLiteral("祝您[生日]快乐"));
    click(&w, "SaveButton1");
    EXPECT_EQ(w.Memo1->textCursor().selectedText(), QStringLiteral("["));
    EXPECT_TRUE(w.Memo1->hasFocus());
    w.Memo9->setPlainText(QStringLiteral("祝您[生日]快乐"));
    click(&w, "SaveButton4");
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("短信内容中存在非法字符“[”，请修改后再保存！"),
                                          QStringLiteral("保存成功！")}));
    EXPECT_EQ(scalar(QStringLiteral("select khxf_nr from SMS_SYS")).toString(), QStringLiteral("祝您[生日]快乐"));
    click(&w, "ClearButton4");
    EXPECT_TRUE(w.Memo9->toPlainText().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select khxf_nr from SMS_SYS")).toString(), QStringLiteral("祝您[生日]快乐"))
        << "清空 empties the box only";
}

TEST_F(SmsScreenTest, TheImportDialogsBuildTheNumberList)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("n.txt"));
    {
        // The inner block closes the file, which flushes it to disk before the dialog opens it for
        // reading.
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("13800000001,13800000002|13800000003\n");
    }
    TF_SMS_Txt t;
    ASSERT_TRUE(t.LoadFile(txt));
    // Before a separator is chosen the text is split by line, so the single line counts as one
    // number. Splitting at commas leaves the bar inside the second entry, and splitting at bars
    // leaves the comma inside the first.
    EXPECT_EQ(t.Label1->text(), QStringLiteral("共有1个电话"));
    click(&t, "RadioButton2");
    EXPECT_EQ(t.Numbers(), QStringLiteral("13800000001\n13800000002|13800000003"));
    t.RadioButton5->setChecked(true);
    t.Edit1->setText(QStringLiteral("|"));
    // Setting the text from code does not emit editingFinished in Qt, so the signal is sent by
    // hand to stand for the operator leaving the box.
    emit t.Edit1->editingFinished();
    EXPECT_EQ(t.Numbers(), QStringLiteral("13800000001,13800000002\n13800000003"));
    EXPECT_EQ(t.Label1->text(), QStringLiteral("共有2个电话"));

    const QString csv = dir.filePath(QStringLiteral("n.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Reading a column stops at its first empty cell. Column 1 gives two numbers, column 2
        // gives none although its later rows are filled, and column 3 gives all three values,
        // letters included.
        f.write("13800000001,,x\n13800000002,13800000022,y\n,13800000033,z\n");
    }
    TF_SMS_Excel e;
    ASSERT_TRUE(e.LoadFile(csv));
    EXPECT_EQ(e.Numbers(), QStringLiteral("13800000001\n13800000002"));
    e.Edit1->setText(QStringLiteral("2"));
    EXPECT_EQ(e.Numbers(), QString()) << "the first cell is empty";
    e.Edit1->setText(QStringLiteral("3"));
    EXPECT_EQ(e.Numbers(), QStringLiteral("x\ny\nz"));

    // On OK the screen's number box takes the list.
    TF_SMS w;
    w.ReplaceNumbers(e.Numbers());
    // The label counts lines, not valid numbers: x, y and z make three.
    EXPECT_EQ(w.Label12->text(), QStringLiteral("共有3个电话"));
}

TEST_F(SmsScreenTest, AnotherScreenHandsItsNumbersThroughTheRegistry)
{
    // This has to come before the registration: with no window registered, the hand-over reports
    // false.
    EXPECT_FALSE(OpenSmsWithNumbers({QStringLiteral("13800000001")}));
    Nav::RegisterMembersWindows();
    ASSERT_TRUE(Nav::IsWindowRegistered(QStringLiteral("TF_SMS")));
    // The list query is opened by hand so that the last check has something to find closed.
    DM->ADOsms1->SQL.Add(QStringLiteral("select 1"));
    DM->ADOsms1->Open();
    QString numbers;
    int page = -1;
    ModalScript script;
    // The window is registered as TF_SMS but matched here by its object name F_SMS. Its contents
    // are copied out inside the handler, while the window is certain to exist.
    script.on(QStringLiteral("F_SMS"), [&](QWidget* w) {
        numbers = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo5"))->toPlainText();
        page = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex();
        static_cast<QDialog*>(w)->reject();
    });
    // Spaces are trimmed and the empty entry is dropped, but the short 8888 goes through.
    EXPECT_TRUE(OpenSmsWithNumbers({QStringLiteral(" 13800000001 "), QString(), QStringLiteral("8888")}));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(numbers, QStringLiteral("13800000001\n8888")) << "not checked here";
    EXPECT_EQ(page, 3);
    EXPECT_FALSE(DM->ADOsms1->Active());
}

TEST_F(SmsScreenTest, PasswordDialogClosesAfterAskingTheGateway)
{
    loginGateway();
    TF_SMS_Pass d;
    show(d);
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    // The wrong old password comes first: the dialog has to stay open with the focus back on that
    // box. The two new entries are not typed again for the second try, so they must survive the
    // refusal.
    typeText(d.Edit1, QStringLiteral("pwX"));
    typeText(d.Edit2, QStringLiteral("n1"));
    typeText(d.Edit3, QStringLiteral("n1"));
    d.Edit3->setFocus();
    QTest::keyClick(d.Edit3, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.Edit1->hasFocus());
    d.Edit1->clear();
    typeText(d.Edit1, QStringLiteral("pw1"));
    click(&d, "Button1");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("原始密码不能正确，请重新输入！"),
                                          QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！")}));
    // The password held in memory has to follow the change, since a login with the box left empty
    // relies on the stored one.
    EXPECT_EQ(SmsPassword, QStringLiteral("n1"));
}

TEST_F(SmsScreenTest, AMemberTopUpSmsWithAndWithoutTheDialog)
{
    loginGateway();
    // Four different amounts make a mix-up visible: the template uses only the payment of 100 and
    // the balance after it, 110, and both are written with two decimals.
    const AutoSms::Values values =
        AutoSms::TopUpValues(QStringLiteral("M1"), QStringLiteral("张三"), Currency::FromString("100"),
                             Currency::FromString("10"), Currency::FromString("5"), Currency::FromString("110"),
                             QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
    AutomaticSms sms{QStringLiteral("会员信息"), QStringLiteral("会员卡号："), QStringLiteral("M1"), QStringLiteral("会员姓名："),
                     QStringLiteral("张三"), QStringLiteral("13800000001"),
                     AutoSms::FillTemplate(QStringLiteral("<会员姓名>交费<交费金额>元，余额<卡内余额>元"), values),
                     QStringLiteral("会员交费")};
    EXPECT_EQ(sms.text, QStringLiteral("张三交费100.00元，余额110.00元"));

    ShowSmsDialog = false;
    gateway.forceCode(QStringLiteral("send"), 7020);
    auto o = SendAutomaticSms(sms);
    // The result is tested before it is read, because it may be empty. A failed send still gives a
    // result, one whose sent flag is false.
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->sent);
    EXPECT_EQ(scalar(QStringLiteral("select zt from SMS_Record")).toString(), QStringLiteral("余额不足！"))
        << "a failed send is recorded";

    gateway.forceCode(QStringLiteral("send"), -999);
    // With this switch on, the message waits in F_Send_SMS until Button1 is clicked; with it off,
    // as above, it goes out without a window.
    ShowSmsDialog = true;
    ModalScript script;
    script.on(QStringLiteral("F_Send_SMS"), [](QWidget* d) { click(d, "Button1"); });
    o = SendAutomaticSms(sms);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->sent);
    // One row comes from the failed send and one from the dialog. The newest must carry the reason
    // and the member's name passed in with the message.
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select bz from SMS_Record order by id desc limit 1")).toString(),
              QStringLiteral("会员交费"));
    EXPECT_EQ(scalar(QStringLiteral("select M_Name from SMS_Record order by id desc limit 1")).toString(),
              QStringLiteral("张三"));
}

} // namespace
