/*
 * Replaces the open account set with a backup file chosen by the operator. Button1Click carries
 * the whole sequence: check the entry, confirm, ask the work windows, restore, then close them and
 * report. Their order matters, because nothing is touched until both questions have been answered.
 */
#include "shell/backup/TF_Restore.h"

#include "appkit/WorkWindow.h"

#include "platform/MsgBox.h"
#include "shell/backup/BackupProgressDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Lays out the note, the file box and the buttons, which belong to the dialog as their parent.
// Enter does not press a button here, as auto-default is off for all three.
TF_Restore::TF_Restore(BackupEnvironment env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("F_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    // Gives an empty string when cancelled, which SpeedButton1Click takes as "keep the current
    // entry".
    ChooseFile = [](QWidget* p, const QString& start) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("数据恢复"), start,
                                            QStringLiteral("数据备份文件 (*.Dat *.dat *.DAT *.zipx *.ZIPX)"));
    };

    auto* layout = new QGridLayout(this);
    auto* note = new QLabel(QStringLiteral("即将用备份的数据文件取代您现在使用的数据文件，所有系统\n"
                                           "内的数据将被备份文件覆盖。恢复完成后请重启本软件。\n"),
                            this);
    note->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(note, 0, 0, 1, 3);
    auto* prompt = new QLabel(QStringLiteral("请选择恢复的文件："), this);
    prompt->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(prompt, 1, 0);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    layout->addWidget(AdvEdit1, 1, 1);
    auto* speed = new QPushButton(QStringLiteral("..."), this);
    speed->setObjectName(QStringLiteral("SpeedButton1"));
    speed->setAutoDefault(false);
    speed->setFixedWidth(32);
    layout->addWidget(speed, 1, 2);
    auto* b1 = new QPushButton(QStringLiteral("开始恢复"), this);
    b1->setObjectName(QStringLiteral("Button1"));
    b1->setAutoDefault(false);
    auto* b2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    b2->setObjectName(QStringLiteral("Button2"));
    b2->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b1);
    row->addWidget(b2);
    layout->addLayout(row, 2, 0, 1, 3);

    connect(speed, &QPushButton::clicked, this, &TF_Restore::SpeedButton1Click);
    connect(b1, &QPushButton::clicked, this, &TF_Restore::Button1Click);
    connect(b2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Restore::SpeedButton1Click()
{
    const QString file = ChooseFile(this, AdvEdit1->text().trimmed());
    if (!file.isEmpty()) AdvEdit1->setText(QDir::toNativeSeparators(file));
}

// An empty entry, a No or a work window that refuses leaves the dialog open and the data
// unchanged. Once the restore has run, the dialog closes either way: accepted on success, rejected
// on failure.
void TF_Restore::Button1Click()
{
    const QString text = AdvEdit1->text();
    if (text.trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择恢复的文件！"), QStringLiteral("系统信息"), this);
        AdvEdit1->setFocus();
        return;
    }
    // The restore replaces the whole account set: ask first, No by default.
    if (!MsgBox::YesNo(QStringLiteral("即将用备份文件“") + text.trimmed() +
                           QStringLiteral("”恢复当前账套，当前账套内的所有数据都将被备份文件覆盖，"
                                          "备份之后录入的单据和资料将全部丢失，而且不能恢复。\n确认要恢复吗?"),
                       QStringLiteral("系统提示"), this))
        return;
    // The open work windows show the data the restore replaces: one holding unsaved work keeps
    // everything as it is.
    if (!AskWorkWindowsToClose()) return;
    QString error;
    bool ok;
    {
        BackupProgressDialog progress(this, windowTitle(), true);
        RestoreOptions options;
        // Lets the running restore ask whether the operator has cancelled. The lambda refers to
        // the progress window, so the options must not outlive it; declared after it in this
        // block, they are destroyed first.
        options.cancelled = [&progress] { return progress.Cancelled(); };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = DatabaseBackup::Restore(m_env.target(), text, m_env.hooks, progress.Callback(), &error, options);
        // Undoes the wait cursor set above, so the messages below appear with the normal one.
        QApplication::restoreOverrideCursor();
    }
    if (ok) {
        // The windows were only asked before; they are closed now that the restore has succeeded,
        // so after a failure they are still open.
        CloseWorkWindows();
        MsgBox::Info(QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！"), QStringLiteral("系统信息"), this);
        // The log hook is optional, and only a completed restore is recorded, with the file it
        // came from.
        if (m_env.writeUseLog) m_env.writeUseLog(QStringLiteral("恢复数据库。") + text);
        accept();
    } else {
        MsgBox::Info(QStringLiteral("恢复数据库失败：") + error, QStringLiteral("系统信息"), this);
        reject();
    }
}
