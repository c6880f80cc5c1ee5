#pragma once
// "促销方案": the price settings that the counter program applies, in three tabs -- the price list
// "价格设置" (category panel, search, the single and batch price dialogs, the price preview of the
// current goods), the buy-and-get schemes "买一送一设置" and the change log "促销查询". Docked, one
// instance; Esc closes it, F2 focuses the price search and F3 runs the price list on any tab.

#include "appkit/ListWindow.h"
#include "core/db/TMyADOQuery.h"

#include <QStringList>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QTabWidget;
class QTreeWidget;
class TDataSetModel;

// The change-log tab: the saves of the price dialogs by day and goods.
class TF_cxfaLog : public ListWindow {
    Q_OBJECT
public:
    TF_cxfaLog(std::function<void()> exit, QWidget* parent = nullptr);

protected:
    void PrepareQuery(TMyADOQuery& query) override;
};

class TF_cxfa : public TDockForm {
    Q_OBJECT
public:
    explicit TF_cxfa(QWidget* parent = nullptr);
    ~TF_cxfa() override;

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

    QString TypeFilter; // ",'code'" for the chosen category and its descendants; empty: all

    // The price tab.
    bool RunPriceList();
    void ChooseCategory();  // 确定 of the category panel
    void SearchEnter();     // Enter in the search field
    void AdjustPrice();     // 调价
    QStringList SelectedGoods() const; // the goods of the selected rows, in list order
    TMyADOQuery PriceQuery;
    QStandardItemModel* PreviewModel = nullptr;

    // The scheme tab.
    bool RunSchemeList();
    void AddScheme();
    void EditScheme();
    void DeleteScheme();
    void EnableScheme(bool enabled);
    TMyADOQuery SchemeQuery;
    TMyADOQuery GiftQuery;

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr; // 药品编码或名称
    QLineEdit* Edit2 = nullptr; // 药品类型
    QWidget* CategoryPanel = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    DataGrid* DBGridEh1 = nullptr; // price list
    DataGrid* DBGridEh2 = nullptr; // price preview
    DataGrid* DBGridEh3 = nullptr; // schemes
    DataGrid* DBGridEh4 = nullptr; // gift lines of the current scheme
    QLineEdit* Edit3 = nullptr;    // scheme search
    QCheckBox* CheckBox1 = nullptr; // 显示禁用设置
    QDateEdit* DateTimePicker3 = nullptr;
    QDateEdit* DateTimePicker4 = nullptr;
    QLabel* LabelGoods = nullptr;
    QLabel* LabelGift = nullptr;
    TF_cxfaLog* LogPage = nullptr;

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPriceTab();
    QWidget* buildSchemeTab();
    void priceRowChanged();
    void schemeRowChanged();
    void showPriceMenu(const QPoint& globalPos);
    void showSchemeMenu(const QPoint& globalPos);
    void locateScheme(const QString& id);

    TDataSetModel* m_priceModel = nullptr;
    TDataSetModel* m_schemeModel = nullptr;
    TDataSetModel* m_giftModel = nullptr;
};
