#pragma once
// Small parts the member dialogs share.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Currency;
class DataGrid;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// A push button that never takes Enter typed in another control.
QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption);
// The buttons right-aligned in a row.
QHBoxLayout* RightAlignedRow(const QList<QWidget*>& widgets);
// Runs a save that may refuse: the hourglass while it runs, a database error under "保存失败", a
// refusal under "系统信息" with the focus then on `focusOnRefusal`. True when it saved.
bool SaveOrRefuse(QWidget* parent, const std::function<std::optional<QString>()>& save,
                  QWidget* focusOnRefusal = nullptr);
// What a box's figure may be, beyond being a number at all.
struct AmountRule {
    bool whole = false;       // a whole number
    int decimals = 4;         // at most this many decimals (more are refused, not rounded)
    bool negative = true;     // below 0 taken
    bool emptyIsZero = true;  // an empty edit is 0; else refused
};
// The amount typed in `edit` through the one reading of typed numbers (an empty edit is 0; a
// whole number when `whole`): false after refusing it with "请输入有效的数值！" and focusing the edit.
bool TypedAmount(QWidget* parent, QLineEdit* edit, Currency* value, bool whole = false);
bool TypedAmount(QWidget* parent, QLineEdit* edit, Currency* value, const AmountRule& rule);
// The columns of a list of member types: name, discount (as "0.95折"), yuan per point, range.
void AddMemberTypeColumns(DataGrid* grid);
// Runs a step that reads the database: a database error is shown (it returns false then).
bool Tried(QWidget* parent, const std::function<bool()>& step);
// A deletion as the windows ask it: the refusal, if any, under "系统信息"; else the question (Yes/No,
// No preselected); on Yes the deletion, whose own refusal is shown the same way. True when deleted.
bool AskAndDelete(QWidget* parent, const std::function<std::optional<QString>()>& refusal, const QString& question,
                  const std::function<std::optional<QString>()>& remove);
