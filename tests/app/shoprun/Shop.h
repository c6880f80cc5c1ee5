#pragma once
// A small shop that a seeded generator runs: every step posts or reverses one document through the
// same headless classes the windows call, with negative stock allowed or refused at random.
//
// The shop: warehouses 总仓, 门店 and 分店; goods F1 (first in, first out, 1盒=12把), F2 (first in,
// first out), A1 (averaged, 1盒=7把), B1 (averaged, by batch), B2 (first in, first out, by batch,
// 1盒=7把), all paying commission, and T1 (first in, first out), the bundle made of F1, A1 and B1,
// which arrives as no lot; goods with 把 go in and out in both units; the service item R01 of
// repair orders; suppliers S1, S2; customers K1, K2; accounts 现金 and 银行; employees with
// commission; members M1, M2 with stored value and points.
//
// Steps: purchase receipt and return; sale (paid, on credit, with the prepayment deducted); sales
// return (free, or of a posted sale); exchange; transfer; loss; overflow; stocktaking in both modes
// (lots counted line by line); split; bundle; repair order; customer receipt; supplier payment;
// expense, income, deposit, withdrawal and account transfer (some changed or deleted afterwards);
// member top-up and withdrawal; points added and taken; 调整均价 (a cost set by hand: weighted-average
// goods take it, goods costed first in, first out refuse it); lot repairs (one unit counted on the
// wrong lot of a goods and warehouse moved to another, the expiry corrected); un-posting (the pending
// sheet sometimes posted again), deletion and red reversal of earlier documents. A posting is now and
// then reversed at once.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <array>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

namespace shoprun {

// What a step did.
struct StepResult {
    QString description;  // what was tried, enough to find it again in the code
    bool refused = false; // refused or failed: nothing may have changed
    QString message;      // the refusal or failure text
    bool undone = false;  // a posting reversed at once: every figure must be back as before it
    bool shortage = false; // a red reversal refused for the stock it would leave below zero
    QString finding{};     // what the program answered wrong to the step ("window@P_ID|W_Name: ..." lines)

    // What the step did to the worth of the stock on earlier days, for the checks of periods that
    // end before its day (WindowWorths):
    QDate day{};                // the shop's day the step ran on
    bool stocktake = false;     // a stocktake posted (its surplus and shortage are the worth it moved)
    QDate reversedDay{};        // a document of this day taken back (un-posted, deleted, red)...
    QStringList reversedPairs{}; // ...which moved these goods and warehouses ("P_ID|W_Name")
    QStringList revalued{};     // goods and warehouses whose worth a step changed by no movement row
    bool relotted = false;      // ...by a lot repair: their worth on earlier days follows from no row
};

// A posted document a later step may reverse.
struct Posted {
    QString id;
    int zt = 0;         // the movement kind the business history lists it under
    enum Side { Supplier, Customer, Repair, Sheet } side = Sheet;
    bool exchange = false;
};

// What the shop's warehouses, partners, staff, accounts, members and goods are called (by default
// short names; a check of what windows show gives names as long as a shop's own).
struct ShopNames {
    QStringList warehouses{QStringLiteral("总仓"), QStringLiteral("门店"), QStringLiteral("分店")};
    QStringList suppliers{QStringLiteral("供货商甲"), QStringLiteral("供货商乙")}; // S1, S2
    QStringList customers{QStringLiteral("仁和诊所"), QStringLiteral("康宁药房")}; // K1, K2
    QStringList employees{QStringLiteral("王芳"), QStringLiteral("李四")};         // E1 (sales), E2 (stock)
    QStringList accounts{QStringLiteral("现金"), QStringLiteral("银行")};
    QStringList members{QStringLiteral("张三"), QStringLiteral("李梅")}; // M1, M2
    QMap<QString, QString> goods; // by goods id; "药品" and the id where not given
};

class Shop {
public:
    explicit Shop(quint64 seed, ShopNames names = {}, QDate firstDay = QDate(2026, 3, 2));

    // The master data, written once before the first step.
    void SetUp();

    // One of several clients of one shop, each a process and session of its own (the master data
    // written once by another Shop's SetUp): it knows the shop without writing it, works as operator
    // "收银<client>", refuses negative stock at every step, draws only the postings and reversals that
    // concurrent counters do (ConcurrentKinds) and reverses at once by un-posting or deletion only;
    // a reversal at once refused because another client used the goods meanwhile is a refusal.
    void JoinAsClient(int client);
    static QStringList ConcurrentKinds();
    // One step of the named kind (stocking the shop up before the clients start, say).
    StepResult StepOf(const QString& kind);

    // One step drawn at random: a posting (sometimes reversed at once) or a reversal of an earlier
    // document. The step runs to its end whatever happens; a failure is reported in the result.
    StepResult Step();

    // The step kinds that Step draws from, by name (for the report).
    static QStringList StepKinds();
    // Per step kind: how many steps went through, were refused and were reversed at once.
    QString Tally() const;

private:
    using Action = std::function<StepResult()>;
    struct Kind {
        const char* name;
        int weight;
        Action run;
    };
    std::vector<Kind> Kinds();

    // Random draws.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <class T>
    const T& OneOf(const QList<T>& l) { return l.at(Pick(int(l.size()))); }
    Currency Money(int minCents, int maxCents);
    Currency Quantity(int max);
    // Goods with a split-off unit (把), whose lines are now and then in it.
    static bool SplitOff(const QString& pId);

    // A line of goods for a document going out of (or coming into) a warehouse.
    struct Line {
        QString pId;
        Currency sl;
        Currency dj;
        QString unit;
        QString ph;
        QString usefulLife;
        int lot = 0;
    };
    Line OutLine(const QString& w, Currency priceFrom, Currency priceTo);
    Line InLine();
    void Stage(const QString& id, const QList<Line>& lines);
    static Currency Total(const QList<Line>& lines);

    // The steps.
    // A pending sheet given: its lines taken over into a new number and posted with its header.
    StepResult Receipt(const QString& pending = QString());
    StepResult PurchaseReturn();
    StepResult Sale(const QString& pending = QString());
    StepResult SalesReturn();
    StepResult Exchange();
    StepResult Transfer();
    StepResult Loss();
    StepResult Overflow();
    StepResult Stocktake();
    StepResult Split();
    StepResult Bundle();
    StepResult Repair();
    StepResult CustomerReceipt();
    StepResult SupplierPayment();
    StepResult MoneyEntry();
    StepResult TopUp();
    StepResult Points();
    StepResult Unpost();
    StepResult Delete();
    StepResult Red();
    StepResult AverageCost();
    StepResult RepairLot();

    // Runs a posting: with "undo" chance, reverses it at once (un-post or red).
    StepResult Finish(StepResult r, const Posted& doc);
    StepResult Reverse(const Posted& doc, int mode, bool remove);
    struct TakenOver {
        QString id;
        QString party;
        QString warehouse;
        QList<Line> lines;
    };
    // The operator's take-over of pending sheet `pending` into a new number of the window's kind.
    TakenOver TakeOver(const QString& prefix, int numberKind, int sheetKind, const QString& pending);

    QString Warehouse() { return OneOf(m_warehouses); }
    QString GoodsName(const QString& id) const;

    ShopNames m_names;
    std::mt19937_64 m_rng;
    QDate m_day;
    QStringList m_warehouses;
    QStringList m_goods;
    QList<Posted> m_posted;
    int m_undoPercent = 15;
    int m_client = 0;        // JoinAsClient: the client's number, 0 for a shop of its own
    int m_steps = 0;
    QString m_lastPending;  // the pending sheet the last un-posting wrote
    // Documents that made or took from a lot a repair raised: taking them back would give that lot
    // more than it received, so the shop leaves them be.
    QSet<QString> m_pinned;
    QDateTime m_now;
    QMap<QString, std::array<int, 3>> m_tally;
};

} // namespace shoprun
