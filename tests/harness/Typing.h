#pragma once
// Driving a window as a user does: find a control by its objectName, click it, type into it.
// typeText types any text (Chinese included) key by key: ASCII as the keys, any other character
// as one key event carrying it as its text (Input::Keys, how most input methods deliver it), or
// committed by an input-method event (Input::InputMethod, for controls that must take both).

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace yytest {

enum class Input { Keys, InputMethod };

// A click on a radio button's circle (at its left, halfway down), where a user clicks it.
inline void clickRadio(QRadioButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

inline void typeText(QWidget* widget, const QString& text, Input how = Input::Keys)
{
    for (const QChar c : text) {
        if (c.unicode() < 128 && c.isPrint()) {
            QTest::keyClick(widget, c.toLatin1());
        } else if (how == Input::InputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(widget, &commit);
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The control of `parent` named `name`; a missing one fails the test (and null is returned).
template <typename T = QWidget> T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
template <typename T = QWidget> T* child(QWidget& parent, const char* name)
{
    return child<T>(&parent, name);
}

// A click where the operator would click: a check box on its box, any other button in its middle.
inline void click(QWidget* parent, const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(parent, name);
    if (!b) return;
    if (qobject_cast<QCheckBox*>(b))
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    else
        QTest::mouseClick(b, Qt::LeftButton);
}
inline void click(QWidget& parent, const char* name)
{
    click(&parent, name);
}

// Into the edit: focus, select all, delete, then type the text key by key (what was there is
// replaced, as when the operator types over it).
inline void type(QLineEdit* e, const QString& text, Input how = Input::Keys)
{
    if (!e) return;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeText(e, text, how);
}
// Into the edit named `name`, the same way.
inline void type(QWidget* parent, const char* name, const QString& text, Input how = Input::Keys)
{
    type(child<QLineEdit>(parent, name), text, how);
}
inline void type(QWidget& parent, const char* name, const QString& text, Input how = Input::Keys)
{
    type(&parent, name, text, how);
}

} // namespace yytest
