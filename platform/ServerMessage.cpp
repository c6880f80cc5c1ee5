#include "platform/ServerMessage.h"

#include "platform/ErrorClass.h"

#include <QRegularExpression>
#include <utility>

namespace ServerMessage {

namespace {

bool HasChinese(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x2E80) return true;
    return false;
}

// The reason for an English server message, by its SQLSTATE or, without one, by its wording.
QString ReasonOf(const QString& state, const QString& primary)
{
    const QString p = primary.toLower();
    auto is = [&](std::initializer_list<const char*> states, std::initializer_list<const char*> words) {
        for (const char* s : states)
            if (state == QLatin1String(s)) return true;
        for (const char* w : words)
            if (p.contains(QLatin1String(w))) return true;
        return false;
    };
    if (is({"22001"}, {"value too long"})) return QStringLiteral("输入的内容太长，超出了能保存的长度，请缩短后再保存。");
    if (is({"22003"}, {"out of range", "numeric field overflow"}))
        return QStringLiteral("输入的数值超出了能保存的范围，请修改后再保存。");
    if (is({"23505"}, {"duplicate key"})) return QStringLiteral("要保存的记录已经存在，不能重复保存。");
    if (is({"23503"}, {"foreign key"})) return QStringLiteral("相关的资料不存在或正在被使用，不能保存。");
    if (is({"23502"}, {"null value in column"})) return QStringLiteral("有必须填写的内容没有填写，不能保存。");
    if (is({"23514"}, {"check constraint"})) return QStringLiteral("输入的内容不符合要求，不能保存。");
    if (is({"22P02", "22007", "22008"}, {"invalid input syntax", "date/time"}))
        return QStringLiteral("输入的数值或日期格式不正确，请修改后再保存。");
    if (is({"40001", "40P01", "55P03"}, {"deadlock", "could not serialize", "could not obtain lock"}))
        return QStringLiteral("数据正被其他操作使用，请稍后再试。");
    if (is({"57014"}, {"canceling statement"})) return QStringLiteral("操作时间太长，已经取消，请稍后再试。");
    if (!state.isEmpty()) return QStringLiteral("数据库操作没有完成（错误代码：%1）。").arg(state);
    return QStringLiteral("数据库操作没有完成。");
}

} // namespace

QString Readable(const QString& text)
{
    // The machine's troubles (a full disk, memory, connections, rights on files, no server) in
    // their own words, with what to do; the caller's words before the server's part stay.
    if (ErrorClass::Classify(text) != ErrorClass::Kind::None) {
        static const QRegularExpression start(QStringLiteral("(?:ERROR|FATAL|PANIC):|[A-Za-z]"));
        const QRegularExpressionMatch sm = start.match(text);
        const qsizetype colon = sm.hasMatch() ? text.lastIndexOf(QChar(0xFF1A), sm.capturedStart()) : -1;
        const QString before = colon >= 0 ? text.left(colon + 1) : QString();
        return before + ErrorClass::Explain(text.mid(before.size()));
    }
    // The client library's own words when the connection went or could not be made (they carry no
    // severity of the server's).
    static const QRegularExpression lost(QStringLiteral(
        "server closed the connection unexpectedly|no connection to the server|terminating connection due to|"
        "could not (?:receive|send) data (?:from|to) server|SSL connection has been closed unexpectedly"));
    static const QRegularExpression unreachable(QStringLiteral(
        "connection to server .* failed: (?:No such file or directory|Connection refused)|could not connect to server"));
    for (const auto& [re, reason] : {std::pair{&lost, QStringLiteral("与数据库服务的连接中断，操作没有完成。请稍后再试。")},
                                     std::pair{&unreachable, QStringLiteral("不能连接数据库服务，请稍后再试。")}}) {
        const QRegularExpressionMatch m = re->match(text);
        if (!m.hasMatch()) continue;
        const qsizetype colon = text.lastIndexOf(QChar(0xFF1A), m.capturedStart());
        return (colon >= 0 ? text.left(colon + 1) : QString()) + reason;
    }
    // The server's part begins with its severity at the start of a line or after the caller's words.
    static const QRegularExpression severity(QStringLiteral("(?:^|(?<=[\\n：:]))\\s*(ERROR|FATAL|PANIC):\\s+"));
    const QRegularExpressionMatch m = severity.match(text);
    if (!m.hasMatch()) return text;
    const QString before = text.left(m.capturedStart());
    const QString server = text.mid(m.capturedEnd());

    static const QRegularExpression stateAtEnd(QStringLiteral("\\(([0-9A-Z]{5})\\)\\s*$"));
    const QRegularExpressionMatch sm = stateAtEnd.match(server);
    const QString state = sm.hasMatch() ? sm.captured(1) : QString();

    // The primary message: the first line, without a SQLSTATE that ends it.
    QString primary = server.section(QLatin1Char('\n'), 0, 0).trimmed();
    primary.remove(stateAtEnd);
    primary = primary.trimmed();

    // A refusal the program's own functions raise (RAISE EXCEPTION: P0001) is its own wording.
    const bool own = state == QLatin1String("P0001") || HasChinese(primary);
    const QString reason = own && !primary.isEmpty() ? primary : ReasonOf(state, primary);
    ErrorClass::LogRaw(server);
    return before + reason;
}

} // namespace ServerMessage
