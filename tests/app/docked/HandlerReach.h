#pragma once
// Which of a window's action handlers nothing reaches. A window names the methods that handle what
// the operator does after the event (SaveClick, GridDblClick, SearchEnter, KindChange, ...) and
// hands them to its buttons, menu entries, keys and signals in lambdas or as member pointers, which
// no meta-object records. So the handlers and the places that call them are read from the
// program's own sources (the tests left out), and
// tied to the windows by their classes (a window's dynamic type must be one the sources declare):
//   HandlerIndex::Unreached(cls)  the handlers that `cls` declares which nothing calls: no button,
//                                 action, key or other method of the class, of a class derived
//                                 from it, or of another class naming it. An override is reached
//                                 where the base's method is.
//   HandlerIndex::WithHandlers()  every class of the windows' folders that declares a handler: the
//                                 registered windows, their parts and the dialogs they open.
//   ClassOf(object)               the class of an object as the sources name it.
// A handler that does nothing by design is not declared as a handler.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cxxabi.h>
#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace yytest {

// The name endings of the methods that handle an operator's action.
inline const QString& HandlerEndings()
{
    static const QString e = QStringLiteral("(?:Click|KeyPress|KeyDown|Execute|Checked|Typed|Enter|Change)");
    return e;
}

// The text with comments and the contents of string and character literals blanked (line breaks kept).
inline QString BlankCommentsAndStrings(const QString& src)
{
    QString s = src;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
            while (i < n && s[i] != u'\n') s[i++] = u' ';
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            while (i < n && !(s[i] == u'*' && i + 1 < n && s[i + 1] == u'/')) {
                if (s[i] != u'\n') s[i] = u' ';
                ++i;
            }
            for (int k = 0; k < 2 && i < n; ++k) s[i++] = u' ';
        } else if (c == u'R' && i + 1 < n && s[i + 1] == u'"' && (i == 0 || !s[i - 1].isLetterOrNumber())) {
            const int open = s.indexOf(u'(', i + 2);
            if (open < 0) break;
            const QString end = QLatin1Char(')') + s.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const int close = s.indexOf(end, open);
            const int stop = close < 0 ? n : close + end.size();
            for (i = open; i < stop; ++i)
                if (s[i] != u'\n') s[i] = u' ';
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && s[i - 1].isLetterOrNumber()))) { // not a digit separator
            ++i;
            while (i < n && s[i] != c && s[i] != u'\n') {
                if (s[i] == u'\\' && i + 1 < n) s[i++] = u' ';
                s[i++] = u' ';
            }
            ++i;
        } else {
            ++i;
        }
    }
    return s;
}

inline QString ShortClassName(QString name)
{
    const int angle = name.indexOf(u'<');
    if (angle >= 0) name.truncate(angle);
    const int colons = name.lastIndexOf(QStringLiteral("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

class HandlerIndex {
public:
    struct Handler {
        QString name;
        QString file;
        int line = 0;
        bool overrides = false;
    };

    // The program's own sources under `root`, by path relative to it.
    static QMap<QString, QString> ReadSources(const QString& root)
    {
        QMap<QString, QString> out;
        for (const char* folder : {"platform", "core", "appkit", "finance", "repair", "shell", "purchasing", "sales",
                                   "inventory", "members", "masterdata", "printing", "app"}) {
            QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                if (f.open(QIODevice::ReadOnly)) out.insert(QDir(root).relativeFilePath(path), QString::fromUtf8(f.readAll()));
            }
        }
        return out;
    }

    explicit HandlerIndex(const QMap<QString, QString>& sources)
    {
        static const QRegularExpression classHead(
            QStringLiteral(R"(\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?(:[^;{}()]*)?\{)"));
        static const QRegularExpression handlerDecl(
            QStringLiteral(R"(\b(virtual\s+)?void\s+(\w+%1)\s*\([^)]*\)\s*(?:const\s*)?(override|final)?)").arg(HandlerEndings()));
        static const QRegularExpression nameUse(QStringLiteral(R"(\b(\w+%1)\b)").arg(HandlerEndings()));
        static const QRegularExpression baseName(QStringLiteral(R"((?:public|protected|private)?\s*(?:virtual\s+)?([\w:]+))"));
        static const QRegularExpression definedHere(QStringLiteral(R"(\b(\w+)::~?\w+\s*\()"));

        for (auto f = sources.begin(); f != sources.end(); ++f) {
            const QString text = BlankCommentsAndStrings(f.value());
            Source& src = m_sources[f.key()];
            src.text = text;
            // Classes declared here, their bases and their handlers (members of the class body itself).
            for (auto m = classHead.globalMatch(text); m.hasNext();) {
                const auto h = m.next();
                const QString cls = h.captured(1);
                const int open = h.capturedEnd() - 1;
                const int close = MatchingBrace(text, open);
                ClassInfo& info = m_classes[cls];
                info.files.insert(f.key());
                src.names.insert(cls);
                QString bases = h.captured(2).mid(1);
                bases.remove(QRegularExpression(QStringLiteral("<[^<>]*>")));
                for (const QString& b : bases.split(u',', Qt::SkipEmptyParts)) {
                    const auto bm = baseName.match(b.trimmed());
                    if (bm.hasMatch()) info.bases << ShortClassName(bm.captured(1));
                }
                // Windows live above the data layer and the generic controls, whose methods are not handlers.
                if (f.key().startsWith(QLatin1String("platform/")) || f.key().startsWith(QLatin1String("core/"))) continue;
                const QString body = text.mid(open + 1, close - open - 1);
                for (auto d = handlerDecl.globalMatch(body); d.hasNext();) {
                    const auto dm = d.next();
                    if (Depth(body, dm.capturedStart()) != 0) continue;
                    info.handlers << Handler{dm.captured(2), f.key(), LineOf(text, open + 1 + dm.capturedStart(2)),
                                             !dm.captured(3).isEmpty()};
                }
            }
            // Out-of-line members defined here tie the file to their class.
            for (auto m = definedHere.globalMatch(text); m.hasNext();) {
                const QString cls = m.next().captured(1);
                src.defines.insert(cls);
            }
            // Every mention of a handler's name that is not its declaration or definition.
            for (auto m = nameUse.globalMatch(text); m.hasNext();) {
                const auto u = m.next();
                const int from = std::max(0, int(u.capturedStart()) - 160);
                const QString before = text.mid(from, u.capturedStart() - from);
                static const QRegularExpression declared(QStringLiteral(R"(\b(?:void|bool|int)\s+(?:[\w:]+::)?$)"));
                if (declared.match(before).hasMatch()) continue;
                static const QRegularExpression qualified(QStringLiteral(R"((\w+)\s*::\s*$)"));
                Use use;
                use.file = f.key();
                if (const auto q = qualified.match(before); q.hasMatch())
                    use.qualifier = q.captured(1);
                else
                    use.member = before.trimmed().endsWith(u'.') || before.trimmed().endsWith(QStringLiteral("->"));
                m_uses[u.captured(1)] << use;
            }
        }
        for (auto s = m_sources.begin(); s != m_sources.end(); ++s)
            for (const QString& cls : s->defines)
                if (m_classes.contains(cls)) m_classes[cls].files.insert(s.key());
        for (auto c = m_classes.begin(); c != m_classes.end(); ++c)
            for (const QString& b : c->bases)
                if (m_classes.contains(b)) m_classes[b].derived << c.key();
    }

    bool Knows(const QString& cls) const { return m_classes.contains(cls); }

    // Every class that declares a handler.
    QStringList WithHandlers() const
    {
        QStringList out;
        for (auto c = m_classes.begin(); c != m_classes.end(); ++c)
            if (!c->handlers.isEmpty()) out << c.key();
        out.sort();
        return out;
    }

    // `cls` and the classes it derives from that the sources declare.
    QStringList WithBases(const QString& cls) const
    {
        QStringList out;
        QStringList todo{cls};
        while (!todo.isEmpty()) {
            const QString c = todo.takeFirst();
            if (out.contains(c) || !m_classes.contains(c)) continue;
            out << c;
            todo << m_classes[c].bases;
        }
        return out;
    }

    // One line per handler of `cls` (not of its bases) that nothing reaches.
    QStringList Unreached(const QString& cls) const
    {
        QStringList out;
        const auto c = m_classes.find(cls);
        if (c == m_classes.end()) return out;
        for (const Handler& h : c->handlers)
            if (!Reached(cls, h.name, h.overrides))
                out << QStringLiteral("%1::%2 (%3:%4) is reached from no control, key or method")
                           .arg(cls, h.name, h.file)
                           .arg(h.line);
        return out;
    }

private:
    struct ClassInfo {
        QSet<QString> files; // where it is declared or has members defined
        QStringList bases;
        QStringList derived;
        QList<Handler> handlers;
    };
    struct Use {
        QString file;
        QString qualifier; // Class::name
        bool member = false; // x.name or x->name
    };
    struct Source {
        QString text;
        QSet<QString> names;   // classes declared here
        QSet<QString> defines; // classes whose members are defined here
    };

    static int MatchingBrace(const QString& t, int open)
    {
        int depth = 0;
        for (int i = open; i < t.size(); ++i) {
            if (t[i] == u'{') ++depth;
            else if (t[i] == u'}' && --depth == 0) return i;
        }
        return t.size();
    }
    static int Depth(const QString& body, int pos)
    {
        int depth = 0;
        for (int i = 0; i < pos; ++i) {
            if (body[i] == u'{') ++depth;
            else if (body[i] == u'}') --depth;
        }
        return depth;
    }
    static int LineOf(const QString& t, int pos) { return int(t.left(pos).count(u'\n')) + 1; }

    QSet<QString> FamilyFiles(const QString& cls) const
    {
        // The class and every class derived from it: a derived window calls its base's handlers by name.
        QSet<QString> files;
        QStringList todo{cls};
        QSet<QString> seen;
        while (!todo.isEmpty()) {
            const QString c = todo.takeFirst();
            if (seen.contains(c) || !m_classes.contains(c)) continue;
            seen.insert(c);
            files.unite(m_classes[c].files);
            todo << m_classes[c].derived;
        }
        return files;
    }

    bool Reached(const QString& cls, const QString& name, bool overrides) const
    {
        const QSet<QString> family = FamilyFiles(cls);
        for (const Use& u : m_uses.value(name)) {
            if (!u.qualifier.isEmpty()) {
                if (u.qualifier == cls || WithBases(cls).contains(u.qualifier) || family.contains(u.file)) return true;
            } else if (family.contains(u.file)) {
                return true;
            } else if (u.member && QRegularExpression(QStringLiteral("\\b%1\\b").arg(cls)).match(m_sources[u.file].text).hasMatch()) {
                return true;
            }
        }
        // An override is called where the method it overrides is.
        if (overrides)
            for (const QString& b : m_classes[cls].bases)
                for (const QString& base : WithBases(b))
                    for (const Handler& h : m_classes[base].handlers)
                        if (h.name == name && Reached(base, name, h.overrides)) return true;
        return false;
    }

    QHash<QString, ClassInfo> m_classes;
    QHash<QString, QList<Use>> m_uses;
    QMap<QString, Source> m_sources;
};

// The class of `o` as the sources name it (its dynamic type, without namespaces).
inline QString ClassOf(const QObject* o)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status);
    const QString name = ShortClassName(QString::fromLatin1(status == 0 ? demangled : typeid(*o).name()));
    std::free(demangled);
    return name;
}

} // namespace yytest
