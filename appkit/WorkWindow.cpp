#include "appkit/WorkWindow.h"

#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "appkit/KeyPreview.h"

#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QShowEvent>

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

void TDockForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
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
    if (!isWindow()) return;
    // Shown as a window of its own (a dialog): its own key preview and grid layouts.
    if (!m_layoutsRestored) {
        m_layoutsRestored = true;
        RestoreGridLayouts(this, gridIni());
    }
    if (!m_keyPreview)
        m_keyPreview = new KeyPreview(this, [this](QObject* sender, QKeyEvent* e) { return FormKeyDown(sender, e); });
}
