/*
 * Builds the callables that adjust a newly made form for its opener. A builder only captures its
 * arguments; the form is touched when the returned callable runs. Children are looked up by object
 * name at that moment, and a missing one is logged and skipped so that later steps still run. The
 * text and date suppliers are also called then, so they give the value current at opening time.
 */
#include "shell/nav/FormPrepare.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVector>
#include <QWidget>
#include <QtDebug>

namespace Nav::FormPrepare {

namespace {

template <class T> T* Child(QWidget* form, const QString& name)
{
    if (!form) return nullptr;
    T* child = form->findChild<T*>(name);
    // Name and class must both match: a child of that name but of another class counts as missing.
    if (!child)
        qWarning("%s: no %s named %s", qPrintable(form->objectName()), T::staticMetaObject.className(),
                 qPrintable(name));
    return child;
}

} // namespace

Prepare SetCaption(const QString& caption)
{
    return [caption](QWidget* form) {
        if (form) form->setWindowTitle(caption);
    };
}

Prepare Hide(const QStringList& children)
{
    return [children](QWidget* form) {
        for (const QString& name : children)
            if (QWidget* w = Child<QWidget>(form, name)) w->hide();
    };
}

Prepare ShowPage(const QString& pageControl, int index)
{
    return [pageControl, index](QWidget* form) {
        if (!form) return;
        // Uses findChild directly, because Child would already warn about the missing QTabWidget
        // before the QStackedWidget is tried.
        if (auto* tabs = form->findChild<QTabWidget*>(pageControl)) {
            tabs->setCurrentIndex(index);
        } else if (auto* stack = form->findChild<QStackedWidget*>(pageControl)) {
            stack->setCurrentIndex(index);
        } else {
            qWarning("%s: no page control named %s", qPrintable(form->objectName()), qPrintable(pageControl));
        }
    };
}

Prepare Click(const QString& button)
{
    return [button](QWidget* form) {
        if (auto* b = Child<QAbstractButton>(form, button)) b->click();
    };
}

Prepare SetText(const QString& edit, std::function<QString()> text)
{
    return [edit, text](QWidget* form) {
        if (!form) return;
        if (auto* line = form->findChild<QLineEdit*>(edit)) {
            line->setText(text());
        } else if (auto* combo = form->findChild<QComboBox*>(edit); combo && combo->isEditable()) {
            combo->setEditText(text());
        } else {
            qWarning("%s: no edit named %s", qPrintable(form->objectName()), qPrintable(edit));
        }
    };
}

Prepare SetDateTime(const QString& edit, std::function<QDateTime()> value)
{
    return [edit, value](QWidget* form) {
        if (auto* e = Child<QDateTimeEdit>(form, edit)) {
            const QDateTime v = value();
            // An invalid value leaves the date the form set itself.
            if (v.isValid()) e->setDateTime(v);
        }
    };
}

Prepare SelectText(const QString& combo, std::function<QString()> text)
{
    return [combo, text](QWidget* form) {
        auto* box = Child<QComboBox>(form, combo);
        if (!box) return;
        const QString t = text();
        const int i = box->findText(t);
        // With no matching entry, a box that is not editable keeps its selection.
        if (i >= 0)
            box->setCurrentIndex(i);
        else if (box->isEditable())
            box->setEditText(t);
    };
}

Prepare Steps(std::initializer_list<Prepare> steps)
{
    // The copy is needed: the array behind an initializer_list is gone by the time the callable
    // runs.
    QVector<Prepare> list(steps);
    return [list](QWidget* form) {
        for (const Prepare& step : list)
            if (step) step(form);
    };
}

} // namespace Nav::FormPrepare
