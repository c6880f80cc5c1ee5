#pragma once
// The mail job of a backup: packs the backup file (PackedBackupFile), sends it as the attachment
// of one mail and deletes the packed file again; the backup file itself is never deleted.
//
// Every value is given to the job before its thread starts; the thread touches no form, no
// query and no program-wide state. The job reports through Done (received on the thread that
// started it) and deletes itself when its thread has ended.

#include <QString>
#include <QThread>

class TEmail : public QThread {
    Q_OBJECT
public:
    static inline const QString Subject = QStringLiteral("沐禾软件管理软件数据备份");
    static inline const QString Body = QStringLiteral("数据备份文件在附件中，请及时下载！");

    explicit TEmail(QObject* parent = nullptr);

    void SetHost(const QString& host) { m_host = host; }
    void SetPort(int port) { m_port = port; }
    void SetAccount(const QString& account) { m_account = account; } // also the sender
    void SetPassword(const QString& password) { m_password = password; }
    void SetRecipients(const QString& list) { m_recipients = list; } // ";"-separated
    void SetAttachment(const QString& file) { m_attachment = file; }
    void SetCaFile(const QString& file) { m_caFile = file; }
    // The server is a local relay without encryption (the login may go in the clear).
    void SetPlainRelay(bool plain) { m_plainRelay = plain; }

Q_SIGNALS:
    // ok: the server accepted the mail; otherwise `error` says why (the server's reply when
    // there was one).
    void Done(bool ok, const QString& error);

protected:
    void run() override;

private:
    QString m_host;
    int m_port = 25;
    QString m_account;
    QString m_password;
    QString m_recipients;
    QString m_attachment;
    QString m_caFile;
    bool m_plainRelay = false;
};
