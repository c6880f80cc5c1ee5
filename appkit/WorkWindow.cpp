#include "appkit/WorkWindow.h"

#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "appkit/KeyPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QHash>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTabWidget>

namespace {
QString gridIni()
{
    return AppHome::FilePath(QStringLiteral("Grid.ini"));
}
} // namespace

TDockForm::TDockForm(const QString& formName, const QString& caption, QWidget* parent) : QWidget(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
}

TDockForm::~TDockForm() = default;

bool TDockForm::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    Q_UNUSED(sender);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    return false;
}

bool TDockForm::IsDocked() const
{
    return !isWindow() && property("yyDocked").toBool();
}

void TDockForm::CloseWithoutQuery()
{
    m_skipQuery = true;
    close();
    m_skipQuery = false;
}

namespace {
// Every work window that is open: each one docked in a tab, the tab in front or not (a tab behind
// is hidden with its page, the window itself is not), and each one shown as a window of its own or
// inside a dialog.
QList<QPointer<TDockForm>> openWorkWindows()
{
    QList<QPointer<TDockForm>> out;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return out;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (auto* f = qobject_cast<TDockForm*>(w); f && (f->IsDocked() || f->isVisible())) out.append(f);
    return out;
}

// The tab that holds the window, brought to the front of its tab row (nothing for a window that is
// in no tab).
void bringToFront(QWidget* form)
{
    for (QWidget* page = form; page && !page->isWindow(); page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0) {
            tabs->setCurrentWidget(page);
            return;
        }
    }
}
} // namespace

bool AskWorkWindowsToClose()
{
    // Each window is asked with its tab in front, so that the operator sees what a question is
    // about; when every window agrees, the tabs in front before are in front again.
    QList<QPair<QPointer<QTabWidget>, QPointer<QWidget>>> inFront;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) inFront.append({tabs, tabs->currentWidget()});
    for (const QPointer<TDockForm>& f : openWorkWindows()) {
        if (!f) continue;
        bringToFront(f);
        if (f && !f->QueryClose()) return false;
    }
    for (const auto& [tabs, page] : inFront)
        if (tabs && page && tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
    return true;
}

void CloseWorkWindows()
{
    for (const QPointer<TDockForm>& f : openWorkWindows())
        if (f) f->CloseWithoutQuery();
}

void TDockForm::closeEvent(QCloseEvent* event)
{
    if (!m_skipQuery && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // A docked window's layouts are saved by the main window when it releases the tab.
    if (!IsDocked()) SaveGridLayouts(this, gridIni());
    event->accept();
}

void TDockForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown outside the main window's tabs (a window of its own, or in a dialog around it): its grid
    // layouts, as its close saved them. The main window restores those of a docked window.
    if (!m_layoutsRestored && !IsDocked()) {
        m_layoutsRestored = true;
        RestoreGridLayouts(this, gridIni());
    }
    if (!isWindow()) return;
    // A window of its own: its own key preview.
    if (!m_keyPreview)
        m_keyPreview = new KeyPreview(this, [this](QObject* sender, QKeyEvent* e) { return FormKeyDown(sender, e); });
}
