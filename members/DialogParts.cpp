/*
 * Wraps the steps the member dialogs repeat: building buttons, reading a typed amount, saving and
 * deleting. The saving and deleting helpers take the work as a callable that returns a refusal
 * text or nothing, show what went wrong themselves, and hand back a bool, so a caller just stops
 * on false.
 */
#include "members/DialogParts.h"

#include "appkit/SaveAction.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "members/MemberTypeStore.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* RightAlignedRow(const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

bool SaveOrRefuse(QWidget* parent, const std::function<std::optional<QString>()>& save, QWidget* focusOnRefusal)
{
    std::optional<QString> refusal;
    SaveMessages quiet;
    quiet.done.clear();
    // Two outcomes are kept apart: false here means the save itself failed, while a refusal comes
    // back through the captured variable after a run that counts as successful. It is shown once
    // the wait is over.
    if (!SaveWithWait(parent, [&] { refusal = save(); }, quiet)) return false;
    if (!refusal) return true;
    MsgBox::Info(*refusal, QStringLiteral("系统信息"), parent);
    if (focusOnRefusal) {
        focusOnRefusal->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(focusOnRefusal)) e->selectAll();
    }
    return false;
}

bool TypedAmount(QWidget* parent, QLineEdit* edit, Currency* value, bool whole)
{
    AmountRule rule;
    rule.whole = whole;
    return TypedAmount(parent, edit, value, rule);
}

// *value is written on success alone; after a refusal it keeps what the caller had in it.
bool TypedAmount(QWidget* parent, QLineEdit* edit, Currency* value, const AmountRule& rule)
{
    TypedNumber::Rule reading;
    reading.emptyIsZero = rule.emptyIsZero;
    reading.exact = rule.decimals < 4;
    if (!rule.negative) reading.lowest = Currency();
    const std::optional<Currency> typed = TypedNumber::Read(edit->text(), reading);
    // The remainder by kScale is the fraction, so 3.5 fails a whole-number rule. Rounding must
    // leave the figure unchanged: with decimals 2, 1.25 passes and 1.255 is refused.
    if (typed && (!rule.whole || typed->Units() % Currency::kScale == 0) && typed->Rounded(rule.decimals) == *typed) {
        *value = *typed;
        return true;
    }
    MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), parent);
    edit->setFocus();
    edit->selectAll();
    return false;
}

// False means either that the step said so or that the database failed; exceptions other than
// EDatabaseError pass through.
bool Tried(QWidget* parent, const std::function<bool()>& step)
{
    try {
        return step();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
    }
    return false;
}

bool AskAndDelete(QWidget* parent, const std::function<std::optional<QString>()>& refusal, const QString& question,
                  const std::function<std::optional<QString>()>& remove)
{
    return Tried(parent, [&] {
        std::optional<QString> no = refusal();
        if (!no) {
            if (!MsgBox::YesNo(question, QStringLiteral("系统提示"), parent)) return false;
            // The deletion may still refuse after the Yes, so its answer replaces the earlier one
            // and decides the result.
            no = remove();
        }
        if (no) MsgBox::Info(*no, QStringLiteral("系统信息"), parent);
        return !no;
    });
}

void AddMemberTypeColumns(DataGrid* grid)
{
    grid->AddColumn(QStringLiteral("M_T_Name"), QStringLiteral("会员类型名称"), 100);
    grid->AddColumn(QStringLiteral("Dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Money)
        .Format([](const QVariant& v) { return MemberTypeStore::RateText(Currency::FromVariant(v)); });
    grid->AddColumn(QStringLiteral("M_T_Jf"), QStringLiteral("多少元积一分"), 80, ColumnKind::Money);
    grid->AddColumn(QStringLiteral("sjbz"), QStringLiteral("升级区间"), 220);
}
