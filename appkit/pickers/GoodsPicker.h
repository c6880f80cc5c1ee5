#pragma once
// The goods pickers' common window: documents open a picker modally to add lines.
//
// The operator searches the goods (search edit, category panel, "隐藏0库存药品"), opens the line
// dialog on one goods (F8, Enter or a double click in a list, a space in the search edit, Enter with
// exactly one hit), and each confirmed line lands in the basket T_Table1 under the document
// number. "保存" (F5) moves the basket into the document's staged lines T_Table in one transaction
// and closes with OK; "退出" (Esc) asks before it drops a filled basket; the window's close button
// leaves the basket for the next picker of the same document.
//
// Caller protocol:
//     TF_SelectSP1 f(parent);
//     f.setWindowTitle(...); f.SheetId = id; f.WarehouseName = w; f.Tag = 1;
//     f.HideHistoryPages(); f.SetPriceReadOnly(!mayChangePrice); ...
//     f.SpeedButton6Click();                 // the first search
//     GoodsPicking::OpenBasket(*DM->ADOQuery1, id); f.BasketOpened();
//     if (f.exec() == QDialog::Accepted) ... re-read the document's lines ...
//
// The variants (TF_SelectSP, TF_SelectSP1, TF_SelectSPck) give the goods query, the line dialog and
// the price list.

#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/GoodsPicking.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <memory>
#include <optional>

class DataGrid;
class GridFilterRow;
class KeyPreview;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTimer;
class QTreeWidget;
class QWidget;
class TDataSetModel;

// A field of a goods row that the goods query may lack (the partner pages, the return list):
// empty / 0 then.
namespace GoodsField {
QString Text(const TMyADOQuery& goods, const char* field);
Currency Money(const TMyADOQuery& goods, const char* field);
int Int(const TMyADOQuery& goods, const char* field);
} // namespace GoodsField

class TGoodsPicker : public QDialog {
    Q_OBJECT
public:
    ~TGoodsPicker() override;

    // What the count footer of a long list shows until its count, read after the first page, comes.
    static const QString CountingText;

    // Caller inputs.
    QString SheetId;
    QString WarehouseName;
    int Tag = 0;

    // Controls.
    QLineEdit* Edit1;           // search text "药品编码或名称："
    QToolButton* SpeedButton6;  // 查询
    QLineEdit* Edit2;           // category "药品类型："
    QToolButton* SpeedButton2;  // shows the category panel
    QWidget* CategoryPanel;
    QTreeWidget* TreeView1;
    QPushButton* Button3;       // 确定 (category)
    QPushButton* Button4;       // 取消 (category)
    QCheckBox* CheckBox1;       // 隐藏0库存药品
    QTabWidget* PageControl1;   // goods pages
    DataGrid* DBGridEh1;        // 所有药品 (DM.ADOspxx)
    DataGrid* DBGridEh2;        // partner page (own query)
    GridFilterRow* FilterRow1 = nullptr; // the filter rows of the two goods lists (on the rows loaded)
    GridFilterRow* FilterRow2 = nullptr;
    QTabWidget* PageControl2;   // basket and history pages
    DataGrid* DBGridEh3;        // 已选择的药品 (DM.ADOQuery1)
    DataGrid* DBGridEh4;        // the goods' history (DM.ADOQuery2)
    DataGrid* DBGridEh5;        // the partner's history (DM.ADOQuery3)
    QPushButton* PriceButton;   // the basket's price list
    QPushButton* SelectButton;  // 选中(F8)
    QPushButton* SaveButton;    // 保存(F5)
    QPushButton* ExitButton;    // 退出(Esc)
    QLabel* StatusBar1;

    // The search of the active goods list.
    void SpeedButton6Click();
    // Opens the line dialog for the current row of the goods query and stages the line.
    virtual void Select_Spxx(TMyADOQuery& goods) = 0;

    // Call after opening DM.ADOQuery1 / DM.ADOQuery3 (the grids show them).
    void BasketOpened();
    void PartnerHistoryOpened();
    // Fills DM.ADOQuery3 with the partner's earlier goods of movement kind `movementKind` (the
    // supplier's p_S_GHSSP or the customer's p_S_KHSP, by the partner's name) and shows them.
    enum class PartnerSide { Supplier, Customer };
    void OpenPartnerHistory(PartnerSide side, const QString& partnerName, int movementKind);

    // Caller options.
    void ShowPartnerPage(bool shown = true);
    void HideHistoryPages();
    void SetPriceReadOnly(bool readOnly);
    void SetDiscountReadOnly(bool readOnly);
    void RemovePriceListButton();
    void RemoveListColumn(const QString& fieldName);

    bool PriceReadOnly() const { return m_priceReadOnly; }
    bool DiscountReadOnly() const { return m_discountReadOnly; }

    // Commands.
    void SelectClick();  // 选中 (F8): the line dialog on the active list's current row
    void SaveClick();    // 保存 (F5)
    void ExitClick();    // 退出 (Esc)
    void PriceListClick();
    void DeleteLineClick(); // 删除该商品

    // The goods query of the active goods page.
    TMyADOQuery& ActiveGoods();

    struct Options {
        QString formName;
        QString partnerPage;     // "该供货商供过货的药品" / "该客户销售过的药品"
        QString goodsHistory;    // "该药品退货记录" ...
        QString partnerHistory;  // "该供货商退货记录" ...
        QString statusText;
        QString searchHint;
        QString emptyBasketText = QStringLiteral("还没有选择药品，请先选择药品再保存！");
        QString exitQuestion = QStringLiteral("已经选择了商品，是否要退出?");
        bool basketDiscount = false; // the basket shows and edits dzl
        bool hasNewGoods = false;    // F9
        bool listMenuSave = true;    // the goods lists' menu has its own "保    存"
        QString basketBatchCaption = QStringLiteral("生产批号");
    };

protected:
    TGoodsPicker(const Options& options, QWidget* parent);

    // Columns of the goods list "所有药品" and of the partner page; the history grids.
    virtual void AddGoodsColumns(DataGrid* grid, bool partnerPage) = 0;
    virtual void AddHistoryColumns(DataGrid* goodsHistory, DataGrid* partnerHistory) = 0;
    // The list of the page "所有药品"; SearchAllGoods fills DM.ADOspxx with it.
    virtual GoodsPicking::GoodsList ListKind() const = 0;
    virtual void SearchAllGoods(const GoodsPicking::GoodsFilter& filter);
    // Fills the partner query from the filter.
    virtual void SearchPartnerGoods(TMyADOQuery& q, const GoodsPicking::GoodsFilter& filter) = 0;
    // Refreshes the goods history (and stock) for the current goods.
    virtual void GoodsMoved(const QString& pId) = 0;
    // The rows of the price list for a basket line's goods (kind, price).
    virtual QList<QPair<QString, Currency>> PriceListRows(const QString& pId) = 0;
    // How the basket moves into T_Table.
    virtual GoodsPicking::MoveKind MoveKind() const { return GoodsPicking::MoveKind::Lines; }
    // A basket quantity of 0 has a meaning (a count of none: the stocktake); else it is refused.
    virtual bool ZeroQuantityTaken() const { return false; }
    virtual void NewGoods() {}
    // The context menu's "退    出".
    virtual void MenuExit() { ExitClick(); }
    // The context menu's "新    增".
    virtual void MenuNew() { SaveClick(); }

    // Subclass constructors call this after their own set-up: columns, models, tree, layouts.
    void Finish();

    // After a line was staged: re-read the basket and focus the search.
    void LineStaged();
    void FocusSearch();
    GoodsPicking::GoodsFilter Filter() const;
    TMyADOQuery& PartnerQuery() { return *m_partnerQuery; }

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    bool OnKey(QObject* sender, QKeyEvent* event);
    bool SearchEditKey(QKeyEvent* event);
    void CategoryChosen();
    void GoodsRowChanged();
    bool BasketEdited(const QString& field, int sourceRow, const QVariant& value);
    void ReopenBasket(int autoId);
    void CloseQueries();
    void SetBasketColumnEditable(const QString& fieldName, bool editable);
    // A list read page by page shows the totals of the whole list in its footers. The first page
    // shows at once; the footers say "计数中…" until the count, read a moment later (once the rows
    // are on the screen), fills them in. A search before then counts only the newer list.
    void ShowListTotals(bool paged, const GoodsPicking::GoodsFilter& filter);
    void CountListTotals();
    DataGrid* ActiveGoodsGrid() const;
    // The footer columns of the goods list and its filter row, after its columns are set; the
    // sync redoes them when a caller removed a column from the grid itself.
    void GoodsColumnsSet();
    void SyncGoodsColumns();

    // Turning to a goods page whose list was not searched with what the search fields hold now
    // searches it.
    void GoodsPageShown(int page);

    Options m_options;
    std::unique_ptr<TMyADOQuery> m_partnerQuery;
    // What each goods page ("所有药品", the partner's page) was last searched with.
    std::optional<GoodsPicking::GoodsFilter> m_searched[2];
    TDataSetModel* m_goodsModel;
    TDataSetModel* m_partnerModel;
    TDataSetModel* m_basketModel;
    TDataSetModel* m_historyModel;
    TDataSetModel* m_partnerHistoryModel;
    KeyPreview* m_keys;
    QString m_typeFilter;
    bool m_priceReadOnly = false;
    bool m_discountReadOnly = false;
    bool m_priceListRemoved = false;
    bool m_closing = false;
    std::vector<int> m_countColumns; // goods-list columns with a count footer
    std::vector<int> m_sumColumns;   // ... with a sum footer
    bool m_paged = false;
    QTimer* m_countTimer;                    // the footers' count, after the first page
    GoodsPicking::GoodsFilter m_countFilter; // ... of this list
    GoodsPicking::GoodsList m_countList = GoodsPicking::GoodsList::Outgoing;
};
