#include "platform/widgets/BoxWidth.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace {

// The widest a box grows to show its text: half the screen it is on, so that a longer text scrolls
// in it and the window holding it stays on the screen.
int Widest(const QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() / 2 : 1 << 20;
}

} // namespace

int EditWidthFor(const QLineEdit* e, const QString& text)
{
    const QFontMetrics fm(e->font());
    const QMargins tm = e->textMargins();
    const QMargins cm = e->contentsMargins();
    // QLineEdit's margin of 2 on each side, the cursor and a little air.
    const int w = fm.horizontalAdvance(text) + 2 * 2 + 4 + tm.left() + tm.right() + cm.left() + cm.right();
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = QRect(0, 0, w, e->sizeHint().height());
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &o, QSize(w, fm.height()), e).width();
}

int EditWidthCap(const QWidget* e) { return Widest(e); }

void KeepTextWhole(QLineEdit* e, const QString& sample)
{
    // The width set before (by the form) stays the least; what the text needs beyond it is given up
    // to half the screen's width, and given back when the text gets shorter. A window that grew
    // with the text shrinks back with it.
    auto fit = [e, sample, least = e->minimumWidth(), grown = 0]() mutable {
        const int needed =
            std::max({least, EditWidthFor(e, sample), std::min(EditWidthFor(e, e->text()), EditWidthCap(e))});
        const int was = e->minimumWidth();
        if (needed == was) return;
        e->setMinimumWidth(needed);
        if (e->maximumWidth() < e->minimumWidth()) e->setMaximumWidth(e->minimumWidth());
        QWidget* top = e->window();
        if (!top->isVisible()) return;
        const int before = top->width();
        if (top->layout()) top->layout()->activate();
        if (needed > was) {
            grown += std::max(0, top->width() - before);
            // Grown past the screen's edge: moved back onto it.
            const QRect screen = top->screen()->availableGeometry();
            const QRect frame = top->frameGeometry();
            if (frame.right() > screen.right())
                top->move(std::max(screen.left(), top->x() - (frame.right() - screen.right())), top->y());
        } else if (grown > 0) {
            const int back = std::min(grown, was - needed);
            grown -= back;
            top->resize(std::max(top->width() - back, top->minimumSizeHint().width()), top->height());
        }
    };
    fit();
    QObject::connect(e, &QLineEdit::textChanged, e, fit);
}

void KeepChoiceWhole(QComboBox* box, const QString& sample)
{
    QStyleOptionComboBox o;
    o.initFrom(box);
    o.editable = box->isEditable();
    const QFontMetrics fm(box->font());
    const int needed = std::min(
        Widest(box),
        box->style()->sizeFromContents(QStyle::CT_ComboBox, &o, QSize(fm.horizontalAdvance(sample), fm.height()), box).width());
    if (needed > box->minimumWidth()) box->setMinimumWidth(needed);
    if (box->maximumWidth() < box->minimumWidth()) box->setMaximumWidth(box->minimumWidth());
}

void KeepChoicesWhole(QComboBox* box)
{
    const QFontMetrics fm(box->font());
    QString longest;
    for (int i = 0; i < box->count(); ++i)
        if (fm.horizontalAdvance(box->itemText(i)) > fm.horizontalAdvance(longest)) longest = box->itemText(i);
    KeepChoiceWhole(box, longest);
}
