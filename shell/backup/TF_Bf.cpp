/*
 * Backs up the account set by hand and edits the settings of the automatic, mailed backup. The
 * constructor fills the boxes once from the ini file; after that the boxes and the file may differ
 * until save() has checked the entries and written them in one batch. The exit prompt switch takes
 * a shorter path and is written at the click. The test button has to save first, because
 * SendBackupMail takes the server, account and recipients from the file and not from the boxes.
 */
#include "shell/backup/TF_Bf.h"

#include "appkit/TypedField.h"

#include "core/backup/TEmail.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/mail/SmtpMail.h"
#include "shell/backup/BackupProgressDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Push buttons in a dialog are auto-default in Qt, so Enter typed in a box could press one of
// them. Turning that off keeps Enter from starting a backup or a save.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The parent owns the new box and deletes it with itself, which is why the dialog keeps plain
// pointers to its boxes and has no destructor to free them.
QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// Builds the groups first, fills the boxes from the stored settings and connects the signals last.
// The mail server group sits inside the automatic backup group, so it belongs to what Button3 and
// Button4 save.
TF_Bf::TF_Bf(BackupEnvironment env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("F_Bf"));
    setWindowTitle(QStringLiteral("数据备份"));
    // The system dialog gives an empty string when it is cancelled, and both SpeedButton handlers
    // rely on that to leave their box alone. A replacement has to do the same.
    ChooseFolder = [](QWidget* p, const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(p, caption, start);
    };

    auto* group1 = new QGroupBox(this);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QGridLayout(group1);
    g1->addWidget(
        label(group1, "Label1",
              QStringLiteral("建议用户每天都要做数据库备份。将备份好的文件保存好。\n备份数据库时请不要操作其它功能！")),
        0, 0, 1, 3);
    g1->addWidget(label(group1, "Label2", QStringLiteral("请选择备份的路径：")), 1, 0);
    AdvEdit1 = edit(group1, "AdvEdit1");
    g1->addWidget(AdvEdit1, 1, 1);
    auto* speed1 = button(group1, "SpeedButton1", QStringLiteral("..."));
    speed1->setFixedWidth(32);
    g1->addWidget(speed1, 1, 2);
    CheckBox2 = new QCheckBox(QStringLiteral("软件退出时提示备份"), group1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    g1->addWidget(CheckBox2, 2, 0, 1, 3);
    auto* row1 = new QHBoxLayout;
    row1->addStretch();
    auto* b1 = button(group1, "Button1", QStringLiteral("开始备份"));
    auto* b2 = button(group1, "Button2", QStringLiteral("退出(Esc)"));
    row1->addWidget(b1);
    row1->addWidget(b2);
    g1->addLayout(row1, 3, 0, 1, 3);

    auto* group2 = new QGroupBox(this);
    group2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QGridLayout(group2);
    CheckBox1 = new QCheckBox(QStringLiteral("启用自动备份功能"), group2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    g2->addWidget(CheckBox1, 0, 0, 1, 3);
    g2->addWidget(label(group2, "Label3", QStringLiteral("请选择备份的路径：")), 1, 0);
    AdvEdit2 = edit(group2, "AdvEdit2");
    g2->addWidget(AdvEdit2, 1, 1);
    auto* speed2 = button(group2, "SpeedButton2", QStringLiteral("..."));
    speed2->setFixedWidth(32);
    g2->addWidget(speed2, 1, 2);
    auto* hours = new QHBoxLayout;
    hours->addWidget(label(group2, "Label4", QStringLiteral("每隔")));
    AdvEdit3 = edit(group2, "AdvEdit3");
    // The validator only restrains typing. QLineEdit::setText does not consult it, and an empty
    // box counts as unfinished input, so save() reads the figure and tests its limit again.
    auto* hoursKeys = new QIntValidator(0, 100000, AdvEdit3);
    hoursKeys->setLocale(TypedField::PlainNumbers());
    AdvEdit3->setValidator(hoursKeys);
    AdvEdit3->setMaximumWidth(80);
    hours->addWidget(AdvEdit3);
    hours->addWidget(label(group2, "Label5", QStringLiteral("个小时备份一次")));
    hours->addStretch();
    g2->addLayout(hours, 2, 0, 1, 3);
    CheckBox3 = new QCheckBox(QStringLiteral("备份后上传备份文件至邮箱"), group2);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    g2->addWidget(CheckBox3, 3, 0, 1, 3);
    g2->addWidget(label(group2, "Label6", QStringLiteral("接收邮箱地址：")), 4, 0);
    AdvEdit8 = edit(group2, "AdvEdit8");
    g2->addWidget(AdvEdit8, 4, 1, 1, 2);
    g2->addWidget(label(group2, "Label7", QStringLiteral("多个收件人请用分号隔开。")), 5, 1, 1, 2);

    // The mail server of the mailed backups.
    auto* group3 = new QGroupBox(QStringLiteral("发送邮件服务器"), group2);
    group3->setObjectName(QStringLiteral("GroupBox3"));
    auto* g3 = new QGridLayout(group3);
    g3->addWidget(label(group3, "Label8", QStringLiteral("SMTP服务器：")), 0, 0);
    MailHost = edit(group3, "MailHost");
    g3->addWidget(MailHost, 0, 1);
    g3->addWidget(label(group3, "Label9", QStringLiteral("端口：")), 0, 2);
    MailPort = edit(group3, "MailPort");
    // A lone 0 can still be typed here, since a value below the minimum counts as unfinished and
    // not as wrong; save() refuses it.
    auto* portKeys = new QIntValidator(1, 65535, MailPort);
    portKeys->setLocale(TypedField::PlainNumbers());
    MailPort->setValidator(portKeys);
    MailPort->setMaximumWidth(80);
    g3->addWidget(MailPort, 0, 3);
    g3->addWidget(label(group3, "Label10", QStringLiteral("邮箱账号：")), 1, 0);
    MailUser = edit(group3, "MailUser");
    g3->addWidget(MailUser, 1, 1, 1, 3);
    g3->addWidget(label(group3, "Label11", QStringLiteral("邮箱密码：")), 2, 0);
    MailPassword = edit(group3, "MailPassword");
    MailPassword->setEchoMode(QLineEdit::Password);
    g3->addWidget(MailPassword, 2, 1, 1, 3);
    g2->addWidget(group3, 6, 0, 1, 3);

    auto* row2 = new QHBoxLayout;
    row2->addStretch();
    auto* b3 = button(group2, "Button3", QStringLiteral("保存"));
    auto* b4 = button(group2, "Button4", QStringLiteral("保存并测试发送"));
    row2->addWidget(b3);
    row2->addWidget(b4);
    g2->addLayout(row2, 7, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group1);
    layout->addWidget(group2);

    // The stored settings; the manual folder is not stored and starts empty.
    const BackupSettings s = BackupSettings::Read(IniFile(m_env.settingsFile));
    CheckBox1->setChecked(s.autoBackup);
    CheckBox2->setChecked(s.promptAtExit);
    AdvEdit2->setText(s.autoFolder);
    AdvEdit3->setText(QString::number(s.hours));
    CheckBox3->setChecked(s.mailAfterBackup);
    AdvEdit8->setText(s.recipients);
    MailHost->setText(s.mailHost);
    MailPort->setText(QString::number(s.mailPort));
    MailUser->setText(s.mailUser);
    // The stored password is never shown; typing a new one replaces it.
    if (s.hasMailPassword) MailPassword->setPlaceholderText(QStringLiteral("（已保存，不显示）"));

    connect(b1, &QPushButton::clicked, this, &TF_Bf::Button1Click);
    connect(b2, &QPushButton::clicked, this, &QDialog::reject);
    connect(b3, &QPushButton::clicked, this, &TF_Bf::Button3Click);
    connect(b4, &QPushButton::clicked, this, &TF_Bf::Button4Click);
    // The clicked signal comes from the operator's click and not from setChecked, so loading the
    // stored state above does not write it back.
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_Bf::CheckBox2Click);
    connect(speed1, &QPushButton::clicked, this, &TF_Bf::SpeedButton1Click);
    connect(speed2, &QPushButton::clicked, this, &TF_Bf::SpeedButton2Click);
}

// Writes the switch at once, without Button3. save() leaves this key out, so this handler is the
// one place in the dialog that stores it.
void TF_Bf::CheckBox2Click()
{
    IniFile(m_env.settingsFile).WriteBool(BackupKeys::Section, BackupKeys::PromptAtExit, CheckBox2->isChecked());
}

void TF_Bf::SpeedButton1Click()
{
    const QString dir = ChooseFolder(this, QStringLiteral("选择备份的路径"), AdvEdit1->text().trimmed());
    // Qt returns the folder with forward slashes; on Windows D:/Backup is shown as D:\Backup. A
    // cancelled choice keeps the text already typed.
    if (!dir.isEmpty()) AdvEdit1->setText(QDir::toNativeSeparators(dir));
}

void TF_Bf::SpeedButton2Click()
{
    const QString dir = ChooseFolder(this, QStringLiteral("选择备份的路径"), AdvEdit2->text().trimmed());
    if (!dir.isEmpty()) AdvEdit2->setText(QDir::toNativeSeparators(dir));
}

// Backs up into the typed folder under a name built from the current time. The dialog closes only
// on success; otherwise it stays open with the folder still in its box, so the operator can try
// again.
void TF_Bf::Button1Click()
{
    const QString folder = AdvEdit1->text().trimmed();
    if (folder.isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择备份的路径！"), QStringLiteral("系统信息"), this);
        AdvEdit1->setFocus();
        return;
    }
    const QString file = DatabaseBackup::BackupFilePath(folder, QDateTime::currentDateTime());
    if (BackupWithProgress(this, m_env, file)) accept();
}

// Tests the boxes one after another and opens the ini file only when all have passed, so a refused
// entry leaves the stored settings as they were. The first failure ends the check and, in the
// tests made here, puts the focus on its box. True means that the batch was committed.
bool TF_Bf::save()
{
    if (CheckBox1->isChecked() && AdvEdit2->text().trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择自动备份的路径！"), QStringLiteral("系统信息"), this);
        AdvEdit2->setFocus();
        return false;
    }
    // Recipients matter only while mailing is on; with the switch off, an empty or half-typed list
    // does not block saving the rest.
    if (CheckBox3->isChecked()) {
        const QStringList to = SplitRecipients(AdvEdit8->text());
        if (to.isEmpty()) {
            MsgBox::Info(QStringLiteral("请输入接收邮箱地址！"), QStringLiteral("系统信息"), this);
            AdvEdit8->setFocus();
            return false;
        }
        // One bad address refuses the whole list, and the message names the first one found.
        for (const QString& a : to) {
            if (!IsValidMailAddress(a)) {
                MsgBox::Info(QStringLiteral("接收邮箱地址不正确：%1").arg(a), QStringLiteral("系统信息"), this);
                AdvEdit8->setFocus();
                return false;
            }
        }
    }
    // The figures as their boxes show them; a box that shows none is refused.
    TypedField::Rule whole;
    whole.whole = true;
    // Hours and port are read whatever the two switches say, so both boxes need a usable number
    // even when automatic backup and mailing are off.
    const std::optional<Currency> hours = TypedField::Read(AdvEdit3, whole);
    if (!hours) return false;
    // The limit itself is allowed: 100000 passes and 100001 is refused.
    if (*hours > Currency::FromInt(100000)) {
        MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
        AdvEdit3->setFocus();
        AdvEdit3->selectAll();
        return false;
    }
    const std::optional<Currency> port = TypedField::Read(MailPort, whole);
    if (!port) return false;
    if (*port < Currency::FromInt(1) || *port > Currency::FromInt(65535)) {
        MsgBox::Info(QStringLiteral("端口必须在1到65535之间！"), QStringLiteral("系统信息"), this);
        MailPort->setFocus();
        MailPort->selectAll();
        return false;
    }
    const QString host = MailHost->text().trimmed();
    // An empty server or account is accepted, which lets the operator save before any mail details
    // are known; only a filled box is checked.
    if (!host.isEmpty() && !IsValidMailHost(host)) {
        MsgBox::Info(QStringLiteral("邮件服务器地址不正确：%1").arg(host), QStringLiteral("系统信息"), this);
        MailHost->setFocus();
        return false;
    }
    const QString user = MailUser->text().trimmed();
    if (!user.isEmpty() && !IsValidMailAddress(user)) {
        MsgBox::Info(QStringLiteral("发件邮箱地址不正确：%1").arg(user), QStringLiteral("系统信息"), this);
        MailUser->setFocus();
        return false;
    }

    IniFile ini(m_env.settingsFile);
    using namespace BackupKeys;
    // An empty password box means "keep the stored one", not "delete it". The text is not trimmed,
    // so spaces count as part of a password.
    const bool newPassword = !MailPassword->text().isEmpty();
    bool written;
    {
        IniFile::Batch batch(ini);
        if (newPassword) {
            QString error;
            // The password goes first because storing it can fail with a reason of its own; the
            // return then comes before the other settings are set or the batch is committed.
            if (!WriteMailPassword(ini, MailPassword->text(), &error)) {
                MsgBox::Error(error, QStringLiteral("系统信息"), this);
                return false;
            }
        }
        ini.WriteBool(Section, AutoBackup, CheckBox1->isChecked());
        ini.WriteString(Section, AutoFolder, AdvEdit2->text());
        // Units() counts in steps of 1/kScale, so 24 hours are held as 24 * kScale and the
        // division gives 24 back. The port below is converted the same way.
        ini.WriteInteger(Section, Hours, int(hours->Units() / Currency::kScale));
        ini.WriteBool(Section, MailAfter, CheckBox3->isChecked());
        // With mailing off the list was not checked above, so the previously stored recipients
        // stay in the file.
        if (CheckBox3->isChecked()) ini.WriteString(Section, Recipients, AdvEdit8->text());
        // The BackupKeys prefix is needed here: inside the class, plain MailHost, MailPort and
        // MailUser mean the edit boxes, which hide the key names.
        ini.WriteString(Section, BackupKeys::MailHost, host);
        ini.WriteInteger(Section, BackupKeys::MailPort, int(port->Units() / Currency::kScale));
        ini.WriteString(Section, BackupKeys::MailUser, user);
        written = batch.Commit();
    }
    if (!written) {
        MsgBox::Error(QStringLiteral("保存失败：") + ini.LastError(), QStringLiteral("系统信息"), this);
        return false;
    }
    // Emptying the box after a successful save keeps the next save from storing the same password
    // again. After a failed one the text stays for another try.
    if (newPassword) {
        MailPassword->clear();
        MailPassword->setPlaceholderText(QStringLiteral("（已保存，不显示）"));
    }
    MsgBox::Info(QStringLiteral("保存成功！"), QStringLiteral("系统信息"), this);
    return true;
}

void TF_Bf::Button3Click()
{
    save();
}

// Tries the whole chain with the saved settings: save, back up into the automatic folder, mail
// that file. Each step runs only if the one before succeeded, and save() has already told the
// operator its own reason.
void TF_Bf::Button4Click()
{
    if (!save()) return;
    const QString file = DatabaseBackup::BackupFilePath(AdvEdit2->text(), QDateTime::currentDateTime());
    QString error;
    // save() insists on a folder only while automatic backup is on, so an empty one can still
    // arrive here.
    bool ok = !AdvEdit2->text().trimmed().isEmpty();
    if (!ok) error = QStringLiteral("请选择自动备份的路径！");
    if (ok) {
        // The inner block closes the progress window before a result message appears.
        BackupProgressDialog progress(this, windowTitle());
        ok = DatabaseBackup::Backup(m_env.target(), file, progress.Callback(), &error);
    }
    if (!ok) {
        MsgBox::Info(QStringLiteral("备份数据库失败！") + QLatin1Char('\n') + error, QStringLiteral("系统信息"), this);
        return;
    }
    if (!SendBackupMail(m_env, file, this, &error)) {
        MsgBox::Info(QStringLiteral("邮件发送失败：") + error, QStringLiteral("系统信息"), this);
        return;
    }
    MsgBox::Info(QStringLiteral("邮件已经发送，请稍后查看邮箱！"), QStringLiteral("系统信息"), this);
}

// Blocks its caller until the mail job reports, while a local event loop keeps the wait window
// painted. The settings are read afresh from the ini file at each call, so unsaved boxes have no
// effect.
bool SendBackupMail(const BackupEnvironment& env, const QString& file, QWidget* parent, QString* error)
{
    const IniFile ini(env.settingsFile);
    const BackupSettings s = BackupSettings::Read(ini);
    QString password;
    // An unreadable password ends the call before a job is created.
    if (!ReadMailPassword(ini, &password, error)) return false;

    auto* job = new TEmail;
    job->SetHost(s.mailHost);
    job->SetPort(s.mailPort);
    job->SetAccount(s.mailUser);
    job->SetPassword(password);
    job->SetRecipients(s.recipients);
    job->SetAttachment(file);
    job->SetCaFile(env.caFile);
    job->SetPlainRelay(s.mailPlainRelay);

    bool sent = false;
    QEventLoop wait;
    // The loop is the connection's context object, so the connection ends with it and the captured
    // locals cannot be used after the return. The result stays false unless the job reports
    // success.
    QObject::connect(job, &TEmail::Done, &wait, [&](bool ok, const QString& why) {
        sent = ok;
        if (!ok && error) *error = why;
        wait.quit();
    });
    BackupProgressDialog progress(parent, QStringLiteral("发送邮件"));
    progress.ShowBusy(QStringLiteral("正在发送邮件，请稍候..."));
    job->start();
    // Leaving out user input stops clicks and keys from reaching the dialog during the wait, so no
    // second backup or save can start from it.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    return sent;
}
