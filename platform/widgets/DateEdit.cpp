/*
 * Both boxes pass every key press through BeforeKey first, and Qt's own handler sees only the keys
 * it doesn't use up.
 */
#include "platform/widgets/DateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace DateTyping {

bool BeforeKey(QDateTimeEdit* box, QLineEdit* line, QKeyEvent* event)
{
    const QString text = event->text();
    if (!line || text.size() != 1 || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Making the first section current sends a digit typed over the whole text to it, not to the
    // section last edited.
    if (line->hasSelectedText() && line->selectedText() == line->text()) box->setSelectedSection(box->sectionAt(0));
    const QChar c = text.at(0);
    if (c.isLetterOrNumber() || c.isSpace()) return false;
    // A separator right at the start of a section: the box moved there when the section before
    // was full.
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    // In "2026-03-04" position 5 follows a '-', so a typed '-' is swallowed; position 4 follows a
    // digit, so the box gets the key.
    if (at > 0 && !line->text().at(at - 1).isDigit()) {
        event->accept();
        return true;
    }
    return false;
}

} // namespace DateTyping

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (!DateTyping::BeforeKey(this, lineEdit(), event)) QDateEdit::keyPressEvent(event);
}

void DateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    if (!DateTyping::BeforeKey(this, lineEdit(), event)) QDateTimeEdit::keyPressEvent(event);
}
