/*
 * Reads typed figures strictly for the repair windows and hides a panel that has lost the focus.
 */
#include "repair/SheetParts.h"

#include "platform/TypedNumber.h"

#include <QApplication>

namespace repair {

std::optional<Currency> TypedFigure(QLineEdit* box, bool whole, std::optional<Currency> highest, int decimals)
{
    TypedNumber::Rule rule;
    rule.lowest = Currency();
    rule.exact = decimals < 4;
    const std::optional<Currency> v = TypedNumber::Read(box->text(), rule);
    // Rounding must not change the value: with decimals at 2, 12.30 passes and 12.345 is refused.
    if (v && (!whole || v->Units() % Currency::kScale == 0) && (!highest || *v <= *highest) &&
        v->Rounded(decimals) == *v)
        return v;
    MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), box->window());
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}

void HideWhenLeft(QWidget* panel)
{
    QObject::connect(qApp, &QApplication::focusChanged, panel, [panel](QWidget* old, QWidget* now) {
        // A null widget means the focus came from or went outside the application, so switching
        // programs keeps the panel open.
        if (!panel->isVisible() || !old || !now || !panel->isAncestorOf(old)) return;
        if (now->window() == panel->window() && !panel->isAncestorOf(now)) panel->hide();
    });
}

} // namespace repair
