#pragma once
// "药品信息" (object name "F_Part"): the goods catalogue, docked. The category tree on the left (a
// copy of the main window's cached tree; "增加", "修改", "删除" and the tree's menu), the goods of the
// chosen category or of a search on the right, the stock of the current goods per warehouse below
// on request. Adding and editing through the goods editor, deleting (normal and forced), disabling;
// bulk prices and the import through their registered windows; export and print of the list. The
// opener checks right 1 of U_Setup; the commands check rights 2-6.
//
// Child names: ToolButton1 "隐藏类型" (F2) .. ToolButton9 "退出" (Esc) (see the table in the source),
// SearchEdit "请输入药品编码或名称：", Button1 "查询", CheckBox1 "显示禁用药品", DBGridEh1 (goods),
// DBGridEh2 (stock detail), Panel_Tree with RzTreeView1 and Button2 "增加", Button3 "修改", Button4
// "删除"; the grid menu's actions N_Add, N_Edit, N_Delete, N_ForceDelete, N_BulkPrice, N_Export,
// N_Import, N_Print, N_StopUse, N_ShowStock.

#include "appkit/ListWindow.h"
#include "core/dm/DataChange.h"

#include <QPointer>

class CategoryEditing;
class GridFilterRow;
class QAction;
class QCheckBox;
class QStandardItemModel;
class QTreeView;

class TF_Part : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Part(QWidget* parent = nullptr);
    ~TF_Part() override;

    TMyADOQuery ADOSpmx; // the stock of the current goods

    QWidget* Panel_Tree = nullptr;
    QTreeView* RzTreeView1 = nullptr;
    QStandardItemModel* TreeModel = nullptr;
    CategoryEditing* CategoryMenu = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "显示禁用药品"
    DataGrid* DBGridEh2 = nullptr;  // stock detail
    GridFilterRow* FilterRow1 = nullptr; // the filter rows of the goods and the stock detail (on the rows loaded)
    GridFilterRow* FilterRow2 = nullptr;
    QAction *N_Add, *N_Edit, *N_Delete, *N_ForceDelete, *N_BulkPrice, *N_Export, *N_Import, *N_Print, *N_StopUse,
        *N_ShowStock;

    void ToggleTree();   // F2
    void AddGoods();     // F3
    void EditGoods();    // F4
    void DeleteGoods();  // F5
    void ForceDelete();  // "强制删除"
    void BulkPrices();   // F6
    void ExportGoods();  // F7
    void ImportGoods();  // F8
    void ToggleStopUse(); // "禁用药品"
    void ToggleStock();  // "显示库存明细"
    void Search();       // "查询", Enter in the search field
    void ChooseCategory(const QModelIndex& index);

    // The current goods' code; empty when the list is empty.
    QString CurrentCode() const;
    // Runs the last listing again and moves to the code when it is listed.
    void Reopen(const QString& code = {});

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AfterQuery() override;
    void AddContextActions(QMenu* menu) override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowStock();
    void TakeTreeFrom(const QStandardItemModel* from);
    QAction* MenuAction(const char* name, const QString& caption, const char* button);
    QAbstractButton* Button(const char* name) const;
    QString m_categories; // the remembered category list
    QString m_text;
    QPointer<QTreeView> m_mainTree; // the main window's cached tree, when there is one
    // Announces a change of goods (or of the categories) made here; the window's own notices are
    // not read again by it.
    void announce(DataKind kind, const QString& id = {});
    // A notice of another window: the goods read again, the categories from the database.
    void otherChange(DataKind kind);
    bool m_ownChange = false;
};
