/*
 * Reads and writes key=value settings files, keeping comments, blank lines and untouched entries
 * in place. Reads go through load(), which hands out a parsed Document from a process-wide cache
 * while the file's stamp is unchanged. Writes copy that document, alter the copy and give it to
 * changed(), which holds it as m_pending during a Batch or flushes it at once. flush() replaces
 * the file through QSaveFile and caches the new document. Cached documents are shared between
 * IniFile objects, so they must not be altered in place.
 */
#include "platform/IniFile.h"
#include "platform/Reasons.h"

#include "platform/ErrorClass.h"
#include "platform/ProtectedSecret.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <vector>

struct IniFile::Document {
    struct Line {
        bool entry = false; // key=value; otherwise a comment or blank line kept as it was
        QString key;
        QString value;
        // The line as read. WriteString empties it when the value changes, which tells serialize
        // to build the line anew from key and value.
        QString raw;
    };
    struct Section {
        QString name; // empty for the lines before the first section header
        bool header = true;
        std::vector<Line> lines;
        bool added = false; // new in this program run: set off from the one before by a blank line
    };
    std::vector<Section> sections;

    // The first section of a name wins if the file repeats it. The lines before the first header
    // have no name to be found by and are skipped.
    Section* find(const QString& name)
    {
        for (auto& s : sections)
            if (s.header && s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
        return nullptr;
    }
    const Section* find(const QString& name) const { return const_cast<Document*>(this)->find(name); }

    static Line* findKey(Section& s, const QString& key)
    {
        for (auto& l : s.lines)
            if (l.entry && l.key.compare(key, Qt::CaseInsensitive) == 0) return &l;
        return nullptr;
    }

    static Document parse(const QByteArray& bytes)
    {
        Document doc;
        QByteArray data = bytes;
        if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
        const QString text = QString::fromUtf8(data);
        // Made before any line is read, so sections.back() is valid for lines that come before the
        // first header.
        doc.sections.push_back(Section{QString(), false, {}, false});
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            // Splitting "a=1\n" gives "a=1" and an empty string; without this stop each save would
            // add a blank line at the end.
            if (i == lines.size() - 1 && line.isEmpty()) break; // the final line break
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
                doc.sections.push_back(Section{t.mid(1, t.size() - 2).trimmed(), true, {}, false});
                continue;
            }
            Line l;
            l.raw = line;
            // The first equals sign splits the line, so "a=b=c" has the key "a" and the value
            // "b=c". A line starting with "=" has no key and is kept as raw text.
            const int eq = line.indexOf(QLatin1Char('='));
            if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#')) && eq > 0) {
                l.entry = true;
                l.key = line.left(eq).trimmed();
                QString v = line.mid(eq + 1).trimmed();
                // One surrounding pair of quotes is taken off the value only; raw still has them,
                // so they stay in the file until the value is changed.
                if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                    v = v.mid(1, v.size() - 2);
                l.value = v;
            }
            doc.sections.back().lines.push_back(l);
        }
        return doc;
    }

    QByteArray serialize() const
    {
        QString out;
        for (const auto& s : sections) {
            if (s.header) {
                if (s.added && !out.isEmpty() && !out.endsWith(QLatin1String("\n\n"))) out += QLatin1Char('\n');
                out += QLatin1Char('[') + s.name + QLatin1String("]\n");
            }
            // A blank line also has an empty raw, but it is not an entry and so comes out blank
            // again instead of as "=".
            for (const auto& l : s.lines)
                out += (l.entry && l.raw.isEmpty() ? l.key + QLatin1Char('=') + l.value : l.raw) + QLatin1Char('\n');
        }
        return out.toUtf8();
    }
};

namespace {

// True when some value of the file is in the protected form of ProtectedSecret.
bool holdsSecret(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && ProtectedSecret::IsProtected(QString::fromUtf8(line.mid(eq + 1).trimmed()))) return true;
    }
    return false;
}

// Decides whether a cached document still fits its file. The metadata change time also catches a
// change that kept the size and had its modification time set back. Two missing files compare
// equal, so an absent file is cached too.
struct Stamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path)
{
    QFileInfo fi(path);
    Stamp s;
    s.exists = fi.exists();
    if (s.exists) {
        s.size = fi.size();
        s.modified = fi.lastModified().toMSecsSinceEpoch();
        s.changed = fi.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch();
    }
    return s;
}

struct CacheEntry {
    Stamp stamp;
    std::shared_ptr<IniFile::Document> doc;
};

QMutex& cacheMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, CacheEntry>& cache()
{
    static QHash<QString, CacheEntry> c;
    return c;
}

// Refuses names that would upset the line format. A key "[a" with the value "x]" would be written
// as "[a=x]", which parse takes for a section header. Outer blanks are refused because parse trims
// them, and the name would no longer be the same.
bool validName(const QString& name, bool isSection)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || t != name) return false;
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) return false;
    if (isSection) return !name.contains(QLatin1Char(']'));
    return !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('[')) &&
           !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('#'));
}

QString oneLine(QString v)
{
    // Replaced first, so that a CR LF pair becomes one blank and not two.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

// The absolute path is the cache key, so objects opened with different relative spellings can
// share an entry, and a later change of the current directory does no harm.
IniFile::IniFile(const QString& fileName) : m_fileName(QFileInfo(fileName).absoluteFilePath()) {}

IniFile::~IniFile()
{
    if (m_dirty) flush();
}

std::shared_ptr<IniFile::Document> IniFile::load() const
{
    // Inside a batch this object reads its own unsaved changes; other IniFile objects on the same
    // file see them only after the flush.
    if (m_pending) return m_pending;
    QMutexLocker lock(&cacheMutex());
    // Taken before the file is read: if the file changes in between, the entry carries the older
    // stamp and the next load reads again.
    const Stamp now = stampOf(m_fileName);
    auto it = cache().find(m_fileName);
    if (it != cache().end() && it->stamp == now) return it->doc;
    auto doc = std::make_shared<Document>();
    if (now.exists) {
        QFile f(m_fileName);
        if (f.open(QIODevice::ReadOnly))
            *doc = Document::parse(f.readAll());
        else
            m_lastError = Reasons::File(f, m_fileName);
    }
    // A missing file leaves the document without sections; this gives it the same shape as a
    // parsed one.
    if (doc->sections.empty()) doc->sections.push_back(Document::Section{QString(), false, {}, false});
    cache().insert(m_fileName, CacheEntry{now, doc});
    return doc;
}

// Takes a changed copy of the document: kept for the batch, or written now.
bool IniFile::changed(const std::shared_ptr<Document>& doc)
{
    m_pending = doc;
    m_dirty = true;
    // True here means only that the change is held; whether it reached the disk is told by
    // Batch::Commit.
    if (m_batchDepth > 0) return true;
    return flush();
}

bool IniFile::flush()
{
    // Nothing to write counts as success, so a batch without changes leaves the file untouched.
    if (!m_dirty || !m_pending) return true;
    auto doc = m_pending;
    // Dropped before the outcome is known, so after a failed write the reads go back to what the
    // file holds and not to the lost change.
    m_pending.reset();
    m_dirty = false;
    // A folder that could not be made shows up as a failed open just below.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile f(m_fileName);
    bool ok = f.open(QIODevice::WriteOnly);
    QString deviceError = ok ? QString() : f.errorString();
    if (ok) {
        const QByteArray text = doc->serialize();
        // A file that holds a secret (even protected) is for its owner's eyes only.
        if (holdsSecret(text)) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Written out before the commit: a write refused by a full disk would otherwise be lost
        // at the commit, which then puts an empty file in place of the settings.
        ok = f.write(text) == text.size() && f.flush();
        if (!ok) {
            deviceError = f.errorString();
            f.cancelWriting();
        } else if (!f.commit()) {
            ok = false;
            deviceError = f.errorString();
        }
    }
    QMutexLocker lock(&cacheMutex());
    if (!ok) {
        // A full disk or a folder without rights in the program's words, the folder named.
        const QString folder = QFileInfo(m_fileName).absolutePath();
        QString why = ErrorClass::Explain(deviceError, folder);
        // The device's text was not recognised, so a trial write into the folder supplies an error
        // number. If that write succeeds the number is 0, the message stays empty, and the general
        // wording of the next line is used.
        if (why.isEmpty()) why = ErrorClass::ForErrno(ErrorClass::ProbeWrite(folder), folder);
        m_lastError = why.isEmpty() ? Reasons::FromSystemText(deviceError, m_fileName) : why;
        cache().remove(m_fileName);
        return false;
    }
    // Stamped after the commit, so the next load finds this document instead of parsing the file
    // just written.
    cache().insert(m_fileName, CacheEntry{stampOf(m_fileName), doc});
    return true;
}

// The default stands in only for a missing section or key; a line "key=" gives an empty string.
// The const_cast merely reaches the non-const lookups, and nothing is altered.
QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    auto doc = load();
    auto* s = const_cast<Document&>(*doc).find(section);
    if (!s) return defaultValue;
    auto* l = Document::findKey(*s, key);
    return l ? l->value : defaultValue;
}

// "$1F" and "0x1F" both give 31. An empty value, trailing text such as "12a" or a number too large
// for int gives the default.
int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString v = ReadString(section, key);
    if (v.isEmpty()) return defaultValue;
    bool ok = false;
    int n = 0;
    if (v.startsWith(QLatin1Char('$')))
        n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : defaultValue;
}

// Any number other than zero is true, so "-1" is true; a word outside the four listed, such as
// "on", gives the default.
bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString v = ReadString(section, key).toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes")) return true;
    if (v == QLatin1String("false") || v == QLatin1String("no")) return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : defaultValue;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
    bool ok = false;
    const double d = ReadString(section, key).toDouble(&ok);
    return ok ? d : defaultValue;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (!validName(section, true) || !validName(key, false)) {
        m_lastError = QStringLiteral("无效的节名或键名：[%1] %2").arg(section, key);
        return false;
    }
    // A copy, because the loaded document may be the cached one that other objects are reading.
    auto doc = std::make_shared<Document>(*load());
    auto* s = doc->find(section);
    if (!s) {
        doc->sections.push_back(Document::Section{section, true, {}, true});
        // Taken after push_back, which may move the sections and leave earlier pointers dangling.
        s = &doc->sections.back();
    }
    const QString v = oneLine(value).trimmed();
    if (auto* existing = Document::findKey(*s, key)) {
        // An equal value is a success without a write, so the file and its stamp stay as they are.
        if (existing->value == v) return true;
        existing->value = v;
        existing->raw.clear();
    } else {
        // A new key goes after the last entry, before trailing blank lines.
        auto pos = s->lines.end();
        // With the lines "a=1", "" and "" the new key lands directly below "a=1". A comment stops
        // the walk as an entry does, so the key goes below it.
        while (pos != s->lines.begin() && !(pos - 1)->entry && (pos - 1)->raw.trimmed().isEmpty())
            --pos;
        Document::Line l;
        l.entry = true;
        l.key = key;
        l.value = v;
        s->lines.insert(pos, l);
    }
    return changed(doc);
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // Fifteen significant digits keep 0.1 as "0.1"; seventeen would write 0.10000000000000001.
    return WriteString(section, key, QString::number(value, 'g', 15));
}

bool IniFile::SectionExists(const QString& section) const
{
    return load()->find(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    auto doc = load();
    auto* s = const_cast<Document&>(*doc).find(section);
    return s && Document::findKey(*s, key);
}

QStringList IniFile::ReadSections() const
{
    QStringList out;
    for (const auto& s : load()->sections)
        if (s.header) out << s.name;
    return out;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList out;
    auto doc = load();
    if (auto* s = doc->find(section))
        for (const auto& l : s->lines)
            if (l.entry) out << l.key;
    return out;
}

QList<QPair<QString, QString>> IniFile::ReadSectionValues(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    auto doc = load();
    if (auto* s = doc->find(section))
        for (const auto& l : s->lines)
            if (l.entry) out.append({l.key, l.value});
    return out;
}

bool IniFile::EraseSection(const QString& section)
{
    auto doc = std::make_shared<Document>(*load());
    bool found = false;
    // Removes every section of that name, with its comments. As find returns the first match, a
    // remaining duplicate would otherwise come to light as if nothing had been erased.
    for (auto it = doc->sections.begin(); it != doc->sections.end();) {
        if (it->header && it->name.compare(section, Qt::CaseInsensitive) == 0) {
            it = doc->sections.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? changed(doc) : true;
}

bool IniFile::DeleteKey(const QString& section, const QString& key)
{
    auto doc = std::make_shared<Document>(*load());
    auto* s = doc->find(section);
    if (!s) return true;
    const auto before = s->lines.size();
    // Repeated keys all go, since findKey would otherwise turn up the next one with its old value.
    std::erase_if(s->lines,
                  [&](const Document::Line& l) { return l.entry && l.key.compare(key, Qt::CaseInsensitive) == 0; });
    return s->lines.size() == before ? true : changed(doc);
}

// Raises the depth that makes changed() hold its documents. Batches may be nested, and the IniFile
// must outlive them.
IniFile::Batch::Batch(IniFile& ini) : m_ini(ini)
{
    ++m_ini.m_batchDepth;
}

IniFile::Batch::~Batch()
{
    // Does nothing after an explicit Commit. A caller who needs to know whether the write
    // succeeded must call Commit itself, as a destructor returns nothing.
    Commit();
}

bool IniFile::Batch::Commit()
{
    if (m_done) return true;
    m_done = true;
    // Only the outermost batch writes: at depth 2 an inner Commit goes to 1 and returns true, and
    // the outer one goes to 0 and flushes.
    if (--m_ini.m_batchDepth > 0) return true;
    return m_ini.flush();
}
