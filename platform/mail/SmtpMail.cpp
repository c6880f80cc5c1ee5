/*
 * Sends one mail over SMTP with libcurl and turns a failure into a sentence for the operator.
 * SendSmtpMail checks all settings and addresses first, then builds the envelope, headers and MIME
 * parts, and runs the transfer in the calling thread. During the transfer a debug callback
 * collects the server's replies in a Transcript. If the transfer fails, SmtpFailureReason combines
 * the libcurl code with the last refusal found there, while the raw texts go to the log.
 */
#include "platform/mail/SmtpMail.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// The global setup must be complete before any handle is created; call_once makes threads that
// send their first mail at the same time wait for it.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the server said. Only the server's own lines are kept: the lines the client sends carry
// the login and are never looked at.
struct Transcript {
    QByteArray pending;
    QString lastReply; // the last complete reply line
    QString lastError; // the last reply line with a 4xx or 5xx code
};

// libcurl passes the data in pieces without a terminating NUL, and a piece need not end at a line
// end. The rest of an unfinished line therefore waits in pending for the next call.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* t = static_cast<Transcript*>(user);
    t->pending.append(data, qsizetype(size));
    qsizetype nl;
    while ((nl = t->pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(t->pending.left(nl)).trimmed();
        t->pending.remove(0, nl + 1);
        if (line.isEmpty()) continue;
        t->lastReply = line;
        // "550 No such user" is kept as a refusal, "250 OK" only as the last reply. A later reply
        // such as "221 Bye" does not overwrite the refusal.
        if (line.size() >= 3 && (line[0] == QLatin1Char('4') || line[0] == QLatin1Char('5')) && line[1].isDigit() &&
            line[2].isDigit())
            t->lastError = line;
    }
    return 0;
}

// RFC 2047 encoded words for a header text that is not plain ASCII.
QByteArray encodeHeaderText(const QString& text)
{
    bool ascii = true;
    // Control characters count as not plain, so a subject with a line break is encoded and cannot
    // begin a new header line.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) ascii = false;
    if (ascii) return text.toLatin1();
    QByteArray out;
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        // The line break and space fold the header; mail programs drop the white space between
        // neighbouring encoded words, so the text joins up again.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        QString ch = text.mid(i, 1);
        // A surrogate pair is taken as one unit, because each encoded word has to be valid UTF-8
        // by itself.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) ch = text.mid(i++, 2);
        // 45 bytes become 60 base64 characters, and with the 12 characters of framing 72, within
        // the 75 that RFC 2047 allows for one word. For Chinese text of 3 bytes a character that
        // means 15 characters a word.
        if ((chunk + ch).toUtf8().size() > 45) flush();
        chunk += ch;
    }
    flush();
    return out;
}

QByteArray dateHeader()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    // The sign is written separately, since dividing a negative offset would put a minus into both
    // parts: -210 minutes gives "-0330", 330 gives "+0530".
    const int a = qAbs(offset);
    // The C locale keeps day and month names in English, as the mail format demands, whatever the
    // system language is.
    return "Date: " + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() +
           QStringLiteral(" %1%2%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(a / 60, 2, 10, QLatin1Char('0'))
               .arg(a % 60, 2, 10, QLatin1Char('0'))
               .toLatin1();
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

} // namespace

QStringList SplitRecipients(const QString& list)
{
    static const QRegularExpression sep(QStringLiteral("[;；,，]"));
    QStringList out;
    for (const QString& part : list.split(sep, Qt::SkipEmptyParts)) {
        const QString a = part.trimmed();
        if (!a.isEmpty()) out.append(a);
    }
    return out;
}

// A domain without a dot, such as a local host name, is accepted; a domain label may not start or
// end with a hyphen.
bool IsValidMailAddress(const QString& address)
{
    // A local part and a domain, nothing that could end a command or a header, no quoting.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && re.match(address).hasMatch();
}

bool IsValidMailHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253) return false;
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    if (name.match(host).hasMatch()) return true;
    QHostAddress a;
    // IPv4 addresses have already matched the name pattern, so only IPv6 is left to test. One with
    // a scope, such as "fe80::1%eth0", is refused.
    return a.setAddress(host) && a.protocol() == QAbstractSocket::IPv6Protocol && a.scopeId().isEmpty();
}

QString SmtpFailureReason(int curlCode, const QString& serverReply, const QString& host, int port)
{
    // Tested before the reply code: a server that answers the request for encryption with 454
    // would otherwise be reported as refusing the login.
    if (curlCode == CURLE_USE_SSL_FAILED) return QStringLiteral("邮件服务器不支持加密连接，没有发送密码和邮件。");
    // A refusal of the server, by its reply code.
    static const QRegularExpression replyCode(QStringLiteral("^([45])(\\d\\d)"));
    // A reply code tells more than libcurl's general code, so it wins when both are there.
    if (const auto m = replyCode.match(serverReply); m.hasMatch()) {
        const int code = m.captured(0).toInt();
        QString reason;
        // The specific codes come before the general test for a leading 4: 454 is reported as a
        // login problem, 451 as a temporary one.
        if (code == 535 || code == 534 || code == 530 || code == 454)
            reason = QStringLiteral("邮件服务器拒绝登录，请检查发件邮箱的账号和密码");
        else if (code == 550 || code == 551 || code == 553 || code == 501)
            reason = QStringLiteral("邮件服务器拒收：接收邮箱地址不存在或不可用");
        else if (code == 552 || code == 554)
            reason = QStringLiteral("邮件服务器拒收这封邮件（可能附件太大）");
        else if (m.captured(1) == QLatin1String("4"))
            reason = QStringLiteral("邮件服务器暂时不能接收，请稍后再试");
        else
            reason = QStringLiteral("邮件服务器拒绝了这封邮件");
        return QStringLiteral("%1（服务器答复代码 %2）").arg(reason).arg(code);
    }
    // Reached when the reply holds no 4xx or 5xx code, for example because no connection came
    // about.
    switch (CURLcode(curlCode)) {
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("邮件服务器不支持加密连接，没有发送密码和邮件。");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("找不到邮件服务器 %1，请检查服务器地址和网络。").arg(host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("连接不上邮件服务器 %1 的端口 %2，请检查服务器地址、端口和网络，或服务器是否开着。")
            .arg(host)
            .arg(port);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("邮件服务器没有按时应答，请稍后再试。");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("邮件服务器拒绝登录，请检查发件邮箱的账号和密码。");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QStringLiteral("不能与邮件服务器建立加密连接（服务器的证书不被信任，或加密方式不符），没有发送密码和邮件。");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("与邮件服务器的连接中断，邮件没有发出。");
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
        return QStringLiteral("读不出要发送的附件文件。");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("邮件服务器的应答不能识别，请检查服务器地址和端口。");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("内存不足，邮件没有发出。");
    default:
        return QStringLiteral("邮件没有发出（错误代码 %1）。").arg(curlCode);
    }
}

SmtpResult SendSmtpMail(const SmtpMessage& m)
{
    SmtpResult r;
    const QString host = m.host.trimmed();
    if (host.isEmpty()) {
        r.error = QStringLiteral("没有设置发送邮件服务器。");
        return r;
    }
    if (!IsValidMailHost(host)) {
        r.error = QStringLiteral("邮件服务器地址不正确：%1").arg(host);
        return r;
    }
    if (m.port <= 0 || m.port > 65535) {
        r.error = QStringLiteral("邮件服务器端口不正确：%1").arg(m.port);
        return r;
    }
    const QString account = m.account.trimmed();
    if (!IsValidMailAddress(account)) {
        r.error = QStringLiteral("发件邮箱地址不正确：%1").arg(account);
        return r;
    }
    if (m.recipients.isEmpty()) {
        r.error = QStringLiteral("没有接收邮箱地址。");
        return r;
    }
    // One bad address stops the whole mail before a connection is made, so no part of the
    // recipients gets it alone.
    for (const QString& to : m.recipients) {
        if (!IsValidMailAddress(to)) {
            r.error = QStringLiteral("接收邮箱地址不正确：%1").arg(to);
            return r;
        }
    }
    // isFile also turns away a directory; an empty path means a mail without attachment.
    if (!m.attachment.isEmpty() && !QFileInfo(m.attachment).isFile()) {
        r.error = QStringLiteral("附件文件不存在：%1").arg(m.attachment);
        return r;
    }

    initCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        r.error = QStringLiteral("无法初始化邮件发送。");
        return r;
    }
    CURL* c = curl.get();

    // On port 465 TLS starts with the connection itself; on other ports the session starts in
    // plain text and is upgraded by STARTTLS.
    const bool implicitTls = m.port == 465;
    QHostAddress literal;
    const QString urlHost = literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv6Protocol
                                ? QLatin1Char('[') + host + QLatin1Char(']')
                                : host;
    const QByteArray url =
        (QLatin1String(implicitTls ? "smtps://" : "smtp://") + urlHost + QLatin1Char(':') + QString::number(m.port))
            .toUtf8();
    const QByteArray user = account.toUtf8();
    const QByteArray password = m.password.toUtf8();
    const QByteArray from = "<" + user + ">";
    const QByteArray caFile = QFile::encodeName(m.caFile);

    std::unique_ptr<curl_slist, SlistDeleter> rcpt;
    QByteArray toHeader = "To: ";
    for (int i = 0; i < m.recipients.size(); ++i) {
        const QByteArray a = m.recipients[i].toUtf8();
        const QByteArray bracketed = "<" + a + ">";
        // release() gives up the list before append returns its head again. With get() instead,
        // reset() would free the very list that was just extended.
        rcpt.reset(curl_slist_append(rcpt.release(), bracketed.constData()));
        toHeader += (i ? ", " : "") + a;
    }
    // The part after the @ of the sender, used as the right side of the Message-ID; the random
    // UUID makes the left side unique.
    const QByteArray domain = user.mid(user.indexOf('@') + 1);
    const QList<QByteArray> headerLines{
        dateHeader(),
        toHeader,
        "From: " + user,
        "Subject: " + encodeHeaderText(m.subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + "@" + domain + ">",
    };
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const QByteArray& h : headerLines)
        headers.reset(curl_slist_append(headers.release(), h.constData()));

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    const QByteArray body = m.body.toUtf8();
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // Base64 turns UTF-8 text into short ASCII lines, so neither 8-bit characters nor long lines
    // depend on what the server accepts.
    curl_mime_encoder(text, "base64");
    if (!m.attachment.isEmpty()) {
        const QByteArray path = QFile::encodeName(m.attachment);
        curl_mimepart* file = curl_mime_addpart(mime.get());
        // Records the path only; the content is read while the mail is being sent. A file that
        // cannot be read already at this point ends the call before any connection.
        if (curl_mime_filedata(file, path.constData()) != CURLE_OK) {
            r.error = QStringLiteral("附件文件不能读取：%1").arg(m.attachment);
            return r;
        }
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }

    Transcript transcript;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With ALL the transfer fails before the login if no encryption can be agreed; with TRY it
    // goes on in plain text. TRY is chosen only when plainRelay is set and the port is not 465:
    // port 25 with plainRelay gives TRY, port 587 without it gives ALL.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(implicitTls || !m.plainRelay ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // Without a file of its own the certificate check uses libcurl's default authorities.
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    // These are the envelope recipients, which decide the delivery; the To header is only what the
    // reader sees. libcurl does not copy the recipient list, the header list or the MIME tree, so
    // they must stay alive until the transfer is over.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    // Limits the whole transfer, including the attachment; with 0 or less, only the connect and
    // stall limits apply.
    if (m.timeoutSeconds > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m.timeoutSeconds));
    // A connection that moves nothing for a minute is given up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // The debug hook only reads the server's replies (see onDebug); nothing is printed.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transcript);
    // Without verbose mode libcurl does not call the debug function, and the transcript would stay
    // empty.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        r.ok = true;
        return r;
    }
    // The operator reads the reason in the program's words; the library's and the server's own
    // text goes to the debug log.
    QString raw = QString::fromUtf8(errorBuffer).trimmed();
    // Not every failure fills the error buffer; the general text for the code then takes its
    // place.
    if (raw.isEmpty()) raw = QString::fromUtf8(curl_easy_strerror(rc));
    qInfo().noquote() << QStringLiteral("邮件发送失败：libcurl %1 %2；服务器最后答复：%3")
                             .arg(int(rc))
                             .arg(raw, transcript.lastError.isEmpty() ? transcript.lastReply : transcript.lastError);
    // Passes the last refusal, not the last reply. It is empty when the server refused nothing,
    // and the libcurl code then decides the wording.
    r.error = SmtpFailureReason(int(rc), transcript.lastError, host, m.port);
    return r;
}
