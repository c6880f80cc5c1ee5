#pragma once
// The data module: one instance, DM, created at start and living until the process ends. It owns
// the program's connection to the open account set (ADOConnection1) and the connection to the
// server and the registry database (ADObasicDB), and runs the start-up (DataModuleCreate): the
// single-copy probe, finding or starting the database server, the registry database with the
// demo account set, the choice of the account set and the connection to it.
//
// The shared services of the data module live in other files beside this one.

#include "core/server/ServerConnection.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class PrivateServer;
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
    bool LocalServer = false; // the machine's default server instead of the program's own
    PrivateServer* DataServer = nullptr;
    int ExitCode = 0; // the process's exit code when DataModuleCreate returns false

    // Replaceable steps (tests put failing or instrumented ones in).
    std::function<bool(QSqlDatabase, QString*)> BuildSchema; // makes an empty database an account set
    std::function<bool()> ProbeOtherCopy;                    // true when another copy answers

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
    // pg_dump -Fc) when the server lacks it. False on any error (nothing is shown, nothing is left).
    bool AttachDB(const QString& name, const QString& path, const ServerParams& params);

    // (Re)connects one of the module's connections to a database of the server in use.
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
    bool m_ownMain = false;
    bool m_ownBasic = false;
    TRmoHelper* m_rmo = nullptr; // created here (the program's); tests may bring their own
    void selectServer(const QString& portText);
    void openRegistry();
    void chooseAccountSet();
    bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}, QString* error = nullptr);
};

// The data module.
extern TDM* DM;
