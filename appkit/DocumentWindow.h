#pragma once
// The base of every document window (purchase receipt and return, sale, sales return, transfer,
// loss and overflow sheets, ...): a work window (docked, or shown modally by ShowModal) over a
// docs::DocumentSheet (core/docs/DocumentSheet.h).
//
// The base owns
//   - the header: party name (AdvEdit1) with its picker (SpeedButton1; Enter, Space or a double
//     click in the name) and the balance label "我方欠款："/"我方预付：" (BalanceLabel, AdvEdit4);
//     warehouse (AdvComboBox1, the operator's UserWareList, locked while lines exist unless the
//     window says otherwise: Options::warehouseLocked); employee
//     (AdvComboBox2) and settlement account (AdvComboBox3) with their add buttons (SpeedButton7,
//     SpeedButton8: the add dialogs "TF_Set_PersonnelAdd" / "TF_Set_SettlementAdd" opened by name
//     through the registry); date (DateTimePicker2, behind the window's date right); number
//     (AdvEdit6), invoice (AdvEdit7), remark (AdvEdit12), barcode (AdvEdit16). Warehouse, employee
//     and settlement are remembered in "SysSetup.ini" (section = the form's name), and so are the
//     boxes "保存后打印单据" (CheckBox2) and "保存后打印条码" (CheckBox4);
//   - the lines (DBGridEh1 over the window's line dataset, p_OpenSpxx): add (F8, the subclass's
//     picker), barcode entry (p_S_SpTm -> the line dialog -> staged), edit (F9, double click),
//     delete (F10), in-grid edits of price, quantity and remark by Auto_ID, the price chooser on
//     the price column, the price and discount rights; the sheet and order ids clear when the
//     lines run out;
//   - the amounts (AdvEdit8 due, AdvEdit9 paid, AdvEdit10 discount, AdvEdit11 owed, CheckBox3 and
//     AdvEdit13 the prepayment deducted) kept by docs::AmountRules;
//   - the take-over (F4, "打开(F4)": TF_OpenTempSheet, then the copy into the lines);
//   - the save (F5, "保存(F5)"): the window's checks, the question on a negative owed amount,
//     TF_Hint (posting only with the post right), parking (p_SaveTemp, keeping the number it
//     returns) or posting (PostSheet, the subclass's), printing and labels after a posting, and
//     NextSheet;
//   - "打印单据", "单据设置" (the designer), "设置显示列", "导出Excel", "更多查询" (the grid menu
//     under its button), Esc and the close question (refused while lines are unsaved).
//
// Docked centred in a tab, the window takes the whole tab: the lines grid grows with it while the
// header rows and the amounts keep their layout, and the date, number and amount edits never get
// narrower than their values (a tab too small for that scrolls).
//
// A subclass states what differs: it fills an Options, adds its grid columns, calls Build(), and
// overrides the hooks (AddGoods, PostSheet, LoadParty, ...). Keys F2 (barcode), F4, F5, F8, F9,
// F10 and Esc work while the window is active, docked or modal.

#include "appkit/WorkWindow.h"
#include "core/auth/RightsCatalogue.h"
#include "core/db/Currency.h"
#include "core/docs/DocumentSheet.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DataGrid;
struct SheetPrint;
namespace docs {
class DocumentPosting;
}
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TDataSetModel;
class TMyADOQuery;

class TDocumentWindow : public TDockForm {
    Q_OBJECT
public:
    struct Options {
        docs::SheetKind kind;
        // The line dataset of the window, which the window fills; null: a dataset of the window's
        // own, so that two windows of one kind (a docked one and one opened modally) never share it.
        TMyADOQuery* lines = nullptr;

        // Header parts and captions.
        bool party = true;
        QString partyCaption = QStringLiteral("供货商名称：");
        QString debtCaption = QStringLiteral("我方欠款：");    // balance >= 0
        QString prepaidCaption = QStringLiteral("我方预付："); // balance < 0, shown negated
        QString warehouseCaption = QStringLiteral("仓库：");
        // The warehouse cannot change while lines are staged (the lines were taken from its stock),
        // unless none was chosen before them;
        // false: it can be chosen at any time (a window whose lines do not depend on it).
        bool warehouseLocked = true;
        QString employeeCaption = QStringLiteral("经办人：");
        bool settlement = true;
        QString settlementCaption = QStringLiteral("付款方式：");

        // Amounts: captions of due, paid, discount, owed, deduction (empty: no amount panel).
        bool amounts = true;
        QString dueCaption = QStringLiteral("应付金额：");
        QString paidCaption = QStringLiteral("实付金额：");
        QString discountCaption = QStringLiteral("优惠金额：");
        QString owedCaption = QStringLiteral("欠款金额：");
        QString deductionCaption = QStringLiteral("扣除预付款：");
        docs::AmountRules::Options rules;

        // Rights (none: allowed).
        std::optional<RightId> priceRight;    // price edits (grid, dialog, picker basket)
        std::optional<RightId> discountRight; // discount edits
        std::optional<RightId> dateRight;     // the document date
        std::optional<RightId> postRight;     // posting (else parking only)
        std::optional<RightId> openSheetRight; // take a pending sheet over (TF_OpenTempSheet checks it)
        std::optional<RightId> orderRight;     // take an order over
        // A line edit keeps the line's discount: the discount of the line dialog is read-only then
        // (PrepareLineDialog), so that nothing typed there is lost.
        bool keepsLineDiscount = false;

        // Texts.
        QString closeQuestion = QStringLiteral("有商品正在入库是否确认要退出?");
        QString noWarehouseText = QStringLiteral("请选择出货仓库！");
        QString noPartyText = QStringLiteral("请选择供货商！");
        QString noSettlementText = QStringLiteral("请选择付款方式！");
        QString negativeOwedQuestion = QStringLiteral("欠款金额为负数，系统将自动保存成预付款，是否确定继续?");
        // A return refuses an owed amount below 0 instead of asking (its refund is what it owes).
        bool refusesNegativeOwed = false;
        QString partySetupKey = QStringLiteral("GHS"); // the last party saved, in the form's section
        // The keys of the remembered employee and settlement account in the form's section.
        QString employeeKey = QStringLiteral("AdvComboBox2");
        QString settlementKey = QStringLiteral("AdvComboBox3");
        // The save prompt shows the window's own amount captions (else the prompt's "本单应付金额：" ...).
        bool hintCaptions = false;

        // Printing: the document kind (DocPrefix) and the sheet report's name ("rkd").
        QString printKind;
        QString sheetReport;
        // The print after a posting goes straight to the printer (no preview); a failing print
        // leaves the posting as it is. With printDialog it goes through the print dialog, where
        // the operator chooses the printer or a PDF file.
        bool printDirect = false;
        bool printDialog = false;
        bool labels = true; // "保存后打印条码"

        // false: a sheet that is never parked (stock sheets): F5 posts at once after the checks,
        // without the save prompt, and F4 with "打开(F4)" is gone. The post right, when set, is
        // then checked with its message.
        bool parking = true;
        // The open dialog's page of posted documents the window takes lines back from (1 purchase
        // receipts, 2 sales); -1: none. See TakeOverPosted.
        int postedPage = -1;
    };

    ~TDocumentWindow() override;

    // Shows the window as a modal window of its own; returns when it closes.
    void ShowModal();

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

    // ---- Commands (the buttons and keys run these) ---------------------------------------------
    virtual void SaveClick(); // F5 (an order window saves an order instead)
    void OpenClick();        // F4
    void AddClick();         // F8
    void EditClick();        // F9
    void DeleteClick();      // F10
    void PrintClick();       // 打印单据
    void DesignClick();      // 单据设置 (behind the report-design right)
    void ExportClick();      // 导出Excel
    void ColumnsClick();     // 设置显示列
    void PriceChooserClick(); // the price column's button
    void ChoosePartyClick(); // SpeedButton1

    // ---- The sheet ----------------------------------------------------------------------------
    docs::DocumentSheet& Sheet() { return *m_sheet; }
    const docs::DocumentSheet& Sheet() const { return *m_sheet; }
    const docs::SheetAmounts& Amounts() const { return m_rules->Values(); }
    // Re-reads the lines (OpenPJ) and keeps the cursor on the line with that Auto_ID (0: the
    // first; -1: the last).
    void OpenLines(int autoId = 0);
    int LineCount() const;
    // The Auto_ID of the current line (0 when none).
    int CurrentLineId() const;
    // Parks the sheet (SaveTemp...): true when parked; the window then holds the next sheet.
    bool SaveTemp();
    // Takes order `orderId` over without the open-sheet dialog, every open line with its whole open
    // quantity (the order window turning an order into this document; a received order too, which
    // brings what is left of it): header from the order, the lines in one transaction, the order's
    // deposit as the paid amount. False when there is no such order of the window's kind or the copy
    // failed (the operator has been told; nothing changed then). With `nothingLeftToo` the lines
    // with nothing left come too, with 0, for the operator to type what arrived or delete them.
    bool TakeOverOrder(const QString& orderId, bool nothingLeftToo = false);
    // Starts the next sheet (NextSheet); a subclass that keeps more of a sheet resets it too.
    virtual void NextSheet(bool numberUsed);
    // The header as it would be parked.
    docs::SheetHeader Header() const;
    // Selects the text in the box when it is in the list (else nothing changes).
    static void SelectText(QComboBox* box, const QString& text);

    // ---- Amounts as the program sets them (the same rules run as when typed) ----------------
    void SetPaid(Currency paid);
    void SetDiscount(Currency discount);
    // Ticks or unticks "扣除预付款：" (it counts only while the party holds a prepayment).
    void SetDeductionTicked(bool on);
    // Shows the party's balance (>= 0: debt caption, < 0: prepaid caption with the value negated)
    // and runs the rules; nullopt: no party.
    void ShowPartyBalance(std::optional<Currency> balance);

    // ---- Controls ----------------------------------------------------------------------------
    QLineEdit* AdvEdit1 = nullptr;  // party name
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* AdvEdit3 = nullptr;  // contact
    QLineEdit* AdvEdit2 = nullptr;  // phone
    QLineEdit* AdvEdit14 = nullptr; // address
    QLabel* BalanceLabel = nullptr;
    QLineEdit* AdvEdit4 = nullptr;  // balance
    QComboBox* AdvComboBox1 = nullptr; // warehouse
    QComboBox* AdvComboBox2 = nullptr; // employee
    QToolButton* SpeedButton7 = nullptr;
    QComboBox* AdvComboBox3 = nullptr; // settlement
    QToolButton* SpeedButton8 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLineEdit* AdvEdit6 = nullptr;  // number
    QLineEdit* AdvEdit7 = nullptr;  // invoice
    QLineEdit* AdvEdit12 = nullptr; // remark
    QLineEdit* AdvEdit16 = nullptr; // barcode
    DataGrid* DBGridEh1 = nullptr;
    QLineEdit* AdvEdit8 = nullptr;  // due
    QLineEdit* AdvEdit9 = nullptr;  // paid
    QLineEdit* AdvEdit10 = nullptr; // discount
    QLineEdit* AdvEdit11 = nullptr; // owed
    QCheckBox* CheckBox3 = nullptr; // deduct the prepayment
    QLineEdit* AdvEdit13 = nullptr; // deduction
    QCheckBox* CheckBox2 = nullptr; // 保存后打印单据
    QCheckBox* CheckBox4 = nullptr; // 保存后打印条码
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button3 = nullptr; // 打开(F4)
    QPushButton* Button2 = nullptr; // 退出(Esc)
    QToolButton* SpeedButton2 = nullptr; // 添加药品(F8)
    QToolButton* SpeedButton3 = nullptr; // 修改药品(F9)
    QToolButton* SpeedButton4 = nullptr; // 删除药品(F10)
    QToolButton* SpeedButton5 = nullptr; // 打印单据
    QToolButton* SpeedButton6 = nullptr; // 单据设置 (hidden)
    QToolButton* SpeedButton17 = nullptr; // 更多查询
    QMenu* GridMenu = nullptr;
    // Set only for a window with pages.
    class QTabWidget* PageControl1 = nullptr;
    QWidget* SheetPage = nullptr;

protected:
    TDocumentWindow(const QString& formName, const QString& caption, QWidget* parent = nullptr);
    // With pages: the sheet is the first page (SheetPage) of PageControl1, captioned `sheetCaption`;
    // the subclass adds its other pages.
    TDocumentWindow(const QString& formName, const QString& caption, const QString& sheetCaption,
                    QWidget* parent = nullptr);

    // Builds the window from the options: call once from the subclass's constructor after the
    // grid's columns were added (DBGridEh1 exists from the base's constructor on). Reads the
    // settings, fills the lists, loads the default party, numbers the sheet and reads the lines.
    void Build(const Options& options);
    const Options& Opts() const { return m_options; }
    // The footer follows these rules instead of the window's own (call before Build; not owned).
    void UseAmountRules(docs::AmountRules& rules) { m_rules = &rules; }

    // ---- Hooks --------------------------------------------------------------------------------
    // F8: the subclass's goods picker; the base re-reads the lines afterwards.
    virtual void AddGoods() = 0;
    // Posts the sheet (header from the window, lines from the sheet). True when posted: the base
    // then prints, offers labels and starts the next sheet with a new number. False: nothing was
    // posted (the subclass has told the operator), the sheet stays.
    virtual bool PostSheet() = 0;
    // For PostSheet: runs the posting with the manual costs (TF_Cbj) asked before its transaction,
    // the hourglass while it posts, and its refusal told (an empty refusal: the operator said No to
    // a question, nothing more to tell). True when posted.
    bool RunPosting(docs::DocumentPosting& posting);
    // A Yes/No question of a posting ("系统提示"), asked with the normal cursor.
    bool AskDuringPosting(const QString& text);
    // Loads the party (empty id: the default party) into the header; the base's version reads
    // nothing and clears the party.
    virtual void LoadParty(const QString& id);
    // The party picker; the base does nothing.
    virtual void ChooseParty() {}
    // A line from the goods row p_S_SpTm found for a barcode (the line dialog); nullopt: none.
    virtual std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods);
    // Goods a barcode may not add (the base: goods that keep no stock, Kc_SP = 1).
    virtual bool BarcodeRefused(const TMyADOQuery& goods) const;
    // Before a barcode typed into `edit` is looked up: false stops it (the window has told the
    // operator). The base lets every barcode through.
    virtual bool BarcodeMayStart(QLineEdit* edit) { Q_UNUSED(edit); return true; }
    // F9: changes the current line through the line dialog; the base uses the purchase-side
    // dialog (price, quantity, batch and expiry of batch goods, remark). True when changed.
    virtual bool EditLine(const TMyADOQuery& line);
    // The rows of the price chooser of a line (caption, price); empty: no chooser.
    virtual QList<QPair<QString, Currency>> PriceRows(const TMyADOQuery& line);
    // Checks before the save prompt beyond the base's (lines, party, warehouse, employee,
    // settlement); false stops the save (the subclass has told the operator).
    virtual bool CheckSheet() { return true; }
    // After a pending sheet was taken over (the current row of DM->ADOQuery1) or an order (of
    // DM->ADOQuery5): the header from it. The base loads party, warehouse, employee, invoice,
    // remark (and for an order settlement and the deposit as paid).
    virtual void SheetTakenOver(const TMyADOQuery& sheet);
    virtual void OrderTakenOver(const TMyADOQuery& order);
    // A posted document `id` (its row `doc` on the open dialog's posted page) was chosen: the base
    // copies the ticked lines with their lots (DocumentSheet::TakeOverPosted) and dates the sheet
    // today; where the lines hold to the warehouse (Options::warehouseLocked) it refuses a document
    // of a warehouse the operator does not work in and selects the document's warehouse. False: nothing was taken (the operator was told). A subclass adds the
    // header it takes from the document.
    virtual bool TakeOverPosted(const TMyADOQuery& doc, const QString& id);
    // The open-sheet dialog before its first query (captions of the window's party, ...).
    virtual void PrepareOpenSheet(class TF_OpenTempSheet& dialog) { Q_UNUSED(dialog); }
    // The warehouses changed (the data-change notice of warehouses or operators; UserWareList holds
    // the operator's warehouses now): the base refills the warehouse box, keeping the chosen one (or
    // its new name), also while the box is locked by the lines. A window with boxes of its own
    // refills them too.
    virtual void WarehousesChanged();
    // The operation-log row a parking writes with the sheet; empty (the base): none.
    virtual QString ParkLogText() const { return QString(); }
    // The sheet print's header values (the sheet report's variables).
    virtual QVariantMap PrintValues() const;
    // The party's balance after this sheet as the sheet's print shows it, read when it prints
    // (another tab may have moved it since the header showed it): once the sheet is posted, the
    // books' balance (StoredPartyBalance), which holds it; before, the books' balance moved by what
    // the sheet leaves, `sheetEffect`. Without a stored balance: `shown` (the header's, signed)
    // moved by the sheet.
    Currency PrintedBalance(Currency shown, Currency sheetEffect) const;
    // The party's balance as the books hold it now, signed as the header shows it; nullopt: no party.
    virtual std::optional<Currency> StoredPartyBalance() const { return std::nullopt; }
    // Label lines of the posted sheet (the base: one label per whole unit of each line).
    virtual void PrintLabelsAfterPost(const QString& postedId);
    // After a posting and its print, before the next sheet starts: the header and the lines on the
    // screen are still the posted sheet's (a message to the customer, ...). Must not throw.
    virtual void SheetPosted(const QString& postedId) { Q_UNUSED(postedId); }
    // After the lines were re-read and the amounts follow them (Amounts().due is the line total).
    virtual void LinesShown() {}
    // Reads the window's lines into its line dataset (the base: every staged line, p_OpenSpxx).
    virtual void ReadLines(TMyADOQuery& q);
    // After the lines were read: the footer's rules learn what the lines are worth (the base: the
    // due is the line total).
    virtual void LinesTotalled();
    // The sum of a line dataset's zje.
    static Currency LineTotal(const TMyADOQuery& q);
    // The sheet print before it goes out (more rows, ...).
    virtual void PrepareSheetPrint(SheetPrint& print) const { Q_UNUSED(print); }

    // The commands on a line grid of the window over its dataset (the base's grid is DBGridEh1 over
    // Lines(); a window with a second grid runs them on that one): the line dialog (F9), the
    // deletion after the question (F10), one cell typed, the price chooser; the Auto_ID of the
    // grid's current line (0: none).
    void EditLineOf(DataGrid* grid, TMyADOQuery& q);
    void DeleteLineOf(DataGrid* grid, TMyADOQuery& q);
    bool EditCell(DataGrid* grid, TMyADOQuery& q, int sourceRow, const QString& field, const QVariant& value);
    void ChoosePriceOf(DataGrid* grid, TMyADOQuery& q);
    static int CurrentLineIdOf(const DataGrid* grid, const TMyADOQuery& q);
    // A barcode typed into `edit` (Enter): the goods, the line dialog, the line staged (taken back:
    // with its quantity negated).
    void EnterBarcode(QLineEdit* edit, bool takenBack);
    // After a posting: the print, the labels, SheetPosted and the next sheet.
    void FinishPosting(const QString& posted);

    // The rights and rules of the window on an outgoing line dialog: the price editable with the
    // price right, the discount read-only without the discount right or where a line edit keeps
    // the discount.
    void PrepareLineDialog(class TF_Temp_Sl_1& dialog, bool lineEdit) const;
    // The change of a line dialog onto the staged line `line` (its Auto_ID); a refusal is shown and
    // answers false.
    bool ChangeStagedLine(const TMyADOQuery& line, const docs::LineChange& c);

    // The window's line dataset (p_OpenSpxx of the number).
    TMyADOQuery& Lines() const { return *m_options.lines; }

    // The party shown (empty: none).
    QString PartyId;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;
    // Shown inside a dialog of its own (an opener's modal frame): closing the window ends the
    // dialog, and closing the dialog asks the window first.
    void showEvent(QShowEvent* event) override;

    QVBoxLayout* MainLayout = nullptr;
    QGridLayout* HeaderGrid = nullptr;

private:
    void BuildParts();
    void BuildHeader();
    void BuildLines();
    void BuildFooter();
    void FillLists();
    void Remember(const QString& key, const QString& value);
    // The date, number and amount edits never narrower than their values (at the first show).
    void KeepValuesWhole();
    // Docked in a tab of its own size: takes the whole tab instead.
    void FillTab();
    void LinesRead();
    void ShowAmounts();
    void BarcodeEntered();
    void DateChanged(const QDate& day);
    bool GridEdited(int sourceRow, const QString& field, const QVariant& value);
    void AddEmployee();
    void AddSettlement();
    void AmountTyped(QLineEdit* edit);
    bool RunSave();
    // The order of that row (its header fields and yfje) becomes the sheet's; its lines are in the
    // operator's take-over copy already.
    bool TakeOrder(const TMyADOQuery& order, const QString& orderId, bool nothingLeftToo = false);

    Options m_options;
    std::unique_ptr<docs::DocumentSheet> m_sheet;
    std::unique_ptr<TMyADOQuery> m_ownLines;
    docs::AmountRules m_ownRules;
    docs::AmountRules* m_rules = &m_ownRules;
    TDataSetModel* m_model = nullptr;
    bool m_built = false;
    bool m_showing = false; // amounts being shown: typed-change handlers stay quiet
    bool m_printingPosted = false;
    bool m_modal = false;
    bool m_valuesKeptWhole = false;
    class QEventLoop* m_loop = nullptr;
    class QDialog* m_frame = nullptr;
};
