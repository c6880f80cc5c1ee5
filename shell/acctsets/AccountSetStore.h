#pragma once
// The account sets of the registry database (table DBSet): listing them, creating a new set
// from the template, changing a set's name, remark and default mark, and deleting a set with
// its database. Every statement runs on the registry connection; no window is involved.
//
//     AccountSetStore store = AccountSetStore::FromDM();
//     NewAccountSet s;  s.Name = ...; s.DBName = ...;
//     if (auto p = store.CheckNew(s)) { show p->Message, focus p->Field; }
//     else if (auto p = store.Create(s)) { show p->Message under "增加账套失败"; }
//
// Database names come from the operator: they are checked against a strict pattern before any
// statement names them, and then quoted as identifiers.

#include "core/db/Currency.h"
#include "core/server/ServerConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// One DBSet row.
struct AccountSetRow {
    int Id = 0;
    QString DB_Name; // the name shown to the operator
    QString Rq;      // date added
    QString DB_Bz;   // remark
    QString S_Name;  // database name
    int DB_ZT = 0;   // 1: opened at start without asking
};

// The first parameters of a new set (its Sys_Setup row).
struct NewSetParameters {
    Currency PurchasePrice_TS;      // purchase-price alarm threshold
    bool P_MinimumPrice_TS = false; // ask before a sale below the minimum price
    bool Fkc = false;               // outgoing documents may take more than the stock
    bool CK_TS = false;             // ask before an outgoing quantity above stock
    bool SelectMH = false;          // counter program: partial-match goods search
    int POSws = 0;                  // counter program: decimals kept at checkout
    bool SPID = false;              // new goods are numbered automatically
    bool MemberID = false;          // new members are numbered automatically
};

struct NewAccountSet {
    QString Name;   // account-set name (kept as typed; must not be blank)
    QString DBName; // database name (trimmed before use)
    QString Remark;
    bool MakeDefault = false;
    NewSetParameters Params;
};

// Which input a refusal is about (the window focuses it).
enum class SetField { None, Name, DBName, Remark };

struct SetProblem {
    SetField Field = SetField::None;
    QString Message; // in the operator's words
};

class AccountSetStore {
public:
    // Makes an empty database a complete account set.
    using SchemaBuilder = std::function<bool(QSqlDatabase, QString*)>;

    // The login of the role that is to own a new set of that database name and build it (made
    // by the administrator when missing); an empty user with the reason on failure.
    using OwnerLogin = std::function<ServerParams(const QString& dbName, QString* error)>;

    // registry: an open connection to the registry database (the administrator's); server: where
    // new sets are reached; registryName: the registry database's own name (never deleted);
    // owner: the login of the role which owns a new set and builds it (empty: the administrator
    // of `server`); ownerFor, when given, is asked instead for each new set.
    AccountSetStore(QSqlDatabase registry, ServerParams server, QString registryName, SchemaBuilder build = {},
                    ServerParams owner = {}, OwnerLogin ownerFor = {});

    // The store of the running program: DM's registry connection, server and schema builder.
    static AccountSetStore FromDM();

    static constexpr int MaxNameLength = 50;    // DBSet.DB_Name
    static constexpr int MaxDBNameLength = 50;  // DBSet.S_Name
    static constexpr int MaxRemarkLength = 250; // DBSet.DB_Bz

    // Database names the program accepts: a letter, then letters, digits or "_", at most 50
    // characters in all.
    static bool IsValidDBName(const QString& name);

    // Every row of DBSet in the order added. Throws EDatabaseError.
    QVector<AccountSetRow> List() const;

    // The checks of the wizard's first page: name and database name present, the database name
    // well-formed, and no database or registered set of that name (letter case not counted).
    std::optional<SetProblem> CheckNew(const NewAccountSet& set) const;

    // Creates the database, builds the account-set schema in it, writes its first parameters
    // and registers it (a default mark clears every other row's). On any failure nothing is
    // left: no database, no row; the problem says why.
    std::optional<SetProblem> Create(const NewAccountSet& set);

    // Renames the set of database sName, sets its remark and default mark (a default mark
    // clears every other row's), in one transaction.
    std::optional<SetProblem> Update(const QString& sName, const QString& name, const QString& remark,
                                     bool makeDefault);

    // Deletes the set of database sName: its database (sessions still on it are ended) and its
    // row. Refused for the last set, for the set the program has open (openDBName), and for a
    // database that is not a set the program made (SetOwnership::SetRefusal: the row and the
    // database stay); a row whose database is gone goes alone. The problem's message is complete
    // ("删除账套失败：..." or the last-set text).
    std::optional<SetProblem> Delete(const QString& sName, const QString& openDBName);
    // The refusals of Delete alone (asked before the operator confirms).
    std::optional<SetProblem> DeleteRefusal(const QString& sName, const QString& openDBName) const;

    QSqlDatabase Registry() const { return m_registry; }

private:
    QSqlDatabase m_registry;
    ServerParams m_server;
    ServerParams m_owner;
    OwnerLogin m_ownerFor;
    QString m_registryName;
    SchemaBuilder m_build;

    // 1 when a database or a registered set already has that name (any letter case), 0 when
    // not, -1 on error.
    int nameTaken(const QString& dbName, QString* error) const;
    bool isReservedName(const QString& dbName) const;
    bool buildSet(const QString& dbName, const ServerParams& owner, const NewSetParameters& params,
                  QString* error) const;
    bool dropDatabase(const QString& dbName, QString* error) const;
    // Inside the registry transaction: renames the database once no session is left on it.
    void renameWhenFree(const QString& from, const QString& to) const;
};
