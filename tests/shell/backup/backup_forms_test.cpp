// The backup dialog, the exit prompt and the restore dialog, driven as an operator would.

#include "core/backup/BackupSettings.h"
#include "core/backup/PackedBackupFile.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "shell/backup/ProgramBackup.h"
#include "shell/backup/TF_AutoBf.h"
#include "shell/backup/TF_Bf.h"
#include "shell/backup/TF_Restore.h"
#include "tests/core/backup/BackupFixture.h"
#include "tests/harness/FakeSmtpServer.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using yytest::FakeSmtpServer;
using yytest::MsgBoxScript;
using yytest::child;
using yytest::click;
using yytest::type;

namespace {

class BackupForms : public yytest::BackupDbTest {
protected:
    // The home path has to be set before FilePath is asked for the ini, so that the settings land
    // in the test's own folder. The folders "manual" and "auto" are created here; BackupByHand
    // counts on "missing" not being there.
    void SetUp() override
    {
        BackupDbTest::SetUp();
        ASSERT_TRUE(AppHome::SetPath(path(QStringLiteral("home"))));
        ini = std::make_unique<IniFile>(AppHome::FilePath(AppHome::SysSetupIni));
        QDir().mkpath(path(QStringLiteral("manual")));
        QDir().mkpath(path(QStringLiteral("auto")));
    }

    // The target is handed over as a function, so targetGone is read each time a dialog asks and
    // not when env() is called. The lambdas keep a pointer to the fixture, so the environment must
    // not outlive the test. SetUp must have run, because the ini's file name is taken here.
    BackupEnvironment env()
    {
        BackupEnvironment e;
        const BackupTarget t = target();
        e.target = [this, t] {
            BackupTarget x = t;
            if (targetGone) x.database += QStringLiteral("_gone");
            return x;
        };
        e.hooks = hooks();
        e.writeUseLog = [this](const QString& line) { log << line; };
        e.settingsFile = ini->FileName();
        return e;
    }

    // Gives the ini and the test server the same login, so a mail goes through until a test calls
    // setLogin with something else. The password goes in through WriteMailPassword because the ini
    // does not hold it as plain text. MailAfter and the recipients are left to the caller.
    void mailSettings()
    {
        using namespace BackupKeys;
        ini->WriteString(Section, MailHost, QStringLiteral("127.0.0.1"));
        ini->WriteBool(Section, MailPlainRelay, true); // the test server speaks no TLS
        ini->WriteInteger(Section, MailPort, smtp.port());
        ini->WriteString(Section, MailUser, QStringLiteral("shop@mail.test"));
        QString error;
        ASSERT_TRUE(WriteMailPassword(*ini, QStringLiteral("mail-pw"), &error));
        smtp.setLogin(QStringLiteral("shop@mail.test"), QStringLiteral("mail-pw"));
    }

    // Returns bare file names, sorted by name. The pattern must match to the end of the name, so a
    // packed "x.Dat.zipx" is not listed, and a folder that does not exist gives an empty list.
    QStringList datFiles(const QString& folder) const
    {
        return QDir(path(folder)).entryList({QStringLiteral("*.Dat")}, QDir::Files);
    }

    // Created in SetUp, since the file's place is known only once the home folder is set.
    std::unique_ptr<IniFile> ini;
    FakeSmtpServer smtp;
    // Receives what the dialogs pass to writeUseLog. The restore tests read an empty list as "no
    // restore was recorded".
    QStringList log;
    bool targetGone = false;
};

TEST_F(BackupForms, BackupDialogShowsAndSavesTheSettings)
{
    using namespace BackupKeys;
    // PromptAtExit and MailAfter are left unwritten on purpose: the checks on CheckBox2 and
    // CheckBox3 below show that a missing switch counts as off.
    ini->WriteBool(Section, AutoBackup, true);
    ini->WriteString(Section, AutoFolder, path(QStringLiteral("auto")));
    ini->WriteInteger(Section, Hours, 5);
    ini->WriteString(Section, Recipients, QStringLiteral("boss@mail.test"));
    mailSettings();

    TF_Bf dlg(env());
    dlg.show();
    EXPECT_TRUE(child<QCheckBox>(dlg, "CheckBox1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dlg, "CheckBox2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dlg, "CheckBox3")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(dlg, "AdvEdit1")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(dlg, "AdvEdit2")->text(), path(QStringLiteral("auto")));
    EXPECT_EQ(child<QLineEdit>(dlg, "AdvEdit3")->text(), QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(dlg, "AdvEdit8")->text(), QStringLiteral("boss@mail.test"));
    EXPECT_EQ(child<QLineEdit>(dlg, "MailUser")->text(), QStringLiteral("shop@mail.test"));
    EXPECT_TRUE(child<QLineEdit>(dlg, "MailPassword")->text().isEmpty()); // never shown

    // The exit prompt switch is written at once.
    click(dlg, "CheckBox2");
    EXPECT_TRUE(ini->ReadBool(Section, PromptAtExit));

    // Recipients are written only while mailing is on.
    type(dlg, "AdvEdit3", QStringLiteral("12x"));
    type(dlg, "AdvEdit8", QStringLiteral("other@mail.test"));
    {
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button3");
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    EXPECT_EQ(ini->ReadInteger(Section, Hours), 12);
    EXPECT_EQ(ini->ReadString(Section, Recipients), QStringLiteral("boss@mail.test"));
    // The address typed before the first save is still in its box, so turning mailing on and
    // saving again is enough to store it.
    click(dlg, "CheckBox3");
    type(dlg, "MailPassword", QStringLiteral("new secret"));
    {
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button3");
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    EXPECT_TRUE(ini->ReadBool(Section, MailAfter));
    EXPECT_EQ(ini->ReadString(Section, Recipients), QStringLiteral("other@mail.test"));
    // The stored form must not show the password, yet ReadMailPassword has to get it back in full
    // because the mail server needs the plain text. A one-way hash would fail the second check.
    const QString stored = ini->ReadString(Section, MailPassword);
    EXPECT_FALSE(stored.contains(QStringLiteral("secret")));
    QString plain, error;
    ASSERT_TRUE(ReadMailPassword(*ini, &plain, &error));
    EXPECT_EQ(plain, QStringLiteral("new secret"));
    EXPECT_TRUE(child<QLineEdit>(dlg, "MailPassword")->text().isEmpty());
}

// Each row spoils one field and expects a single message and a file that has not changed at all.
// Validation therefore has to finish before the first value is written: a dialog that saved field
// by field would leave the valid 7 hours behind in the rows where another field is wrong.
TEST_F(BackupForms, BackupDialogRefusesBadSettingsAndKeepsTheFile)
{
    using namespace BackupKeys;
    // mailOn and autoOn are the stored switches the dialog starts with; the recipient rows need
    // mailing on and the folder row needs automatic backup on. The message is compared as a
    // prefix, so the dialog may add details after it.
    struct Case {
        const char* name;
        const char* field;
        QString text;
        bool mailOn;
        bool autoOn;
        const char* message;
    };
    const Case cases[] = {
        {"bad recipient", "AdvEdit8", QStringLiteral("boss@mail.test; 老板邮箱"), true, false,
         "接收邮箱地址不正确：老板邮箱"},
        {"no recipient", "AdvEdit8", QStringLiteral(" ; "), true, false, "请输入接收邮箱地址！"},
        {"host with a path", "MailHost", QStringLiteral("smtp.x.cn/evil"), false, false, "邮件服务器地址不正确"},
        {"sender not an address", "MailUser", QStringLiteral("shop"), false, false, "发件邮箱地址不正确"},
        {"automatic backup without a folder", "AdvEdit2", QStringLiteral("  "), false, true, "请选择自动备份的路径！"},
        {"no hours", "AdvEdit3", QString(), false, false, "请输入有效的数值！"},
        {"no port", "MailPort", QString(), false, false, "请输入有效的数值！"},
        {"port 0", "MailPort", QStringLiteral("0"), false, false, "端口必须在1到65535之间！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ini->WriteString(Section, Hours, QStringLiteral("3"));
        ini->WriteBool(Section, MailAfter, c.mailOn);
        ini->WriteBool(Section, AutoBackup, c.autoOn);
        const QString before = QString::fromUtf8([&] {
            QFile f(ini->FileName());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
        TF_Bf dlg(env());
        dlg.show();
        // A good value goes in first, so that a partial save would show as 7 instead of 3. In the
        // "no hours" row the next line types over this same box and leaves it empty.
        type(dlg, "AdvEdit3", QStringLiteral("7"));
        type(dlg, c.field, c.text);
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button3");
        // Stops the test here if no box came up, because the next line reads the first text by
        // index.
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_TRUE(script.texts()[0].startsWith(QString::fromUtf8(c.message))) << qPrintable(script.texts()[0]);
        EXPECT_EQ(ini->ReadInteger(Section, Hours), 3);
        QFile f(ini->FileName());
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(QString::fromUtf8(f.readAll()), before);
    }
}

// A thousand hours typed with a group separator: the box shows the figure that is stored.
TEST_F(BackupForms, HoursTypedWithAGroupSeparatorAreStoredAsShown)
{
    using namespace BackupKeys;
    TF_Bf dlg(env());
    dlg.show();
    // The separator has to be removed, not treated as the end of the number: reading "1,000" up to
    // the comma would store 1. The same dialog serves all three rounds, so saving must leave it
    // usable.
    for (const QString& typed : {QStringLiteral("1,000"), QStringLiteral("1 000"), QStringLiteral("1，000")}) {
        SCOPED_TRACE(typed.toStdString());
        type(dlg, "AdvEdit3", typed);
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button3");
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功！")});
        EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("AdvEdit3"))->text(), QStringLiteral("1000"));
        EXPECT_EQ(ini->ReadInteger(Section, Hours), 1000);
    }
}

// Tries no folder, then a folder that does not exist, then a good one. Only the last run may close
// the dialog as accepted; the first two each end in one message.
TEST_F(BackupForms, BackupByHand)
{
    TF_Bf dlg(env());
    dlg.show();
    {
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button1");
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择备份的路径！")});
    }
    type(dlg, "AdvEdit1", path(QStringLiteral("missing")));
    {
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button1");
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_TRUE(script.texts()[0].contains(QStringLiteral("备份路径不存在")));
        EXPECT_TRUE(dlg.isVisible()); // the dialog stays
    }
    // Takes the place of the folder picker, so no real picker opens and waits for a user. The
    // returned path goes into AdvEdit1.
    dlg.ChooseFolder = [this](QWidget*, const QString& caption, const QString&) {
        EXPECT_EQ(caption, QStringLiteral("选择备份的路径"));
        return path(QStringLiteral("manual"));
    };
    click(dlg, "SpeedButton1");
    EXPECT_EQ(child<QLineEdit>(dlg, "AdvEdit1")->text(), path(QStringLiteral("manual")));
    {
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button1");
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("备份完成！")});
    }
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const QStringList files = datFiles(QStringLiteral("manual"));
    ASSERT_EQ(files.size(), 1);
    // The name is year, month, day, hour and minute, and the parts after the year may have one
    // digit, as in 2024_3_5_9_7.Dat.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}\\.Dat$"))
                    .match(files[0])
                    .hasMatch());
}

// Button4 saves the settings, makes a backup in the automatic folder and mails a packed copy. The
// operator sees two boxes: first that the settings were saved, then how the sending went.
TEST_F(BackupForms, SaveAndTestSendReportsWhatTheServerSaid)
{
    using namespace BackupKeys;
    mailSettings();
    ini->WriteBool(Section, MailAfter, true);
    ini->WriteString(Section, Recipients, QStringLiteral("boss@mail.test"));
    ini->WriteString(Section, AutoFolder, path(QStringLiteral("auto")));

    // sessions is the running total of the one server shared by all rows, not a count per row, so
    // the order of the rows matters. The good mail makes 1 and the refused login 2; the row with
    // the server down and the row with the failed backup never reach the server and leave it at 2.
    struct Case {
        const char* name;
        bool gone;
        QString serverPassword;
        QString second;
        int sessions;
        bool serverDown = false;
    };
    // A port nobody listens on: the mail server is down.
    QTcpServer closed;
    // Listening without naming a port lets the system pick a free one. Once the socket is closed,
    // the number is known but a connection to it is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 downPort = closed.serverPort();
    closed.close();
    const Case cases[] = {
        {"sent", false, QStringLiteral("mail-pw"), QStringLiteral("邮件已经发送，请稍后查看邮箱！"), 1},
        {"login refused", false, QStringLiteral("changed"),
         QStringLiteral("邮件发送失败：邮件服务器拒绝登录，请检查发件邮箱的账号和密码（服务器答复代码 535）"), 2},
        {"mail server down", false, QStringLiteral("mail-pw"),
         QStringLiteral("邮件发送失败：连接不上邮件服务器 127.0.0.1 的端口 %1").arg(downPort), 2, true},
        {"backup failed", true, QStringLiteral("mail-pw"), QStringLiteral("备份数据库失败！"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be written before the dialog is made, because Button4 saves what the dialog's
        // boxes hold.
        ini->WriteInteger(Section, MailPort, c.serverDown ? downPort : smtp.port());
        targetGone = c.gone;
        smtp.setLogin(QStringLiteral("shop@mail.test"), c.serverPassword);
        TF_Bf dlg(env());
        dlg.show();
        MsgBoxScript script;
        script.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
        // Names carry the minute, so the runs before may have left one file or two.
        const QStringList before = datFiles(QStringLiteral("auto"));
        click(dlg, "Button4");
        if (c.gone) {
            EXPECT_EQ(datFiles(QStringLiteral("auto")), before) << "the failed backup leaves no file";
        }
        ASSERT_EQ(script.shown().size(), 2);
        EXPECT_EQ(script.texts()[0], QStringLiteral("保存成功！"));
        EXPECT_TRUE(script.texts()[1].startsWith(c.second)) << qPrintable(script.texts()[1]);
        // The server's answer is passed on to the operator, but the password must not appear in
        // it, whatever went wrong.
        EXPECT_FALSE(script.texts()[1].contains(QStringLiteral("mail-pw")));
        EXPECT_EQ(smtp.sessions().size(), c.sessions);
    }
    // The first session belongs to the "sent" row, the one that logged in with the right password.
    const auto sent = smtp.sessions().value(0);
    EXPECT_TRUE(sent.accepted);
    const auto parts = FakeSmtpServer::parts(sent.data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[1].fileName.endsWith(QStringLiteral(".Dat.zipx")));
    // The packed copy exists only for the mail and is gone afterwards, while the .Dat file stays
    // in the folder.
    EXPECT_TRUE(QDir(path(QStringLiteral("auto"))).entryList({QStringLiteral("*.zipx")}).isEmpty());
    EXPECT_FALSE(datFiles(QStringLiteral("auto")).isEmpty());
}

TEST_F(BackupForms, ExitPromptOffersTheBackupAndCanBeSwitchedOff)
{
    using namespace BackupKeys;
    OfferBackupAtExit(env(), nullptr); // off: nothing is shown
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ini->WriteBool(Section, PromptAtExit, true);
    bool seen = false;
    // OfferBackupAtExit does not return until the prompt is closed, so the clicks have to come
    // from inside its event loop. The zero timer is set first and fires once that loop runs; seen
    // proves that it found the prompt.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TF_AutoBf*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("备份数据"));
        EXPECT_TRUE(child<QCheckBox>(*d, "CheckBox1")->isChecked());
        click(*d, "CheckBox1");
        click(*d, "Button2");
    });
    OfferBackupAtExit(env(), nullptr);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(ini->ReadBool(Section, PromptAtExit));
    // The prompt's own checkbox and CheckBox2 of the backup dialog are two views of one setting,
    // so a dialog opened now must show it off.
    TF_Bf bf(env());
    EXPECT_FALSE(child<QCheckBox>(bf, "CheckBox2")->isChecked());
}

TEST_F(BackupForms, EscClosesEachWindow)
{
    TF_Bf bf(env());
    TF_AutoBf autoBf(env());
    TF_Restore restore(env());
    // The element type is spelled out because the three pointers have different types and a plain
    // braced list could not be deduced.
    for (QDialog* d : std::initializer_list<QDialog*>{&bf, &autoBf, &restore}) {
        SCOPED_TRACE(qPrintable(d->objectName()));
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(datFiles(QStringLiteral("manual")).isEmpty());
}

TEST_F(BackupForms, ExitPromptBacksUpUnderTheChosenName)
{
    TF_AutoBf dlg(env());
    dlg.show();
    QString proposed;
    // Records the proposed name, which comes without an ending, and returns an empty string, which
    // is how the picker reports a cancel.
    dlg.ChooseFile = [&](QWidget*, const QString& p) {
        proposed = p;
        return QString();
    };
    click(dlg, "Button1"); // cancelled: nothing happens
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}$")).match(proposed).hasMatch())
        << qPrintable(proposed);
    EXPECT_TRUE(datFiles(QStringLiteral("manual")).isEmpty());
    EXPECT_TRUE(dlg.isVisible());

    // The chosen name has no ending, so the backup adds one: "期末" becomes "期末.Dat".
    dlg.ChooseFile = [&](QWidget*, const QString&) { return path(QStringLiteral("manual/期末")); };
    MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    click(dlg, "Button1");
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("备份完成！")});
    EXPECT_EQ(datFiles(QStringLiteral("manual")), QStringList{QStringLiteral("期末.Dat")});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // A name typed with its ending keeps it (no "x.Dat.Dat").
    dlg.ChooseFile = [&](QWidget*, const QString&) { return path(QStringLiteral("manual/月末.Dat")); };
    script.answer(QMessageBox::Ok);
    click(dlg, "Button1");
    // The listing is sorted by name and holds both files: 月 (U+6708) comes before 期 (U+671F),
    // although 期末 was made first.
    EXPECT_EQ(datFiles(QStringLiteral("manual")), (QStringList{QStringLiteral("月末.Dat"), QStringLiteral("期末.Dat")}));
}

// Restores a plain and a packed backup of the same data, after trying no file and a broken one.
// Rows are deleted before each restore so the checksum differs from the saved one; only a real
// restore can bring it back to before.
TEST_F(BackupForms, RestoreDialogPutsTheBackupBack)
{
    const QString before = checksum();
    const QString file = path(QStringLiteral("manual/2024_3_5_9_7.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), file, {}, &error)) << qPrintable(error);
    const QString packed = PackBackupFile(file);
    // The upper-case ending checks that a packed file is recognised whatever the case of its name.
    // The plain file stays beside it and is restored too.
    const QString upper = path(QStringLiteral("manual/copy.Dat.ZIPX"));
    ASSERT_TRUE(QFile::rename(packed, upper));
    // Leaves an empty file: it exists and can be chosen, but there is no backup in it to load.
    QFile(path(QStringLiteral("manual/bad.Dat"))).open(QIODevice::WriteOnly);

    {
        TF_Restore dlg(env());
        dlg.show();
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        click(dlg, "Button1");
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择恢复的文件！")});
        EXPECT_TRUE(dlg.isVisible());
    }
    exec("delete from hyczyh where id > 10");
    const QString changed = checksum();
    {
        TF_Restore dlg(env());
        dlg.show();
        dlg.ChooseFile = [&](QWidget*, const QString&) { return path(QStringLiteral("manual/bad.Dat")); };
        click(dlg, "SpeedButton1");
        MsgBoxScript script;
        // The question names the file and what is lost; No (the default) changes nothing.
        script.answer(QMessageBox::No);
        click(dlg, "Button1");
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(script.shown()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(script.shown()[0].defaultButton, QMessageBox::No);
        EXPECT_TRUE(script.texts()[0].contains(QStringLiteral("bad.Dat"))) << qPrintable(script.texts()[0]);
        EXPECT_TRUE(script.texts()[0].contains(QStringLiteral("所有数据都将被备份文件覆盖")));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(checksum(), changed);
        EXPECT_TRUE(log.isEmpty());

        // The script keeps counting from the first question, so after Yes and the failure message
        // there are three boxes and the failure is at index 2.
        script.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        click(dlg, "Button1");
        ASSERT_EQ(script.shown().size(), 3);
        EXPECT_TRUE(script.texts()[2].startsWith(QStringLiteral("恢复数据库失败："))) << qPrintable(script.texts()[2]);
        // Rejected is also the result of a dialog that has not been closed, so this says only that
        // the failed restore was not accepted.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(checksum(), changed);
        EXPECT_TRUE(log.isEmpty());
    }
    for (const QString& name : {file, upper}) {
        SCOPED_TRACE(qPrintable(name));
        // Needed in each round, because the round before has put the rows back.
        exec("delete from hyczyh where id > 10");
        TF_Restore dlg(env());
        dlg.show();
        type(dlg, "AdvEdit1", name);
        MsgBoxScript script;
        script.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        click(dlg, "Button1");
        ASSERT_EQ(script.texts().size(), 2);
        EXPECT_EQ(script.texts()[1], QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！"));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(checksum(), before);
        // The log gathers lines over both rounds, so the newest one is compared; it carries the
        // path as typed.
        EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("恢复数据库。") + name);
    }
    // Restoring copy.Dat.ZIPX unpacks it next to the archive, and the unpacked copy.Dat is kept.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("manual/copy.Dat"))));
}

// The progress window of a restore has "取消": pressed while an archive's statement would run for
// a day, the restore ends at once and says so, the set stays as it was and nothing of the load is left.
TEST_F(BackupForms, TheRestoresCancelButtonCallsItOff)
{
    QString error;
    QByteArray dump;
    {
        const QString fresh = yytest::TestCluster::Instance().CreateDatabase();
        BackupTarget t = target();
        t.database = fresh;
        t.owner = t.server;
        ASSERT_TRUE(DatabaseBackup::Backup(t, path(QStringLiteral("manual/fresh.Dat")), {}, &error)) << qPrintable(error);
        yytest::TestCluster::Instance().DropDatabase(fresh);
        QFile f(path(QStringLiteral("manual/fresh.Dat")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        dump = f.readAll();
    }
    // Swaps one function's statement inside the archive for a sleep of 86400 seconds, that is 24
    // hours. The load then hangs at a known point, and only a cancel can end it within the test's
    // time.
    ASSERT_TRUE(yytest::replaceEntryText(dump, "CREATE FUNCTION public.p_getid", "SELECT pg_sleep(86400);"));
    const QString file = path(QStringLiteral("manual/sleep.Dat"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump);
    }
    exec("delete from hyczyh where id > 10");
    const QString current = checksum();
    // A connection of its own to another database, so the server can be watched while the restore
    // is busy with the test's set.
    QSqlDatabase admin = yytest::TestCluster::Instance().Connect(QStringLiteral("forms_admin"), QStringLiteral("postgres"));
    // Counts the other sessions whose query holds the sleep, leaving out this one, whose bound
    // text would match as well. A failed query gives -1, which neither lets the button be pressed
    // nor passes for "gone" in the wait at the end, where exactly 0 is needed.
    auto sleeping = [&] {
        QSqlQuery q(admin);
        q.prepare(QStringLiteral("select count(*) from pg_stat_activity where strpos(query, :v0) > 0 "
                                 "and pid <> pg_backend_pid()"));
        q.bindValue(QStringLiteral(":v0"), QStringLiteral("SELECT pg_sleep(86400)"));
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };
    {
        TF_Restore dlg(env());
        dlg.show();
        type(dlg, "AdvEdit1", file);
        MsgBoxScript script;
        script.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        // The operator presses "取消" in the progress window once the archive's statement runs.
        bool pressed = false;
        // The click on Button1 returns only when the restore is over, so the cancel has to come
        // from a timer that fires while the restore keeps events running.
        QTimer operatorHand;
        operatorHand.setInterval(100);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (pressed || w->objectName() != QStringLiteral("BackupProgress") || !w->isVisible()) continue;
                auto* cancel = w->findChild<QPushButton*>(QStringLiteral("CancelButton"));
                // Waits until the server is really running the sleep; an earlier press would
                // cancel some step before the load and prove less.
                if (!cancel || sleeping() <= 0) continue;
                QTest::mouseClick(cancel, Qt::LeftButton);
                pressed = true;
            }
        });
        operatorHand.start();
        QElapsedTimer clock;
        clock.start();
        click(dlg, "Button1");
        operatorHand.stop();
        EXPECT_TRUE(pressed);
        EXPECT_LT(clock.elapsed(), 60000);
        ASSERT_EQ(script.texts().size(), 2);
        EXPECT_TRUE(script.texts()[1].startsWith(QStringLiteral("恢复数据库失败：恢复被取消"))) << qPrintable(script.texts()[1]);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // The dialog may return a moment before the server has ended the session, so the check polls
    // for up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sleeping() == 0; }, 10000));
    EXPECT_EQ(checksum(), current);
    EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
    EXPECT_TRUE(log.isEmpty());
    // The handle has to be closed and emptied before the name is removed, or Qt warns that the
    // connection is still in use. The queries in sleeping are local to each call and hold nothing
    // by now.
    admin.close();
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("forms_admin"));
}

} // namespace

namespace {

// The running program's environment: the data module's server and connection, the open set's name.
TEST_F(BackupForms, ProgramEnvironmentRestoresThroughTheDataModule)
{
    const QString before = checksum();
    const QString file = path(QStringLiteral("manual/p.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), file, {}, &error)) << qPrintable(error);
    exec("delete from hyczyh");

    // Constructing the module sets the global DM, which the program's environment works through.
    // Its server and the names below are filled in by hand because no login has taken place.
    TDM dm;
    ASSERT_EQ(DM, &dm);
    dm.Server = target().server;
    // These names are global and outlive the test, so the old values are kept and put back at the
    // end.
    const QString previousName = CurrentDBName;
    const QString previousUser = CurrentUserName;
    CurrentDBName = dbName();
    CurrentUserName = QStringLiteral("店长");

    const BackupEnvironment e = ProgramBackupEnvironment();
    EXPECT_EQ(e.target().database, dbName());
    EXPECT_EQ(e.target().server.port, target().server.port);
    EXPECT_EQ(e.settingsFile, AppHome::FilePath(AppHome::SysSetupIni));
    ASSERT_TRUE(DatabaseBackup::Restore(e.target(), file, e.hooks, {}, &error)) << qPrintable(error);
    EXPECT_TRUE(dm.ADOConnection1.isOpen());
    EXPECT_EQ(checksum(), before);
    // The operator's login mark is held again by the program's connection.
    QSqlDatabase other = secondConnection();
    // pg_locks covers the whole server, hence the filter on the current database. The query's own
    // session is left out, so the one lock found belongs to another connection.
    QSqlQuery q(other);
    ASSERT_TRUE(
        q.exec(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and pid <> pg_backend_pid() "
                              "and database = (select oid from pg_database where datname = current_database())")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // The line goes to the UseLog table under CurrentUserName, so the newest row must join the
    // operator's name and the text.
    e.writeUseLog(QStringLiteral("恢复数据库。x"));
    EXPECT_EQ(scalar("select U_Name || ':' || Content from UseLog order by Date_Time desc limit 1").toString(),
              QStringLiteral("店长:恢复数据库。x"));

    CurrentDBName = previousName;
    CurrentUserName = previousUser;
    // Must happen before dm goes out of scope, because the module ends the helper it finds when it
    // is destroyed.
    RmoHelper = nullptr; // the fixture owns it, not the data module
}

} // namespace

namespace {

// Pictures of the three windows for a look at what the operator sees:
//   YY_SCREENSHOTS=/some/folder ./test_shell_backup --gtest_filter='*Pictures*'
TEST_F(BackupForms, Pictures)
{
    const QString out = qEnvironmentVariable("YY_SCREENSHOTS");
    // Without the variable the test is skipped, so an ordinary run writes no pictures.
    if (out.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOTS not set";
    QDir().mkpath(out);
    TF_Bf bf(env());
    TF_AutoBf autoBf(env());
    TF_Restore restore(env());
    for (QDialog* d : std::initializer_list<QDialog*>{&bf, &autoBf, &restore}) {
        d->show();
        // Gives each window 50 ms of event handling to lay itself out and paint before it is
        // grabbed. The files are named after the object names, so these must differ.
        QTest::qWait(50);
        EXPECT_TRUE(d->grab().save(out + QLatin1Char('/') + d->objectName() + QStringLiteral(".png")));
    }
}

} // namespace
