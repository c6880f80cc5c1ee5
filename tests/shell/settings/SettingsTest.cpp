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

ModalScript::ModalScript()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) m_seen.insert(w);
    m_timer.setInterval(15);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalScript::~ModalScript()
{
    m_timer.stop();
    EXPECT_TRUE(m_handlers.isEmpty()) << m_handlers.size() << " expected dialog(s) never came up";
}

ModalScript& ModalScript::then(Handler handler)
{
    m_handlers.append(std::move(handler));
    return *this;
}

ModalScript& ModalScript::thenReject()
{
    return then([](QDialog* d) { d->reject(); });
}

void ModalScript::poll()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w || m_seen.contains(w) || !w->isVisible()) return;
    m_seen.insert(w);
    m_names.append(w->objectName());
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog) return;
    ++m_handled;
    if (m_handlers.isEmpty()) {
        ADD_FAILURE() << "unexpected modal dialog " << w->objectName().toStdString();
        dialog->reject();
        return;
    }
    // Run the handler outside this timer's slot, so that a dialog it opens in turn is
    // still seen by the next poll.
    QPointer<QDialog> guard(dialog);
    QTimer::singleShot(0, [h = m_handlers.takeFirst(), guard] {
        if (guard) h(guard.data());
    });
}

} // namespace settingstest
