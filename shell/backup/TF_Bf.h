#pragma once
// The backup dialog "数据备份": a backup by hand into a chosen folder, the exit prompt switch, and
// the settings of the automatic backup and of its mail (section "F_Bf" of "SysSetup.ini").

#include "core/backup/BackupSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TF_Bf : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bf(BackupEnvironment env, QWidget* parent = nullptr);

    // The folder dialog; replaceable (tests).
    std::function<QString(QWidget* parent, const QString& caption, const QString& start)> ChooseFolder;

    void Button1Click(); // "开始备份"
    void Button3Click(); // "保存"
    void Button4Click(); // "保存并测试发送"
    void CheckBox2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    bool save();

    BackupEnvironment m_env;
    QLineEdit* AdvEdit1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;
    QLineEdit* AdvEdit3 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* AdvEdit8 = nullptr;
    QLineEdit* MailHost = nullptr;
    QLineEdit* MailPort = nullptr;
    QLineEdit* MailUser = nullptr;
    QLineEdit* MailPassword = nullptr;
};

// Sends a backup file to the recipients of the settings on a mail job, showing a wait window until
// the server has answered. False with the reason.
bool SendBackupMail(const BackupEnvironment& env, const QString& file, QWidget* parent, QString* error);
