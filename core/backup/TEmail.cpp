/*
 * Mails one backup file from a worker thread. run() gathers the values left by the setters into
 * one message, packs the file, sends it and emits the result as Done, so the setters must be
 * called before start().
 */
#include "core/backup/TEmail.h"

#include "core/backup/PackedBackupFile.h"
#include "platform/mail/SmtpMail.h"

#include <QFile>

TEmail::TEmail(QObject* parent) : QThread(parent)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TEmail::run()
{
    SmtpMessage m;
    m.host = m_host;
    m.port = m_port;
    m.account = m_account;
    m.password = m_password;
    m.recipients = SplitRecipients(m_recipients);
    m.subject = Subject;
    m.body = Body;
    m.caFile = m_caFile;
    m.plainRelay = m_plainRelay;

    // The packed file is attached, or the backup file itself when it cannot be packed.
    const QString packed = PackBackupFile(m_attachment);
    m.attachment = packed;
    const SmtpResult r = SendSmtpMail(m);
    // The two paths are equal when packing failed, and removing the file then would delete the
    // backup itself.
    if (packed != m_attachment) QFile::remove(packed);
    m_password.fill(QLatin1Char(' '));
    m_password.clear();
    Q_EMIT Done(r.ok, r.error);
}
