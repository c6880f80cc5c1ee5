/*
 * Gives settings tests a data module and a logged-in operator by writing the session globals
 * directly, so loginAs can change the rights at any point without a login window.
 */
#include "SettingsTest.h"

#include "core/dm/Globals.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace settingstest {

void SettingsTest::SetUp()
{
    DbTest::SetUp();
    dm = std::make_unique<TDM>();
    ResetSessionState();
    CurrentUserName = QStringLiteral("admin");
    for (int g = 1; g <= 7; ++g)
        UserRights[g] = QString(65, QLatin1Char('1'));
}

void SettingsTest::TearDown()
{
    // The data module works over the base class's connection, so it goes before that is torn down.
    dm.reset();
    DbTest::TearDown();
}

void SettingsTest::loginAs(const QString& name, const QString& setupRights, const QString& otherRights)
{
    CurrentUserName = name;
    for (auto& r : UserRights)
        r.clear();
    UserRights[1] = setupRights;
    UserRights[6] = otherRights;
}

int SettingsTest::count(const QString& table)
{
    // Table names come from the tests' own lists, never from input.
    return scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

} // namespace settingstest
