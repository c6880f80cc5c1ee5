#pragma once
// The stock query's popups for one goods: its lots (TF_Batch, "药品批次查询"), its stock over the
// operator's warehouses with its sales of the day, month and year (TF_KC_FB, "药品分布"), and the
// entry of a new average cost (TF_ChangeCB, "调整均价").

#include "appkit/ListWindow.h"
#include "core/db/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

// The lots of a goods (kinds that are lots), oldest first, each with what it brought in and what of
// it is on hand; the footer totals what is on hand (quantity and value), which is the stock.
// "查看单据" reprints a receipt (kind 2) or a sales return (kind 5). Export and print need right 4
// of U_Other; prices and amounts need right 16 of U_Kc.
class TF_Batch : public ListWindow {
    Q_OBJECT
public:
    // warehouse: the one shown; empty: the operator's warehouses ("所有仓库").
    TF_Batch(const QString& goodsId, const QString& goodsName, const QString& warehouse, QWidget* parent = nullptr);
    void ViewRowDocument();
    void ExportChecked();
    void PrintChecked();

protected:
    void PrepareQuery(TMyADOQuery& query) override;

private:
    QString m_goodsId;
    QString m_warehouse;
};

// Where a goods is stocked and how it sold.
class TF_KC_FB : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_FB(QWidget* parent = nullptr);
    QString GoodsId;
    void SetGoodsName(const QString& name);
    // Fills both grids.
    void OpenDate(const QDate& today = QDate::currentDate());
    // The statistics cell of a row (0..10), right column.
    QString Statistic(int row) const;

    TMyADOQuery Query;
    class DataGrid* Grid = nullptr;

protected:
    void done(int r) override;

private:
    QLabel* m_name = nullptr;
    QTableWidget* m_stats = nullptr;
    class TDataSetModel* m_model = nullptr;
};

// The new average cost of a goods in a warehouse.
class TF_ChangeCB : public QDialog {
    Q_OBJECT
public:
    TF_ChangeCB(const QString& goodsId, const QString& goodsName, const QString& warehouse, Currency cost,
                QWidget* parent = nullptr);
    // The entry, when it holds a number (four decimals kept).
    std::optional<Currency> NewCost() const;
    QString EntryText() const;
    QString OldText() const { return m_oldText; }
    QLineEdit* Edit1 = nullptr;

protected:
    void accept() override;

private:
    QString m_oldText;
};
