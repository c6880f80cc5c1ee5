/*
 * Keeps the account sets of the registry: a set is one DBSet row plus the database its S_Name
 * names, and the code here changes the two together. Create runs CheckNew, makes and fills a
 * database under a temporary name through buildSet, then registers and renames it in one
 * RegistryTransaction; a failure on the way ends in dropDatabase. Delete asks DeleteRefusal first,
 * drops the database and then removes the row. Expected failures come back as a SetProblem built
 * by refusal(), while List lets EDatabaseError through. Creating and dropping a database cannot
 * run inside a PostgreSQL transaction, so those steps stay outside RegistryTransaction.
 */
#include "shell/acctsets/AccountSetStore.h"

#include "core/db/CommitOutcome.h"
#include "core/db/TMyADOQuery.h"
#include "core/debuglog/DebugLog.h"
#include "core/server/InterruptedWork.h"
#include "core/server/SetOwnership.h"
#include "core/dm/TDM.h"
#include "core/upgrade/AccountSetSchema.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>

namespace {

const QString DeleteFailed = QStringLiteral("删除账套失败：");

// Readies one query object for its next statement. Text and parameters of the last statement are
// cleared, because the methods here reuse names such as :v0 on the same object. Callers bind their
// parameters after this call, not before.
void prepare(TMyADOQuery& q, const QString& sql)
{
    q.Close();
    q.SQL.Clear();
    q.Parameters.Clear();
    q.SQL.Add(sql);
}

// Begin / commit / rollback on a connection of its own (the registry is not the connection
// of the program's transaction object).
class RegistryTransaction {
public:
    // The handle is a copy, but copies of a QSqlDatabase share one connection, so queries made on
    // the registry run inside this transaction. When the begin fails the constructor throws, and
    // no rollback is tried.
    explicit RegistryTransaction(QSqlDatabase db) : m_db(db)
    {
        if (!m_db.transaction()) throw EDatabaseError(ServerConnection::ErrorText(m_db.lastError()));
        m_open = true;
    }
    ~RegistryTransaction()
    {
        // Leaving the scope without Commit, by an exception or an early return, undoes the work.
        if (m_open) m_db.rollback();
    }
    // A commit whose answer is lost is asked after (core/db/CommitOutcome.h).
    void Commit(const QString& subject)
    {
        // Cleared before the commit is tried: if the call below throws, the destructor must not
        // send a rollback for a transaction whose end was already asked for.
        m_open = false;
        CommitKnowingOutcome(m_db, subject);
    }
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

private:
    QSqlDatabase m_db;
    // True from a successful begin until Commit is entered; the destructor rolls back only while
    // it is set.
    bool m_open = false;
};

} // namespace

AccountSetStore::AccountSetStore(QSqlDatabase registry, ServerParams server, QString registryName, SchemaBuilder build,
                                 ServerParams owner, OwnerLogin ownerFor)
    : m_registry(registry), m_server(std::move(server)), m_owner(std::move(owner)), m_ownerFor(std::move(ownerFor)),
      m_registryName(std::move(registryName)), m_build(std::move(build))
{
    // Without a login for the owner, the server's own login owns and builds new sets. Create later
    // compares the two users to tell whether a separate role is in play.
    if (m_owner.user.isEmpty()) m_owner = m_server;
    if (!m_build) m_build = [](QSqlDatabase db, QString* error) { return BuildAccountSetSchema(db, error); };
}

AccountSetStore AccountSetStore::FromDM()
{
    // Without DM the store holds an unconnected registry and an empty registry name;
    // isReservedName skips that empty name.
    if (!DM) return AccountSetStore(QSqlDatabase(), ServerParams{}, QString());
    // Each new set gets a role of its own.
    return AccountSetStore(DM->ADObasicDB, DM->Server, DM->RegistryDBName, DM->BuildSchema, DM->SetLoginParams(),
                           [](const QString& dbName, QString* error) { return DM->PrepareSetLogin(dbName, error); });
}

bool AccountSetStore::IsValidDBName(const QString& name)
{
    // One letter plus up to 49 further characters gives the 50 of MaxDBNameLength; change both
    // together. "a1" and "Shop_2" pass, "1a" and "_a" do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,49}$"));
    return re.match(name).hasMatch() && ServerConnection::IsValidDatabaseName(name);
}

QVector<AccountSetRow> AccountSetStore::List() const
{
    TMyADOQuery q(m_registry);
    prepare(q, QStringLiteral("select id, DB_Name, rq, DB_Bz, S_Name, DB_ZT from DBSet order by id"));
    q.Open();
    QVector<AccountSetRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        AccountSetRow r;
        r.Id = q.FieldByName("id").AsInteger();
        r.DB_Name = q.FieldByName("DB_Name").AsString();
        r.Rq = q.FieldByName("rq").AsString();
        r.DB_Bz = q.FieldByName("DB_Bz").AsString();
        // Trimmed because callers use it as a database name; the statements here likewise compare
        // trim(S_Name), so a padded stored value still matches.
        r.S_Name = q.FieldByName("S_Name").AsString().trimmed();
        r.DB_ZT = q.FieldByName("DB_ZT").AsInteger();
        rows.append(r);
    }
    return rows;
}

namespace {

// A refusal of the registry's work, in the operator's words (the server's text goes to the log).
SetProblem refusal(const QString& text)
{
    // The raw text is logged only when the readable form differs from it, so an unchanged message
    // leaves no log line here. SetField::None means that no single input is to blame.
    const QString readable = ServerConnection::ReadableError(text);
    if (readable != text) DebugLog(QStringLiteral("账套管理：%1").arg(text));
    return SetProblem{SetField::None, readable};
}

} // namespace

bool AccountSetStore::isReservedName(const QString& dbName) const
{
    // The registry and the server's own databases are never account sets.
    const QStringList reserved{m_registryName, ServerConnection::MaintenanceDatabase(), QStringLiteral("template0"),
                               QStringLiteral("template1")};
    // Letter case is ignored, so "Template1" is reserved too.
    for (const QString& r : reserved)
        if (!r.isEmpty() && r.compare(dbName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

int AccountSetStore::nameTaken(const QString& dbName, QString* error) const
{
    // A reserved name counts as taken without asking the server, so CheckNew answers it with the
    // "already exists" message.
    if (isReservedName(dbName)) return 1;
    try {
        TMyADOQuery q(m_registry);
        // Both sides are lowered because PostgreSQL keeps quoted names of different case apart:
        // with "Shop1" present, "shop1" is refused here although the server would accept it.
        prepare(q, QStringLiteral("select count(*) as n from pg_database where lower(datname)=lower(:v0)"));
        q.Param(QStringLiteral("v0"), dbName);
        q.Open();
        if (q.FieldByName("n").AsInteger() > 0) return 1;
        // DBSet is asked as well, since a row can outlive its database and its name must not be
        // given out twice.
        prepare(q, QStringLiteral("select count(*) as n from DBSet where lower(trim(S_Name))=lower(:v0)"));
        q.Param(QStringLiteral("v0"), dbName);
        q.Open();
        return q.FieldByName("n").AsInteger() > 0 ? 1 : 0;
    } catch (const EDatabaseError& e) {
        if (error) *error = e.Message();
        return -1;
    }
}

std::optional<SetProblem> AccountSetStore::CheckNew(const NewAccountSet& set) const
{
    const QString name = set.Name.trimmed();
    const QString dbName = set.DBName.trimmed();
    if (name.isEmpty()) return SetProblem{SetField::Name, QStringLiteral("账套名称不能为空！")};
    // The length is taken from the untrimmed name, because Create stores the name as typed, blanks
    // included.
    if (set.Name.size() > MaxNameLength)
        return SetProblem{SetField::Name, QStringLiteral("账套名称不能超过%1个字符！").arg(MaxNameLength)};
    if (dbName.isEmpty()) return SetProblem{SetField::DBName, QStringLiteral("数据库名称不能为空！")};
    // Tested before the pattern, which would also refuse 51 characters but with a message about
    // letters and digits.
    if (dbName.size() > MaxDBNameLength)
        return SetProblem{SetField::DBName, QStringLiteral("数据库名称不能超过%1个字符！").arg(MaxDBNameLength)};
    if (!IsValidDBName(dbName))
        return SetProblem{SetField::DBName,
                          QStringLiteral("数据库名称必须以字母开头，并且不能使用汉字或其它特殊字符。")};
    if (set.Remark.size() > MaxRemarkLength)
        return SetProblem{SetField::Remark, QStringLiteral("账套说明不能超过%1个字符！").arg(MaxRemarkLength)};
    QString error;
    // Comes last since it is the one check that needs the server. A failed lookup is a refusal
    // too, so an unknown answer does not pass for a free name.
    const int taken = nameTaken(dbName, &error);
    if (taken < 0) return refusal(error);
    if (taken > 0) return SetProblem{SetField::DBName, QStringLiteral("数据库已经存在，请重新输入！")};
    return std::nullopt;
}

bool AccountSetStore::dropDatabase(const QString& dbName, QString* error) const
{
    // The name goes into the statement as text, as an identifier cannot be a bound parameter, so
    // it is tested right here. IsValidDBName would not do: Create also passes its temporary names,
    // which can be longer than 50 characters.
    if (!ServerConnection::IsValidDatabaseName(dbName) || isReservedName(dbName)) {
        if (error) *error = QStringLiteral("数据库名称不正确！");
        return false;
    }
    try {
        TMyADOQuery q(m_registry);
        // "if exists" makes a database that is already gone a success, and "force" ends the
        // sessions that would otherwise block the drop.
        prepare(q, QStringLiteral("drop database if exists ") + ServerConnection::QuoteIdentifier(dbName) +
                       QStringLiteral(" with (force)"));
        q.ExecSQL();
        InterruptedWork::ForgetGone(m_registry);
        return true;
    } catch (const EDatabaseError& e) {
        if (error) *error = e.Message();
        return false;
    }
}

void AccountSetStore::renameWhenFree(const QString& from, const QString& to) const
{
    // The builder's own session may take a moment to end on the server.
    TMyADOQuery q(m_registry);
    // Up to 51 tries with 100 ms between them, so about five seconds of waiting before the last
    // error goes to the caller.
    for (int attempt = 0;; ++attempt) {
        // In PostgreSQL a failed statement spoils the whole transaction until a rollback. The
        // savepoint confines the failure to the rename, so the DBSet changes made earlier in the
        // transaction survive a retry.
        prepare(q, QStringLiteral("savepoint yy_rename"));
        q.ExecSQL();
        try {
            prepare(q, QStringLiteral("alter database ") + ServerConnection::QuoteIdentifier(from) +
                           QStringLiteral(" rename to ") + ServerConnection::QuoteIdentifier(to));
            q.ExecSQL();
            prepare(q, QStringLiteral("release savepoint yy_rename"));
            q.ExecSQL();
            return;
        } catch (const EDatabaseError&) {
            prepare(q, QStringLiteral("rollback to savepoint yy_rename"));
            q.ExecSQL();
            // Any database error is retried, not only a busy database. The last one is rethrown
            // after the savepoint rollback, and Create's transaction then undoes the rest.
            if (attempt >= 50) throw;
            QThread::msleep(100);
        }
    }
}

bool AccountSetStore::buildSet(const QString& dbName, const ServerParams& owner, const NewSetParameters& p,
                               QString* error) const
{
    // A random connection name keeps this connection apart from others registered in the program.
    const QString conn = QStringLiteral("yy_newset_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The inner block ends the life of the local QSqlDatabase and query before the connection
        // is removed below; Qt requires that no handle is still in use then.
        ok = ServerConnection::Open(conn, owner, dbName, error);
        if (ok) {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            ok = m_build(db, error);
            if (ok) {
                try {
                    TMyADOQuery q(db);
                    prepare(q, QStringLiteral("update Sys_Setup set CarID='',PurchasePrice_TS=:v0,"
                                              "P_MinimumPrice_TS=:v1,Fkc=:v2,CK_TS=:v3,SelectMH=:v4,POSws=:v5,"
                                              "SPID=:v6,MemberID=:v7"));
                    q.Param(QStringLiteral("v0"), p.PurchasePrice_TS);
                    q.Param(QStringLiteral("v1"), p.P_MinimumPrice_TS);
                    q.Param(QStringLiteral("v2"), p.Fkc);
                    q.Param(QStringLiteral("v3"), p.CK_TS);
                    q.Param(QStringLiteral("v4"), p.SelectMH);
                    q.Param(QStringLiteral("v5"), p.POSws);
                    q.Param(QStringLiteral("v6"), p.SPID);
                    q.Param(QStringLiteral("v7"), p.MemberID);
                    // The update has no where clause and relies on the schema builder having made
                    // the settings row. Zero rows changed would mean the chosen parameters were
                    // lost, so it counts as a failed build; the catch just below turns it into the
                    // error text.
                    if (q.ExecSQL() == 0) throw EDatabaseError(QStringLiteral("新账套没有参数设置行"));
                } catch (const EDatabaseError& e) {
                    if (error) *error = e.Message();
                    ok = false;
                }
            }
            // The session must end before Create renames the database, which PostgreSQL refuses
            // while someone is connected to it.
            db.close();
        }
    }
    ServerConnection::Remove(conn);
    return ok;
}

std::optional<SetProblem> AccountSetStore::Create(const NewAccountSet& set)
{
    // Checked again even if the window has just done so, as the name may have been taken since.
    if (auto problem = CheckNew(set)) return problem;
    // Valid names have at most 50 ASCII characters. The temporary name adds "_new_" (5) and 8 hex
    // digits, 63 in all, which is just the length PostgreSQL keeps of an identifier; a longer
    // limit or suffix would be cut off.
    const QString dbName = set.DBName.trimmed();
    QString error;
    // Made under a temporary name that takes the set's name in the transaction that registers
    // it: a crash part-way leaves no database blocking the name, only a marked one that the next
    // start drops.
    const QString building =
        dbName + QStringLiteral("_new_") +
        QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    // The set's role owns the set and builds it: every object in it is the role's.
    const ServerParams owner = m_ownerFor ? m_ownerFor(dbName, &error) : m_owner;
    // An empty user is the sign that no login could be had. Nothing has been created yet, so there
    // is nothing to drop.
    if (owner.user.isEmpty()) return refusal(error);
    const bool ownRole = owner.user != m_server.user;
    try {
        TMyADOQuery q(m_registry);
        // From template0, which nobody can connect to: a session sitting in template1 does not
        // stop a new set.
        prepare(q, QStringLiteral("create database ") + ServerConnection::QuoteIdentifier(building) +
                       (ownRole ? QStringLiteral(" owner ") + ServerConnection::QuoteIdentifier(owner.user)
                                : QString()) +
                       QStringLiteral(" template template0"));
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        return refusal(e.Message());
    }

    // The chain stops at the first failure, and error then holds that step's reason. The mark
    // comes first, so that a crash in a later step leaves a database that can be recognised as
    // unfinished.
    bool ok = InterruptedWork::Mark(m_registry, building, InterruptedWork::CreatingMark, dbName, &error) &&
              SetOwnership::RecordSet(m_registry, building, &error) &&
              (!ownRole || SetOwnership::ResetSet(m_registry, building, owner.user, nullptr, &error)) &&
              buildSet(building, owner, set.Params, &error);
    if (ok) {
        try {
            // Clearing the old default, the new row and the rename stand or fall together. On an
            // exception this object rolls back before the catch body runs, so the drop further
            // down is outside any transaction and finds the database under its temporary name.
            RegistryTransaction t(m_registry);
            TMyADOQuery q(m_registry);
            if (set.MakeDefault) {
                prepare(q, QStringLiteral("update DBSet set DB_ZT=0"));
                q.ExecSQL();
            }
            prepare(q, QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,:v4)"));
            q.Param(QStringLiteral("v0"), set.Name);
            q.Param(QStringLiteral("v1"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            q.Param(QStringLiteral("v2"), set.Remark);
            // The row already carries the final name; the rename in the same transaction makes it
            // true.
            q.Param(QStringLiteral("v3"), dbName);
            q.Param(QStringLiteral("v4"), set.MakeDefault ? 1 : 0);
            q.ExecSQL();
            renameWhenFree(building, dbName);
            t.Commit(QStringLiteral("账套 %1").arg(set.Name));
        } catch (const EDatabaseError& e) {
            error = e.Message();
            ok = false;
        }
    }
    // Registered: the mark goes (left by a crash here, the next start sees the set registered
    // under the database's name and only takes the mark off).
    QString clearError;
    // Cleared under the final name, which the database bears after the commit. A failure here is
    // only logged, because the set is complete and registered.
    if (ok && !InterruptedWork::Clear(m_registry, dbName, &clearError))
        DebugLog(QStringLiteral("清除新账套 %1 的标记失败：%2").arg(dbName, clearError));
    if (!ok) {
        // A half-made set is of no use to anyone: the database goes again.
        QString dropError;
        // The drop has its own error text, so the operator is told why the creation failed and not
        // how the clean-up went.
        if (!dropDatabase(building, &dropError))
            DebugLog(QStringLiteral("删除未建成的账套数据库 %1 失败：%2").arg(building, dropError));
        return refusal(error);
    }
    DebugLog(QStringLiteral("新增账套：%1（%2）").arg(set.Name, dbName));
    return std::nullopt;
}

std::optional<SetProblem> AccountSetStore::Update(const QString& sName, const QString& name, const QString& remark,
                                                  bool makeDefault)
{
    if (name.trimmed().isEmpty()) return SetProblem{SetField::Name, QStringLiteral("账套名称不能为空！")};
    if (name.size() > MaxNameLength)
        return SetProblem{SetField::Name, QStringLiteral("账套名称不能超过%1个字符！").arg(MaxNameLength)};
    if (remark.size() > MaxRemarkLength)
        return SetProblem{SetField::Remark, QStringLiteral("账套备注不能超过%1个字符！").arg(MaxRemarkLength)};
    try {
        RegistryTransaction t(m_registry);
        TMyADOQuery q(m_registry);
        // Other rows lose the mark before this one gets it, which leaves one default. With
        // makeDefault false just this row is set to 0, so taking the mark off the default set
        // leaves none in its place.
        if (makeDefault) {
            prepare(q, QStringLiteral("update DBSet set DB_ZT=0"));
            q.ExecSQL();
        }
        prepare(q, QStringLiteral("update DBSet set DB_Name=:v0,DB_Bz=:v1,DB_ZT=:v2 where trim(S_Name)=:v3"));
        q.Param(QStringLiteral("v0"), name);
        q.Param(QStringLiteral("v1"), remark);
        q.Param(QStringLiteral("v2"), makeDefault ? 1 : 0);
        q.Param(QStringLiteral("v3"), sName.trimmed());
        q.ExecSQL();
        t.Commit(QStringLiteral("账套 %1 的修改").arg(name));
    } catch (const EDatabaseError& e) {
        return refusal(e.Message());
    }
    return std::nullopt;
}

std::optional<SetProblem> AccountSetStore::DeleteRefusal(const QString& sNameIn, const QString& openDBName) const
{
    const QString sName = sNameIn.trimmed();
    try {
        TMyADOQuery q(m_registry);
        prepare(q, QStringLiteral("select count(*) as n from DBSet"));
        q.Open();
        // Counts rows, not databases: with two rows one may go, with one row the deletion is
        // refused whatever name was passed.
        if (q.FieldByName("n").AsInteger() <= 1)
            return refusal(QStringLiteral("剩余最后一部账套，不能被删除！"));
    } catch (const EDatabaseError& e) {
        return refusal(DeleteFailed + e.Message());
    }
    // The program's own connection would be ended with the database.
    if (!openDBName.isEmpty() && sName == openDBName.trimmed())
        return refusal(DeleteFailed + QStringLiteral("该账套正在使用，不能删除！"));
    if (!IsValidDBName(sName) || isReservedName(sName))
        return refusal(DeleteFailed + QStringLiteral("数据库名称不正确！"));
    return std::nullopt;
}

std::optional<SetProblem> AccountSetStore::Delete(const QString& sNameIn, const QString& openDBName)
{
    const QString sName = sNameIn.trimmed();
    // The variable hides the refusal() helper only within this if statement; the calls below reach
    // the function again.
    if (auto refusal = DeleteRefusal(sName, openDBName)) return refusal;
    QString error;
    // Only a database the program made as a set is dropped; a row whose database is gone goes alone.
    const int exists = ServerConnection::DatabaseExists(m_registry, sName, &error);
    // Three answers: negative for a failed lookup, where nothing is touched; positive for a
    // database to drop; zero for a row left alone, which skips straight to the row.
    if (exists < 0) return refusal(DeleteFailed + error);
    if (exists > 0) {
        const QString notASet = SetOwnership::SetRefusal(m_registry, sName, m_registryName);
        if (!notASet.isEmpty()) return refusal(DeleteFailed + notASet);
        // The database goes before its row. If the drop fails, the set stays listed and can be
        // deleted again; if only the row's removal fails, the next attempt finds no database and
        // removes the row.
        if (!dropDatabase(sName, &error)) return refusal(DeleteFailed + error);
    }
    try {
        TMyADOQuery q(m_registry);
        prepare(q, QStringLiteral("delete from DBSet where trim(S_Name)=:v0"));
        q.Param(QStringLiteral("v0"), sName);
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        return refusal(DeleteFailed + e.Message());
    }
    DebugLog(QStringLiteral("删除账套：%1").arg(sName));
    return std::nullopt;
}
