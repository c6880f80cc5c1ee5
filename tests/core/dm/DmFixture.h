#pragma once
// A data module on the test database: DM's shared datasets and services run on the fixture's
// main connection and inside its transactions.

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "tests/harness/DbTest.h"

#include <QTemporaryDir>
#include <memory>

namespace yytest {

class DmTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        ASSERT_EQ(DM, m_dm.get());
        ResetSessionState();
    }

    void TearDown() override
    {
        m_dm.reset();
        ResetSessionState();
        DbTest::TearDown();
    }

    TDM& dm() { return *m_dm; }

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

} // namespace yytest
