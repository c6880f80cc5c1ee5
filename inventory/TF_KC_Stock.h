#pragma once
// "库存综合查询": the stock per goods, its distribution over the operator's warehouses, the stock
// movement of a period, and the stock per warehouse and per goods category, on the query-window
// base. From the current goods: its movement detail (F4, TF_KC_MX), its lots (F5, TF_Batch), its
// distribution and sales (F6, TF_KC_FB) and, on the stock list, a new average cost (F7,
// TF_ChangeCB, right 5 of U_Other). "所有仓库" is the operator's warehouses on every page. Export and
// print need right 4 of U_Other; the cost columns right 16 of U_Kc. Opened behind right 11 of U_Kc
// by the main window's stock button.

#include "appkit/QueryWindow.h"

class QCheckBox;

class TF_KC_Stock : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_KC_Stock(QWidget* parent = nullptr);

    enum { StockList = 0, Distribution = 1, Movement = 2, Warehouses = 3, Categories = 4 };

    void DetailClick();    // 查看明细
    void BatchClick();     // 批次查询
    void SpreadClick();    // 药品分布
    void ChangeCostClick(); // 调整均价
    void ExportChecked();
    void PrintChecked();

    QCheckBox* CheckBox1 = nullptr; // 隐藏0库存药品

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    void LoadPage(int page) override;

private:
    // The goods of the current row of the page shown: id, name, quantity; false when none.
    bool currentGoods(QString* id, QString* name, Currency* quantity);
    QStringList operatorWarehouses() const;
    void buildDistributionColumns(const QStringList& wares);
};
