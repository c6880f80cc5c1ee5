#pragma once
// "打开单据": the open-sheet dialog of the document windows, and its line choice
// "选择要打开的商品信息" (TF_OpenTempSP).
//
// Pages (index, caption, query of the data module): 0 "临时保存单据" pending sheets of SheetType
// (DM->ADOQuery1), 1 "进货单" posted purchase receipts (ADOQuery2), 2 "销售单" posted sales
// (ADOQuery3), 3 "估价单" open quotations (ADOQuery4), 4 "采购订单" and 5 "销售订单" open orders
// (ADOQuery5). Choosing a document ("选中", F3, a double click, Enter in the list) tests the right of
// the page, prepares the operator's working copy (docs::PrepareTakeOver) and shows TF_OpenTempSP,
// where lines are unticked or lowered; its OK closes both with OK. The opener then reads the chosen
// row (ChosenRow) on the page that is active (ChosenPage) and copies the ticked lines itself.
//
//     TF_OpenTempSheet d(this);
//     d.SheetType = 2;
//     d.SetPages({0, 4});
//     d.SpeedButton6Click();
//     if (d.exec() == QDialog::Accepted) ... d.ChosenPage(), d.ChosenRow() ...

#include "core/auth/RightsCatalogue.h"
#include "core/db/Currency.h"

#include <QDialog>
#include <QList>
#include <optional>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TDataSetModel;
class TMyADOQuery;

class TF_OpenTempSheet : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenTempSheet(QWidget* parent = nullptr);
    ~TF_OpenTempSheet() override;

    // 2 purchase receipt, 3 purchase return, 4 sale, 5 sales return, 6 repair order.
    int SheetType = 2;

    QLineEdit* Edit1 = nullptr;       // 单据号
    QLabel* NameLabel = nullptr;      // "供货商："
    QLineEdit* Edit2 = nullptr;       // the name filter
    QLineEdit* Edit3 = nullptr;       // 经办人
    QCheckBox* CheckBox1 = nullptr;   // 查询时间
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;   // 显示已过账单据
    QTabWidget* PageControl1 = nullptr;
    DataGrid* Grids[6] = {};          // the lists of the pages
    QLabel* DetailLabel = nullptr;
    DataGrid* DBGridEh7 = nullptr;    // the lines of the current row (DM->ADOQuery6); a pending repair
                                      // order shows its parts and service items
    QPushButton* SpeedButton6 = nullptr; // 查询(F2)
    QPushButton* SpeedButton1 = nullptr; // 选中(F3)
    QPushButton* SpeedButton2 = nullptr; // 删除(F4)
    QPushButton* SpeedButton3 = nullptr; // 退出(Esc)
    QMenu* ListMenu = nullptr;           // the lists' menu: 选中, 删除

    // The pages shown (the others are hidden); the first of them becomes active.
    void SetPages(const QList<int>& pages);
    // For the customers' sheets: the name filter is labelled "客户名称：" and the pending sheets'
    // partner column is titled "客户名称".
    void ForCustomers();
    bool PageShown(int page) const;

    void SpeedButton6Click(); // query
    void ChooseClick();       // 选中
    void DeleteClick();       // 删除

    // The page the document was chosen on and its row (the dataset's current row).
    int ChosenPage() const { return m_chosenPage; }
    TMyADOQuery& ChosenRow() const;
    QString ChosenId() const { return m_chosenId; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TMyADOQuery& PageQuery(int page) const;
    int ActivePage() const;
    void QueryPage(int page);
    void ShowDetail();
    // The detail grid's columns: a repair order's parts and service items, or goods lines.
    void SetDetailColumns(bool repairLines);
    bool Prepare(int page);
    std::optional<RightId> ChooseRight(int page) const;
    TDataSetModel* m_models[6] = {};
    TDataSetModel* m_detailModel = nullptr;
    bool m_repairDetail = false;
    QList<int> m_pages;
    int m_chosenPage = -1;
    QString m_chosenId;
};

// "选择要打开的商品信息": the working copy of the chosen document's lines (DM->ADOQuery9); ticks and
// the quantities to take (0 leaves a line behind; at most the line's quantity). A pending repair
// order's lines (`repairLines`) show as the repair order lists them: its parts with their price and
// quantity, its service items with their rate, hours and labour fee.
class TF_OpenTempSP : public QDialog {
    Q_OBJECT
public:
    TF_OpenTempSP(const QString& documentId, QWidget* parent = nullptr, bool repairLines = false);

    DataGrid* DBGridEh1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 全部选中
    QPushButton* Button1 = nullptr;  // 确定(F5)
    QPushButton* Button2 = nullptr;  // 取消(Esc)

    void Reopen(int autoId = 0);

private:
    bool Edited(int sourceRow, const QString& field, const QVariant& value);
    QString m_id;
    bool m_repairLines = false;
    TDataSetModel* m_model = nullptr;
};
