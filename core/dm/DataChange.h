#pragma once
// The data-change notice: a posting, an un-posting, a master-data save announce what they changed
// (the kind of data and, where there is one, the id), after their commit:
//
//     AnnounceDataChange(DataKind::Goods, goodsId);
//
// and whoever shows such data listens:
//
//     connect(&DataChanges::Instance(), &DataChanges::Changed, this, [this](DataKind kind, const QString&) {...});
//
// A window re-reads on a notice only where its screen re-reads after that change, never before its
// first run and never while it holds unsaved edits (ListWindow does this for its subclasses).

#include <QObject>
#include <QString>

enum class DataKind {
    Settings,        // SysSetup and the program's parameters
    Company,         // the company row
    Operators,       // Users, rights, U_Ware
    Warehouses,      // WareBasic
    GoodsCategories, // Part_Class
    CustomerTypes,   // Customer_Type
    Goods,           // PartBasic and prices
    Customers,       // customers and their balances
    Suppliers,       // suppliers and their balances
    Employees,       // Personnel
    Members,         // members, points, cards
    Stock,           // stock and lots (a posting moved goods)
    Documents,       // a document was posted, un-posted, parked or deleted (id: its number)
    Money,           // cash, bank, receipts and payments
    UseLog,          // the operation log
    AccountSet,      // the whole account set (initialised, restored, switched)
};

class DataChanges : public QObject {
    Q_OBJECT
public:
    static DataChanges& Instance();

Q_SIGNALS:
    void Changed(DataKind kind, const QString& id);

private:
    DataChanges() = default;
};

// Announces a change (on the main thread, synchronously: listeners run before this returns).
void AnnounceDataChange(DataKind kind, const QString& id = QString());
