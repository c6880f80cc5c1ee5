/*
 * Turns a key and control name into a command from the tables and carries it out: following a
 * reference to another command, calling a handler, or opening a window, docked through the host or
 * modal here. Menu items and page buttons are bound by reference and go through Trigger, which
 * resolves the command, checks availability, then opens the window and reports exceptions.
 * Whatever depends on the main window goes through the callbacks in m_host, several of which may
 * be unset. Controls are enabled by the same availability test that RunCommand applies, and are
 * refreshed when the window registry changes.
 */
#include "shell/nav/Navigator.h"
#include "appkit/WindowFrame.h"

#include "appkit/auth/CheckRight.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"
#include "platform/MsgBox.h"
#include "shell/nav/NavPages.h"
#include "shell/nav/NavTables.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>
#include <exception>
#include <functional>
#include <memory>

namespace Nav {

namespace {

// Depth counts from 0, so a command may pass through eight references (depths 0 to 8) and the
// ninth is refused. This also ends a circle such as A runs B runs A, which counts as unavailable
// instead of recursing without end.
constexpr int kMaxDepth = 8; // commands that run commands: never deeper than this

// The shared datasets of the data module by name.
TDMDataset* SharedDataset(TDM& dm, const QString& name)
{
    // Holds member pointers, not datasets, so the one static table works for whichever TDM is
    // passed in. Names are matched exactly, including case: "adosms" is found, "ADOsms" is not.
    static const QHash<QString, TDMDataset TDM::*> datasets = {
        {QStringLiteral("ADOQuery"), &TDM::ADOQuery},
        {QStringLiteral("ADOQuery1"), &TDM::ADOQuery1},
        {QStringLiteral("ADOQuery2"), &TDM::ADOQuery2},
        {QStringLiteral("ADOQuery3"), &TDM::ADOQuery3},
        {QStringLiteral("ADOQuery4"), &TDM::ADOQuery4},
        {QStringLiteral("ADOQuery5"), &TDM::ADOQuery5},
        {QStringLiteral("ADOQuery6"), &TDM::ADOQuery6},
        {QStringLiteral("ADOQuery7"), &TDM::ADOQuery7},
        {QStringLiteral("ADOQuery8"), &TDM::ADOQuery8},
        {QStringLiteral("ADOQuery9"), &TDM::ADOQuery9},
        {QStringLiteral("ADOTemp"), &TDM::ADOTemp},
        {QStringLiteral("ADOspxx"), &TDM::ADOspxx},
        {QStringLiteral("ADOSpmx"), &TDM::ADOSpmx},
        {QStringLiteral("ADORK"), &TDM::ADORK},
        {QStringLiteral("ADOTH"), &TDM::ADOTH},
        {QStringLiteral("ADOCGDD"), &TDM::ADOCGDD},
        {QStringLiteral("ADOCK"), &TDM::ADOCK},
        {QStringLiteral("ADOXSTH"), &TDM::ADOXSTH},
        {QStringLiteral("ADOXSDD"), &TDM::ADOXSDD},
        {QStringLiteral("ADOHH_T"), &TDM::ADOHH_T},
        {QStringLiteral("ADOHH_S"), &TDM::ADOHH_S},
        {QStringLiteral("ADOKCChange"), &TDM::ADOKCChange},
        {QStringLiteral("ADOBs"), &TDM::ADOBs},
        {QStringLiteral("ADOBy"), &TDM::ADOBy},
        {QStringLiteral("ADOPD"), &TDM::ADOPD},
        {QStringLiteral("ADOCF"), &TDM::ADOCF},
        {QStringLiteral("ADOKB"), &TDM::ADOKB},
        {QStringLiteral("ADOBatch"), &TDM::ADOBatch},
        {QStringLiteral("ADOWX1"), &TDM::ADOWX1},
        {QStringLiteral("ADOWX2"), &TDM::ADOWX2},
        {QStringLiteral("ADOQuotations"), &TDM::ADOQuotations},
        {QStringLiteral("ADOReport"), &TDM::ADOReport},
        {QStringLiteral("ADOReport1"), &TDM::ADOReport1},
        {QStringLiteral("adosms"), &TDM::adosms},
        {QStringLiteral("ADOsms1"), &TDM::ADOsms1},
        {QStringLiteral("ADOsms2"), &TDM::ADOsms2},
        {QStringLiteral("ADOsms3"), &TDM::ADOsms3},
    };
    const auto it = datasets.constFind(name);
    return it == datasets.constEnd() ? nullptr : &(dm.*(it.value()));
}

} // namespace

// An explicit formName wins; otherwise the name is derived from the window class. The result
// becomes the window's object name and is what the host is asked about.
QString Command::FormName() const
{
    return formName.isEmpty() ? DefaultFormName(window) : formName;
}

bool Command::Answers(const QString& controlName) const
{
    return control == controlName || aliases.contains(controlName);
}

Navigator::Navigator(Host host, QObject* parent) : QObject(parent), m_host(std::move(host))
{
    connect(&WindowRegistry::Instance(), &WindowRegistry::Changed, this, &Navigator::RefreshEnabled);
}

Navigator::~Navigator() = default;

const Command* Navigator::Find(const QString& key, const QString& control)
{
    // key + "/" + control name (own names first, then aliases) -> command
    static const QHash<QString, const Command*> index = [] {
        // Built on the first call and holding pointers into the vector of Commands(), so that
        // table must not be changed or reallocated afterwards.
        QHash<QString, const Command*> h;
        for (const Command& c : Commands())
            h.insert(c.key + QLatin1Char('/') + c.control, &c);
        // A second pass, so that an alias can't displace another command's own name. Where two
        // commands of one key share an alias, the earlier one in the table keeps it.
        for (const Command& c : Commands())
            for (const QString& alias : c.aliases)
                if (!h.contains(c.key + QLatin1Char('/') + alias)) h.insert(c.key + QLatin1Char('/') + alias, &c);
        return h;
    }();
    // A command with an empty control name is indexed under "key/"; this test keeps an empty
    // request from matching it.
    if (control.isEmpty()) return nullptr;
    return index.value(key + QLatin1Char('/') + control, nullptr);
}

// Follows references to the command that finally does the work. Gives null when a reference leads
// nowhere, or when the command reached after eight steps still refers to another.
const Command* Navigator::Target(const Command& command)
{
    const Command* c = &command;
    for (int depth = 0; c && c->runs && depth < kMaxDepth; ++depth)
        c = Find(*c->runs);
    return c && !c->runs ? c : nullptr;
}

bool Navigator::IsAvailable(const Command& command) const
{
    return IsAvailable(command, 0);
}

bool Navigator::IsAvailable(const QString& key, const QString& control) const
{
    const Command* c = Find(key, control);
    return c && IsAvailable(*c, 0);
}

// Says whether a command could run now; it decides both the enabled state of controls and whether
// RunCommand goes ahead. Rights are not asked here, so an enabled control can still end in
// Outcome::Denied.
bool Navigator::IsAvailable(const Command& command, int depth) const
{
    if (depth > kMaxDepth || command.awaitingRight) return false;
    if (command.runs) {
        const Command* target = Find(*command.runs);
        return target && IsAvailable(*target, depth + 1);
    }
    // A special command without its own test counts as available.
    if (command.special) return !command.specialAvailable || command.specialAvailable(*this);
    if (!command.Opens()) return false;
    // A modal window is built in Show from its registered factory, so registration is required. A
    // docked one may instead be known to the host alone.
    if (command.mode == Mode::Modal) return WindowRegistry::Instance().Contains(command.window);
    if (!m_host.openDocked) return false;
    return WindowRegistry::Instance().Contains(command.window) ||
           (m_host.knowsDockedWindow && m_host.knowsDockedWindow(command.FormName()));
}

Outcome Navigator::Run(const QString& key, const QString& control)
{
    const Command* c = Find(key, control);
    if (!c) return Outcome::NotFound;
    return RunCommand(*c, 0);
}

// Lets exceptions through to the caller, unlike Trigger, which reports them and returns Failed.
Outcome Navigator::Run(const Command& command)
{
    return RunCommand(command, 0);
}

Outcome Navigator::Trigger(const QString& key, const QString& control)
{
    const Command* c = Find(key, control);
    if (!c) return Outcome::NotFound;
    return Trigger(*c);
}

// The entry point for bound menu items and buttons. Exceptions are caught here because Qt does not
// support throwing out of a slot into its event loop.
Outcome Navigator::Trigger(const Command& command)
{
    try {
        return RunCommand(command, 0);
    } catch (const EDatabaseError& e) {
        Report(e.Message());
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
    return Outcome::Failed;
}

Outcome Navigator::RunCommand(const Command& command, int depth)
{
    // Tested again at run time because a control's enabled state may be out of date, and Run can
    // be called without any control.
    if (depth > kMaxDepth || !IsAvailable(command, depth)) return Outcome::Unavailable;
    if (command.runs) {
        const Command* target = Find(*command.runs);
        if (!target) return Outcome::NotFound;
        // The signal CommandRan is sent by the innermost call, so it names the command finally
        // reached, not the one that referred to it.
        return RunCommand(*target, depth + 1);
    }
    if (command.special) {
        if (!command.special(*this)) return Outcome::Unavailable;
        Q_EMIT CommandRan(command.key, command.control);
        return Outcome::Done;
    }
    const Outcome outcome = OpenWindow(command);
    // For a modal window this comes after the dialog has closed, since Show blocks until then. A
    // docked window has just been handed to the host.
    if (outcome == Outcome::Opened) Q_EMIT CommandRan(command.key, command.control);
    return outcome;
}

// The order matters: a denied right returns before any dataset is closed or a recent operation
// recorded, and the datasets are closed before the new window is built.
Outcome Navigator::OpenWindow(const Command& command)
{
    // 1. The right.
    if (command.right && !CheckRight(*command.right, m_host.window)) return Outcome::Denied;

    // 2. The shared datasets the window reuses.
    for (const QString& name : command.closes)
        if (!CloseSharedDataset(name)) qWarning("no shared dataset %s to close", qPrintable(name));

    // 3. Hourglass, recent operation.
    WaitCursor cursor;
    // Recorded before Show, which returns from a modal window only after it closes; the operation
    // is therefore listed while that window is still open.
    if (command.recent) {
        if (DM)
            DM->AddRecentOperation(command.recent->form, command.recent->sender, command.recent->caption);
        else
            qWarning("no data module: recent operation %s not recorded", qPrintable(command.recent->caption));
    }

    // 4. The window.
    return Show(command.window, command.mode, command.placement, command.FormName(), command.prepare, &cursor);
}

// Opens a window by class without a command row, so no dataset is closed, no recent operation
// recorded and no CommandRan sent.
Outcome Navigator::Open(const QString& windowClass)
{
    const RegisteredWindow* registered = WindowRegistry::Instance().Find(windowClass);
    const QString formName = DefaultFormName(windowClass);
    const bool hostOnly = !registered && m_host.knowsDockedWindow && m_host.knowsDockedWindow(formName);
    if (!registered && !hostOnly) return Outcome::Unavailable;
    // The condition reads as (hostOnly or registered->docked). When hostOnly is false the check
    // above has ensured that registered is not null, so the order of the two operands must stay.
    const Mode mode = hostOnly || registered->docked ? Mode::Docked : Mode::Modal;
    if (mode == Mode::Docked && !m_host.openDocked) return Outcome::Unavailable;
    WaitCursor cursor;
    return Show(windowClass, mode, Placement::Default, formName, {}, &cursor);
}

// Common end of OpenWindow and Open. The docked branch gives the host a request and returns; the
// modal branch builds the window, runs it and destroys it before returning.
Outcome Navigator::Show(const QString& windowClass, Mode mode, Placement placement, const QString& formName,
                        const Prepare& prepare, WaitCursor* cursor)
{
    const RegisteredWindow* registered = WindowRegistry::Instance().Find(windowClass);
    WindowFactory factory; // copied: the registry may change while the window is open
    if (registered) factory = registered->factory;

    if (mode == Mode::Docked) {
        if (!m_host.openDocked) return Outcome::Unavailable;
        DockRequest request;
        request.windowClass = windowClass;
        request.formName = formName;
        request.placement = placement;
        if (factory) {
            // Captures copies, because the host decides when to call this and the locals of Show
            // may be gone by then.
            request.create = [factory, formName](QWidget* parent) -> QWidget* {
                QWidget* form = factory(parent);
                if (form && form->objectName() != formName) form->setObjectName(formName);
                return form;
            };
        } else if (!m_host.knowsDockedWindow || !m_host.knowsDockedWindow(formName)) {
            return Outcome::Unavailable;
        }
        // For a docked window, prepare is passed on to the host and not called here.
        request.prepare = prepare;
        return m_host.openDocked(request) ? Outcome::Opened : Outcome::Failed;
    }

    if (!factory) return Outcome::Unavailable;
    // The main window is the Qt parent, but the unique_ptr deletes the form on return, so closed
    // modal windows don't pile up under the main window.
    std::unique_ptr<QWidget> form(factory(m_host.window));
    if (!form) return Outcome::Failed;
    if (form->objectName() != formName) form->setObjectName(formName);
    QWidget* made = form.get();
    QDialog* dialog = qobject_cast<QDialog*>(made);
    std::unique_ptr<QDialog> frame;
    if (!dialog) {
        // A work window shown modally: a dialog of its own around it (which owns it now).
        frame = FrameWindow(form.release(), m_host.window, formName);
        dialog = frame.get();
    }
    // Receives the window the factory made, not the frame around it, so a prepare function may
    // cast to the registered class in either case.
    if (prepare) prepare(made);
    // exec blocks until the dialog closes; without this the hourglass would stay while the user
    // works in it.
    if (cursor) cursor->Restore();
    dialog->exec();
    // Opened means that the dialog was shown; whether the user accepted or cancelled it is not
    // passed on.
    return Outcome::Opened;
}

void Navigator::Report(const QString& text)
{
    if (m_host.reportError)
        m_host.reportError(text);
    else
        MsgBox::Error(text, QStringLiteral("系统信息"), m_host.window);
}

// False means no data module or an unknown name; OpenWindow then logs a warning and carries on. A
// dataset not yet created has nothing to close and counts as success.
bool Navigator::CloseSharedDataset(const QString& name)
{
    if (!DM) return false;
    TDMDataset* dataset = SharedDataset(*DM, name);
    if (!dataset) return false;
    if (dataset->Created()) dataset->Query().Close();
    return true;
}

QMenuBar* Navigator::CreateMenuBar(QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const QString& title : MenuTitles()) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(title);
        for (const Command& c : Commands()) {
            if (c.widget != Widget::MenuItem || c.menu != title) continue;
            // The test for an empty menu keeps a separator from standing at the top.
            if (c.separatorBefore && !menu->isEmpty()) menu->addSeparator();
            QAction* action = menu->addAction(c.caption);
            action->setObjectName(c.control);
            action->setVisible(!c.hidden);
            // Hidden items are bound too, so they work and follow availability if made visible
            // later.
            Bind(action, c.Ref());
        }
    }
    return bar;
}

QWidget* Navigator::CreatePage(const PageDef& page, QWidget* parent)
{
    // Built apart from the table below because the pointer must be kept: RebuildShortcuts reaches
    // the page through m_often.
    if (page.className == QLatin1String("TF_Often")) {
        auto* often = new TF_Often(*this, page, parent);
        m_often = often;
        return often;
    }
    static const QHash<QString, std::function<NavPage*(Navigator&, const PageDef&, QWidget*)>> makers = {
        {QStringLiteral("TF_Purchase"),
         [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_Purchase(n, p, w); }},
        {QStringLiteral("TF_Sale"), [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_Sale(n, p, w); }},
        {QStringLiteral("TF_KC"), [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_KC(n, p, w); }},
        {QStringLiteral("TF_Money"), [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_Money(n, p, w); }},
        {QStringLiteral("TF_Setup"), [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_Setup(n, p, w); }},
        {QStringLiteral("TF_ReportBB"),
         [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_ReportBB(n, p, w); }},
        {QStringLiteral("TF_hygl"), [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_hygl(n, p, w); }},
        {QStringLiteral("TF_wx"), [](Navigator& n, const PageDef& p, QWidget* w) { return new TF_wx(n, p, w); }},
    };
    const auto make = makers.value(page.className);
    // An unknown class name yields an empty function from value(), and so a null page.
    return make ? make(*this, page, parent) : nullptr;
}

NavigationArea* Navigator::CreateNavigationArea(QWidget* parent)
{
    auto* area = new NavigationArea(*this, parent);
    m_area = area;
    return area;
}

NavigationArea* Navigator::Area() const
{
    return m_area;
}

bool Navigator::ShowPage(const QString& page)
{
    const PageDef* def = FindPage(page);
    // Checked before the navigation tab is brought up, so an unknown page changes nothing on
    // screen.
    if (!def || (!m_area && !m_host.showPage)) return false;
    if (m_host.showNavigationTab) m_host.showNavigationTab();
    // The host's own handler takes precedence over the area and is given the instance name, for
    // example "F_Purchase1", even if the caller passed the key "Purchase". Its success is assumed,
    // as it returns nothing.
    if (m_host.showPage) {
        m_host.showPage(def->instance);
        return true;
    }
    return m_area->BringToFront(def->instance);
}

// Does nothing until the TF_Often page has been created. Database errors are reported here; other
// exceptions reach the caller.
void Navigator::RebuildShortcuts()
{
    if (!m_often) return;
    try {
        m_often->RebuildOftenButtons();
    } catch (const EDatabaseError& e) {
        Report(e.Message());
    }
}

bool Navigator::StartCompanion()
{
    if (!m_host.startCompanion) return false;
    m_host.startCompanion();
    return true;
}

QString Navigator::HelpDocumentName()
{
    return QStringLiteral("沐禾dizara系统操作说明.html");
}

QString Navigator::HelpDocumentPath() const
{
    const QString folder =
        m_host.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_host.programFolder;
    return QDir(folder).filePath(HelpDocumentName());
}

bool Navigator::OpenHelpDocument()
{
    const QString path = HelpDocumentPath();
    // Tested first so that a missing manual and a missing browser give the user different
    // messages.
    if (!QFileInfo::exists(path)) {
        MsgBox::Info(QStringLiteral("没有找到帮助文档“%1”！").arg(HelpDocumentName()), QStringLiteral("系统信息"),
                     m_host.window);
        return false;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return true;
    // The desktop has no program for the manual (no web browser on this machine).
    MsgBox::Info(QStringLiteral("无法打开帮助文档“%1”，请先安装网页浏览器！").arg(HelpDocumentName()),
                 QStringLiteral("系统信息"), m_host.window);
    return false;
}

QVector<ShortcutOffer> Navigator::OfferedShortcuts()
{
    QVector<ShortcutOffer> offered;
    for (const ShortcutOffer& o : ShortcutCatalogue())
        if (ShortcutExists(o.key, o.control)) offered.append(o);
    return offered;
}

bool Navigator::ShortcutExists(const QString& key, const QString& control)
{
    // Asks whether the command exists, not whether it is available, so a shortcut to a disabled
    // command still counts. Aliases are accepted through Find.
    return ShortcutKeys().contains(key) && Find(key, control) != nullptr;
}

// Keeps the reference rather than a command pointer, and looks the command up again at each
// trigger. With this object as context, the connection ends when the navigator is destroyed.
void Navigator::Bind(QAction* action, const CommandRef& ref)
{
    if (!action) return;
    m_actions.append({action, ref});
    connect(action, &QAction::triggered, this, [this, ref] { Trigger(ref.key, ref.control); });
    action->setEnabled(IsAvailable(ref.key, ref.control));
}

void Navigator::Bind(QAbstractButton* button, const CommandRef& ref)
{
    if (!button) return;
    // Buttons deleted with their page leave null entries; clearing them here keeps the list from
    // growing each time shortcuts are rebuilt.
    m_buttons.removeIf([](const auto& entry) { return entry.first.isNull(); }); // rebuilt pages
    m_buttons.append({button, ref});
    connect(button, &QAbstractButton::clicked, this, [this, ref] { Trigger(ref.key, ref.control); });
    button->setEnabled(IsAvailable(ref.key, ref.control));
}

void Navigator::RefreshEnabled()
{
    // Null entries must go first, because the loops below dereference each remaining one.
    m_actions.removeIf([](const auto& entry) { return entry.first.isNull(); });
    m_buttons.removeIf([](const auto& entry) { return entry.first.isNull(); });
    for (const auto& [action, ref] : m_actions)
        action->setEnabled(IsAvailable(ref.key, ref.control));
    for (const auto& [button, ref] : m_buttons)
        button->setEnabled(IsAvailable(ref.key, ref.control));
}

} // namespace Nav
