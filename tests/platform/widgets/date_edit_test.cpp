// The date boxes take a whole date typed over their selected text, in any year, and still take
// a section's own digits.

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridModel.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DateEdit, TakesADateTypedOverItsSelectedTextInAnyYear)
{
    struct Case {
        const char* format;
        QDate start;
        QString typed;
        QDate taken;
    };
    const Case cases[] = {
        // The plain box made 2000-03-04 of the first: the year typed over the selection was lost.
        {"yyyy-MM-dd", QDate(2000, 1, 1), QStringLiteral("2026-03-04"), QDate(2026, 3, 4)},
        {"yyyy-MM-dd", QDate(2026, 12, 17), QStringLiteral("2025-03-04"), QDate(2025, 3, 4)},
        {"yyyy-MM-dd", QDate(2026, 12, 17), QStringLiteral("2025-3-4"), QDate(2025, 3, 4)},
        // A day February has not: its key is refused, the box shows a day it has.
        {"yyyy-MM-dd", QDate(2000, 1, 1), QStringLiteral("2026-02-30"), QDate(2026, 2, 3)},
        {"yyyy-MM-dd", QDate(2000, 1, 1), QStringLiteral("abc"), QDate(2000, 1, 1)},
        {"yyyy-MM", QDate(2000, 1, 1), QStringLiteral("2026-03"), QDate(2026, 3, 1)},
    };
    for (const Case& c : cases) {
        DateEdit box(c.start);
        box.setDisplayFormat(QLatin1String(c.format));
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        box.selectAll();
        yytest::typeText(&box, c.typed);
        box.clearFocus();
        EXPECT_EQ(box.date(), c.taken) << c.format << " " << c.typed.toStdString();
    }
    // A section's own digits.
    DateTimeEdit box(QDateTime(QDate(2026, 5, 5), QTime(8, 0)));
    box.setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    box.show();
    box.setFocus();
    box.setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(&box, QStringLiteral("9"));
    box.clearFocus();
    EXPECT_EQ(box.date(), QDate(2026, 5, 9));
}

// A date cell takes what a date field takes: a blank, or a date it reads; the rest is refused.
TEST(GridModel, ADateCellTakesABlankOrADateAndRefusesTheRest)
{
    GridModel model;
    GridColumn date;
    date.fieldName = QStringLiteral("Useful_Life");
    date.kind = ColumnKind::Date;
    date.editable = true;
    model.SetColumns({date});
    struct Case {
        QString typed;
        bool taken;
        QString value;
    };
    const Case cases[] = {
        {QStringLiteral("2026-03-04"), true, QStringLiteral("2026-03-04")},
        {QStringLiteral("2026/3/4"), true, QStringLiteral("2026-03-04")},
        {QString(), true, QString()},
        // Before, a date cell took any text as it was.
        {QStringLiteral("2026-02-30"), false, {}},
        {QStringLiteral("abc"), false, {}},
    };
    for (const Case& c : cases) {
        QVariant value;
        EXPECT_EQ(model.ParseEdit(0, c.typed, &value), c.taken) << c.typed.toStdString();
        if (c.taken) {
            EXPECT_EQ(value.toString(), c.value) << c.typed.toStdString();
        }
    }
}

} // namespace
