/*
 * Sends each gateway call as an HTTP form POST and turns the JSON answer into a result code.
 * SkInit must come first: it stores the server list and the token that the other calls send along,
 * and without a token they return at once. Post does the network work for all of them, going
 * through the servers in order until one gives a usable answer. Each call holds the object's mutex
 * until its answer is in, so calls on one object run one after another. The functions at the end
 * hold the gateway shared by the whole program.
 */
#include "platform/sms/SmsGateway.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <curl/curl.h>

// Post sets ok only when the object also contains "code", so callers read the code without testing
// for it.
struct HttpSmsGateway::Answer {
    bool ok = false;   // an answer came and was a JSON object
    QJsonObject body;
};

namespace {

// libcurl may deliver a body in several pieces, each without a closing zero, so the length is
// passed on. Returning less than size * n would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * n));
    return size * n;
}

QString baseUrl(const QString& server)
{
    const QString s = server.trimmed();
    if (s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://"))) return s;
    return QStringLiteral("http://") + s;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

// Called with m_mutex held. The time limit counts for each server, so with two servers and the
// default of 15 seconds a call can last about 30 seconds.
HttpSmsGateway::Answer HttpSmsGateway::Post(const QString& call, const QList<QPair<QString, QString>>& fields)
{
    // libcurl's global setup has to come before the first handle. The static runs it once, even
    // when two gateway objects make their first calls at the same time.
    static CurlGlobal global;
    QByteArray payload;
    for (const auto& f : fields) {
        if (!payload.isEmpty()) payload += '&';
        // Encoding keeps a '&' or '=' inside a value from being read as a separator: "a&b" is sent
        // as "a%26b".
        payload += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    for (const QString& server : m_servers) {
        CURL* curl = curl_easy_init();
        if (!curl) break;
        QByteArray response;
        const QByteArray url = (baseUrl(server) + QStringLiteral("/sms/") + call).toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        // libcurl keeps this pointer and does not copy the data, so payload must live until the
        // transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(payload.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_timeout));
        // A server that cannot be reached is given up after 5 seconds instead of using up the
        // whole time limit.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK || status != 200) {
            // The operator reads the gateway's code (a network error); the library's words go to the debug log.
            qInfo().noquote() << QStringLiteral("短信网关%1不能使用：libcurl %2 %3，HTTP %4")
                                     .arg(server)
                                     .arg(int(rc))
                                     .arg(QString::fromUtf8(curl_easy_strerror(rc)))
                                     .arg(status);
            continue; // try the next server
        }
        const QJsonDocument doc = QJsonDocument::fromJson(response);
        // An answer that is no JSON object or lacks "code" did not come from a working gateway, so
        // the next server is tried.
        if (!doc.isObject() || !doc.object().contains(QLatin1String("code"))) continue;
        // Any code ends the search, a refusal too: WrongPassword from the first server is returned
        // and the second is not asked.
        return Answer{true, doc.object()};
    }
    return Answer{};
}

// The old token is dropped before anything is sent, so a failed login leaves the object logged
// out. Empty entries are skipped: "a:80;;b:80" gives two servers, and a list without entries
// returns NetworkError.
int HttpSmsGateway::SkInit(const QString& serverList, const QString& account, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    m_servers = serverList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_token.clear();
    if (m_servers.isEmpty()) return sms::NetworkError;
    const Answer a = Post(QStringLiteral("init"), {{QStringLiteral("account"), account},
                                                   {QStringLiteral("password"), password}});
    if (!a.ok) return sms::NetworkError;
    const int code = a.body.value(QLatin1String("code")).toInt();
    if (code == sms::Ok) m_token = a.body.value(QLatin1String("token")).toString();
    return code;
}

int HttpSmsGateway::SkQueryAccu(int* balance)
{
    QMutexLocker lock(&m_mutex);
    if (m_token.isEmpty()) return sms::NotLoggedIn;
    const Answer a = Post(QStringLiteral("balance"), {{QStringLiteral("token"), m_token}});
    if (!a.ok) return sms::NetworkError;
    // Left untouched when not logged in or on a network error; otherwise set whatever the code is,
    // to 0 when the answer holds no balance.
    if (balance) *balance = a.body.value(QLatin1String("balance")).toInt();
    return a.body.value(QLatin1String("code")).toInt();
}

int HttpSmsGateway::SkCheckContent(const QString& text, QString* explanation)
{
    QMutexLocker lock(&m_mutex);
    if (m_token.isEmpty()) return sms::NotLoggedIn;
    const Answer a = Post(QStringLiteral("check"), {{QStringLiteral("token"), m_token}, {QStringLiteral("content"), text}});
    if (!a.ok) return sms::NetworkError;
    if (explanation) *explanation = a.body.value(QLatin1String("message")).toString();
    return a.body.value(QLatin1String("code")).toInt();
}

int HttpSmsGateway::SkMultiSend(int kind, const QString& numbers, const QString& text, QString* refused)
{
    QMutexLocker lock(&m_mutex);
    // This call has its own code for a missing login, negative where the other calls return the
    // positive one.
    if (m_token.isEmpty()) return sms::SendNotLoggedIn;
    QString list = numbers;
    // The gateway is sent one number a line, so "1;2,3" goes out as three lines.
    list.replace(QLatin1Char(';'), QLatin1Char('\n')).replace(QLatin1Char(','), QLatin1Char('\n'));
    const Answer a = Post(QStringLiteral("send"), {{QStringLiteral("token"), m_token},
                                                   {QStringLiteral("kind"), QString::number(kind)},
                                                   {QStringLiteral("mobiles"), list},
                                                   {QStringLiteral("content"), text}});
    if (!a.ok) return sms::NetworkError;
    if (refused) *refused = a.body.value(QLatin1String("refused")).toString();
    return a.body.value(QLatin1String("code")).toInt();
}

int HttpSmsGateway::SkModifyPwd(const QString& newPassword)
{
    QMutexLocker lock(&m_mutex);
    if (m_token.isEmpty()) return sms::NotLoggedIn;
    const Answer a = Post(QStringLiteral("password"), {{QStringLiteral("token"), m_token},
                                                       {QStringLiteral("password"), newPassword}});
    if (!a.ok) return sms::NetworkError;
    return a.body.value(QLatin1String("code")).toInt();
}

namespace {
QMutex& gatewayMutex()
{
    static QMutex m;
    return m;
}
// Made on first use and never left null: it starts as an HttpSmsGateway, and SetSmsGateway puts
// one in place of a null pointer.
std::unique_ptr<SmsGateway>& gatewaySlot()
{
    static std::unique_ptr<SmsGateway> g = std::make_unique<HttpSmsGateway>();
    return g;
}
} // namespace

SmsGateway& TheSmsGateway()
{
    QMutexLocker lock(&gatewayMutex());
    return *gatewaySlot();
}

void SetSmsGateway(std::unique_ptr<SmsGateway> gateway)
{
    QMutexLocker lock(&gatewayMutex());
    // Passing null brings back a fresh HttpSmsGateway, which has no servers or token until SkInit
    // is called on it.
    gatewaySlot() = gateway ? std::move(gateway) : std::make_unique<HttpSmsGateway>();
}
