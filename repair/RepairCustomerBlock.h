#pragma once
// The customer block of the vehicle job windows (the repair order and the quotation): the customer
// with contact, phone and balance, and the car number list with the car type. The windows hold the
// controls; this block fills them.
//
//     repair::RepairCustomerBlock block{AdvEdit1, AdvEdit3, AdvEdit2, BalanceLabel, AdvEdit4,
//                                       AdvComboBox5, AdvEdit5, this};
//     block.Lookup(AdvEdit1->text());   // the customer picker
//     block.CarNumberLeft();            // the car's owner becomes the customer
//
// The customer's code is Id() (empty: none); IdChanged tells the window.

#include "repair/RepairEntry.h"

#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace repair {

class RepairCustomerBlock {
public:
    RepairCustomerBlock(QLineEdit* name, QLineEdit* linkman, QLineEdit* tel, QLabel* balanceCaption, QLineEdit* balance,
                        QComboBox* carNo, QLineEdit* carType, QWidget* owner);

    const QString& Id() const { return m_id; }
    // Called with the new code whenever the customer changes (also to empty).
    std::function<void(const QString&)> IdChanged;

    // The customer's name, contact, phone and balance ("客户欠款：" / "客户预付：").
    void Show(const Customer& c);
    // No customer: name, contact and phone empty, balance 0.00.
    void Clear();
    // The customer read by its code (nothing shown when there is none); false on a database error
    // (the operator has been told).
    bool Load(const QString& customerId);
    // The customer picker searching `text`; a customer chosen fills the block and the car list (the
    // one car of a customer chosen with its type, else none). True when one was chosen.
    bool Lookup(const QString& text);
    // The car list of the customer (none chosen), then the car `carNo` as the text.
    void ListCars(const QString& carNo);
    // Leaving the car number: a known car gives its type, and its owner becomes the customer.
    void CarNumberLeft();

private:
    void SetId(const QString& id);

    QLineEdit* m_name;
    QLineEdit* m_linkman;
    QLineEdit* m_tel;
    QLabel* m_caption;
    QLineEdit* m_balance;
    QComboBox* m_carNo;
    QLineEdit* m_carType;
    QWidget* m_owner;
    QString m_id;
};

} // namespace repair
