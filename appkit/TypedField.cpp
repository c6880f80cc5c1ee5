/*
 * Reads typed figures against a rule and keeps group separators out of number boxes. Peek does the
 * reading and the range tests; Read builds on it and adds the message and the focus. Two event
 * filters swallow the separator key, one for a single spin box, the other for the whole
 * application.
 */
#include "appkit/TypedField.h"

#include "platform/MsgBox.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>

namespace TypedField {

namespace {

// Compares the text the key produces, not its code, so the full-width comma counts as well as the
// ASCII one.
bool isGroupingKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const QString text = static_cast<const QKeyEvent*>(event)->text();
    return text == QLatin1String(",") || text == QStringLiteral("，");
}

class GroupingKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isGroupingKey(event)) return true;
        return QObject::eventFilter(watched, event);
    }
};

// A box whose figure Qt reads with the locale's group separator.
bool isNumberBox(const QObject* o)
{
    // QDateTimeEdit derives from QAbstractSpinBox but holds no figure, so it is left out.
    const auto numberSpin = [](const QObject* w) {
        return qobject_cast<const QAbstractSpinBox*>(w) && !qobject_cast<const QDateTimeEdit*>(w);
    };
    if (numberSpin(o)) return true;
    const auto* edit = qobject_cast<const QLineEdit*>(o);
    if (!edit) return false;
    const QValidator* v = edit->validator();
    // An edit without a validator fails both casts; the parent test then catches the inner line
    // edit of a spin box.
    return qobject_cast<const QIntValidator*>(v) || qobject_cast<const QDoubleValidator*>(v) || numberSpin(edit->parent());
}

class GroupingKeysEverywhere : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A number key filter reads plain numbers, so that a group separator pasted is refused too.
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                if (auto* v = const_cast<QValidator*>(edit->validator());
                    v && (qobject_cast<QIntValidator*>(v) || qobject_cast<QDoubleValidator*>(v)) &&
                    !(v->locale().numberOptions() & QLocale::RejectGroupSeparator))
                    v->setLocale(PlainNumbers());
        // The cheap key test runs first, because this filter sees the events of the whole
        // application.
        return isGroupingKey(event) && isNumberBox(watched);
    }
};

} // namespace

void RefuseGroupingKeysEverywhere(QObject* owner)
{
    auto* app = QCoreApplication::instance();
    if (!app || !owner) return;
    // Destroyed with its owner, it leaves the application's filters.
    app->installEventFilter(new GroupingKeysEverywhere(owner));
}

QLocale PlainNumbers()
{
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return plain;
}

void RefuseGroupingKeys(QAbstractSpinBox* box)
{
    if (!box) return;
    // A child of the box, so it is freed with it; the same filter serves the box and its inner
    // edit.
    auto* filter = new GroupingKeys(box);
    box->installEventFilter(filter);
    // The keys of an operator reach the box's own edit (its focus).
    if (auto* edit = box->findChild<QLineEdit*>()) edit->installEventFilter(filter);
}

std::optional<Currency> Peek(const QLineEdit* edit, const Rule& rule)
{
    if (!edit) return std::nullopt;
    TypedNumber::Rule r;
    r.emptyIsZero = rule.emptyIsZero;
    if (rule.notBelowZero) r.lowest = Currency();
    const std::optional<Currency> v = TypedNumber::Read(edit->text(), r);
    // Units counts steps of 1/kScale: 2.5 leaves a remainder of kScale/2 and is refused, 3 leaves
    // none.
    if (v && rule.whole && v->Units() % Currency::kScale != 0) return std::nullopt;
    // 0.12 is 12 whole cents and passes; 0.125 leaves half a cent over and is refused.
    if (v && rule.cents && v->Units() % (Currency::kScale / 100) != 0) return std::nullopt;
    return v;
}

void ShowDecimalsWhenLeft(QLineEdit* edit, int decimals)
{
    if (!edit) return;
    // The edit is also the connection's context, so the captured pointer is not used once the edit
    // is gone.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, decimals] {
        const std::optional<Currency> v = TypedNumber::Read(edit->text());
        // With 2 decimals, 0.125 differs from its rounded value and stays as typed; 0.9 equals it
        // and goes on.
        if (!v || v->Rounded(decimals) != *v) return;
        const QString shown = v->ToString(decimals);
        if (shown != edit->text()) edit->setText(shown);
    });
}

std::optional<Currency> Read(QLineEdit* edit, const Rule& rule)
{
    const std::optional<Currency> v = Peek(edit, rule);
    if (v || !edit) return v;
    MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), edit->window());
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

} // namespace TypedField
