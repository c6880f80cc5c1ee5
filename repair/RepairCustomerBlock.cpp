/*
 * Fills a window's customer and car controls from the database and keeps the code of the current
 * customer. The picker, a direct load and a typed car number all pass through SetId, which tells
 * the window of the code. The controls are borrowed pointers and must outlive the block's use of
 * them. Database errors from the customer and car reads end in a message box here.
 */
#include "repair/RepairCustomerBlock.h"

#include "appkit/partners/TF_SelectKh.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace repair {

RepairCustomerBlock::RepairCustomerBlock(QLineEdit* name, QLineEdit* linkman, QLineEdit* tel, QLabel* balanceCaption,
                                         QLineEdit* balance, QComboBox* carNo, QLineEdit* carType, QWidget* owner)
    : m_name(name), m_linkman(linkman), m_tel(tel), m_caption(balanceCaption), m_balance(balance), m_carNo(carNo),
      m_carType(carType), m_owner(owner)
{
}

void RepairCustomerBlock::SetId(const QString& id)
{
    m_id = id;
    // Called after m_id is set, so a handler that asks Id() gets the new code. It also fires when
    // the same code is set again.
    if (IdChanged) IdChanged(id);
}

void RepairCustomerBlock::Show(const Customer& c)
{
    // IdChanged runs here, before the texts below are filled, so a handler should rely on the code
    // and not on the controls.
    SetId(c.id);
    m_name->setText(c.name);
    m_linkman->setText(c.linkman);
    m_tel->setText(c.tel);
    // The caption carries the sign: a stored -50 shows as 50.00 under the prepaid caption.
    const Balance b = BalanceOf(c.money);
    m_caption->setText(b.caption);
    m_balance->setText(b.value.ToString(2));
}

void RepairCustomerBlock::Clear()
{
    SetId(QString());
    m_name->clear();
    m_linkman->clear();
    m_tel->clear();
    m_balance->setText(QStringLiteral("0.00"));
}

bool RepairCustomerBlock::Load(const QString& customerId)
{
    try {
        if (const auto c = ReadCustomer(customerId))
            Show(*c);
        else
            SetId(QString());
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), m_owner);
        return false;
    }
    // Also true when no customer has the code; a caller that needs one must look at Id().
    return true;
}

bool RepairCustomerBlock::Lookup(const QString& text)
{
    // The picker's choice is read from this shared query, so it is closed before the search, and
    // the code is taken out before it is closed again.
    DM->ADOQuery1->Close();
    QString id;
    {
        TF_SelectKh picker(m_owner);
        picker.AdvEdit1->setText(text);
        picker.SpeedButton6Click();
        if (picker.exec() == QDialog::Accepted) id = DM->ADOQuery1->FieldByName("C_ID").AsString();
    }
    DM->ADOQuery1->Close();
    if (id.isEmpty()) return false;
    try {
        const auto c = ReadCustomer(id);
        if (!c) return false;
        Show(*c);
        const QList<Car> cars = CustomerCars(id);
        m_carNo->clear();
        for (const Car& car : cars)
            m_carNo->addItem(car.carNo);
        // Qt selects the first item added to an empty combo box, so the choice is undone here
        // before the single car case decides.
        m_carNo->setCurrentIndex(-1);
        m_carNo->setEditText(QString());
        if (cars.size() == 1) {
            m_carNo->setCurrentIndex(0);
            m_carType->setText(cars.first().carType);
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), m_owner);
        return false;
    }
    return true;
}

void RepairCustomerBlock::ListCars(const QString& carNo)
{
    m_carNo->clear();
    try {
        for (const Car& car : CustomerCars(m_id))
            m_carNo->addItem(car.carNo);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), m_owner);
    }
    // Reached after a failed read too, so the given car number is shown even with an empty list or
    // when it is not among the cars.
    m_carNo->setCurrentIndex(-1);
    m_carNo->setEditText(carNo);
}

void RepairCustomerBlock::CarNumberLeft()
{
    const QString text = m_carNo->currentText().trimmed();
    if (text.isEmpty()) return;
    try {
        const auto car = FindCar(text);
        if (!car) return;
        m_carType->setText(car->carType);
        // The customer's texts and balance are reloaded only when the car belongs to someone else.
        if (car->customerId != m_id) {
            if (const auto c = ReadCustomer(car->customerId))
                Show(*c);
            else
                SetId(car->customerId);
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), m_owner);
    }
}

} // namespace repair
