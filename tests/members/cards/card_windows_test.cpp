// The member card windows driven by an operator: the settings box (from the menu and on the member
// window's card page) with its checks and its right, and F12 reading a simulated card into the member
// search and the add dialog.

#include "appkit/WindowRegistry.h"
#include "core/cards/CardSettings.h"
#include "core/util/Cipher.h"
#include "members/MemberPages.h"
#include "members/MembersWindows.h"
#include "members/TF_Member.h"
#include "members/TF_MemberBasic.h"
#include "members/cards/TF_ic.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/cards/SimulatedCardReader.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"
#include "tests/members/MemberFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace yytest;
using namespace cards;

namespace {

// Puts a simulated reader in place of the current one for the length of a test, so that F12 can be
// driven without hardware and the calls it makes can be counted.
class CardWindowTest : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        auto owned = std::make_unique<SimulatedCardReader>();
        // The raw pointer is taken before ownership moves away, since owned is null afterwards.
        // Tests set the card and read the call list through it.
        reader = owned.get();
        m_previous = SetCurrentReader(std::move(owned));
    }
    void TearDown() override
    {
        // The simulated reader goes when the previous one is put back, so the reader pointer must
        // not be used after this. It happens before the base teardown, the reverse of SetUp.
        SetCurrentReader(std::move(m_previous));
        MemberFixture::TearDown();
    }
    static void show(QWidget& w)
    {
        w.resize(1000, 600);
        w.show();
        // A widget reports focus only inside the active window, so the hasFocus checks depend on
        // this.
        QApplication::setActiveWindow(&w);
    }
    // The section holds the password enciphered, so a plain one must go through
    // EncipherCardPassword first. Windows pick up the setting when built after this call.
    static void enableReading(int kind, const QString& password = {})
    {
        ASSERT_TRUE(WriteCardReaderSection(true, kind, 0, EncipherCardPassword(password)));
    }
    // Builds a new IniFile on each call, so no object is kept across a save that changes the file.
    QString ini(const char* key) const
    {
        return IniFile(AppHome::FilePath(QStringLiteral("Sys_Setup.ini"))).ReadString(QStringLiteral("IC"), QLatin1String(key));
    }
    SimulatedCardReader* reader = nullptr;

private:
    std::unique_ptr<CardReader> m_previous;
};

TEST_F(CardWindowTest, SettingsBoxChecksAndSaves)
{
    // The box takes its first values from this section: port 2 shows as COM3. The Sys_Setup table
    // is left alone, which is why IC_LX can still be checked for 0 below.
    ASSERT_TRUE(WriteCardReaderSection(true, CardM1, 2, EncipherCardPassword(QStringLiteral("A1A2A3A4A5A6"))));
    TF_ic box;
    show(box);
    EXPECT_EQ(box.windowTitle(), "会员IC卡设置");
    EXPECT_TRUE(box.EnabledBox->isChecked());
    EXPECT_EQ(box.KindBox->currentText(), "M1卡");
    EXPECT_EQ(box.PortBox->currentText(), "COM3");
    EXPECT_EQ(box.PasswordEdit->text(), "A1A2A3A4A5A6");
    EXPECT_EQ(box.PasswordEdit->echoMode(), QLineEdit::Password);
    // The hint follows a change of the kind only.
    EXPECT_EQ(box.HintLabel->text(), "原始密码为：FFFFFF，长度必须是6位。");
    // The box opened on index 1, so this is a real change. Setting the index a combo box already
    // has emits no change signal, and the twelve-character hint shows up only after going away and
    // coming back.
    box.KindBox->setCurrentIndex(0);
    EXPECT_EQ(box.HintLabel->text(), "原始密码为：FFFFFF，长度必须是6位。");
    box.KindBox->setCurrentIndex(1);
    EXPECT_EQ(box.HintLabel->text(), "原始密码为：FFFFFFFFFFFF，长度必须是12位。");

    // Five characters are tried against six, then six against twelve. The last row is two blanks:
    // it gets the message for an empty password, not the one for a wrong length, so blanks count
    // as empty and that test comes first.
    const struct {
        bool enabled;
        int kind;
        const char* password;
        const char* message;
    } cases[] = {
        {true, 0, "12345", "IC卡密码必须是6位，请重新输入！"},
        {true, 1, "123456", "IC卡密码必须是12位，请重新输入！"},
        {true, 0, "  ", "IC卡密码不能为空，请重新输入！"},
    };
    for (const auto& c : cases) {
        box.EnabledBox->setChecked(c.enabled);
        box.KindBox->setCurrentIndex(c.kind);
        box.PasswordEdit->setText(QString::fromUtf8(c.password));
        // Focus is moved off the password box first, so finding it there afterwards proves that
        // the refusal put it back.
        box.SaveButton->setFocus();
        MsgBoxScript script;
        // The answer must be queued before the click, because the message box is modal and the
        // click does not return until it is closed.
        script.answer(QMessageBox::Ok);
        click(&box, "ICSave");
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(box.PasswordEdit->hasFocus());
        EXPECT_EQ(scalar("select IC_LX from Sys_Setup").toInt(), 0) << "nothing saved";
    }
    // Not ticked: the same five characters are saved.
    box.EnabledBox->setChecked(false);
    box.KindBox->setCurrentIndex(0);
    box.PortBox->setCurrentIndex(3);
    box.PasswordEdit->setText(QStringLiteral("12345"));
    {
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(&box, "ICSave");
        EXPECT_EQ(script.texts(), QStringList{"保存完成！"});
    }
    // One save reaches both the table and the ini file. The table's password has to be deciphered
    // to compare it, while ReadCardSettings hands it back in plain form.
    EXPECT_EQ(scalar("select IC from Sys_Setup").toInt(), 0);
    EXPECT_EQ(scalar("select IC_DK from Sys_Setup").toInt(), 3);
    EXPECT_EQ(DecryptStr(scalar("select IC_MM from Sys_Setup").toString()), "12345");
    EXPECT_EQ(ini("ICdk"), "3");
    EXPECT_EQ(ReadCardSettings().password, "12345");
    // "退出" closes.
    click(&box, "ICExit");
    EXPECT_FALSE(box.isVisible());
}

TEST_F(CardWindowTest, SavingNeedsTheParametersRight)
{
    // The fixture signs in as admin, so the user is switched before a right is withheld.
    CurrentUserName = QStringLiteral("张三");
    // Eighteen rights are granted and then index 17 alone is taken away, so the refusal can come
    // from that one right and no other.
    UserRights[1] = QString(18, QLatin1Char('1'));
    UserRights[1][17] = QLatin1Char('0');
    TF_ic box;
    show(box);
    box.EnabledBox->setChecked(true);
    box.PasswordEdit->setText(QStringLiteral("123456"));
    ModalScript script;
    script.on(QStringLiteral("F_Popedom"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    click(&box, "ICSave");
    EXPECT_EQ(script.seen(), QStringList{"F_Popedom"});
    EXPECT_EQ(scalar("select IC from Sys_Setup").toInt(), 0);
    // An empty value, not 0, shows that the key was not written at all.
    EXPECT_EQ(ini("ICzt"), "");
}

TEST_F(CardWindowTest, MemberWindowCarriesTheSettingsOnItsCardPageAndTheMenuOpensThemModal)
{
    // The registry is one shared instance, so it is emptied before and after to keep registrations
    // from leaking between tests.
    Nav::WindowRegistry::Instance().Clear();
    Nav::RegisterMembersWindows();
    const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_ic"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->docked);
    // r came out of the registry, so it is not used past this Clear.
    Nav::WindowRegistry::Instance().Clear();

    TF_Member w;
    show(w);
    EXPECT_TRUE(w.PageControl1->isTabEnabled(5));
    EXPECT_EQ(w.PageControl1->tabText(5), "会员IC卡设置");
    ASSERT_TRUE(w.CardSettings);
    EXPECT_TRUE(w.PageControl1->widget(5)->isAncestorOf(w.CardSettings));
    // Page 5 is not the current page yet, so isVisible would be false for anything on it and prove
    // nothing; isVisibleTo asks whether the button itself has been hidden.
    EXPECT_FALSE(w.CardSettings->ExitButton->isVisibleTo(&w));
    w.PageControl1->setCurrentIndex(5);
    EXPECT_TRUE(w.CardSettings->isVisible());
    // The status line names F12 only while reading is on.
    EXPECT_FALSE(w.StatusText().contains(QStringLiteral("F12")));
    enableReading(Card4442);
    // A second window is built because the setting was written after the first one opened.
    TF_Member on;
    EXPECT_EQ(on.StatusText(),
              "  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印  F12-读IC卡 Esc-退出");
}

TEST_F(CardWindowTest, F12ReadsACardIntoTheMemberSearch)
{
    saveOk(Member("00001", QStringLiteral("张三")));
    saveOk(Member("88001234", QStringLiteral("李四")));
    {
        // Reading off: F12 does nothing, no reader is opened.
        TF_Member w;
        show(w);
        // Eight digits and eight 0xFF bytes make sixteen bytes; the padding must not reach the
        // search text.
        reader->card = SimulatedCard::Contactless(1, QByteArray("88001234") + QByteArray(8, char(0xFF)));
        w.Edit1->setFocus();
        QTest::keyClick(w.Edit1, Qt::Key_F12);
        EXPECT_TRUE(reader->calls.isEmpty());
        EXPECT_EQ(w.Edit1->text(), "");
    }
    enableReading(CardM1);
    TF_Member w;
    show(w);
    EXPECT_EQ(w.Query.RecordCount(), 2);
    // The key goes to the grid, not to the search box, so the window has to catch F12 wherever the
    // focus is on this page.
    QTest::keyClick(w.Grid->View(), Qt::Key_F12);
    EXPECT_EQ(w.Edit1->text(), "88001234");
    // The number is left selected, so the next typing replaces it.
    EXPECT_EQ(w.Edit1->selectedText(), "88001234");
    EXPECT_EQ(w.Query.RecordCount(), 1);
    EXPECT_EQ(w.CurrentId(), "88001234");
    // A failed read tells why and leaves the search as it was.
    reader->card.reset();
    w.Edit1->setText(QStringLiteral("张"));
    MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    QTest::keyClick(w.Edit1, Qt::Key_F12);
    EXPECT_EQ(script.texts(), QStringList{"没有发现IC卡或读卡器关闭！"});
    EXPECT_EQ(w.Edit1->text(), "张");
    EXPECT_EQ(w.Query.RecordCount(), 1);
    // The two journal pages read the card into their own search box and query.
    reader->card = SimulatedCard::Contactless(1, QByteArray("88001234") + QByteArray(8, char(0xFF)));
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        MemberJournal* journal = page == 1 ? w.TopUpJournal : w.PointsJournal;
        w.PageControl1->setCurrentIndex(page);
        // Another text is put in first, so the card number is seen to replace it and not to be
        // added to it.
        journal->SearchBox()->setText(QStringLiteral("王"));
        EXPECT_FALSE(journal->HasRun());
        journal->Grid->View()->setFocus();
        QTest::keyClick(journal->Grid->View(), Qt::Key_F12);
        EXPECT_EQ(journal->SearchBox()->text(), "88001234");
        EXPECT_TRUE(journal->HasRun());
        EXPECT_EQ(w.Edit1->text(), "张") << "the list's search stays";
    }
    // Other pages have no search box of their own for it.
    reader->calls.clear();
    w.PageControl1->setCurrentIndex(3);
    QTest::keyClick(w.PageControl1->currentWidget(), Qt::Key_F12);
    EXPECT_TRUE(reader->calls.isEmpty());
}

TEST_F(CardWindowTest, F12InTheAddDialogFillsTheNumberAndMovesToTheName)
{
    enableReading(Card4442, QStringLiteral("A1B2C3"));
    // The card's code is the same three bytes as the password saved in hex above, so verification
    // succeeds and the number can be read. The call list then shows which code was presented.
    reader->card = SimulatedCard::Contact("M-0042", QByteArray::fromHex("A1B2C3"));
    TF_MemberBasic d;
    show(d);
    d.Edit1->setFocus();
    QTest::keyClick(d.Edit1, Qt::Key_F12);
    EXPECT_EQ(d.Edit1->text(), "M-0042");
    EXPECT_TRUE(d.Edit2->hasFocus());
    EXPECT_TRUE(reader->calls.contains("Verify4442 A1B2C3"));
    // Editing: the number is fixed, F12 reads nothing.
    saveOk(Member("00007"));
    TF_MemberBasic edit;
    ASSERT_TRUE(edit.EditMember(QStringLiteral("00007")));
    show(edit);
    // The add dialog's read is still in the call list, so it is cleared before checking that
    // editing adds none.
    reader->calls.clear();
    QTest::keyClick(edit.Edit1, Qt::Key_F12);
    EXPECT_TRUE(reader->calls.isEmpty());
    EXPECT_EQ(edit.Edit1->text(), "00007");
}

} // namespace
