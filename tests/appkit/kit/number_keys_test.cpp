// The rule the main window installs for every box of a figure: a group separator typed or pasted
// into a number box or an edit with a number key filter is refused, so the box shows the figure it
// is read as; the rule goes with its owner.

#include "appkit/TypedField.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Boxes {
    QWidget window;
    QSpinBox* days;
    QDoubleSpinBox* price;
    QLineEdit* hours;
    QLineEdit* name;
    Boxes()
    {
        auto* v = new QVBoxLayout(&window);
        days = new QSpinBox(&window);
        days->setRange(0, 99999);
        price = new QDoubleSpinBox(&window);
        price->setRange(0, 99999);
        hours = new QLineEdit(&window);
        hours->setValidator(new QIntValidator(0, 100000, hours));
        name = new QLineEdit(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{days, price, hours, name})
            v->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    static QString typed(QAbstractSpinBox* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        yytest::typeText(box, text);
        return box->text();
    }
    static QString typed(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->clear();
        yytest::typeText(e, text);
        return e->text();
    }
};

TEST(NumberKeys, AGroupSeparatorIsRefusedInEveryBoxOfAFigureWhileItsOwnerLives)
{
    auto owner = std::make_unique<QObject>();
    TypedField::RefuseGroupingKeysEverywhere(owner.get());
    {
        Boxes b;
        for (const QString& text : {QStringLiteral("1,000"), QStringLiteral("1，000")}) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(Boxes::typed(b.days, text), QStringLiteral("1000"));
            EXPECT_EQ(b.days->value(), 1000);
            EXPECT_EQ(Boxes::typed(b.price, text), QStringLiteral("1000"));
            EXPECT_EQ(Boxes::typed(b.hours, text), QStringLiteral("1000"));
        }
        EXPECT_EQ(Boxes::typed(b.days, QStringLiteral("1,5")), QStringLiteral("15"));
        // A text that names something keeps its commas.
        EXPECT_EQ(Boxes::typed(b.name, QStringLiteral("甲,乙")), QStringLiteral("甲,乙"));
        // Pasted: the number key filter reads plain numbers once its edit has the focus.
        QApplication::clipboard()->setText(QStringLiteral("1,000"));
        b.hours->setFocus();
        b.hours->clear();
        b.hours->paste();
        EXPECT_EQ(b.hours->text(), QString());
    }
    owner.reset();
    Boxes b;
    EXPECT_EQ(Boxes::typed(b.hours, QStringLiteral("1,000")), QStringLiteral("1,000")) << "the rule went with its owner";
}

} // namespace
