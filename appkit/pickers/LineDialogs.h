#pragma once
// The line dialogs of the goods pickers and document windows, and the price list.
//
//   TF_Temp_Sl_1 "药品信息": one outgoing line: price (with a menu of other prices), discount rate,
//                quantity, batch number chosen from the goods' lots (DM.ADOTemp), remark.
//   TF_Temp_Sl   "药品信息": one incoming line: price, quantity, batch number, expiry date, remark.
//   TF_SelectPrice "选择价格": a list of price kinds and prices; the operator picks one row.
//
// The opener fills the labels and values, shows the dialog modally and reads the values back on OK.
// "保存(F5)" (Button1) checks and closes with OK; "退出(Esc)" (Button2) and Esc close with cancel.

#include "core/db/Currency.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <optional>

class DataGrid;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TDataSetModel;
class TMyADOQuery;
namespace docs {
struct DocLine;
struct LineChange;
}

// The shared frame of both line dialogs: the goods group with four caption/value pairs, the price
// with its menu, quantity, batch and remark, and the two buttons.
class TLineDialog : public QDialog {
    Q_OBJECT
public:
    QGroupBox* GroupBox1;
    QLabel* Label5; // values of the four pairs: code, name, pack size (规格), maker
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* PriceLabel;
    QLineEdit* PriceEdit;
    QToolButton* SpeedButton1; // "选择其它价格"
    QMenu* PopupMenu1;
    QLabel* QuantityLabel;
    QLineEdit* QuantityEdit;
    QLabel* BatchLabel;
    QLineEdit* BatchEdit;
    QLabel* RemarkLabel;
    QLineEdit* RemarkEdit;
    QPushButton* Button1; // 保存(F5)
    QPushButton* Button2; // 退出(Esc)

    void SetGoods(const QString& code, const QString& name, const QString& packSize, const QString& maker);
    // One item of the price menu: caption followed by the price ("0.00"); choosing it puts the price in.
    void AddPriceItem(const QString& caption, Currency price);
    void SetPrice(Currency price);
    void SetQuantity(Currency quantity);

    // The typed values, rounded to four decimals (empty or malformed text counts as 0).
    Currency Price() const;
    Currency Quantity() const;
    QString Batch() const;
    QString Remark() const;

protected:
    TLineDialog(const QString& formName, const QString& groupCaption, QWidget* parent);
    // The body below the goods group (the subclass's rows).
    class QGridLayout* Rows;
    class QVBoxLayout* Body;
    void AddButtons();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Enter in a field: true when handled.
    virtual bool EnterIn(QObject* field) = 0;
    // Any other key in a field: true when handled.
    virtual bool KeyIn(QObject*, QKeyEvent*) { return false; }
    virtual void Save() = 0;
    // Moves the focus to the first of the fields that is enabled.
    static void FocusFirstEnabled(std::initializer_list<QWidget*> fields);
    // The quantity check of both dialogs: above 0, or 0 and above where zeroAllowed.
    bool QuantityAccepted(bool zeroAllowed);
};

class TF_Temp_Sl_1 : public TLineDialog {
    Q_OBJECT
public:
    explicit TF_Temp_Sl_1(QWidget* parent = nullptr);
    ~TF_Temp_Sl_1() override;

    QLabel* DiscountLabel;
    QLineEdit* DiscountEdit;
    QWidget* LotPart;       // caption, displays and grid of the lots
    QLabel* LotCaption;
    QLabel* ExpiryLabel;    // "有效期至："
    QLabel* ExpiryValue;    // the current lot's Useful_Life
    QLabel* LotQtyLabel;    // "当前数量："
    QLabel* LotQtyValue;    // the current lot's t_sl
    DataGrid* DBGridEh1;    // the lots (DM.ADOTemp)

    int Tag = 0;                // 4 stocktake, 11 sale with the lot stock check
    int LotAutoId = 0;          // Auto_ID of the current lot
    QString LotProductionDate;  // its SC_Date
    Currency StockQty;          // the goods' stock, set by the opener

    void SetDiscount(Currency rate);
    Currency DiscountRate() const;
    QString ExpiryText() const;

    // After DM.ADOTemp was filled: shows the lot part over it and takes the first lot as current.
    void ShowLots();
    // No lots: the batch edit disabled, the lot part hidden, the dialog shortened.
    void HideLots();
    bool LotsShown() const;
    // With the lots shown: makes the lot lotAutoId current, else the first lot of the batch.
    void SelectLot(int lotAutoId, const QString& batch);
    // With the lots shown: the chosen expiry, batch and lot into a line change.
    void TakeLotInto(docs::LineChange& change) const;
    // A staged line into the dialog: price, quantity, the discount where withDiscount, remark, and its lot
    // (call after the lots were shown or hidden).
    void LoadLine(const TMyADOQuery& line, bool withDiscount);
    // After OK on a staged line: price, quantity, remark and the chosen lot (the line keeps its discount).
    docs::LineChange ChangeOf() const;
    // After OK: the new line the dialog gives for the goods row `goods` (P_ID, P_Unit, P_Tm):
    // price, quantity, discount, remark, batch, and the chosen lot when the lots were shown.
    docs::DocLine LineOf(const TMyADOQuery& goods) const;
    // Runs the dialog over the goods row: the new line after OK, nothing when cancelled.
    std::optional<docs::DocLine> AskLine(const TMyADOQuery& goods);

protected:
    bool EnterIn(QObject* field) override;
    bool KeyIn(QObject* field, QKeyEvent* event) override;
    void Save() override;
    void done(int result) override;

private:
    void LotChanged(int sourceRow);
    void BatchTyped(const QString& text);
    void TakeLot(int sourceRow);
    TDataSetModel* m_lots = nullptr;
    bool m_follow = true; // the current lot fills batch, displays and state
};

class TF_Temp_Sl : public TLineDialog {
    Q_OBJECT
public:
    explicit TF_Temp_Sl(QWidget* parent = nullptr);

    QLabel* ExpiryLabel;        // "有效期至："
    QDateEdit* DateTimePicker1; // expiry date

    // Batch goods: the expiry starts at today + shelf life and batch and expiry are enabled;
    // other goods: today, both disabled.
    void SetBatchGoods(bool batchGoods, int shelfLifeDays);
    QDate Expiry() const;

protected:
    bool EnterIn(QObject* field) override;
    void Save() override;
};

class TF_SelectPrice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectPrice(QWidget* parent = nullptr);

    class QTableWidget* StringGrid1;
    QPushButton* Button1; // 确定
    QPushButton* Button2; // 取消

    // The title row and one row per price kind.
    void SetRows(const QString& kindTitle, const QString& priceTitle, const QList<QPair<QString, Currency>>& rows);
    // The selected price row, 1 for the first price (0 with none).
    int SelectedRow() const;

    // Shows the list; the chosen price, or nullopt on cancel.
    static std::optional<Currency> Choose(const QList<QPair<QString, Currency>>& rows, QWidget* parent = nullptr);

private:
    QList<Currency> m_prices;
};
