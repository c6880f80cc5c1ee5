/*
 * Searches finished repair work on four pages: orders, service lines, parts used, and totals per
 * mechanic. Each page has its own period and filters, created by buildFilters and kept in m_f
 * under the page's index. RunPage leads to PreparePage, which reads those controls into the filter
 * structure of that page's query. The jumps between pages work through the same controls: they
 * write the dates and the number or mechanic into the target page, show it and run it.
 * m_withoutMechanic carries the one choice the mechanic box cannot express, lines that have no
 * mechanic.
 */
#include "repair/TF_wx_cx.h"

#include "platform/widgets/DateEdit.h"
#include "repair/RepairQueries.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };

// Keeps the object names of equal fields apart between pages: "CarNo" on page 2 becomes "CarNo_2".
QString named(const char* base, int page)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(page);
}

// Reads the query's current record. Only the first ten characters count, so a time behind the day
// is ignored; an empty or differently written value gives an invalid date, which drill tests for.
QDate rowDay(TMyADOQuery& rows)
{
    return QDate::fromString(rows.FieldByName("Date_Time").AsString().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TF_wx_cx::TF_wx_cx(QWidget* parent) : TQueryWindow(QStringLiteral("F_wx_cx"), QStringLiteral("维修查询"), parent)
{
    resize(1000, 620);
    // One set of period rules for the window's options and for the period menu of each page.
    m_periods.week = PeriodRules::Week::FromMonday;
    m_periods.year = PeriodRules::Year::Days365Back;

    // The order of the AddPage calls matters: Orders, Services, Parts and Staff are used as
    // indices into the pages and into m_f.
    QueryPage& orders = AddPage(T(u"维修单查询"), QStringLiteral("DBGridEh1"), T(u"维修单查询"));
    DataGrid* g = orders.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 140).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"维修日期"), 130, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("C_Name"), T(u"客户名称"), 120);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    g->AddColumn(QStringLiteral("CarNO"), T(u"车牌号码"), 90);
    g->AddColumn(QStringLiteral("CType"), T(u"品牌车型"), 90);
    g->AddColumn(QStringLiteral("pj_je"), T(u"配件费用"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("wx_je"), T(u"维修费用"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Other_je"), T(u"其它费用"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("YS_je"), T(u"应收金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("SS_je"), T(u"实收金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("YH_je"), T(u"优惠金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("qk"), T(u"欠款金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("HK_Date_Time"), T(u"还款日期"), 90, ColumnKind::Date);
    g->AddColumn(QStringLiteral("lr"), T(u"本单利润"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Settlement"), T(u"付款方式"), 80);
    g->AddColumn(QStringLiteral("InvoiceNO"), T(u"发票号"), 90);
    g->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);

    QueryPage& services = AddPage(T(u"维修项目查询"), QStringLiteral("DBGridEh2"), T(u"维修项目查询"));
    g = services.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 140).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"维修日期"), 130, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("DW_Name"), T(u"客户名称"), 120);
    g->AddColumn(QStringLiteral("P_ID"), T(u"项目编码"), 80);
    g->AddColumn(QStringLiteral("R_Name"), T(u"维修项目名称"), 140);
    g->AddColumn(QStringLiteral("sl"), T(u"标准工时"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("ze"), T(u"工时费"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Personnel_Name_wx"), T(u"主修人"), 70);
    g->AddColumn(QStringLiteral("CarNO"), T(u"车牌号码"), 90);
    g->AddColumn(QStringLiteral("CType"), T(u"品牌车型"), 90);

    QueryPage& parts = AddPage(T(u"维修用料查询"), QStringLiteral("DBGridEh3"), T(u"维修用料查询"));
    g = parts.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 140).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"维修日期"), 130, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("DW_Name"), T(u"客户名称"), 120);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("P_ID"), T(u"配件编码"), 80);
    g->AddColumn(QStringLiteral("P_Name"), T(u"配件名称"), 140);
    g->AddColumn(QStringLiteral("P_Unit"), T(u"单位"), 50);
    g->AddColumn(QStringLiteral("dj"), T(u"售价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("sl"), T(u"销售数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("lr"), T(u"利润"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    g->AddColumn(QStringLiteral("CarNO"), T(u"车牌号码"), 90);
    g->AddColumn(QStringLiteral("CType"), T(u"品牌车型"), 90);

    QueryPage& staff = AddPage(T(u"维修员工业绩"), QStringLiteral("DBGridEh4"), T(u"维修员工业绩"));
    g = staff.grid;
    g->AddColumn(QStringLiteral("Personnel_Name_wx"), T(u"维修员工"), 100).FooterText(T(u"合计："));
    g->AddColumn(QStringLiteral("cs"), T(u"维修次数"), 70, ColumnKind::Integer).FooterSum();
    g->AddColumn(QStringLiteral("zsl"), T(u"标准工时"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"工时费"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("tcje"), T(u"提成金额"), 80, ColumnKind::Money).FooterSum();

    const QList<MenuEntry> common = ExportPrintMenu() + QList<MenuEntry>{{T(u"查看单据"), [this] { ViewDocumentClick(); }}};
    orders.menu = common + QList<MenuEntry>{{T(u"查看该单的维修项目"), [this] { OrderServicesClick(); }},
                                            {T(u"查看该单的用料"), [this] { OrderPartsClick(); }}};
    services.menu = common + QList<MenuEntry>{{T(u"查看该单的用料"), [this] { ServicePartsClick(); }}};
    parts.menu = common + QList<MenuEntry>{{T(u"查看该单的维修项目"), [this] { PartServicesClick(); }}};
    staff.menu = common + QList<MenuEntry>{{T(u"查看该员工的维修项目"), [this] { StaffServicesClick(); }}};

    // The shared search controls are switched off because every page gets its own from
    // buildFilters.
    QueryOptions o;
    o.sharedCriteria = false;
    o.warehouses = false;
    o.employees = false;
    o.search = false;
    o.periods = m_periods;
    o.toolbar = StandardTools(false);
    BuildQuery(o);

    // The four reads share one try: if the second fails, the handlers are there and the other
    // three lists stay empty. The window opens all the same, and the boxes still take typed text.
    QStringList handlers, mechanics, customers, carTypes;
    try {
        handlers = repair::HandlerNames();
        mechanics = repair::MechanicNames();
        customers = repair::CustomerNames();
        carTypes = repair::CarTypes();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Orders and parts are filtered by handler, services and staff by mechanic; the staff page has
    // neither a customer nor a car type box, so it gets empty lists.
    buildFilters(Orders, handlers, customers, carTypes);
    buildFilters(Services, mechanics, customers, carTypes);
    buildFilters(Parts, handlers, customers, carTypes);
    buildFilters(Staff, mechanics, {}, {});

    connect(services.grid, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });
    connect(parts.grid, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });
    // A staff row is a sum over many lines with no document behind it, so activating it opens the
    // mechanic's service lines.
    connect(staff.grid, &DataGrid::rowActivated, this, [this] { StaffServicesClick(); });

    ShowPage(Orders);
    RunPage(Orders);
}

// Creates the controls of one page and stores them in m_f[page]. Filters the page does not have
// stay null there, and the code that reads them tests for that.
void TF_wx_cx::buildFilters(int page, const QStringList& people, const QStringList& customers,
                            const QStringList& carTypes)
{
    PageFilters& f = m_f[page];
    QWidget* w = Page(page).widget;
    auto* box = new QGridLayout;
    int row = 0, col = 0;
    auto place = [&](const QString& label, QWidget* field) {
        // Label and field take one column each, so a row holds four pairs. The orders page has
        // six, counting the period: four go on the first row and two on the second.
        if (col >= 8) {
            ++row;
            col = 0;
        }
        box->addWidget(new QLabel(label, w), row, col++);
        box->addWidget(field, row, col++);
    };
    auto edit = [&](const char* name, const QString& label, const QString& hint = QString()) {
        auto* e = new QLineEdit(w);
        e->setObjectName(named(name, page));
        e->setClearButtonEnabled(true);
        if (!hint.isEmpty()) {
            e->setToolTip(hint);
            e->setPlaceholderText(hint);
        }
        place(label, e);
        connect(e, &QLineEdit::returnPressed, this, [this, page] { RunPage(page); });
        return e;
    };
    // With a text in "all" the list starts on that entry, which means no filter; without one it
    // starts empty. NoInsert keeps typed texts out of the list.
    auto list = [&](const char* name, const QString& label, const QString& all, const QStringList& items) {
        auto* c = new QComboBox(w);
        c->setObjectName(named(name, page));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(110);
        if (!all.isEmpty()) c->addItem(all);
        c->addItems(items);
        // Filling an empty combo box selects its first item, so a list without an "all" entry must
        // be set back to -1, or the page would open filtered by the first customer.
        c->setCurrentIndex(all.isEmpty() ? -1 : 0);
        place(label, c);
        return c;
    };

    // The period.
    const QDate today = QDate::currentDate();
    auto date = [&](const char* name) {
        auto* d = new DateEdit(today, w);
        d->setObjectName(named(name, page));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    // Both ends start at today, so a page first covers a single day.
    f.from = date("DateFrom");
    f.to = date("DateTo");
    auto* range = new QWidget(w);
    auto* rl = new QHBoxLayout(range);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(f.from);
    rl->addWidget(new QLabel(QStringLiteral("至"), range));
    rl->addWidget(f.to);
    place(T(u"查询日期："), range);

    // The filters, as each page has them.
    const QString allPeople = T(u"所有员工");
    const QString allTypes = T(u"所有类型");
    if (page == Orders) {
        f.customer = list("Customer", T(u"客户名称："), QString(), customers);
        f.carNo = edit("CarNo", T(u"车牌号码："));
        f.number = edit("Number", T(u"单据号码："));
        f.handler = list("Handler", T(u"经办人："), allPeople, people);
        f.carType = list("CarType", T(u"品牌车型："), allTypes, carTypes);
    } else if (page == Services) {
        f.handler = list("Mechanic", T(u"主修人："), allPeople, people);
        f.carType = list("CarType", T(u"品牌车型："), allTypes, carTypes);
        f.customer = list("Customer", T(u"客户名称："), QString(), customers);
        f.carNo = edit("CarNo", T(u"车牌号码："));
        f.number = edit("Number", T(u"维修单号："));
        f.item = edit("Item", T(u"维修项目："), T(u"可以输入维修项目编码、名称、名称简码查询"));
    } else if (page == Parts) {
        f.customer = list("Customer", T(u"客户名称："), QString(), customers);
        f.carNo = edit("CarNo", T(u"车牌号码："));
        f.number = edit("Number", T(u"维修单号："));
        f.item = edit("Part", T(u"配件名称："), T(u"可以输入配件编码、名称、名称简码查询"));
        f.handler = list("Handler", T(u"经办人："), allPeople, people);
        f.carType = list("CarType", T(u"品牌车型："), allTypes, carTypes);
    } else {
        f.handler = list("Mechanic", T(u"主修人："), allPeople, people);
    }

    // Enter in the customer box runs the query; in another list it moves to the customer box on
    // the order and service pages and runs the query on the parts page; a pick in a list runs it.
    if (f.customer)
        connect(f.customer->lineEdit(), &QLineEdit::returnPressed, this, [this, page] { RunPage(page); });
    // A mechanic chosen or typed ends the list of the lines without one.
    if (page == Services) {
        // Connected before the loop below connects the same signal to RunPage. Slots run in the
        // order of their connection, so the flag is already cleared when PreparePage reads it; the
        // other way round, the pick would run with the old flag.
        connect(f.handler, &QComboBox::activated, this, [this] { m_withoutMechanic = false; });
        // textEdited comes from the user's typing only, so the setEditText call in
        // StaffServicesClick does not clear the flag it has just set.
        connect(f.handler->lineEdit(), &QLineEdit::textEdited, this, [this] { m_withoutMechanic = false; });
    }
    for (QComboBox* c : {f.handler, f.carType}) {
        // The staff page has no car type box.
        if (!c) continue;
        connect(c, &QComboBox::activated, this, [this, page] { RunPage(page); });
        connect(c->lineEdit(), &QLineEdit::returnPressed, this, [this, page] {
            if ((page == Orders || page == Services) && m_f[page].customer)
                m_f[page].customer->setFocus();
            else
                RunPage(page);
        });
    }

    auto* buttons = new QHBoxLayout;
    if (page == Orders) {
        CheckBox1 = new QCheckBox(T(u"显示所有欠款单据"), w);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        CheckBox1->setToolTip(T(u"显示所有欠款单据是统计出所有的有欠款的单据，与查询条件中的日期无关。"));
        // clicked comes from the user, not from setChecked, so ticking the box in code does not
        // run the query.
        connect(CheckBox1, &QCheckBox::clicked, this, [this] { RunPage(Orders); });
        buttons->addWidget(CheckBox1);
    }
    buttons->addStretch();
    auto* more = new QPushButton(T(u"更多查询"), w);
    more->setObjectName(named("SpeedButton", page));
    // In a dialog, Enter would also press an auto-default button, on top of the query that the
    // field's returnPressed already starts.
    more->setAutoDefault(false);
    more->setMenu(BuildPeriodMenu(more, [this, page](Period p) { ChoosePagePeriod(page, p); }));
    buttons->addWidget(more);
    f.query = new QPushButton(T(u"查询"), w);
    f.query->setObjectName(named("BitBtn", page));
    f.query->setAutoDefault(false);
    connect(f.query, &QPushButton::clicked, this, [this, page] { RunPage(page); });
    buttons->addWidget(f.query);

    // The cast is unchecked: the page widget must carry a QVBoxLayout. Positions 0 and 1 put the
    // filters and then the buttons above what the page already holds.
    auto* l = static_cast<QVBoxLayout*>(w->layout());
    l->insertLayout(0, box);
    l->insertLayout(1, buttons);
}

// Gives the filter text of a list whose first entry means "all"; that entry and a missing box both
// give an empty string. The text is compared as well as the index, because the index can still be
// 0 while something else has been typed. Not fit for the customer list, where the first entry is a
// real customer.
QString TF_wx_cx::listValue(const QComboBox* box)
{
    if (!box) return QString();
    const QString text = box->currentText().trimmed();
    if (box->count() > 0 && box->currentIndex() == 0 && text == box->itemText(0)) return QString();
    return text;
}

QDate TF_wx_cx::PageFrom(int page) const
{
    return m_f[page].from->date();
}

QDate TF_wx_cx::PageTo(int page) const
{
    return m_f[page].to->date();
}

// Only sets the boxes; the caller runs the page when its other filters are ready too.
void TF_wx_cx::SetPageDates(int page, const QDate& from, const QDate& to)
{
    m_f[page].from->setDate(from);
    m_f[page].to->setDate(to);
}

// The range is reckoned from the given day, not from the dates now in the boxes, so choosing a
// period twice gives the same range.
void TF_wx_cx::ChoosePagePeriod(int page, Period period, const QDate& today)
{
    const auto range = PeriodRange(period, today, m_periods);
    SetPageDates(page, range.first, range.second);
    RunPage(page);
}

void TF_wx_cx::PreparePage(int page, TMyADOQuery& q)
{
    const PageFilters& f = m_f[page];
    // The customer is read directly and not through listValue, which would take the first customer
    // in the list for "no filter".
    const QString customer = f.customer ? f.customer->currentText().trimmed() : QString();
    const QString carNo = f.carNo ? f.carNo->text() : QString();
    const QString number = f.number ? f.number->text() : QString();
    const QString item = f.item ? f.item->text() : QString();
    switch (page) {
    case Orders: {
        repair::OrderFilter o;
        o.from = PageFrom(page);
        o.to = PageTo(page);
        o.customer = customer;
        o.carNo = carNo;
        o.number = number;
        o.handler = listValue(f.handler);
        o.carType = listValue(f.carType);
        // The box exists on the orders page only; the dates are passed along even when it is
        // ticked.
        o.owingOnly = CheckBox1 && CheckBox1->isChecked();
        repair::PrepareOrders(q, o);
        break;
    }
    case Services: {
        repair::ServiceLineFilter s;
        s.from = PageFrom(page);
        s.to = PageTo(page);
        s.mechanic = listValue(f.handler);
        // All three must hold: the flag from StaffServicesClick, no mechanic text, and no entry
        // selected. With the "all" entry selected the value is empty as well, but the index is 0,
        // so every mechanic's lines are listed.
        s.withoutMechanic = m_withoutMechanic && s.mechanic.isEmpty() && f.handler->currentIndex() < 0;
        s.carType = listValue(f.carType);
        s.customer = customer;
        s.carNo = carNo;
        s.number = number;
        s.item = item;
        repair::PrepareServiceLines(q, s);
        break;
    }
    case Parts: {
        repair::PartLineFilter p;
        p.from = PageFrom(page);
        p.to = PageTo(page);
        p.customer = customer;
        p.carNo = carNo;
        p.number = number;
        p.part = item;
        p.handler = listValue(f.handler);
        p.carType = listValue(f.carType);
        repair::PrepareParts(q, p);
        break;
    }
    // The staff page, which filters by period and mechanic alone.
    default: {
        repair::StaffFilter s;
        s.from = PageFrom(page);
        s.to = PageTo(page);
        s.mechanic = listValue(f.handler);
        repair::PrepareStaff(q, s);
        break;
    }
    }
}

// Staff rows carry no document number, so that page answers with an empty reference. On the others
// the number comes from the record the page's query stands on.
TQueryWindow::DocumentRef TF_wx_cx::DocumentOfRow(int page)
{
    if (page == Staff) return {};
    return {DocPrefix::RepairOrder, Page(page).query->FieldByName("id").AsString()};
}

// Opens the lines that belong to the current row of one page on another page. The value of "field"
// goes into the filter box that "target" names as a member of PageFilters, so the target page must
// have that box.
void TF_wx_cx::drill(int from, int to, const char* field, QLineEdit* PageFilters::*target)
{
    TMyADOQuery& rows = *Page(from).query;
    if (!rows.Active() || rows.IsEmpty()) return;
    // The source page's period; a row listed outside it (an owing order, whatever its date) brings
    // its own day in, so that its lines are found.
    QDate a = PageFrom(from), b = PageTo(from);
    const QDate d = rowDay(rows);
    if (d.isValid()) {
        // Widens the period only as far as needed: with days 10 to 20 chosen, a row of day 4 gives
        // 4 to 20 and a row of day 15 changes nothing. An unreadable day leaves the period as it
        // is.
        if (d < a) a = d;
        if (d > b) b = d;
    }
    // Dates and number must be in the boxes before RunPage, because PreparePage reads its filter
    // from there.
    SetPageDates(to, a, b);
    (m_f[to].*target)->setText(rows.FieldByName(field).AsString());
    ShowPage(to);
    RunPage(to);
}

// This jump and the next three differ only in their pages: orders, services and parts all carry
// the order number in "id", and each target page has a number box.
void TF_wx_cx::OrderServicesClick()
{
    drill(Orders, Services, "id", &PageFilters::number);
}

void TF_wx_cx::OrderPartsClick()
{
    drill(Orders, Parts, "id", &PageFilters::number);
}

void TF_wx_cx::ServicePartsClick()
{
    drill(Services, Parts, "id", &PageFilters::number);
}

void TF_wx_cx::PartServicesClick()
{
    drill(Parts, Services, "id", &PageFilters::number);
}

void TF_wx_cx::StaffServicesClick()
{
    TMyADOQuery& rows = *Page(Staff).query;
    if (!rows.Active() || rows.IsEmpty()) return;
    // The period is taken over unchanged, so the lines shown cover the same days as the totals the
    // user came from.
    SetPageDates(Services, PageFrom(Staff), PageTo(Staff));
    QComboBox* box = m_f[Services].handler;
    const QString name = rows.FieldByName("Personnel_Name_wx").AsString();
    // The row of the lines without a mechanic lists those lines, not every mechanic's.
    m_withoutMechanic = name.trimmed().isEmpty();
    // findText looks for the exact name. The list was read when the window opened, so a mechanic
    // in the results may be absent from it; -1 then leads to the typed form below.
    const int at = m_withoutMechanic ? -1 : box->findText(name);
    if (at >= 0) {
        box->setCurrentIndex(at);
    } else {
        // Index first, then text: setting the index to -1 empties the edit field and would wipe a
        // name written before it. For the row without a mechanic both stay empty, which is the
        // state PreparePage tests for.
        box->setCurrentIndex(-1);
        box->setEditText(name);
    }
    ShowPage(Services);
    RunPage(Services);
}

void TF_wx_cx::showEvent(QShowEvent* event)
{
    TQueryWindow::showEvent(event);
    // Puts the cursor into the car number box whenever the window is shown, so a number can be
    // typed and sent with Enter at once.
    if (m_f[Orders].carNo) m_f[Orders].carNo->setFocus();
}
