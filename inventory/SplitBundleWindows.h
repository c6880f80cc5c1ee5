#pragma once
// "药品拆分" (TF_KC_Cf) and "药品捆绑" (TF_KC_Kb): two docked work windows of one layout.
//
// The upper group picks the lead goods (the split source / the bundle product) with its quantity q
// and its warehouse; the lower group stages the line goods (split results / components) with their
// factors under the window's number, in the warehouse of the lines. The number comes from the
// window's docs::DocumentSheet (p_Getid's counters of the kinds 11 and 13); the lines are staged in
// T_Table under it and shown through p_OpenCFsp (zsl = q × factor). Picking a lead goods replaces
// the lines by its recipe. "拆分(F5)" / "捆绑(F5)" posts (inventory/SplitBundlePosting.h), asking
// the manual cost (TF_Cbj) before the transaction; after the commit the recipe is saved when the
// box is ticked, and the window starts afresh with a new number. Closing the window takes away what
// is staged under its number, as no later window gets that number again.
//
// Each code box finds goods with the find button or Enter: no match keeps the focus there, one
// match is picked at once, more open the group's pick list (Enter or a double click picks, "选中"
// too, "取消" hides it; while it is shown every change of the text refills it).

#include "appkit/WorkWindow.h"
#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/DocumentSheet.h"
#include "inventory/SplitBundleRules.h"

#include <QFrame>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataSetModel;

// A group's pick list: the goods found for the text of its code box.
class TConversionPickList : public QFrame {
    Q_OBJECT
public:
    TConversionPickList(const QString& name, QWidget* parent);
    DataGrid* Grid;
    QPushButton* ChooseButton; // 选中
    QPushButton* CancelButton; // 取消
    TMyADOQuery Data;
    // Fills the list from `proc` (p_SelectCFsp / p_SelectCFsp1) for the warehouse and the text.
    void Fill(const QString& proc, const QString& warehouse, const QString& text);
    const QString& Proc() const { return m_proc; }
    // The current row of Data (false when none).
    bool ToCurrent();

Q_SIGNALS:
    void chosen();

private:
    TDataSetModel* m_model = nullptr;
    QString m_proc;
};

class TConversionWindow : public TDockForm {
    Q_OBJECT
public:
    ~TConversionWindow() override;

    const inventory::RecipeKind Kind;
    // ---- Controls
    QLabel* NumberLabel = nullptr;       // the number, in the heading
    QGroupBox* GroupBox1 = nullptr;      // the lead goods
    QLineEdit* AdvEdit1 = nullptr;       // its code box
    QToolButton* SpeedButton1 = nullptr; // its find button
    QLineEdit* AdvEdit2 = nullptr;       // the quantity q
    QComboBox* AdvComboBox1 = nullptr;   // the lead's warehouse (拆分仓库 / 存放仓库)
    QLabel* NameLabel = nullptr;         // 药品名称
    QLabel* UnitLabel = nullptr;         // 单位
    QLabel* TypeLabel = nullptr;         // 药品规格
    QLabel* StockLabel = nullptr;        // 库存数量
    QLabel* PriceLabel = nullptr;        // 销售单价
    QLabel* AddressLabel = nullptr;      // 生产厂商 (splitting)
    QLabel* BatchLabel = nullptr;        // 批号 (splitting)
    QLabel* ExpiryLabel = nullptr;       // 有效期至 (splitting)
    TConversionPickList* LeadList = nullptr;
    QGroupBox* GroupBox2 = nullptr;      // the line goods
    QLineEdit* AdvEdit3 = nullptr;       // its code box
    QToolButton* SpeedButton2 = nullptr; // its find button
    QComboBox* AdvComboBox2 = nullptr;   // the lines' warehouse (存放仓库 / 捆绑仓库)
    QToolButton* SpeedButton3 = nullptr; // 修改药品
    QToolButton* SpeedButton4 = nullptr; // 删除药品
    DataGrid* DBGridEh1 = nullptr;       // the staged lines
    TConversionPickList* LineList = nullptr;
    QPushButton* Button1 = nullptr;      // 拆分(F5) / 捆绑(F5)
    QPushButton* Button2 = nullptr;      // 退出(Esc)
    QCheckBox* CheckBox2 = nullptr;      // save the recipe after posting

    // ---- State and commands
    docs::DocumentSheet& Sheet() { return m_sheet; }
    const QString& Number() const { return m_sheet.Number(); }
    // The picked lead goods (empty: none).
    const QString& LeadGoods() const { return m_lead; }
    int Quantity() const { return m_quantity; }
    TMyADOQuery& Lines() { return m_lines; }
    int LineCount() const;

    void FindLead();   // the find button / Enter in the lead's code box
    void FindLine();   // the same for the lines
    void PickLead();   // the lead list's current row
    void PickLine();   // the line list's current row
    void EditLineClick();
    void DeleteLineClick();
    void PostClick();  // F5
    // Re-reads the line list (zsl follows q).
    void LoadLines();

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

protected:
    TConversionWindow(inventory::RecipeKind kind, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing: the lines staged under the number go (the number is never handed out again).
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    bool Split() const { return Kind == inventory::RecipeKind::Split; }
    void Find(TConversionPickList* list, QLineEdit* box, const QString& proc, QComboBox* warehouse, bool lead);
    // Leaving the quantity box: the split quantity check; false keeps the focus there.
    bool QuantityLeft();
    bool Refuse(const QString& text, QWidget* focus);
    void ForgetLead();
    void NextSplit();
    QString LeadProc() const;
    QString LineProc() const;

    docs::DocumentSheet m_sheet;
    TMyADOQuery m_lines;
    TDataSetModel* m_linesModel = nullptr;
    QString m_lead;
    Currency m_leadStock;  // the quantity the pick was checked against
    Currency m_leadCost;
    int m_leadLot = 0;
    QString m_leadBatch;
    QString m_leadExpiry;
    int m_quantity = 1;
    bool m_checkingQuantity = false;
};

class TF_KC_Cf : public TConversionWindow {
    Q_OBJECT
public:
    explicit TF_KC_Cf(QWidget* parent = nullptr);
};

class TF_KC_Kb : public TConversionWindow {
    Q_OBJECT
public:
    explicit TF_KC_Kb(QWidget* parent = nullptr);
};
