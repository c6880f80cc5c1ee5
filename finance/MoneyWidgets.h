#pragma once
// Small pieces the money dialogs share: Enter moving through the fields, choices remembered in
// "SysSetup.ini", the amount edit (two decimals, no sign: the movement gives the sign), and the
// lists of active employees and settlement accounts.

#include "core/db/Currency.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace finance {

// Enter or Return in one widget of the chain puts the focus on the next one; on a button that
// ends the chain it presses the button.
class EnterChain : public QObject {
public:
    EnterChain(QObject* owner, const QList<QWidget*>& chain);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_chain;
};

// Fills the box with the names, no choice; then reselects the text remembered under section/key of
// "SysSetup.ini" (a text no longer in the list leaves the box without a choice), and writes every
// later choice of the operator back there (not a choice the program makes).
void FillRemembered(QComboBox* box, const QStringList& names, const QString& section, const QString& key);
// Refills the box with the names, keeping the chosen text when it is still there.
void Refill(QComboBox* box, const QStringList& names, const QString& first = QString());
// Chooses the text in the box (none when it is not there).
void ChooseText(QComboBox* box, const QString& text);
// Every text in the box, in order.
QStringList ItemTexts(const QComboBox* box);

// The amount edit: digits and one "." with at most two decimals; "0.00" to start.
QLineEdit* NewAmountEdit(QWidget* parent, const char* name);
// The edit's amount through the one reading of typed numbers; nothing after refusing on the edit
// ("请输入有效的数值！", the focus back on it) what is no amount: a box the keys left empty (never
// taken as 0) or a figure too long for any amount.
std::optional<Currency> ReadAmount(QLineEdit* edit);

// Names of the active employees (PersonnelBasic, Personnel_Stop false) and of every account.
QStringList ActiveEmployeeNames();
QStringList AccountNames();

} // namespace finance
