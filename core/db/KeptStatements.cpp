#include "core/db/KeptStatements.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTime>
#include <libpq-fe.h>

namespace {

// Server type numbers of the results (pg_type.oid).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184,
              kTimeTz = 1266, kNumeric = 1700;

// A session's statements. The session is the connection handle together with its server process:
// a handle freed and allocated again at the same address belongs to another process.
struct Session {
    PGconn* conn = nullptr;
    int pid = 0;
    QHash<QString, QByteArray> names; // statement text -> prepared name
};

// Statements beyond this many are dropped (when no transaction is open) before another is kept.
constexpr int kMaxKept = 400;

QHash<QString, Session>& Sessions()
{
    static QHash<QString, Session> sessions; // by connection name
    return sessions;
}

quint64& Serial()
{
    static quint64 serial = 0;
    return serial;
}

PGconn* Handle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid()) return nullptr;
    const char* type = h.typeName();
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0) return nullptr;
    PGconn* conn = *static_cast<PGconn* const*>(h.constData());
    return (conn && PQstatus(conn) == CONNECTION_OK) ? conn : nullptr;
}

Session& SessionOf(const QSqlDatabase& db, PGconn* conn)
{
    Session& s = Sessions()[db.connectionName()];
    const int pid = PQbackendPID(conn);
    if (s.conn != conn || s.pid != pid) {
        // Another session: what was prepared went with the old one.
        s.names.clear();
        s.conn = conn;
        s.pid = pid;
    }
    return s;
}

bool Idle(PGconn* conn)
{
    return PQtransactionStatus(conn) == PQTRANS_IDLE;
}

void Deallocate(PGconn* conn, const QByteArray& name)
{
    PQclear(PQexec(conn, QByteArray("DEALLOCATE " + name).constData()));
}

// Only the statements kept here: others that the session holds stay.
void DeallocateAll(PGconn* conn, Session& s)
{
    QByteArray batch;
    for (const QByteArray& name : std::as_const(s.names))
        batch += "DEALLOCATE " + name + ";";
    if (!batch.isEmpty()) PQclear(PQexec(conn, batch.constData()));
    s.names.clear();
}

// The error text as the query class reports it for every other statement.
QString ErrorText(PGconn* conn, PGresult* r)
{
    QString msg = QString::fromUtf8(PQerrorMessage(conn));
    if (r) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        msg += QStringLiteral("(%1)").arg(QString::fromLatin1(state ? state : ""));
    }
    return msg;
}

QByteArray SqlState(PGresult* r)
{
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QByteArray(s) : QByteArray();
}

// A kept statement that the server no longer takes as it was prepared: the result of a changed
// function or table has other columns (0A000), or the statement is gone (26000).
bool Stale(const QByteArray& state)
{
    return state == "0A000" || state == "26000";
}

QByteArray ParamText(const QVariant& v, int* format)
{
    *format = 0;
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        *format = 1; // raw bytes
        return v.toByteArray();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::Bool:
        return v.toBool() ? QByteArray("1") : QByteArray("0");
    default:
        return v.toString().toUtf8();
    }
}

QMetaType::Type ValueType(Oid type)
{
    switch (type) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2:
    case kInt4:
    case kOid: return QMetaType::Int;
    case kFloat4:
    case kFloat8: return QMetaType::Double;
    case kDate: return QMetaType::QDate;
    case kTime:
    case kTimeTz: return QMetaType::QTime;
    case kTimestamp:
    case kTimestampTz: return QMetaType::QDateTime;
    case kBytea: return QMetaType::QByteArray;
    default: return QMetaType::QString; // numeric as its exact text, and every text type
    }
}

// The value of one cell, as the database driver gives it for the same column.
QVariant CellValue(PGresult* r, int row, int col, Oid type)
{
    if (PQgetisnull(r, row, col)) return QVariant(QMetaType(ValueType(type)));
    const char* val = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (type) {
    case kBool: return QVariant(val[0] == 't');
    case kInt8: return QByteArray::fromRawData(val, len).toLongLong();
    case kInt2:
    case kInt4: return QByteArray::fromRawData(val, len).toInt();
    case kOid: return int(QByteArray::fromRawData(val, len).toUInt());
    case kNumeric: return QString::fromLatin1(val, len);
    case kFloat4:
    case kFloat8: {
        bool ok = false;
        const double d = QByteArray::fromRawData(val, len).toDouble(&ok);
        return ok ? QVariant(d) : QVariant(QString::fromLatin1(val, len));
    }
    case kDate: return QDate::fromString(QString::fromLatin1(val, len), Qt::ISODate);
    case kTime:
    case kTimeTz: return QTime::fromString(QString::fromLatin1(val, len).left(12), Qt::ISODate);
    case kTimestamp:
    case kTimestampTz: {
        QString s = QString::fromLatin1(val, len);
        s.replace(QLatin1Char(' '), QLatin1Char('T'));
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        return type == kTimestampTz ? dt.toLocalTime() : dt;
    }
    case kBytea: {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &n);
        const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return out;
    }
    default: return QString::fromUtf8(val, len);
    }
}

// A column whose values are strings made from the text the server sends (numeric as its exact
// text, and every text type).
bool AsText(Oid type)
{
    return ValueType(type) == QMetaType::QString;
}

// True when v, a string made for a column of type, holds the text val (len bytes).
bool SameText(const QVariant& v, Oid type, const char* val, int len)
{
    const QString& s = *static_cast<const QString*>(v.constData());
    if (type == kNumeric) return s.size() == len && QtPrivate::equalStrings(QStringView(s), QLatin1String(val, len));
    return s.size() <= len && QtPrivate::equalStrings(QStringView(s), QUtf8StringView(val, len));
}

// The count of rows a statement without rows changed.
void ReadCount(PGresult* r, KeptResult* out)
{
    const char* affected = PQcmdTuples(r);
    out->rowsAffected = affected && *affected ? QByteArray(affected).toInt() : 0;
    out->fieldNames.clear();
    out->cells.clear();
    out->rowCount = 0;
}

// Whatever an earlier statement left unread on the connection is dropped first, as the
// one-call functions of the client library do.
void DropPending(PGconn* conn)
{
    while (PGresult* old = PQgetResult(conn)) PQclear(old);
}

// Runs the prepared statement name (empty: text as a statement of its own, planned for these
// values) and reads its rows one by one as the server sends them (not the whole result first and
// then the values): the values are made while the server still produces and sends the rest, and no
// second copy of the whole result is held. A failure after some rows (the statement failed half
// way) leaves no rows. Returns the status of the statement, and for a failure its error text and
// state.
ExecStatusType ReadRowByRow(PGconn* conn, const QByteArray& name, const QByteArray& text,
                            const QVector<const char*>& ptrs, const QVector<int>& lengths,
                            const QVector<int>& formats, KeptResult* out, QString* error, QByteArray* state)
{
    out->fieldNames.clear();
    out->cells.clear();
    out->rowCount = 0;
    out->rowsAffected = 0;
    DropPending(conn);
    const int sent = name.isEmpty()
                         ? PQsendQueryParams(conn, text.constData(), int(ptrs.size()), nullptr, ptrs.constData(),
                                             lengths.constData(), formats.constData(), 0)
                         : PQsendQueryPrepared(conn, name.constData(), int(ptrs.size()), ptrs.constData(),
                                               lengths.constData(), formats.constData(), 0);
    if (!sent) {
        *error = ErrorText(conn, nullptr);
        return PGRES_FATAL_ERROR;
    }
    // Without it (it cannot fail right after sending) the rows come as one result; read alike.
    PQsetSingleRowMode(conn);
    ExecStatusType status = PGRES_COMMAND_OK;
    bool failed = false, described = false;
    QVector<Oid> types;
    QVector<QVariant> last; // per column: the text value made last
    int cols = 0;
    while (PGresult* r = PQgetResult(conn)) {
        const ExecStatusType st = PQresultStatus(r);
        if (failed) {
            // Only the end of the statement follows.
        } else if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
            if (!described) {
                described = true;
                cols = PQnfields(r);
                types.resize(cols);
                last.resize(cols);
                for (int c = 0; c < cols; ++c) {
                    out->fieldNames.append(QString::fromUtf8(PQfname(r, c)));
                    types[c] = PQftype(r, c);
                }
            }
            const int rows = PQntuples(r);
            for (int row = 0; row < rows; ++row)
                for (int c = 0; c < cols; ++c) {
                    if (AsText(types[c]) && !PQgetisnull(r, row, c)) {
                        // A text the column held just before (the zeros of a pivot, a unit, a
                        // warehouse) shares that value instead of being made again.
                        const char* val = PQgetvalue(r, row, c);
                        const int len = PQgetlength(r, row, c);
                        QVariant& prev = last[c];
                        if (!prev.isValid() || !SameText(prev, types[c], val, len))
                            prev = CellValue(r, row, c, types[c]);
                        out->cells.emplaceBack(prev);
                    } else {
                        out->cells.emplaceBack(CellValue(r, row, c, types[c]));
                    }
                }
            out->rowCount += rows;
            if (st == PGRES_TUPLES_OK) {
                status = PGRES_TUPLES_OK;
                const char* affected = PQcmdTuples(r);
                out->rowsAffected = affected && *affected ? QByteArray(affected).toInt() : 0;
            }
        } else if (st == PGRES_COMMAND_OK) {
            status = st;
            const char* affected = PQcmdTuples(r);
            out->rowsAffected = affected && *affected ? QByteArray(affected).toInt() : 0;
        } else {
            failed = true;
            status = PGRES_FATAL_ERROR;
            *error = ErrorText(conn, r);
            *state = SqlState(r);
        }
        PQclear(r);
        // A copy state or a lost connection ends the reading (as the one-call functions do).
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH || PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    if (failed) {
        out->fieldNames.clear();
        out->cells.clear();
        out->rowCount = 0;
    }
    return status;
}

// A statement that groups rows (a report, a summary) is planned for its values on every run and not
// kept: the server switches a kept statement to one plan for all values after a few runs when that
// plan looks cheaper, and for a period it guesses a handful of rows, so a year's report would run
// on a plan made for a day (a month pivot took twice as long from its sixth run on). Planning such
// a statement costs little beside running it; the statements of a posting stay kept, planned once.
bool Groups(const QString& text)
{
    return text.contains(QLatin1String("group by"), Qt::CaseInsensitive);
}

// A statement on a staging table (T_Table, T_Table1, T_Table_POS: the lines of documents not yet
// posted) or on the count sheets (StockPD: a sheet's lines, saved and deleted again when it is
// posted, its posted lines kept for the history) is planned for its values on every run too, whether
// it reads or writes. Lines are staged and deleted with every document, so the deleted lines pile up
// between two vacuums of the table, and every stocktaking adds its lines to the count sheets; a plan
// kept from a moment the table was one page (a shop's first count sheets, a table emptied the day
// before) scans the whole table, reading the lines of every document posted since, where the plan
// made for the values reads the document's few lines through the index on its number, however many
// the table holds. Writing new lines (an insert of values) reads nothing of the table and stays kept.
bool OnStagingTable(const QString& text)
{
    if (!text.contains(QLatin1String("t_table"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("stockpd"), Qt::CaseInsensitive))
        return false;
    if (text.trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("select"), Qt::CaseInsensitive))
        return false;
    static const QRegularExpression table(
        QStringLiteral("(^|[^A-Za-z0-9_])(t_table(1|_pos)?|stockpd)($|[^A-Za-z0-9_])"),
        QRegularExpression::CaseInsensitiveOption);
    return table.match(text).hasMatch();
}

bool PlannedPerRun(const QString& text, bool wantRows)
{
    return (wantRows && Groups(text)) || OnStagingTable(text);
}

} // namespace

KeptRun RunKeptStatement(QSqlDatabase db, const QString& text, const QVector<QVariant>& values, bool wantRows,
                         KeptResult* out, QString* error)
{
    PGconn* conn = Handle(db);
    if (!conn) return KeptRun::NotKept;
    Session& s = SessionOf(db, conn);

    QVector<QByteArray> texts(values.size());
    QVector<const char*> ptrs(values.size());
    QVector<int> lengths(values.size()), formats(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (!v.isValid() || v.isNull()) {
            ptrs[i] = nullptr;
            continue;
        }
        texts[i] = ParamText(v, &formats[i]);
        ptrs[i] = texts[i].constData();
        lengths[i] = int(texts[i].size());
    }

    if (PlannedPerRun(text, wantRows)) {
        QString failure;
        QByteArray state;
        const ExecStatusType st =
            ReadRowByRow(conn, QByteArray(), text.toUtf8(), ptrs, lengths, formats, out, &failure, &state);
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return KeptRun::Ok;
        if (error) *error = failure;
        return KeptRun::Failed;
    }

    for (int attempt = 0; attempt < 2; ++attempt) {
        QByteArray name = s.names.value(text);
        const bool fresh = name.isEmpty();
        if (fresh) {
            if (s.names.size() >= kMaxKept && Idle(conn)) DeallocateAll(conn, s);
            name = "yy_kept_" + QByteArray::number(++Serial());
            PGresult* p = PQprepare(conn, name.constData(), text.toUtf8().constData(), int(values.size()), nullptr);
            const bool ok = PQresultStatus(p) == PGRES_COMMAND_OK;
            if (!ok && error) *error = ErrorText(conn, p);
            PQclear(p);
            if (!ok) return KeptRun::Failed;
            s.names.insert(text, name);
        }
        if (wantRows) {
            QString failure;
            QByteArray state;
            const ExecStatusType st =
                ReadRowByRow(conn, name, QByteArray(), ptrs, lengths, formats, out, &failure, &state);
            if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return KeptRun::Ok;
            if (!fresh && Stale(state)) {
                s.names.remove(text);
                if (Idle(conn)) {
                    Deallocate(conn, name);
                    continue;
                }
            }
            if (error) *error = failure;
            return KeptRun::Failed;
        }
        PGresult* r = PQexecPrepared(conn, name.constData(), int(values.size()), ptrs.constData(), lengths.constData(),
                                     formats.constData(), 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
            ReadCount(r, out);
            PQclear(r);
            return KeptRun::Ok;
        }
        const QByteArray state = SqlState(r);
        if (!fresh && Stale(state)) {
            // Prepared for a schema that has changed since: prepare again. Outside a transaction
            // right now; inside one the transaction has failed already, and the next use prepares.
            s.names.remove(text);
            if (Idle(conn)) {
                PQclear(r);
                Deallocate(conn, name);
                continue;
            }
        }
        if (error) *error = ErrorText(conn, r);
        PQclear(r);
        return KeptRun::Failed;
    }
    if (error) *error = QStringLiteral("prepared statement failed twice");
    return KeptRun::Failed;
}

void ForgetKeptStatements(QSqlDatabase db)
{
    PGconn* conn = Handle(db);
    if (!conn) return;
    Session& s = SessionOf(db, conn);
    if (Idle(conn))
        DeallocateAll(conn, s);
    else
        s.names.clear(); // a transaction is open: the names stay unused on the server
}

bool ConnectionBroken(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver()) return false;
    const QVariant h = db.driver()->handle();
    if (!h.isValid()) return false;
    const char* type = h.typeName();
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0) return false;
    PGconn* conn = *static_cast<PGconn* const*>(h.constData());
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

int KeptStatementCount(QSqlDatabase db)
{
    PGconn* conn = Handle(db);
    return conn ? int(SessionOf(db, conn).names.size()) : 0;
}
