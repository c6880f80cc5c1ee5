/*
 * Reads and edits INI files as a plain list of text lines. A call loads the lines, finds the
 * section header's index, then searches for the key between that header and the next one. Writers
 * change the list at those indexes and save it whole, so lines the parser does not understand pass
 * through unchanged. The object holds only the file name; all indexes belong to one loaded list
 * and lose their meaning once it is edited or read again.
 */
#include "platform/Settings/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file. Reads then fall
// back to their defaults, and a first write creates the file.
QStringList readLines(const QString& fileName)
{
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  QByteArray data = f.readAll();
  // Drops the UTF-8 byte order mark. writeLines does not put it back, and it also ends lines with
  // a bare "\n", so a file with CRLF endings changes to LF at its first write.
  if (data.startsWith("\xEF\xBB\xBF"))
    data.remove(0, 3);
  QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
  // Text ending in a newline splits into one extra empty element: "a=1\n" gives two. Without this
  // removal, each save would add a blank line at the end.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

bool writeLines(const QString& fileName, const QStringList& lines)
{
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  QByteArray out;
  for (const QString& l : lines) {
    out += l.toUtf8();
    out += '\n';
  }
  // The result of write need not be tested here: QSaveFile remembers a write error, and commit
  // then returns false and leaves the old file in place.
  f.write(out);
  return f.commit();
}

// "[Name]" -> "Name"; empty for any other line.
QString sectionName(const QString& line)
{
  const QString t = line.trimmed();
  // "[ Main ]" gives "Main". "[]" gives an empty name and therefore counts as an ordinary line,
  // not as a header.
  if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
    return t.mid(1, t.size() - 2).trimmed();
  return {};
}

// Blank lines count as comments too. Only whole lines are judged, so in "Key=a ; b" the value is
// "a ; b".
bool isComment(const QString& line)
{
  const QString t = line.trimmed();
  return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

bool sameName(const QString& a, const QString& b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the "[section]" line, or -1.
int findSection(const QStringList& lines, const QString& section)
{
  for (int i = 0; i < lines.size(); ++i) {
    const QString s = sectionName(lines.at(i));
    // The first match wins when a section appears twice. The empty test stops a search for an
    // empty name from matching every ordinary line.
    if (!s.isEmpty() && sameName(s, section))
      return i;
  }
  return -1;
}

// One past the last line of the section that starts at `start`.
int sectionEnd(const QStringList& lines, int start)
{
  // `start` must be the header's own index. Blank lines and comments before the next header belong
  // to this section; for the last section the result is lines.size().
  int i = start + 1;
  while (i < lines.size() && sectionName(lines.at(i)).isEmpty())
    ++i;
  return i;
}

// Index of the key's line inside [from, to), or -1; `value` receives its value.
int findKey(const QStringList& lines, int from, int to, const QString& key, QString* value = nullptr)
{
  for (int i = from; i < to; ++i) {
    const QString& l = lines.at(i);
    if (isComment(l))
      continue;
    // Only the first "=" separates, so "url=a=b" has the value "a=b".
    const int eq = l.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    if (sameName(l.left(eq).trimmed(), key)) {
      if (value)
        *value = l.mid(eq + 1).trimmed();
      return i;
    }
  }
  return -1;
}

// Keeps a value on its own line. Stored as it is, "a\n[B]" would be read back as a value "a"
// followed by a new section B; here it becomes "a [B]".
QString oneLine(QString v)
{
  v.replace(QLatin1Char('\r'), QLatin1Char(' '));
  v.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return v;
}

}  // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {}

// `def` stands in only for a missing section or key. A line "Key=" exists and returns an empty
// string.
QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
  const QStringList lines = readLines(m_fileName);
  const int s = findSection(lines, section);
  if (s < 0)
    return def;
  QString v;
  if (findKey(lines, s + 1, sectionEnd(lines, s), key, &v) < 0)
    return def;
  return v;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
  QStringList lines = readLines(m_fileName);
  const QString line = key.trimmed() + QLatin1Char('=') + oneLine(value);
  int s = findSection(lines, section);
  if (s < 0) {
    // Sets a blank line before the new section, unless the file is empty or already ends with one.
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
      lines << QString();
    lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
  } else {
    const int end = sectionEnd(lines, s);
    const int k = findKey(lines, s + 1, end, key);
    if (k >= 0) {
      lines[k] = line;
    } else {
      // After the section's last non-blank line.
      int at = end;
      // With "[A]", "x=1", "", "[B]", `end` is 3 and `at` stops at 2, so the new key follows "x=1"
      // and the blank line stays before "[B]". The lower limit keeps `at` behind the header.
      while (at > s + 1 && lines.at(at - 1).trimmed().isEmpty())
        --at;
      lines.insert(at, line);
    }
  }
  writeLines(m_fileName, lines);
}

// "0x1F" gives 31. A missing key, an empty value, a bare "0x" or a number too large for int fails
// the conversion and gives `def`.
int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
  const QString v = ReadString(section, key);
  bool ok = false;
  int n = 0;
  if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    n = v.mid(2).toInt(&ok, 16);
  else
    n = v.toInt(&ok, 10);
  return ok ? n : def;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
  WriteString(section, key, QString::number(value));
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
  const QString v = ReadString(section, key);
  if (sameName(v, QStringLiteral("true")))
    return true;
  if (sameName(v, QStringLiteral("false")))
    return false;
  // Any nonzero decimal number is true, so "2" and "-1" are too. Hexadecimal text is not read
  // here, unlike in ReadInteger, and gives `def`.
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? n != 0 : def;
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const
{
  return findSection(readLines(m_fileName), section) >= 0;
}

// Also true for a key with an empty value, which ReadString alone cannot tell from a missing key
// when `def` is empty.
bool IniFile::ValueExists(const QString& section, const QString& key) const
{
  const QStringList lines = readLines(m_fileName);
  const int s = findSection(lines, section);
  return s >= 0 && findKey(lines, s + 1, sectionEnd(lines, s), key) >= 0;
}

void IniFile::EraseSection(const QString& section)
{
  QStringList lines = readLines(m_fileName);
  const int s = findSection(lines, section);
  if (s < 0)
    return;
  // Removes everything from the header up to the next one, including comments and blank lines in
  // between. A missing section returns earlier, without rewriting the file.
  lines.erase(lines.begin() + s, lines.begin() + sectionEnd(lines, s));
  writeLines(m_fileName, lines);
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
  QStringList lines = readLines(m_fileName);
  const int s = findSection(lines, section);
  if (s < 0)
    return;
  const int k = findKey(lines, s + 1, sectionEnd(lines, s), key);
  if (k < 0)
    return;
  // The header stays even when its last key goes, so SectionExists remains true.
  lines.removeAt(k);
  writeLines(m_fileName, lines);
}
