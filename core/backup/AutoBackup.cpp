/*
 * Runs database backups at a fixed interval and reports how each went. The schedule holds only
 * times and answers whether a backup is due; a single-shot timer leads to Check, which takes a due
 * time, rearms the timer and starts a worker thread. The worker's outcome comes back through the
 * thread's finished signal to backupDone, which logs a failure or, if the settings ask for it,
 * mails the file. Interval and on/off state stay as read in Start, while folder and mail settings
 * are read afresh for each backup.
 */
#include "core/backup/AutoBackup.h"

#include "core/backup/TEmail.h"
#include "platform/IniFile.h"

#include <QThread>
#include <QTimer>
#include <memory>

AutoBackupSchedule::AutoBackupSchedule(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

void AutoBackupSchedule::Start(bool enabled, int hours)
{
    // Widened to 64 bits before multiplying: 600 hours is 2160000000 ms, more than an int holds.
    // Zero or negative hours give 0, which leaves the schedule inactive.
    m_interval = qint64(qMax(hours, 0)) * 3600000;
    m_active = enabled && m_interval > 0;
    m_next = m_active ? m_clock().addMSecs(m_interval) : QDateTime();
}

void AutoBackupSchedule::Stop()
{
    m_active = false;
    m_next = QDateTime();
}

qint64 AutoBackupSchedule::MsecsToNext() const
{
    if (!m_active) return -1;
    return qMax<qint64>(0, m_clock().msecsTo(m_next));
}

bool AutoBackupSchedule::TakeDue()
{
    if (!m_active) return false;
    const QDateTime now = m_clock();
    if (now < m_next) return false;
    const qint64 late = m_next.msecsTo(now);
    // Moves on by whole intervals to the first due time after now, keeping the original rhythm.
    // Due at 10:00 every 2 hours and checked at 15:00: 5 / 2 + 1 = 3 intervals, so next is 16:00.
    m_next = m_next.addMSecs((late / m_interval + 1) * m_interval);
    return true;
}

TAutoBackup::TAutoBackup(BackupEnvironment env, AutoBackupSchedule::Clock clock, QObject* parent)
    : QObject(parent), m_env(std::move(env)), m_schedule(std::move(clock))
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TAutoBackup::Check);
}

TAutoBackup::~TAutoBackup()
{
    // A backup under way is allowed to finish: its file would otherwise be left half written.
    if (m_worker) m_worker->wait();
}

void TAutoBackup::Start()
{
    const BackupSettings s = BackupSettings::Read(IniFile(m_env.settingsFile));
    m_schedule.Start(s.autoBackup, s.hours);
    arm();
}

void TAutoBackup::arm()
{
    if (!m_schedule.Active()) {
        m_timer->stop();
        return;
    }
    // Looked at once a minute at least, so a changed clock or a sleeping machine is noticed.
    m_timer->start(int(qBound(qint64(0), m_schedule.MsecsToNext(), qint64(60000))));
}

void TAutoBackup::Check()
{
    if (!m_schedule.TakeDue()) {
        arm();
        return;
    }
    arm();
    // The due time is already taken, so this backup is skipped, not queued.
    if (m_worker) return; // the previous automatic backup is still running

    const BackupSettings s = BackupSettings::Read(IniFile(m_env.settingsFile));
    const QString file = DatabaseBackup::BackupFilePath(s.autoFolder, m_schedule.Now().toLocalTime());
    if (s.autoFolder.trimmed().isEmpty()) {
        backupDone(false, file, QStringLiteral("没有设置自动备份的路径"));
        return;
    }
    const BackupTarget target = m_env.target ? m_env.target() : BackupTarget{};
    // Shared by the worker, which fills it, and the finished handler, which reads it only after
    // the worker's function has returned.
    auto result = std::make_shared<QPair<bool, QString>>(false, QString());
    QThread* worker = QThread::create([target, file, result] {
        QString error;
        const bool ok = DatabaseBackup::Backup(target, file, {}, &error);
        *result = {ok, error};
    });
    m_worker = worker;
    connect(worker, &QThread::finished, this, [this, worker, result, file] {
        worker->deleteLater();
        m_worker = nullptr;
        backupDone(result->first, file, result->second);
    });
    worker->start();
}

void TAutoBackup::backupDone(bool ok, const QString& file, const QString& error)
{
    auto log = [this](const QString& line) {
        if (m_env.writeUseLog) m_env.writeUseLog(line);
    };
    if (!ok) log(QStringLiteral("自动备份数据库失败：") + error);
    Q_EMIT BackupFinished(ok, file, error);
    if (!ok) return;

    const IniFile ini(m_env.settingsFile);
    const BackupSettings s = BackupSettings::Read(ini);
    if (!s.mailAfterBackup) return;
    QString password, why;
    if (!ReadMailPassword(ini, &password, &why)) {
        log(QStringLiteral("备份文件发送邮件失败：") + why);
        Q_EMIT MailFinished(false, why);
        return;
    }
    auto* mail = new TEmail;
    mail->SetHost(s.mailHost);
    mail->SetPort(s.mailPort);
    mail->SetAccount(s.mailUser);
    mail->SetPassword(password);
    mail->SetRecipients(s.recipients);
    mail->SetAttachment(file);
    mail->SetCaFile(m_env.caFile);
    mail->SetPlainRelay(s.mailPlainRelay);
    // Connected before start so that no result is missed; log is copied because it is a local that
    // is gone when the mail completes.
    connect(mail, &TEmail::Done, this, [this, log](bool sent, const QString& mailError) {
        if (!sent) log(QStringLiteral("备份文件发送邮件失败：") + mailError);
        Q_EMIT MailFinished(sent, mailError);
    });
    mail->start();
}
