#pragma once
// The backup offer when the program closes ("备份数据"), shown while "软件退出时提示备份" is on.

#include "core/backup/BackupSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;

class TF_AutoBf : public QDialog {
    Q_OBJECT
public:
    explicit TF_AutoBf(BackupEnvironment env, QWidget* parent = nullptr);

    // The save dialog; replaceable (tests). Returns the chosen name, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& proposed)> ChooseFile;

    void Button1Click(); // "备份"
    void CheckBox1Click();

private:
    BackupEnvironment m_env;
    QCheckBox* CheckBox1 = nullptr;
};

// The main window's close request, after the operator confirmed the exit: shows the backup offer
// modally when the settings ask for it.
void OfferBackupAtExit(const BackupEnvironment& env, QWidget* parent);
