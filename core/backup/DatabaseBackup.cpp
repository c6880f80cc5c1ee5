#include "core/backup/DatabaseBackup.h"

#include "core/backup/PackedBackupFile.h"
#include "core/backup/PgTool.h"
#include "core/debuglog/DebugLog.h"
#include "core/backup/DumpContents.h"
#include "core/backup/RestoreCheck.h"
#include "core/db/CommitOutcome.h"
#include "core/db/TMyADOQuery.h"
#include "core/server/InterruptedWork.h"
#include "core/server/SetOwnership.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/ErrorClass.h"
#include "platform/PrivateFolder.h"
#include "platform/ProtectedSecret.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <cstdio>

bool RestoreOptions::DefaultSchemaCheck(QSqlDatabase restored, QString* why)
{
    QString e;
    const int version = ::ReadSchemaVersion(restored, &e);
    if (version < 0) {
        if (why) *why = QStringLiteral("没有版本信息（%1）").arg(e);
        return false;
    }
    if (version > SchemaVersion) {
        if (why) *why = QStringLiteral("备份文件的数据版本（%1）比本程序（%2）新，请先升级程序").arg(version).arg(SchemaVersion);
        return false;
    }
    return true;
}

ServerParams BackupTarget::OwnerLogin() const
{
    if (!owner.user.isEmpty()) return owner;
    ServerParams p = server;
    p.user = ownerRole.isEmpty() ? SetOwnership::RoleOf(database) : ownerRole;
    p.password.clear();
    return p;
}

namespace DatabaseBackup {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// A connection of its own for the duration of one backup or restore, on the calling thread.
class OwnConnection {
public:
    OwnConnection(const ServerParams& server, const QString& database)
        : m_name(QStringLiteral("yy_backup_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_ok = ServerConnection::Open(m_name, server, database, &m_error);
    }
    ~OwnConnection() { ServerConnection::Remove(m_name); }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs one statement; false with the server's text in `error`.
    bool exec(const QString& sql, const QVariantList& values = {}, QString* error = nullptr)
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(QStringLiteral(":v%1").arg(i), values[i]);
        if (q.exec()) return true;
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return false;
    }
    // Runs a statement that cannot take parameters (database DDL).
    bool execDirect(const QString& sql, QString* error = nullptr)
    {
        QSqlQuery q(db());
        if (q.exec(sql)) return true;
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return false;
    }

    // Commits the transaction begun with execDirect("begin"): a commit whose answer is lost is
    // asked after (CommitOutcome.h); false with the reason in `error`.
    bool commit(const QString& subject, QString* error)
    {
        try {
            CommitKnowingOutcome(db(), subject);
            return true;
        } catch (const EDatabaseError& e) {
            if (error) *error = e.Message();
            return false;
        }
    }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};

QString quoted(const QString& name)
{
    return ServerConnection::QuoteIdentifier(name);
}

// A value of pg_database that goes into CREATE DATABASE as a string literal.
QString literalOrEmpty(const QString& v)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_.@-]+$"));
    return safe.match(v).hasMatch() ? QLatin1Char('\'') + v + QLatin1Char('\'') : QString();
}

QString freshName(const QString& prefix)
{
    return prefix + QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
}

// Where `pid` has `file` open: the file position, or -1.
qint64 filePosition(qint64 pid, const QString& file)
{
    const QDir fdDir(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList fds = fdDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    qint64 best = -1;
    for (const QString& fd : fds) {
        if (QFile::symLinkTarget(fdDir.filePath(fd)) != file) continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = info.readAll().split('\n');
        for (const QByteArray& l : lines)
            if (l.startsWith("pos:")) best = qMax(best, l.mid(4).trimmed().toLongLong());
    }
    return best;
}

const QString kBackupStage = QStringLiteral("正在备份数据库，请稍候...");
const QString kRestoreStage = QStringLiteral("正在恢复数据库，请稍候...");

void dropDatabase(OwnConnection& admin, const QString& name)
{
    QString e;
    // A load may have made its database a template, which cannot be dropped.
    admin.execDirect(QStringLiteral("alter database ") + quoted(name) + QStringLiteral(" is_template false"));
    if (!admin.execDirect(QStringLiteral("drop database if exists ") + quoted(name) + QStringLiteral(" with (force)"),
                          &e))
        DebugLog(QStringLiteral("删除临时数据库 %1 失败：%2").arg(name, e));
    InterruptedWork::ForgetGone(admin.db());
}

// A login role made for one load, which owns nothing but the new database: whatever the
// backup's statements do, they reach no other database and no role that stays. It goes again
// (dropRole) when the load is over.
struct LoadRole {
    ServerParams login;
    bool made = false;
};

bool makeLoadRole(const BackupTarget& target, OwnConnection& admin, LoadRole* load, QString* error)
{
    QString why;
    for (int attempt = 0; attempt < 5 && !load->made; ++attempt) {
        const QString role = freshName(InterruptedWork::LoadRolePrefix);
        load->made = admin.execDirect(QStringLiteral("create role ") + quoted(role) +
                                          QStringLiteral(" login nosuperuser nocreatedb nocreaterole noreplication "
                                                         "nobypassrls"),
                                      &why);
        if (load->made) load->login.user = role;
    }
    if (!load->made) return fail(error, why);
    load->login.host = target.server.host;
    load->login.port = target.server.port;
    load->login.requirePeer = target.server.requirePeer;
    load->login.password = ProtectedSecret::GeneratePassword();
    // Made again for each load, even within one run: a refusal leaves nothing behind.
    return ServerConnection::SetRolePassword(admin.db(), load->login.user, load->login.password, error);
}

void dropRole(OwnConnection& admin, LoadRole& load)
{
    if (!load.made) return;
    QString e;
    if (admin.execDirect(QStringLiteral("drop role if exists ") + quoted(load.login.user), &e))
        load.made = false;
    else
        DebugLog(QStringLiteral("删除临时角色 %1 失败：%2").arg(load.login.user, e));
}

// Hands the loaded database `name` from the load role to the set's role `role`: first its own
// settings go (they would reach the administrator's session on it), then, logged in on it as the
// administrator, everything the load role owns there becomes the set role's and every right
// given to the load role goes; the load role is dropped; the database's flags are put back.
bool handOver(const BackupTarget& target, OwnConnection& admin, LoadRole& load, const QString& name,
              const QString& role, QString* error)
{
    if (!SetOwnership::ResetSet(admin.db(), name, load.login.user, nullptr, error)) return false;
    {
        OwnConnection onLoaded(target.server, name);
        if (!onLoaded.ok()) return fail(error, onLoaded.error());
        if (!onLoaded.execDirect(QStringLiteral("set search_path = pg_catalog"), error) ||
            !onLoaded.execDirect(QStringLiteral("reassign owned by ") + quoted(load.login.user) +
                                     QStringLiteral(" to ") + quoted(role),
                                 error) ||
            !onLoaded.execDirect(QStringLiteral("drop owned by ") + quoted(load.login.user), error))
            return false;
    }
    QString why;
    if (!admin.execDirect(QStringLiteral("drop role ") + quoted(load.login.user), &why))
        return fail(error, why);
    load.made = false;
    return SetOwnership::ResetSet(admin.db(), name, role, nullptr, error);
}

// Runs the upgrade steps above the loaded set's version on `name`, logged in as the set's role
// (`owner`), then installs every routine and trigger as this version has it (an earlier version's
// bodies go). Each statement within `limitMs`. False with the reason.
bool bringUpToDate(const ServerParams& owner, const QString& name, qint64 limitMs, QString* error)
{
    OwnConnection asSet(owner, name);
    if (!asSet.ok()) return fail(error, asSet.error());
    if (!asSet.execDirect(QStringLiteral("set statement_timeout = %1").arg(limitMs), error)) return false;
    const LoginUpgradeResult up = RunLoginUpgrade(asSet.db());
    if (!up.ok) return fail(error, up.error);
    if (up.toVersion != SchemaVersion)
        return fail(error, QStringLiteral("数据库版本为%1").arg(up.toVersion));
    QSqlDatabase db = asSet.db();
    if (!db.transaction()) return fail(error, ServerConnection::ErrorText(db.lastError()));
    UpgradeRun run;
    run.db = db;
    QString why;
    if (!InstallProcedures(CarriedProcedureNames(), run, &why) || !db.commit()) {
        if (why.isEmpty()) why = ServerConnection::ErrorText(db.lastError());
        db.rollback();
        return fail(error, why);
    }
    if (!up.stepsRun.isEmpty())
        DebugLog(QStringLiteral("恢复数据库：数据从版本 %1 升级到 %2").arg(up.fromVersion).arg(up.toVersion));
    return true;
}

// Checks the backup `file` and loads it into a new database named after target.database and
// marked as a restore under way, logged in as a load role made for it (LoadRole); checks what was
// loaded and hands it to the set's role (target.OwnerLogin().user). True with the new database's
// name in *fresh; false with the reason, and then nothing is left: no database, no role.
bool loadChecked(const BackupTarget& target, const QString& file, const RestoreOptions& options,
                 const BackupProgress& progress, OwnConnection& admin, const QString& createOptions, QString* fresh,
                 QString* error, const std::function<bool(QSqlDatabase, QString*)>& readInstead = {})
{
    const QString base = target.database;
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = options.timeLimitSeconds > 0
                               ? qint64(options.timeLimitSeconds) * 1000
                               : (120 + 2 * QFileInfo(file).size() / (1024 * 1024)) * 1000;
    const QString pgRestore = PgTool::Find(target.binDir, QStringLiteral("pg_restore"));
    if (pgRestore.isEmpty()) return fail(error, QStringLiteral("没有找到数据库恢复程序 pg_restore"));
    const QString role = target.OwnerLogin().user;
    if (!ServerConnection::IsValidDatabaseName(role)) return fail(error, QStringLiteral("账套所有者角色名称不正确"));

    // The archive's table of contents: refuses anything that is not a dump, and a dump that is
    // not an account set.
    const PgTool::Result toc = PgTool::Run(pgRestore, {QStringLiteral("-l"), file}, ServerParams{});
    if (!toc.ok()) {
        // A dump starts with "PGDMP"; one whose table of contents cannot be read is cut short.
        QFile f(file);
        const bool dump = f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
        return fail(error, dump ? QStringLiteral("备份文件不完整：%1").arg(file)
                                : QStringLiteral("文件不是有效的数据备份文件：%1").arg(file));
    }
    static const QRegularExpression tableEntry(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE\\s+(\\S+)\\s+(\\S+)"));
    QStringList haveTables;
    int entries = 0;
    for (const QString& l : toc.lines) {
        if (l.startsWith(QLatin1Char(';'))) continue;
        ++entries;
        const auto m = tableEntry.match(l);
        if (m.hasMatch()) haveTables << m.captured(2).toLower();
    }
    for (const QString& t : options.requiredTables)
        if (!haveTables.contains(t.toLower()))
            return fail(error, QStringLiteral("文件不是本系统的数据备份文件：%1").arg(file));
    if (progress) progress(2, kRestoreStage);

    QString why;
    if (!readInstead && !ServerConnection::EnsureSetOwnerRole(admin.db(), role, &why)) return fail(error, why);
    LoadRole load;
    struct DropLoadRole {
        OwnConnection& admin;
        LoadRole& load;
        ~DropLoadRole() { dropRole(admin, load); }
    } dropLoadRole{admin, load};
    if (!makeLoadRole(target, admin, &load, error)) return false;
    const ServerParams& loader = load.login;
    // Nothing but what an account set of this program holds.
    const RestoreCheck::Reference& reference = RestoreCheck::ProgramReference(target.server, loader, target.binDir);
    if (!reference.ok) return fail(error, reference.error);
    const QString tocRefusal = RestoreCheck::TocRefusal(toc.lines, reference);
    if (!tocRefusal.isEmpty()) {
        DebugLog(QStringLiteral("恢复数据库：拒绝备份文件 %1：%2").arg(file, tocRefusal));
        return fail(error, QStringLiteral("文件不是本系统的数据备份文件：%1\n%2").arg(file, tocRefusal));
    }

    QString name;
    for (int attempt = 0; attempt < 5 && name.isEmpty(); ++attempt) {
        const QString candidate = freshName(base.left(40) + QStringLiteral("_rst_"));
        if (ServerConnection::DatabaseExists(admin.db(), candidate) == 0) name = candidate;
    }
    if (name.isEmpty()) return fail(error, QStringLiteral("不能创建临时数据库"));
    if (!admin.execDirect(QStringLiteral("create database ") + quoted(name) + QStringLiteral(" owner ") +
                              quoted(loader.user) + QStringLiteral(" template template0") + createOptions,
                          &why))
        return fail(error, why);
    // Marked, so that the next start drops it when a crash stops the restore here; nobody but
    // the load role may connect to it.
    if (!InterruptedWork::Mark(admin.db(), name, InterruptedWork::RestoreMark, base, &why) ||
        !SetOwnership::ResetSet(admin.db(), name, loader.user, nullptr, &why)) {
        dropDatabase(admin, name);
        return fail(error, why);
    }

    if (options.failAt && options.failAt(QStringLiteral("load"))) {
        dropDatabase(admin, name);
        return fail(error, QStringLiteral("恢复在载入数据时中断"));
    }

    // Load the dump into the new database, logged in as the load role.
    const qint64 fileSize = qMax<qint64>(QFileInfo(file).size(), 1);
    const QString canonical = QFileInfo(file).canonicalFilePath();
    static const QRegularExpression step(QStringLiteral("^pg_restore: (creating|processing data for|executing) "));
    int stepsDone = 0;
    int lastPercent = 2;
    double readFraction = 0;
    auto report = [&] {
        if (!progress) return;
        const double steps = entries > 0 ? double(stepsDone) / entries : 0;
        const int percent = 2 + int(88.0 * qBound(0.0, 0.75 * readFraction + 0.25 * steps, 1.0));
        lastPercent = qMax(lastPercent, qMin(percent, 90));
        progress(lastPercent, kRestoreStage);
    };
    PgTool::Callbacks cb;
    cb.line = [&](const QString& line) {
        if (step.match(line).hasMatch()) ++stepsDone;
    };
    cb.tick = [&](qint64 pid) {
        const qint64 pos = filePosition(pid, canonical);
        if (pos >= 0) readFraction = qMax(readFraction, double(pos) / double(fileSize));
        report();
    };
    // The time bound and the operator's "取消": pg_restore is ended, and dropping the database
    // ends whatever its statements still run on the server.
    bool timedOut = false, called = false;
    cb.stop = [&] {
        if (options.cancelled && options.cancelled()) called = true;
        if (clock.elapsed() > limitMs) timedOut = true;
        return called || timedOut;
    };
    QStringList args{QStringLiteral("-w"), QStringLiteral("-v"), QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error")};
    args += PgTool::ConnectionArgs(loader);
    args << QStringLiteral("-d") << name << file;
    const PgTool::Result r = PgTool::Run(pgRestore, args, loader, cb);
    if (!r.ok() && (called || timedOut)) {
        dropDatabase(admin, name);
        DebugLog(QStringLiteral("恢复数据库：备份文件 %1 的载入%2").arg(file, called ? QStringLiteral("被取消")
                                                                                : QStringLiteral("超时")));
        return fail(error, called ? QStringLiteral("恢复被取消，当前账套没有改变")
                                  : QStringLiteral("恢复超过了时间限制（%1 秒），已停止：%2").arg(limitMs / 1000).arg(file));
    }
    if (!r.ok()) {
        dropDatabase(admin, name);
        const QString text = r.ErrorText();
        if (text.contains(QLatin1String("end of file")))
            return fail(error, QStringLiteral("备份文件不完整：%1\n%2").arg(file, text));
        DebugLog(QStringLiteral("恢复数据库：备份文件 %1 不能载入：%2").arg(file, text));
        // The server's disk full, its memory, its connections: the machine's trouble, not the file's.
        const QString trouble = ErrorClass::Explain(text, QFileInfo(file).absolutePath());
        if (!trouble.isEmpty()) return fail(error, trouble);
        return fail(error, QStringLiteral("备份文件中有不允许执行的内容，不能恢复：%1\n%2").arg(file, text));
    }
    // What was loaded: nothing foreign, and the upgrade's schema check.
    QString problem;
    {
        OwnConnection loaded(loader, name);
        if (!loaded.ok())
            problem = loaded.error();
        else
            problem = RestoreCheck::LoadedRefusal(loaded.db(), reference, loader.user, options.accountSet);
        if (problem.isEmpty() && options.checkSchema && !options.checkSchema(loaded.db(), &problem) &&
            problem.isEmpty())
            problem = QStringLiteral("数据库结构不正确");
        if (problem.isEmpty() && readInstead && !readInstead(loaded.db(), &problem) && problem.isEmpty())
            problem = QStringLiteral("数据库结构不正确");
    }
    if (!problem.isEmpty()) {
        dropDatabase(admin, name);
        DebugLog(QStringLiteral("恢复数据库：拒绝备份文件 %1：%2").arg(file, problem));
        return fail(error, QStringLiteral("文件不是本系统的数据备份文件：%1\n%2").arg(file, problem));
    }
    if (readInstead) {
        // Read: nothing of it stays.
        dropDatabase(admin, name);
        return true;
    }
    // Only now does the set's role get it.
    if (!handOver(target, admin, load, name, role, &why)) {
        dropDatabase(admin, name);
        return fail(error, why);
    }
    // Up to date, logged in as the set's role, before it takes the set's name.
    if (!bringUpToDate(target.OwnerLogin(), name, qMax<qint64>(limitMs - clock.elapsed(), 1000), &why)) {
        dropDatabase(admin, name);
        DebugLog(QStringLiteral("恢复数据库：备份文件 %1 不能升级：%2").arg(file, why));
        return fail(error, QStringLiteral("备份文件的数据不能升级到本程序的版本：%1\n%2").arg(file, why));
    }
    *fresh = name;
    return true;
}

} // namespace

QString BackupFileName(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1_%2_%3_%4_%5.Dat").arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute());
}

QString BackupFilePath(const QString& folder, const QDateTime& when)
{
    return folder.trimmed() + QLatin1Char('/') + BackupFileName(when);
}

bool Backup(const BackupTarget& target, const QString& fileIn, const BackupProgress& progress, QString* error)
{
    if (!ServerConnection::IsValidDatabaseName(target.database))
        return fail(error, QStringLiteral("数据库名称不正确：%1").arg(target.database));
    const QString fileTrimmed = fileIn.trimmed();
    if (fileTrimmed.isEmpty() || QFileInfo(fileTrimmed).fileName().isEmpty())
        return fail(error, QStringLiteral("请选择备份的路径！"));
    const QFileInfo fi(fileTrimmed);
    const QString file = fi.absoluteFilePath();
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir()) return fail(error, QStringLiteral("备份路径不存在：%1").arg(folder));
    if (QFileInfo(file).isDir()) return fail(error, QStringLiteral("备份文件名是一个文件夹：%1").arg(file));
    const QString pgDump = PgTool::Find(target.binDir, QStringLiteral("pg_dump"));
    if (pgDump.isEmpty()) return fail(error, QStringLiteral("没有找到数据库备份程序 pg_dump"));

    if (progress) progress(0, kBackupStage);

    // Sizes of the tables, to tell how far the dump has got.
    struct Table {
        double weight = 0;
        double rows = 0;
    };
    QHash<QString, Table> tables;
    double totalWeight = 0;
    // Logged in as the set's owner: the administrator reads no table of a set.
    const ServerParams owner = target.OwnerLogin();
    OwnConnection watch(owner, target.database);
    if (watch.ok()) {
        QSqlQuery q(watch.db());
        if (q.exec(QStringLiteral(
                "select n.nspname || '.' || c.relname, pg_table_size(c.oid), c.reltuples from pg_class c "
                "join pg_namespace n on n.oid = c.relnamespace where c.relkind in ('r', 'm') "
                "and n.nspname not in ('pg_catalog', 'information_schema') and n.nspname not like 'pg_toast%'"))) {
            while (q.next()) {
                Table t;
                t.weight = double(qMax<qint64>(q.value(1).toLongLong(), 8192));
                t.rows = q.value(2).toDouble();
                tables.insert(q.value(0).toString(), t);
                totalWeight += t.weight;
            }
        }
    }

    // Why nothing could be written into the target: a full disk, no rights, in our words.
    auto cannotWrite = [&](const QString& deviceError) {
        QString why = ErrorClass::Explain(deviceError, folder);
        if (why.isEmpty()) why = ErrorClass::ForErrno(ErrorClass::ProbeWrite(folder), folder);
        return why.isEmpty() ? QStringLiteral("不能写入备份文件：%1").arg(file) : why;
    };
    QTemporaryFile part(folder + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    if (!part.open()) return fail(error, cannotWrite(part.errorString()));
    part.close();
    // A dump cut short by a crash is removed at the next start.
    const PrivateFolder::PendingFile pending(part.fileName());

    QStringList args{QStringLiteral("-Fc"), QStringLiteral("-w"), QStringLiteral("-v"), QStringLiteral("-f"),
                     part.fileName()};
    args += PgTool::ConnectionArgs(owner);
    args << QStringLiteral("-d") << target.database;

    static const QRegularExpression dumping(QStringLiteral("dumping contents of table \"(.+)\"$"));
    QString current;
    double doneWeight = 0;
    int lastPercent = 0;
    auto report = [&](double fractionOfCurrent) {
        if (!progress) return;
        double done = doneWeight;
        if (!current.isEmpty()) done += tables.value(current).weight * qBound(0.0, fractionOfCurrent, 1.0);
        const int percent = totalWeight > 0 ? qBound(1, int(98.0 * done / totalWeight) + 1, 99) : 50;
        lastPercent = qMax(lastPercent, percent);
        progress(lastPercent, kBackupStage);
    };
    PgTool::Callbacks cb;
    cb.line = [&](const QString& line) {
        const auto m = dumping.match(line);
        if (!m.hasMatch()) return;
        if (!current.isEmpty()) doneWeight += tables.value(current).weight;
        current = m.captured(1);
        report(0);
    };
    cb.tick = [&](qint64) {
        double fraction = 0;
        if (watch.ok() && !current.isEmpty()) {
            QSqlQuery q(watch.db());
            q.prepare(QStringLiteral("select n.nspname || '.' || c.relname, p.tuples_processed, p.bytes_processed "
                                     "from pg_stat_progress_copy p join pg_class c on c.oid = p.relid "
                                     "join pg_namespace n on n.oid = c.relnamespace where p.datname = :v0"));
            q.bindValue(QStringLiteral(":v0"), target.database);
            if (q.exec() && q.next() && q.value(0).toString() == current) {
                const Table t = tables.value(current);
                fraction = t.rows > 0 ? q.value(1).toDouble() / t.rows : q.value(2).toDouble() / t.weight;
            }
        }
        report(fraction);
    };
    const PgTool::Result r = PgTool::Run(pgDump, args, owner, cb);
    if (!r.ok()) {
        // pg_dump's own words go to the debug log; a full target, no rights on it or a server
        // that does not answer are told in ours, the target named.
        const QString text = r.ErrorText();
        DebugLog(QStringLiteral("备份数据库失败：%1").arg(text));
        const QString why = ErrorClass::Explain(text, folder);
        return fail(error, why.isEmpty() ? QStringLiteral("数据库备份程序没有完成账套%1的备份（数据库服务器连接不上、没有这个数据库或拒绝了备份）。").arg(target.database) : why);
    }

    // The complete dump takes the name; an older file of that name is replaced in one step.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(file).constData()) != 0) {
        const QString why = ErrorClass::ForErrno(errno, file);
        return fail(error, why.isEmpty() ? QStringLiteral("不能写入备份文件：%1").arg(file) : why);
    }
    part.setAutoRemove(false);
    if (progress) progress(100, kBackupStage);
    return true;
}

bool Restore(const BackupTarget& target, const QString& fileIn, const RestoreHooks& hooks,
             const BackupProgress& progress, QString* error, const RestoreOptions& options, QString* usedFile)
{
    const QString current = target.database;
    if (!ServerConnection::IsValidDatabaseName(current))
        return fail(error, QStringLiteral("数据库名称不正确：%1").arg(current));
    QString file = fileIn.trimmed();
    if (file.isEmpty()) return fail(error, QStringLiteral("请选择恢复的文件！"));
    file = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo(file).isFile()) return fail(error, QStringLiteral("备份文件不存在：%1").arg(file));
    if (PgTool::Find(target.binDir, QStringLiteral("pg_restore")).isEmpty())
        return fail(error, QStringLiteral("没有找到数据库恢复程序 pg_restore"));

    if (progress) progress(0, kRestoreStage);
    // The file unpacked from a packed backup stays only when the restore succeeds.
    struct Unpacked {
        QString name;
        bool keep = false;
        ~Unpacked()
        {
            if (!keep && !name.isEmpty()) QFile::remove(name);
        }
    } unpackedFile;
    if (PackedBackup::IsPackedName(file)) {
        QString unpacked, why;
        if (!PackedBackup::Unpack(file, &unpacked, &why)) return fail(error, why);
        file = unpacked;
        unpackedFile.name = unpacked;
    }
    if (usedFile) *usedFile = file;

    OwnConnection admin(target.server, ServerConnection::MaintenanceDatabase());
    if (!admin.ok()) return fail(error, admin.error());

    // The new database gets the encoding and collation of the one it replaces.
    QString createOptions;
    {
        QSqlQuery q(admin.db());
        q.prepare(QStringLiteral("select pg_encoding_to_char(encoding), datcollate, datctype "
                                 "from pg_database where datname = :v0"));
        q.bindValue(QStringLiteral(":v0"), current);
        if (!q.exec()) return fail(error, ServerConnection::ErrorText(q.lastError()));
        if (!q.next()) return fail(error, QStringLiteral("数据库不存在：%1").arg(current));
        const QString enc = literalOrEmpty(q.value(0).toString());
        const QString collate = literalOrEmpty(q.value(1).toString());
        const QString ctype = literalOrEmpty(q.value(2).toString());
        if (!enc.isEmpty()) createOptions += QStringLiteral(" encoding ") + enc;
        if (!collate.isEmpty()) createOptions += QStringLiteral(" lc_collate ") + collate;
        if (!ctype.isEmpty()) createOptions += QStringLiteral(" lc_ctype ") + ctype;
    }
    QString fresh, why;
    if (!loadChecked(target, file, options, progress, admin, createOptions, &fresh, error)) return false;
    auto dropFresh = [&] { dropDatabase(admin, fresh); };
    if (progress) progress(92, kRestoreStage);

    // The swap. Nobody may be connected to the database in use while it is renamed.
    if (hooks.closeConnections) hooks.closeConnections();
    auto reconnect = [&](QString* e) { return hooks.reconnect ? hooks.reconnect(e) : true; };
    auto allowConnections = [&] {
        admin.execDirect(QStringLiteral("alter database ") + quoted(current) +
                         QStringLiteral(" with allow_connections true"));
    };
    if (!admin.execDirect(QStringLiteral("alter database ") + quoted(current) +
                              QStringLiteral(" with allow_connections false"),
                          &why)) {
        dropFresh();
        reconnect(nullptr);
        return fail(error, why);
    }
    int others = -1;
    for (int attempt = 0; attempt < 100 && others != 0; ++attempt) {
        if (attempt > 0) QThread::msleep(100);
        admin.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                  "where datname = :v0 and pid <> pg_backend_pid()"),
                   {current});
        QSqlQuery q(admin.db());
        q.prepare(
            QStringLiteral("select count(*) from pg_stat_activity where datname = :v0 and pid <> pg_backend_pid()"));
        q.bindValue(QStringLiteral(":v0"), current);
        others = q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    // Both renames and the marks in one transaction: whatever happens, the set's name belongs
    // either to the old database or to the restored one.
    const QString aside = freshName(current.left(40) + QStringLiteral("_old_"));
    why.clear();
    if (options.failAt && options.failAt(QStringLiteral("swap"))) why = QStringLiteral("恢复在交换数据库时中断");
    const bool swapped =
        others == 0 && why.isEmpty() && admin.execDirect(QStringLiteral("begin"), &why) &&
        admin.execDirect(QStringLiteral("alter database ") + quoted(current) + QStringLiteral(" rename to ") +
                             quoted(aside),
                         &why) &&
        InterruptedWork::Mark(admin.db(), aside, InterruptedWork::ReplacedMark, current, &why) &&
        admin.execDirect(QStringLiteral("alter database ") + quoted(fresh) + QStringLiteral(" rename to ") +
                             quoted(current),
                         &why) &&
        InterruptedWork::Clear(admin.db(), current, &why) && SetOwnership::RecordSet(admin.db(), current, &why) &&
        admin.commit(QStringLiteral("账套数据库 %1 的恢复").arg(current), &why);
    if (!swapped) {
        admin.execDirect(QStringLiteral("rollback"));
        if (others != 0) why = QStringLiteral("数据库正在被其他用户使用");
        allowConnections();
        dropFresh();
        reconnect(nullptr);
        return fail(error, why);
    }
    if (progress) progress(96, kRestoreStage);
    QString reconnectError;
    const bool reconnected = reconnect(&reconnectError);
    QString dropError;
    if (!admin.execDirect(QStringLiteral("drop database if exists ") + quoted(aside) + QStringLiteral(" with (force)"),
                          &dropError))
        DebugLog(QStringLiteral("恢复数据库：不能删除原数据库 %1：%2").arg(aside, dropError));
    else
        InterruptedWork::ForgetGone(admin.db());
    unpackedFile.keep = true; // the database now holds its content
    if (!reconnected) return fail(error, QStringLiteral("数据已经恢复，但重新连接数据库失败：%1").arg(reconnectError));
    if (progress) progress(100, kRestoreStage);
    return true;
}

bool Attach(const BackupTarget& target, const QString& fileIn, QString* error, const RestoreOptions& options)
{
    const QString name = target.database.trimmed();
    if (!ServerConnection::IsValidDatabaseName(name))
        return fail(error, QStringLiteral("数据库名称不正确：%1").arg(name));
    const QString file = QFileInfo(fileIn.trimmed()).absoluteFilePath();
    if (!QFileInfo(file).isFile()) return fail(error, QStringLiteral("备份文件不存在：%1").arg(file));
    OwnConnection admin(target.server, ServerConnection::MaintenanceDatabase());
    if (!admin.ok()) return fail(error, admin.error());
    const int exists = ServerConnection::DatabaseExists(admin.db(), name, error);
    if (exists != 0) return exists > 0 ? fail(error, QStringLiteral("数据库已经存在：%1").arg(name)) : false;
    QString fresh;
    if (!loadChecked(target, file, options, {}, admin, QString(), &fresh, error)) return false;
    // The checked database takes the name and loses its mark in one step.
    QString why;
    const bool named =
        admin.execDirect(QStringLiteral("begin"), &why) &&
        admin.execDirect(QStringLiteral("alter database ") + quoted(fresh) + QStringLiteral(" rename to ") + quoted(name),
                         &why) &&
        InterruptedWork::Clear(admin.db(), name, &why) && SetOwnership::RecordSet(admin.db(), name, &why) &&
        admin.commit(QStringLiteral("数据库 %1 的附加").arg(name), &why);
    if (!named) {
        admin.execDirect(QStringLiteral("rollback"));
        dropDatabase(admin, fresh);
        return fail(error, why);
    }
    return true;
}

bool Read(const BackupTarget& target, const QString& fileIn, const std::function<bool(QSqlDatabase, QString*)>& read,
          QString* error, const RestoreOptions& options)
{
    const QString file = QFileInfo(fileIn.trimmed()).absoluteFilePath();
    if (!QFileInfo(file).isFile()) return fail(error, QStringLiteral("备份文件不存在：%1").arg(file));
    if (!ServerConnection::IsValidDatabaseName(target.database))
        return fail(error, QStringLiteral("数据库名称不正确：%1").arg(target.database));
    OwnConnection admin(target.server, ServerConnection::MaintenanceDatabase());
    if (!admin.ok()) return fail(error, admin.error());
    QString fresh;
    return loadChecked(target, file, options, {}, admin, QString(), &fresh, error, read);
}

} // namespace DatabaseBackup
