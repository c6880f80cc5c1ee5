#pragma once
// The restore dialog "数据恢复": puts a backup ("*.Dat", or a packed ".zipx") in place of the open
// account set, then the program goes on with the restored data.

#include "core/backup/BackupSettings.h"

#include <QDialog>
#include <functional>

class QLineEdit;

class TF_Restore : public QDialog {
    Q_OBJECT
public:
    explicit TF_Restore(BackupEnvironment env, QWidget* parent = nullptr);

    // The open dialog; replaceable (tests). Returns the chosen file, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& start)> ChooseFile;

    void Button1Click(); // "开始恢复"
    void SpeedButton1Click();

private:
    BackupEnvironment m_env;
    QLineEdit* AdvEdit1 = nullptr;
};
