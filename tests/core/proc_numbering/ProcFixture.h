#pragma once
// Fixture of the numbering, staging, pending-sheet and stock-posting function tests:
// a fresh account set per test, plus small builders for the rows the cases need.

#include "core/db/Currency.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/QStringPrint.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

namespace numberingtest {

// Money as the program passes it.
inline QVariant M(const char* text)
{
    return Currency::FromString(QString::fromUtf8(text)).ToVariant();
}

class ProcTest : public yytest::DbTest {
protected:
    // A goods record; columns not given keep plain defaults (kept in stock, weighted average).
    struct Goods {
        QString id{};
        QString name{};
        QString barcode{};
        QString barcode2{};
        const char* minimumPrice = "0";
        const char* latelyPurchasePrice = "0";
        QString costing = QStringLiteral("加权平均法");
        int kcSp = 0;
    };
    void addGoods(const Goods& g);

    // Stages one line through p_Insert_Table, as the document windows do.
    void stage(const QString& doc, const QString& goods, const char* sl, const char* dj,
               const QString& user = QStringLiteral("张三"), const char* dzl = "1", const QString& bz = QString(),
               const QString& ph = QString(), const QString& scDate = QString(), const QString& usefulLife = QString(),
               int tId = 0);

    // Goods codes of the staged lines of a document, in staging order.
    QStringList stagedGoods(const QString& doc);

    // Runs a function call and returns its dataset; a failure fails the test.
    std::unique_ptr<TMyADOQuery> call(const QString& sql, const QVariantList& values = {}) { return open(sql, values); }
    // Runs a function call and returns the error text ("" when it succeeded).
    QString callError(const QString& sql, const QVariantList& values = {});
};

} // namespace numberingtest
