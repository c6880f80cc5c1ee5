#pragma once
// Fixture for tests that run the program's own code on an account set: DbTest's fresh database,
// plus a home folder of the test's own, the data module on the database, and the session state
// (user, warehouses, decimals ...) reset before and after the test. A test signs in by setting
// the session globals it needs after SessionTest::SetUp().

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "tests/harness/DbTest.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace yytest {

class SessionTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        ResetSessionState();
    }
    void TearDown() override
    {
        m_dm.reset();
        ResetSessionState();
        DbTest::TearDown();
    }

    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

// A window made, shown and made the active one; `prepare` runs on it before the pending events
// are handled (a focus to set, a printout to turn off ...).
template <class W, class Prepare> std::unique_ptr<W> showWindow(Prepare prepare)
{
    auto w = std::make_unique<W>();
    w->show();
    QApplication::setActiveWindow(w.get());
    prepare(*w);
    QApplication::processEvents();
    return w;
}
template <class W> std::unique_ptr<W> showWindow()
{
    return showWindow<W>([](W&) {});
}

// The values of `field` over all rows of the dataset, in its order.
inline QStringList column(TMyADOQuery& q, const char* field)
{
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(field).AsString();
    return out;
}

} // namespace yytest
