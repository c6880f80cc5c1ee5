#pragma once
// The progress window of a backup, a restore or a mail being sent: modal, without a cancel button
// (a dump or a restore cannot be stopped half-way without leaving a mess), kept painted while the
// work runs on the main thread.

#include "core/backup/BackupSettings.h"
#include "core/backup/DatabaseBackup.h"

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class BackupProgressDialog {
public:
    BackupProgressDialog(QWidget* parent, const QString& title);
    ~BackupProgressDialog();

    // For a run whose progress is known.
    BackupProgress Callback();
    // For a wait of unknown length.
    void ShowBusy(const QString& text);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// Backs the open account set up to file with the progress window, then says how it went
// ("备份完成！" or the error). True when the backup was written.
bool BackupWithProgress(QWidget* owner, const BackupEnvironment& env, const QString& file);
