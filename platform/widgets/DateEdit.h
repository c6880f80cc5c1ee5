#pragma once
// Date and date-time boxes that take a whole date typed over their text, as the operator types it
// into any other box: with the text selected, "2026-03-04" is 2026-03-04 (the plain Qt box drops
// the year typed over a selection, and the separator after a finished year or month skips the
// month or the day). Keys go in section by section as before: a section's digits, a separator
// that moves to the next section, arrows that step the section; a key a section cannot take is
// refused by the box's own key filter.
//
//     auto* d = new DateEdit(QDate::currentDate(), parent); // everything else is a QDateEdit's
//     d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

#include <QDateEdit>
#include <QDateTimeEdit>

class QKeyEvent;
class QLineEdit;

namespace DateTyping {
// Before a key reaches the box: a text typed over the whole selection starts in the first section;
// a separator typed where the box has moved on to the next section by itself is taken as done.
// True when the key was used up here.
bool BeforeKey(QDateTimeEdit* box, QLineEdit* line, QKeyEvent* event);
} // namespace DateTyping

class DateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class DateTimeEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
