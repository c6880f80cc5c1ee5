#pragma once
// Controls that the two price dialogs share: number fields and the special price's period options
// with their pages (date range, weekday boxes).

#include "sales/promo/PromoStore.h"

#include <QList>

class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace Promo {

// A right-aligned number field with the given decimals shown.
QLineEdit* NumberEdit(QWidget* parent, const char* name, int decimals);
// Enter in each field moves the focus to the next field of the list.
void MoveOnEnter(const QList<QLineEdit*>& fields);

struct PeriodWidgets {
    QRadioButton* none = nullptr;     // 无特价期限 (RadioButton1)
    QRadioButton* range = nullptr;    // 该商品按日期限特价 (RadioButton2)
    QRadioButton* weekdays = nullptr; // 该商品按指定星期特价 (RadioButton3)
    QDateEdit* from = nullptr;        // DateTimePicker1, today
    QDateEdit* to = nullptr;          // DateTimePicker2, today
    QList<QCheckBox*> weekBoxes;      // Sunday first (Week0 星期日 .. Week6 星期六)
    QStackedWidget* pages = nullptr;  // each option shows its page
};
// The period options and their pages, added to layout.
PeriodWidgets BuildPeriodWidgets(QWidget* parent, QBoxLayout* layout);
SpecialPeriodInput ReadPeriod(bool special, const QRadioButton* none, const QRadioButton* range,
                              const QDateEdit* from, const QDateEdit* to, const QList<QCheckBox*>& weekBoxes);

} // namespace Promo
