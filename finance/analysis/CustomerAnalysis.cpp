/*
 * Builds two customer reports from the stock ledger and the sales documents. The tracking report
 * reads one row of totals per customer and narrows the rows in memory: TrackingBar turns its boxes
 * into a TrackingCondition, Store carries it through the filters' extra map, and the page's copy
 * step rebuilds it with From and keeps the rows that Matches accepts. CustomerTracking offers the
 * same test without a window, where Read must fill the rows before Filter can pick from them. The
 * ranking report puts its filters into the SQL instead: PrepareRanking writes one statement per
 * page, and foldRanking fills the result of the two grouped pages.
 */
#include "finance/analysis/CustomerAnalysis.h"

#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "finance/analysis/Conditions.h"
#include "finance/analysis/Fold.h"
#include "finance/analysis/SalesColumns.h"
#include "finance/money/TradeSums.h"
#include "appkit/SmsHandOff.h"
#include "platform/widgets/DataGrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>

namespace analysis {

namespace {

// Prepare leaves documents whose bz equals this text out of both money sums, so it must match the
// stored text exactly.
const QString kCounterSaleMark = QStringLiteral("POS销售");
// Enter in a number box runs the query.
class EnterFilter : public QObject {
public:
    // The bar is also the QObject parent, so the filter is deleted with it and m_bar stays valid
    // for the filter's whole life.
    EnterFilter(TrackingBar* bar) : QObject(bar), m_bar(bar) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT m_bar->enterPressed();
                // Returning true ends the handling of the key here, so neither the number box nor
                // a default button of the window reacts to the same Enter.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TrackingBar* m_bar;
};

QComboBox* operators(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // Condition casts the index of the chosen entry to Comparison, so the entries must stay in the
    // order of its enumerators.
    c->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")});
    return c;
}

QLineEdit* amount(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(QStringLiteral("0.00"), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(90);
    // Accepts an optional minus and at most two decimals: -12.50 passes and 1.234 cannot be typed.
    // Each part is optional, so an empty box and a lone "-" pass as well.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]*(\\.[0-9]{0,2})?$")), e));
    return e;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

} // namespace

bool Compare(Currency value, Comparison op, Currency amount)
{
    // The customer's figure stands on the left: with Greater and an amount of 100, a value of
    // 100.01 matches and 100 does not.
    switch (op) {
    case Comparison::Equal:
        return value == amount;
    case Comparison::Greater:
        return value > amount;
    case Comparison::Less:
        return value < amount;
    case Comparison::NotEqual:
        return value != amount;
    }
    // Reached only when op was cast from a number that is none of the four enumerators; such a
    // condition matches nothing.
    return false;
}

void TrackingCondition::Store(QVariantMap& extra) const
{
    // The keys and value forms are a contract with From: enumerators travel as int and the amount
    // as text, so a change here needs the same change there.
    extra.insert(QStringLiteral("page"), int(page));
    extra.insert(QStringLiteral("never"), never);
    extra.insert(QStringLiteral("days"), days);
    extra.insert(QStringLiteral("op"), int(op));
    extra.insert(QStringLiteral("amount"), amount.ToSqlText());
    extra.insert(QStringLiteral("noDebt"), noDebt);
}

TrackingCondition TrackingCondition::From(const QVariantMap& extra)
{
    // A key missing from the map reads as 0 or false, so an empty map gives page 0, the first
    // entry of ComboBox1, with 0 days.
    TrackingCondition c;
    c.page = Page(extra.value(QStringLiteral("page")).toInt());
    c.never = extra.value(QStringLiteral("never")).toBool();
    c.days = extra.value(QStringLiteral("days")).toInt();
    c.op = Comparison(extra.value(QStringLiteral("op")).toInt());
    c.amount = Currency::FromString(extra.value(QStringLiteral("amount")).toString());
    c.noDebt = extra.value(QStringLiteral("noDebt")).toBool();
    return c;
}

void CustomerTracking::Prepare(TMyADOQuery& q)
{
    // Ledger and documents are each grouped per customer before the join, so a customer with 3
    // sales and 2 documents stays one row and no sum is multiplied. The left joins keep customers
    // without a type, sale or document. A document with YS_je 100, SS_je 60, YH_je 5 and yfk_je 10
    // adds 25 to qkje. Where the OpeningBalanceDocument condition holds, YS_je counts 0 in xsje
    // but still counts in qkje.
    q.SQL.Add(QStringLiteral(
        "select c.C_ID as c_id, coalesce(c.C_Name,'') as c_name, coalesce(t.NoteName,'') as khlx,"
        " coalesce(c.C_Linkman,'') as lxr, coalesce(c.C_Tel,'') as lxdh, coalesce(c.C_Personnel_Name,'') as ywy,"
        " coalesce(l.xsrq,'') as xsrq, coalesce(m.xsje,0) as xsje, coalesce(m.qkje,0) as qkje,"
        " coalesce(c.C_Address,'') as lxdz"
        " from CustomerBasic c left join Customer_Type t on t.Child_Num = c.C_Type"
        " left join (select DW_ID, max(Date_Time) as xsrq from StockChange"
        "  where Zt = :sale and not starts_with(coalesce(id,''), :ls) group by DW_ID) l on l.DW_ID = c.C_ID"
        " left join (select C_id,"
        "  sum(case when %1 then 0 else coalesce(YS_je,0) end) as xsje,"
        "  sum(coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0) - coalesce(yfk_je,0)) as qkje"
        "  from PJ_CK where coalesce(bz,'') <> :pos group by C_id) m on m.C_id = c.C_ID"
        " order by c.C_ID").arg(finance::OpeningBalanceDocument()));
    q.Param(QStringLiteral("sale"), int(StockMovementKind::Sale));
    // Ledger lines whose id starts with this prefix do not count as a last sale. The coalesce
    // around id keeps lines without an id, which a null test result would drop.
    q.Param(QStringLiteral("ls"), DocPrefix::CounterSale);
    q.Param(QStringLiteral("pos"), kCounterSaleMark);
}

// Reads the record the query stands on and does not move it. Read and the report's copy step share
// it, so its field names must match the aliases in Prepare.
TrackedCustomer CustomerTracking::RowOf(const TMyADOQuery& q)
{
    TrackedCustomer r;
    r.c_id = q.FieldByName("c_id").AsString();
    r.c_name = q.FieldByName("c_name").AsString();
    r.khlx = q.FieldByName("khlx").AsString();
    r.lxr = q.FieldByName("lxr").AsString();
    r.lxdh = q.FieldByName("lxdh").AsString();
    r.ywy = q.FieldByName("ywy").AsString();
    r.xsrq = q.FieldByName("xsrq").AsString();
    r.xsje = q.FieldByName("xsje").AsCurrency();
    r.qkje = q.FieldByName("qkje").AsCurrency();
    r.lxdz = q.FieldByName("lxdz").AsString();
    return r;
}

void CustomerTracking::Read()
{
    TMyADOQuery q;
    Prepare(q);
    q.Open();
    QVector<TrackedCustomer> rows;
    rows.reserve(q.RecordCount());
    for (q.First(); !q.Eof(); q.Next()) rows.append(RowOf(q));
    // The rows are gathered aside and swapped in at the end, so an exception during the query
    // leaves the previous rows and m_loaded as they were.
    m_rows = std::move(rows);
    m_loaded = true;
}

bool CustomerTracking::Matches(const TrackedCustomer& r, const TrackingCondition& c, const QDate& today)
{
    switch (c.page) {
    // The dates are compared as text, which works because year, month and day come in that order.
    // With 30 days and today 31 March, the limit is 1 March: a last sale on 28 February at 18:00
    // qualifies, one on 1 March at 09:15 does not. A customer without a sale has an empty xsrq and
    // qualifies for any number of days.
    case TrackingCondition::Time:
        if (c.never) return r.xsrq.isEmpty();
        // A sale on the day itself carries a time after the day's text, so it does not qualify.
        return r.xsrq.isEmpty() || r.xsrq <= today.addDays(-c.days).toString(QStringLiteral("yyyy-MM-dd"));
    case TrackingCondition::Total:
        return Compare(r.xsje, c.op, c.amount);
    case TrackingCondition::Debt:
        // A balance below zero also counts as no debt, unlike the comparison "= 0.00", which finds
        // only customers at exactly zero.
        if (c.noDebt) return r.qkje <= Currency();
        return Compare(r.qkje, c.op, c.amount);
    }
    return false;
}

// Works on the rows of the last Read, in their order, and does not query; before the first Read
// the result is empty.
QVector<TrackedCustomer> CustomerTracking::Filter(const TrackingCondition& c, const QDate& today) const
{
    QVector<TrackedCustomer> out;
    for (const TrackedCustomer& r : m_rows)
        if (Matches(r, c, today)) out.append(r);
    return out;
}

// Drops blank entries and trims the others; order and duplicates stay, so two customers sharing a
// number give it twice.
QStringList PhonesToSend(const QStringList& phones)
{
    QStringList out;
    for (const QString& p : phones)
        if (!p.trimmed().isEmpty()) out.append(p.trimmed());
    return out;
}

// ---- The condition bar

TrackingBar::TrackingBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrackingBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("查询条件："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position of an entry serves as page index of Notebook1 and as TrackingCondition::Page,
    // so the entries, the pages added below and the enumerators must keep one order.
    ComboBox1->addItems({QStringLiteral("消费时间跟踪"), QStringLiteral("消费金额跟踪"), QStringLiteral("客户欠款跟踪")});
    row->addWidget(ComboBox1);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    row->addWidget(Notebook1);
    auto* enter = new EnterFilter(this);

    auto* time = new QWidget(Notebook1);
    auto* tl = new QHBoxLayout(time);
    tl->setContentsMargins(0, 0, 0, 0);
    // Radio buttons with the same parent exclude each other, so this pair on the time page and the
    // pair on the debt page switch independently.
    RadioButton1 = radio(time, "RadioButton1", QStringLiteral("显示最后一次消费后"));
    RadioButton1->setChecked(true);
    SpinEdit1 = new QSpinBox(time);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The box starts at 0, so the first query shows the customers whose last sale lies before
    // today and those without one.
    SpinEdit1->setRange(0, 100000);
    SpinEdit1->installEventFilter(enter);
    RadioButton2 = radio(time, "RadioButton2", QStringLiteral("从未消费过的客户"));
    tl->addWidget(RadioButton1);
    tl->addWidget(SpinEdit1);
    tl->addWidget(new QLabel(QStringLiteral("天内未再消费的客户"), time));
    tl->addWidget(RadioButton2);
    Notebook1->addWidget(time);

    auto* total = new QWidget(Notebook1);
    auto* ml = new QHBoxLayout(total);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(new QLabel(QStringLiteral("累计消费金额"), total));
    ComboBox2 = operators(total, "ComboBox2");
    Edit1 = amount(total, "Edit1");
    Edit1->installEventFilter(enter);
    ml->addWidget(ComboBox2);
    ml->addWidget(Edit1);
    ml->addWidget(new QLabel(QStringLiteral(" 元的客户"), total));
    Notebook1->addWidget(total);

    auto* debt = new QWidget(Notebook1);
    auto* dl = new QHBoxLayout(debt);
    dl->setContentsMargins(0, 0, 0, 0);
    RadioButton3 = radio(debt, "RadioButton3", QStringLiteral("累计欠款金额"));
    RadioButton3->setChecked(true);
    ComboBox3 = operators(debt, "ComboBox3");
    Edit2 = amount(debt, "Edit2");
    Edit2->installEventFilter(enter);
    RadioButton4 = radio(debt, "RadioButton4", QStringLiteral("无欠款的客户"));
    dl->addWidget(RadioButton3);
    dl->addWidget(ComboBox3);
    dl->addWidget(Edit2);
    dl->addWidget(new QLabel(QStringLiteral(" 元的客户"), debt));
    dl->addWidget(RadioButton4);
    Notebook1->addWidget(debt);

    BitBtn2 = new QPushButton(QStringLiteral("群发短信"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Keeps Enter in a dialog from pressing this button and starting a message to all the
    // customers shown.
    BitBtn2->setAutoDefault(false);
    row->addWidget(BitBtn2);
    // Both widgets start at index 0, so they agree before the first signal and no initial call is
    // needed.
    connect(ComboBox1, &QComboBox::currentIndexChanged, Notebook1, &QStackedWidget::setCurrentIndex);
}

TrackingCondition TrackingBar::Condition() const
{
    TrackingCondition c;
    c.page = TrackingCondition::Page(ComboBox1->currentIndex());
    c.never = RadioButton2->isChecked();
    c.days = SpinEdit1->value();
    // The total and debt pages each have their own operator and amount box, so the page decides
    // which pair is read. On the time page the total pair is read too, but Matches ignores it
    // there.
    const bool debt = c.page == TrackingCondition::Debt;
    c.op = Comparison((debt ? ComboBox3 : ComboBox2)->currentIndex());
    c.amount = Currency::FromString((debt ? Edit2 : Edit1)->text());
    c.noDebt = RadioButton4->isChecked();
    return c;
}

QStringList ShownPhones(AnalysisFrame& w)
{
    DataGrid* g = w.PageGrid(0);
    QStringList phones;
    const int column = g->ColumnOfField(QStringLiteral("lxdh"));
    // Without a phone column in the grid there is nothing to read, and the list stays empty.
    if (column < 0) return phones;
    // Takes the numbers from the grid and not from a new query, so the list follows the rows on
    // display.
    for (int r = 0; r < g->RowCount(); ++r) phones << g->CellValue(r, column).toString();
    return PhonesToSend(phones);
}

void SendToShown(AnalysisFrame& w)
{
    // Tests the rows, not the numbers: an empty grid opens nothing, while rows without any phone
    // still open the message window with an empty list.
    if (w.PageGrid(0)->RowCount() == 0) return;
    OpenSmsWithNumbers(ShownPhones(w), &w);
}

AnalysisDescriptor CustomerTrackingReport()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_s_khxsfx");
    d.caption = QStringLiteral("客户销售跟踪分析");
    d.right = Right::Sale_CustomerTracking;
    // CustomerTracking::Prepare takes no filters, so the standard criteria would have no effect;
    // the bar added in prepare supplies the only ones.
    d.dates = false;
    d.search = false;
    d.warehouses = false;
    d.employees = false;
    d.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    d.prepare = [](AnalysisFrame& w) {
        auto* bar = new TrackingBar(&w);
        w.AddCriteriaWidget(bar);
        // The window is the context object of the connection, so Qt drops it when the window goes
        // and the captured reference is not used afterwards.
        QObject::connect(bar, &TrackingBar::enterPressed, &w, [&w] { w.RunQuery(); });
        QObject::connect(bar->BitBtn2, &QPushButton::clicked, &w, [&w] { SendToShown(w); });
    };
    d.moreFilters = [](const AnalysisFrame& w, Filters& f) {
        // Takes a snapshot of the bar into the filters; copy works from that and never touches the
        // widgets.
        if (auto* bar = w.findChild<TrackingBar*>()) bar->Condition().Store(f.extra);
    };

    AnalysisPage& p = d.AddPage(QStringLiteral("客户销售跟踪分析"), QStringLiteral("DBGridEh1"));
    // Every query reads the customers again; the condition narrows the rows in memory.
    p.build = [](const Filters&, TMyADOQuery& q) { CustomerTracking::Prepare(q); };
    // These names tie the steps together: they are the aliases of the statement, the fields that
    // copy sets and the fields that the columns show. A renamed one must change in all of these
    // places.
    p.fields = {{QStringLiteral("c_id"), FieldType::Text, 20},  {QStringLiteral("c_name"), FieldType::Text, 100},
                {QStringLiteral("khlx"), FieldType::Text, 50},  {QStringLiteral("lxr"), FieldType::Text, 50},
                {QStringLiteral("lxdh"), FieldType::Text, 50},  {QStringLiteral("ywy"), FieldType::Text, 50},
                {QStringLiteral("xsrq"), FieldType::Text, 20},  {QStringLiteral("xsje"), FieldType::Money},
                {QStringLiteral("qkje"), FieldType::Money},     {QStringLiteral("lxdz"), FieldType::Text, 200}};
    p.key = QStringLiteral("c_id");
    p.copy = [](const Filters& f, TMyADOQuery& result, ResultTable& t) {
        const TrackingCondition c = TrackingCondition::From(f.extra);
        // Taken once before the loop, so all rows are judged against the same day even if midnight
        // passes meanwhile.
        const QDate today = QDate::currentDate();
        for (result.First(); !result.Eof(); result.Next()) {
            const TrackedCustomer r = CustomerTracking::RowOf(result);
            if (!CustomerTracking::Matches(r, c, today)) continue;
            // The customer number is handed over as the row key, which is why c_id has no Set call
            // below.
            const int row = t.Row(r.c_id);
            t.Set(row, QStringLiteral("c_name"), r.c_name);
            t.Set(row, QStringLiteral("khlx"), r.khlx);
            t.Set(row, QStringLiteral("lxr"), r.lxr);
            t.Set(row, QStringLiteral("lxdh"), r.lxdh);
            t.Set(row, QStringLiteral("ywy"), r.ywy);
            t.Set(row, QStringLiteral("xsrq"), r.xsrq);
            t.Set(row, QStringLiteral("xsje"), r.xsje);
            t.Set(row, QStringLiteral("qkje"), r.qkje);
            t.Set(row, QStringLiteral("lxdz"), r.lxdz);
        }
    };
    p.columns = {TextColumn("c_id", "客户编号", 80, Footer::Label),
                 TextColumn("c_name", "客户名称", 150, Footer::Count),
                 TextColumn("khlx", "客户类型", 80),
                 TextColumn("lxr", "联系人", 70),
                 TextColumn("lxdh", "联系电话", 100),
                 TextColumn("ywy", "业务员", 70),
                 {QStringLiteral("xsrq"), QStringLiteral("最后消费日期"), 130, ColumnKind::Date},
                 MoneyColumn("xsje", "累计消费"),
                 MoneyColumn("qkje", "欠款金额"),
                 TextColumn("lxdz", "联系地址", 200)};
    p.printTitle = d.caption;
    return d;
}

// ---- The customer ranking

void PrepareRanking(TMyADOQuery& q, RankingPage page, const Filters& f)
{
    // The three sums keep the aliases sl, je and cb on both grouped pages, because foldRanking
    // reads them by these names.
    const QString sums = QStringLiteral("sum(%1) as sl, sum(%2) as je, sum(%3) as cb")
                             .arg(StockQuantity(QStringLiteral("s")), LineAmount(QStringLiteral("s")),
                                  LineCost(QStringLiteral("s")));
    // Each statement must provide the aliases s for the ledger and k for the customer, since the
    // conditions after the switch use both. The inner join drops ledger lines whose DW_ID is not a
    // customer.
    switch (page) {
    case RankingPage::Customers:
        q.SQL.Add(QStringLiteral("select s.DW_ID as khid, max(coalesce(k.C_Name,'')) as khmc, s.Zt as zt, %1"
                                 " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                 " join CustomerBasic k on k.C_ID = s.DW_ID")
                      .arg(sums));
        break;
    case RankingPage::CustomerTypes:
        // Groups by the name of the type, so two types with the same name share one line, and
        // customers without a matching type are left out.
        q.SQL.Add(QStringLiteral("select coalesce(t.NoteName,'') as khlx, s.Zt as zt, %1"
                                 " from StockChange s join CustomerBasic k on k.C_ID = s.DW_ID"
                                 " join Customer_Type t on t.Child_Num = k.C_Type")
                      .arg(sums));
        break;
    case RankingPage::Lines:
        q.SQL.Add(QStringLiteral("select s.id, s.Date_Time, s.DW_Name, s.W_Name, s.P_ID, p.P_Name, s.T_P_Unit,"
                                 " s.Dj as dj, coalesce(s.dzl,1) as dzl, s.Sl as sl, %1 as zje, %1 - %2 as lr, s.bz"
                                 " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                 " join CustomerBasic k on k.C_ID = s.DW_ID")
                      .arg(LineAmount(QStringLiteral("s")), LineCost(QStringLiteral("s"))));
        break;
    }
    // Always true; it gives the helpers, whose texts all begin with " and ", a where clause to
    // continue, whichever filters are empty.
    q.SQL.Add(QStringLiteral(" where 1 = 1"));
    // Sales and returns are both read. The grouped pages also group by s.Zt, so a customer with
    // both gives two rows, which foldRanking passes on to Fold.
    AddKinds(q, QStringLiteral("s.Zt"), {kSalesFold.sale, kSalesFold.ret});
    AddPeriod(q, QStringLiteral("s.Date_Time"), f.from, f.to);
    const QString ls = FreshParam(q, QStringLiteral("ls"));
    q.SQL.Add(QStringLiteral(" and not starts_with(coalesce(s.id,''), :%1)").arg(ls));
    q.Param(ls, DocPrefix::CounterSale);
    // Compares the name written in the ledger line, not the customer number; with no partner
    // chosen there is no condition.
    AddEquals(q, QStringLiteral("s.DW_Name"), f.partner);
    AddTypeCodes(q, QStringLiteral("k.C_Type"), f.typeCodes);
    // Grouping and order need a second switch because SQL wants them after the last condition.
    switch (page) {
    case RankingPage::Customers:
        // The numbers are positions in the select list: here 1 is khid and 3 is zt, while the type
        // page has no name column and so uses 2 for zt. The rows of one key thus come one after
        // the other.
        q.SQL.Add(QStringLiteral(" group by s.DW_ID, s.Zt order by 1, 3"));
        break;
    case RankingPage::CustomerTypes:
        q.SQL.Add(QStringLiteral(" group by coalesce(t.NoteName,''), s.Zt order by 1, 2"));
        break;
    case RankingPage::Lines:
        // Auto_ID settles the order of lines with the same time, so repeated queries list them
        // alike.
        q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
        break;
    }
}

namespace {

void foldRanking(TMyADOQuery& result, ResultTable& t, const char* key, const char* nameField)
{
    const std::vector<FoldRow> rows = Fold(ReadGroups(result, key, "zt", "sl", "je", "cb"), kSalesFold);
    t.Reserve(int(rows.size()));
    const int n = result.FieldIndex(nameField);
    const QString name = QString::fromLatin1(nameField);
    for (const FoldRow& r : rows) {
        const int row = t.Row(r.key);
        // r.row points back into the query result, so the query must still hold its rows here. Any
        // row of the group will do, as the name is the same for each kind.
        t.Set(row, name, result.RawValue(r.row, n).toString());
        PutSalesFigures(t, row, r, true);
    }
}

} // namespace

AnalysisDescriptor CustomerRanking()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_s_khxfnl");
    d.caption = QStringLiteral("客户消费能力排行");
    d.right = Right::Sale_CustomerRanking;
    // PrepareRanking uses only the period, the partner and the type codes, so the other standard
    // criteria are switched off.
    d.search = false;
    d.warehouses = false;
    d.employees = false;
    d.partners = Partners::Customers;
    d.partnerLabel = QStringLiteral("客户信息：");
    d.partnerHint = QStringLiteral("可以输入客户编号、名称、简码查询");
    d.types = true;
    d.typeTable = QStringLiteral("Customer_Type");
    d.typeLabel = QStringLiteral("客户类型：");
    d.allTypes = QStringLiteral("所有客户");

    // A template for both ranking pages: each takes a copy and sets its own labelField, which is
    // left out here.
    const ChartSpec chart{QStringLiteral("客户汇总图表"), QString(),
                          {{QStringLiteral("按总金额显示"), QStringLiteral("zje")}, {QStringLiteral("按总数量显示"), QStringLiteral("zsl")}},
                          ChartKind::Bar};

    AnalysisPage& customers = d.AddPage(QStringLiteral("按客户排行"), QStringLiteral("DBGridEh1"));
    customers.build = [](const Filters& f, TMyADOQuery& q) { PrepareRanking(q, RankingPage::Customers, f); };
    customers.fields = SalesSideFields("khmc", 200, "khid");
    customers.key = QStringLiteral("khid");
    customers.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) { foldRanking(result, t, "khid", "khmc"); };
    // The statement orders by customer and kind, so the ranking by amount has to come from this
    // flag.
    customers.sortByAmount = true;
    customers.columns = SalesSideColumns("khmc", "客户名称", 200, true);
    customers.chart = chart;
    customers.chart.labelField = QStringLiteral("khmc");

    AnalysisPage& types = d.AddPage(QStringLiteral("按客户类型排行"), QStringLiteral("DBGridEh2"));
    types.build = [](const Filters& f, TMyADOQuery& q) { PrepareRanking(q, RankingPage::CustomerTypes, f); };
    types.fields = SalesSideFields("khlx", 200, "khid");
    types.key = QStringLiteral("khlx");
    types.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) { foldRanking(result, t, "khlx", "khlx"); };
    types.sortByAmount = true;
    types.columns = SalesSideColumns("khlx", "客户类型", 200, true);
    types.chart = chart;
    types.chart.labelField = QStringLiteral("khlx");

    AnalysisPage& lines = d.AddPage(QStringLiteral("客户消费明细"), QStringLiteral("DBGridEh3"));
    lines.build = [](const Filters& f, TMyADOQuery& q) { PrepareRanking(q, RankingPage::Lines, f); };
    // This page sets no fields, key or copy step, unlike the two before it: its lines are not
    // folded, and the amount zje and the profit lr are already computed per line in the statement.
    lines.result = ResultKind::Bound;
    lines.columns = SaleLineColumns(false);
    return d;
}

} // namespace analysis
