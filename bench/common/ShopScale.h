#pragma once
// Account sets at shop scale for the benchmarks: 100,000 goods in 200 categories (every other one
// costed first in, first out, every fourth one kept in batches), 20,000 members, 30,000 purchase
// documents and 200,000 sales over the two years 2025 and 2026, with 1,000,000 movement rows
// (purchase, sale, sales-return, transfer and loss lines; the goods costed first in, first out keep
// open lots at four costs in 总仓, every fourth goods two more in 门店), stock (at the lots' worth
// for those goods), money entries and member top-ups. Built by set statements in the server (a few seconds to a minute) into a database
// that is kept in the cluster as a template: a later run against the same cluster
// ($YY_TEST_CLUSTER) clones it in place of generating it again.

#include <QSqlDatabase>
#include <QString>

namespace yybench {

struct ShopScale {
    int goods = 100000;
    int members = 20000;
    int purchases = 30000;   // PJ_RK documents, 5 lines each
    int sales = 200000;      // PJ_CK documents, 4 lines each
    int otherMovements = 50000;
};

// The data the benchmark opened last, for the table `make bench` prints: goods and either sales
// documents (shop scale) or movement rows (ledger scale); all 0 for an empty account set. Noted by
// the Open* functions here and in LedgerScale.h.
struct OpenedScale {
    bool known = false;
    int goods = 0;
    int sales = 0;
    int movements = 0;
};
OpenedScale& LastOpenedScale();

// The scale with YY_BENCH_GOODS and YY_BENCH_SALES applied, for a quick look on a small disk (the
// purchases, members and other movements follow the sales).
ShopScale ScaleFromEnvironment(ShopScale scale = ShopScale());

// The generated set itself (no copy of it), opened under connectionName, for a program that is its
// only user; the cluster's log is kept small first, as the generator writes a million rows in one
// transaction.
QSqlDatabase OpenShopTemplate(const QString& connectionName, const ShopScale& scale);

// Postings on db as the administrator (code A1, no branch), through a transaction helper of its own.
void PostAsAdministrator(QSqlDatabase db);

// The name of the generated template database (built when missing) at the given scale.
QString ShopTemplate(const ShopScale& scale = ShopScale());

// A new account set cloned from the template, opened under connectionName.
QSqlDatabase OpenShopCopy(const QString& connectionName, const ShopScale& scale = ShopScale());

// A new, empty account set (the test template), opened under connectionName.
QSqlDatabase OpenEmptySet(const QString& connectionName);

// A template database of that name, made from the empty account set by the script (statements
// separated by "GO" lines, run in one transaction) when it does not exist yet; empty when it failed.
QString ScriptTemplate(const QString& name, const QString& script);
// That template itself, opened under connectionName (the cluster's log kept small first).
QSqlDatabase OpenScriptTemplate(const QString& connectionName, const QString& name, const QString& script);

// On a shared cluster ($YY_TEST_CLUSTER): drops the databases this process made (its copies of the
// generated sets and its own empty sets), so that a run leaves only the templates behind. A cluster
// of the process's own goes away with it anyway.
void DropOwnDatabases();

// The statements that fill an account set at the given scale (the generator itself).
QString ShopScaleScript(const ShopScale& scale);

} // namespace yybench
