#pragma once
// The two accounts windows, payables ("付款账务", TF_FK) and receivables ("收款账务", TF_SK), on the
// query-window base: one filter set (period, employee, partner with its lookup; customer types on
// the customer side) over four views of core/accounts/PartyAccounts.h:
//
//   0 the statement per partner (应付款统计 / 应收款统计), "显示所有账务" lifting the period, and
//     below it the documents of the current partner under "供货商名称：…  查询时间：…";
//     the customer side also has "显示所有欠款客户" (balance above 0 only);
//   1 the ledger (应付实付款明细账 / 应收实收明细账) with the goods lines of the current document
//     (none for a payment) and its "单据过滤" (所有单据 / one kind); the customer side also has
//     "显示所有欠款单据" (every open document, whatever the period);
//   2 the document list (付款单明细 / 应收单明细);
//   3 the goods movements with the reconciliation tick "对账标记" (written at once).
//
// Keys: F2 付款 / 收款 (its right is checked first, even on an empty view; nothing listed: nothing;
// else the window's payment dialog for the partner of the current row, and the query again when it
// saved), F3 导出, F4 打印, F5 查看单据 (by document or movement kind), Esc 退出. "付款过程" /
// "收款过程" on the ledger opens the payment history of a document (not of a payment).
//
// A window states only its side and how it opens its payment and history dialogs:
//
//     class TF_FK : public TAccountsWindow {
//         TF_FK(QWidget* parent) : TAccountsWindow("F_FK", accounts::Side::Supplier, parent) {}
//         bool OpenPayment(const QString& supplierId) override { ... }
//         std::unique_ptr<TAccountsProcedure> MakeProcedure() override { ... }
//     };

#include "appkit/QueryWindow.h"
#include "core/accounts/PartyAccounts.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;

// The payment history of one document ("付款过程" / "收款过程"): the document's header and the
// payment rows allocated to it; "查看单据" (or a double click) shows the payment row's source.
class TAccountsProcedure : public QDialog {
    Q_OBJECT
public:
    TAccountsProcedure(const QString& formName, accounts::Side side, QWidget* parent = nullptr);

    // The document of the ledger's current row (its columns as the ledger lists them).
    void ShowDocument(TMyADOQuery& ledgerRow);

    void ViewDocumentClick();

    TMyADOQuery Query;
    DataGrid* DBGridEh1 = nullptr;
    QLabel* PartyValue = nullptr;
    QLabel* DateValue = nullptr;
    QLabel* IdValue = nullptr;
    QLabel* RemarkValue = nullptr;
    QLabel* EmployeeValue = nullptr;
    QLabel* DueValue = nullptr;
    QLabel* PaidValue = nullptr;
    QLabel* DiscountValue = nullptr;
    QLabel* OpenValue = nullptr;
    QLabel* DeductedValue = nullptr;

protected:
    void done(int result) override;

private:
    accounts::Side m_side;
    TDataSetModel* m_model = nullptr;
};

class TAccountsWindow : public TQueryWindow {
    Q_OBJECT
public:
    enum { Statement = 0, Ledger = 1, DocumentList = 2, Reconciliation = 3 };

    TAccountsWindow(const QString& formName, accounts::Side side, QWidget* parent = nullptr);

    accounts::Side SideOf() const { return m_side; }

    void PayClick();            // 付款 / 收款 (F2)
    // "单据过滤" of the ledger: 1, 2, 3 one kind; 0 ("所有单据") the unfiltered list again.
    void FilterLedger(int kind);
    int LedgerKind() const { return m_ledgerKind; }
    // "查看应收账明细" / "查看付款单明细": the statement's partner into the partner field, that
    // view shown, the query run.
    void ShowPartyOn(int page);
    void ProcedureClick();      // 付款过程 / 收款过程
    bool ProcedureEnabled();    // a document listed on the ledger (on the supplier side: not a payment)

    // The whole accounts of one partner, as the document windows open the window ("客户账务信息"):
    // the name into the partner field, "显示所有账务" ticked, the query run.
    Q_INVOKABLE void ShowPartyAccounts(const QString& partyName);

    // The partner id of the current row of a view (empty: none).
    QString PartyOfRow(int page);

    QCheckBox* CheckBox1 = nullptr; // 显示所有账务
    QCheckBox* CheckBox2 = nullptr; // 显示所有欠款客户 (customers)
    QCheckBox* CheckBox3 = nullptr; // 显示所有欠款单据 (customers)
    // The documents of the statement's current partner.
    DataGrid* PartyGrid = nullptr;
    TMyADOQuery PartyQuery;
    QLabel* PartyCaption = nullptr;
    // The goods lines of the ledger's current document.
    DataGrid* LinesGrid = nullptr;
    TMyADOQuery LinesQuery;
    QLabel* LinesNumber = nullptr;

protected:
    // The payment dialog for the partner, shown modally; true when it saved a payment.
    virtual bool OpenPayment(const QString& partyId) = 0;
    // The history dialog of the window's side.
    virtual std::unique_ptr<TAccountsProcedure> MakeProcedure() = 0;

    void PreparePage(int page, TMyADOQuery& query) override;
    void LoadPage(int page) override;
    DocumentRef DocumentOfRow(int page) override;
    void PrepareLookup(TMyADOQuery& query, const QString& text) override;
    QString LookupName(TMyADOQuery& lookup) override;
    void AfterViews() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    accounts::AccountsFilter Filter() const;
    void ReloadPartyDocuments();
    void ReloadLines();
    void Reconcile(int sourceRow, bool ticked);
    void LoadCustomerTypes();

    accounts::Side m_side;
    int m_ledgerKind = 0;
    TDataSetModel* m_partyModel = nullptr;
    TDataSetModel* m_linesModel = nullptr;
};
