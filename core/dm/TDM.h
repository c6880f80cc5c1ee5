#pragma once
// The data module: one instance, DM, created at start and living until the process ends. It owns
// the program's connection to the open account set (ADOConnection1) and the connection to the
// server and the registry database (ADObasicDB), and runs the start-up (DataModuleCreate): the
// single-copy probe, finding or starting the database server, the registry database with the
// demo account set, the choice of the account set and the connection to it.
//
// The shared services of the data module live in other files beside this one.

#include "core/backup/DatabaseBackup.h"
#include "core/server/ServerConnection.h"
#include "core/dm/ReportData.h"
#include "core/dm/TDM_Services.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class PrivateServer;
class StartupPrompts;
class TRmoHelper;

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    static inline const QString MainConnectionName = QStringLiteral("ADOConnection1");
    static inline const QString BasicConnectionName = QStringLiteral("ADObasicDB");
    static inline const QString DemoDBName = QStringLiteral("MhYy");
    static inline const QString DemoAccountSetName = QStringLiteral("演示数据库");

    QSqlDatabase ADOConnection1; // the open account set
    QSqlDatabase ADObasicDB;     // the server's maintenance database, then the registry database
    QString RegistryDBName;      // "Yy_DBSetStandard"

    ServerParams Server;      // the server in use: address, administrator role and password
    // The everyday login to an account set is the set's own role (SetOwnership::RoleOf, no
    // superuser rights, owner of that set alone) with its password; the start-up prepares the
    // login of every registered set (PrepareSetLogin). The administrator's connection (Server)
    // only makes, renames and drops databases and roles and reads the registry; it never reads a
    // table of a set or runs its routines. SetLogin: the login used for a set whose own login is
    // not known (tests; empty: Server).
    ServerParams SetLogin;
    // The login of the set in `database`: its own role's when prepared, else SetLogin, else Server.
    ServerParams SetLoginFor(const QString& database) const;
    // The login of the open set (CurrentDBName).
    ServerParams SetLoginParams() const;
    // Makes the role of the set in `database` (or takes back rights it must not have), gives it
    // its stored password where the server does not know it yet, and keeps its login for
    // SetLoginFor. The user is empty on failure (with the reason in *error).
    // `made`: true when the role was made just now.
    ServerParams PrepareSetLogin(const QString& database, QString* error = nullptr, bool* made = nullptr);
    bool LocalServer = false; // the machine's default server instead of the program's own
    PrivateServer* DataServer = nullptr;
    int ExitCode = 0; // the process's exit code when DataModuleCreate returns false

    // Replaceable steps (tests put failing or instrumented ones in).
    std::function<bool(QSqlDatabase, QString*)> BuildSchema; // makes an empty database an account set
    std::function<bool()> ProbeOtherCopy;                    // true when another copy answers
    // The questions of the start-up (the window kit's dialogs; core/dm/StartupPrompts.h). Not owned.
    StartupPrompts* Prompts = nullptr;

    // Start-up: single-copy probe, server, registry, account set, connection, RmoHelper.
    // False when the program has to end (a message has been shown where there is one); ExitCode.
    bool DataModuleCreate();

    // True when another running copy answered the probe.
    bool SingleCopyGuard();
    // Reads the server's address, the administrator and the password from "SysSetup.ini"
    // ([Server] Port, S_User, S_Pass); on first start registers the port and generates the
    // password. True when the machine's default server is used instead of the program's own.
    bool GetPort(ServerParams& params, QString& portText);
    // Waits for (and starts) the program's own server in the dialog "正在启动数据服务....".
    // True when ADOConnection1 now reaches the server. Ends the process (EndProcess) when the
    // operator cancels the dialog.
    bool Run_MSDE(bool local, const ServerParams& params);
    // True when a process with that executable runs (bare file name or whole path, any case).
    bool FindProcess(const QString& exeName) const;
    // Brings a database into the server from its dump file ("SQLData/<name>.mdf", written by
    // pg_dump -Fc) when the server lacks it, loaded and checked like a restored backup and handed
    // to the set's role. The registry is never taken as the dump has it: its DBSet is made by the
    // program's own script and only the dump's row values are copied, read as plain data. False on
    // any error (nothing is shown, nothing is left).
    // A refused attach leaves no database, no role and no password of the set.
    // `error`: why it failed (the file refused, or the server's trouble).
    bool AttachDB(const QString& name, const QString& path, const ServerParams& params, QString* error = nullptr);
    // The checks and the time bound of the start-up's attach of a set (tests shorten the bound).
    RestoreOptions AttachOptions;

    // After the server went away under the running program, or ended one of the module's
    // sessions: starts the program's own server again when it is down and then reconnects both
    // connections, else the lost one (ADOConnection1 or ADObasicDB by name); a new main session
    // forgets the lost transaction and takes the login mark again. False when it stays lost.
    bool RecoverLostConnection(const QString& connectionName = MainConnectionName);

    // (Re)connects one of the module's connections to a database of the server in use: the
    // registry and the server's maintenance database as the administrator, an account set as its
    // own role (SetLoginFor).
    bool ConnectDatabase(QSqlDatabase& db, const QString& database, QString* error = nullptr);
    // Creates the demo account set and registers it as the current set. On failure nothing is
    // left behind (no database, no row) and the next start tries again.
    bool CreateDemoAccountSet(QString* error = nullptr);

    QString SettingsFile() const; // "<home>/SysSetup.ini"
    QString AdminRole() const;    // [Server] S_User, default "sa"

    // Thrown inside the start-up steps when the program has to end.
    struct EndProcess {
        int code;
    };

private:
    QString m_loginMarkOf; // the operator whose login mark this connection holds
    bool m_ownMain = false;
    QHash<QString, ServerParams> m_setLogins; // database -> login of its role (PrepareSetLogin)
    QSet<QString> m_passwordsGiven;           // roles whose password this run gave the server again
    // The account sets of the registry as the start-up read them (id order), while nothing changed them.
    struct RegistryRow {
        QString name, database;
        bool current = false;
    };
    QList<RegistryRow> m_registryRows;
    bool m_registryRowsRead = false;
    bool m_ownBasic = false;
    TRmoHelper* m_rmo = nullptr; // created here (the program's); tests may bring their own
    void selectServer(const QString& portText);
    // Opens a connection to a set as its role; a refused login gives the role its stored password
    // (once a run) and tries again.
    bool openSet(const QString& connectionName, const QString& database, QString* error);
    // The first connection of a start to the open set: true when its role has no right it must not have.
    bool checkSetLogin(QSqlDatabase login, QString* error);
    // The registry's table as this version needs it: one catalog look, the scripts only for what lacks.
    void ensureRegistryTable();
    void openRegistry();
    // Shows "<caption><the reason in the operator's words>" and ends the start-up.
    [[noreturn]] void fatal(const QString& caption, const QString& error);
    // After the registry was attached from its file: the sets it lists that the server lacks,
    // from their files in `folder`.
    void attachListedSets(const QString& folder);
    // The registry made again where the server has none: a row for every set the program made on
    // this server (SetOwnership::MadeSets), the only one opening without asking; without any, the
    // demo set, as on a first start. Returns the sets found.
    int rebuildRegistry();
    // 1 when the demo set's database is a set the making finished (it holds its version rows),
    // 0 when its making was cut short, -1 when it cannot be looked at (the reason in *error).
    int demoSetMade(QString* error);
    // True when the registry row's database is a set the program made (else logged, and false).
    bool admitted(const QString& database);
    void recoverInterruptedWork(const QStringList& sets);
    // Every registered set to its own role, with what its role may change put back.
    void secureSets(const QStringList& sets);
    void chooseAccountSet();
    bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}, QString* error = nullptr);

    // Shared services ------------------------------------------------------------------------
    // (core/dm/TDM_Services.cpp)
public:
    // The shared datasets screens hand on to one another: made on first use on ADOConnection1; each
    // keeps its last result until its next user closes it. What one window or routine alone reads lives
    // in a query of its own there.
    TDMDataset ADOQuery, ADOQuery1, ADOQuery2, ADOQuery3, ADOQuery4, ADOQuery5, ADOQuery6, ADOQuery7, ADOQuery8,
        ADOQuery9;
    TDMDataset ADOTemp;
    TDMDataset ADOspxx, ADOSpmx;                                  // goods of pickers and document forms
    TDMDataset ADORK, ADOTH, ADOCGDD;                             // purchase receipt, return, order lines
    TDMDataset ADOCK, ADOXSTH, ADOXSDD, ADOHH_T, ADOHH_S;         // sale, return, order, exchange lines
    TDMDataset ADOKCChange, ADOBs, ADOBy, ADOPD, ADOCF, ADOKB;    // transfer ... bundle lines
    TDMDataset ADOBatch;                                          // batch lists
    TDMDataset ADOWX1, ADOWX2, ADOQuotations;                     // repair orders and quotations
    TDMDataset ADOReport, ADOReport1;                             // document prints
    TDMDataset adosms, ADOsms1, ADOsms2, ADOsms3;                 // SMS runs and screens
    // Drops every shared dataset (before the main connection goes away).
    void ReleaseSharedDatasets();

    // Conversions (core/dm/Conversions.h).
    QDateTime ChangeDateTime(const QString& text) const { return ::ChangeDateTime(text); }
    Currency VariantToFloat(const QVariant& value) const { return ::VariantToFloat(value); }
    bool VariantToBoolean(const QVariant& value) const { return ::VariantToBoolean(value); }
    QString DXRmb(const QString& amount) const { return ::DXRmb(amount); }
    // The company variables and logo of a report (core/dm/ReportData.h).
    void LoadReport(Report& report) const { ::LoadReport(report); }

    // Now as "yyyymmddhhnnss" (the id of a new warehouse).
    QString GetId() const;
    // The next free two-digit operator code: the largest two-digit code plus one, "02" when
    // there is none; a code in use is never given. When "99" is taken the lowest free code is
    // given; when all of "01" to "99" are in use, EDatabaseError with a message for the operator.
    QString GetUsesId();
    // One UseLog row through the one writer, WriteUseLog (core/dm/UseLog.h).
    void WriteUseLog(const QString& content);
    // One Often row with zt 2 (a recent operation); errors reach the caller.
    void AddRecentOperation(const QString& form, const QString& sender, const QString& caption);
    // Takes the login mark of CurrentUserName; false when that operator is logged in already
    // (on any connection, this one included). The mark ends with the connection or ExitUse.
    bool GetUse();
    // Releases the login mark of the operator taken by this connection; errors are ignored.
    void ExitUse(const QString& userName);
    // UserWareList := the warehouses of CurrentUserName in U_Ware, or every warehouse when the
    // operator has none.
    void LoadUserWare();
    // ",'code'" for every descendant of the node, depth first (not the node itself); empty for
    // a node without children or no node. (A QTreeWidget's item: appkit/CategoryTreeView.h.)
    QString GetString(const QModelIndex& node) const { return CategoryTree::DescendantCodes(node); }
    QString GetString(const QStandardItem* node) const { return CategoryTree::DescendantCodes(node); }
    // Called by every form when it is created; no effect.
    void SetADOChain(QObject* form) { Q_UNUSED(form); }
    // Index of the first of the column field names (in declared order) that is fieldName, without
    // regard to case; 0 when there is none. (Of a grid: appkit/FormServices.h.)
    static int GetDjIndex(const QStringList& columnFieldNames, const QString& fieldName);
    // The rights test of the services that have one: group (1 U_Setup ... 7 U_Member, the entries
    // of UserRights) and position (1-based); false when refused, after telling the operator.
    // The rights code installs its own; without one the character of UserRights is tested
    // (missing counts as allowed) and a refusal shows "您没有权限操作该功能！".
    std::function<bool(int group, int position)> RightCheck;
    bool CheckServiceRight(int group, int position) const;
    // Ends another process: SIGTERM, up to `milliseconds` for it to end, then SIGKILL. Never the
    // program's own process, never a process id below 2.
    void TerminateApp(qint64 pid, int milliseconds);
    // The SMS calls of the data module; the automatic SMS routine (core/sms/AutoSms.h) does the work.
    // Content check of the SMS gateway: empty when the text is accepted, else the reason.
    QString Get_Str(const QString& content);
    // Sends one text to the numbers (one text, numbers separated by line breaks). True only when
    // the gateway accepted the message; status gets the outcome in the operator's words. A blank
    // number list or text never reaches the gateway.
    bool SMS_Send(const QString& numbers, const QString& content, QString& status);
    // The operator's text for a send result code of the gateway; empty for a code without one.
    static QString SmsSendResultText(int code);
    // Reads a member card (core/cards/CardRead.h) with the settings of "Sys_Setup.ini": false at once
    // when reading is switched off, false after telling the operator when the read fails; else true
    // with the card number. (A window puts it into its edit box: appkit/CardReadKey.h.)
    bool Read_IC(QString& cardNo);
    // Prefix of the login mark names.
    static inline const QString LoginMarkPrefix = QStringLiteral("mhyy");
};

// The data module.
extern TDM* DM;
