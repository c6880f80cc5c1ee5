#pragma once
// Account-set tests on the harness cluster: the test's own database is the open set "账套甲",
// registered in a registry database of the test's own (a fresh DBSet), with a data module
// whose connections are the test's. Sets that a test creates get unique database names and
// are dropped afterwards, with the registry.

#include "core/dm/TDM.h"
#include "shell/acctsets/AccountSetStore.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"

#include <QStringList>
#include <memory>

namespace acctsettest {

class AcctTest : public yytest::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A database name no other test uses ("acct_<random>"), dropped at the end.
    QString freshName();
    // Creates a set through the store; fails the test when refused.
    QString createSet(const QString& setName, const QString& remark = QString());
    AccountSetStore store() const { return AccountSetStore::FromDM(); }

    // The test's administrator connection to the cluster's maintenance database.
    QSqlDatabase admin();
    // A connection of its own to a database of the cluster (closed at the end).
    QSqlDatabase connectTo(const QString& database, const QString& connectionName);
    bool databaseExists(const QString& name);
    QStringList registryNames(); // S_Name of every DBSet row, in order
    QVariant registryScalar(const QString& sql, const QVariantList& values = {});
    void registryExec(const QString& sql, const QVariantList& values = {});
    // First column of the first row of a query on another connection.
    static QVariant scalarOn(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    static void execOn(QSqlDatabase db, const QString& sql, const QVariantList& values = {});

    // Logs in as the login does it as far as the switch cares: the operator's name, rights and
    // code, and the operator's one-login mark taken on the main connection.
    void loginAs(const QString& user);
    // Sessions that hold the operator's mark, cluster-wide: "database:pid" each.
    QStringList markHolders(const QString& user);
    // Waits until no session but the ones named holds the mark in `database` (a closed
    // session lets go a moment after its client has gone).
    QStringList settledMarkHolders(const QString& user, int expected);

    std::unique_ptr<TDM> m_dm;
    QString m_registry;
    QStringList m_created; // databases to drop
    QStringList m_connections;
};

// The modal dialogs of these tests: the one script of the harness, dialogs only.
using yytest::ModalScript;

} // namespace acctsettest
