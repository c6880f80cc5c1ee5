#pragma once
// INI settings files of the program ("SysSetup.ini", "Sys_Setup.ini", "Grid.ini").
//
// The files are plain UTF-8 text that a person can read and edit:
//     [F_Part]
//     DBGridEh1.P_Name.Width=160
// Section and key names compare without regard to case and keep the case they were first
// written with; Chinese keys and values are written as they are (no escaping). Comments
// (lines starting with ';' or '#') and the order of sections and keys survive a write.
//
// Every write goes to the file at once (written to a temporary file and renamed), unless a
// Batch is open on the object, in which case the file is written once when the last Batch
// ends. Every read sees the file as it is on disk: instances on the same file share one
// cached copy that is re-read when the file changes.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class IniFile {
public:
    explicit IniFile(const QString& fileName);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal with "0x" or "$"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    // "1"/"0", "true"/"false", "yes"/"no" or any integer (non-zero is true); else the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue = false) const;
    double ReadFloat(const QString& section, const QString& key, double defaultValue = 0) const;

    // False when the section or key name cannot be stored (empty, line breaks, '=' or ']' in
    // the wrong place) or when the file cannot be written (LastError() says why). Line breaks
    // inside a value are written as blanks: an INI value is one line.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value); // "1" / "0"
    bool WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // the key names, in file order
    QList<QPair<QString, QString>> ReadSectionValues(const QString& section) const;

    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    QString LastError() const { return m_lastError; }

    // Groups writes into one file write.
    class Batch {
    public:
        explicit Batch(IniFile& ini);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool Commit(); // writes now (also done by the destructor); false on failure
    private:
        IniFile& m_ini;
        bool m_done = false;
    };

    struct Document; // parsed file content (internal)

private:
    std::shared_ptr<Document> load() const;
    bool changed(const std::shared_ptr<Document>& doc);
    bool flush();

    QString m_fileName;
    int m_batchDepth = 0;
    bool m_dirty = false;
    std::shared_ptr<Document> m_pending; // the copy being changed inside a batch
    mutable QString m_lastError;
};
