/*
 * Plays a shop's working life against the test database: random but seeded steps post purchases,
 * sales, stock sheets, payments and corrections through the program's own posting classes. Step
 * draws one kind by weight and runs its method, which builds a document from random lines, stages
 * them, posts it and passes the result to Finish. Finish either reverses the document at once or
 * keeps it in m_posted, from which later un-post, delete and red steps choose. A StepResult
 * carries what happened, including refusals, undone work, revalued goods and findings, so that a
 * caller can compare the books with it. SetUp or JoinAsClient has to run before the first step,
 * since both fill the goods and warehouses the steps draw from.
 */
#include "tests/app/shoprun/Shop.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentReversal.h"
#include "core/docs/DocumentSheet.h"
#include "core/docs/Documents.h"
#include "core/docs/PartyPayment.h"
#include "core/docs/PaymentAllocation.h"
#include "core/docs/RedReversal.h"
#include "core/stock/AverageCostChange.h"
#include "core/stock/LotRepair.h"
#include "core/stock/StockLots.h"
#include "finance/money/CashBank.h"
#include "finance/money/MoneyEntries.h"
#include "inventory/CountSheet.h"
#include "inventory/LossPosting.h"
#include "inventory/OverflowPosting.h"
#include "inventory/SplitBundlePosting.h"
#include "inventory/SplitBundleRules.h"
#include "inventory/StocktakePosting.h"
#include "inventory/TransferPosting.h"
#include "members/points/Points.h"
#include "members/stored/StoredValue.h"
#include "purchasing/ReceiptPosting.h"
#include "purchasing/ReturnPosting.h"
#include "repair/RepairOrder.h"
#include "repair/RepairPosting.h"
#include "sales/exchange/ExchangePosting.h"
#include "sales/sale/SalePosting.h"
#include "sales/salesreturn/SalesReturnPosting.h"
#include "tests/harness/CostingMethods.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>

namespace shoprun {

namespace {

using yytest::kAverage;

QString Num(Currency c) { return c.ToString(); }

// Runs a statement on the main connection and returns its first column of every row.
QStringList Column(const QString& sql, const QVariantList& values = {})
{
    // Values are bound by position to the names :v0, :v1 and so on, so the list order decides
    // which value a name gets, not where the name stands in the text. A statement may use :v3
    // before :v2.
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (int i = 0; i < values.size(); ++i) q.Param(QStringLiteral("v%1").arg(i), values[i]);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    return out;
}

void Exec(const QString& sql, const QVariantList& values = {})
{
    // Errors are not caught here: an EDatabaseError reaches the caller, which either retries, as
    // Redate does, or lets the step fail.
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (int i = 0; i < values.size(); ++i) q.Param(QStringLiteral("v%1").arg(i), values[i]);
    q.ExecSQL();
}

// The run's own stamp of a record with the shop's day (a statement of its own): it moves the monthly
// figures of the rows it re-dates, so beside other clients' postings it may be chosen as a deadlock's
// victim, and is then simply run again (nothing of it was kept).
void Redate(const QString& sql, const QVariantList& values)
{
    // Only a deadlock is retried, recognised by its word or by PostgreSQL's code 40P01 in the
    // message. Another error, or the twentieth deadlock in a row, is rethrown, so the loop ends
    // with the statement done or with an exception.
    for (int attempt = 1;; ++attempt) {
        try {
            Exec(sql, values);
            return;
        } catch (const EDatabaseError& e) {
            if (attempt >= 20 || !(e.Message().contains(QLatin1String("deadlock")) || e.Message().contains(QLatin1String("40P01")))) throw;
        }
    }
}

// Turns a posting's outcome into a step result. The message is copied only on a refusal, because a
// message on a step that is not refused has a meaning of its own: Finish uses it to report a
// reversal that should have worked.
StepResult Outcome(QString description, const docs::PostingOutcome& o)
{
    StepResult r;
    r.description = std::move(description);
    if (!o.Ok()) {
        r.refused = true;
        r.message = o.message;
    }
    return r;
}

} // namespace

// The random choices of a run come from the one generator seeded here, in the order the code asks
// for them. Adding, removing or reordering a draw anywhere therefore changes what every later step
// of the same seed does.
Shop::Shop(quint64 seed, ShopNames names, QDate firstDay) : m_names(std::move(names)), m_rng(seed), m_day(firstDay) {}

// Goods without a name in the given ShopNames get a made-up one from their id, so a partial name
// table is enough.
QString Shop::GoodsName(const QString& id) const { return m_names.goods.value(id, QStringLiteral("药品") + id); }

// Prepares a shop that works beside others on one database. It inserts nothing, so the master rows
// that SetUp writes must already be there, and the goods listed here must match the ids SetUp
// inserts. A client number above zero also switches on the limits in Step and Finish.
void Shop::JoinAsClient(int client)
{
    m_client = client;
    // Staged lines are written under the user's name, so each client gets its own name and code:
    // client 3 works with code 13, clear of the 01 that SetUp uses.
    CurrentUserName = QStringLiteral("收银%1").arg(client);
    CurrentUserCode = QStringLiteral("%1").arg(client + 10);
    CurrentChainID = QString();
    AllowNegativeStock = false;
    WarnStockShortage = false;
    m_warehouses = m_names.warehouses;
    m_goods = {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("A1"), QStringLiteral("B1"),
               QStringLiteral("B2"), QStringLiteral("T1")};
}

// The kinds a client may draw when several work at once. The names are compared as text with those
// in Kinds, so a kind renamed there silently drops out of the clients' draw unless it is renamed
// here too.
QStringList Shop::ConcurrentKinds()
{
    return {QStringLiteral("receipt"), QStringLiteral("sale"), QStringLiteral("sales_return"),
            QStringLiteral("exchange"), QStringLiteral("transfer"), QStringLiteral("loss"),
            QStringLiteral("stocktake"), QStringLiteral("unpost"), QStringLiteral("delete")};
}

// Runs one kind by name, without the weighted draw. Unlike Step it leaves the step count, the
// clock, the tally and AllowNegativeStock as they are, so the caller's current setting applies.
StepResult Shop::StepOf(const QString& kind)
{
    for (const Kind& k : Kinds())
        if (kind == QLatin1String(k.name)) {
            StepResult r = k.run();
            r.day = m_day;
            return r;
        }
    // An unknown name comes back as a refused step that says so, rather than as an exception.
    return {QStringLiteral("no step ") + kind, true, QString()};
}

// Writes the master data the steps refer to by fixed ids and sets the program's globals for a
// single operator. It is meant for one call on a database without these rows: the inserts use
// fixed keys, and the goods are appended to m_goods, so a second call would list each of them
// twice.
void Shop::SetUp()
{
    CurrentUserName = QStringLiteral("admin");
    CurrentUserCode = QStringLiteral("01");
    CurrentChainID = QString();
    AllowNegativeStock = false;
    WarnStockShortage = false;
    m_warehouses = m_names.warehouses;
    Exec("insert into WareBasic (id, W_Name) values ('01', :v0), ('02', :v1), ('03', :v2)",
         {m_names.warehouses[0], m_names.warehouses[1], m_names.warehouses[2]});
    // Supplier ids S1 and S2 and customer ids K1 and K2 are hard-coded in the steps, which map
    // each to the first or second name of its list. Ids and name order have to stay paired.
    Exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, Provide_Stop) values"
         " ('S1', :v0, 0, 0), ('S2', :v1, 0, 0)",
         {m_names.suppliers[0], m_names.suppliers[1]});
    Exec("insert into CustomerBasic (C_ID, C_Name, C_Money, C_Stop) values ('K1', :v0, 0, 0), ('K2', :v1, 0, 0)",
         {m_names.customers[0], m_names.customers[1]});
    Exec("insert into Settlement (Settlement, S_Money) values (:v0, 500), (:v1, 2000)",
         {m_names.accounts[0], m_names.accounts[1]});
    Exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop, Personnel_Repair,"
         " Personnel_Tc, Personnel_Tc_Je) values ('E1', :v0, 0, 1, 1, 2), ('E2', :v1, 0, 1, 0, 0)",
         {m_names.employees[0], m_names.employees[1]});
    // The goods' category, so that the stock windows list them.
    Exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder) select '', 'A1', '药品', 0"
         " where not exists (select 1 from Part_Class where Child_Num = 'A1')");
    // One row per ordinary goods: its costing method, whether it is kept in batches, and how many
    // split-off units make one whole one. A split of 0 means that it has no smaller unit.
    struct G {
        const char* id;
        const QString& costing;
        bool batches;
        int split;
    };
    // Split-off units that four decimals cannot hold (1/12, 1/7), so that only counting in them
    // keeps stock and lots together.
    const G goods[] = {{"F1", kCostingFifo, false, 12}, {"F2", kCostingFifo, false, 0}, {"A1", kAverage, false, 7},
                       {"B1", kAverage, true, 0},       {"B2", kCostingFifo, true, 7}};
    for (const G& g : goods) {
        // The smaller unit's name is written only where a split exists. For F1 that gives 12 把 to
        // one 盒, for F2 an empty unit and 0.
        Exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
             " Lately_PurchasePrice, P_Specifications, tc, Tc_Money) values (:v0, :v1, '盒', :v2, :v3, '10片', :v4,"
             " :v5, 0, 2, 'A1', 1, 0.5)",
             QVariantList{QString::fromLatin1(g.id), GoodsName(QString::fromLatin1(g.id)),
                          g.split ? QStringLiteral("把") : QString(), g.split, g.costing, g.batches ? 1 : 0});
        m_goods << QString::fromLatin1(g.id);
    }
    Exec("insert into PartBasic (P_ID, P_Name, P_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
         " Lately_PurchasePrice, P_Specifications, tc, Tc_Money) values ('T1', :v1, '盒', 0, '套装', :v0, 0, 0, 9,"
         " 'A1', 0, 0)",
         {kCostingFifo, m_names.goods.value(QStringLiteral("T1"), QStringLiteral("组合装T1"))}); // a bundle's product arrives as no lot, and is sold first in, first out
    m_goods << QStringLiteral("T1");
    // The one service Repair charges for: its labour line refers to R01 by id.
    Exec("insert into RepairBasic (R_ID, R_Name, Man_Haur, R_Expense, R_FetchMoney) values ('R01', '更换机油', 1, 30, 5)");
    Exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State) values"
         " ('M1', :v0, '普通会员', 0, 0, 0, 0), ('M2', :v1, '普通会员', 0, 0, 0, 0)",
         {m_names.members[0], m_names.members[1]});
}

// Draws an amount in whole cents. Currency counts in ten-thousandths, so a cent is 100 units: a
// draw of 250 cents becomes 25000 units, which is 2.50. Both bounds are included.
Currency Shop::Money(int minCents, int maxCents)
{
    return Currency::FromUnits(qint64(std::uniform_int_distribution<int>(minCents, maxCents)(m_rng)) * 100);
}

// Has to name the same goods as the rows with a split above 0 in SetUp; otherwise lines would be
// drawn in a unit the goods does not have, or a split goods would never be moved in its smaller
// unit.
bool Shop::SplitOff(const QString& pId)
{
    return pId == QLatin1String("F1") || pId == QLatin1String("A1") || pId == QLatin1String("B2");
}

// A whole number from 1 to max, so a drawn line never has quantity zero.
Currency Shop::Quantity(int max) { return Currency::FromInt(1 + Pick(max)); }

// Draws a line for goods coming in. The goods is chosen freely, the bundle product T1 included,
// and callers that need other amounts overwrite the quantity and price afterwards.
Shop::Line Shop::InLine()
{
    Line l;
    l.pId = OneOf(m_goods);
    l.sl = Quantity(20);
    l.dj = Money(100, 900);
    l.unit = QStringLiteral("盒");
    // In the smaller unit the quantity may be larger and the price is a tenth of the usual range,
    // 0.10 to 0.90 instead of 1.00 to 9.00, so that a line stays of a similar size.
    if (SplitOff(l.pId) && Chance(25)) {
        l.unit = QStringLiteral("把");
        l.sl = Quantity(30);
        l.dj = Money(10, 90);
    }
    // Batch goods need a batch number and an expiry. Only four batch names exist, so the same
    // batch keeps arriving on different receipts, each with its own expiry. Month digits 1 to 9
    // and day 28 always make a valid date.
    if (l.pId.startsWith(QLatin1Char('B'))) {
        l.ph = QStringLiteral("P%1").arg(1 + Pick(4));
        l.usefulLife = QStringLiteral("2028-0%1-28").arg(1 + Pick(9));
    }
    return l;
}

// Draws a line for goods leaving warehouse w. No stock is checked: the line may ask for more than
// there is, and it is the posting that accepts or refuses it. For batch goods the lot has to come
// from w, so callers must pass the warehouse they will post from.
Shop::Line Shop::OutLine(const QString& w, Currency priceFrom, Currency priceTo)
{
    Line l;
    l.pId = OneOf(m_goods);
    l.sl = Quantity(5);
    l.unit = QStringLiteral("盒");
    if (SplitOff(l.pId) && Chance(30)) {
        l.unit = QStringLiteral("把");
        l.sl = Quantity(25);
    }
    // Units are ten-thousandths and Money expects cents, hence the division by 100: a bound of 5
    // is 50000 units, or 500 cents.
    const qint64 lo = priceFrom.Units() / 100, hi = priceTo.Units() / 100;
    l.dj = Money(int(lo), int(hi));
    // The smaller unit costs a tenth of the drawn price, cut down to a whole cent. A price of
    // 12.34 is 123400 units; divided by 1000 that is 123, times 100 it is 12300 units, or 1.23.
    if (l.unit == QLatin1String("把")) l.dj = Currency::FromUnits((l.dj.Units() / 1000) * 100);
    if (l.pId.startsWith(QLatin1Char('B'))) {
        // A chosen lot of the batch goods in the warehouse, mostly one that still holds something.
        TMyADOQuery q;
        // Now and then :any is true and lots with nothing left are offered as well, so that
        // postings also meet a line that names a used-up lot.
        q.SQL.Add(QStringLiteral("select Auto_ID, ph from StockChange where P_ID = :p and W_Name = :w and Zt in (%1)"
                                 " and (T_SL > 0 or :any) order by Auto_ID")
                      .arg(LotMovementKindsSql()));
        q.Param(QStringLiteral("p"), l.pId);
        q.Param(QStringLiteral("w"), w);
        q.Param(QStringLiteral("any"), Chance(10));
        q.Open();
        if (q.RecordCount() > 0) {
            q.First();
            // The chosen row is reached by stepping forward from the first one. Pick's result
            // stays below the row count, so the walk ends on a row; the surrounding test keeps an
            // empty result away from it.
            for (int n = Pick(q.RecordCount()); n > 0; --n) q.Next();
            l.lot = q.FieldByName("Auto_ID").AsInteger();
            l.ph = q.FieldByName("ph").AsString();
        } else {
            // With no lot to choose, the line still names a batch but no lot, and how to deal with
            // it is left to the posting.
            l.ph = QStringLiteral("P%1").arg(1 + Pick(4));
        }
    }
    return l;
}

// Writes the lines to the staging table under the document's number and the current user. The
// postings that follow are given only a header, so the lines must be staged under that same number
// before Post is called.
void Shop::Stage(const QString& id, const QList<Line>& lines)
{
    for (const Line& l : lines) {
        docs::DocLine d;
        d.P_ID = l.pId;
        d.sl = l.sl;
        d.dj = l.dj;
        d.T_P_Unit = l.unit;
        d.ph = l.ph;
        d.t_id = l.lot;
        d.Useful_Life = l.usefulLife;
        docs::StageLine(id, CurrentUserName, d);
    }
}

// Each line is rounded to cents before it is added, so the total is the sum of the line amounts as
// shown and not a rounding of the exact sum. Negative quantities give a negative total, which
// Exchange relies on.
Currency Shop::Total(const QList<Line>& lines)
{
    Currency t;
    for (const Line& l : lines) t += (l.sl * l.dj).Rounded(2);
    return t;
}

// ---- Purchasing

StepResult Shop::Receipt(const QString& pending)
{
    // Without a pending sheet the receipt is drawn and staged here. With one, number, lines,
    // supplier and warehouse all come from that sheet, which an earlier un-posting wrote. From the
    // header on both routes are the same.
    QString id;
    QList<Line> lines;
    purchasing::ReceiptHeader h;
    if (pending.isEmpty()) {
        id = NextDocumentNumber(DocumentSeries::Receipt, m_day);
        for (int n = 1 + Pick(3); n > 0; --n) lines << InLine();
        Stage(id, lines);
        h.SupplierId = Chance(50) ? QStringLiteral("S1") : QStringLiteral("S2");
        h.W_Name = Warehouse();
    } else {
        // TakeOver leaves the lines staged under the new number, so this branch must not call
        // Stage; doing so would put them in twice.
        const TakenOver t = TakeOver(DocPrefix::PurchaseReceipt, 2, int(SheetKind::PendingPurchaseReceipt), pending);
        id = t.id;
        lines = t.lines;
        h.SupplierId = t.party;
        h.W_Name = t.warehouse;
        h.TempId = pending;
    }
    h.id = id;
    h.date = m_day;
    h.SupplierName = h.SupplierId == QStringLiteral("S1") ? m_names.suppliers[0] : m_names.suppliers[1];
    h.Personnel_Name = m_names.employees[1];
    h.Settlement = Chance(50) ? m_names.accounts[0] : m_names.accounts[1];
    // The footer's amounts as the window keeps them, a prepayment to the supplier deducted first.
    docs::AmountRules a;
    // The supplier's balance and the amount due go in before the choices below, which adjust what
    // the rules worked out from them. Values() is read again after each change for the same
    // reason.
    a.SetPartyBalance(docs::ReadPartyTotals(docs::PartySide::Supplier(), h.SupplierId).Balance());
    a.SetDue(Total(lines));
    if (a.Values().deductionAvailable && Chance(30)) a.SetDeductionTicked(false);
    if (Chance(20)) a.SetDiscount(Currency::FromInt(1));
    // Three ways to pay: nothing, the amount the rules propose, or half of it cut down to a cent.
    // For the half, 12.35 is 123500 units; divided by 200 that is 617, times 100 it is 61700
    // units, or 6.17.
    const int p = Pick(3);
    if (p == 0) a.SetPaid(Currency());
    if (p == 2) a.SetPaid(Currency::FromUnits(a.Values().paid.Units() / 200 * 100));
    h.due = a.Values().due;
    h.paid = a.Values().paid;
    h.discount = a.Values().discount;
    // This header has no separate flag for the deduction, so an unticked or unavailable one must
    // be passed as zero. Sale hands over the amount together with both flags instead.
    h.deduction = a.Values().DeductionOn() ? a.Values().deduction : Currency();
    purchasing::ReceiptPosting post(h);
    // A posting that asks for a cost gets its own preset back at once, so the run never waits for
    // an operator. The other steps that set this callback answer in the same way.
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("receipt %1 %2 lines into %3 due %4 paid %5 deducted %6%7").arg(id).arg(lines.size())
                             .arg(h.W_Name, Num(h.due), Num(h.paid), Num(h.deduction),
                                  pending.isEmpty() ? QString() : QStringLiteral(" from pending sheet ") + pending);
    StepResult r = Outcome(what, post.Post());
    // The number of a refused document will not be posted again, so its staged lines are dropped
    // here instead of staying behind in the staging table.
    if (r.refused) docs::ClearStagedLines(id);
    // The record names the movement kind, which a red reversal needs, and the party side, which
    // selects the reversal class in Reverse.
    return Finish(r, {id, int(StockMovementKind::PurchaseReceipt), Posted::Supplier});
}

StepResult Shop::PurchaseReturn()
{
    // Always goes to supplier S1 and the first account. The lines are taken from the return's own
    // warehouse, so that chosen lots belong to it.
    const QString id = NextDocumentNumber(DocumentSeries::PurchaseReturn, m_day);
    const QString w = Warehouse();
    QList<Line> lines;
    for (int n = 1 + Pick(2); n > 0; --n) lines << OutLine(w, Currency::FromInt(1), Currency::FromInt(8));
    Stage(id, lines);
    purchasing::ReturnHeader h;
    h.id = id;
    h.date = m_day;
    h.SupplierId = QStringLiteral("S1");
    h.SupplierName = m_names.suppliers[0];
    h.W_Name = w;
    h.Personnel_Name = m_names.employees[1];
    h.Settlement = m_names.accounts[0];
    h.total = Total(lines);
    // The supplier refunds either the whole amount or none of it; the header then shows a total
    // with nothing received.
    h.received = Chance(50) ? h.total : Currency();
    purchasing::ReturnSettings s;
    s.allowNegativeStock = AllowNegativeStock;
    // The callback stands for the operator's answer to the posting's questions and says yes to
    // each, so a question by itself never stops a post. Sale, Exchange and Repair pass the same
    // answer.
    purchasing::ReturnPosting post(h, s, [](const QString&) { return true; });
    const QString what = QStringLiteral("purchase return %1 %2 lines from %3 total %4").arg(id).arg(lines.size())
                             .arg(w, Num(h.total));
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(id);
    return Finish(r, {id, int(StockMovementKind::PurchaseReturn), Posted::Supplier});
}

// ---- Sales

StepResult Shop::Sale(const QString& pending)
{
    // Works like Receipt from the customer's side: a new sale is drawn and staged here, a pending
    // one is taken over already staged, and both then share the amounts, the posting and Finish.
    QString id, w;
    QList<Line> lines;
    sale::SaleSheet s;
    if (pending.isEmpty()) {
        id = NextDocumentNumber(DocumentSeries::Sale, m_day);
        w = Warehouse();
        for (int n = 1 + Pick(3); n > 0; --n) lines << OutLine(w, Currency::FromInt(5), Currency::FromInt(15));
        Stage(id, lines);
        s.customerId = Chance(50) ? QStringLiteral("K1") : QStringLiteral("K2");
    } else {
        const TakenOver t = TakeOver(DocPrefix::Sale, 4, int(SheetKind::PendingSale), pending);
        id = t.id;
        w = t.warehouse;
        lines = t.lines;
        s.customerId = t.party;
        s.pendingSheetId = pending;
    }
    s.id = id;
    s.date = m_day;
    s.customerName = s.customerId == QLatin1String("K1") ? m_names.customers[0] : m_names.customers[1];
    s.warehouse = w;
    s.employee = m_names.employees[0];
    s.settlement = Chance(50) ? m_names.accounts[0] : m_names.accounts[1];
    // The footer's amounts as the window keeps them, the customer's prepayment deducted first.
    docs::AmountRules a;
    a.SetPartyBalance(docs::ReadPartyTotals(docs::PartySide::Customer(), s.customerId).Balance());
    a.SetDue(Total(lines));
    if (a.Values().deductionAvailable && Chance(30)) a.SetDeductionTicked(false);
    // A credit sale is one where the received amount is set to zero. The word in the description
    // comes from this draw, so a sale called counter can still have a balance owing if the rules
    // leave one.
    const bool credit = Chance(40);
    if (Chance(20)) a.SetDiscount(Currency::FromInt(1));
    if (credit) a.SetPaid(Currency());
    s.due = a.Values().due;
    s.received = a.Values().paid;
    s.discount = a.Values().discount;
    s.owed = a.Values().owed;
    // The deduction is passed as the rules hold it, even when it is unticked. The two flags below
    // tell the posting whether it applies, so the three fields have to be set together.
    s.prepaymentDeducted = a.Values().deduction;
    s.deductionAvailable = a.Values().deductionAvailable;
    s.deductionTicked = a.Values().deductionTicked;
    s.userName = CurrentUserName;
    sale::SaleSettings settings;
    // The setting is a global drawn afresh in Step and is copied into the posting's settings here,
    // so it has to be decided before the posting is built.
    settings.allowNegativeStock = AllowNegativeStock;
    sale::SalePosting post(s, settings, [](const QString&) { return true; });
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("%1 sale %2 %3 lines from %4 due %5 received %6 deducted %7")
                             .arg(credit ? QStringLiteral("credit") : QStringLiteral("counter"), id)
                             .arg(lines.size())
                             .arg(w, Num(s.due), Num(s.received), Num(s.prepaymentDeducted)) +
                         (pending.isEmpty() ? QString() : QStringLiteral(" from pending sheet ") + pending);
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(id);
    return Finish(r, {id, int(StockMovementKind::Sale), Posted::Customer});
}

StepResult Shop::SalesReturn()
{
    // Tries to return goods of an earlier sale, and falls back to freely drawn lines when there is
    // no such sale or the draw goes the other way. The customer is K1 in both cases, because the
    // query for source sales looks only at K1.
    const QString id = NextDocumentNumber(DocumentSeries::SalesReturn, m_day);
    QList<Line> lines;
    QString source;
    if (Chance(40)) {
        // Goods taken back from a posted sale of K1 not returned yet: some of its lines, at most what
        // it sold (now and then one more than that).
        const QStringList sales = Column(QStringLiteral("select id from PJ_CK where dj_zt = 1 and C_id = 'K1' and id like 'CK%'"
                                                        " and coalesce(th_zt, 0) = 0 order by id"));
        if (!sales.isEmpty()) {
            source = OneOf(sales);
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("select P_ID, T_P_Unit, Dj, abs(Sl) as Sl, ph, Useful_Life from StockChange"
                                     " where id = :id and Zt = 4 order by Auto_ID"));
            q.Param(QStringLiteral("id"), source);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                // Later rows may be skipped but the first is always kept, so a sale with any rows
                // gives at least one line to return.
                if (lines.size() > 0 && Chance(40)) continue;
                Line l;
                l.pId = q.FieldByName("P_ID").AsString();
                l.unit = q.FieldByName("T_P_Unit").AsString();
                l.dj = q.FieldByName("Dj").AsCurrency();
                // Whole units only: a sold quantity of 0.5 is 5000 units and divides to 0. The
                // qMax in the next statement then raises it to 1, so that Pick never gets an empty
                // range. With 3 sold the line returns 1 to 3, and now and then one more.
                const qint64 sold = q.FieldByName("Sl").AsCurrency().Units() / 10000;
                l.sl = Currency::FromInt(1 + Pick(int(qMax<qint64>(sold, 1))) + (Chance(5) ? 1 : 0));
                l.ph = q.FieldByName("ph").AsString();
                l.usefulLife = q.FieldByName("Useful_Life").AsString();
                lines << l;
            }
        }
    }
    // Also reached when a source sale was chosen but had no rows. The source is cleared then, so
    // that the posting and the description do not tie these free lines to that sale.
    if (lines.isEmpty()) {
        source.clear();
        for (int n = 1 + Pick(2); n > 0; --n) {
            Line l = InLine();
            // InLine's quantity and price are those of a purchase, so both are replaced by selling
            // figures: up to 4 units at 5.00 to 15.00, or 0.50 to 1.50 for the smaller unit.
            l.sl = Quantity(4);
            l.dj = Money(500, 1500);
            if (l.unit == QLatin1String("把")) l.dj = Money(50, 150);
            lines << l;
        }
    }
    Stage(id, lines);
    salesreturn::ReturnSheet s;
    s.sourceSaleId = source;
    s.id = id;
    s.date = m_day;
    s.customerId = QStringLiteral("K1");
    s.customerName = m_names.customers[0];
    s.warehouse = Warehouse();
    s.employee = m_names.employees[0];
    s.settlement = m_names.accounts[0];
    s.due = Total(lines);
    s.refunded = Chance(50) ? s.due : Currency();
    s.userName = CurrentUserName;
    salesreturn::SalesReturnPosting post(s);
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("sales return %1 %2 lines into %3 due %4%5").arg(id).arg(lines.size())
                             .arg(s.warehouse, Num(s.due), source.isEmpty() ? QString() : QStringLiteral(" of sale ") + source);
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(id);
    return Finish(r, {id, int(StockMovementKind::SalesReturn), Posted::Customer});
}

StepResult Shop::Exchange()
{
    // One document with two staged lines, one back and one out. The goods may come back into a
    // different warehouse from the one they leave.
    const QString id = NextDocumentNumber(DocumentSeries::Exchange, m_day);
    exchange::ExchangeSheet s;
    s.id = id;
    s.date = m_day;
    s.customerId = QStringLiteral("K2");
    s.customerName = m_names.customers[1];
    s.returnWarehouse = Warehouse();
    s.outWarehouse = Chance(50) ? s.returnWarehouse : Warehouse();
    Line back = InLine();
    // The sign tells the two lines apart: goods coming back are staged with a negative quantity,
    // goods going out with a positive one.
    back.sl = Currency() - Quantity(3);
    back.dj = Money(500, 1200);
    if (back.unit == QLatin1String("把")) back.dj = Money(50, 120);
    Line out = OutLine(s.outWarehouse, Currency::FromInt(5), Currency::FromInt(12));
    Stage(id, {back, out});
    // Negated because the returned line's total is negative. Both totals are positive from here
    // on, and the amount due is their difference without its sign: 24.00 returned against 10.00
    // given makes 14.00 due.
    s.returnedTotal = -Total({back});
    s.givenTotal = Total({out});
    s.due = s.givenTotal >= s.returnedTotal ? s.givenTotal - s.returnedTotal : s.returnedTotal - s.givenTotal;
    s.received = Chance(60) ? s.due : Currency();
    s.owed = s.due - s.received;
    s.employee = m_names.employees[0];
    s.settlement = m_names.accounts[0];
    s.userName = CurrentUserName;
    sale::SaleSettings settings;
    settings.allowNegativeStock = AllowNegativeStock;
    exchange::ExchangePosting post(s, settings, [](const QString&) { return true; });
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("exchange %1 back %2 %3 into %4, out %5 %6 from %7")
                             .arg(id, Num(back.sl), back.pId, s.returnWarehouse, Num(out.sl), out.pId, s.outWarehouse);
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(id);
    // Recorded as a sale with the exchange mark set. Finish and Unpost use the mark to keep
    // exchanges from being un-posted, which Reverse refuses; deletion and red reversal remain open
    // to them.
    Posted p{id, int(StockMovementKind::Sale), Posted::Customer, true};
    return Finish(r, p);
}

// ---- Stock sheets

StepResult Shop::Transfer()
{
    const QString id = NextDocumentNumber(DocumentSeries::Transfer, m_day);
    const QString from = Warehouse();
    // Drawn again until it differs from the source, so the shop needs at least two different
    // warehouse names or this would never end.
    QString to = Warehouse();
    while (to == from) to = Warehouse();
    QList<Line> lines;
    for (int n = 1 + Pick(2); n > 0; --n) lines << OutLine(from, Currency::FromInt(1), Currency::FromInt(5));
    Stage(id, lines);
    inventory::TransferPosting post({id, m_day, from, to, m_names.employees[1]});
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("transfer %1 %2 lines %3 -> %4").arg(id).arg(lines.size()).arg(from, to);
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(id);
    // The outgoing half stands for the whole transfer. As a sheet without a party it can be
    // reversed only by a red reversal, as can losses and overflows.
    return Finish(r, {id, int(StockMovementKind::TransferOut), Posted::Sheet});
}

StepResult Shop::Loss()
{
    // Lines are drawn from the warehouse that loses the goods, lots included. No cost callback is
    // set here, unlike in the sheets that bring goods in.
    const QString id = NextDocumentNumber(DocumentSeries::Loss, m_day);
    const QString w = Warehouse();
    QList<Line> lines;
    for (int n = 1 + Pick(2); n > 0; --n) lines << OutLine(w, Currency::FromInt(1), Currency::FromInt(5));
    Stage(id, lines);
    inventory::LossPosting post({id, m_day, w, m_names.employees[1]});
    const QString what = QStringLiteral("loss %1 %2 lines from %3").arg(id).arg(lines.size()).arg(w);
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(id);
    return Finish(r, {id, int(StockMovementKind::Loss), Posted::Sheet});
}

StepResult Shop::Overflow()
{
    // The opposite of Loss: goods found in excess come in, so the lines are drawn by InLine with
    // its purchase prices, and only the quantity is cut to at most 5.
    const QString id = NextDocumentNumber(DocumentSeries::Overflow, m_day);
    const QString w = Warehouse();
    QList<Line> lines;
    for (int n = 1 + Pick(2); n > 0; --n) {
        Line l = InLine();
        l.sl = Quantity(5);
        lines << l;
    }
    Stage(id, lines);
    inventory::OverflowPosting post({id, m_day, w, m_names.employees[1]});
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("overflow %1 %2 lines into %3").arg(id).arg(lines.size()).arg(w);
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(id);
    return Finish(r, {id, int(StockMovementKind::Overflow), Posted::Sheet});
}

StepResult Shop::Stocktake()
{
    // Counts a whole warehouse, changes some of the counts a little and posts the sheet, which may
    // give a loss document, an overflow document, both or neither. It does not go through Finish,
    // so a stocktake is never reversed at once; its documents can be reversed red later.
    const QString w = Warehouse();
    inventory::CountFilter f;
    f.W_Name = w;
    f.category = inventory::kRootCategory;
    f.countAsBook = true;
    inventory::CountLinesModel m;
    m.SetWarehouse(w);
    m.SetLines(inventory::BuildCountLines(f));
    const bool zeroMode = Chance(30);
    int changed = 0;
    for (int i = 0; i < m.Count(); ++i) {
        // Lines passed over keep the count the list was built with. Only lines handled below go
        // into the number called counted in the description.
        if (!Chance(40)) continue;
        const Currency book = m.Line(i).kcsl;
        // The count moves by at most 2 either way and may also stay the same. It is never taken
        // below zero: a book quantity of 1 with a draw of -2 is counted as 0.
        Currency count = book + Currency::FromInt(Pick(5) - 2);
        if (count < Currency()) count = Currency();
        m.SetCount(i, count);
        ++changed;
    }
    QList<inventory::CountLine> lines = m.Lines();
    // In this mode a line that is not marked as counted is taken to be zero, so unmarking a few
    // writes their whole stock off. In the other mode the marks are left alone.
    if (zeroMode)
        for (inventory::CountLine& l : lines)
            if (Chance(30)) l.zt = false;
    // The number is made from a random time instead of m_now, so two stocktakes on the same shop
    // day seldom share one.
    inventory::CountHeader h{w, m_day.toString(QStringLiteral("yyyy-MM-dd")),
                             StampDocumentNumber(DocPrefix::Stocktake, QDateTime(m_day, QTime(9, 0)).addSecs(Pick(80000))),
                             m_names.employees[1]};
    inventory::StocktakePosting post(h, lines, zeroMode ? inventory::StocktakeMode::UncountedAsZero
                                                        : inventory::StocktakeMode::CountedOnly);
    const QString what = QStringLiteral("stocktake %1 of %2 (%3 lines, %4 counted, %5)")
                             .arg(h.pd_id, w)
                             .arg(lines.size())
                             .arg(changed)
                             .arg(zeroMode ? QStringLiteral("uncounted as 0") : QStringLiteral("counted only"));
    StepResult r = Outcome(what, post.Post());
    r.stocktake = !r.refused;
    if (!r.refused) {
        // A stocktake posts on the machine's calendar day; the shop's day is the run's: its rows move
        // to it, at the time of day they were posted.
        Redate("update StockChange set Date_Time = :v0 || substr(Date_Time, 11) where id in (:v1, :v2)",
             {m_day.toString(QStringLiteral("yyyy-MM-dd")), post.LossNumber(), post.OverflowNumber()});
        // A number is empty when no such document was made. Those that exist are recorded one by
        // one, each with its own movement kind, because a red reversal works on a single document.
        if (!post.LossNumber().isEmpty()) m_posted << Posted{post.LossNumber(), int(StockMovementKind::Loss), Posted::Sheet};
        if (!post.OverflowNumber().isEmpty())
            m_posted << Posted{post.OverflowNumber(), int(StockMovementKind::Overflow), Posted::Sheet};
    }
    return r;
}

StepResult Shop::Split()
{
    // Breaks one or more of F2 or B2 into components: always A1, sometimes B1 as well. The source
    // is never a goods with freely chosen costing: both are costed first in, first out, one
    // without batches and one with.
    const QString id = inventory::NextSplitNo(m_day);
    inventory::SplitOrder o;
    o.id = id;
    o.date = m_day;
    o.splitWarehouse = Warehouse();
    o.storeWarehouse = Chance(50) ? o.splitWarehouse : Warehouse();
    o.source = Chance(50) ? QStringLiteral("F2") : QStringLiteral("B2");
    o.quantity = 1 + Pick(3);
    if (o.source == QLatin1String("B2")) {
        // OutLine draws any goods, so its lot is used only when it happens to be B2. Otherwise the
        // order names no lot, which lets the posting meet batch goods both with and without a
        // chosen lot.
        const Line pick = OutLine(o.splitWarehouse, Currency::FromInt(1), Currency::FromInt(2));
        if (pick.pId == QLatin1String("B2")) {
            o.lotId = pick.lot;
            o.ph = pick.ph;
        }
    }
    inventory::StageSplitLine(id, CurrentUserName, QStringLiteral("A1"), Currency::FromInt(1 + Pick(10)));
    if (Chance(50)) inventory::StageSplitLine(id, CurrentUserName, QStringLiteral("B1"), Currency::FromInt(2));
    inventory::SplitPosting post(o);
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("split %1 of %2 %3 (lot %4) in %5 into %6")
                             .arg(id)
                             .arg(o.quantity)
                             .arg(o.source)
                             .arg(o.lotId)
                             .arg(o.splitWarehouse, o.storeWarehouse);
    StepResult r = Outcome(what, post.Post());
    // The window discards the staged lines after the commit (they may become the recipe first).
    docs::ClearStagedLines(id);
    return r; // splits are neither un-posted nor reversed
}

StepResult Shop::Bundle()
{
    // Puts components together into the product T1. As with Split the result does not go through
    // Finish, so a bundle is not added to m_posted and no later step reverses it.
    const QString id = inventory::NextBundleNo(m_day);
    inventory::BundleOrder o;
    o.id = id;
    o.date = m_day;
    o.bundleWarehouse = Warehouse();
    o.storeWarehouse = Chance(50) ? o.bundleWarehouse : Warehouse();
    o.product = QStringLiteral("T1");
    o.quantity = 1 + Pick(3);
    for (const QString& c : {QStringLiteral("F1"), QStringLiteral("A1"), QStringLiteral("B1")}) {
        // F1 is never left out, so a bundle has at least one component.
        if (c != QLatin1String("F1") && Chance(40)) continue;
        inventory::ComponentPick p;
        p.P_ID = c;
        p.cost = Currency::FromInt(2);
        if (c == QLatin1String("B1")) {
            Line l;
            // B1 needs a lot, and OutLine chooses its goods at random, so it gets five tries to
            // come up with B1. If none does, the component is left out, which is why a bundle may
            // lack B1 even when it was drawn.
            for (int tries = 0; tries < 5 && l.pId != c; ++tries) l = OutLine(o.bundleWarehouse, Currency::FromInt(1), Currency::FromInt(2));
            if (l.pId != c) continue;
            p.lotId = l.lot;
            p.ph = l.ph;
        }
        inventory::StageBundleLine(id, CurrentUserName, p, Currency::FromInt(1 + Pick(2)));
    }
    inventory::BundlePosting post(o);
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const QString what = QStringLiteral("bundle %1 of %2 T1 from %3 into %4").arg(id).arg(o.quantity).arg(o.bundleWarehouse, o.storeWarehouse);
    StepResult r = Outcome(what, post.Post());
    docs::ClearStagedLines(id); // as the window does, after the commit or the refusal
    return r;
}

StepResult Shop::Repair()
{
    // Builds an order from parts and one labour line, writes both straight to the staging table
    // and lets RepairAmounts work out the totals. Parts have to come from the order's own
    // warehouse.
    repair::RepairOrderHeader h;
    h.id = repair::NextRepairOrderNumber(m_day, m_now);
    h.date = m_day;
    h.customerId = QStringLiteral("K2");
    h.customerName = m_names.customers[1];
    h.carNo = QStringLiteral("京A12345");
    h.warehouse = Warehouse();
    h.employee = m_names.employees[0];
    h.settlement = m_names.accounts[0];
    h.pickUpDate = m_day;
    h.userName = CurrentUserName;
    Currency parts;
    for (int n = 1 + Pick(2); n > 0; --n) {
        Line l = OutLine(h.warehouse, Currency::FromInt(5), Currency::FromInt(15));
        // A skipped line is not replaced, so an order may end up with no parts at all and consist
        // of labour only; parts then stays zero.
        if (l.pId.startsWith(QLatin1Char('B'))) continue; // parts are taken first in, first out
        // Amounts travel as text and are cast to numeric in the statement, so they arrive as exact
        // decimals.
        Exec("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, U_Name) values (:v0, :v1, cast(:v2 as numeric),"
             " cast(:v3 as numeric), :v4, :v5)",
             {h.id, l.pId, l.sl.ToSqlText(), l.dj.ToSqlText(), l.unit, CurrentUserName});
        parts += (l.sl * l.dj).Rounded(2);
    }
    const Currency fee = Currency::FromInt(30 * (1 + Pick(2)));
    // The 1 in wx_zt marks the labour line. The stock queries here leave out movement rows with
    // that mark, since labour moves no goods. The price stays 30 while the line's amount is 30 or
    // 60, so the fee must be passed on its own.
    Exec("insert into T_Table (id, P_ID, sl, dj, ze, Personnel_Name, wx_zt, U_Name) values (:v0, 'R01', 1, 30,"
         " cast(:v1 as numeric), :v3, 1, :v2)",
         {h.id, fee.ToSqlText(), CurrentUserName, m_names.employees[1]});
    repair::RepairAmounts a;
    a.SetParts(parts);
    a.SetLabour(fee);
    // Received is either set to zero or left at what the amounts propose. The discount comes
    // afterwards, and Values() is read only when all choices are made.
    if (Chance(50)) a.SetReceived(Currency());
    if (Chance(20)) a.SetDiscount(Currency::FromInt(1));
    h.amounts = a.Values();
    repair::RepairSettings settings;
    settings.allowNegativeStock = AllowNegativeStock;
    repair::RepairPosting post(h, settings, [](const QString&) { return true; });
    const QString what = QStringLiteral("repair order %1 from %2 total %3 received %4")
                             .arg(h.id, h.warehouse, Num(h.amounts.total), Num(h.amounts.received));
    StepResult r = Outcome(what, post.Post());
    if (r.refused) docs::ClearStagedLines(h.id);
    return Finish(r, {h.id, int(StockMovementKind::Repair), Posted::Repair});
}

// ---- Money

StepResult Shop::CustomerReceipt()
{
    // Takes a payment over some of the customer's open documents. The amount, 1.00 to 200.00, is
    // drawn without regard to what the ticked documents owe, so it may fall short of them or
    // exceed them.
    const QString customer = Chance(50) ? QStringLiteral("K1") : QStringLiteral("K2");
    docs::PaymentAllocation a;
    a.SetDocuments(docs::OpenDocuments(docs::PartySide::Customer(), customer));
    for (int i = 0; i < a.Documents().size(); ++i)
        if (Chance(60)) a.AllocateToDocument(i, true);
    a.SetPayment(Money(100, 20000));
    if (Chance(20)) a.SetDiscount(Currency::FromInt(1));
    docs::PaymentHeader h;
    h.PartyId = customer;
    h.PartyName = customer == QLatin1String("K1") ? m_names.customers[0] : m_names.customers[1];
    h.Settlement = Chance(50) ? m_names.accounts[0] : m_names.accounts[1];
    h.Personnel_Name = m_names.employees[0];
    h.date = m_day;
    StepResult r;
    r.description = QStringLiteral("customer receipt from %1 of %2 over %3 documents")
                        .arg(customer, Num(a.Payment()))
                        .arg(a.SelectedCount());
    // A reason from the check ends the step before anything is saved. An error from SavePayment is
    // reported as a refusal too, so a caller sees both in the same form.
    const QString no = docs::CheckPayment(docs::PartySide::Customer(), h, a);
    if (!no.isEmpty()) {
        r.refused = true;
        r.message = no;
        return r;
    }
    try {
        // The number exists only once the payment is saved, so it is added to the description
        // here. Payments are not recorded in m_posted, and the reversal steps never choose them.
        const QString id = docs::SavePayment(docs::PartySide::Customer(), h, a, m_now);
        r.description += QStringLiteral(" as ") + id;
    } catch (const EDatabaseError& e) {
        r.refused = true;
        r.message = e.Message();
    }
    return r;
}

StepResult Shop::SupplierPayment()
{
    // The same path as CustomerReceipt on the supplier side. The side is passed to OpenDocuments,
    // CheckPayment and SavePayment alike and must agree in all three, or documents of one party
    // kind would be settled as the other's.
    const QString supplier = Chance(50) ? QStringLiteral("S1") : QStringLiteral("S2");
    docs::PaymentAllocation a;
    a.SetDocuments(docs::OpenDocuments(docs::PartySide::Supplier(), supplier));
    for (int i = 0; i < a.Documents().size(); ++i)
        if (Chance(60)) a.AllocateToDocument(i, true);
    a.SetPayment(Money(100, 20000));
    if (Chance(20)) a.SetDiscount(Currency::FromInt(1));
    docs::PaymentHeader h;
    h.PartyId = supplier;
    h.PartyName = supplier == QLatin1String("S1") ? m_names.suppliers[0] : m_names.suppliers[1];
    h.Settlement = Chance(50) ? m_names.accounts[0] : m_names.accounts[1];
    h.Personnel_Name = m_names.employees[1];
    h.date = m_day;
    StepResult r;
    r.description = QStringLiteral("supplier payment to %1 of %2 over %3 documents")
                        .arg(supplier, Num(a.Payment()))
                        .arg(a.SelectedCount());
    const QString no = docs::CheckPayment(docs::PartySide::Supplier(), h, a);
    if (!no.isEmpty()) {
        r.refused = true;
        r.message = no;
        return r;
    }
    try {
        const QString id = docs::SavePayment(docs::PartySide::Supplier(), h, a, m_now);
        r.description += QStringLiteral(" as ") + id;
    } catch (const EDatabaseError& e) {
        r.refused = true;
        r.message = e.Message();
    }
    return r;
}

StepResult Shop::MoneyEntry()
{
    // One step for the cash side: new expenses and income, deposits and withdrawals, transfers
    // between the two accounts, and later changes to each of these. Account and amount are drawn
    // once, before the kind is chosen.
    StepResult r;
    const QString account = Chance(50) ? m_names.accounts[0] : m_names.accounts[1];
    const Currency amount = Money(100, 30000);
    try {
        // Of the six draws, 0 and 1 make a new entry, 2 a deposit or withdrawal, 4 and 5 change
        // something that exists, and the remaining one makes an account transfer.
        switch (Pick(6)) {
        case 4: {
            // An expense or income changed afterwards: amount and account.
            const QStringList ids = Column(QStringLiteral("select id::text || '|' || zt::text from Fy_Sr_jl order by id"));
            if (ids.isEmpty()) return {QStringLiteral("change of an entry: none yet"), true, QString()};
            const QStringList pick = OneOf(ids).split(QLatin1Char('|'));
            const finance::MoneyKind kind = pick[1] == QLatin1String("0") ? finance::MoneyKind::Expense : finance::MoneyKind::Income;
            finance::MoneyEntry e;
            // Carrying an existing id is what makes this a change; the new entry further down
            // leaves the id alone.
            e.id = pick[0].toInt();
            e.item = QStringLiteral("改");
            e.amount = amount;
            e.date = m_day;
            e.handler = m_names.employees[1];
            e.account = account;
            r.description = QStringLiteral("entry %1 changed to %2 on %3").arg(pick[0], Num(amount), account);
            finance::SaveEntry(kind, e, m_now);
            break;
        }
        case 5: {
            // A deposit, withdrawal or account transfer changed afterwards.
            const QStringList ids = Column(QStringLiteral("select distinct T_ID from Xj_Yh_jl where T_ID is not null order by 1"));
            if (ids.isEmpty()) return {QStringLiteral("change of a movement: none yet"), true, QString()};
            const QString tId = OneOf(ids);
            const std::optional<finance::MovementRows> rows = finance::ReadMovement(tId);
            if (!rows) return {QStringLiteral("change of movement ") + tId + QStringLiteral(": not found"), true, QString()};
            if (rows->transfer) {
                finance::Transfer t;
                t.tId = tId;
                // From and to are exchanged on purpose, so the change reverses the direction as
                // well as the amount, and both accounts' balances have to be worked out again.
                t.from = rows->to;
                t.to = rows->from;
                t.amount = amount;
                t.handler = m_names.employees[1];
                t.date = m_day;
                r.description = QStringLiteral("transfer %1 changed to %2 %3 -> %4").arg(tId, Num(amount), t.from, t.to);
                finance::SaveTransfer(t, m_now);
            } else {
                // Starts from the movement as it was read, so its direction and the other details
                // stay; only account and amount are replaced.
                finance::CashMovement m = rows->movement;
                m.tId = tId;
                m.account = account;
                m.amount = amount;
                r.description = QStringLiteral("movement %1 changed to %2 on %3").arg(tId, Num(amount), account);
                finance::SaveMovement(m, m_now);
            }
            break;
        }
        case 0:
        case 1: {
            const finance::MoneyKind kind = Chance(50) ? finance::MoneyKind::Expense : finance::MoneyKind::Income;
            finance::MoneyEntry e;
            e.item = kind == finance::MoneyKind::Expense ? QStringLiteral("房租") : QStringLiteral("废品收入");
            e.amount = amount;
            e.date = m_day;
            e.handler = m_names.employees[1];
            e.account = account;
            r.description = QStringLiteral("%1 of %2 on %3")
                                .arg(kind == finance::MoneyKind::Expense ? QStringLiteral("expense") : QStringLiteral("income"),
                                     Num(amount), account);
            const int id = finance::SaveEntry(kind, e, m_now);
            // Sometimes the new entry is deleted at once, which should leave the account as it
            // was. SaveEntry's returned id is needed for that.
            if (Chance(15)) {
                finance::DeleteEntry(kind, id);
                r.description += QStringLiteral(", deleted");
            }
            break;
        }
        case 2: {
            finance::CashMovement m;
            m.move = Chance(50) ? finance::CashMove::Deposit : finance::CashMove::Withdrawal;
            m.account = account;
            m.amount = amount;
            m.handler = m_names.employees[1];
            m.at = m_now;
            r.description = QStringLiteral("%1 of %2 on %3")
                                .arg(m.move == finance::CashMove::Deposit ? QStringLiteral("deposit") : QStringLiteral("withdrawal"),
                                     Num(amount), account);
            const QString id = finance::SaveMovement(m, m_now);
            if (Chance(15)) {
                // The deletion is given the account and amount as well as the number, so these
                // must be the values just saved.
                finance::DeleteMovement(id, account, amount);
                r.description += QStringLiteral(", deleted");
            }
            break;
        }
        default: {
            finance::Transfer t;
            t.from = account;
            // Always the other of the two accounts, so a transfer never goes from an account to
            // itself.
            t.to = account == m_names.accounts[0] ? m_names.accounts[1] : m_names.accounts[0];
            t.amount = amount;
            t.handler = m_names.employees[1];
            t.date = m_day;
            r.description = QStringLiteral("account transfer of %1 %2 -> %3").arg(Num(amount), t.from, t.to);
            finance::SaveTransfer(t, m_now);
            break;
        }
        }
    } catch (const EDatabaseError& e) {
        r.refused = true;
        r.message = e.Message();
    }
    return r;
}

StepResult Shop::TopUp()
{
    // Covers both directions: a quarter of the draws are turned negative and stand for money paid
    // back.
    StoredValue::TopUpInput in;
    in.memberId = Chance(50) ? QStringLiteral("M1") : QStringLiteral("M2");
    in.memberName = QStringLiteral("会员");
    in.paid = Money(100, 50000);
    if (Chance(25)) in.paid = Currency() - in.paid; // a withdrawal
    // Only a positive payment earns a bonus. A withdrawal gets zero, and ProposeBonus is not asked
    // about a negative amount.
    in.bonus = in.paid > Currency() ? StoredValue::ProposeBonus(in.paid) : Currency();
    in.account = Chance(50) ? m_names.accounts[0] : m_names.accounts[1];
    StepResult r;
    r.description = QStringLiteral("top-up of %1 (+%2) for %3 into %4").arg(Num(in.paid), Num(in.bonus), in.memberId, in.account);
    try {
        // Post gives back a text only when it refuses; an empty optional means that the top-up was
        // made.
        if (auto no = StoredValue::Post(in, m_now)) {
            r.refused = true;
            r.message = *no;
        }
    } catch (const EDatabaseError& e) {
        r.refused = true;
        r.message = e.Message();
    }
    return r;
}

StepResult Shop::Points()
{
    // Adds or takes off up to 59 points. Zero can be drawn too, and it is left to the called
    // function whether that is accepted.
    const QString member = Chance(50) ? QStringLiteral("M1") : QStringLiteral("M2");
    const int count = Pick(60);
    StepResult r;
    std::optional<QString> no;
    if (Chance(60)) {
        r.description = QStringLiteral("points +%1 for %2").arg(count).arg(member);
        no = Points::Increase(member, count, QStringLiteral("赠送"));
    } else {
        // Decrease also wants the holding the operator was shown, so it is read just before. A
        // member without a row gives an empty list, and value(0) then yields an empty text that
        // converts to 0.
        const QStringList shown = Column(QStringLiteral("select coalesce(M_Integral, 0)::integer from Member where M_ID = :v0"), {member});
        r.description = QStringLiteral("points -%1 for %2 (holding %3)").arg(count).arg(member, shown.value(0));
        no = Points::Decrease(member, count, shown.value(0).toInt(), QStringLiteral("兑换"));
    }
    if (no) {
        r.refused = true;
        r.message = *no;
    }
    return r;
}

// ---- Costs and lots set by hand

namespace {

// Leaves Currency's ten-thousandths for a wider type, so that quantity × cost can be worked out
// without being rounded to four decimals on the way.
long double Ld(Currency c) { return c.Units() / 10000.0L; }

// A goods in a warehouse as its lots give it: goods costed first in, first out are worth Σ rest × the
// lot's price and the stock no lot carries at the stock's cost; every other goods quantity × cost.
struct PairFigures {
    // Stays false when the warehouse has no stock row for the goods. The other figures then keep
    // their defaults and mean nothing, so callers must test it first.
    bool found = false, fifo = false;
    Currency qty, cost;
    long double worth = 0;
    int changes = 0; // its rows of cost changes (CB_Change)
};

PairFigures FiguresOf(const QString& g, const QString& w)
{
    TMyADOQuery q;
    // Without a grouping the lots part always gives exactly one row, so the cross join keeps the
    // stock row even when no lot exists. Example for first in, first out: 3 at 2.00 and 2 at 2.50
    // are worth 11.00; with 6 in stock at a cost of 2.20, the one unit outside the lots adds 2.20,
    // making 13.20.
    q.SQL.Add(QStringLiteral(
                  "with lots as (select sum(T_SL) as q, sum(T_SL * %1) as w from StockChange"
                  "   where P_ID = :g and W_Name = :w and Zt in (%2) and coalesce(wx_zt, 0) <> 1)"
                  " select s.Part_SL, s.Part_CB, coalesce(b.P_Costing, '') = '先进先出法' as fifo,"
                  "  (case when coalesce(b.P_Costing, '') = '先进先出法'"
                  "        then coalesce(lots.w, 0) + (s.Part_SL - coalesce(lots.q, 0)) * coalesce(s.Part_CB, 0)"
                  "        else s.Part_SL * coalesce(s.Part_CB, 0) end)::text as worth,"
                  "  (select count(*) from CB_Change c where c.P_ID = s.P_ID and c.W_Name = s.W_Name) as n"
                  " from Stock s join PartBasic b on b.P_ID = s.P_ID cross join lots"
                  " where s.P_ID = :g and s.W_Name = :w")
                  .arg(StockLots::LotPriceSql(), LotMovementKindsSql()));
    q.Param(QStringLiteral("g"), g);
    q.Param(QStringLiteral("w"), w);
    q.Open();
    PairFigures f;
    if (q.IsEmpty()) return f;
    f.found = true;
    f.fifo = q.FieldByName("fifo").AsBoolean();
    f.qty = q.FieldByName("Part_SL").AsCurrency();
    f.cost = q.FieldByName("Part_CB").AsCurrency();
    // The worth is fetched as text and parsed here, because a product of quantity and price can
    // have more decimals than Currency's four.
    f.worth = std::strtold(q.FieldByName("worth").AsString().toLatin1().constData(), nullptr);
    f.changes = q.FieldByName("n").AsInteger();
    return f;
}

// For messages only: the comparison in AverageCost uses the unrounded figures.
QString WorthText(long double v) { return QString::number(double(v), 'f', 4); }

} // namespace

// 调整均价: the operator sets a goods' cost in a warehouse by hand. Weighted-average goods take it:
// their worth becomes quantity × the new cost. Goods costed first in, first out are worth their
// lots: a cost set by hand either revalues them so (the worth is quantity × the new cost) or is
// refused and writes nothing; accepted with no effect on the worth, it is a finding.
StepResult Shop::AverageCost()
{
    const QString g = OneOf(m_goods), w = Warehouse();
    const QString pair = g + QLatin1Char('|') + w;
    // Taken before the change, so that a refusal can be checked against it. Cost, worth and the
    // count of change rows all come from one statement.
    const PairFigures before = FiguresOf(g, w);
    if (!before.found) return {QStringLiteral("调整均价 of %1: no stock there").arg(pair), true, QString()};
    AverageCostChange c;
    c.goodsId = g;
    c.warehouse = w;
    c.oldCost = before.cost;
    c.quantity = before.qty;
    // Drawn in ten-thousandths, from 1.0000 to 15.0000, so most costs are not whole cents. If the
    // draw equals the present cost it is raised by 0.01, since otherwise there would be no change
    // to observe.
    c.newCost = Currency::FromUnits(std::uniform_int_distribution<int>(10000, 150000)(m_rng));
    if (c.newCost == c.oldCost) c.newCost += Currency::FromUnits(100);
    c.oldText = before.cost.ToString() + QStringLiteral("元");
    c.newText = c.newCost.ToString();
    StepResult r;
    r.description = QStringLiteral("调整均价 of %1 (%2, %3 in stock worth %4) %5 -> %6")
                        .arg(pair, before.fifo ? QStringLiteral("first in, first out") : QStringLiteral("weighted average"),
                             Num(before.qty), WorthText(before.worth), Num(c.oldCost), Num(c.newCost));
    bool written = false;
    try {
        // A refusal can show in two ways, as a false result or as an exception. Both leave written
        // false, but only the exception brings a message.
        written = ApplyAverageCost(c);
    } catch (const EDatabaseError& e) {
        r.message = e.Message();
    }
    const PairFigures after = FiguresOf(g, w);
    if (!written) {
        // Refused: nothing may have changed (the run compares every figure with those before).
        r.refused = true;
        // The bracket at the start marks this as the run's own text. The check below skips
        // messages that begin with one, so a first-in-first-out goods refused without a reason is
        // not reported as refused for a wrong one.
        if (r.message.isEmpty()) r.message = QStringLiteral("(nothing written)");
        static const QString fifoReason = QStringLiteral("该商品采用的是先进先出法，成本按批次计算，不能调整均价！");
        if (!before.fifo)
            r.finding = QStringLiteral("调整均价@%1: weighted-average goods refused a cost of %2: %3").arg(pair, Num(c.newCost), r.message);
        else if (!r.message.startsWith(QLatin1Char('(')) && r.message != fifoReason)
            r.finding = QStringLiteral("调整均价@%1: refused with \"%2\", not \"%3\"").arg(pair, r.message, fifoReason);
        // Runs last and replaces an earlier finding: a refusal that still changed the cost or
        // added a change row matters more than its wording.
        if (after.cost != before.cost || after.changes != before.changes)
            r.finding = QStringLiteral("调整均价@%1: refused (%2), yet Part_CB %3 -> %4, cost changes %5 -> %6")
                            .arg(pair, r.message, Num(before.cost), Num(after.cost))
                            .arg(before.changes)
                            .arg(after.changes);
        return r;
    }
    // The program stamps the change with the machine's calendar day; the shop's day is the run's: the
    // change moves to it, at the time of day it was made (as postings stamp their rows).
    Redate("update CB_Change set Date_Time = :v0 || substr(Date_Time, 11) where P_ID = :v1 and W_Name = :v2"
         " and Date_Time >= :v3",
         {m_day.toString(QStringLiteral("yyyy-MM-dd")), g, w, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    // Tells the caller that this goods and warehouse was revalued on purpose, so a jump in its
    // worth is expected.
    r.revalued << pair;
    const long double expected = Ld(after.qty) * Ld(c.newCost);
    const long double off = after.worth - expected;
    // Both tests must fail for a finding. The second allows half a ten-thousandth per unit, the
    // rounding of a four-decimal cost. With 100 units, 250.004 against 250.006 round to different
    // cents, but they are only 0.002 apart where 0.005 is allowed, so it passes.
    if (std::llround(after.worth * 100) != std::llround(expected * 100) && std::fabs(off) > 0.00005L * std::fabs(Ld(after.qty)) + 1e-9L)
        r.finding = QStringLiteral("调整均价@%1: %2 goods accepted a cost of %3 (Part_CB %4 -> %5, cost changes %6 -> %7),"
                                   " the worth the lots give %8 -> %9 where quantity %10 × the new cost is %11")
                        .arg(pair, before.fifo ? QStringLiteral("first-in-first-out") : QStringLiteral("weighted-average"),
                             Num(c.newCost), Num(before.cost), Num(after.cost))
                        .arg(before.changes)
                        .arg(after.changes)
                        .arg(WorthText(before.worth), WorthText(after.worth), Num(after.qty), WorthText(expected));
    return r;
}

// A lot repair: one unit of a goods in a warehouse was counted on the wrong lot; the operator moves
// it to another lot of the same goods and warehouse (one that gave at least that much) and corrects
// the lot's expiry. The stock stays what it was; goods costed first in, first out are then worth
// their lots at their new rests. The documents that made either lot or took from the raised one are
// not taken back afterwards (that would give the raised lot more than it received).
StepResult Shop::RepairLot()
{
    // Any lot holding a whole unit can be lowered by one without going below zero.
    const QStringList from = Column(QStringLiteral("select Auto_ID from StockChange where Zt in (%1) and T_SL >= 1"
                                                   " and coalesce(wx_zt, 0) <> 1 order by Auto_ID")
                                        .arg(LotMovementKindsSql()));
    if (from.isEmpty()) return {QStringLiteral("lot repair: no lot holds a unit"), true, QString()};
    const int a = OneOf(from).toInt();
    // The raised lot must have given out at least one unit, so that its rest stays within what it
    // received. With 10 received and 9 left it qualifies; with 10 left it does not.
    const QStringList to = Column(QStringLiteral("select b.Auto_ID from StockChange a join StockChange b on b.P_ID = a.P_ID"
                                                 " and b.W_Name = a.W_Name and b.Auto_ID <> a.Auto_ID and b.Zt in (%1)"
                                                 " and abs(coalesce(b.Unit_SL, 0)) - coalesce(b.T_SL, 0) >= 1"
                                                 " where a.Auto_ID = :v0 order by b.Auto_ID")
                                      .arg(LotMovementKindsSql()),
                                  {a});
    if (to.isEmpty()) return {QStringLiteral("lot repair of lot %1: no other lot gave a unit").arg(a), true, QString()};
    const int b = OneOf(to).toInt();
    TMyADOQuery q;
    // Reads both lots in one statement, together with the sum of all lots and the stock of the
    // pair. Those two sums decide below which lot is repaired first.
    q.SQL.Add(QStringLiteral("select l.Auto_ID, l.id, l.P_ID, l.W_Name, l.T_SL, coalesce(l.ph, '') as ph,"
                             " coalesce(l.SC_Date, '') as sc, coalesce(l.Useful_Life, '') as ul,"
                             " coalesce(g.P_Costing, '') = '先进先出法' as fifo,"
                             " (select sum(x.T_SL) from StockChange x where x.P_ID = l.P_ID and x.W_Name = l.W_Name"
                             "   and x.Zt in (%1)) as lots,"
                             " (select sum(s.Part_SL) from Stock s where s.P_ID = l.P_ID and s.W_Name = l.W_Name) as stock"
                             " from StockChange l join PartBasic g on g.P_ID = l.P_ID where l.Auto_ID in (:a, :b)"
                             " order by l.Auto_ID")
                  .arg(LotMovementKindsSql()));
    q.Param(QStringLiteral("a"), a);
    q.Param(QStringLiteral("b"), b);
    q.Open();
    struct L {
        int id = 0;
        QString doc, ph, sc, ul;
        Currency rest;
    } lots[2];
    QString pair;
    bool fifo = false;
    Currency held, stock;
    int n = 0;
    for (q.First(); !q.Eof() && n < 2; q.Next(), ++n) {
        lots[n].id = q.FieldByName("Auto_ID").AsInteger();
        lots[n].doc = q.FieldByName("id").AsString();
        lots[n].ph = q.FieldByName("ph").AsString();
        lots[n].sc = q.FieldByName("sc").AsString().left(10);
        lots[n].ul = q.FieldByName("ul").AsString().left(10);
        lots[n].rest = q.FieldByName("T_SL").AsCurrency();
        pair = q.FieldByName("P_ID").AsString() + QLatin1Char('|') + q.FieldByName("W_Name").AsString();
        fifo = q.FieldByName("fifo").AsBoolean();
        held = q.FieldByName("lots").AsCurrency();
        stock = q.FieldByName("stock").AsCurrency();
    }
    if (n < 2) return {QStringLiteral("lot repair of lots %1, %2: gone").arg(a).arg(b), true, QString()};
    // The rows come ordered by Auto_ID, not by role. After the swap lots[0] is always the lot to
    // lower and lots[1] the one to raise, which everything below relies on.
    if (lots[0].id != a) std::swap(lots[0], lots[1]);
    const Currency one = Currency::FromInt(1);
    LotRepair::Change down{lots[0].id, lots[0].sc, lots[0].ul, lots[0].ph, lots[0].rest - one};
    LotRepair::Change up{lots[1].id, lots[1].sc, lots[1].ul, lots[1].ph, lots[1].rest + one};
    // A lot of a batch gets its expiry corrected.
    if (!lots[0].ph.isEmpty()) down.usefulLife = QStringLiteral("2029-%1-15").arg(1 + Pick(9), 2, 10, QLatin1Char('0'));
    StepResult r;
    r.description = QStringLiteral("lot repair of %1: lot %2 %3 -> %4%5, lot %6 %7 -> %8")
                        .arg(pair)
                        .arg(down.autoId)
                        .arg(Num(lots[0].rest), Num(down.remaining),
                             down.usefulLife == lots[0].ul ? QString() : QStringLiteral(" expiring ") + down.usefulLife)
                        .arg(up.autoId)
                        .arg(Num(lots[1].rest), Num(up.remaining));
    // The stock follows a repair where its lots hold all of it: the lot raised first where lowering
    // one would make them hold all of it, so that the stock ends where it was.
    const bool upFirst = held - one == stock;
    const LotRepair::Change& first = upFirst ? up : down;
    const LotRepair::Change& second = upFirst ? down : up;
    try {
        LotRepair::Repair(first);
    } catch (const EDatabaseError& e) {
        r.refused = true;
        r.message = e.Message();
        return r;
    }
    try {
        LotRepair::Repair(second);
    } catch (const EDatabaseError& e) {
        // The first half already stands, so it is taken back with the rest and expiry read at the
        // start. Otherwise a unit would have been lost or gained while the step reports a refusal.
        LotRepair::Change back = first;
        back.remaining = first.autoId == down.autoId ? lots[0].rest : lots[1].rest;
        back.usefulLife = first.autoId == down.autoId ? lots[0].ul : lots[1].ul;
        LotRepair::Repair(back);
        r.refused = true;
        r.message = e.Message();
        return r;
    }
    // Pinned documents are passed over by Unpost, Delete and Red for the rest of the run. The
    // query adds those that took from the raised lot, since their reversal would give units back
    // to it.
    m_pinned << lots[0].doc << lots[1].doc;
    for (const QString& id : Column(QStringLiteral("select distinct m.id from Lot_Taken x join StockChange m"
                                                   " on m.Auto_ID = x.Auto_ID where x.Lot_ID = :v0"),
                                    {up.autoId}))
        m_pinned << id;
    // The two lots may have different prices, so moving a unit changes the worth of goods costed
    // by lot. With weighted average the worth is quantity × cost, and neither changed.
    if (fifo) {
        r.revalued << pair;
        r.relotted = true;
    }
    return r;
}

// ---- Reversals

StepResult Shop::Reverse(const Posted& doc, int mode, bool remove)
{
    // Does all three kinds of reversal: mode 0 un-posts, 1 deletes and 2 reverses red, and mode
    // also indexes the names below, so it must stay within 0 to 2. With remove set, the document
    // is taken out of m_posted after success; Finish passes false because it has not recorded it
    // yet.
    StepResult r;
    static const char* names[] = {"un-post", "delete", "red reversal"};
    r.description = QStringLiteral("%1 of %2").arg(QLatin1String(names[mode]), doc.id);
    // The day the document was dated and what it moved: the worth of those goods and warehouses on
    // that day and after is no longer what it was.
    const QStringList moved = Column(QStringLiteral("select distinct left(Date_Time, 10) || '#' || P_ID || '|' || W_Name"
                                                    " from StockChange where id = :v0 and coalesce(wx_zt, 0) <> 1"),
                                     {doc.id});
    try {
        if (mode == 2) {
            // The order matters: first the reasons against reversing at all, then the shortages it
            // would cause, and only then the run, which is handed the shortage list. Shortages
            // stop it only when negative stock is not allowed.
            docs::RedReversal red(doc.id, doc.zt);
            if (QString no = red.Refusal(); !no.isEmpty()) {
                r.refused = true;
                r.message = no;
                return r;
            }
            const QList<docs::RedShortage> shortages = red.Shortages();
            if (!shortages.isEmpty() && !AllowNegativeStock) {
                r.refused = true;
                // Separates a refusal for lack of stock from other refusals; Finish treats the
                // first as expected and the second as a fault to report.
                r.shortage = true;
                r.message = red.RefusalText(shortages);
                return r;
            }
            red.Run(shortages);
        } else {
            std::unique_ptr<docs::DocumentReversal> rev;
            switch (doc.side) {
            case Posted::Supplier: rev = std::make_unique<docs::SupplierDocumentReversal>(); break;
            case Posted::Customer: rev = std::make_unique<docs::CustomerDocumentReversal>(); break;
            case Posted::Repair: rev = std::make_unique<docs::RepairOrderReversal>(); break;
            default: r.refused = true; r.message = QStringLiteral("(a stock sheet is reversed red only)"); return r;
            }
            if (mode == 0) {
                if (doc.exchange) {
                    r.refused = true;
                    r.message = QStringLiteral("(an exchange is not un-posted)");
                    return r;
                }
                // The un-posting returns the number of the pending sheet it wrote. It is kept in a
                // member because Unpost needs it afterwards to post the sheet again.
                m_lastPending = rev->Unpost(doc.id);
            } else {
                rev->Delete(doc.id, QStringLiteral("录入错误"));
            }
        }
    } catch (const docs::EStockBelowZero& e) {
        // Negative stock refused and the stock below what the reversal takes off: refused, as a
        // posting taking it there would be.
        r.refused = true;
        r.shortage = true;
        r.message = e.Message();
        return r;
    } catch (const EDatabaseError& e) {
        r.refused = true;
        r.message = e.Message();
        return r;
    }
    for (const QString& m : moved) {
        const QDate d = QDate::fromString(m.section(QLatin1Char('#'), 0, 0), QStringLiteral("yyyy-MM-dd"));
        // Keeps the earliest day among the document's rows, since figures from that day on are
        // affected.
        if (!r.reversedDay.isValid() || d < r.reversedDay) r.reversedDay = d;
        r.reversedPairs << m.section(QLatin1Char('#'), 1);
    }
    if (remove)
        for (int i = 0; i < m_posted.size(); ++i)
            if (m_posted[i].id == doc.id) {
                m_posted.removeAt(i);
                break;
            }
    return r;
}

StepResult Shop::Finish(StepResult r, const Posted& doc)
{
    // Every posting with a recordable document ends here. A refused one is returned untouched, as
    // there is nothing to reverse or remember.
    if (r.refused) return r;
    // Stock sheets can only be reversed red, and a client never reverses red, so for clients they
    // skip the immediate reversal and are simply recorded.
    if (Chance(m_undoPercent) && !(m_client > 0 && doc.side == Posted::Sheet)) {
        // Clients delete an exchange and un-post or delete other documents. A single shop reverses
        // sheets red, deletes an exchange or reverses it red, and uses any of the three modes on
        // the rest.
        const int mode = m_client > 0 ? (doc.exchange ? 1 : Pick(2))
                                      : doc.side == Posted::Sheet ? 2 : (doc.exchange ? 1 + Pick(2) : Pick(3));
        StepResult u = Reverse(doc, mode, false);
        r.description += QStringLiteral(", then at once ") + u.description;
        if (u.refused && m_client > 0) {
            // Another client used its goods in between: refused as it should be; the document stays.
            r.description += QStringLiteral(" (refused: ") + u.message + QLatin1Char(')');
            m_posted << doc;
            return r;
        }
        if (u.refused && u.shortage) {
            // Stock already below zero and negative stock refused: the red reversal's shortage list
            // (or the un-posting's and deletion's refusal) refuses it, as it should; the document
            // stays.
            r.description += QStringLiteral(" (refused for the shortage)");
            m_posted << doc;
            return r;
        }
        if (u.refused) {
            // Nothing was used since it was posted: reversing it at once must work.
            r.refused = false;
            // A message on a step that is not refused is the signal that something went wrong
            // here: the posting stands, but its reversal failed without a known reason.
            r.message = QStringLiteral("the reversal at once was refused: ") + u.message;
            r.undone = false;
            m_posted << doc;
            r.description += QStringLiteral(" (refused)");
            return r;
        }
        // Marks that posting and reversal cancelled out. The document is not recorded, so no later
        // step tries to reverse it a second time.
        r.undone = true;
        return r;
    }
    m_posted << doc;
    return r;
}

Shop::TakenOver Shop::TakeOver(const QString& prefix, int numberKind, int sheetKind, const QString& pending)
{
    // Opens a new document and moves a pending sheet into it, as a user would. The caller gets the
    // new number, the party and warehouse, and the lines, which stay staged for the posting.
    docs::SheetKind kind;
    kind.prefix = prefix;
    kind.numberKind = numberKind;
    kind.sheetKind = sheetKind;
    docs::DocumentSheet sheet(kind, CurrentUserName, CurrentUserCode);
    // Start comes first because the document must be open before the sheet can be moved into it,
    // and PrepareTakeOver has to precede TakeOverSheet. The number is read only at the end.
    sheet.Start(m_day);
    docs::PrepareTakeOver(CurrentUserName, pending, docs::TakeOverSource::PendingSheet);
    sheet.TakeOverSheet(pending);
    TakenOver t;
    t.id = sheet.Number();
    TMyADOQuery h;
    // The head data is read from the pending sheet itself, which therefore still has to exist
    // after the take-over. Provide_id holds the party for both sides, a supplier for a receipt and
    // a customer for a sale.
    h.SQL.Add(QStringLiteral("select Provide_id, W_Name from TempSheet where id = :id limit 1"));
    h.Param(QStringLiteral("id"), pending);
    h.Open();
    t.party = h.FieldByName("Provide_id").AsString();
    t.warehouse = h.FieldByName("W_Name").AsString();
    TMyADOQuery q;
    // Read back under the new number. Only goods, quantity and price are copied, enough for Total
    // and the line count; unit, batch and lot stay in the staged rows the posting works from.
    q.SQL.Add(QStringLiteral("select P_ID, sl, dj, dzl from T_Table where id = :id order by Auto_ID"));
    q.Param(QStringLiteral("id"), t.id);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        Line l;
        l.pId = q.FieldByName("P_ID").AsString();
        l.sl = q.FieldByName("sl").AsCurrency();
        l.dj = q.FieldByName("dj").AsCurrency();
        t.lines << l;
    }
    return t;
}

StepResult Shop::Unpost()
{
    // Un-posting is open only to documents with a party that are neither exchanges nor pinned, so
    // the others are filtered out before the choice instead of being refused after it.
    QList<Posted> party;
    for (const Posted& p : m_posted)
        if (p.side != Posted::Sheet && !p.exchange && !m_pinned.contains(p.id)) party << p;
    if (party.isEmpty()) return {QStringLiteral("un-post: nothing posted"), true, QString()};
    const Posted doc = OneOf(party);
    // Only receipts and sales can be posted again, because Receipt and Sale are the two steps that
    // accept a pending sheet.
    const bool again = (doc.id.startsWith(DocPrefix::PurchaseReceipt) || doc.id.startsWith(DocPrefix::Sale)) && Chance(60);
    StepResult r = Reverse(doc, 0, true);
    if (r.refused || !again) return r;
    // The operator opens the pending sheet the un-posting wrote and posts it again.
    StepResult p = doc.id.startsWith(DocPrefix::Sale) ? Sale(m_lastPending) : Receipt(m_lastPending);
    p.description = r.description + QStringLiteral(", posted again: ") + p.description;
    // The combined result must still say which day and goods the un-posting touched; the second
    // step knows nothing of it.
    p.reversedDay = r.reversedDay;
    p.reversedPairs = r.reversedPairs;
    p.undone = false; // the figures before this step held the un-posted document
    if (p.refused) {
        p.refused = false; // the un-posting stands and the pending sheet stays parked
        p.description += QStringLiteral(" (refused: ") + p.message + QLatin1Char(')');
        p.message.clear();
    }
    return p;
}

StepResult Shop::Delete()
{
    // Unlike Unpost this leaves exchanges in, since they can be deleted. Stock sheets and pinned
    // documents stay out.
    QList<Posted> party;
    for (const Posted& p : m_posted)
        if (p.side != Posted::Sheet && !m_pinned.contains(p.id)) party << p;
    if (party.isEmpty()) return {QStringLiteral("delete: nothing posted"), true, QString()};
    return Reverse(OneOf(party), 1, true);
}

StepResult Shop::Red()
{
    // The widest choice of the three: stock sheets can be reversed here too, and only pinned
    // documents are left out.
    QList<Posted> free;
    for (const Posted& p : m_posted)
        if (!m_pinned.contains(p.id)) free << p;
    if (free.isEmpty()) return {QStringLiteral("red reversal: nothing posted"), true, QString()};
    return Reverse(OneOf(free), 2, true);
}

// ---- The draw

std::vector<Shop::Kind> Shop::Kinds()
{
    // Each kind has a name, a weight and a call. The weights are relative and add up to 110 now,
    // so sale with 16 is drawn in 16 of 110 steps. The calls hold this shop's pointer, so the list
    // must not outlive the shop. Reordering the entries changes what a seed produces.
    return {
        {"receipt", 14, [this] { return Receipt(); }},
        {"purchase_return", 5, [this] { return PurchaseReturn(); }},
        {"sale", 16, [this] { return Sale(); }},
        {"sales_return", 5, [this] { return SalesReturn(); }},
        {"exchange", 4, [this] { return Exchange(); }},
        {"transfer", 6, [this] { return Transfer(); }},
        {"loss", 4, [this] { return Loss(); }},
        {"overflow", 4, [this] { return Overflow(); }},
        {"stocktake", 3, [this] { return Stocktake(); }},
        {"split", 3, [this] { return Split(); }},
        {"bundle", 3, [this] { return Bundle(); }},
        {"repair", 3, [this] { return Repair(); }},
        {"customer_receipt", 5, [this] { return CustomerReceipt(); }},
        {"supplier_payment", 5, [this] { return SupplierPayment(); }},
        {"money", 5, [this] { return MoneyEntry(); }},
        {"top_up", 4, [this] { return TopUp(); }},
        {"points", 3, [this] { return Points(); }},
        {"unpost", 4, [this] { return Unpost(); }},
        {"delete", 3, [this] { return Delete(); }},
        {"red", 5, [this] { return Red(); }},
        {"average_cost", 3, [this] { return AverageCost(); }},
        {"lot_repair", 3, [this] { return RepairLot(); }},
    };
}

QStringList Shop::StepKinds()
{
    // Kinds is not static, so a throwaway shop is made just to read the names. No step is run on
    // it.
    Shop s(0);
    QStringList out;
    for (const Kind& k : s.Kinds()) out << QString::fromLatin1(k.name);
    return out;
}

QString Shop::Tally() const
{
    QStringList out;
    // The three counts per kind follow the index used in Step: 0 done, 1 refused, 2 undone.
    for (auto it = m_tally.cbegin(); it != m_tally.cend(); ++it)
        out << QStringLiteral("%1 %2/%3/%4").arg(it.key()).arg(it.value()[0]).arg(it.value()[1]).arg(it.value()[2]);
    return QStringLiteral("done/refused/undone: ") + out.join(QStringLiteral(", "));
}

StepResult Shop::Step()
{
    // Moves the clock on, sets the stock rules for this step, draws a kind by weight and runs it.
    // The globals are set before the draw because the steps read them while they post.
    ++m_steps;
    // A minute passes per step from eight o'clock on and starts over after 600: step 1 is at
    // 08:01, step 599 at 17:59, step 600 at 08:00 again.
    m_now = QDateTime(m_day, QTime(8, 0)).addSecs(60 * (m_steps % 600));
    if (m_steps % 40 == 0) m_day = m_day.addDays(1);
    AllowNegativeStock = Chance(35);
    // Clients never allow negative stock. The draw above is made all the same, so it uses up
    // random numbers in either case.
    if (m_client > 0) AllowNegativeStock = false;
    WarnStockShortage = false;
    std::vector<Kind> kinds = Kinds();
    if (m_client > 0) {
        const QStringList concurrent = ConcurrentKinds();
        // Filtering before the weights are added keeps the remaining kinds in proportion to each
        // other.
        std::erase_if(kinds, [&](const Kind& k) { return !concurrent.contains(QLatin1String(k.name)); });
    }
    int total = 0;
    for (const Kind& k : kinds) total += k.weight;
    // The draw is reduced by each weight passed until it falls inside one. A draw of 14 is not
    // below receipt's 14, becomes 0 and falls to purchase_return in the full list.
    int draw = Pick(total);
    for (const Kind& k : kinds) {
        if (draw < k.weight) {
            StepResult r = k.run();
            r.day = m_day;
            // A refusal counts as refused even if undone were set as well, so each step adds to
            // exactly one of the three counts.
            ++m_tally[QString::fromLatin1(k.name)][r.refused ? 1 : r.undone ? 2 : 0];
            r.description = QStringLiteral("[%1%2] ").arg(QString::fromLatin1(k.name),
                                                         AllowNegativeStock ? QStringLiteral(", negative allowed")
                                                                            : QString()) +
                            r.description;
            return r;
        }
        draw -= k.weight;
    }
    return {};
}

} // namespace shoprun
