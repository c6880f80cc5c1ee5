#pragma once
// The query class every query of the program is. It keeps the familiar dataset
// pattern: Close, SQL.Clear, SQL.Add, parameters, Open or ExecSQL. Open reads the
// whole result into memory; the dataset is a snapshot, writes are statements.

#include "core/db/CellStore.h"
#include "core/db/Currency.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <stdexcept>

class QSqlError;

class TMyADOQuery;
class TRmoHelper;

// Errors of the data layer. what() is UTF-8; Message() gives the text for a message box.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// The message for a text value that holds a NUL character (pasted or read from a file): the
// server cannot store one, so such a value never reaches it.
inline constexpr const char* TextWithNulMessage = "输入的文字中含有不能保存的空字符（NUL），请删除后再保存。";

// When the database server goes away under a running program (it died, was restarted, or ended
// the program's session), a statement fails with a connection error. The data module installs
// this handler: it brings the server and its connections back. The statement itself did not
// happen (an open transaction was rolled back by the server; the transaction object refuses every
// further statement of it until it is rolled back) and the caller gets LostConnectionMessage
// instead of the client library's text. When the connection cannot be had back at once, the
// caller gets ReconnectFailedMessage and the next statement on that connection tries again before
// it runs: an action after the server came back works as if nothing had happened.
// Returns true when the connection works again.
extern std::function<bool(QSqlDatabase db)> OnConnectionLost;
inline constexpr const char* LostConnectionMessage =
    "与数据库服务的连接中断，已经重新连接。刚才的操作没有完成，请重新操作。";
inline constexpr const char* ReconnectFailedMessage =
    "与数据库服务的连接中断，暂时不能重新连接，刚才的操作没有完成。请稍后再试。";
// True for an error that means the connection to the server is gone.
bool IsConnectionLost(const QSqlError& error, const QSqlDatabase& db);
// Before a statement: a connection found lost (now or earlier) is connected again first; throws
// EDatabaseError when it cannot be ("数据库没有连接" for a connection the program closed itself).
void EnsureConnection(const QSqlDatabase& db);
// The connection was found lost in the middle of an action: the transaction on it is over, the
// connection is brought back, and the action ends with LostConnectionMessage (or
// ReconnectFailedMessage).
[[noreturn]] void ThrowConnectionLost(const QSqlDatabase& db);
// How many times a lost connection has been connected again in this process: what lived only in
// a session (its temporary tables) is gone when this changed.
int ReconnectCount();

// A text for a column that holds no NULL: empty text where the value is null, as an edit field
// gives it.
inline QString NonNullText(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The connection name of the open account set.
inline const QString kMainConnection = QStringLiteral("ADOConnection1");
// The connection name of the registry database.
inline const QString kRegistryConnection = QStringLiteral("ADObasicDB");

// SQL text lines of a query.
class TStrings {
public:
    void Clear();
    void Add(const QString& line);
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }
    void SetText(const QString& text);
    int Count() const { return int(m_lines.size()); }
    const QString& operator[](int i) const { return m_lines[i]; }

private:
    friend class TMyADOQuery;
    QStringList m_lines;
    std::function<void()> m_changed;
};

class TParameter {
public:
    QString Name;
    QVariant Value;
};

// Parameters by name. Positional parameters are named v0, v1, ...
class TParameters {
public:
    TParameter& ParamByName(const QString& name);   // created when missing
    TParameter* FindParam(const QString& name);
    const TParameter* FindParam(const QString& name) const;
    int Count() const { return int(m_items.size()); }
    TParameter& Items(int i) { return m_items[i]; }
    const TParameter& Items(int i) const { return m_items[i]; }
    void Clear() { m_items.clear(); }

private:
    QVector<TParameter> m_items;
};

// One field of the current row.
class TField {
public:
    TField(const TMyADOQuery* query, int column) : m_q(query), m_col(column) {}
    QString FieldName() const;
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

private:
    const QVariant* Cell() const;
    const TMyADOQuery* m_q;
    int m_col;
};

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
using LocateOptions = int;

class TMyADOQuery {
public:
    explicit TMyADOQuery(QSqlDatabase db = QSqlDatabase::database(kMainConnection, false));
    TMyADOQuery(const TMyADOQuery&) = delete;
    TMyADOQuery& operator=(const TMyADOQuery&) = delete;
    virtual ~TMyADOQuery() = default;

    TStrings SQL;
    TParameters Parameters;
    bool NetChain = false;             // route through the remote data client
    TRmoHelper* ADORmoClient = nullptr;
    int RowsAffected = 0;
    TMyADOQuery* DataSource = nullptr; // master dataset whose current row fills same-named parameters

    // Shorthand for Parameters.ParamByName(name).Value = value (Currency is passed exactly).
    TMyADOQuery& Param(const QString& name, const QVariant& value);
    TMyADOQuery& Param(const QString& name, Currency value) { return Param(name, value.ToVariant()); }

    void SetConnection(QSqlDatabase db) { m_db = db; }
    QSqlDatabase Connection() const { return m_db; }

    // > 0: Open reads only the first PageSize rows of the statement (a query, in the order it gives)
    // and FetchMore the next ones, so that a long list opens at the same cost whatever its length.
    // 0: Open reads every row.
    int PageSize = 0;

    void Open();
    int ExecSQL();
    void Close();
    // Closes the query and makes sql its whole statement text (parameters are given after).
    void Prepare(const QString& sql);
    // Paged mode: whether rows beyond those read are left, and reading the next page of them
    // (with the values of the parameters as they were at Open). Returns the rows added.
    bool CanFetchMore() const { return m_active && m_morePending; }
    int FetchMore();
    // The statement as it goes to a server: ":name" placeholders as "?" and their values in order.
    QString StatementText(QVector<QVariant>* values) const { return PreparedText(values); }
    // Makes the dataset active with a result read elsewhere (the remote route): row-major cells.
    void LoadResult(QStringList fieldNames, QVector<QVariant> cells, int rows);
    bool Active() const { return m_active; }
    void BindMasterFields();

    // Navigation over the (filtered) rows.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    int RecNo() const;                 // 1-based; 0 when empty
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Locate(const QString& fields, const QVariantList& values, LocateOptions options = 0);
    bool Locate(const QString& field, const QVariant& value, LocateOptions options = 0)
    { return Locate(field, QVariantList{value}, options); }

    // Row filter. Open clears it.
    void SetFilter(std::function<bool(const TMyADOQuery&)> predicate);
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }

    // Fields of the current row.
    int FieldCount() const { return int(m_fieldNames.size()); }
    QString FieldName(int i) const { return m_fieldNames.value(i); }
    // Field names match without regard to case. Unknown names throw EDatabaseError.
    int FieldIndex(QStringView name) const;   // -1 when absent
    int FieldIndex(QLatin1String name) const;
    int FieldIndex(const char* name) const { return FieldIndex(QLatin1String(name)); }
    int FieldIndex(const QString& name) const { return FieldIndex(QStringView(name)); }
    bool HasField(QStringView name) const { return FieldIndex(name) >= 0; }
    TField FieldByName(QStringView name) const;
    TField FieldByName(QLatin1String name) const;
    TField FieldByName(const char* name) const { return FieldByName(QLatin1String(name)); }
    TField FieldByName(const QString& name) const { return FieldByName(QStringView(name)); }
    TField Fields(int i) const { return TField(this, i); }

    // Raw access for models: row is an index into all rows (not filtered).
    int RawRowCount() const { return m_rowCount; }
    const QVariant& RawValue(int row, int column) const { return m_cells[row * FieldCount() + column]; }
    int CurrentRawRow() const;           // -1 when none
    // Visible rows in order (all rows, or the filtered ones).
    int VisibleRowCount() const { return RecordCount(); }
    int VisibleToRaw(int visibleRow) const;

private:
    friend class TField;
    QString PreparedText(QVector<QVariant>* values, bool numbered = false) const;
    void Exec(QSqlQuery& query) const;
    // A statement with parameters through the statement kept for this connection and text
    // (KeptStatements.h); false when this connection keeps none.
    bool RunKept(bool wantRows);
    // Reads the page of the paged statement that starts at row offset, appending its rows.
    void ReadPage(int offset);
    void RebuildVisible();
    void IndexFields();
    template <typename View>
    int FindField(View name) const;

    QSqlDatabase m_db;
    bool m_active = false;
    QStringList m_fieldNames;
    QMultiHash<size_t, int> m_fieldHash;  // case-folded hash of a name -> column
    CellStore m_cells;                  // row by row
    int m_rowCount = 0;
    int m_pos = 0;                      // index into visible rows; == count means Eof
    bool m_bof = true;
    bool m_filtered = false;
    std::function<bool(const TMyADOQuery&)> m_filter;
    QVector<int> m_visible;             // used when filtered
    int m_probeRow = -1;                // raw row evaluated by the filter
    bool m_morePending = false;         // paged mode: rows beyond those read
    QString m_pageText;                 // paged mode: the statement with its limit and offset
    QVector<QVariant> m_pageValues;     // paged mode: the values of the parameters at Open
};

// Rewrites ":name" placeholders to positional "?" markers ("$1", "$2", ... when numbered),
// skipping literals, quoted identifiers, dollar-quoted bodies, comments and "::" casts. Returns
// the names in order of appearance (a name used twice appears twice).
QString TranslatePlaceholders(const QString& sql, QStringList* names, bool numbered = false);

// Forms declare their queries as TADOQuery; every one of them is a TMyADOQuery.
using TADOQuery = TMyADOQuery;
