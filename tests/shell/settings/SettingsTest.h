#pragma once
// Shared pieces of the settings tests: a fresh account set per test with "admin" logged in.

#include "core/dm/TDM.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"

#include <memory>

namespace settingstest {

class SettingsTest : public yytest::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in an operator whose U_Setup / U_Other strings are given (others allow all).
    void loginAs(const QString& name, const QString& setupRights, const QString& otherRights = QString());
    // Rows of a table.
    int count(const QString& table);

    // The data module over the test's connection, as the running program has it.
    std::unique_ptr<TDM> dm;
};

// The modal dialogs of these tests: the one script of the harness, dialogs only.
using yytest::ModalScript;

} // namespace settingstest
