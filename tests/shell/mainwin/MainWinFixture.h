/*
 * Gives main window tests a repeatable start and a teardown in a fixed order, because the session
 * globals, the window registry and the hooks outlive a single test. In MainWinTest a test
 * registers window factories by name and opens them through the form's own docking call, while the
 * fixture counts the windows made. MainWinDbTest has a different base and leaves building the form
 * to the test, so that globals can be set first. Both give the form a fixed clock, and both
 * destroy the form before anything it may still use.
 */
#pragma once
// A main window in a fresh home folder, shown on the offscreen screen, with a work window class
// that records the keys it gets. MainWinDbTest adds a data module on the test database.

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "shell/mainwin/MainWindowHooks.h"
#include "shell/mainwin/TForm1.h"
#include "appkit/WorkWindow.h"
#include "tests/harness/DbTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace yytest {

// A work window with an edit, a grid and a key log.
class KeyWindow : public TDockForm {
public:
    KeyWindow(const QString& name, const QString& caption) : TDockForm(name, caption)
    {
        auto* v = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("AdvEdit1"));
        v->addWidget(edit);
        // The cells hold "row-column", so the last one reads "1-2". The header labels are the same
        // field names that the grid columns are given below.
        model = new QStandardItemModel(2, 3, this);
        model->setHorizontalHeaderLabels({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("sl")});
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                model->setItem(r, c, new QStandardItem(QStringLiteral("%1-%2").arg(r).arg(c)));
        grid = new DataGrid(this);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 80);
        grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150);
        grid->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number);
        grid->SetDataModel(model);
        v->addWidget(grid);
        resize(500, 300);
    }

    // Logs the key before deciding, so Esc is recorded too. Esc goes on to the base class, which
    // is how it closes the window; other keys stop here.
    bool FormKeyDown(QObject* sender, QKeyEvent* event) override
    {
        keys << event->key();
        senders << sender;
        if (event->key() == Qt::Key_Escape) return TDockForm::FormKeyDown(sender, event);
        return true;
    }

    bool refuseClose = false;
    QList<int> keys;
    // Parallel to keys: entry i is the object that got key i. The pointers are not owned and may
    // outlive their objects.
    QList<QObject*> senders;
    QLineEdit* edit = nullptr;
    DataGrid* grid = nullptr;
    QStandardItemModel* model = nullptr;

protected:
    bool FormCloseQuery() override { return !refuseClose; }
};

class MainWinTest : public ::testing::Test {
protected:
    // The home folder is set and the session reset before the form is built, so its constructor
    // already sees both. A failed ASSERT leaves form null, which TearDown accepts.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        ResetSessionState();
        form = std::make_unique<TForm1>(nullptr, false);
        form->Now = [] { return QDateTime(QDate(2024, 7, 3), QTime(9, 30)); };
        form->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The form goes first, while its window classes, hooks and home folder still exist.
        form.reset();
        // The factories capture this fixture, so they must leave the shared registry before it
        // dies. The key needs the same "T" prefix as at registration. A name registered repeatedly
        // is listed, and unregistered, as often.
        for (const QString& n : m_registered)
            Nav::WindowRegistry::Instance().Unregister(QStringLiteral("T") + n);
        MainWindowHooks::ShowReminders = {};
        MainWindowHooks::ShiftHandover = {};
        MainWindowHooks::BulkSms = {};
        MainWindowHooks::SwitchAccountSet = {};
        QCoreApplication::processEvents();
        ResetSessionState();
    }

    // Registers a KeyWindow under the name; counts the windows made.
    void registerKeyWindow(const QString& name, const QString& caption)
    {
        m_registered << name;
        // "F_X" is the form name of the docked window class "TF_X".
        Nav::RegisterWindow(
            QStringLiteral("T") + name,
            [this, name, caption](QWidget*) -> QWidget* {
                // A missing name starts at 0, so the count is of windows created, not of open
                // requests: activating an existing tab leaves it unchanged.
                ++made[name];
                return new KeyWindow(name, caption);
            },
            true);
    }

    KeyWindow* open(const QString& name, Nav::Placement placement = Nav::Placement::Client)
    {
        DockRequest r;
        r.formName = name;
        r.placement = placement;
        // Null means either that nothing was opened or that the window is not a KeyWindow.
        return dynamic_cast<KeyWindow*>(form->OpenDockedForm(r));
    }

    QTabWidget* tabs() const { return form->AdvPageControl1; }
    QString home() const { return m_home.path(); }
    // Lets queued calls and deferred deletes run.
    static void settle()
    {
        // Deferred deletes are sent explicitly because processEvents() called from a test does not
        // reliably deliver them. Several rounds are made because a deletion can post new events.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::unique_ptr<TForm1> form;
    QHash<QString, int> made;

private:
    // Declared after form and so destroyed before it; the reset in TearDown keeps the folder from
    // vanishing under a living form.
    QTemporaryDir m_home;
    QStringList m_registered;
};

// The same on a fresh account-set database with a data module.
class MainWinDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        dm = std::make_unique<TDM>();
        ASSERT_EQ(DM, dm.get());
        ResetSessionState();
        // Set after the reset, so these values are what the form finds when a test builds it.
        CurrentUserName = QStringLiteral("admin");
        CurrentAccountSetName = QStringLiteral("演示数据库");
        CurrentDBName = dbName();
    }

    void TearDown() override
    {
        // The order is form, then pending deletes, then the data module, so that no window
        // outlives DM, and the database is released last.
        form.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        ResetSessionState();
        DbTest::TearDown();
    }

    // Not called by SetUp, and the form is not shown. A test that needs another time replaces Now
    // afterwards.
    void makeForm()
    {
        form = std::make_unique<TForm1>(nullptr, false);
        form->Now = [] { return QDateTime(QDate(2024, 7, 3), QTime(9, 30)); };
    }

    QString home() const { return m_home.path(); }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<TForm1> form;

private:
    QTemporaryDir m_home;
};

} // namespace yytest
