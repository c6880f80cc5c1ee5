#pragma once
// The progress window of a backup, a restore or a mail being sent: modal, kept painted while the
// work runs on the main thread. A restore's window has the button "取消" (a restore called off
// leaves the set as it was); the others have none.

#include "core/backup/BackupSettings.h"
#include "core/backup/DatabaseBackup.h"

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class BackupProgressDialog {
public:
    BackupProgressDialog(QWidget* parent, const QString& title, bool cancellable = false);
    ~BackupProgressDialog();

    // For a run whose progress is known.
    BackupProgress Callback();
    // True once the operator pressed "取消".
    bool Cancelled() const;
    // For a wait of unknown length.
    void ShowBusy(const QString& text);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancellable = false;
};

// Backs the open account set up to file with the progress window, then says how it went
// ("备份完成！" or the error). True when the backup was written.
bool BackupWithProgress(QWidget* owner, const BackupEnvironment& env, const QString& file);
