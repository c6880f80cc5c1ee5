#pragma once
// "前台POS销售查询": a read-only look at the counter sales the counter program writes into the
// account set (documents numbered "LS"): the receipts with their payment split and, under them, the
// goods of the current receipt; the goods sold at the counter; the totals per cashier and, under
// them, the current cashier's movements. The cashier box lists the counter operators. It changes
// nothing. Opened docked from the main menu; no query runs until the operator asks.

#include "appkit/QueryWindow.h"

class TF_POS_xscx : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_POS_xscx(QWidget* parent = nullptr);

    enum { Receipts = 0, Movements = 1, Cashiers = 2 };

    // The cashier's movement rows under the totals.
    DataGrid* DBGridEh5 = nullptr;
    TMyADOQuery CashierRows;
    QLabel* CashierName = nullptr;

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    void PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail) override;
    void AfterViews() override;

private:
    QString Cashier() const; // empty: every cashier
    void AddMovementColumns(DataGrid* g, bool withCashierAndProfit);
    void ReloadCashierRows();
    TDataSetModel* m_cashierModel = nullptr;
};
