/*
 * Builds the special-price section shared by price dialogs and carries its input through to the
 * save. BuildSpecialSection creates two number fields, three period choices and a page for each
 * choice; Read turns their state into a SpecialPeriodInput. The calling dialog passes that input
 * to SavePriceDialog, which checks the period before running the save. The section starts
 * disabled, so its owner has to enable it.
 */
#include "sales/promo/PromoForms.h"

#include "appkit/SaveAction.h"
#include "appkit/TypedField.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Promo {

// Accepts 0 to 99999999 with at most the given number of decimals. Standard notation keeps out
// input such as 1e5, which the validator would otherwise allow. The edit owns its validator, and
// both go with the parent.
QLineEdit* NumberEdit(QWidget* parent, const char* name, int decimals)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    auto* v = new QDoubleValidator(0, 99999999, decimals, e);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(TypedField::PlainNumbers());
    e->setValidator(v);
    e->setMaximumWidth(100);
    return e;
}

// Links each field to its successor: with three fields, 0 leads to 1 and 1 to 2, while Enter in
// the last is left for the caller. Lists of none or one connect nothing. On a field with a
// validator, Qt emits returnPressed only for acceptable input, so an empty NumberEdit holds the
// focus.
void MoveOnEnter(const QList<QLineEdit*>& fields)
{
    for (int i = 0; i + 1 < fields.size(); ++i) {
        QLineEdit* next = fields[i + 1];
        QObject::connect(fields[i], &QLineEdit::returnPressed, next, [next] {
            next->setFocus();
            next->selectAll();
        });
    }
}

SpecialSection BuildSpecialSection(QWidget* parent, const QString& firstLabel, const char* firstName,
                                   const QString& secondLabel, const char* secondName, int decimals)
{
    SpecialSection w;
    w.frame = new QWidget(parent);
    auto* layout = new QVBoxLayout(w.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QHBoxLayout;
    w.first = NumberEdit(w.frame, firstName, decimals);
    w.second = NumberEdit(w.frame, secondName, decimals);
    fields->addWidget(new QLabel(firstLabel, w.frame));
    fields->addWidget(w.first);
    fields->addWidget(new QLabel(secondLabel, w.frame));
    fields->addWidget(w.second);
    fields->addStretch();
    layout->addLayout(fields);

    auto radio = [&](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, w.frame);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    w.none = radio("RadioButton1", QStringLiteral("无特价期限"));
    w.range = radio("RadioButton2", QStringLiteral("该商品按日期限特价"));
    w.weekdays = radio("RadioButton3", QStringLiteral("该商品按指定星期特价"));
    w.none->setChecked(true);
    auto* group = new QButtonGroup(w.frame);
    auto* options = new QHBoxLayout;
    for (QRadioButton* r : {w.none, w.range, w.weekdays}) {
        group->addButton(r);
        options->addWidget(r);
    }
    options->addStretch();
    layout->addLayout(options);

    w.pages = new QStackedWidget(w.frame);
    w.pages->setObjectName(QStringLiteral("PeriodPages"));
    // An empty page for the choice without a period. Pages must be added in the order none, range,
    // weekdays, since the radio index selects the page.
    w.pages->addWidget(new QWidget(w.pages));
    auto* rangePage = new QWidget(w.pages);
    auto* rl = new QHBoxLayout(rangePage);
    w.from = new DateEdit(QDate::currentDate(), rangePage);
    w.from->setObjectName(QStringLiteral("DateTimePicker1"));
    w.to = new DateEdit(QDate::currentDate(), rangePage);
    w.to->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {w.from, w.to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    rl->addWidget(new QLabel(QStringLiteral("特价日期从"), rangePage));
    rl->addWidget(w.from);
    rl->addWidget(new QLabel(QStringLiteral("至"), rangePage));
    rl->addWidget(w.to);
    rl->addStretch();
    w.pages->addWidget(rangePage);
    auto* weekPage = new QWidget(w.pages);
    auto* wl = new QHBoxLayout(weekPage);
    const QStringList names = {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                               QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                               QStringLiteral("星期六")};
    // Box i stands for day i counted from Sunday as 0, and Read copies the boxes by the same
    // index. The display order may change, but the order of this list may not.
    for (int i = 0; i < 7; ++i) {
        auto* b = new QCheckBox(names[i], weekPage);
        b->setObjectName(QStringLiteral("Week%1").arg(i));
        w.weekBoxes.append(b);
    }
    for (int i = 1; i <= 7; ++i) // shown 星期一 .. 星期六, 星期日
        wl->addWidget(w.weekBoxes[i % 7]);
    wl->addStretch();
    w.pages->addWidget(weekPage);
    layout->addWidget(w.pages);

    // The lambdas capture the widget pointer and not w, which is a local returned by value and
    // gone by the time a button is toggled.
    QStackedWidget* pages = w.pages;
    const QList<QRadioButton*> radios = {w.none, w.range, w.weekdays};
    for (int i = 0; i < radios.size(); ++i)
        QObject::connect(radios[i], &QRadioButton::toggled, pages, [pages, i](bool on) {
            // A change of choice toggles two buttons, one off and one on; only the one switched on
            // may set the page.
            if (on) pages->setCurrentIndex(i);
        });
    w.frame->setEnabled(false);
    return w;
}

SpecialPeriodInput SpecialSection::Read(bool special) const
{
    SpecialPeriodInput p;
    p.special = special;
    // The buttons are exclusive and one starts checked, so neither of the first two being checked
    // means weekdays.
    p.period = none->isChecked()    ? SpecialPricePeriod::NoLimit
               : range->isChecked() ? SpecialPricePeriod::DateRange
                                    : SpecialPricePeriod::Weekdays;
    // Dates and weekdays are read whichever period is chosen, so a reader of the result must go by
    // period to know which of them count.
    p.from = from->date();
    p.to = to->date();
    for (int i = 0; i < 7 && i < weekBoxes.size(); ++i)
        p.weekdays[size_t(i)] = weekBoxes[i]->isChecked();
    return p;
}

// The period must have been read beforehand; the section serves only to place the focus when the
// start lies after the end. Any refusal returns before save is called, leaving the dialog open.
void SavePriceDialog(QDialog* dialog, const SpecialSection& section, const SpecialPeriodInput& period,
                     const std::function<void()>& save)
{
    if (const auto refusal = CheckPeriod(period)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), dialog);
        if (*refusal == kStartAfterEnd) section.from->setFocus();
        return;
    }
    SaveMessages messages;
    // Emptied so that SaveWithWait has no success text to show; the dialog closing is the sign
    // that the save went through.
    messages.done.clear();
    if (!SaveWithWait(dialog, save, messages)) return; // stays open with the input
    dialog->accept();
}

} // namespace Promo
