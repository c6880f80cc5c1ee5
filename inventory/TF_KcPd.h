#pragma once
// "库存盘点": counts the stock of one warehouse. A count sheet is built from the stock (TF_PdNew)
// or a saved one is opened (TF_OpenPD); counts come from the quick count (search, quantity,
// 确定), the grid's 盘点数量 cell or a spreadsheet (TF_KcPd_in); the sheet is saved to StockPD,
// voided, printed, exported, or posted ("修正库存", inventory/StocktakePosting.h) from the third
// page of the wizard: 1 every line, 2 the uncounted lines, 3 the counted lines with their
// differences and the posting mode.
//
// The lines live in one CountLinesModel; the three grids are views of it, so a count entered on
// any page is the same line everywhere. The window is a work window of its own (TDockForm), not a
// document window: its lines are not staged in T_Table. The second tab lists the posted count rows
// of the past (TF_KcPdHistory).

#include "appkit/WorkWindow.h"
#include "inventory/CountSheet.h"
#include "inventory/StocktakePosting.h"

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TF_KcPdHistory;

class TF_KcPd : public TDockForm {
    Q_OBJECT
public:
    explicit TF_KcPd(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QStackedWidget* Wizard;      // pages 1 to 3 of the counting tab
    QLabel* LabelWare;           // 盘点仓库
    QLabel* LabelDate;           // 盘点日期
    QLabel* LabelNumber;         // 盘点单号
    QComboBox* AdvComboBox1;     // 经办人
    QLineEdit* AdvEdit1;         // 查询条件
    QLineEdit* AdvEdit2;         // 数量
    QPushButton* Button1;        // 确定
    DataGrid* DBGridEh1;         // page 1: every line
    DataGrid* DBGridEh2;         // page 2: the uncounted lines
    DataGrid* DBGridEh3;         // page 3: the counted lines
    QRadioButton* RadioButton1;  // 只修正盘点的商品
    QRadioButton* RadioButton2;  // 未盘商品按0库存修正
    QToolButton* NewButton;      // 新建, with its menu
    QMenu* NewMenu;
    TF_KcPdHistory* History;     // the history tab "历史盘点单"

    inventory::CountLinesModel& Lines() { return m_lines; }
    const inventory::CountHeader& Header() const { return m_header; }

    // The commands of the counting tab.
    void NewSheet();      // 新建 → 带商品盘点单
    void OpenSheet();     // 打开
    void SaveSheet();     // 保存
    void VoidSheet();     // 作废
    void ImportCounts();  // 导入商品
    void PrintPage();     // 打印
    void ExportPage();    // 导出
    void PostSheet();     // 修正库存
    void NextPage();      // 下一步
    void PriorPage();     // 上一步
    void QuickCount();    // 确定 / Enter in the quantity box

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetHeader(const inventory::CountHeader& h);
    void ClearSheet();
    DataGrid* CurrentGrid() const;
    void MoveInSearch(int step);
    bool RefuseWithoutSheet(const QString& noLines, bool focusHandler);

    inventory::CountHeader m_header;
    inventory::CountLinesModel m_lines;
    inventory::CountLinesView* m_all;
    inventory::CountLinesView* m_uncounted;
    inventory::CountLinesView* m_counted;
};
