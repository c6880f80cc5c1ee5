#pragma once
// "条码打印" (object name "F_Set_BarCode"): the label screen. Goods in use with their label counts
// (PartBasic.TM_SL), narrowed by category ("药品类型：", the main window's category tree in a panel),
// by a text ("药品编码或名称：", a literal substring of code, name, short code, pack size (规格) or dosage
// form) and to goods with a count ("只显示有数量的记录"). Counts are set one goods at a time (TF_TM_SL)
// and cleared for one or all goods; "打印条码" asks and prints every listed goods' count through the
// one label routine; "条码设置" opens TF_TM_SetReport. Opened modally, no right tested.
//
// Child names: SearchEdit, Button1 "查询", Edit_Type (the category shown) with SpeedButton_Type,
// CheckBox1, Panel_Tree with RzTreeView1, Button_TreeOk "确定" and Button_TreeCancel "取消"; toolbar
// ToolButton1 "设置数量" .. ToolButton5 "退出" (Esc); the clear menu's actions N_ClearCurrent and
// N_ClearAll.

#include "appkit/ListWindow.h"

class QAction;
class QCheckBox;
class QStandardItemModel;
class QTreeView;

class TF_Set_BarCode : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Set_BarCode(QWidget* parent = nullptr);
    ~TF_Set_BarCode() override;

    QLineEdit* Edit_Type = nullptr;
    QPushButton* SpeedButton_Type = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "只显示有数量的记录"
    QWidget* Panel_Tree = nullptr;
    QTreeView* RzTreeView1 = nullptr;
    QStandardItemModel* TreeModel = nullptr;
    QAction* N_ClearCurrent = nullptr; // "清除当前打印数量"
    QAction* N_ClearAll = nullptr;     // "清除所有打印数量"

    void SetCount();      // "设置数量", double click, Enter
    void ClearCurrent();  // "清除当前打印数量"
    void ClearAll();      // "清除所有打印数量"
    void LabelSettings(); // "条码设置"
    void PrintLabels();   // "打印条码"
    void ShowTree();      // the button of "药品类型："
    void TakeCategory();  // "确定", double click in the tree
    void HideTree();      // "取消"

    // The categories of the query: empty for every category.
    QStringList Categories() const { return m_categories; }

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AddContextActions(QMenu* menu) override;
    void showEvent(QShowEvent* event) override;

private:
    QString CurrentCode() const;
    void Requery(const QString& code);
    QStringList m_categories;
};
