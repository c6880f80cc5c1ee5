/*
 * Runs the navigation against a tab widget and records what it asked for. NavTest hands the
 * Navigator a set of callbacks; a request to open a docked window reaches FakeDockHost::Open,
 * which brings an existing tab forward or calls the request's own create function, for which
 * RegisterFake supplies the windows. Menu items and tiles are looked up by object name. The
 * operator, the rights and the window registry are globals, so SetUp and TearDown both reset them.
 * The Navigator's options are read when MakeNavigator runs, so later changes need a rebuilt one.
 */
#pragma once
// An account set with a data module, an operator whose rights each test sets, a main window
// stand-in that docks work windows in a tab widget, fake work windows for every window class
// the navigation opens; modal windows are answered by the harness's ModalScript (CloseAll).

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "shell/nav/NavPages.h"
#include "shell/nav/Navigator.h"
#include "appkit/WindowRegistry.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/QStringPrint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace yytest {

// Children that openers adjust, present on every fake window.
inline void AddAdjustableChildren(QWidget* form)
{
    auto* layout = new QVBoxLayout(form);
    auto* pages = new QTabWidget(form);
    // The object names matter more than the widgets, since the children are found by them.
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->addTab(new QWidget, QStringLiteral("0"));
    // A second page is needed so that switching away from the first can be noticed.
    pages->addTab(new QWidget, QStringLiteral("1"));
    layout->addWidget(pages);
    auto* query = new QPushButton(QStringLiteral("查询"), form);
    query->setObjectName(QStringLiteral("BitBtn2"));
    // Counts the clicks in a dynamic property. An unset property reads as 0, so the first click
    // makes it 1.
    QObject::connect(query, &QPushButton::clicked, form,
                     [form] { form->setProperty("BitBtn2Clicks", form->property("BitBtn2Clicks").toInt() + 1); });
    layout->addWidget(query);
    auto* button1 = new QPushButton(QStringLiteral("Button1"), form);
    button1->setObjectName(QStringLiteral("Button1"));
    // The picker and the combo are created further down and looked up only on the click, without a
    // null check, so their names must stay as they are.
    QObject::connect(button1, &QPushButton::clicked, form, [form] {
        // Records what the other edits held when the query ran.
        form->setProperty("Button1From",
                          form->findChild<QDateTimeEdit*>(QStringLiteral("AdvDateTimePicker1"))->dateTime());
        form->setProperty("Button1Operator",
                          form->findChild<QComboBox*>(QStringLiteral("AdvComboBox2"))->currentText());
    });
    layout->addWidget(button1);
    for (const char* name : {"Label3", "Label5"}) {
        auto* label = new QLabel(QString::fromLatin1(name), form);
        label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
    }
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QStringLiteral("AdvEdit1"));
    layout->addWidget(edit);
    for (const char* name : {"AdvDateTimePicker1", "AdvDateTimePicker2"}) {
        auto* e = new QDateTimeEdit(form);
        e->setObjectName(QString::fromLatin1(name));
        // A fixed date far in the past makes it plain whether an opener has set the picker.
        e->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        layout->addWidget(e);
    }
    auto* combo = new QComboBox(form);
    combo->setObjectName(QStringLiteral("AdvComboBox2"));
    // The operator of NavTest stands second, so choosing that name moves the combo from index 0 to
    // 1 and can be told from an untouched one.
    combo->addItems({QStringLiteral("甲"), QStringLiteral("张三"), QStringLiteral("乙")});
    layout->addWidget(combo);
}

// A work window of a part of the program that is not built yet.
class FakeWindow : public QWidget {
public:
    FakeWindow(const QString& className, QWidget* parent) : QWidget(parent)
    {
        // All fakes share one C++ class, so this property tells which window was asked for. The
        // object name, by which the dock host finds forms, is not set here.
        setProperty("windowClass", className);
        setWindowTitle(className);
        AddAdjustableChildren(this);
    }
};

// Has to be a QDialog, because a plain QWidget cannot be run modally.
class FakeDialog : public QDialog {
public:
    FakeDialog(const QString& className, QWidget* parent) : QDialog(parent)
    {
        setProperty("windowClass", className);
        setWindowTitle(className);
        AddAdjustableChildren(this);
    }
};

// Registers a fake for the class (a dialog when it is shown modally).
inline void RegisterFake(const QString& className, bool docked)
{
    // The name and the flag are captured by value, as the factory stays in the registry after this
    // function has returned.
    Nav::RegisterWindow(
        className,
        [className, docked](QWidget* parent) -> QWidget* {
            if (docked) return new FakeWindow(className, parent);
            return new FakeDialog(className, parent);
        },
        docked);
}

// The main window's side of docking: one tab per form, found again by the form's name.
class FakeDockHost {
public:
    struct Docked {
        QString windowClass;
        QString formName;
        Nav::Placement placement;
        // True for a new tab, false when an existing one was brought forward.
        bool created;
    };

    FakeDockHost() { tabs.setObjectName(QStringLiteral("AdvPageControl1")); }

    QWidget* Open(const Nav::DockRequest& r)
    {
        for (int i = 0; i < tabs.count(); ++i) {
            // Only direct children of the sheet count, so a control deeper in a form that happens
            // to bear the same name is not taken for the form.
            QWidget* form = tabs.widget(i)->findChild<QWidget*>(r.formName, Qt::FindDirectChildrenOnly);
            if (form) {
                tabs.setCurrentIndex(i);
                // The reused form is returned as it is; prepare runs only for a new one.
                docked.append({r.windowClass, r.formName, r.placement, false});
                return form;
            }
        }
        auto* sheet = new QWidget;
        auto* layout = new QVBoxLayout(sheet);
        QWidget* form = r.create(sheet);
        // A factory that gives nothing leaves no trace: the sheet is deleted, no tab is added and
        // nothing is recorded.
        if (!form) {
            delete sheet;
            return nullptr;
        }
        layout->addWidget(form);
        // Runs before the tab is added, so a title changed by prepare is the one the tab shows.
        if (r.prepare) r.prepare(form);
        tabs.setCurrentIndex(tabs.addTab(sheet, form->windowTitle()));
        docked.append({r.windowClass, r.formName, r.placement, true});
        return form;
    }
    QWidget* Form(const QString& formName) const
    {
        for (int i = 0; i < tabs.count(); ++i)
            if (auto* f = tabs.widget(i)->findChild<QWidget*>(formName, Qt::FindDirectChildrenOnly)) return f;
        return nullptr;
    }
    void CloseAll()
    {
        while (tabs.count() > 0) {
            QWidget* sheet = tabs.widget(0);
            // removeTab does not delete the page, hence the delete below. The remaining tabs move
            // down, so index 0 is always the next one.
            tabs.removeTab(0);
            delete sheet;
        }
    }

    QTabWidget tabs;
    QList<Docked> docked;
};

class NavTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        // The home is a fresh temporary folder, set before the data module is made so that
        // settings are looked for there from the start.
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        ResetSessionState();
        CurrentUserName = QStringLiteral("张三");
        Nav::WindowRegistry::Instance().Clear();
        MakeNavigator();
    }

    void TearDown() override
    {
        // The navigator goes first because its callbacks point into this fixture and its dock
        // host. The data module is released before the base class ends the database part.
        DropNavigator();
        host.CloseAll();
        Nav::WindowRegistry::Instance().Clear();
        m_dm.reset();
        ResetSessionState();
        DbTest::TearDown();
    }

    // A main window's worth of navigation: the menu and the pages, docking into `host`.
    void MakeNavigator()
    {
        Nav::Host h;
        h.window = nullptr;
        h.openDocked = [this](const Nav::DockRequest& r) { return host.Open(r); };
        h.showNavigationTab = [this] { ++navigationTabShown; };
        h.reportError = [this](const QString& text) { errors.append(text); };
        // SetUp has already built a navigator once, so a test that sets companion or programFolder
        // must drop it and build another.
        h.startCompanion = companion;
        h.programFolder = programFolder;
        nav = std::make_unique<Nav::Navigator>(h);
        menu.reset(nav->CreateMenuBar());
        area.reset(nav->CreateNavigationArea());
    }
    void DropNavigator()
    {
        // The area and the menu were created by the navigator, so they are destroyed before it.
        area.reset();
        menu.reset();
        nav.reset();
    }

    QAction* MenuItem(const QString& name) const { return menu->findChild<QAction*>(name); }
    QAbstractButton* Tile(const QString& page, const QString& name) const
    {
        // An unknown page gives null, just like an unknown tile on a known page.
        QWidget* p = area->Page(page);
        return p ? p->findChild<QAbstractButton*>(name) : nullptr;
    }

    // Every right of every group allowed but `denied`.
    static void AllowAllBut(std::optional<RightId> denied)
    {
        for (int g = kFirstRightGroup; g <= kLastRightGroup; ++g)
            UserRights[g] = QString(65, QLatin1Char('1'));
        // Positions count from 1 and the string from 0: position 11 changes index 10 of the 65
        // characters. With nullopt everything stays allowed.
        if (denied) UserRights[denied->Group()][denied->position - 1] = QLatin1Char('0');
    }
    // Every right of every group denied but `allowed`.
    static void DenyAllBut(std::optional<RightId> allowed)
    {
        for (int g = kFirstRightGroup; g <= kLastRightGroup; ++g)
            UserRights[g] = QString(65, QLatin1Char('0'));
        // The mirror image of AllowAllBut; with nullopt everything stays denied.
        if (allowed) UserRights[allowed->Group()][allowed->position - 1] = QLatin1Char('1');
    }

    int oftenRows(int zt) { return scalar(QStringLiteral("select count(*) from Often where zt=:v0"), {zt}).toInt(); }
    Nav::RecentEntry lastRecent()
    {
        // The highest id is the newest row. An empty table gives an empty entry rather than a
        // failure.
        auto q = open(QStringLiteral("select Form, Sender, Caption from Often where zt=2 order by id desc limit 1"));
        if (q->IsEmpty()) return {};
        return {q->FieldByName("Form").AsString(), q->FieldByName("Sender").AsString(),
                q->FieldByName("Caption").AsString()};
    }

    FakeDockHost host;
    std::unique_ptr<Nav::Navigator> nav;
    std::unique_ptr<QMenuBar> menu;
    std::unique_ptr<Nav::NavigationArea> area;
    std::function<void()> companion; // set before MakeNavigator to offer the companion
    QString programFolder;           // set before MakeNavigator to look for the manual elsewhere
    int navigationTabShown = 0;
    QStringList errors;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

} // namespace yytest
