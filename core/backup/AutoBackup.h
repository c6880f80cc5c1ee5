#pragma once
// The automatic backup of the main window (its timer Timer1).
//
// AutoBackupSchedule is the plain schedule: with the automatic backup on and an interval of
// N > 0 hours, a backup is due N hours after the start and every N hours after that; a due time
// that passed while the program could not act (the machine slept) leads to one backup, not to
// one for each missed time. The clock is given, so the schedule can be tested without waiting.
//
// TAutoBackup is what the main window owns: it reads the settings at start, checks the schedule
// once a minute (and exactly at the due time), and runs a due backup on a worker thread into the
// folder of the settings with the usual file name. A failed backup is written to the operation
// log ("自动备份数据库失败：" and the reason) and is not mailed; a successful one is mailed when
// the settings say so, and a mail that the server did not accept is written to the log too.

#include "core/backup/BackupSettings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>

class QTimer;

class AutoBackupSchedule {
public:
    using Clock = std::function<QDateTime()>;
    explicit AutoBackupSchedule(Clock clock = {});

    // Arms the schedule: active when `enabled` and `hours` > 0, first due `hours` after now.
    void Start(bool enabled, int hours);
    void Stop();
    bool Active() const { return m_active; }
    qint64 IntervalMsecs() const { return m_interval; }
    QDateTime NextDue() const { return m_next; }
    // Milliseconds until the next due time: 0 when due, -1 when inactive.
    qint64 MsecsToNext() const;
    // True when a backup is due now; the schedule then moves to the next due time after now.
    bool TakeDue();

    QDateTime Now() const { return m_clock(); }

private:
    Clock m_clock;
    bool m_active = false;
    qint64 m_interval = 0;
    QDateTime m_next;
};

class TAutoBackup : public QObject {
    Q_OBJECT
public:
    explicit TAutoBackup(BackupEnvironment env, AutoBackupSchedule::Clock clock = {}, QObject* parent = nullptr);
    ~TAutoBackup() override;

    // Reads the settings and arms the schedule (the main window calls this once at start;
    // changed settings take effect at the next start).
    void Start();
    const AutoBackupSchedule& Schedule() const { return m_schedule; }
    bool Busy() const { return m_worker != nullptr; }

    // The timer's tick: starts a due backup. Public for the main window's tests.
    void Check();

Q_SIGNALS:
    void BackupFinished(bool ok, const QString& file, const QString& error);
    void MailFinished(bool ok, const QString& error);

private:
    void arm();
    void backupDone(bool ok, const QString& file, const QString& error);

    BackupEnvironment m_env;
    AutoBackupSchedule m_schedule;
    QTimer* m_timer = nullptr;
    QPointer<QThread> m_worker;
};
