#pragma once
// The navigation pages of the main window's first tab: eight function pages made of tiles and
// links (each runs its command of the tables, NavTables.cpp) and the shortcut page. The pages
// are stacked in a NavigationArea; the one brought to the front is visible.

#include "shell/nav/NavTables.h"

#include <QHash>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

namespace Nav {

class Navigator;

// A function page: its tiles (large picture buttons), its side tiles and its links, each named
// as its control ("AdvShapeButton1", "Label3", "AdvPanel1"), with the hint as tool tip.
class NavPage : public QWidget {
    Q_OBJECT
public:
    NavPage(Navigator& nav, const PageDef& page, QWidget* parent = nullptr);

    const PageDef& Definition() const { return m_page; }
    // The control of a command of this page (by its own name); null when the page has none.
    QAbstractButton* Control(const QString& name) const;

protected:
    Navigator& m_nav;
    PageDef m_page;
};

// Purchasing, sales, inventory, money, settings, statistics, members and repair.
class TF_Purchase : public NavPage {
    Q_OBJECT
public:
    TF_Purchase(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};
class TF_Sale : public NavPage {
    Q_OBJECT
public:
    TF_Sale(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};
class TF_KC : public NavPage {
    Q_OBJECT
public:
    TF_KC(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};
class TF_Money : public NavPage {
    Q_OBJECT
public:
    TF_Money(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};
class TF_Setup : public NavPage {
    Q_OBJECT
public:
    TF_Setup(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};
class TF_ReportBB : public NavPage {
    Q_OBJECT
public:
    TF_ReportBB(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};
class TF_hygl : public NavPage {
    Q_OBJECT
public:
    TF_hygl(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};
class TF_wx : public NavPage {
    Q_OBJECT
public:
    TF_wx(Navigator& nav, const PageDef& page, QWidget* parent = nullptr) : NavPage(nav, page, parent) {}
};

// The shortcut page: the panel "自定义操作" with one button per shortcut row of Often and the
// link "自定义快捷键...", and the panel "最近操作" with the link "清除所有操作".
class TF_Often : public QWidget {
    Q_OBJECT
public:
    TF_Often(Navigator& nav, const PageDef& page, QWidget* parent = nullptr);

    // Frees every button of the page whose Tag is `tag` (1 shortcuts, 2 recent operations).
    void ClearOftenButtons(int tag);
    // One button per shortcut row of Often (in row order) whose control exists; the button runs
    // that control's command with all its checks. Database errors reach the caller.
    void BuildOftenButtons();
    // ClearOftenButtons(1), then BuildOftenButtons().
    void RebuildOftenButtons();
    // The panel "最近操作": one button per recent operation, newest first, each operation once,
    // running it like its tile (ClearOftenButtons(2) first). Read again whenever the page shows.
    // Database errors reach the caller.
    void BuildRecentButtons();

    QWidget* ShortcutArea() const { return m_area; }
    QWidget* RecentArea() const { return m_recentArea; }

public Q_SLOTS:
    void Label1Click(); // "自定义快捷键..."
    void Label2Click(); // "清除所有操作"

protected:
    void showEvent(QShowEvent* event) override;

private:
    Navigator& m_nav;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QWidget* m_area = nullptr;       // carries the shortcut buttons
    QWidget* m_recentArea = nullptr; // carries the recent-operation buttons
    QPushButton* Label1 = nullptr;
    QPushButton* Label2 = nullptr;
    QLabel* Image1 = nullptr;
};

// The nine pages, stacked, each named by its instance ("F_Purchase1", ...).
class NavigationArea : public QStackedWidget {
    Q_OBJECT
public:
    explicit NavigationArea(Navigator& nav, QWidget* parent = nullptr);

    QWidget* Page(const QString& instance) const { return m_pages.value(instance); }
    TF_Often* OftenPage() const { return m_often; }
    // Brings the page to the front; false when there is no such page.
    bool BringToFront(const QString& instance);
    QString CurrentInstance() const;

private:
    QHash<QString, QWidget*> m_pages;
    TF_Often* m_often = nullptr;
};

} // namespace Nav
