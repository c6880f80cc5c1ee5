/*
 * Runs SQL statements and holds their rows in memory, where a cursor walks them and fields convert
 * values as they are read. Open and ExecSQL fill parameters from a master query, turn :name
 * markers into positional ones and try a kept statement before an ordinary QSqlQuery; with
 * NetChain set, the transaction object does the work instead. The connection is checked before a
 * statement is sent, and a loss leads to a reconnect attempt. A filter lays a list of visible rows
 * over the raw ones, and the cursor counts visible rows. Set the text first, then the parameters.
 */
#include "core/db/TMyADOQuery.h"

#include "core/db/CommitOutcome.h"
#include "core/db/KeptStatements.h"
#include "core/db/StatementClock.h"
#include "core/db/TRmoHelper.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

// ---------------------------------------------------------------- StatementClock

namespace {

// One thread's clock: depth counts the Timed objects alive, total holds the nanoseconds of the
// finished outermost ones, and running has a meaning only while depth is above 0.
struct ThreadStatementClock {
    int depth = 0;
    qint64 total = 0;
    QElapsedTimer running;
};

ThreadStatementClock& ThisThreadsStatementClock()
{
    // One clock per thread, made on first use: no lock is needed, and statements of other threads
    // do not show in the figure.
    thread_local ThreadStatementClock clock;
    return clock;
}

} // namespace

qint64 StatementClock::Nanoseconds()
{
    return ThisThreadsStatementClock().total;
}

StatementClock::Timed::Timed()
{
    ThreadStatementClock& c = ThisThreadsStatementClock();
    // Only the step from 0 to 1 starts the timer. An inner Timed moves depth from 1 to 2 and back,
    // and the destructor adds the elapsed time once depth is 0 again.
    if (c.depth++ == 0) c.running.start();
}

StatementClock::Timed::~Timed()
{
    ThreadStatementClock& c = ThisThreadsStatementClock();
    if (--c.depth == 0) c.total += c.running.nsecsElapsed();
}

// ---------------------------------------------------------------- TStrings

void TStrings::Clear()
{
    m_lines.clear();
    // Clear and SetText report the change, Add does not. A query's handler drops its parameters
    // here, so values given before Clear or SetText are lost, while lines added later leave them
    // in place.
    if (m_changed) m_changed();
}

void TStrings::Add(const QString& line)
{
    m_lines.append(line);
}

void TStrings::SetText(const QString& text)
{
    m_lines = text.split(QLatin1Char('\n'));
    if (m_changed) m_changed();
}

// ---------------------------------------------------------------- TParameters

TParameter* TParameters::FindParam(const QString& name)
{
    for (auto& p : m_items)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const TParameter* TParameters::FindParam(const QString& name) const
{
    for (const auto& p : m_items)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

TParameter& TParameters::ParamByName(const QString& name)
{
    if (auto* p = FindParam(name)) return *p;
    // An unknown name is created with an invalid value, which is later bound as it stands. The
    // reference points into the list, so use it before another parameter is added.
    m_items.append(TParameter{name, QVariant()});
    return m_items.last();
}

// ---------------------------------------------------------------- placeholders

QString TranslatePlaceholders(const QString& sql, QStringList* names, bool numbered)
{
    // Numbers run per marker, not per name: "a = :x or b = :x" becomes "a = $1 or b = $2" and
    // names receives x twice, so values line up by position.
    int marker = 0;
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto isIdentStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted identifier; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // An unclosed quote leaves j at n: qMin then copies the rest of the text, and i = n +
            // 1 ends the loop.
            out += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0) j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('$')) {
            // Dollar quoting: $tag$ ... $tag$
            int j = i + 1;
            while (j < n && isIdent(sql[j]) && !sql[j].isDigit()) ++j;
            // Text between two equal tags is copied whole, so a colon in a function body is not
            // taken for a marker. A dollar after an identifier character is part of that name, and
            // "$1" stops at its digit; both are copied as they are.
            if (j < n && sql[j] == QLatin1Char('$') && !(i > 0 && isIdent(sql[i - 1]))) {
                const QString tag = sql.mid(i, j - i + 1);
                int end = int(sql.indexOf(tag, j + 1));
                end = end < 0 ? n : end + int(tag.size());
                out += QStringView(sql).mid(i, end - i);
                i = end;
            } else {
                out += c;
                ++i;
            }
        } else if (c == QLatin1Char(':')) {
            // Both colons of a cast such as x::date are copied together, so date is not read as a
            // parameter. A single colon with no letter or underscore after it, as in [1:2], is
            // copied too.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                out += QLatin1String("::");
                i += 2;
            } else if (i + 1 < n && isIdentStart(sql[i + 1]) && !(i > 0 && sql[i - 1] == QLatin1Char(':'))) {
                int j = i + 1;
                while (j < n && isIdent(sql[j])) ++j;
                if (names) names->append(sql.mid(i + 1, j - i - 1));
                if (numbered)
                    out += QLatin1Char('$') + QString::number(++marker);
                else
                    out += QLatin1Char('?');
                i = j;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// ---------------------------------------------------------------- TField

QString TField::FieldName() const { return m_q->FieldName(m_col); }

QVariant TField::Value() const
{
    // While a filter runs, m_probeRow names the raw row under test and takes the place of the
    // cursor, so a predicate can use the ordinary field readers.
    const int row = m_q->m_probeRow >= 0 ? m_q->m_probeRow : m_q->CurrentRawRow();
    if (row < 0) return QVariant();
    return m_q->RawValue(row, m_col);
}

const QVariant* TField::Cell() const
{
    // Picks the row as Value does, but hands out the address of the cell so that IsNull needs no
    // copy.
    const int row = m_q->m_probeRow >= 0 ? m_q->m_probeRow : m_q->CurrentRawRow();
    if (row < 0) return nullptr;
    return &m_q->RawValue(row, m_col);
}

bool TField::IsNull() const
{
    // Without a current row (empty result, or cursor past the end) the field counts as null, so
    // the As... readers return an empty or zero value instead of failing.
    const QVariant* v = Cell();
    return !v || !v->isValid() || v->isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (IsNull()) return QString();
    // QVariant would write "true" and "false" in small letters, so the capital forms are made
    // here.
    if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

qint64 TField::AsInt64() const
{
    const QVariant v = Value();
    if (IsNull()) return 0;
    bool ok = false;
    qint64 r = v.toLongLong(&ok);
    if (ok) return r;
    // Text such as "12.5000" is no integer for toLongLong, so it is read as a double and rounded,
    // halves away from zero: 12.5 gives 13 and -12.5 gives -13.
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok) return qint64(std::llround(d));
    throw EDatabaseError(QStringLiteral("“%1”不是有效的整数").arg(v.toString()));
}

int TField::AsInteger() const { return int(AsInt64()); }

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (IsNull()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) return d;
    const double d2 = v.toString().trimmed().toDouble(&ok);
    if (ok) return d2;
    throw EDatabaseError(QStringLiteral("“%1”不是有效的数值").arg(v.toString()));
}

Currency TField::AsCurrency() const
{
    const QVariant v = Value();
    if (IsNull()) return Currency();
    if (v.metaType().id() == QMetaType::QString) {
        auto c = Currency::Parse(v.toString());
        if (!c) {
            // Parse refuses blank text, which counts as no amount here; other text that does not
            // parse is an error.
            if (v.toString().trimmed().isEmpty()) return Currency();
            throw EDatabaseError(QStringLiteral("“%1”不是有效的金额").arg(v.toString()));
        }
        return *c;
    }
    return Currency::FromVariant(v);
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (IsNull()) return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        // Other text is tried as a number: "1.00" is true, "0.0" is false, and text that is no
        // number gives false without an error.
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    default:
        return v.toLongLong() != 0;
    }
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (IsNull()) return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    // The forms are tried in turn: date with time, date alone, then ISO. Text that fits none gives
    // an invalid QDateTime, not an exception, so callers have to check isValid.
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    return IsNull() ? QByteArray() : v.toByteArray();
}

// ---------------------------------------------------------------- TMyADOQuery

namespace {
// A query with NetChain set goes through the program's transaction object.
TRmoHelper& RemoteHelper()
{
    if (!RmoHelper) throw EDatabaseError(QStringLiteral("数据库没有连接"));
    return *RmoHelper;
}
} // namespace

TMyADOQuery::TMyADOQuery(QSqlDatabase db) : m_db(db)
{
    // Changing the text forgets the parameters of the previous statement.
    SQL.m_changed = [this] { Parameters.Clear(); };
    // Read once, at construction: a transaction object created later is not picked up by this
    // query here.
    if (RmoHelper) ADORmoClient = RmoHelper;
}

TMyADOQuery& TMyADOQuery::Param(const QString& name, const QVariant& value)
{
    // Currency is the program's own type, unknown to the database driver, so its ToVariant form is
    // stored instead.
    if (value.metaType() == QMetaType::fromType<Currency>())
        Parameters.ParamByName(name).Value = value.value<Currency>().ToVariant();
    else
        Parameters.ParamByName(name).Value = value;
    return *this;
}

QString TMyADOQuery::PreparedText(QVector<QVariant>* values, bool numbered) const
{
    QStringList names;
    const QString text = TranslatePlaceholders(SQL.Text(), &names, numbered);
    values->clear();
    values->reserve(names.size());
    for (const QString& name : names) {
        // A marker whose name was not given a parameter is an error, while a parameter the text
        // does not mention is ignored. The values are copied in marker order, a repeated name once
        // per marker.
        const TParameter* p = Parameters.FindParam(name);
        if (!p) throw EDatabaseError(QStringLiteral("参数 %1 没有赋值").arg(name));
        // The server cannot store a NUL character in text: refused with a message, not its error.
        if (p->Value.typeId() == QMetaType::QString && p->Value.toString().contains(QChar(0)))
            throw EDatabaseError(QString::fromUtf8(TextWithNulMessage));
        values->append(p->Value);
    }
    return text;
}

// Called by Reconnect to open a lost connection again. While it is empty no reconnect is tried,
// and the statement ends in the error for a failed reconnect.
std::function<bool(QSqlDatabase db)> OnConnectionLost;

bool IsConnectionLost(const QSqlError& error, const QSqlDatabase& db)
{
    if (!db.isOpen()) return true;
    const QString code = error.nativeErrorCode();
    // Connection exceptions, and the server shutting down or crashing.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))) return true;
    if (error.type() == QSqlError::ConnectionError) return true;
    const QString text = error.text();
    // Last resort for a failure that carries no matching SQLSTATE: the wording of the client
    // library is searched.
    return text.contains(QLatin1String("server closed the connection")) ||
           text.contains(QLatin1String("no connection to the server")) ||
           text.contains(QLatin1String("terminating connection"));
}

namespace {

// Connections found lost and not connected again yet (by name): unlike one the program closed on
// purpose, such a connection is tried again before its next statement.
QSet<QString>& LostConnections()
{
    static QSet<QString> lost;
    return lost;
}

int& Reconnects()
{
    static int n = 0;
    return n;
}

// The transaction object's transaction on db is over (the server rolled it back).
void TransactionGone(const QSqlDatabase& db)
{
    // Reset only when the local transaction object uses this same connection; the loss of another
    // connection leaves its transaction alone.
    if (RmoHelper && !RmoHelper->Remote() && RmoHelper->Connection.connectionName() == db.connectionName())
        RmoHelper->ConnectionReset();
}

// The data module's handler, once at a time: true when db works again.
bool Reconnect(const QSqlDatabase& db)
{
    static bool recovering = false;
    // The handler may run statements itself. If one of them fails on the connection and comes back
    // here, it gets false at once instead of starting the handler again.
    if (!OnConnectionLost || recovering) return false;
    recovering = true;
    bool back = false;
    try {
        back = OnConnectionLost(db);
    } catch (...) {
    }
    recovering = false;
    // The handler's true is not enough: the connection must also be open and its link unbroken. An
    // exception from the handler counts as a failure.
    back = back && db.isOpen() && !ConnectionBroken(db);
    if (back) {
        LostConnections().remove(db.connectionName());
        ++Reconnects();
    } else {
        // Remembering the name lets EnsureConnection try again before the next statement, even if
        // the handler left the connection closed.
        LostConnections().insert(db.connectionName());
    }
    return back;
}

// A statement on the connection whose transaction was lost: refused until the transaction is
// rolled back, so that nothing of it runs on the new session outside a transaction.
void RefuseInLostTransaction(const QSqlDatabase& db)
{
    if (RmoHelper && RmoHelper->TransactionLost() && !RmoHelper->Remote() &&
        RmoHelper->Connection.connectionName() == db.connectionName())
        throw EDatabaseError(QString::fromUtf8(LostConnectionMessage));
}

// The error of a kept statement (its text ends in the SQLSTATE) that means the connection is gone.
bool KeptErrorIsConnectionLost(const QString& error, const QSqlDatabase& db)
{
    // Matches a code in brackets at the very end of the message, such as "(08006)" or "(57P01)";
    // the same characters elsewhere in the text do not count.
    static const QRegularExpression state(QStringLiteral("\\((08[0-9A-Z]{3}|57P0[1-3])\\)\\s*$"));
    return ConnectionBroken(db) || state.match(error).hasMatch() ||
           error.contains(QLatin1String("server closed the connection")) ||
           error.contains(QLatin1String("no connection to the server"));
}

} // namespace

void EnsureConnection(const QSqlDatabase& db)
{
    // Comes before the state checks: after a reconnect the connection looks healthy, although the
    // transaction that ran on it is gone.
    RefuseInLostTransaction(db);
    const bool open = db.isValid() && db.isOpen();
    if (open && !ConnectionBroken(db)) {
        // Working again (opened anew by the program): a later close is the program's own.
        if (!LostConnections().isEmpty()) LostConnections().remove(db.connectionName());
        return;
    }
    // Closed by the program (a restore under way): it stays closed.
    if (!open && !(db.isValid() && LostConnections().contains(db.connectionName())))
        throw EDatabaseError(QStringLiteral("数据库没有连接"));
    TransactionGone(db);
    // Nothing has been sent yet at this point, so a successful reconnect returns normally and the
    // caller sends its statement on the new session.
    if (!Reconnect(db)) throw EDatabaseError(QString::fromUtf8(ReconnectFailedMessage));
}

void ThrowConnectionLost(const QSqlDatabase& db)
{
    TransactionGone(db);
    // Throws even when the connection is back. The failed statement is not repeated, since the
    // server may already have carried it out; the message tells whether the connection works
    // again.
    if (Reconnect(db)) throw EDatabaseError(QString::fromUtf8(LostConnectionMessage));
    throw EDatabaseError(QString::fromUtf8(ReconnectFailedMessage));
}

bool ReconnectAfterLoss(const QSqlDatabase& db)
{
    // The same steps as ThrowConnectionLost, but the caller gets the outcome as a bool and reports
    // it in its own way.
    TransactionGone(db);
    return Reconnect(db);
}

int ReconnectCount()
{
    return Reconnects();
}

void TMyADOQuery::Exec(QSqlQuery& query) const
{
    EnsureConnection(m_db);
    // High precision makes the driver return numeric columns as text, so decimals do not pass
    // through a double; the field readers therefore accept numbers in text form.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QVector<QVariant> values;
    const QString text = PreparedText(&values);
    bool ok;
    // Without parameters the text goes out directly, with no prepare step.
    if (values.isEmpty()) {
        ok = query.exec(text);
    } else {
        ok = query.prepare(text);
        if (ok) {
            for (const QVariant& v : values) {
                // Switch columns are smallint 0/1: a bool goes as the text "1"/"0", which the
                // server reads as the parameter's type (smallint, or boolean where one is).
                if (v.typeId() == QMetaType::Bool && !v.isNull())
                    query.addBindValue(v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
                else
                    query.addBindValue(v);
            }
            ok = query.exec();
        }
    }
    if (!ok) {
        const QSqlError err = query.lastError();
        QString msg = err.databaseText().trimmed();
        if (msg.isEmpty()) msg = err.text().trimmed();
        // Checked before the server's own message is thrown: ThrowConnectionLost does not return,
        // and it also starts the reconnect.
        if (IsConnectionLost(err, m_db)) ThrowConnectionLost(m_db);
        throw EDatabaseError(msg);
    }
}

// False means the statement was not run here and the caller has to send it the ordinary way. A
// statement that did run and failed throws instead, so it is not sent a second time.
bool TMyADOQuery::RunKept(bool wantRows)
{
    if (!m_db.isValid()) return false;
    EnsureConnection(m_db);
    QVector<QVariant> values;
    const QString text = PreparedText(&values, true);
    if (values.isEmpty()) return false; // one round trip already
    KeptResult r;
    QString error;
    switch (RunKeptStatement(m_db, text, values, wantRows, &r, &error)) {
    case KeptRun::NotKept:
        return false;
    case KeptRun::Failed:
        if (KeptErrorIsConnectionLost(error.trimmed(), m_db)) ThrowConnectionLost(m_db);
        throw EDatabaseError(error.trimmed());
    case KeptRun::Ok:
        break;
    }
    // Without rows only the count changes; a result opened earlier on this query stays as it is.
    if (!wantRows) {
        RowsAffected = qMax(0, r.rowsAffected);
        return true;
    }
    m_fieldNames = r.fieldNames;
    IndexFields();
    m_cells = std::move(r.cells);
    m_rowCount = r.rowCount;
    m_active = true;
    m_pos = 0;
    m_bof = true;
    return true;
}

void TMyADOQuery::BindMasterFields()
{
    // Works on the parameters already in the list, so a marker that has no parameter yet is not
    // filled from the master.
    if (!DataSource || Parameters.Count() == 0 || !DataSource->Active()) return;
    for (int i = 0; i < Parameters.Count(); ++i) {
        TParameter& p = Parameters.Items(i);
        const int col = DataSource->FieldIndex(p.Name);
        // A parameter named like a master column takes the value of the master's current row,
        // replacing what the caller had set. If the master has no current row, it becomes null.
        if (col >= 0) p.Value = DataSource->Fields(col).Value();
    }
}

void TMyADOQuery::Open()
{
    const StatementClock::Timed timed;
    if (NetChain) { // remote mode
        RemoteHelper().OpenQuery(*this, QString());
        return;
    }
    // A filter lasts for one result: opening drops it, so SetFilter and SetFiltered have to be
    // called after Open.
    m_filtered = false;
    m_filter = nullptr;
    m_visible.clear();
    BindMasterFields();
    m_morePending = false;
    if (PageSize > 0) {
        // The statement as a sub-query, one row more than a page to learn whether more follow.
        m_pageText = PreparedText(&m_pageValues, true);
        const int n = int(m_pageValues.size());
        // The two extra markers follow the statement's own: with two parameters they are $3 and
        // $4. The line end before the closing bracket keeps a "--" comment on the last line from
        // swallowing it.
        m_pageText = QStringLiteral("select * from (\n%1\n) as yy_page limit $%2 offset $%3")
                         .arg(m_pageText)
                         .arg(n + 1)
                         .arg(n + 2);
        // ReadPage appends to the cells and adds to the count, so both must start empty for the
        // first page.
        m_fieldNames.clear();
        m_cells.clear();
        m_rowCount = 0;
        ReadPage(0);
        m_pos = 0;
        m_bof = true;
        return;
    }
    if (RunKept(true)) return;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);   // read once, front to back
    Exec(query);
    m_fieldNames.clear();
    m_cells.clear();
    m_rowCount = 0;
    // The names come from the record, not from a row, so an empty result still has its fields.
    const QSqlRecord rec = query.record();
    const int cols = rec.count();
    for (int c = 0; c < cols; ++c) m_fieldNames.append(rec.fieldName(c));
    IndexFields();
    while (query.next()) {
        // Cells lie row by row in one list: with 3 columns, row 2 and column 1 (both from 0) are
        // at index 2 * 3 + 1 = 7.
        for (int c = 0; c < cols; ++c) m_cells.append(query.value(c));
        ++m_rowCount;
    }
    m_active = true;
    m_pos = 0;
    m_bof = true;
}

int TMyADOQuery::ExecSQL()
{
    const StatementClock::Timed timed;
    if (NetChain) { // remote mode
        RemoteHelper().ExecQuery(*this);
        return RowsAffected;
    }
    BindMasterFields();
    if (RunKept(false)) return RowsAffected;
    QSqlQuery query(m_db);
    Exec(query);
    // The driver reports -1 when it cannot tell the count; callers get 0 then.
    RowsAffected = qMax(0, query.numRowsAffected());
    return RowsAffected;
}

void TMyADOQuery::ReadPage(int offset)
{
    EnsureConnection(m_db);
    QVector<QVariant> values = m_pageValues;
    // The order must match the markers added in Open: limit first, then offset. The offset is the
    // number of raw rows already read, and the statement runs anew for each page, so pages fit
    // together only if its rows come in a fixed order.
    values << PageSize + 1 << offset;
    KeptResult r;
    QString error;
    const KeptRun run = RunKeptStatement(m_db, m_pageText, values, true, &r, &error);
    if (run == KeptRun::Failed && KeptErrorIsConnectionLost(error.trimmed(), m_db)) ThrowConnectionLost(m_db);
    // Paging has no ordinary path to fall back on, so NotKept is an error here too, with a message
    // of its own when none was given.
    if (run != KeptRun::Ok)
        throw EDatabaseError(error.isEmpty() ? QStringLiteral("分页查询只能用于服务器连接") : error.trimmed());
    const int cols = int(r.fieldNames.size());
    // With a PageSize of 100, 101 rows are asked for. If 101 arrive, 100 are kept and more are
    // pending; if 100 or 40 arrive, all are kept and the result is complete.
    const int take = qMin(r.rowCount, PageSize);
    // Later pages come from the same text, so the names and their index are set by the first page
    // alone.
    if (offset == 0) {
        m_fieldNames = r.fieldNames;
        IndexFields();
    }
    // Counted in cells, not rows; the surplus row is the last one and stays behind.
    m_cells.appendFrom(r.cells, qsizetype(take) * cols);
    m_rowCount += take;
    m_morePending = r.rowCount > PageSize;
    m_active = true;
}

int TMyADOQuery::FetchMore()
{
    if (!CanFetchMore()) return 0;
    const int before = m_rowCount;
    {
        // The block ends the timing before the filter runs, so the predicate's work is not counted
        // as statement time.
        const StatementClock::Timed timed;
        ReadPage(m_rowCount);
    }
    // New rows are added behind the old ones, so the position can stay; qMin guards against a
    // predicate that now keeps fewer rows. The return value counts raw rows read, which may be
    // more than became visible.
    if (m_filtered && m_filter) {
        const int pos = m_pos;
        RebuildVisible();
        m_pos = qMin(pos, RecordCount());
    }
    return m_rowCount - before;
}

// Takes over a result obtained elsewhere. The cells must come row by row and number rows times the
// field names; this is not checked here.
void TMyADOQuery::LoadResult(QStringList fieldNames, QVector<QVariant> cells, int rows)
{
    m_filtered = false;
    m_filter = nullptr;
    m_visible.clear();
    m_fieldNames = std::move(fieldNames);
    IndexFields();
    m_cells.adopt(std::move(cells));
    m_rowCount = rows;
    m_active = true;
    m_pos = 0;
    m_bof = true;
}

void TMyADOQuery::Prepare(const QString& sql)
{
    // Closes first, then replaces the text; SQL.Clear also drops the parameters of the former
    // statement.
    Close();
    SQL.Clear();
    SQL.Add(sql);
}

void TMyADOQuery::Close()
{
    // Clears the result and the paging state but not the text or the parameters, so the query can
    // be opened again with new values.
    m_morePending = false;
    m_pageValues.clear();
    m_active = false;
    m_fieldNames.clear();
    m_fieldHash.clear();
    m_cells.clear();
    m_rowCount = 0;
    m_pos = 0;
    m_bof = true;
    m_visible.clear();
}

void TMyADOQuery::RebuildVisible()
{
    m_visible.clear();
    if (!m_filtered || !m_filter) return;
    for (int r = 0; r < m_rowCount; ++r) {
        // Row by row, the predicate sees this query as if its cursor stood on r. With rows 1 and 3
        // of five kept, m_visible is [1, 3]. The probe must return to -1 even on an exception, or
        // later field reads would stick to that row.
        m_probeRow = r;
        bool keep = false;
        try {
            keep = m_filter(*this);
        } catch (...) {
            m_probeRow = -1;
            throw;
        }
        if (keep) m_visible.append(r);
    }
    m_probeRow = -1;
}

void TMyADOQuery::SetFilter(std::function<bool(const TMyADOQuery&)> predicate)
{
    // The predicate takes effect only while m_filtered is on, so SetFilter and SetFiltered may
    // come in either order. Both put the cursor on the first visible row.
    m_filter = std::move(predicate);
    RebuildVisible();
    First();
}

void TMyADOQuery::SetFiltered(bool on)
{
    m_filtered = on;
    RebuildVisible();
    First();
}

int TMyADOQuery::RecordCount() const
{
    if (!m_active) return 0;
    // Counts visible rows, and in a paged result only those read so far.
    return (m_filtered && m_filter) ? int(m_visible.size()) : m_rowCount;
}

int TMyADOQuery::VisibleToRaw(int visibleRow) const
{
    // The cursor may stand one past the last row; that position gives -1, which the fields read as
    // null.
    if (visibleRow < 0 || visibleRow >= RecordCount()) return -1;
    return (m_filtered && m_filter) ? m_visible[visibleRow] : visibleRow;
}

int TMyADOQuery::CurrentRawRow() const { return VisibleToRaw(m_pos); }

void TMyADOQuery::First()
{
    m_pos = 0;
    m_bof = true;
}

void TMyADOQuery::Next()
{
    // Stops at RecordCount, one past the last row, which is where Eof becomes true.
    if (m_pos < RecordCount()) ++m_pos;
    m_bof = false;
}

void TMyADOQuery::Prior()
{
    if (m_pos > 0) {
        --m_pos;
        m_bof = false;
    } else {
        // Bof becomes true on the attempt to go before the first row, not on reaching it, so a
        // backward loop still handles row 0.
        m_bof = true;
    }
}

void TMyADOQuery::Last()
{
    // Lands on the last row itself, so Eof stays false until a further Next.
    m_pos = qMax(0, RecordCount() - 1);
    m_bof = RecordCount() == 0;
}

bool TMyADOQuery::Eof() const { return RecordCount() == 0 || m_pos >= RecordCount(); }

bool TMyADOQuery::Bof() const { return RecordCount() == 0 || (m_bof && m_pos == 0); }

int TMyADOQuery::RecNo() const
{
    if (RecordCount() == 0) return 0;
    // Counts from 1 and stays on the last row past the end: with 3 rows and m_pos 3 the result is
    // 3.
    return qMin(m_pos, RecordCount() - 1) + 1;
}

void TMyADOQuery::SetRecNo(int recNo)
{
    // A number out of range leaves the cursor where it was, without an error.
    if (recNo < 1 || recNo > RecordCount()) return;
    m_pos = recNo - 1;
    m_bof = false;
}

namespace {

// Case-folded hash of a field name, computed without allocating.
inline char16_t foldChar(char16_t c)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter (0x41 'A' gives 0x61 'a');
    // other characters go through Qt.
    if (c < 128) return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
    return QChar(c).toLower().unicode();
}

inline size_t foldHash(QStringView name)
{
    // Both overloads must keep the same start value, multiplier and folding, so that a Latin-1
    // literal finds a name indexed from a QString.
    size_t h = 1469598103934665603ull;
    for (QChar ch : name) h = (h ^ foldChar(ch.unicode())) * 1099511628211ull;
    return h;
}

inline size_t foldHash(QLatin1String name)
{
    size_t h = 1469598103934665603ull;
    // Going through uchar keeps a byte such as 0xE9 at 0x00E9; a signed char would be widened to
    // 0xFFE9 and hash differently.
    for (char ch : name) h = (h ^ foldChar(char16_t(uchar(ch)))) * 1099511628211ull;
    return h;
}

inline bool foldEqual(const QString& a, QStringView b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldChar(a[i].unicode()) != foldChar(b[i].unicode())) return false;
    return true;
}

inline bool foldEqual(const QString& a, QLatin1String b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldChar(a[i].unicode()) != foldChar(char16_t(uchar(b[i].toLatin1())))) return false;
    return true;
}

} // namespace

void TMyADOQuery::IndexFields()
{
    // Has to run after every change of m_fieldNames, because the hash stores column numbers.
    m_fieldHash.clear();
    for (int c = 0; c < m_fieldNames.size(); ++c) m_fieldHash.insert(foldHash(QStringView(m_fieldNames[c])), c);
}

template <typename View>
int TMyADOQuery::FindField(View name) const
{
    const size_t h = foldHash(name);
    // Different names can share a hash, so the entries under it are compared by name until one
    // fits; -1 means there is no such field.
    for (auto it = m_fieldHash.constFind(h); it != m_fieldHash.cend() && it.key() == h; ++it) {
        if (foldEqual(m_fieldNames[it.value()], name)) return it.value();
    }
    return -1;
}

int TMyADOQuery::FieldIndex(QStringView name) const { return FindField(name); }
int TMyADOQuery::FieldIndex(QLatin1String name) const { return FindField(name); }

TField TMyADOQuery::FieldByName(QStringView name) const
{
    const int col = FindField(name);
    if (col < 0) throw EDatabaseError(QStringLiteral("找不到字段 %1").arg(name));
    // The field holds the query and a column number, not a value: it follows the cursor, and after
    // another Open the same number may stand for a different column.
    return TField(this, col);
}

TField TMyADOQuery::FieldByName(QLatin1String name) const
{
    const int col = FindField(name);
    if (col < 0) throw EDatabaseError(QStringLiteral("找不到字段 %1").arg(name));
    return TField(this, col);
}

bool TMyADOQuery::Locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // An empty field list, or one whose length differs from the values, finds nothing; an unknown
    // field name is an error.
    if (names.isEmpty() || names.size() != values.size()) return false;
    QVector<int> cols;
    for (const QString& n : names) {
        const int col = FieldIndex(n.trimmed());
        if (col < 0) throw EDatabaseError(QStringLiteral("找不到字段 %1").arg(n.trimmed()));
        cols.append(col);
    }
    const bool ci = options & int(LocateOption::CaseInsensitive);
    const bool partial = options & int(LocateOption::PartialKey);
    const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Searches the visible rows from the first one, wherever the cursor stands, and leaves the
    // cursor alone if none matches.
    for (int v = 0; v < RecordCount(); ++v) {
        const int row = VisibleToRaw(v);
        bool match = true;
        for (int k = 0; k < cols.size() && match; ++k) {
            const QVariant& cell = RawValue(row, cols[k]);
            const QVariant& want = values[k];
            // A null value matches null cells only, and a null cell matches nothing else, not even
            // empty text.
            if (want.isNull() || !want.isValid()) {
                match = cell.isNull();
                continue;
            }
            if (cell.isNull()) { match = false; continue; }
            const QString a = cell.toString();
            const QString b = want.toString();
            if (partial)
                match = a.startsWith(b, cs);
            else if (a.compare(b, cs) == 0)
                match = true;
            else {
                // Numbers compare by value ("12.5000" equals 12.5).
                bool ok1 = false, ok2 = false;
                // Reached only when the texts differ and whole values are compared; if either side
                // is no number, the row does not match.
                const double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
                match = ok1 && ok2 && x == y;
            }
        }
        if (match) {
            m_pos = v;
            m_bof = false;
            return true;
        }
    }
    return false;
}
