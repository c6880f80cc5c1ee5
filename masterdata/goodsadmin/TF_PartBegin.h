#pragma once
// "药品期初建账": the goods that keep stock with their stock in the chosen warehouse; "期初建账" (F2,
// double click, the grid menu) enters or corrects a goods' opening stock there through
// TF_PartBeginAdd ("期初库存录入").

#include "appkit/ListWindow.h"
#include "core/db/Currency.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The goods and warehouse an entry is for, as the list shows them.
struct OpeningGoods {
    QString code, name, unit, packSize, barcode, warehouse;
    int shelfLifeDays = 0;
    bool batchGoods = false;
    Currency quantity, cost;
};

class TF_PartBeginAdd : public QDialog {
    Q_OBJECT
public:
    TF_PartBeginAdd(const OpeningGoods& goods, QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr; // 期初数量
    QLineEdit* AdvEdit2 = nullptr; // 成本价格
    QLineEdit* AdvEdit3 = nullptr; // 库存总值
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)

public Q_SLOTS:
    void Button1Click();

private:
    void CostLeft();
    void TotalLeft();
    OpeningGoods m_goods;
};

class TF_PartBegin : public ListWindow {
    Q_OBJECT
public:
    explicit TF_PartBegin(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr; // "选择建账仓库："
    // "期初建账" on the current row.
    void EntryClick();

protected:
    void PrepareQuery(TMyADOQuery& q) override;
    void AddContextActions(QMenu* menu) override;
    void showEvent(QShowEvent* event) override;
};
