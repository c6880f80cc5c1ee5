#pragma once
// The customer side of the sales documents (sale, sales return): a document window
// (appkit/DocumentWindow.h) whose party is a customer.
//
// It owns what those windows share:
//   - the customer in the header: LoadCustomer (CustomerBasic by C_ID, or the default customer, mr
//     not 0) with contact, phone, address (AdvEdit15), the balance "客户欠款："/"客户预付：" (C_Money),
//     the customer's default price kind (mrsj) and discount rate (xszk, 1 without a customer), its
//     salesman selected as the employee; the picker "选择客户" (TF_SelectKh) on SpeedButton1 / Enter /
//     Space / double click; the name read again before a save;
//   - the customer's details (RzGroupBox6: its type's name AdvEdit14, remark AdvEdit17, salesman) behind the
//     button "显示详细信息" and its menu "客户详细信息" / "客户账务信息";
//   - the whole-sheet discount: "本单折扣(F3)：" (AdvEdit19, Enter sets every line's rate) and the grid
//     menu's "本单折扣" (TF_bdzk), both only with the window's price right; F3 focuses the rate;
//   - the open-sheet dialog's captions of the customer ("客户名称").
// A subclass fills its Options, adds its grid columns, calls Build(), and states its goods picker
// and its posting.

#include "appkit/DocumentWindow.h"

class QAction;
class QGroupBox;
class QMenu;
class TF_SelectSPck;
class TF_Temp_Sl_1;

// A customer as the sales windows load it.
struct CustomerCard {
    QString id;
    QString name;
    QString linkman;
    QString tel;
    QString address;
    QString remark;
    QString salesman;   // C_Personnel_Name
    QString type;       // the name of its customer type (Customer_Type of C_Type); empty without one
    int priceKind = 0;  // mrsj
    Currency discount = Currency::FromInt(1); // xszk (1 when not set)
    Currency balance;   // C_Money: > 0 owes the shop, < 0 a prepayment
};
// The customer of that C_ID, or the default customer (mr not 0) for an empty id; none: nullopt.
std::optional<CustomerCard> ReadCustomer(const QString& id);
// The customer's name as stored now; nullopt when there is no such customer.
std::optional<QString> StoredCustomerName(const QString& id);
// "选择客户" (TF_SelectKh): the chosen C_ID, empty when called off.
QString PickCustomer(QWidget* parent);
// Fills the sales side's line dialog (TF_Temp_Sl_1) from a goods row (a barcode) or a staged line:
// the goods, the captions of `word` ("销售" -> "销售单价：", "销售数量：", "销售折扣："), the price menu
// (trade prices 1-3 and retail; with `lastSalePrice` also the customer's last price of the goods). True when the goods
// keep lots (batch-managed or with a shelf life, and kept in stock); the caller shows or hides them.
bool FillSaleLineDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, const QString& word, const QString& customerId,
                        bool lastSalePrice);

class TCustomerDocumentWindow : public TDocumentWindow {
    Q_OBJECT
public:
    // The customer (empty: none), its default price kind (0 retail .. 4 last price), its discount
    // rate (1 without customer) and address.
    QString CustomerId() const { return PartyId; }
    int PriceKind = 0;
    Currency Discount = Currency::FromInt(1);
    QString CustomerAddress;

    // The customer of that C_ID, or the default customer (mr not 0) for an empty id; none found
    // clears the customer. The lines stay as they are.
    void LoadCustomer(const QString& id);
    // Sets every line's discount rate to the rate typed in "本单折扣(F3)：" (with the price right).
    void ApplyWholeSheetDiscount();
    // The grid menu's "本单折扣": asks TF_bdzk for the rate and sets it on every line.
    void WholeSheetDiscountClick();
    // The balance shown in the header, signed: > 0 the customer owes the shop, < 0 a prepayment.
    Currency ShownBalance() const;
    // "客户欠款：" + b when b is above 0, else "客户预付：" + (-b), with two decimals.
    static QString BalanceText(Currency b);
    // The customer's C_Money now.
    std::optional<Currency> StoredPartyBalance() const override;

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

    QLineEdit* AdvEdit19 = nullptr;        // 本单折扣(F3)：
    QGroupBox* RzGroupBox6 = nullptr;      // the customer's details
    QLineEdit* CustomerTypeEdit = nullptr; // AdvEdit14 客户类型： (the address is AdvEdit15)
    QLineEdit* AdvEdit17 = nullptr;        // the customer's remark
    QLineEdit* SalesmanEdit = nullptr;     // 业务员：
    QToolButton* DetailsButton = nullptr;  // 显示详细信息
    QMenu* CustomerMenu = nullptr;         // 客户详细信息, 客户账务信息
    QAction* DiscountItem = nullptr;       // the grid menu's 本单折扣

protected:
    // `priceRight`: the right to change the sheet's prices and discounts; `salesmanName`: the
    // object name of the salesman's edit in the details.
    TCustomerDocumentWindow(const QString& formName, const QString& caption, RightId priceRight,
                            const QString& salesmanName, QWidget* parent = nullptr);

    bool MayChangePrices() const;
    void LoadParty(const QString& id) override { LoadCustomer(id); }
    void ChooseParty() override;
    bool CheckSheet() override;
    void PrepareOpenSheet(class TF_OpenTempSheet& dialog) override;
    // After a customer was loaded (or cleared).
    virtual void CustomerLoaded() {}
    void ShowDetails(bool shown);
    // "客户账务信息": behind the right to query the receivables (else the permission box), the
    // receivables window (registered "TF_SK") on the sheet's customer, shown modally and freed when
    // it closes. False when the right is denied, there is no customer or no such window.
    bool ShowCustomerAccounts();

    // The goods picker on the sheet's customer (discount, price kind, prices behind the price right,
    // the basket, the customer's earlier goods of movement kind `historyKind`), before it runs.
    void PrepareGoodsPicker(TF_SelectSPck& picker, const QString& warehouse, int historyKind);

    // The line dialog (barcode and F9) is the same for both sides but for its captions and lots:
    // `LineWord()` ("销售" / "退货") names the price, quantity and discount; batch goods show the
    // lots of ShowLineLots, other goods none.
    virtual QString LineWord() const = 0;
    virtual void ShowLineLots(TF_Temp_Sl_1& dialog, const QString& pId) const = 0;
    // The lots a line dialog shows: the open lots of the goods in a warehouse ("该商品库存情况(w)"),
    // or the goods' sale rows, of every customer and warehouse ("该商品销售情况": goods handed back).
    static void ShowOpenLots(TF_Temp_Sl_1& dialog, const QString& pId, const QString& warehouse);
    static void ShowSoldLots(TF_Temp_Sl_1& dialog, const QString& pId);
    std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods) override;
    bool BarcodeRefused(const TMyADOQuery& goods) const override;
    bool EditLine(const TMyADOQuery& line) override;
    QList<QPair<QString, Currency>> PriceRows(const TMyADOQuery& line) override;

private:
    void PrepareCustomerLineDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, bool lineEdit) const;

    RightId m_priceRight;
};
