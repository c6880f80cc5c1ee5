#pragma once
// "选择维修项目": the service picker of the repair order and the quotation. The caller sets SheetId
// (its number), may take away the labour-fee right (SetFeeReadOnly: the rate box disabled, the
// basket's fee column read-only), runs the search once (SpeedButton6Click), opens the basket of
// SheetId (OpenBasket: the lines chosen in an earlier visit that ended without 保存 are still in it)
// and shows it; on OK the basket is staged under SheetId as service lines and the caller re-reads
// its list.
//
// The item list is searched by code, name or short code; "选中" (F8, Enter or a double click on the
// list, Space in the search box) opens the line panel with the item's hours and rate; "确定" puts
// the line into the basket (page "已选择的维修项目"); "保存" (F5) moves the basket into the lines.

#include "core/db/Currency.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataSetModel;
class TMyADOQuery;

class TF_SelectItems : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectItems(QWidget* parent = nullptr);
    ~TF_SelectItems() override;

    QString SheetId;
    void SetFeeReadOnly(bool readOnly);

    // ---- Commands
    void SpeedButton6Click(); // 查询
    void ChooseClick();       // 选中
    void ConfirmClick();      // the panel's 确定
    void CancelPanel();       // the panel's 取消
    void AddItemClick();      // 新增
    bool SaveClick();         // 保存
    void DeleteBasketClick(); // 删除该项目
    // Re-reads the basket of SheetId; the cursor on the line with that Auto_ID (-1: the last).
    void OpenBasket(int autoId = 0);

    QLineEdit* AdvEdit1 = nullptr; // search
    DataGrid* DBGridEh1 = nullptr; // items
    DataGrid* DBGridEh2 = nullptr; // basket
    QTabWidget* PageControl1 = nullptr;
    QGroupBox* Panel1 = nullptr;   // the line panel
    QLineEdit* AdvEdit2 = nullptr; // 标准工时：
    QLineEdit* AdvEdit3 = nullptr; // 每工时收费：
    QLineEdit* AdvEdit4 = nullptr; // 工时费：

    TMyADOQuery& Items() const { return *m_items; }
    TMyADOQuery& Basket() const { return *m_basket; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFee();
    bool BasketEdited(int sourceRow, const QString& field, const QVariant& value);

    std::unique_ptr<TMyADOQuery> m_items;
    std::unique_ptr<TMyADOQuery> m_basket;
    TDataSetModel* m_itemModel = nullptr;
    TDataSetModel* m_basketModel = nullptr;
    bool m_feeReadOnly = false;
};
