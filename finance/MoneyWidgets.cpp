/*
 * Supplies the shared behaviour of the money dialogs: Enter key navigation, combo boxes that
 * remember a choice, amount edits and name lists from the database. Remembered choices are read
 * and written through one settings object, which follows the current installation path. The name
 * lists are queried afresh on each call, and the fill functions put such lists into a box.
 */
#include "finance/MoneyWidgets.h"

#include "appkit/TypedField.h"

#include "core/db/TMyADOQuery.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QLineEdit>

namespace finance {

// The widgets must not be null, as the filter is installed on each. The owner deletes the chain
// object.
EnterChain::EnterChain(QObject* owner, const QList<QWidget*>& chain) : QObject(owner)
{
    for (QWidget* w : chain) {
        // Held as QPointer, so a widget destroyed before the chain reads as null instead of
        // dangling.
        m_chain << w;
        w->installEventFilter(this);
    }
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The chain ends on the dialog's save button: Enter there presses it.
            if (!m_chain.isEmpty() && m_chain.last() == watched)
                if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                    button->click();
                    return true;
                }
            // The last widget is not matched here: if it is no button, its Enter goes on to normal
            // handling.
            for (int i = 0; i + 1 < m_chain.size(); ++i) {
                if (m_chain[i] == watched) {
                    // While the box's list is open, Enter belongs to the list, where it picks the
                    // highlighted item.
                    if (auto* box = qobject_cast<QComboBox*>(watched); box && box->view() && box->view()->isVisible())
                        return false;
                    if (m_chain[i + 1]) m_chain[i + 1]->setFocus();
                    // Consuming the key keeps the dialog from also pressing its default button.
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// The object is rebuilt when the file's path changes, which deletes the old one. Use the reference
// at once and do not store it.
IniFile& sysSetup()
{
    static IniFile* ini = nullptr;
    static QString path;
    const QString now = AppHome::FilePath(QLatin1String(AppHome::SysSetupIni));
    if (!ini || path != now) {
        delete ini;
        ini = new IniFile(now);
        path = now;
    }
    return *ini;
}

} // namespace

// An empty text means no choice and is not searched for, so it cannot select a blank item. A text
// not found gives -1, which also clears the choice.
void ChooseText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

QStringList ItemTexts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Call it once per box, since each call connects another handler; use Refill to change the names
// later.
void FillRemembered(QComboBox* box, const QStringList& names, const QString& section, const QString& key)
{
    box->clear();
    box->addItems(names);
    ChooseText(box, sysSetup().ReadString(section, key));
    // Only the operator's own choices are kept: a box filled by the program (an entry opened to be
    // modified) leaves the remembered text as it was.
    QObject::connect(box, &QComboBox::activated, box, [box, section, key](int index) {
        const QString text = box->itemText(index);
        if (!text.isEmpty()) sysSetup().WriteString(section, key, text);
    });
}

void Refill(QComboBox* box, const QStringList& names, const QString& first)
{
    const QString chosen = box->currentText();
    // No signals are sent during the refill, so a caller that depends on the choice must read it
    // again afterwards.
    const QSignalBlocker block(box);
    box->clear();
    if (!first.isEmpty()) box->addItem(first);
    box->addItems(names);
    const int at = box->findText(chosen);
    // A choice that has gone falls back to the first entry when one was given, otherwise to none.
    box->setCurrentIndex(at >= 0 ? at : (first.isEmpty() ? -1 : 0));
}

QLineEdit* NewAmountEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // "12.5" passes and "12.345" stops at the third decimal. An empty edit and a lone "." also
    // match, so the amount still has to go through ReadAmount.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$")), e));
    e->setText(QStringLiteral("0.00"));
    e->setAlignment(Qt::AlignRight);
    TypedField::ShowDecimalsWhenLeft(e, 2);
    return e;
}

std::optional<Currency> ReadAmount(QLineEdit* edit)
{
    return TypedField::Read(edit);
}

QStringList ActiveEmployeeNames()
{
    TMyADOQuery q;
    // The coalesce counts an employee whose stop flag is null as active.
    q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"
                             " order by Personnel_id"));
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName("Personnel_Name").AsString();
    return out;
}

QStringList AccountNames()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Settlement from Settlement order by Settlement"));
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName("Settlement").AsString();
    return out;
}

} // namespace finance
