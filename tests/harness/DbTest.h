#pragma once
// Fixture for tests that need an account set: each test gets a fresh database
// cloned from the template, opened as the program's main connection, with the
// global RmoHelper on it.

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/TestCluster.h"

#include <QSqlDatabase>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace yytest {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QSqlDatabase db() const { return QSqlDatabase::database(kMainConnection, false); }
    const QString& dbName() const { return m_dbName; }

    // Runs a statement with positional values (:v0, :v1, ...) and returns rows affected;
    // a failure fails the test.
    int exec(const QString& sql, const QVariantList& values = {});
    // First column of the first row (invalid QVariant when there is none).
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Opens a query into a dataset.
    std::unique_ptr<TMyADOQuery> open(const QString& sql, const QVariantList& values = {});

    // A second connection to the same database (for locking tests).
    QSqlDatabase secondConnection(const QString& name = QStringLiteral("yytest_second"));

private:
    QString m_dbName;
    std::unique_ptr<TRmoHelper> m_rmo;
    QStringList m_extraConnections;
};

} // namespace yytest
