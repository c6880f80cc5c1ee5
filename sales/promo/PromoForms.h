#pragma once
// Controls that the two price dialogs share: number fields and the special price's period options
// with their pages (date range, weekday boxes).

#include "sales/promo/PromoStore.h"

#include <QList>
#include <functional>

class QDialog;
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

// The special-price part of a price dialog: two number fields, the period options (each showing its
// page: none, the date range, the weekday boxes). Disabled until the special price is ticked.
struct SpecialSection {
    QWidget* frame = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QRadioButton* none = nullptr;     // 无特价期限 (RadioButton1)
    QRadioButton* range = nullptr;    // 该商品按日期限特价 (RadioButton2)
    QRadioButton* weekdays = nullptr; // 该商品按指定星期特价 (RadioButton3)
    QDateEdit* from = nullptr;        // DateTimePicker1, today
    QDateEdit* to = nullptr;          // DateTimePicker2, today
    QList<QCheckBox*> weekBoxes;      // Sunday first (Week0 星期日 .. Week6 星期六)
    QStackedWidget* pages = nullptr;

    SpecialPeriodInput Read(bool special) const;
};
SpecialSection BuildSpecialSection(QWidget* parent, const QString& firstLabel, const char* firstName,
                                   const QString& secondLabel, const char* secondName, int decimals);

// 保存 of a price dialog: a refused period is told (the start date takes the focus after a range
// ending before it); otherwise the save runs under the hourglass, a failure is shown under
// "保存失败" and the dialog stays open; after the commit the dialog closes with OK.
void SavePriceDialog(QDialog* dialog, const SpecialSection& section, const SpecialPeriodInput& period,
                     const std::function<void()>& save);

} // namespace Promo
