#pragma once
// Sending one mail with an attachment over SMTP (libcurl).
//
// The account logs in with the LOGIN mechanism over an encrypted session only: STARTTLS on the
// usual ports, TLS from the first byte on port 465. A server that offers no encryption gets no
// password, unless it is named as a local relay without encryption (plainRelay). SendSmtpMail blocks until
// the server has answered the whole message and may run on any thread: it touches no program
// state and never writes the password anywhere.

#include <QString>
#include <QStringList>

struct SmtpMessage {
    QString host; // name or address of the SMTP server
    int port = 25;
    QString account; // login name, also the sender address
    QString password;
    QStringList recipients; // addresses
    QString subject;
    QString body;       // plain text
    QString attachment; // path of the file to attach; empty: none
    QString caFile;     // certificates to trust for TLS; empty: the system's
    bool plainRelay = false; // the server is a local relay without encryption: the login may go in the clear
    int timeoutSeconds = 600;
};

struct SmtpResult {
    bool ok = false; // the server accepted the message for delivery
    QString error;   // otherwise why, in the operator's words (the server's reply code where there was one);
                     // the library's and the server's own text goes to the debug log
};

// The reason an operator reads for a failed send: by the server's refusal (its last 4xx/5xx reply
// line) where there was one, else by libcurl's code.
QString SmtpFailureReason(int curlCode, const QString& serverReply, const QString& host, int port);

// Splits a recipient list written by the operator ("a@x.cn; b@y.cn") into addresses.
QStringList SplitRecipients(const QString& list);

// True for an address that can go into an SMTP command and a mail header as it is.
bool IsValidMailAddress(const QString& address);

// True for a host name or address usable in the server's URL.
bool IsValidMailHost(const QString& host);

SmtpResult SendSmtpMail(const SmtpMessage& message);
