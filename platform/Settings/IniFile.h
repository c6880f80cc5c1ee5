#pragma once
// A settings file in the classic INI layout ("[Section]", "Key=Value" lines, UTF-8).
// Every call reads the file, and every write rewrites it at once (atomically), so several
// IniFile objects on the same file always agree. Section and key names match without regard to
// case; order and comments of the file are kept.

#include <QString>

class IniFile {
public:
  explicit IniFile(const QString& fileName);

  const QString& FileName() const { return m_fileName; }

  QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
  void WriteString(const QString& section, const QString& key, const QString& value);

  // Decimal (or "0x" hexadecimal) text; `def` when missing or not a number.
  int ReadInteger(const QString& section, const QString& key, int def = 0) const;
  void WriteInteger(const QString& section, const QString& key, int value);

  // "1"/"0" as written by WriteBool; "true"/"false" and any integer are accepted too.
  bool ReadBool(const QString& section, const QString& key, bool def = false) const;
  void WriteBool(const QString& section, const QString& key, bool value);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);

private:
  QString m_fileName;
};
