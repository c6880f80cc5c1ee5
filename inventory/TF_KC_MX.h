#pragma once
// "商品变动情况": the ledger rows of a period one by one, with what came in or went out, the amount
// and the stock balance after the movement, and the document behind a row reprinted (F4, double
// click). Docked from the inventory menu (right 15 of U_Kc, tested by the opener), or shown modally
// as "商品明细" for one goods by the stock query and the movement analysis:
//
//     TF_KC_MX::GoodsDrill d;
//     d.goodsId = "A1"; d.goodsName = "阿莫西林"; d.stockText = "12";
//     d.warehouse = "主仓";                  // by name; empty or unknown: "所有仓库"
//     d.from = from; d.to = to;              // optional
//     d.search = "A1";
//     TF_KC_MX::ShowDrillDown(d, this);
//
// "所有仓库" counts the operator's warehouses. Export and print need right 4 of U_Other; the cost
// columns of the balance need right 16 of U_Kc.

#include "appkit/QueryWindow.h"

#include <QDate>

class QLabel;

class TF_KC_MX : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_KC_MX(QWidget* parent = nullptr, bool drillDown = false);

    struct GoodsDrill {
        QString goodsId;
        QString goodsName;
        QString stockText;
        QString warehouse;
        QDate from;
        QDate to;
        QString search;
    };
    // Makes the modal window for one goods, runs its query, shows it and frees it.
    static void ShowDrillDown(const GoodsDrill& d, QWidget* parent);
    // The same steps on a window made by the caller (tests): everything but showing it.
    void Prepare(const GoodsDrill& d);
    // The same for an opener that made the window through the registry (by name): the window
    // becomes the one-goods "商品明细" and runs its query; the opener shows it modally.
    Q_INVOKABLE void PrepareGoods(const QString& goodsId, const QString& goodsName, const QString& stockText,
                                  const QString& warehouse, const QDate& from, const QDate& to,
                                  const QString& search);

    // The goods listed exactly (drill-down); empty: the search text decides.
    QString GoodsId;
    bool IsDrillDown() const { return m_drillDown; }

    // 查询.
    void SpeedButton6Click() { RunQuery(); }
    // 查看单据 on the current row.
    void ViewRowDocument();
    void ExportChecked();
    void PrintChecked();

    QLabel* Label4 = nullptr; // goods name
    QLabel* Label6 = nullptr; // stock quantity
    QLabel* Label3 = nullptr; // "商品名称："
    QLabel* Label5 = nullptr; // "库存数量："

protected:
    void PreparePage(int page, TMyADOQuery& query) override;

private:
    void showStock();
    QStringList allWarehouses() const;
    bool m_drillDown = false;
};
