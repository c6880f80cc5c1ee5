#pragma once
// Posting a repair order: the header goes to PJ_CK as kind 4 (p_SaveCK: the customer's balance
// rises by what is owed, the money received is booked in KhFk), every part line leaves the
// warehouse's stock and takes its quantity from the lots its goods keeps, as a sale does (in base
// units, Unit_SL written; a line in the split-off unit moves the stock row on the grid of its
// split-off units, so a box taken piece by piece ends at exactly 0), and every line becomes one StockChange row of kind 6: "维修销售" for a
// part, "维修项目" for a service with its fee, mechanic and the item's commission. The pending
// repair order of the same number is done. No operation-log row is written. All of it commits
// together or not at all; on a failure the staged lines stay.
//
// Headless: the window hands over its header, answers the questions of the checks (asked before
// the transaction), then calls Post(). A Refused outcome with an empty message means the operator
// said No to a question.
//
// Statements: the lines (parts, services, and each part's stock row for the checks) are read in one
// statement; inside the transaction the stock rows of the part goods are read and locked in one
// statement in goods order, the lines move them in memory (a part without a stock row makes its row
// at once, a part costed first in, first out or batch-managed takes its lots as it goes), and with the
// header the changed stock rows are written in one statement and every ledger row in one more.
//
// The checks before the posting count part lines only (a service moves no stock, even when its
// code equals a goods code): the shortage list (goods whose stock row in the warehouse holds less
// than the order takes; goods without a stock row there are not listed) refuses the posting while
// negative stock is not allowed, and is asked about while the shortage warning is on; parts below
// their minimum price are asked about while that warning is on.

#include "core/docs/DocumentPosting.h"
#include "repair/RepairOrder.h"

#include <QHash>
#include <functional>

namespace repair {

struct RepairSettings {
    bool allowNegativeStock = false;
    bool warnStockShortage = false;
    bool warnBelowMinimumPrice = false;
    static RepairSettings Current();
};

// Asks a Yes/No question ("系统提示", No preselected); true for Yes.
using RepairQuestion = std::function<bool(const QString& text)>;

inline const QString kPartShortageRefused = QStringLiteral("下列配件库存数量小于销售数量。\r");
inline const QString kPartShortageQuestion = QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？\r");
inline const QString kPartBelowMinimumQuestion = QStringLiteral("下列配件销售价低于最低售价，请确认是否继续过账？\r");

// The "sm" text of the header: "维修销售:[account]收款于[customer]received元".
QString RepairPaymentText(const RepairOrderHeader& h);

class RepairPosting : public docs::DocumentPosting {
public:
    RepairPosting(RepairOrderHeader header, RepairSettings settings, RepairQuestion ask);

    const RepairOrderHeader& Header() const { return m_h; }
    // The cost of sales written (Σ cost × quantity of the part lines), after a posting.
    Currency CostOfSales() const { return m_costOfSales; }

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;

private:
    struct Extra {
        bool service = false;
        bool keptInStock = true;
        Currency minimumPrice;
        Currency fee;       // ze
        QString mechanic;   // Personnel_Name
        Currency commission; // R_FetchMoney
        // The goods' stock row in the warehouse as the lines were read (for the shortage list).
        bool stockRow = false;
        Currency stockHeld;
    };
    // A goods' stock row in the warehouse inside the transaction: read and locked once for all the
    // part lines, moved by them in memory, written back in one statement with the header.
    struct HeldStock {
        bool exists = false;
        Currency Part_SL;
        Currency Part_CB;
        Currency moved;      // what the lines moved an existing row by
        bool changed = false;
    };
    // A ledger row of the order, written with the others in one statement with the header.
    struct LedgerRow {
        docs::Movement m;
        bool service = false;
        Extra x;
        std::optional<LotConsumption> taken;
    };
    void PostPart(const docs::PostingLine& line, const Extra& x);
    void PostService(const docs::PostingLine& line, const Extra& x);
    void HoldStockRows();
    void WriteStockRows();
    void WriteLedgerRows();
    QString ShortageList() const;
    QString BelowMinimumList() const;

    RepairOrderHeader m_h;
    RepairSettings m_settings;
    RepairQuestion m_ask;
    QHash<int, Extra> m_extra; // by T_Table.Auto_ID
    bool m_pendingOrder = false;       // a pending order of the number was there as the lines were read
    bool m_stockHeld = false;
    QHash<QString, HeldStock> m_stock; // by P_ID
    QStringList m_stockOrder;          // the goods whose rows changed, in the order first moved
    QList<LedgerRow> m_rows;           // in line order
    Currency m_costOfSales;
};

} // namespace repair
