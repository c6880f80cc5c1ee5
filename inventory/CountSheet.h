#pragma once
// Stocktaking: the count sheet of one warehouse, headless.
//
// A count sheet is a header (warehouse, date text, number "PD" + stamp, handler) and its count lines.
// A lot line stands for one lot (StockChange.Auto_ID in t_id) of a goods whose lots carry its stock:
// kept by batch, or with a shelf life and costed first in, first out. A goods line stands for the
// whole stock of any other goods (t_id 0), its book figure the goods' Stock row in the warehouse
// whatever its costing method: the lots of goods costed otherwise are not what the stock holds (a
// sale takes none of them). The lines live in CountLinesModel; the wizard pages and the quick-count search
// are views of it (CountLinesView), never copies.
//
// Book quantities: a line takes its book quantity and cost (kcsl, dj) when its count is entered
// (ReadBook), so a sheet counted over days posts the difference against the stock at the moment of
// each count. A reopened sheet reads the book again for every uncounted line (a lot gone or used up
// since reads 0); counted lines keep what they had. A line's cost is what a unit it moves is worth:
// a goods line's the stock cost; a lot line's the lot's price (StockLots::LotPriceSql) for goods
// costed first in, first out, whose lots carry their worth, and the stock cost of the warehouse for
// batch goods costed otherwise, whichever lot is counted.

#include "core/db/Currency.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <optional>

class TMyADOQuery;

namespace inventory {

struct CountLine {
    QString spid;     // P_ID
    QString spmc;     // P_Name
    QString dw;       // P_Unit
    QString lx;       // category name
    Currency kcsl;    // book quantity
    Currency dj;      // unit cost
    Currency kcze;    // never filled
    Currency pdsl;    // counted quantity
    Currency yksl;    // pdsl - kcsl
    Currency ykje;    // yksl × dj
    QString ph;       // batch, empty for a goods line
    bool zt = false;  // counted
    QString jm;       // short code
    QString tm;       // barcode
    QString yxq;      // expiry text, empty for a goods line
    int t_id = 0;     // the lot's StockChange.Auto_ID, 0 for a goods line
    QString sccs;     // producer

    bool IsLotLine() const { return t_id != 0; }
    // yksl and ykje from pdsl, kcsl and dj.
    void Recompute();
};

} // namespace inventory
Q_DECLARE_TYPEINFO(inventory::CountLine, Q_RELOCATABLE_TYPE);
namespace inventory {

struct CountHeader {
    QString W_Name;
    QString date;     // "yyyy-MM-dd" of the build, or the saved Date_Time text
    QString pd_id;    // "PD" + "yyyyMMddhhmmss"
    QString handler;  // 经办人
    bool IsEmpty() const { return W_Name.isEmpty() && date.isEmpty() && pd_id.isEmpty() && handler.isEmpty(); }
};

// The refusal of a count below zero.
QString NegativeCountMessage();

// A counted quantity as the operator typed it (the quick-count box, the grid's 盘点数量): a number
// the count can keep exactly (at most four decimals, up to twelve whole digits; empty is 0), else
// nothing, refused with TypedNumber::InvalidMessage() ("请输入有效的数值！").
std::optional<Currency> CountTyped(const QString& text);
// A quantity as the count box shows it: three decimals, four when the fourth is not 0.
QString CountText(Currency qty);

// Reads the line's book quantity and cost in the warehouse again: a goods line from Stock (0 and
// the old cost when there is no row), a lot line from its lot (T_SL, Cb; 0 and the old cost when
// the lot is gone). Recomputes the difference.
void ReadBook(CountLine& line, const QString& wName);

class CountLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Field { spid, spmc, dw, lx, kcsl, dj, kcze, pdsl, yksl, ykje, ph, zt, jm, tm, yxq, t_id, sccs, FieldCount };
    static QString FieldName(int field);
    static int FieldOf(const QString& name);  // -1 when none

    explicit CountLinesModel(QObject* parent = nullptr);

    void SetWarehouse(const QString& wName) { m_wName = wName; }
    const QString& Warehouse() const { return m_wName; }

    void SetLines(QList<CountLine> lines);
    void Clear() { SetLines({}); }
    const QList<CountLine>& Lines() const { return m_lines; }
    const CountLine& Line(int row) const { return m_lines.at(row); }
    int Count() const { return int(m_lines.size()); }

    // A count entered for a line: the book is read again (ReadBook in Warehouse()), pdsl = qty
    // (it replaces an earlier count), zt set. Returns the refusal (a count below zero) or "".
    // A database error is thrown (EDatabaseError).
    QString SetCount(int row, Currency qty);
    // The first line of the goods (and batch, when batch is given), -1 when none.
    int Find(const QString& code, const std::optional<QString>& batch = std::nullopt) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // pdsl (a count as SetCount), sccs and yxq are editable.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The refusal of the last setData that was refused ("" when it was taken).
    const QString& LastRefusal() const { return m_refusal; }

private:
    QList<CountLine> m_lines;
    QString m_wName;
    QString m_refusal;
};

// A view of the count lines: all lines, the uncounted or the counted ones, narrowed by the
// quick-count search (spid, spmc, tm or ph contains the text, or jm contains it in upper case).
class CountLinesView : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class Show { All, Uncounted, Counted };
    explicit CountLinesView(Show show, QObject* parent = nullptr);
    void SetSearch(const QString& text);
    const QString& Search() const { return m_search; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    Show m_show;
    QString m_search;
};

// ---- Building a sheet.
// The comparison operators of the two filters.
QStringList CountFilterOperators();  // "=", ">", "<", "<>", ">=", "<="

struct CountFilter {
    QString W_Name;
    QString category;                   // Part_Class.Child_Num; "" or "00000001": every goods
    std::optional<QString> quantityOp;  // with quantity: Part_SL (lots T_SL) compared with it
    Currency quantity;
    std::optional<QString> costOp;      // with cost: the line's cost (above) compared with it
    Currency cost;
    bool countAsBook = true;            // pdsl = kcsl, else 0
};

// The root of the category tree: no category filter.
inline const QString kRootCategory = QStringLiteral("00000001");

// The lines of a new sheet: goods lines of the warehouse's Stock rows of goods counted as a whole,
// then lot lines of its lots with T_SL ≠ 0 of goods counted lot by lot (see above); goods
// counted by set (Kc_SP ≠ 0) are left out; goods without a category are counted too. Throws
// EDatabaseError (an operator not in the list included).
QList<CountLine> BuildCountLines(const CountFilter& filter);

// ---- The StockPD store.
// Inserts the StockPD row of one line with that state (0 saved, 1 posted) and Date_Time.
void Save_PD(const CountHeader& header, const CountLine& line, int pdzt, const QString& dateTime);

// Saves the sheet in one transaction: its saved rows (PDZT 0) are replaced by one row per line,
// all with Date_Time = now "yyyy-MM-dd hh:mm". Throws EDatabaseError (rolled back); a sheet whose
// number was posted already is refused.
void SaveCountSheet(const CountHeader& header, const QList<CountLine>& lines, const QDateTime& now = QDateTime());

struct SavedSheet {
    QString pd_id;
    QString Date_Time;
    QString W_Name;
    QString U_Name;
    QString Personnel_Name;
};
struct SavedSheetFilter {
    QString W_Name;  // "" every warehouse
    QString U_Name;  // "" every operator
    std::optional<QDate> from, to;  // both or neither
};
// The saved, still open sheets of the chain, newest first: into a query (the list's grid) or a list.
void OpenCountSheetList(TMyADOQuery& query, const SavedSheetFilter& filter);
SavedSheet SavedSheetAt(const TMyADOQuery& query);  // the query's current row
QList<SavedSheet> ListCountSheets(const SavedSheetFilter& filter);
// Opens a saved sheet: header from the entry, lines from its saved rows (book read again for the
// uncounted ones). Throws EDatabaseError.
QList<CountLine> OpenCountSheet(const SavedSheet& sheet);
// Deletes the saved rows of a sheet (posted rows stay for the history).
void DeleteCountSheet(const QString& pdId);

// The posted count rows for the history: StockPD rows with PDZT ≠ 0 between two days.
QString CountHistorySql();  // parameters :first, :last, :w ("" all), :u ("" all), :chain

} // namespace inventory
