/*
 * Prepares the customer and supplier tests: an operator is set, inputs are made with few fields,
 * and single values are read back through scalar. A test builds an input with Customer or Supplier
 * and stores it with saveOk; to change the same party later it passes the input through Editing
 * first.
 */
#pragma once
// An account set with a data module and an operator, and helpers to read and put party rows.

#include "core/dm/Globals.h"
#include "masterdata/partners/PartyStore.h"
#include "tests/core/dm/DmFixture.h"
#include "tests/harness/QStringPrint.h"

#include <ostream>

namespace yytest {

class PartyFixture : public DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        CurrentUserName = QStringLiteral("admin");
    }

    static CustomerInput Customer(const QString& code, const QString& name, Currency opening = Currency())
    {
        CustomerInput in;
        in.code = code;
        in.name = name;
        in.typeCode = QStringLiteral("00000001");
        in.typeName = QStringLiteral("所有客户");
        in.opening = opening;
        return in;
    }
    static SupplierInput Supplier(const QString& code, const QString& name, Currency opening = Currency())
    {
        SupplierInput in;
        in.code = code;
        in.name = name;
        in.opening = opening;
        return in;
    }
    // The stored input as the editor loads it for a change.
    static CustomerInput Editing(CustomerInput in)
    {
        // Works on a copy, so the caller's input stays marked as new. The old name is taken from
        // the current one, so a test that renames has to set the new name after this call.
        in.isNew = false;
        in.oldName = in.name;
        return in;
    }
    static SupplierInput Editing(SupplierInput in)
    {
        in.isNew = false;
        in.oldName = in.name;
        return in;
    }
    // Save returns no value on success. A failed ASSERT leaves only this helper; the calling test
    // is marked as failed but runs on.
    void saveOk(const CustomerInput& in) { ASSERT_EQ(CustomerStore::Save(in), std::nullopt); }
    void saveOk(const SupplierInput& in) { ASSERT_EQ(SupplierStore::Save(in), std::nullopt); }

    QString text(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toString(); }
    Currency money(const QString& sql, const QVariantList& values = {})
    {
        return Currency::FromVariant(scalar(sql, values));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
};

} // namespace yytest
