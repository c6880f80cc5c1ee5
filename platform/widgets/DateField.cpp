/*
 * Turns free text into a date and back, with the line edit's text as the only stored value.
 * Date(), Readable() and Read() parse that text anew on each call, so they can't disagree with
 * what is on screen. Typing and the calendar both end in editingFinished, whose handler rewrites a
 * readable date in the one standard form.
 */
#include "platform/widgets/DateField.h"

#include "platform/MsgBox.h"

#include <QCalendarWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

} // namespace

DateField::DateField(QWidget* parent) : QLineEdit(parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("CalendarButton"));
    m_button->setText(QStringLiteral("▼"));
    m_button->setCursor(Qt::ArrowCursor);
    // Without focus of its own, the button leaves the focus in the field when clicked, so the
    // click alone doesn't finish the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("日历"));
    setTextMargins(0, 0, 18, 0);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 30);
    connect(m_button, &QToolButton::clicked, this, &DateField::OpenCalendar);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        const QDate d = Parse(text());
        if (d.isValid() && text() != d.toString(kDay)) setText(d.toString(kDay));
    });
}

QDate DateField::Parse(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression parts(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    QRegularExpressionMatch m = compact.match(t);
    if (!m.hasMatch()) m = parts.match(t);
    if (!m.hasMatch()) return {};
    // The patterns check the shape only: "20260230" matches, but QDate(2026, 2, 30) is invalid,
    // which callers see through isValid().
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString DateField::InvalidMessage()
{
    return QStringLiteral("请输入有效的日期！");
}

QDate DateField::Date() const
{
    return Parse(text());
}

void DateField::SetDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(kDay) : QString());
}

bool DateField::Readable() const
{
    return text().trimmed().isEmpty() || Date().isValid();
}

std::optional<QDate> DateField::Read()
{
    if (text().trimmed().isEmpty()) return QDate();
    const QDate d = Date();
    if (d.isValid()) return d;
    MsgBox::Info(InvalidMessage(), QStringLiteral("系统信息"), window());
    setFocus();
    selectAll();
    return std::nullopt;
}

void DateField::OpenCalendar()
{
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("CalendarPopup"));
    // A new popup is built for each opening and deletes itself when closed, so no pointer to it is
    // kept.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("Calendar"));
    const QDate at = Date().isValid() ? Date() : QDate::currentDate();
    calendar->setSelectedDate(at);
    calendar->setCurrentPage(at.year(), at.month());
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& d) {
        SetDate(d);
        popup->close();
        setFocus();
        // setText() doesn't emit editingFinished, so a picked day has to announce itself, after
        // the text is in place for listeners to read.
        Q_EMIT editingFinished();
    });
    // A popup is a window of its own and needs screen coordinates: here the field's lower left
    // corner.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

void DateField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // A square with 2 pixels free around it: a field 24 high gets a button of 20, starting 22 from
    // the right edge.
    const int side = height() - 4;
    m_button->setGeometry(width() - side - 2, 2, side, side);
}
