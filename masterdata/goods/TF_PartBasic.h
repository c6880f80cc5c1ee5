#pragma once
// The goods editor "添加药品信息" / "修改药品信息" (modal, object name "F_PartBasic").
//
// Openers create it, copy their category tree into it (SetCategoryTree; without a copy it loads
// Part_Class itself), prepare the mode and call exec(); Accepted means at least one goods was
// saved (LastCode() is the code last saved).
//   new goods from the goods list: as created (Tag 0);
//   new goods from the incoming picker: PrepareForPicker() (Tag 1, "保存后继续添加" hidden, one save);
//   edit: PrepareEdit(record, category name) (code read-only, no opening stock, one save).
// The window's options "保存后继续添加" (CheckBox3) and "保存后打印条码" (CheckBox4) are kept in
// "SysSetup.ini", section F_PartBasic.
//
// Child names (for openers and tests): Edit_P_ID, Edit_P_Name, Edit_Category (+ Button_Category
// and the category panel Panel_Category with TreeView_Category, Button_PanelOk, Button_PanelCancel,
// Button_PanelEdit), ComboBox_P_Type, ComboBox_P_Brand, ComboBox_P_Unit, ComboBox_P_A_Unit,
// Edit_P_NameShort, Edit_TY_Name, Edit_P_Tm, ComboBox_P_Costing, Edit_P_Pzyh, ComboBox_ShelfUnit,
// Edit_ShelfNumber, Label_ShelfUnit, Edit_P_StockUp, Edit_P_StockDown, Edit_P_Address, Edit_P_BZ,
// CheckBox_StopUse, RadioButton_Batch/RadioButton_NoBatch, RadioButton_Stock/RadioButton_NoStock,
// PageControl1 with the price edits Edit_<column>, the commission radios RadioButton_Tc0..3 with
// Edit_Tc1..3 and CheckBox_CategoryTc, the split-unit edits Edit_P_Tm1, Edit_Unit_Connec,
// Edit_P_A_RetailPrice, Edit_P_A_Member_Price; GroupBox_Stock with Edit_OpeningQty, Edit_Cost,
// ComboBox_Warehouse, Button_Warehouse; Button_Save "保存(F5)", Button_Exit "退出(Esc)".

#include "core/db/Currency.h"
#include "masterdata/goods/GoodsRecord.h"

#include <QDialog>
#include <functional>

class CategoryEditing;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class TF_Unit;

class TF_PartBasic : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TF_PartBasic(QWidget* parent = nullptr);
    ~TF_PartBasic() override;

    int Tag() const { return m_tag; }
    // 1: opened by the incoming picker (one save; "保存后继续添加" hidden).
    void SetTag(int tag);
    void PrepareForPicker() { SetTag(1); }
    // Edit mode for the goods; categoryName is shown in "药品类型：".
    void PrepareEdit(const Goods::GoodsRecord& goods, const QString& categoryName);
    bool EditMode() const { return m_edit; }

    // Replaces the editor's category tree by a copy of the opener's.
    void SetCategoryTree(const QStandardItemModel* from);
    QStandardItemModel* CategoryModel() const { return m_treeModel; }
    // The code of the goods saved last (empty before a save).
    QString LastCode() const { return m_lastCode; }
    // Run after each save while the editor stays open for the next goods (the goods list re-opens
    // its query).
    std::function<void()> AfterContinue;
    // "保存后打印条码": asks for the number of labels (TF_TM_Yn) and previews that many labels of the
    // goods through the print dispatch. Nothing when the operator cancels.
    void PrintGoodsBarcode(const QString& code);
    // The warehouse dialog (class "TF_Set_Ware_Add", opened by name) in add mode; gives the new
    // warehouse's name (empty when cancelled). "..." beside the warehouse list is disabled while
    // the dialog is not registered.
    QString OpenWarehouseDialog();

    // The record as the form holds it.
    Goods::GoodsRecord Record() const;

    // Basic group.
    QLineEdit *Edit_P_ID, *Edit_P_Name, *Edit_Category, *Edit_P_NameShort, *Edit_TY_Name, *Edit_P_Tm, *Edit_P_Pzyh,
        *Edit_ShelfNumber, *Edit_P_StockUp, *Edit_P_StockDown, *Edit_P_Address, *Edit_P_BZ;
    QComboBox *ComboBox_P_Type, *ComboBox_P_Brand, *ComboBox_P_Unit, *ComboBox_P_Costing, *ComboBox_ShelfUnit;
    QLabel* Label_ShelfUnit;
    QCheckBox* CheckBox_StopUse;
    QRadioButton *RadioButton_Batch, *RadioButton_NoBatch, *RadioButton_Stock, *RadioButton_NoStock;
    QPushButton *Button_Category, *Button_Type, *Button_Brand, *Button_Unit;
    // Tabs.
    QTabWidget* PageControl1;
    QLineEdit *Edit_P_PurchasePrice1, *Edit_P_PurchasePrice2, *Edit_P_PurchasePrice3, *Edit_P_TradePrice1,
        *Edit_P_TradePrice2, *Edit_P_TradePrice3, *Edit_P_RetailPrice, *Edit_P_MinimumPrice, *Edit_P_Member_Price;
    QRadioButton *RadioButton_Tc0, *RadioButton_Tc1, *RadioButton_Tc2, *RadioButton_Tc3;
    QLineEdit *Edit_Tc1, *Edit_Tc2, *Edit_Tc3;
    QCheckBox* CheckBox_CategoryTc;
    QComboBox* ComboBox_P_A_Unit;
    QLineEdit *Edit_P_Tm1, *Edit_Unit_Connec, *Edit_P_A_RetailPrice, *Edit_P_A_Member_Price;
    // Opening stock.
    QGroupBox* GroupBox_Stock;
    QLineEdit *Edit_OpeningQty, *Edit_Cost;
    QComboBox* ComboBox_Warehouse;
    QPushButton* Button_Warehouse;
    // Buttons and options.
    QPushButton *Button_Save, *Button_Exit;
    QCheckBox *CheckBox3, *CheckBox4;
    // Category panel.
    QFrame* Panel_Category;
    QTreeView* TreeView_Category;
    QPushButton *Button_PanelOk, *Button_PanelCancel, *Button_PanelEdit;
    CategoryEditing* CategoryMenu;

    void Button_SaveClick();
    void ShowCategoryPanel();
    void TakeCategory(); // "确定": the selected node
    void OpenUnitEditor(int page);
    void Button_WarehouseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void LoadLists();
    void ApplyShelfUnit();
    void ApplyCommission();
    void ApplyStockKind();
    void UpdateCategoryTcCaption();
    void PrepareNext();
    void FocusField(Goods::GoodsField field);
    void MoveOn(QWidget* from);
    bool AskLotDates(Goods::OpeningLot& lot, const Goods::GoodsRecord& g);
    QString m_categoryCode;
    QString m_lastCode;
    QStandardItemModel* m_treeModel;
    int m_tag = 0;
    bool m_edit = false;
    bool m_saved = false;
    QList<QWidget*> m_enterOrder;
    friend class TF_Unit;
};
