#pragma once
// The sheet behind every document window, without the window: its number and date, the taken-over
// pending sheet or order, the staged lines in T_Table, the parking, the next sheet, and the rules
// that keep its amounts (due, paid, discount, owed, prepayment deducted) in step.
//
// A window owns one DocumentSheet configured by a SheetKind and calls it for every change; the
// sheet runs the statements (each value a bound parameter) and throws EDatabaseError on any
// failure, which the window shows. A change that writes more than one statement runs in one
// RmoHelper transaction, so a failure leaves the sheet and its lines as they were.
//
//     docs::SheetKind k;  k.prefix = "RK"; k.numberKind = 2; k.sheetKind = 2; k.orderKind = 22;
//     docs::DocumentSheet sheet(k);
//     sheet.Start(QDate::currentDate());        // a reserved number (p_Getid's counter)
//     sheet.OpenLines(*DM->ADORK);              // p_OpenSpxx
//     sheet.ChangeDate(day);                    // new number, the lines follow, one transaction
//     QString parked = sheet.Park(header);      // p_SaveTemp; then NextSheet keeps the number
//
// Numbers: every number comes from a counter that hands it out once (DailyDocumentNumber), so two
// windows never share a number or staged lines. A parked sheet's number was never used by a
// posted document: the next sheet of the same day keeps it. A posted sheet's number is used up.

#include "core/db/Currency.h"
#include "core/docs/Documents.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class TMyADOQuery;

namespace docs {

// ---- Amounts ---------------------------------------------------------------------------------

// The amounts of a sheet's footer. `prepaid` is the prepayment the party holds (P, 0 when none);
// the deduction is on while it is available (the party holds a prepayment) and ticked.
struct SheetAmounts {
    Currency due;        // the line total
    Currency paid;
    Currency discount;
    Currency owed;
    Currency deduction;  // of the prepayment, used on this sheet
    Currency prepaid;
    bool deductionAvailable = false;
    bool deductionTicked = false;
    bool DeductionOn() const { return deductionAvailable && deductionTicked; }
};

// The amount rules. Every change, typed by the operator or set by the program, goes through one
// of the setters, which runs the rule of that change:
//   R1 the due changes: paid := due; with the deduction on the prepayment is used first
//      (paid 0, deduction = the smaller of P and what is left to pay, owed = the rest);
//   R2 the deduction is ticked: deduction := min(P, due - discount), paid := the rest, owed 0;
//      unticked: deduction 0, paid := due - discount;
//   R3 paid or discount changes: with the deduction on, deduction := min(P, due - discount - paid)
//      and owed := what is left; without it owed := due - paid - discount (a discount typed after
//      the paid amount makes the owed amount negative until the paid amount is lowered).
class AmountRules {
public:
    struct Options {
        bool paidFollowsDue = true; // R1 sets the paid amount to the due (else the paid stays)
        bool deduction = true;      // the window has the prepayment deduction
        // A party with a prepayment ticks the deduction (else the operator ticks it).
        bool tickOnPrepayment = true;
    };
    AmountRules() = default;
    explicit AmountRules(Options options) : m_options(options) {}
    virtual ~AmountRules() = default;
    AmountRules(const AmountRules&) = default;
    AmountRules& operator=(const AmountRules&) = default;

    const SheetAmounts& Values() const { return m_v; }

    virtual void SetDue(Currency due);          // R1
    virtual void SetPaid(Currency paid);        // R3
    virtual void SetDiscount(Currency discount); // R3
    virtual void SetDeductionTicked(bool on);   // R2
    // The party was loaded with its balance (> 0 the shop owes it, < 0 it holds a prepayment):
    // with a prepayment the deduction becomes available and is ticked (R2 when that changes the
    // box, unless the options say otherwise), else it is unavailable and 0; then R3.
    virtual void SetPartyBalance(Currency balance);
    // No party: no prepayment, the deduction unticked and unavailable; then R3.
    virtual void ClearParty();

private:
    void R3();
    Options m_options;
    SheetAmounts m_v;
};

// ---- The sheet -------------------------------------------------------------------------------

// What a window's documents are.
struct SheetKind {
    QString prefix;       // "RK"
    int numberKind = 0;   // p_Getid's kind (2 receipts, 3 purchase returns, 4 sales, ...)
    int sheetKind = 0;    // TempSheet.Zt of a parked sheet (2 pending receipt, ...)
    int orderKind = 0;    // TempSheet.Zt of the orders it takes over (22); 0 none
    // A window's own numbering (the day); empty: DailyDocumentNumber(prefix, day, numberKind, ...).
    std::function<QString(const QDate&)> numbering;
    // Prices stay at 0 or above in every edit ("单价不能小于0！"): sheets whose price values stock.
    bool priceNotNegative = false;
};

// The header the window shows, as parked.
// The members after the warehouse may be left out of a brace list: each has its own initializer.
struct SheetHeader {
    QString partyId;
    QString partyName;
    QString warehouse;
    QString employee{};
    QString settlement{};
    QString invoice{};
    QString remark{};
};

// A change of one staged line through the line dialog. Expiry and batch: nullopt keeps the
// line's own (goods without batch management keep what the line has).
struct LineChange {
    Currency dj;
    Currency sl;
    QString bz;
    std::optional<QString> usefulLife{};
    std::optional<QString> ph{};
    // The stock lot chosen in the dialog (t_id and its SC_Date); nullopt (or left out of a brace
    // list) keeps the line's own.
    std::optional<int> lotId{};
    std::optional<QString> scDate{};
};

// One grid cell of a line. Discount is the line's rate dzl (an empty cell is 0).
enum class LineField { Price, Quantity, Remark, Discount };

// The lines of a sheet that carries both directions (an exchange): staged below 0 the goods taken
// back, 0 or more the goods given out.
enum class LineSide { All, TakenBack, GivenOut };

class DocumentSheet {
public:
    explicit DocumentSheet(SheetKind kind);
    DocumentSheet(SheetKind kind, QString userName, QString userCode);

    const SheetKind& Kind() const { return m_kind; }
    const QString& Number() const { return m_number; }
    const QDate& Date() const { return m_date; }
    const QString& UserName() const { return m_user; }

    // The pending sheet / order the lines were taken from (empty: none); both clear when the
    // lines run out (LinesChanged) and on the next sheet.
    const QString& TempId() const { return m_tempId; }
    const QString& OrderId() const { return m_orderId; }
    void SetTempId(const QString& id) { m_tempId = id; }
    void SetOrderId(const QString& id) { m_orderId = id; }
    // The posted document the lines were taken from (a return's receipt or sale); it clears like
    // the pending sheet.
    const QString& SourceId() const { return m_sourceId; }

    // A new sheet of that day with a fresh number. Throws on failure.
    void Start(const QDate& day);
    // Another date: a fresh number of that day, the staged lines move to it; one transaction, so
    // on a failure number, date and lines stay as they were (the error is thrown).
    void ChangeDate(const QDate& day);
    // The sheet goes on under a number of its own (a saved order taken back into its window, with
    // its lines staged under that number already): number and date adopted, the ids cleared.
    void Adopt(const QString& number, const QDate& day);

    // The staged lines with their goods (p_OpenSpxx) into q; zje is ROUND(dj*sl*dzl, 2).
    void OpenLines(TMyADOQuery& q) const;
    // Those of one side, the columns of p_OpenSpxx; the lines taken back with sl and zje as positive
    // numbers.
    void OpenLines(TMyADOQuery& q, LineSide side) const;
    int LineCount() const;
    // The line total (sum of the rounded line amounts).
    Currency LineTotal() const;
    // After the lines were re-read: with none left the taken-over sheet and order are forgotten.
    void LinesChanged(int lineCount);

    // AddLine, ChangeLine and SetLineValue throw EDatabaseError "数量必须大于0！" for a quantity of 0
    // or below, and "单价不能小于0！" for a price below 0 where the kind says so; nothing changes then.
    // A line `takenBack` is staged with its quantity negated; ChangeLine and SetLineValue keep the
    // direction of the line they change (the quantity given is its size).
    void AddLine(const DocLine& line, bool takenBack = false);
    void ChangeLine(int autoId, const LineChange& change);
    // One grid cell: Price (an empty cell is 0), Quantity (above 0, as ChangeLine), Remark.
    void SetLineValue(int autoId, LineField field, const QVariant& value);
    void DeleteLine(int autoId);
    // The whole-sheet discount: every staged line's rate dzl := rate, replacing its own (one
    // statement). A rate below 0 or above 1 throws EDatabaseError (WholeSheetRateRefusal) and
    // changes nothing.
    void SetAllDiscounts(Currency rate);
    // Deletes every staged line (the window closes without saving, or the next sheet starts).
    void DiscardLines();

    // The ticked lines of the operator's working copy of pending sheet `sheetId` replace the
    // staged lines (one transaction); TempId := sheetId.
    void TakeOverSheet(const QString& sheetId);
    // The same from order `orderId`; OrderId := orderId. With `nothingLeftToo`, the ticked lines
    // with nothing left (0) come too, as the order lists them.
    void TakeOverOrder(const QString& orderId, bool nothingLeftToo = false);
    // The ticked lines of the operator's working copy of posted document `docId` replace the
    // staged lines (one transaction): each keeps the movement row it came from as its lot (t_id),
    // takes at most the quantity the document moved, and gets docId + ";" after its remark;
    // SourceId := docId.
    void TakeOverPosted(const QString& docId);

    // Parks the staged lines as a pending sheet of the window's kind (p_SaveTemp) in one
    // transaction: the order the lines came from gives up the quantities taken (it stays open
    // with its rest), the sheet taken over is replaced. Returns the pending sheet's number (the
    // one p_SaveTemp used). A non-empty `useLog` is written as the operation-log row in the same
    // transaction. Nothing changes on a failure (thrown).
    QString Park(const SheetHeader& header, const QDateTime& at = QDateTime(), const QString& useLog = QString());

    // The next sheet: the old lines deleted, date := today, the sheet and order ids cleared. The
    // number is kept when it was not used up (parked or discarded) and the day stays; otherwise a
    // fresh one.
    void NextSheet(const QDate& today, bool numberUsed);

private:
    QString NewNumber(const QDate& day) const;
    SheetKind m_kind;
    QString m_user;
    QString m_userCode;
    QString m_number;
    QDate m_date;
    QString m_tempId;
    QString m_orderId;
    QString m_sourceId;
};

// Why a whole-sheet discount rate is refused ("折扣率不能大于1！", "折扣率不能小于0！"); empty for
// a rate from 0 to 1.
QString WholeSheetRateRefusal(Currency rate);

// ---- Take-over copy (the open-sheet dialog) -------------------------------------------------

// Where a take-over's lines come from.
enum class TakeOverSource {
    PendingSheet,   // TempSheet rows of a pending sheet, quantities as absolute values
    Order,          // TempSheet rows of an order
    WholeOrder,     // TempSheet rows of an order, those with nothing left (0) too
    PostedDocument, // the StockChange rows of a posted document (a return taken from a receipt)
};

// Fills `user`'s working copy T_OpenTempSP with the lines of document `id` (lines with a quantity,
// every one ticked, the quantity to take = the line's quantity); the user's earlier copy goes
// first. One transaction. A posted document's lines keep their movement row's Auto_ID (Lot_ID), a
// pending sheet's lines the lot they were parked with (TempSheet.t_id; none: null).
void PrepareTakeOver(const QString& user, const QString& id, TakeOverSource source);
// The working copy's lines of `id` with their goods: Auto_ID, id, P_ID, P_Name, T_P_Unit, P_Unit,
// T_P_Tm, SL, DJ, dzl, Select_zt, U_Name, t_sl, zje (dj*t_sl*dzl), P_type, SC_Date, ph, P_Address,
// Useful_Life.
void OpenTakeOverLines(TMyADOQuery& q, const QString& user, const QString& id);
// The same for a pending repair order, whose lines are parts and service items: Auto_ID, id, kind
// ("配件" / "维修项目"), WX_ZT, P_ID, P_Name (the goods' or the service item's name), P_Unit, SL,
// DJ, Select_zt, t_sl, zje (a part's dj*t_sl; a service item's labour fee, dj*t_sl once its hours
// are changed), bz. A line whose code names neither is not listed.
void OpenRepairTakeOverLines(TMyADOQuery& q, const QString& user, const QString& id);
// Ticks a line; unticking puts its full quantity back.
void TickTakeOverLine(int autoId, bool ticked);
void TickAllTakeOverLines(const QString& user, const QString& id, bool ticked);
// The quantity to take of a line: 0 (the line is not taken, ticked or not) up to the line's open
// quantity; otherwise EDatabaseError ("数量不能小于0！" / "数量不能大于单据中的数量！") and nothing changes.
void SetTakeOverQuantity(int autoId, Currency quantity);

} // namespace docs
