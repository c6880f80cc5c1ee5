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

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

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

} // namespace searchscan

// The findings of one source file's text; `cpp` for a C++ source, else an SQL file.
inline QVector<SearchFinding> SearchFindings(const QString& file, const QString& source, bool cpp)
{
    QVector<SearchFinding> out;
    if (cpp) {
        for (const StatementText& t : searchscan::CppLiterals(source)) out += searchscan::Scan(file, t, true);
    } else {
        out += searchscan::Scan(file, searchscan::SqlText(source), false);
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
