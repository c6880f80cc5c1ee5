#pragma once
// The main window: host of every work window, the navigation pages, the toolbar, the status bar
// and the timers that run once after the start.
//
// Start of the program (shell/main.cpp):
//     TForm1 form;                 // the window's parts, the skin, the single-copy responder
//     TDM dm; dm.DataModuleCreate();
//     ... login ...
//     form.AfterLogin();           // status bar, Sys_Setup, [IC] of Sys_Setup.ini, Company, timers
//     form.showMaximized();        // FormShow on the first show
//
// Work windows: see appkit/WorkWindow.h (OpenDockedForm, TDockForm) and appkit/WindowRegistry.h.
// Navigation pages: the first tab "功能导航窗口" holds a stack of nine pages, F_Purchase1 ...
// F_Often1, each a placeholder until SetNavigationPage puts the real page in; the six buttons
// of the bar on its left bring a page to the front (ShowNavigationPage).
// Keys: Esc, F1-F9 and F12 pressed anywhere in the window go to the work window of the active tab
// (FormKeyDown); on the first tab Esc closes the program and F2, F3, F4, F6, F7 run the toolbar,
// and on a work tab those five run it too when neither the work window nor the focus used them.

#include "appkit/WorkWindow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class MobileCompanion;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class SingleCopyResponder;
class TAutoBackup;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("[沐禾]dizara系统v6.3");
    static inline const QString ApplicationTitle = QStringLiteral("[沐禾]dizara");
    static inline const QString NavigationTabCaption = QStringLiteral("功能导航窗口");

    // bindResponder: bind the single-copy responder (off in tests that make several windows).
    explicit TForm1(QWidget* parent = nullptr, bool bindResponder = true);
    // The window with the responder the program bound before it (taken over; its own unmade).
    TForm1(SingleCopyResponder* responder, QWidget* parent = nullptr);
    ~TForm1() override;

    // After the data module and the login: the status bar, the settings of the account set and
    // the timers. False when the program has to end (Sys_Setup could not be read; the message
    // has been shown).
    bool AfterLogin();
    // The first show: the purchase page, the reminders and festival timers, the companion.
    void FormShow();

    // --- work windows -------------------------------------------------------------------------
    QWidget* OpenDockedForm(const DockRequest& request);
    // The docked window of that name (null when there is none).
    QWidget* DockedForm(const QString& formName) const;
    // The window of a tab (null for the first tab).
    QWidget* FormOfTab(int index) const;
    // The window of the active tab (null while the navigation tab is active).
    QWidget* ActiveForm() const;
    // Releases a docked window's tab: when it is the active tab, the tab on its left becomes
    // active; the window's grid layouts are saved and window and tab are freed. Called when a
    // docked window closes.
    bool CloseDockForm(QWidget* form);
    // The close button of a tab: closes that tab's window (never the first tab).
    void TabClose(int index);

    // --- navigation pages ---------------------------------------------------------------------
    QWidget* NavigationPage(const QString& pageName) const;
    // Puts a page (F_Purchase1 ... F_Often1, or a new name) into the stack; the window owns it.
    void SetNavigationPage(const QString& pageName, QWidget* page);
    void ShowNavigationPage(const QString& pageName);
    QString CurrentNavigationPage() const;

    // --- keys ---------------------------------------------------------------------------------
    bool FormKeyDown(QObject* sender, QKeyEvent* event);
    // The toolbar button a key runs (F2, F3, F4, F6, F7); none for any other key.
    QToolButton* ToolbarButtonOfKey(int key) const;

    // Fills RzTreeView1 from Part_Class and RzTreeView2 from Customer_Type (at login, after the
    // system initialisation, after an account-set switch).
    void ReloadCategoryTrees();

    // --- status bar ---------------------------------------------------------------------------
    void SetSmsStatus(const QString& text); // RzStatusPane3
    void ShowLoginState();                  // operator and account set panes

    // --- timers -------------------------------------------------------------------------------
    void Timer2Timer();     // reminders window
    void Timer5Timer();     // birthday SMS
    void Timer_jrtxTimer(); // festival picture
    // The clock of the timers (tests set a day).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // --- toolbar ------------------------------------------------------------------------------
    void AdvShapeButton2Click();  // F2 customers
    void AdvShapeButton3Click();  // F3 stock status
    void AdvShapeButton4Click();  // F4 business report
    void AdvposClick();           // counter program
    void AdvShapeButton6Click();  // F6 reminders
    void AdvShapeButton7Click();  // F7 shift handover
    void AdvShapeButton8Click();  // vendor's web address
    void AdvShapeButton9Click();  // bulk SMS
    void AdvShapeButton16Click(); // exit
    // Enables the toolbar buttons whose screens exist.
    void UpdateToolbar();

    // Components other parts of the program use.
    QToolButton* AdvShapeButton2 = nullptr;
    QToolButton* AdvShapeButton3 = nullptr;
    QToolButton* AdvShapeButton4 = nullptr;
    QToolButton* Advpos = nullptr;
    QToolButton* AdvShapeButton6 = nullptr;
    QToolButton* AdvShapeButton7 = nullptr;
    QToolButton* AdvShapeButton8 = nullptr;
    QToolButton* AdvShapeButton9 = nullptr;
    QToolButton* AdvShapeButton16 = nullptr;
    QTabWidget* AdvPageControl1 = nullptr;
    QToolButton* OpenTabs = nullptr; // the list of the open tabs, beside the tab row
    QWidget* AdvTabSheet1 = nullptr;
    QStackedWidget* NavigationStack = nullptr;
    QTreeView* RzTreeView1 = nullptr; // goods categories (filled at login)
    QTreeView* RzTreeView2 = nullptr; // customer types (filled at login)
    QLabel* RzClockStatus1 = nullptr;
    QLabel* RzStatusPane1 = nullptr;
    QLabel* RzStatusPane2 = nullptr;
    QLabel* RzStatusPane3 = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer5 = nullptr;
    QTimer* Timer_jrtx = nullptr;
    TAutoBackup* Timer1 = nullptr; // automatic backup (armed after the login)
    SingleCopyResponder* IdUDPServer1 = nullptr;
    MobileCompanion* Companion = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A toolbar key (F2, F3, F4, F6, F7) that neither the work window of the active tab nor the
    // control with the focus used reaches the main window: it runs its toolbar button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Docked {
        QPointer<QWidget> page;
        QPointer<QWidget> form;
        Nav::Placement placement;
    };
    void buildTop();
    void buildNavigationTab();
    void buildStatusBar();
    void loadSkin();
    bool FormCloseQuery();
    void FormClose();
    int tabIndexOf(const QWidget* form) const;
    Docked* findDocked(const QWidget* form);
    QToolButton* toolButton(const QString& name, const QString& caption, const QString& hint, const QString& help,
                            QChar glyph, const QColor& colour);

    QList<Docked> m_docked;
    QHash<QString, QToolButton*> m_navButtons; // page name -> its button on the left bar
    QButtonGroup* m_navGroup = nullptr;
    bool m_shown = false;
    bool m_exitConfirmed = false;
    bool m_destroying = false;
    QObject* m_keyPreview = nullptr;
};

// The main window.
extern TForm1* Form1;
