#pragma once
// The base of the order windows (purchase orders, sales orders): a document window with two pages,
// the order sheet being edited and "订单查询", the saved orders with their lines.
//
// The sheet page is the document window's sheet (header, lines, barcode, F8/F9/F10, Esc) with the
// order's own header parts: delivery date (DateTimePicker1), order amount (AdvEdit15, the line
// total) and deposit (AdvEdit5); no invoice and no amounts panel. The save (F5, "保存(F5)") checks
// the save right, lines, party, warehouse, employee and a payment method when there is a deposit,
// then saves the order (docs::SaveOrder), asking first when an order of that number exists, which
// is only the order taken into the sheet: numbers are reserved over all operators, so a new sheet
// never meets another operator's order. Printing after the save, then the next sheet.
//
// The query page: dates (DateTimePicker3, DateTimePicker4) with the period menu "更多查询", the
// party text (AdvEdit17), "show received orders" (CheckBox1), "查询"; the order list (DBGridEh2,
// with a filter row over the orders loaded) and
// the lines of its current order (DBGridEh3); "查看单据" (the order's print), "修改" (the order into
// the sheet), "删除", the hand-over (OrderHandOver, the subclass's), "导出", "打印", "退出".
//
// A subclass adds the columns of the three grids, fills an OrderOptions (the partner table of the
// order list and the print's captions among them), calls BuildOrder(), and states the party
// (LoadParty/ChooseParty), its goods picker and its hand-over.
// Keys other than Esc act only while the sheet page is shown.

#include "appkit/DocumentWindow.h"
#include "appkit/TypedField.h"
#include "core/docs/Orders.h"

#include <QList>

class GridFilterRow;
class QDateEdit;
class QTabWidget;

class TOrderWindow : public TDocumentWindow {
    Q_OBJECT
public:
    struct OrderOptions {
        // kind: orderKind and sheetKind both the order's TempSheet.Zt, the numbering the order
        // series'; parking, amounts and labels are switched off by BuildOrder.
        TDocumentWindow::Options sheet;
        std::optional<RightId> saveRight;    // the save
        std::optional<RightId> editRight;    // "修改" and "删除"
        std::optional<RightId> queryRight;   // every run of the query
        QList<RightId> handOverRights;       // the hand-over, tested in this order
        QString overwriteQuestion = QStringLiteral("该订货单已经存在，请确认要覆盖掉该订货单吗?");
        QString receivedEditText = QStringLiteral("该订单已经入库，不能再修改了！");
        QString detailCaption = QStringLiteral("该单据的订货明细  单据号：");
        QString queryTitle = QStringLiteral("订单查询");
        // The partner table the order list joins, and the print's captions of the partner
        // ("供货商"/"客户"), the warehouse ("收货仓库"/"出货仓库") and the balance ("供货商欠款"/"客户欠款").
        const docs::OrderParty* party = &docs::kSupplierOrders;
        QString printParty = QStringLiteral("供货商");
        QString printWarehouse = QStringLiteral("收货仓库");
        QString printBalance = QStringLiteral("供货商欠款");
        // The order list's caption of SaveZT.
        QString stateCaption = QStringLiteral("入库状态");
        // A click on the received-orders box runs the query at once (else it counts from the next run).
        bool receivedBoxRuns = true;
        // The order list has a context menu repeating the page's commands.
        bool listMenu = true;
    };

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;
    void SaveClick() override;

    // The save after the checks (the overwrite question, the order, its print, the next sheet);
    // true when saved.
    bool SaveOrder();
    void NextSheet(bool numberUsed) override;
    // The order as it would be saved.
    docs::OrderHeader OrderHeaderNow() const;
    Currency Deposit() const;
    // The deposit's reading: empty is none, never below 0.
    static TypedField::Rule DepositRule();

    // ---- The query page -------------------------------------------------------------------------
    void RunQuery();        // 查询
    void ViewClick();       // 查看单据
    void ModifyClick();     // 修改: the current order into the sheet
    void DeleteOrderClick(); // 删除
    void HandOverClick();   // the hand-over
    void QueryExportClick(); // 导出
    void QueryPrintClick(); // 打印
    void ShowQueryPage();
    void ShowSheetPage();
    // The orders listed and the lines of the current one.
    TMyADOQuery& Orders() { return *m_orders; }
    TMyADOQuery& OrderLines() { return *m_orderLines; }
    // The order taken into the sheet by "修改" (empty: none).
    const QString& TakenOrder() const { return m_takenOrder; }

    QDateEdit* DateTimePicker1 = nullptr; // delivery date
    QLineEdit* AdvEdit15 = nullptr;       // order amount
    QLineEdit* AdvEdit5 = nullptr;        // deposit
    QWidget* QueryPage = nullptr;
    QDateEdit* DateTimePicker3 = nullptr; // query from
    QDateEdit* DateTimePicker4 = nullptr; // query to
    QToolButton* SpeedButton9 = nullptr;  // 更多查询 (periods)
    QLineEdit* AdvEdit17 = nullptr;       // party name or phone
    QCheckBox* CheckBox1 = nullptr;       // received orders too
    QPushButton* BitBtn1 = nullptr;       // 查询
    QPushButton* BitBtn2 = nullptr;       // 查看单据
    QPushButton* BitBtn3 = nullptr;       // 修改
    QPushButton* BitBtn4 = nullptr;       // 删除
    QPushButton* BitBtn5 = nullptr;       // the hand-over
    QPushButton* BitBtn6 = nullptr;       // 导出
    QPushButton* BitBtn7 = nullptr;       // 打印
    QPushButton* BitBtn8 = nullptr;       // 退出
    DataGrid* DBGridEh2 = nullptr;        // orders
    GridFilterRow* OrderFilter = nullptr; // the order list's filter row
    DataGrid* DBGridEh3 = nullptr;        // lines of the current order
    QLabel* DetailLabel = nullptr;

protected:
    // captions: the window, the sheet page; the party search caption ("供货商名称或电话："), the
    // received box ("显示已入库订单") and the hand-over button ("订单入库").
    TOrderWindow(const QString& formName, const QString& caption, const QString& sheetCaption,
                 const QString& partySearchCaption, const QString& receivedCaption, const QString& handOverCaption,
                 QWidget* parent = nullptr);
    ~TOrderWindow() override;

    // Call once from the subclass's constructor after the columns of the order's lines (DBGridEh3)
    // were added: it adds those of the sheet (DBGridEh1) and of the order list (DBGridEh2).
    void BuildOrder(const OrderOptions& options);
    const OrderOptions& OrderOpts() const { return m_orderOptions; }

    // ---- Hooks ----------------------------------------------------------------------------------
    // Hands order `id` over to a new document of the subclass's kind; the base checked the rights
    // and that the order is still open, and runs the query again afterwards.
    virtual void OrderHandOver(const QString& id) = 0;
    // The sheet's print values: the base's, the party's card, the warehouse, the amounts, the
    // balance and the payment method.
    QVariantMap PrintValues() const override;
    // The print values of the order of that row of the list (查看单据).
    QVariantMap OrderPrintValues(const TMyADOQuery& order) const;

    void LinesShown() override;
    // An order is never posted.
    bool PostSheet() override { return false; }
    // True while the print after a save is being made (values the sheet print alone shows).
    bool PrintingAfterSave() const { return m_printingAfterSave; }

private:
    void BuildOrderHeader();
    void AddOrderColumns();
    void BuildQueryPage(const QString& partySearchCaption, const QString& receivedCaption,
                        const QString& handOverCaption);
    void PageChanged(int index);
    void CurrentOrderChanged();
    // Selects the text, or nothing when the list lacks it.
    static void SelectOrClear(QComboBox* box, const QString& text);
    bool CurrentOrder() const; // a row is current

    OrderOptions m_orderOptions;
    std::unique_ptr<TMyADOQuery> m_orders;
    std::unique_ptr<TMyADOQuery> m_orderLines;
    TDataSetModel* m_ordersModel = nullptr;
    TDataSetModel* m_linesModel = nullptr;
    QString m_takenOrder;
    bool m_orderBuilt = false;
    bool m_printingAfterSave = false;
};
