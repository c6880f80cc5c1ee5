#include "core/upgrade/SchemaUpgrade.h"

#include "core/db/KeptStatements.h"
#include "core/db/ScriptRunner.h"
#include "core/db/TMyADOQuery.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QVariant>

#include <map>

namespace {

// Procedures and triggers installed by each step, in the order the step installs them.
const std::map<int, QStringList>& StepProcedureTable()
{
    static const std::map<int, QStringList> table = [] {
        const QStringList script7{"p_S_Customer", "p_S_Stock1", "p_Getid", "p_OpenCFsp"};
        const QStringList script8{"p_S_Customer", "p_Getid",    "p_S_SelectSP1",
                                  "p_S_Stock1",   "p_S_Stock3", "p_SelectSpxx"};
        const QStringList script13{"p_OpenSpxx", "p_SaveRK"};
        std::map<int, QStringList> t;
        t[12] = {"f_TakeOverSheet", "p_SaveRK", "p_SaveCK", "p_S_Customer", "p_S_MinimumPrice", "p_SaveTemp"};
        t[13] = {"p_S_Stock3"};
        t[15] = script7;
        t[16] = script7;
        t[17] = script7;
        t[19] = script8;
        t[20] = script8;
        t[21] = {"p_SelectSpxx", "p_S_SpTm", "p_OpenSpxx", "p_S_SelectSP1", "p_S_SelectSP1_XS", "p_S_StockSL"};
        t[22] = {"p_Insert_StockSP"};
        t[23] = {"p_SavePOSCK"};
        t[24] = {"p_Getid",     "p_SaveTemp",   "p_OpenTemp", "p_OpenTemp2",
                 "p_OpenTemp3", "p_S_OpenTemp", "f_TakeOverSheet", "p_SaveRK", "p_SaveCK"};
        t[25] = script13;
        t[27] = script13;
        t[28] = {"p_SavePOSCK", "p_OpenSpxx", "p_OpenMember"};
        t[29] = {"p_SelectSpxx", "p_S_Stock1"};
        t[31] = {"p_OpenSpxx"};
        t[32] = {"p_S_StockSL"};
        t[34] = {"p_SavePOSCK", "p_POSOpenSp", "p_LineData"};
        t[37] = {"p_Getid"};
        t[39] = {"f_dqje", "p_Getdqje", "update_CK_dqje", "insert_CK_dqje", "update_RK_dqje", "insert_RK_dqje"};
        t[41] = {"p_Getid"};
        t[44] = {"p_GetBcjf"};
        t[46] = {"p_S_Stock3"};
        t[47] = {"p_SavePOSCK", "p_Getid"};
        t[48] = {"p_OpenTemp", "p_GetBcjf"};
        t[54] = {"f_dqje",       "f_Settlement_Balance_Add", "f_Settlement_Balance_Rebuild", "Balance_Keep",
                 "p_Getdqje",    "f_NextDay",                "f_ContainsPattern",            "p_Getid",
                 "p_OpenTemp",   "p_OpenTemp2",              "p_OpenTemp3",                  "p_S_KcMx",
                 "p_S_Stock3",   "p_SelectSpxx"};
        t[57] = {"p_S_SelectSP1", "p_S_SelectSP1_XS"};
        t[58] = {"p_Getid", "f_TakeOverSheet", "p_SaveRK", "p_SaveCK", "p_PurchasePrice"};
        t[68] = {"p_Getid"};
        t[70] = {"p_Getid"};
        t[75] = {"f_StockEffect", "StockChange_Month_Keep", "f_StockNetFrom", "p_S_Stock3", "p_SelectSpxx"};
        // The postings' statements on the staged lines planned for the document's number on every call.
        t[76] = {"p_Delete_T_Table", "p_SaveCK", "p_SaveRK", "p_SavePOSCK", "p_PurchasePrice"};
        // The postings' statements on one document header planned for the document's number on every call.
        t[77] = {"p_SaveCK", "p_SaveRK", "p_SavePOSCK", "insert_CK_dqje", "update_CK_dqje", "insert_RK_dqje",
                 "update_RK_dqje"};
        // The goods search reads in parallel workers where the same select typed by hand does; the
        // month summary takes the later movements as they come.
        t[78] = {"f_ContainsPattern", "p_S_Stock3", "p_SelectSpxx"};
        // The monthly stock figures count goods with a split-off unit in it.
        t[79] = {"f_StockEffectCount", "StockChange_Month_Keep", "f_StockNetFrom"};
        // What moved after a period is planned as part of the month summary's statement; the goods list
        // folds its arguments before the server merges its rows query into the caller's statement: the
        // search pattern computed once, the category codes as constants. A new document's balance stamp
        // is written with its row: the insert trigger books the document into its account's balance and
        // stamps the result; the header is written once, and the saves keep their plans, which read one
        // document's rows through the indexes.
        t[80] = {"f_StockNetFrom", "p_S_Stock3", "f_CodeList", "f_SelectSpxxRows", "p_SelectSpxx",
                 "Balance_Keep", "insert_CK_dqje", "insert_RK_dqje", "p_SaveCK", "p_SaveRK"};
        // A transfer is saved by the server in one call: the identifier is looked up after the lock.
        t[81] = {"p_SaveTransfer"};
        // The stock figures kept per year beside the months: what moved after a month long ago reads the
        // years after it.
        t[82] = {"StockChange_Month_Keep", "f_StockNetFrom"};
        // The points of a sale: a scheme figure the routine cannot use (a yuan per point of 0 or below)
        // gives no points instead of taking points away.
        t[83] = {"p_GetBcjf"};
        // The points of a sale: special goods' points below 0 add none instead of taking points away.
        t[84] = {"p_GetBcjf"};
        // A parked sheet keeps each line's lot, and brings it back when it is opened again; a line
        // posted in another batch than its sheet's is taken off the sheet all the same.
        t[86] = {"p_SaveTemp", "p_S_OpenTemp", "f_TakeOverSheet"};
        return t;
    }();
    return table;
}

// Every script file below a resource folder, by lower-case base name.
QHash<QString, QString> ScriptFiles(const QString& folder)
{
    QHash<QString, QString> files;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        files.insert(name.chopped(4).toLower(), dir.filePath(name));
    return files;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Removes the section `section` (names compared without regard to case, as INI files do) from the
// INI file at `path`, leaving every other line as it is.
void EraseIniSection(const QString& path, const QString& section)
{
    if (path.isEmpty()) return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray data = in.readAll();
    in.close();
    const QList<QByteArray> lines = data.split('\n');
    QByteArray out;
    bool skipping = false;
    bool changed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const QByteArray t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']'))
            skipping = QString::fromUtf8(t.mid(1, t.size() - 2)).trimmed().compare(section, Qt::CaseInsensitive) == 0;
        if (skipping) {
            changed = true;
            continue;
        }
        out += line;
        if (i + 1 < lines.size()) out += '\n';
    }
    if (!changed) return;
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(out);
        f.commit();
    }
}

// The upgrade's own statements go through the one query class on the connection being upgraded
// (the main connection at login, the switch's or the restore's connection to a set); the steps'
// scripts go through the script runner.
bool Exec(QSqlDatabase db, const QString& sql, QString* error, const QVariantList& values = {})
{
    try {
        TMyADOQuery q(db);
        q.SQL.Add(sql);
        for (int i = 0; i < values.size(); ++i)
            q.Param(QStringLiteral("v%1").arg(i), values[i]);
        q.ExecSQL();
        return true;
    } catch (const EDatabaseError& e) {
        if (error) *error = e.Message();
        return false;
    }
}

bool LaterStepInstalls(int n, const QString& name, const UpgradeRun& run)
{
    for (const auto& [step, names] : StepProcedureTable()) {
        if (step > n && step <= run.lastStep && names.contains(name, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// The statements and scripts of step n, inside the caller's transaction.
bool RunStepBody(int n, UpgradeRun& run, QStringList* installedNow, QString* error)
{
    // The guards of a second run ("already exists, skipping") are expected, not news.
    if (!Exec(run.db, QStringLiteral("set local client_min_messages = warning"), error)) return false;

    // Step 12 empties the shortcuts and recent operations once, when an account set first reaches
    // version 12; the maintenance run keeps what the operators set up since.
    if (n == 12 && run.mode == UpgradeMode::Login) {
        if (!Exec(run.db, QStringLiteral("delete from Often"), error)) return false;
    }

    const QString statements = StepStatementScript(n);
    if (!statements.isEmpty()) {
        QStringList errors;
        if (!RunScriptMemo(run.db, statements, &errors)) {
            if (error) *error = errors.join(QLatin1Char('\n'));
            return false;
        }
    }

    // A procedure named by several steps of this run is installed by the last of them: each script
    // holds the procedure's final definition, which may rely on columns that later steps add.
    QStringList names;
    for (const QString& name : StepProcedureNames(n)) {
        if (!LaterStepInstalls(n, name, run) && !run.installed.contains(name.toLower())) names << name;
    }
    if (!names.isEmpty()) {
        UpgradeRun scratch = run; // the installed set is merged only after the commit
        scratch.installed.clear();
        if (!InstallProcedures(names, scratch, error)) return false;
        for (const QString& m : scratch.missingProcedures) {
            if (!run.missingProcedures.contains(m)) run.missingProcedures << m;
        }
        *installedNow = QStringList(scratch.installed.begin(), scratch.installed.end());
    }
    return true;
}

void AfterCommit(int n, UpgradeRun& run, const QStringList& installedNow)
{
    for (const QString& name : installedNow)
        run.installed.insert(name);
    // The saved grid layouts of these windows no longer fit their columns; the windows rebuild them.
    if (n == 28) EraseIniSection(run.gridIniPath, QStringLiteral("F_S_XS_TH"));
    if (n == 30) EraseIniSection(run.gridIniPath, QStringLiteral("F_KcPd"));
}

QString StepFailedText(int n, const QString& detail)
{
    return QStringLiteral("升级数据库第%1步失败：%2").arg(n).arg(detail);
}

// Several copies of the program may log in to one account set at once; the steps of one
// account set run one at a time.
const char* kStepLock = "select pg_advisory_xact_lock(2053, 1121)";

} // namespace

int ReadSchemaVersion(QSqlDatabase db, QString* error)
{
    try {
        TMyADOQuery q(db);
        q.SQL.Add(QStringLiteral("select coalesce(max(D_VER), 0) as v from Data_ver"));
        q.Open();
        return q.FieldByName("v").AsInteger();
    } catch (const EDatabaseError& e) {
        if (error) *error = e.Message();
        return -1;
    }
}

QStringList StepProcedureNames(int n)
{
    const auto& t = StepProcedureTable();
    const auto it = t.find(n);
    return it == t.end() ? QStringList() : it->second;
}

QStringList AllStepProcedureNames()
{
    QStringList all;
    for (const auto& [step, names] : StepProcedureTable()) {
        for (const QString& name : names) {
            if (!all.contains(name, Qt::CaseInsensitive)) all << name;
        }
    }
    return all;
}

QStringList CarriedProcedureNames()
{
    QStringList names;
    const QDir dir(QStringLiteral(":/schema/proc"));
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        names << f.chopped(4);
    return names;
}

QStringList BaseProcedureNames()
{
    const QStringList stepNames = AllStepProcedureNames();
    QStringList base;
    for (const QString& name : CarriedProcedureNames()) {
        if (!stepNames.contains(name, Qt::CaseInsensitive)) base << name;
    }
    return base;
}

QString ProcedureScript(const QString& name)
{
    const QString path = ScriptFiles(QStringLiteral(":/schema/proc")).value(name.toLower());
    return path.isEmpty() ? QString() : ReadText(path);
}

QString StepStatementScript(int n)
{
    return ReadText(QStringLiteral(":/schema/steps/step_%1.sql").arg(n, 2, 10, QLatin1Char('0')));
}

QString BaseTemplateScript()
{
    const QDir dir(QStringLiteral(":/schema/base"));
    QString text;
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QString part = ReadText(dir.filePath(f));
        if (!part.endsWith(QLatin1Char('\n'))) part += QLatin1Char('\n');
        text += part;
    }
    return text;
}

bool InstallProcedures(const QStringList& names, UpgradeRun& run, QString* error)
{
    // Bodies are checked when they run, not when they are created: a definition may name columns
    // of tables that a later step of the same run adds.
    if (!Exec(run.db, QStringLiteral("set local check_function_bodies = off"), error) ||
        !Exec(run.db, QStringLiteral("set local client_min_messages = warning"), error))
        return false;
    for (const QString& name : names) {
        const QString script = ProcedureScript(name);
        if (script.isEmpty()) {
            if (!run.missingProcedures.contains(name)) run.missingProcedures << name;
            continue;
        }
        QStringList errors;
        if (!RunScriptMemo(run.db, script, &errors)) {
            if (error) *error = name + QStringLiteral(": ") + errors.join(QLatin1Char('\n'));
            return false;
        }
        run.installed.insert(name.toLower());
    }
    return true;
}

bool UpgradeDatabaseStep(int n, UpgradeRun& run)
{
    QString error;
    QStringList installedNow;
    if (!run.db.transaction()) {
        run.errors << StepFailedText(n, run.db.lastError().text());
        return false;
    }
    bool ok = Exec(run.db, QString::fromLatin1(kStepLock), &error) && RunStepBody(n, run, &installedNow, &error);
    if (ok && !run.db.commit()) {
        error = run.db.lastError().text();
        ok = false;
    }
    if (!ok) {
        run.db.rollback();
        run.errors << StepFailedText(n, error);
        return false;
    }
    AfterCommit(n, run, installedNow);
    return true;
}

LoginUpgradeResult RunLoginUpgrade(QSqlDatabase db, const QString& gridIniPath, const UpgradeProgress& progress)
{
    LoginUpgradeResult result;
    QString error;
    const int version = ReadSchemaVersion(db, &error);
    if (version < 0) {
        result.ok = false;
        result.error = QStringLiteral("读取数据库版本失败：%1").arg(error);
        return result;
    }
    result.fromVersion = result.toVersion = version;

    UpgradeRun run;
    run.db = db;
    run.mode = UpgradeMode::Login;
    run.lastStep = SchemaVersion;
    run.gridIniPath = gridIniPath;

    for (int n = version + 1; n <= SchemaVersion; ++n) {
        QStringList installedNow;
        error.clear();
        if (progress) progress(n, version, SchemaVersion);
        if (!db.transaction()) {
            result.ok = false;
            result.error = StepFailedText(n, db.lastError().text());
            break;
        }
        bool ok = Exec(db, QString::fromLatin1(kStepLock), &error);
        bool skip = false;
        if (ok) {
            // Another copy may have run this step while this one waited for the lock.
            const int now = ReadSchemaVersion(db, &error);
            ok = now >= 0;
            skip = now >= n;
        }
        if (ok && !skip) ok = RunStepBody(n, run, &installedNow, &error);
        if (ok && !skip) ok = Exec(db, QStringLiteral("insert into Data_ver(D_VER) values(:v0)"), &error, {n});
        if (ok && !db.commit()) {
            error = db.lastError().text();
            ok = false;
        }
        if (!ok) {
            db.rollback();
            result.ok = false;
            result.error = StepFailedText(n, error);
            break;
        }
        if (!skip) {
            AfterCommit(n, run, installedNow);
            result.stepsRun << n;
        }
        result.toVersion = n;
    }
    result.missingProcedures = run.missingProcedures;
    // Statements prepared before the steps may have other result columns now.
    if (!result.stepsRun.isEmpty()) ForgetKeptStatements(db);
    return result;
}

MaintenanceResult RunMaintenanceUpgrade(QSqlDatabase db, const QString& gridIniPath)
{
    MaintenanceResult result;
    UpgradeRun run;
    run.db = db;
    run.mode = UpgradeMode::Maintenance;
    run.lastStep = SchemaVersion;
    run.gridIniPath = gridIniPath;

    for (int n = 0; n <= SchemaVersion; ++n)
        UpgradeDatabaseStep(n, run);

    // Every procedure and trigger again, also those that only come with the base tables.
    QStringList rest;
    for (const QString& name : CarriedProcedureNames()) {
        if (!run.installed.contains(name.toLower())) rest << name;
    }
    if (!rest.isEmpty()) {
        QString error;
        bool ok = db.transaction();
        if (!ok) error = db.lastError().text();
        if (ok) ok = InstallProcedures(rest, run, &error);
        if (ok && !db.commit()) {
            error = db.lastError().text();
            ok = false;
        }
        if (!ok) {
            db.rollback();
            run.errors << QStringLiteral("安装存储过程失败：%1").arg(error);
        }
    }
    result.errors = run.errors;
    result.missingProcedures = run.missingProcedures;
    result.ok = run.errors.isEmpty();
    ForgetKeptStatements(db);
    return result;
}
