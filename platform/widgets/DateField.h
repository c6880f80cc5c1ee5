#pragma once
// A date field that takes the date the operator types, whether it is blank or holds a date: the
// text is free (no key filter, so what was typed stays in sight), read as "yyyy-MM-dd" (also
// "yyyyMMdd", "yyyy/M/d", "yyyy.M.d"); leaving the field writes a date it reads as "yyyy-MM-dd" and
// leaves a text it cannot read as typed, for the save to refuse. Its button opens a calendar at the
// field's date, or at today when it holds none; the day clicked is written into the field.
//
//     auto* f = new DateField(parent);        // blank: no date
//     f->SetDate(QDate(2026, 1, 5));
//     const std::optional<QDate> d = f->Read(); // refused on the field when unreadable
//     if (!d) return;                           // *d is invalid when the field is blank

#include <QDate>
#include <QLineEdit>
#include <optional>

class QToolButton;

class DateField : public QLineEdit {
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date of a text, or an invalid date when it cannot be read (or is blank).
    static QDate Parse(const QString& text);
    // "请输入有效的日期！"
    static QString InvalidMessage();

    // The date shown; invalid when the field is blank or its text cannot be read.
    QDate Date() const;
    // An invalid date blanks the field.
    void SetDate(const QDate& date);
    // Blank, or a text it reads.
    bool Readable() const;
    // The date for a save: an invalid date when blank; nothing after refusing a text it cannot read
    // ("请输入有效的日期！" under "系统信息", the focus back on the field, its text selected).
    std::optional<QDate> Read();

    // Opens the calendar at the field's date or today.
    void OpenCalendar();
    QToolButton* CalendarButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_button;
};
