/*
 * Joins a Navigator to TForm1. AttachToMainWindow fills a Host with lambdas that call back into
 * the window, creates the navigator, and then installs the menu bar and the pages. Last comes a
 * bridge object that follows the WindowRegistry and keeps the toolbar hooks and the hub tiles
 * matched to the registered windows. Navigator and bridge are children of the window and go with
 * it, while the hooks and tile factories are shared state that the bridge has to take back.
 */
#include "shell/nav/MainWindowNav.h"
#include "appkit/WindowFrame.h"

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/MsgBox.h"
#include "core/dm/DataChange.h"
#include "shell/mainwin/HelperPrograms.h"
#include "shell/mainwin/MainWindowHooks.h"
#include "shell/mainwin/TForm1.h"
#include "appkit/WorkWindow.h"
#include "shell/nav/NavTables.h"
#include "shell/nav/Navigator.h"
#include "appkit/WindowRegistry.h"
#include "shell/settings/TF_Set_Other.h"

#include <QDialog>
#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace Nav {

namespace {

// Turns null by itself when the window deletes its navigator, so MainNavigator never returns a
// dangling pointer.
QPointer<Navigator> g_navigator;

// A tile of the other-settings hub and the window it opens.
struct HubWindow {
    QString caption;
    QString windowClass;
    QStringList closes;
};

// The caption is the key by which the hub's tile is found, so it must equal the tile's caption
// exactly. The names in the last column are shared datasets closed before the window is made.
const QVector<HubWindow>& HubWindows()
{
    static const QVector<HubWindow> windows = {
        {QStringLiteral("修改密码"), QStringLiteral("TF_ChangePassword"), {}},
        {QStringLiteral("数据备份"), QStringLiteral("TF_Bf"), {}},
        {QStringLiteral("数据恢复"), QStringLiteral("TF_Restore"), {}},
        {QStringLiteral("本单位信息"), QStringLiteral("TF_Company"), {}},
        {QStringLiteral("参数设置"), QStringLiteral("TF_Set_Parameter"), {}},
        {QStringLiteral("系统初始化"), QStringLiteral("TF_Set_Initialization"), {}},
        {QStringLiteral("报表设计"), QStringLiteral("TF_Report"), {}},
        {QStringLiteral("查看日志"), QStringLiteral("TF_Log"), {}},
        {QStringLiteral("期初建账"), QStringLiteral("TF_PartBegin"), {QStringLiteral("ADOQuery1")}},
        {QStringLiteral("付款方式"), QStringLiteral("TF_Set_Settlement"), {}},
        {QStringLiteral("升级数据库"), QStringLiteral("TF_SET_UpdateDB"), {}},
        {QStringLiteral("分店设置"), QStringLiteral("TF_Chain"), {}},
        {QStringLiteral("商品调价"), QStringLiteral("TF_Sptj"), {QStringLiteral("ADOQuery1")}},
        {QStringLiteral("条码打印"), QStringLiteral("TF_Set_BarCode"), {QStringLiteral("ADOQuery1")}},
        {QStringLiteral("条码秤设置"), QStringLiteral("TF_tmc"), {}},
        {QStringLiteral("账套管理"), QStringLiteral("TF_Set_Account"), {}},
    };
    return windows;
}

// A caption that no tile carries also gives false; SyncHub then learns from the result of
// SetHubTileFactory whether the factory was accepted.
bool HubTileHasWindow(const QString& caption)
{
    for (const HubTile& t : SettingsHubTiles())
        if (t.caption == caption) return bool(t.factory);
    return false;
}

// Keeps what the main window and the hub open by themselves in step with the registry.
class MainWindowBridge : public QObject {
public:
    MainWindowBridge(TForm1* form, Navigator* nav) : QObject(form), m_form(form), m_nav(nav)
    {
        connect(&WindowRegistry::Instance(), &WindowRegistry::Changed, this, &MainWindowBridge::Sync);
        // Windows registered before the connection was made sent their signal too early, so the
        // first pass is run by hand.
        Sync();
    }
    // Only hooks and tiles this bridge filled are emptied; those set elsewhere stay.
    ~MainWindowBridge() override
    {
        if (m_reminders) MainWindowHooks::ShowReminders = {};
        if (m_shift) MainWindowHooks::ShiftHandover = {};
        if (m_sms) MainWindowHooks::BulkSms = {};
        for (const QString& caption : m_hub)
            SetHubTileFactory(caption, nullptr);
    }

    void Sync()
    {
        SyncHooks();
        SyncHub();
        // Comes last so that the buttons are judged after the hooks have changed.
        m_form->UpdateToolbar();
    }

private:
    // The toolbar's reminders, shift handover and bulk SMS.
    void SyncHooks()
    {
        // The hooks are global and may be called after the navigator has gone; the guarded pointer
        // then makes them do nothing.
        QPointer<Navigator> nav = m_nav;
        SyncHook(m_reminders, MainWindowHooks::ShowReminders, IsWindowRegistered(QStringLiteral("TF_Remind")),
                 [nav](QWidget*) {
                     if (nav) nav->Open(QStringLiteral("TF_Remind"));
                 });
        SyncHook(m_shift, MainWindowHooks::ShiftHandover,
                 m_nav->IsAvailable(Key::Form1, QStringLiteral("AdvShapeButton7")), [nav](TForm1*) {
                     if (nav) nav->Trigger(Key::Form1, QStringLiteral("AdvShapeButton7"));
                 });
        SyncHook(m_sms, MainWindowHooks::BulkSms, m_nav->IsAvailable(Key::Form1, QStringLiteral("N73")),
                 [nav](QWidget*) {
                     if (nav) nav->Trigger(Key::Form1, QStringLiteral("N73"));
                 });
    }

    // Fills a hook only when it is empty or already ours, and empties it only when ours. For
    // example, a hook set elsewhere is left alone with mine still false, and when the window later
    // becomes unavailable it is not cleared either.
    template <class Hook, class F> static void SyncHook(bool& mine, Hook& hook, bool available, F f)
    {
        if (available && (!hook || mine)) {
            hook = f;
            mine = true;
        } else if (!available && mine) {
            hook = {};
            mine = false;
        }
    }

    // The other-settings hub's tiles whose windows are registered here.
    void SyncHub()
    {
        for (const HubWindow& h : HubWindows()) {
            const bool registered = IsWindowRegistered(h.windowClass);
            // Tiles follow the same rule as the hooks: a factory that the tile already had is
            // kept, and m_hub remembers the captions filled from here.
            if (registered && (m_hub.contains(h.caption) || !HubTileHasWindow(h.caption))) {
                if (SetHubTileFactory(h.caption, HubFactory(h))) m_hub.insert(h.caption);
            } else if (!registered && m_hub.contains(h.caption)) {
                SetHubTileFactory(h.caption, nullptr);
                m_hub.remove(h.caption);
            }
        }
    }

    static HubWindowFactory HubFactory(const HubWindow& h)
    {
        return [h](QWidget* parent) -> std::unique_ptr<QDialog> {
            for (const QString& name : h.closes)
                Navigator::CloseSharedDataset(name);
            // Looked up at each opening, since the registration may have changed after the factory
            // was handed out.
            const RegisteredWindow* r = WindowRegistry::Instance().Find(h.windowClass);
            if (!r) return nullptr;
            QWidget* made = r->factory(parent);
            if (!made) return nullptr;
            if (made->objectName().isEmpty()) made->setObjectName(DefaultFormName(h.windowClass));
            // A dialog is passed on as it is, with its ownership; any other widget is put into a
            // dialog frame first.
            if (auto* dialog = qobject_cast<QDialog*>(made)) return std::unique_ptr<QDialog>(dialog);
            return FrameWindow(made, parent, DefaultFormName(h.windowClass));
        };
    }

    TForm1* m_form;
    QPointer<Navigator> m_nav;
    bool m_reminders = false;
    bool m_shift = false;
    bool m_sms = false;
    QSet<QString> m_hub;
};

} // namespace

Navigator* AttachToMainWindow(TForm1* form)
{
    if (!form) return nullptr;
    // Only the same window gets the existing navigator back; another window gets a new one, which
    // replaces it in g_navigator.
    if (g_navigator && g_navigator->parent() == form) return g_navigator;

    Host host;
    host.window = form;
    host.openDocked = [form](const DockRequest& r) -> QWidget* {
        ::DockRequest d;
        d.formName = r.formName;
        // The main window's create takes no parent, so null is passed and the form is reparented
        // later. An empty create stays empty, which tells the window to use a factory of its own.
        if (r.create) d.create = [create = r.create]() { return create(nullptr); };
        d.prepare = r.prepare;
        d.placement = r.placement;
        return form->OpenDockedForm(d);
    };
    host.knowsDockedWindow = [](const QString& formName) {
        return WindowRegistry::Instance().FindDocked(formName) != nullptr;
    };
    host.showNavigationTab = [form] { form->AdvPageControl1->setCurrentIndex(0); };
    host.showPage = [form](const QString& page) { form->ShowNavigationPage(page); };
    host.startCompanion = [form] {
        if (!DM) return;
        QString error;
        if (!form->Companion->Start(DM->SetLoginParams(), CurrentDBName, &error))
            MsgBox::Info(error, QStringLiteral("系统信息"), form);
    };

    auto* nav = new Navigator(host, form);
    g_navigator = nav;
    form->setMenuBar(nav->CreateMenuBar(form));
    for (const PageDef& page : Pages())
        if (QWidget* w = nav->CreatePage(page)) form->SetNavigationPage(page.instance, w);
    // Must follow the navigator, because the constructor already asks it which commands are
    // available. The window owns the bridge, so no pointer is kept.
    new MainWindowBridge(form, nav);
    // The shortcuts belong to the account set: a switch brings the new set's.
    QObject::connect(&DataChanges::Instance(), &DataChanges::Changed, nav, [nav](DataKind kind, const QString&) {
        if (kind == DataKind::AccountSet) nav->RebuildShortcuts();
    });
    return nav;
}

Navigator* MainNavigator()
{
    return g_navigator;
}

} // namespace Nav
