/*
 * Offers a backup on leaving the program, as long as the setting for it is on. OfferBackupAtExit
 * reads that setting and runs the dialog modally; the backup button asks for a file, completes its
 * extension and hands over to BackupWithProgress. The check box writes the same setting back at
 * once, whether or not a backup follows, so unticking it keeps the window away from the next exit
 * on.
 */
#include "shell/backup/TF_AutoBf.h"

#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "shell/backup/BackupProgressDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_AutoBf::TF_AutoBf(BackupEnvironment env, QWidget* parent) : QDialog(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("F_AutoBf"));
    setWindowTitle(QStringLiteral("备份数据"));
    // Kept in a member so that another way of choosing a file can be put in its place. A
    // replacement must return an empty string when the operator cancels, because Button1Click
    // stops on that.
    ChooseFile = [](QWidget* p, const QString& proposed) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("备份数据"), proposed,
                                            QStringLiteral("数据备份文件 (*.Dat)"));
    };

    auto* group = new QGroupBox(QStringLiteral("备份提示"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QVBoxLayout(group);
    auto* note = new QLabel(
        QStringLiteral(
            "  推荐退出系统时备份数\n据，以防出现意外情况时，\n导致数据被破坏或丢失，\n造成不可弥补的损失。"),
        group);
    note->setObjectName(QStringLiteral("Label1"));
    g->addWidget(note);
    CheckBox1 = new QCheckBox(QStringLiteral("软件退出时显示该窗口"), group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Matches the stored setting, since OfferBackupAtExit opens the window just when it is on.
    CheckBox1->setChecked(true);
    g->addWidget(CheckBox1);

    auto* b1 = new QPushButton(QStringLiteral("备份"), this);
    b1->setObjectName(QStringLiteral("Button1"));
    b1->setAutoDefault(false);
    auto* b2 = new QPushButton(QStringLiteral("退出"), this);
    b2->setObjectName(QStringLiteral("Button2"));
    b2->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b1);
    row->addWidget(b2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(row);

    connect(b1, &QPushButton::clicked, this, &TF_AutoBf::Button1Click);
    connect(b2, &QPushButton::clicked, this, &QDialog::reject);
    // Unlike toggled, clicked is not emitted by setChecked, so setting the box from code does not
    // write the settings file.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_AutoBf::CheckBox1Click);
}

void TF_AutoBf::CheckBox1Click()
{
    IniFile(m_env.settingsFile).WriteBool(BackupKeys::Section, BackupKeys::PromptAtExit, CheckBox1->isChecked());
}

void TF_AutoBf::Button1Click()
{
    QString proposed = DatabaseBackup::BackupFileName(QDateTime::currentDateTime());
    // The extension is four characters long, so "x.Dat" is proposed as "x"; it is added again
    // after the choice.
    proposed.chop(4); // without ".Dat"
    const QString chosen = ChooseFile(this, proposed);
    if (chosen.isEmpty()) return;
    // The name gets ".Dat" unless the operator typed it already.
    const QString file =
        chosen.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".Dat");
    // After a failure the error has already been shown, and the window stays open for another try.
    if (BackupWithProgress(this, m_env, file)) accept();
}

void OfferBackupAtExit(const BackupEnvironment& env, QWidget* parent)
{
    if (!BackupSettings::Read(IniFile(env.settingsFile)).promptAtExit) return;
    TF_AutoBf dialog(env, parent);
    dialog.exec();
}
