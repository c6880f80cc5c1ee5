#pragma once
// Account sets at shop scale for the benchmarks: 100,000 goods in 200 categories, 20,000 members,
// 30,000 purchase documents and 200,000 sales over the two years 2025 and 2026, with 1,000,000
// movement rows (purchase, sale, sales-return, transfer and loss lines), stock, money entries and
// member top-ups. Built by set statements in the server (a few seconds to a minute) into a database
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

// The name of the generated template database (built when missing) at the given scale.
QString ShopTemplate(const ShopScale& scale = ShopScale());

// A new account set cloned from the template, opened under connectionName.
QSqlDatabase OpenShopCopy(const QString& connectionName, const ShopScale& scale = ShopScale());

// A new, empty account set (the test template), opened under connectionName.
QSqlDatabase OpenEmptySet(const QString& connectionName);

// The statements that fill an account set at the given scale (the generator itself).
QString ShopScaleScript(const ShopScale& scale);

} // namespace yybench
