#pragma once
// The pattern tests of the program's statements that can be searches: LIKE (and NOT LIKE, and its
// operator ~~), strpos(text, needle) and position(needle in text). A search on what the operator
// typed must ignore case (ILIKE, or lower()/upper() on both sides), as every goods and partner
// search does; such a test with a case-sensitive pattern is a finding.
//
// How a pattern that no operator typed is told apart: by how the statement gets it. Every value an
// operator types reaches a statement as a bound parameter (or, in the server's functions, as an
// argument or a variable); it is never written into the statement's text. So:
//   - a pattern written into the statement as a literal ('LS%') is the program's own, whatever the
//     case of the test;
//   - any other pattern (a parameter :x or ?, a variable, a concatenation, a text spliced in with
//     QString::arg, so also a literal holding an arg marker '%1') may hold what was typed, and must
//     be tested without regard to case;
//   - a prefix the program keeps in a constant and binds (a document number prefix) is tested with
//     starts_with(text, :prefix), which is no pattern search and is not looked at.
// The statements are read from the program's sources: the string literals of the C++ sources
// (adjacent literals joined, as the compiler joins them) and the SQL files, comments left out.
//
// A typed text searched for as it is must match itself: its own "%" and "_" (and the escape "\")
// escaped before it goes between the wildcards, as ContainsPattern (core/dm/PartyQueries.h) and
// f_ContainsPattern do; else "%" typed matches every row. So a pattern built by hand is a finding
// unless the text in it is escaped where it is built:
//   - in a statement with a LIKE test (SQL file or C++ literal), a wildcard literal ('%', 'x%')
//     joined with || (or concat()) to anything but a literal or a replace() that escapes both "%"
//     and "_" ('%' || :v0 || '%', a_Text || '%');
//   - in a C++ source with a LIKE test, a wildcard ("%", '%', QLatin1Char('%'), …) joined with + to a
//     variable whose "%" and "_" were not replaced before in that source ("%" + text + "%"), or a
//     wildcard with an arg marker filled by arg() ("%%1%").

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>
#include <optional>
#include <utility>
#include <vector>

namespace yytest {

struct SearchFinding {
    QString file; // relative to the source root
    int line = 0;
    QString text; // the test, as written
};

// A piece of statement text and the source line of each of its characters.
struct StatementText {
    QString text;
    QVector<int> lines;
};

namespace searchscan {

inline bool IdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The string literals of a C++ source, adjacent ones joined into one text; comments are skipped.
inline QVector<StatementText> CppLiterals(const QString& src)
{
    QVector<StatementText> out;
    StatementText current;
    bool open = false; // the last literal may still be joined by the next one
    int line = 1;
    const int n = src.size();
    int i = 0;
    auto close = [&] {
        if (open && !current.text.isEmpty()) out.append(current);
        current = StatementText();
        open = false;
    };
    while (i < n) {
        const QChar c = src[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            i += 2;
            while (i < n && !(src[i] == u'*' && i + 1 < n && src[i + 1] == u'/')) {
                if (src[i] == u'\n') ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        // A raw literal R"d( ... )d", with or without an encoding prefix.
        if (c == u'R' && i + 1 < n && src[i + 1] == u'"' && (i == 0 || !IdentChar(src[i - 1]) ||
                                                               src[i - 1] == u'8' || src[i - 1] == u'u' ||
                                                               src[i - 1] == u'U' || src[i - 1] == u'L')) {
            const int paren = src.indexOf(u'(', i + 2);
            if (paren < 0) break;
            const QString end = QLatin1Char(')') + src.mid(i + 2, paren - i - 2) + QLatin1Char('"');
            int stop = src.indexOf(end, paren);
            if (stop < 0) stop = n;
            open = true;
            for (int k = paren + 1; k < stop; ++k) {
                current.text.append(src[k]);
                current.lines.append(line);
                if (src[k] == u'\n') ++line;
            }
            i = stop + end.size();
            continue;
        }
        if (c == u'"') {
            open = true;
            ++i;
            while (i < n && src[i] != u'"' && src[i] != u'\n') {
                QChar ch = src[i];
                if (ch == u'\\' && i + 1 < n) {
                    const QChar e = src[i + 1];
                    ch = e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u' ') : e;
                    ++i;
                }
                current.text.append(ch);
                current.lines.append(line);
                ++i;
            }
            ++i;
            continue;
        }
        if (c == u'\'' && !(i > 0 && src[i - 1].isLetterOrNumber())) { // a character, not a digit separator
            ++i;
            while (i < n && src[i] != u'\'' && src[i] != u'\n') i += src[i] == u'\\' ? 2 : 1;
            ++i;
            close();
            continue;
        }
        // An encoding prefix (u8"", u"", L"") leaves the literal open for the next one.
        if (IdentChar(c)) {
            int j = i;
            while (j < n && IdentChar(src[j])) ++j;
            const QString word = src.mid(i, j - i);
            if (!(j < n && src[j] == u'"' && (word == u"u8" || word == u"u" || word == u"U" || word == u"L"))) close();
            i = j;
            continue;
        }
        close();
        ++i;
    }
    close();
    return out;
}

// The SQL file's text with its comments blanked (line breaks kept), one line number per character.
inline StatementText SqlText(const QString& src)
{
    StatementText t;
    t.text = src;
    t.lines.resize(src.size());
    int line = 1;
    const int n = src.size();
    for (int i = 0; i < n; ++i) {
        t.lines[i] = line;
        if (src[i] == u'\n') ++line;
    }
    int i = 0;
    while (i < n) {
        if (t.text[i] == u'\'') { // a literal: kept as it is
            ++i;
            while (i < n && t.text[i] != u'\'') ++i;
            ++i;
        } else if (t.text[i] == u'-' && i + 1 < n && t.text[i + 1] == u'-') {
            while (i < n && t.text[i] != u'\n') t.text[i++] = u' ';
        } else if (t.text[i] == u'/' && i + 1 < n && t.text[i + 1] == u'*') {
            while (i < n && !(t.text[i] == u'*' && i + 1 < n && t.text[i + 1] == u'/')) {
                if (t.text[i] != u'\n') t.text[i] = u' ';
                ++i;
            }
            for (int k = 0; k < 2 && i < n; ++k) t.text[i++] = u' ';
        } else {
            ++i;
        }
    }
    return t;
}

// The text with the contents of SQL literals blanked, so that words inside messages are not read.
inline QString BlankSqlLiterals(const QString& s)
{
    QString out = s;
    bool in = false;
    for (int i = 0; i < out.size(); ++i) {
        if (out[i] == u'\'') {
            in = !in;
        } else if (in) {
            out[i] = u' ';
        }
    }
    return out;
}

// Whether the operand that starts at `at` is a complete SQL literal written into the statement, with
// no arg marker (%1 … %99) in it.
inline bool WrittenLiteral(const QString& s, int at, bool cpp)
{
    if (at >= s.size() || s[at] != u'\'') return false;
    int i = at + 1;
    QString body;
    while (i < s.size()) {
        if (s[i] == u'\'') {
            if (i + 1 < s.size() && s[i + 1] == u'\'') {
                body += u'\'';
                i += 2;
                continue;
            }
            break;
        }
        body += s[i++];
    }
    if (i >= s.size()) return false; // the literal goes on outside this text: something is spliced in
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    return !(cpp && body.contains(marker));
}

// Whether the operand that starts at `at` is lower(...) or upper(...).
inline bool CaseFolded(const QString& s, int at)
{
    static const QRegularExpression fold(QStringLiteral("^(lower|upper)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    return fold.match(s.mid(at, 8)).hasMatch();
}

// Whether the text before `at` ends with an operand folded by lower()/upper().
inline bool FoldedBefore(const QString& s, int at)
{
    const QString before = s.left(at).trimmed();
    if (!before.endsWith(u')')) return false;
    int depth = 0;
    for (int i = before.size() - 1; i >= 0; --i) {
        if (before[i] == u')') ++depth;
        if (before[i] == u'(' && --depth == 0) {
            const QString word = before.left(i).trimmed().right(5).toLower();
            return word == u"lower" || word == u"upper";
        }
    }
    return false;
}

inline int SkipSpace(const QString& s, int i)
{
    while (i < s.size() && s[i].isSpace()) ++i;
    return i;
}

// The end of the argument that starts at `at`: the next comma (or "in" for position) at depth 0.
inline int ArgumentEnd(const QString& blank, int at, bool uptoIn)
{
    int depth = 0;
    for (int i = at; i < blank.size(); ++i) {
        const QChar c = blank[i];
        if (c == u'(') ++depth;
        if (c == u')') {
            if (depth == 0) return i;
            --depth;
        }
        if (depth == 0 && !uptoIn && c == u',') return i;
        if (depth == 0 && uptoIn && blank.mid(i, 4).compare(QLatin1String(" in "), Qt::CaseInsensitive) == 0) return i;
    }
    return blank.size();
}

// The findings of one statement text.
inline QVector<SearchFinding> Scan(const QString& file, const StatementText& t, bool cpp)
{
    QVector<SearchFinding> out;
    const QString& s = t.text;
    const QString blank = BlankSqlLiterals(s);
    // The line is the one of the test's word; the text shows a little of the statement around it.
    auto finding = [&](int at, int from, int to) {
        const int a = std::max(0, from);
        const int b = std::min<int>(s.size(), to);
        out.append({file, t.lines.value(at), s.mid(a, b - a).simplified()});
    };
    // LIKE, NOT LIKE, ~~ and !~~ (but not ~~*, which is ILIKE).
    static const QRegularExpression like(QStringLiteral("(\\blike\\b|!?~~(?!\\*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = like.globalMatch(blank); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int operand = SkipSpace(s, int(m.capturedEnd()));
        if (WrittenLiteral(s, operand, cpp)) continue;
        if (CaseFolded(s, operand) && FoldedBefore(s, int(m.capturedStart()))) continue;
        finding(int(m.capturedStart()), int(m.capturedStart()) - 40, operand + 30);
    }
    // strpos(text, needle) and position(needle in text): the needle.
    static const QRegularExpression contains(QStringLiteral("\\b(strpos|position)\\s*\\("),
                                             QRegularExpression::CaseInsensitiveOption);
    for (auto it = contains.globalMatch(blank); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool position = m.captured(1).compare(QLatin1String("position"), Qt::CaseInsensitive) == 0;
        const int first = SkipSpace(s, int(m.capturedEnd()));
        const int firstEnd = ArgumentEnd(blank, first, position);
        const int second = SkipSpace(s, firstEnd + (position ? 4 : 1));
        const int needle = position ? first : second;
        const int other = position ? second : first;
        if (WrittenLiteral(s, needle, cpp)) continue;
        if (CaseFolded(s, needle) && CaseFolded(s, other)) continue;
        finding(int(m.capturedStart()), int(m.capturedStart()), ArgumentEnd(blank, second, false) + 1);
    }
    return out;
}

// Whether the text holds a LIKE test (LIKE, ILIKE, ~~, ~~*) outside its SQL literals.
inline bool HasLikeTest(const QString& blank)
{
    static const QRegularExpression like(QStringLiteral("\\bi?like\\b|~~"), QRegularExpression::CaseInsensitiveOption);
    return like.match(blank).hasMatch();
}

// Whether an SQL literal's body holds a wildcard "%" of its own (not escaped).
inline bool WildcardBody(const QString& body)
{
    for (int i = 0; i < body.size(); ++i) {
        if (body[i] == u'\\') {
            ++i;
            continue;
        }
        if (body[i] == u'%') return true;
    }
    return false;
}

// Whether the SQL operand text escapes the typed text's own wildcards: replace() of both "%" and "_".
inline bool EscapedSqlOperand(const QString& operand)
{
    static const QRegularExpression replace(QStringLiteral("^replace\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    return replace.match(operand).hasMatch() && operand.contains(QLatin1String("'\\%'")) &&
           operand.contains(QLatin1String("'\\_'"));
}

// The operand of || that ends just before `at` (start, text) in `s`; `blank` has the literals blanked.
inline std::pair<int, QString> OperandBefore(const QString& s, const QString& blank, int at)
{
    int i = at - 1;
    while (i >= 0 && s[i].isSpace()) --i;
    if (i < 0) return {0, QString()};
    const int end = i + 1;
    if (s[i] == u'\'') { // a literal: back to its opening quote
        --i;
        while (i >= 0 && blank[i] != u'\'') --i;
        return {std::max(0, i), s.mid(std::max(0, i), end - std::max(0, i))};
    }
    if (s[i] == u')') {
        int depth = 0;
        for (; i >= 0; --i) {
            if (blank[i] == u')') ++depth;
            if (blank[i] == u'(' && --depth == 0) break;
        }
        --i;
    }
    while (i >= 0 && (IdentChar(s[i]) || s[i] == u':' || s[i] == u'.')) --i;
    return {i + 1, s.mid(i + 1, end - i - 1)};
}

// The operand of || that starts at or after `at`.
inline std::pair<int, QString> OperandAfter(const QString& s, const QString& blank, int at)
{
    int i = SkipSpace(s, at);
    const int start = i;
    if (i < s.size() && s[i] == u'\'') {
        ++i;
        while (i < s.size() && blank[i] != u'\'') ++i;
        return {start, s.mid(start, i + 1 - start)};
    }
    while (i < s.size() && (IdentChar(s[i]) || s[i] == u':' || s[i] == u'.')) ++i;
    i = SkipSpace(s, i);
    if (i < s.size() && s[i] == u'(') {
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (blank[i] == u'(') ++depth;
            if (blank[i] == u')' && --depth == 0) break;
        }
        ++i;
    }
    return {start, s.mid(start, i - start).trimmed()};
}

// The SQL literal operand's body, or nothing when the operand is no complete literal.
inline std::optional<QString> LiteralBody(const QString& operand)
{
    if (operand.size() < 2 || !operand.startsWith(u'\'') || !operand.endsWith(u'\'')) return std::nullopt;
    return operand.mid(1, operand.size() - 2);
}

// Hand-built patterns in one statement text: a wildcard literal joined with || or concat() to an
// operand that is no literal and does not escape the typed text.
inline QVector<SearchFinding> ScanBuiltPatterns(const QString& file, const StatementText& t)
{
    QVector<SearchFinding> out;
    const QString& s = t.text;
    const QString blank = BlankSqlLiterals(s);
    if (!HasLikeTest(blank)) return out;
    QVector<int> reported; // the typed operand of a chain ('%' || :v0 || '%') is said once
    auto judge = [&](const std::pair<int, QString>& a, const std::pair<int, QString>& b, int at) {
        const auto wild = LiteralBody(a.second);
        if (!wild || !WildcardBody(*wild) || b.second.isEmpty() || LiteralBody(b.second)) return;
        if (EscapedSqlOperand(b.second) || reported.contains(b.first)) return;
        reported.append(b.first);
        out.append({file, t.lines.value(at), s.mid(std::min(a.first, b.first),
                                                  std::max(a.first + a.second.size(), b.first + b.second.size()) -
                                                      std::min(a.first, b.first)).simplified()});
    };
    for (int at = blank.indexOf(QLatin1String("||")); at >= 0; at = blank.indexOf(QLatin1String("||"), at + 2)) {
        const auto left = OperandBefore(s, blank, at);
        const auto right = OperandAfter(s, blank, at + 2);
        judge(left, right, at);
        judge(right, left, at);
    }
    static const QRegularExpression concat(QStringLiteral("\\bconcat\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    for (auto it = concat.globalMatch(blank); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        std::vector<std::pair<int, QString>> args;
        for (int a = int(m.capturedEnd()); a < s.size();) {
            const int end = ArgumentEnd(blank, a, false);
            args.emplace_back(SkipSpace(s, a), s.mid(a, end - a).trimmed());
            if (end >= s.size() || blank[end] == u')') break;
            a = end + 1;
        }
        for (const auto& w : args)
            for (const auto& o : args)
                if (&w != &o) judge(w, o, int(m.capturedStart()));
    }
    return out;
}

// A C++ literal operand of +: "…", u"…", QStringLiteral("…"), QLatin1String("…"), QLatin1Char('…'),
// QChar('…'), '…'; its text, or nothing.
inline std::optional<QString> CppLiteralText(const QString& operand)
{
    static const QRegularExpression lit(
        QStringLiteral("^(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString|QLatin1Char|QChar)\\s*\\(\\s*)?"
                       "(?:u8|u|U|L)?([\"'])((?:\\\\.|(?!\\1).)*)\\1\\s*\\)?$"));
    const QRegularExpressionMatch m = lit.match(operand.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(2);
}

// The C++ operand of + that ends before `at` or starts after it: a literal (wrapped or not) or an
// identifier chain with calls (text.trimmed(), ui->Edit->text()).
inline QString CppOperand(const QString& src, int at, bool before)
{
    const int n = src.size();
    if (before) {
        int i = at - 1;
        while (i >= 0 && src[i].isSpace()) --i;
        const int end = i + 1;
        for (;;) {
            if (i >= 0 && src[i] == u')') { // a call's arguments
                int depth = 0;
                for (; i >= 0; --i) {
                    if (src[i] == u')') ++depth;
                    if (src[i] == u'(' && --depth == 0) break;
                }
                --i;
                while (i >= 0 && src[i].isSpace()) --i;
            } else if (i >= 0 && (src[i] == u'"' || src[i] == u'\'')) { // a literal
                const QChar q = src[i--];
                while (i >= 0 && !(src[i] == q && (i == 0 || src[i - 1] != u'\\'))) --i;
                --i;
            }
            while (i >= 0 && (IdentChar(src[i]) || src[i] == u':')) --i;
            if (i >= 0 && src[i] == u'.') {
                --i;
                continue;
            }
            if (i >= 1 && src[i] == u'>' && src[i - 1] == u'-') {
                i -= 2;
                continue;
            }
            break;
        }
        return src.mid(i + 1, end - i - 1).trimmed();
    }
    int i = at;
    while (i < n && src[i].isSpace()) ++i;
    const int start = i;
    for (;;) {
        while (i < n && (IdentChar(src[i]) || src[i] == u':')) ++i;
        if (i < n && (src[i] == u'"' || src[i] == u'\'')) {
            const QChar q = src[i++];
            while (i < n && src[i] != q) i += src[i] == u'\\' ? 2 : 1;
            ++i;
        }
        while (i < n && src[i].isSpace()) ++i;
        if (i < n && src[i] == u'(') {
            int depth = 0;
            for (; i < n; ++i) {
                if (src[i] == u'(') ++depth;
                if (src[i] == u')' && --depth == 0) break;
            }
            ++i;
        }
        if (i < n && src[i] == u'.') {
            ++i;
            continue;
        }
        if (i + 1 < n && src[i] == u'-' && src[i + 1] == u'>') {
            i += 2;
            continue;
        }
        break;
    }
    return src.mid(start, i - start).trimmed();
}

// Whether a C++ source escapes the variable's own "%" and "_" before `at`: <name>.replace('%', …) and
// <name>.replace('_', …), the wildcard written as a character or a string, wrapped or not.
inline bool EscapedBefore(const QString& src, const QString& name, int at)
{
    const QString before = src.left(at);
    auto replaced = [&](const char* wildcard) {
        const QRegularExpression r(QStringLiteral("\\b%1\\s*\\.\\s*replace\\s*\\(\\s*(?:QLatin1Char|QChar|QStringLiteral|QLatin1String|u)?"
                                                  "\\s*\\(?\\s*[\"']%2[\"']")
                                       .arg(QRegularExpression::escape(name), QLatin1String(wildcard)));
        return r.match(before).hasMatch();
    };
    return replaced("%") && replaced("_");
}

// Hand-built patterns of a C++ source's code (not its literals): "%" + text + "%" and "%%1%".arg().
inline QVector<SearchFinding> ScanCppBuiltPatterns(const QString& file, const QString& src)
{
    QVector<SearchFinding> out;
    // A wildcard in front of a text ("%" + text) is a pattern wherever it is built (the statement
    // that binds it often lives in another source); one only after a text (a percentage shown, or a
    // prefix pattern) is taken for a pattern in a source whose statements have a LIKE test.
    bool likes = false;
    for (const StatementText& t : CppLiterals(src))
        likes = likes || HasLikeTest(BlankSqlLiterals(t.text));
    // The code with comments blanked, literals kept, so that positions stay those of the source.
    QString code = src;
    for (int i = 0; i < code.size();) {
        if (code[i] == u'"' || (code[i] == u'\'' && !(i > 0 && code[i - 1].isLetterOrNumber()))) {
            const QChar q = code[i++];
            while (i < code.size() && code[i] != q && code[i] != u'\n') i += code[i] == u'\\' ? 2 : 1;
            ++i;
        } else if (code.mid(i, 2) == QLatin1String("//")) {
            while (i < code.size() && code[i] != u'\n') code[i++] = u' ';
        } else if (code.mid(i, 2) == QLatin1String("/*")) {
            while (i < code.size() && code.mid(i, 2) != QLatin1String("*/")) {
                if (code[i] != u'\n') code[i] = u' ';
                ++i;
            }
            for (int k = 0; k < 2 && i < code.size(); ++k) code[i++] = u' ';
        } else {
            ++i;
        }
    }
    auto lineOf = [&](int at) { return int(code.left(at).count(u'\n')) + 1; };
    auto wildcard = [](const QString& text) {
        static const QRegularExpression marker(QStringLiteral("%\\d"));
        QString t = text;
        t.remove(marker);
        // "%" itself, or the wildcard at the edge of an SQL literal being built (" like '%").
        return t == u"%" || t.endsWith(QLatin1String("'%")) || t.startsWith(QLatin1String("%'"));
    };
    QVector<int> reported;
    for (int at = 0; at < code.size(); ++at) {
        if (code[at] != u'+' || (at + 1 < code.size() && (code[at + 1] == u'+' || code[at + 1] == u'=')) ||
            (at > 0 && code[at - 1] == u'+'))
            continue;
        // Inside a literal: not an operator.
        int quotes = 0;
        for (int k = code.lastIndexOf(u'\n', at) + 1; k < at; ++k)
            if (code[k] == u'"' && (k == 0 || code[k - 1] != u'\\')) ++quotes;
        if (quotes % 2) continue;
        const QString left = CppOperand(code, at, true);
        const QString right = CppOperand(code, at + 1, false);
        for (int side = 0; side < 2; ++side) {
            const QString& w = side ? right : left;
            const QString& o = side ? left : right;
            const auto text = CppLiteralText(w);
            if (!text || !wildcard(*text) || o.isEmpty() || CppLiteralText(o)) continue;
            if (side == 1 && !likes) continue; // only after the text
            static const QRegularExpression variable(QStringLiteral("^[A-Za-z_]\\w*$"));
            if (variable.match(o).hasMatch() && EscapedBefore(code, o, at)) continue;
            const int line = lineOf(at);
            if (reported.contains(line)) continue;
            reported.append(line);
            out.append({file, line, QString(left + QStringLiteral(" + ") + right).simplified()});
        }
    }
    // A wildcard around an arg marker, filled by arg(): "%%1%".arg(text).
    static const QRegularExpression arg(QStringLiteral("\"(%%\\d+%?|%\\d+%)\"\\s*\\)?\\s*\\.\\s*arg\\s*\\("));
    for (auto it = arg.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).startsWith(QLatin1String("%%")) && !likes) continue; // "%1%": a percentage shown
        out.append({file, lineOf(int(m.capturedStart())), m.captured(0).simplified()});
    }
    return out;
}

} // namespace searchscan

// The findings of one source file's text; `cpp` for a C++ source, else an SQL file.
inline QVector<SearchFinding> SearchFindings(const QString& file, const QString& source, bool cpp)
{
    QVector<SearchFinding> out;
    if (cpp) {
        for (const StatementText& t : searchscan::CppLiterals(source)) {
            out += searchscan::Scan(file, t, true);
            out += searchscan::ScanBuiltPatterns(file, t);
        }
        out += searchscan::ScanCppBuiltPatterns(file, source);
    } else {
        const StatementText t = searchscan::SqlText(source);
        out += searchscan::Scan(file, t, false);
        out += searchscan::ScanBuiltPatterns(file, t);
    }
    return out;
}

// The program's folders (the tests, benchmarks and tools are not the program).
inline QStringList ProgramFolders()
{
    return {QStringLiteral("platform"),  QStringLiteral("core"),     QStringLiteral("appkit"),
            QStringLiteral("finance"),   QStringLiteral("repair"),   QStringLiteral("shell"),
            QStringLiteral("purchasing"), QStringLiteral("sales"),   QStringLiteral("inventory"),
            QStringLiteral("members"),   QStringLiteral("masterdata"), QStringLiteral("printing"),
            QStringLiteral("app")};
}

// The findings of every C++ source and SQL file of the program under `root`, and how many files were
// read.
inline QVector<SearchFinding> ProgramSearchFindings(const QString& root, int* filesRead = nullptr)
{
    QVector<SearchFinding> out;
    int files = 0;
    const QDir top(root);
    for (const QString& folder : ProgramFolders()) {
        QDirIterator it(top.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.sql")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            ++files;
            out += SearchFindings(top.relativeFilePath(path), QString::fromUtf8(f.readAll()),
                                  !path.endsWith(QLatin1String(".sql")));
        }
    }
    if (filesRead) *filesRead = files;
    return out;
}

} // namespace yytest
