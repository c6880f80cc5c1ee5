/*
 * Shows the progress of work that blocks the main thread, and stays painted by processing events
 * from inside that work. The work calls the function from Callback with a percentage and a stage
 * text; ShowBusy serves a wait without a percentage. Cancelling stops nothing by itself: it sets a
 * flag that whoever runs the work has to query through Cancelled.
 */
#include "shell/backup/BackupProgressDialog.h"

#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

BackupProgressDialog::BackupProgressDialog(QWidget* parent, const QString& title, bool cancellable)
    : m_dialog(std::make_unique<QProgressDialog>(parent)), m_cancellable(cancellable)
{
    m_dialog->setObjectName(QStringLiteral("BackupProgress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    if (cancellable) {
        auto* cancel = new QPushButton(QStringLiteral("取消"), m_dialog.get());
        cancel->setObjectName(QStringLiteral("CancelButton"));
        m_dialog->setCancelButton(cancel);
    } else {
        // A null button removes the one that QProgressDialog creates by default.
        m_dialog->setCancelButton(nullptr);
    }
    // With these on, reaching 100 would reset and hide the window although the work may not have
    // returned yet.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(360);
    m_dialog->setRange(0, 100);
}

BackupProgressDialog::~BackupProgressDialog()
{
    m_dialog->hide();
}

// The returned function keeps a bare pointer to the dialog, so it must not be called once this
// object is destroyed.
BackupProgress BackupProgressDialog::Callback()
{
    QProgressDialog* d = m_dialog.get();
    // The window is modal: with a "取消" its own button is the only input that reaches anything.
    const QEventLoop::ProcessEventsFlags flags =
        m_cancellable ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    return [d, flags](int percent, const QString& stage) {
        // Cancelling hides the window, and a late report must not bring it back.
        if (d->wasCanceled()) return;
        if (!d->isVisible()) d->show();
        if (d->labelText() != stage) d->setLabelText(stage);
        if (d->value() != percent) d->setValue(percent);
        QCoreApplication::processEvents(flags);
    };
}

bool BackupProgressDialog::Cancelled() const
{
    return m_dialog->wasCanceled();
}

void BackupProgressDialog::ShowBusy(const QString& text)
{
    // An empty range turns the bar into a moving busy indicator.
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(text);
    m_dialog->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool BackupWithProgress(QWidget* owner, const BackupEnvironment& env, const QString& file)
{
    QString error;
    bool ok;
    {
        // Lives in its own block so that the modal progress window is gone before a message box
        // opens.
        BackupProgressDialog progress(owner, owner ? owner->windowTitle() : QString());
        ok = DatabaseBackup::Backup(env.target(), file, progress.Callback(), &error);
    }
    if (!ok) {
        MsgBox::Error(error, QStringLiteral("系统信息"), owner);
        return false;
    }
    MsgBox::Info(QStringLiteral("备份完成！"), QStringLiteral("系统信息"), owner);
    return true;
}
