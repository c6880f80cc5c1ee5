#include "appkit/TypedField.h"

#include "platform/MsgBox.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace TypedField {

namespace {

class GroupingKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text == QLatin1String(",") || text == QStringLiteral("，")) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QLocale PlainNumbers()
{
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return plain;
}

void RefuseGroupingKeys(QAbstractSpinBox* box)
{
    if (!box) return;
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
    if (v && rule.whole && v->Units() % Currency::kScale != 0) return std::nullopt;
    if (v && rule.cents && v->Units() % (Currency::kScale / 100) != 0) return std::nullopt;
    return v;
}

void ShowDecimalsWhenLeft(QLineEdit* edit, int decimals)
{
    if (!edit) return;
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, decimals] {
        const std::optional<Currency> v = TypedNumber::Read(edit->text());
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
