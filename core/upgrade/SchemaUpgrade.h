#pragma once
// Schema versions of an account set and the numbered upgrade steps that bring it to SchemaVersion.
//
// Step n changes the schema from version n-1 to n: its statements (core/schema/steps/step_NN.sql,
// written so that a second run changes nothing) and then the procedures and triggers it installs
// (core/schema/proc/<name>.sql). A step runs in one transaction; the login records it in Data_ver
// inside that same transaction, so a step that fails leaves neither its changes nor its version row
// behind and runs again at the next login.

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

inline constexpr int SchemaVersion = 86;

enum class UpgradeMode {
    Login,       // steps above the stored version, each recorded in Data_ver
    Maintenance, // every step again, nothing recorded, every procedure and trigger re-installed
};

// The state of one run of upgrade steps.
struct UpgradeRun {
    QSqlDatabase db;
    UpgradeMode mode = UpgradeMode::Login;
    int lastStep = SchemaVersion;  // the last step of this run
    QString gridIniPath;           // "Grid.ini" whose sections steps 28 and 30 erase; empty: none
    QSet<QString> installed;       // procedures and triggers installed by this run (lower case)
    QStringList missingProcedures; // named by a step but not carried by this program
    QStringList errors;            // one text per failed step
};

// The version of the account set: the largest D_VER of Data_ver, 0 for an empty table; -1 when
// it cannot be read (error in *error).
int ReadSchemaVersion(QSqlDatabase db, QString* error = nullptr);

// The procedures and triggers that step n installs, in order (empty for most steps).
QStringList StepProcedureNames(int n);
// Every name that some step installs.
QStringList AllStepProcedureNames();
// The procedures that come with the base tables (no step installs them).
QStringList BaseProcedureNames();
// The names of every procedure and trigger script the program carries.
QStringList CarriedProcedureNames();
// The script that defines the procedure or trigger `name` (file names compared without regard
// to case); empty when the program does not carry it.
QString ProcedureScript(const QString& name);
// The statements of step n (empty when the step has none).
QString StepStatementScript(int n);
// The base tables and rows of a new account set: core/schema/base/*.sql in name order, the
// same text the build writes to "yy_DB".
QString BaseTemplateScript();

// Installs the named procedures or triggers on run.db inside the current transaction; names the
// program does not carry go to run.missingProcedures. False on the first failing script.
bool InstallProcedures(const QStringList& names, UpgradeRun& run, QString* error);

// Runs step n in its own transaction (nothing recorded). Never throws; a failure is rolled back,
// added to run.errors and reported by the result.
bool UpgradeDatabaseStep(int n, UpgradeRun& run);

struct LoginUpgradeResult {
    bool ok = true;
    int fromVersion = 0;
    int toVersion = 0;   // the version the account set is at afterwards
    QList<int> stepsRun; // the steps run and recorded, in order
    QStringList missingProcedures;
    QString error; // the failure, in the program's words
};

// Told before each step of the login's loop runs: the step, the version the run started from
// and the last step (for a progress display).
using UpgradeProgress = std::function<void(int step, int fromVersion, int lastStep)>;

// The login's loop: every step above the stored version, one after the other, each recorded in
// Data_ver together with its changes. Stops at the first failing step without recording it.
LoginUpgradeResult RunLoginUpgrade(QSqlDatabase db, const QString& gridIniPath = QString(),
                                   const UpgradeProgress& progress = {});

struct MaintenanceResult {
    bool ok = true;
    QStringList errors;
    QStringList missingProcedures;
};

// The maintenance run: every step 0..SchemaVersion again (nothing recorded, the operators'
// shortcuts kept), then every procedure and trigger the program carries is installed again.
MaintenanceResult RunMaintenanceUpgrade(QSqlDatabase db, const QString& gridIniPath = QString());
