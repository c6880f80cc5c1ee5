/*
 * Fills a report template with one document read from the database, then shows or prints it.
 * PrintDocument is the way in; PrintByKey and the Print functions at the end only pick a kind and
 * an archive flag for it. BuildDocumentReport loads the template, clears its variables and links,
 * and hands over to one fill function chosen by kind, which links the document's lines as data and
 * sets the header values as named variables. With the archive flag the document is read from the
 * Del_ tables, from which fewer columns are selected.
 */
#include "printing/DocumentPrint.h"

#include "core/dm/Conversions.h"
#include "core/dm/Globals.h"
#include "core/dm/ReportData.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// Stands outside the namespaces because Q_INIT_RESOURCE declares an external function and does not
// work inside one.
static void initTemplates() { Q_INIT_RESOURCE(printing_templates); }

namespace Printing {

namespace {

// The first row of a header query, read safely when there is none.
class Header {
public:
    // Keeps only a reference: the query must outlive the Header and stay open while values are
    // read.
    explicit Header(const TMyADOQuery& q) : m_q(q) {}
    QString Text(const char* field) const
    {
        // A result without rows and a field the query did not select both give an empty text, so
        // the fill functions need no check of their own before each value.
        if (m_q.IsEmpty() || m_q.FieldIndex(field) < 0) return QString();
        return m_q.FieldByName(field).AsString();
    }
    Currency Money(const char* field) const
    {
        if (m_q.IsEmpty() || m_q.FieldIndex(field) < 0) return Currency();
        return m_q.FieldByName(field).AsCurrency();
    }

private:
    const TMyADOQuery& m_q;
};

// Sets report variables by their (UTF-8) names.
struct Setter {
    // The names are literals in this source, so the file has to stay UTF-8 for them to match the
    // template's variables.
    Report& r;
    void operator()(const char* name, const QString& value) const { r.SetVariable(QString::fromUtf8(name), value); }
};

QString money(Currency c) { return c.ToString(2); }

// DXRmb works on the amount as text with two decimals. An amount it refuses leaves the field blank
// instead of stopping the whole print.
QString capital(Currency c)
{
    try {
        return DXRmb(c.ToString(2));
    } catch (const EConvertError&) {
        return QString();
    }
}

// A number as it is stored: no trailing zeros (120 prints as 120).
QString asStored(Currency c)
{
    // The four decimals put a point into the text, which stops the loop before it reaches the
    // zeros of the whole number: 120.0000 becomes "120." and then "120", while 12.5000 becomes
    // "12.5".
    QString s = c.ToString(4);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// Closes and clears the query first, so the same object can be opened again. The document number
// is bound to :id and not spliced into the text, so each statement passed here must contain that
// parameter.
void open(TMyADOQuery& q, const QString& sql, const QString& id)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    q.Param(QStringLiteral("id"), id);
    q.Open();
}

// The sign chooses the label and the amount is printed without it: 50 is a debt of the customer,
// -50 prints as a prepayment of 50.00. Zero counts as a debt of 0.00.
QString customerBalance(Currency c)
{
    return c >= Currency() ? QStringLiteral("客户欠款：") + money(c) : QStringLiteral("客户预付：") + money(-c);
}

// Seen from the company's side: a positive balance is what it owes the supplier, a negative one
// what it has prepaid.
QString supplierBalance(Currency c)
{
    return c >= Currency() ? QStringLiteral("我方欠款：") + money(c) : QStringLiteral("我方预付：") + money(-c);
}

// Label and amount are one text, so that without a deduction the label disappears as well.
QString prepaidDeduction(Currency c) { return c.IsZero() ? QString() : QStringLiteral("预付款扣除：") + money(c); }

// The aliases are part of the contract: a query using this list must call PartBasic p and the line
// table s.
const QString kGoodsColumns = QStringLiteral(
    "p.P_Unit, p.P_tm, s.T_P_Unit, s.T_P_Tm, p.P_Type, p.P_Brand, p.P_Pzyh, p.TY_Name, p.P_Address, s.Useful_Life, s.ph");

// The lines of sales and purchase documents.
QString tradeLines(DocKind kind, bool archive)
{
    const bool sale = kind == DocKind::Sale || kind == DocKind::SalesReturn;
    // Both kinds of return turn the sign of the stored quantity, and the line total follows. A
    // sales return stored with sl -3, dj 10 and dzl 0.9 prints as quantity 3 and total 27.
    const bool negative = kind == DocKind::SalesReturn || kind == DocKind::PurchaseReturn;
    const QString sl = negative ? QStringLiteral("-s.sl") : QStringLiteral("s.sl");
    // The sales return applies the discount factor like the sale (the stored total is dj * sl * dzl).
    const QString zje = sale ? QStringLiteral("s.dj * %1 * s.dzl").arg(sl) : QStringLiteral("s.dj * %1").arg(sl);
    QString sql = QStringLiteral("select s.P_ID, p.P_Name, s.dj, %1 as sl, %2 as zje, ").arg(sl, zje);
    if (sale) sql += QStringLiteral("s.dzl, ");
    sql += kGoodsColumns;
    // The line remark and the production date are asked of the live table only, so a template used
    // for both must do without them in the archive.
    if (!archive) sql += QStringLiteral(", s.bz, s.SC_Date");
    sql += QStringLiteral(" from %1 s join PartBasic p on s.P_ID = p.P_ID where s.id = :id order by s.Auto_ID")
               .arg(archive ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange"));
    return sql;
}

void fillTrade(DocKind kind, bool archive, const QString& id, Report& r)
{
    const bool sale = kind == DocKind::Sale || kind == DocKind::SalesReturn;
    const bool negative = kind == DocKind::SalesReturn || kind == DocKind::PurchaseReturn;
    TMyADOQuery lines;
    open(lines, tradeLines(kind, archive), id);
    // The link gets a snapshot rather than the query, which is local and gone by the time
    // PrintDocument shows the report. Lines are linked before LoadReport and the header variables
    // set after it; the other fill functions that call LoadReport keep the same order.
    r.SetLink(QStringLiteral("1"), SnapshotOf(lines));
    LoadReport(r);

    TMyADOQuery q;
    // One of four header queries runs, by live or archive and by customer or supplier. The archive
    // has one table, Del_PJ, for both sides, so its columns are renamed to those of the live
    // tables and the code below can read either. The live queries need the customer or supplier to
    // exist; the archive ones use a left join, so an archived document still prints its header
    // after its partner was deleted, only without contact data.
    if (!archive && sale) {
        open(q, QStringLiteral(
                    "select j.id, j.Date_Time, j.C_id, j.C_Name, j.W_Name, j.InvoiceNO, j.YS_je, j.SS_je, j.YH_je, j.yfk_je, "
                    "j.YS_je - j.SS_je - j.YH_je - j.yfk_je as qk, j.Personnel_Name, j.Settlement, j.bz, c.C_Linkman, "
                    "c.C_Tel, c.C_Address, j.U_Name, c.C_Money "
                    "from PJ_CK j join CustomerBasic c on j.C_id = c.C_ID where j.id = :id"),
             id);
    } else if (!archive) {
        open(q, QStringLiteral(
                    "select j.id, j.Date_Time, j.Provide_id, j.Provide_Name, j.W_Name, j.InvoiceNO, j.YF_je, "
                    "p.Provide_Address, j.SF_je, j.YH_je, j.yfk_je, j.YF_je - j.SF_je - j.YH_je - j.yfk_je as qk, "
                    "j.Personnel_Name, j.Settlement, j.bz, p.Provide_Linkman, p.Provide_Tel, j.U_Name, p.Provide_Money "
                    "from PJ_RK j join ProvideBasic p on j.Provide_id = p.Provide_id where j.id = :id"),
             id);
    } else if (sale) {
        // The archive keeps payable amounts in the receivable columns too.
        open(q, QStringLiteral(
                    "select j.id, j.Date_Time, j.dw_id as C_id, j.dw_Name as C_Name, j.W_Name, j.YS_je, j.SS_je, j.YH_je, "
                    "j.yfk_je, j.YS_je - j.SS_je - j.YH_je - j.yfk_je as qk, j.Personnel_Name, j.Settlement, j.bz, "
                    "c.C_Linkman, c.C_Tel, j.U_Name "
                    "from Del_PJ j left join CustomerBasic c on j.dw_id = c.C_ID where j.id = :id"),
             id);
    } else {
        // The YS_je and SS_je columns of the archive are read as YF_je and SF_je, the names the
        // supplier cases below expect. qk is what stays open: 100 payable less 60 paid, 5 discount
        // and 10 prepaid leaves 25.
        open(q, QStringLiteral(
                    "select j.id, j.Date_Time, j.dw_id as Provide_id, j.dw_Name as Provide_Name, j.W_Name, "
                    "j.YS_je as YF_je, j.SS_je as SF_je, j.YH_je, j.yfk_je, j.YS_je - j.SS_je - j.YH_je - j.yfk_je as qk, "
                    "j.Personnel_Name, j.Settlement, j.bz, p.Provide_Linkman, p.Provide_Tel, j.U_Name "
                    "from Del_PJ j left join ProvideBasic p on j.dw_id = p.Provide_id where j.id = :id"),
             id);
    }
    const Header h(q);
    const Setter set{r};
    // Returns print the open amount and the discount with the sign turned, in line with their
    // quantities: a qk of -40 prints as 40.00.
    const int sign = negative ? -1 : 1;
    set("日期", h.Text("Date_Time"));
    set("单号", h.Text("id"));
    set("经办人", h.Text("Personnel_Name"));
    set("备注", h.Text("bz"));
    set("结算方式", h.Text("Settlement"));
    set("操作员", h.Text("U_Name"));
    set("欠款金额", money(h.Money("qk") * int64_t(sign)));
    set("优惠金额", money(h.Money("YH_je") * int64_t(sign)));
    // The partner's balance is the current one from the master table, not the one at the time of
    // the document. The archive queries do not read it, and the variable is set to an empty text
    // there.
    if (sale) {
        set("客户", h.Text("C_Name"));
        set("联系人", h.Text("C_Linkman"));
        set("联系电话", h.Text("C_Tel"));
        set("客户欠款", archive ? QString() : customerBalance(h.Money("C_Money")));
        if (!archive) set("发票号", h.Text("InvoiceNO"));
    } else {
        set("供货商", h.Text("Provide_Name"));
        set("联系人", h.Text("Provide_Linkman"));
        set("联系电话", h.Text("Provide_Tel"));
        set("供货商欠款", archive ? QString() : supplierBalance(h.Money("Provide_Money")));
        if (!archive) {
            set("发票号", h.Text("InvoiceNO"));
            set("联系地址", h.Text("Provide_Address"));
        }
    }
    // The labels follow the direction of goods and money. A sale sends goods out and makes money
    // receivable; its return takes goods in and makes money payable, and the purchase side mirrors
    // this.
    switch (kind) {
    case DocKind::Sale:
        set("出货仓库", h.Text("W_Name"));
        set("应收金额", money(h.Money("YS_je")));
        set("实收金额", money(h.Money("SS_je")));
        set("预付款扣除", prepaidDeduction(h.Money("yfk_je")));
        // The archive query does not select the customer's address, so these variables are set for
        // live documents only.
        if (!archive) {
            set("联系地址", h.Text("C_Address"));
            set("应收金额大写", capital(h.Money("YS_je")));
            set("实收金额大写", capital(h.Money("SS_je")));
        }
        break;
    // A return's amounts are stored under the names of the original direction, so YS_je is negated
    // and printed as payable: -80 becomes 80.00.
    case DocKind::SalesReturn:
        set("收货仓库", h.Text("W_Name"));
        set("应付金额", money(-h.Money("YS_je")));
        set("实付金额", money(-h.Money("SS_je")));
        break;
    case DocKind::PurchaseReceipt:
        set("收货仓库", h.Text("W_Name"));
        set("应付金额", money(h.Money("YF_je")));
        set("实付金额", money(h.Money("SF_je")));
        set("预付款扣除", prepaidDeduction(h.Money("yfk_je")));
        break;
    // Only the purchase return arrives here: BuildDocumentReport sends the other kinds to their
    // own fill functions, and the remaining three trade kinds have cases above.
    default: // purchase return
        set("出货仓库", h.Text("W_Name"));
        set("应收金额", money(-h.Money("YF_je")));
        set("实收金额", money(-h.Money("SF_je")));
        break;
    }
}

void fillStockSheet(DocKind kind, bool archive, const QString& id, Report& r)
{
    const QString table = archive ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    TMyADOQuery lines;
    // A transfer has two sets of rows under one number, one for goods coming in and one for goods
    // going out. Only the incoming ones are listed; without the test on ztsm each article would
    // appear twice.
    if (kind == DocKind::Transfer) {
        open(lines, QStringLiteral("select s.P_ID, p.P_Name, s.dj, s.sl, s.dj * s.sl as zje, p.P_Unit, p.P_tm, s.T_P_Unit, "
                                   "s.T_P_Tm, %1p.P_Type, p.P_Brand, p.P_Pzyh, p.TY_Name, p.P_Address, s.Useful_Life, s.ph "
                                   "from %2 s join PartBasic p on s.P_ID = p.P_ID "
                                   "where s.id = :id and s.ztsm = '调拔入库' order by s.Auto_ID")
                        .arg(archive ? QString() : QStringLiteral("s.bz, "), table),
             id);
    } else {
        // abs() prints the quantity without a sign, whichever way it changed the stock; the title
        // of the sheet tells the direction. Overflow rows are picked by zt 10, loss rows by zt 9.
        // The header fields are selected with each line, as this sheet has no header query of its
        // own.
        open(lines, QStringLiteral("select s.P_ID, p.P_Name, s.dj, abs(s.sl) as sl, s.dj * abs(s.sl) as zje, s.T_P_Unit, "
                                   "s.T_P_Tm, s.id, s.ztsm, s.Date_Time, s.W_Name, s.Personnel_Name, p.P_Unit, p.P_tm, %1"
                                   "s.U_Name, p.P_Type, p.P_Brand, p.P_Pzyh, p.TY_Name, p.P_Address, s.Useful_Life, s.ph "
                                   "from %2 s join PartBasic p on s.P_ID = p.P_ID where s.id = :id and s.zt = %3 "
                                   "order by s.Auto_ID")
                        .arg(archive ? QString() : QStringLiteral("s.bz, "), table,
                             kind == DocKind::Overflow ? QStringLiteral("10") : QStringLiteral("9")),
             id);
    }
    r.SetLink(QStringLiteral("1"), SnapshotOf(lines));
    LoadReport(r);
    const Setter set{r};
    if (kind == DocKind::Transfer) {
        TMyADOQuery q;
        // The header values are repeated on each line of the transfer; distinct folds equal ones
        // into one row, and Header reads only the first.
        open(q, QStringLiteral("select distinct id, Date_Time, W_Name, Personnel_Name, U_Name from %1 "
                               "where id = :id and ztsm = '调拔入库'").arg(table), id);
        const Header h(q);
        set("日期", h.Text("Date_Time"));
        set("单号", h.Text("id"));
        set("收货仓库", h.Text("W_Name"));
        set("经办人", h.Text("Personnel_Name"));
        set("备注", QString());
        set("操作员", h.Text("U_Name"));
        TMyADOQuery from;
        // The sending warehouse stands only on the outgoing rows, hence a second query on the same
        // number.
        open(from, QStringLiteral("select distinct W_Name from %1 where id = :id and ztsm = '调拔出库'").arg(table), id);
        set("发货仓库", Header(from).Text("W_Name"));
        return;
    }
    // The first line serves as the header. The remark variable is set to an empty text; remarks
    // reach the template line by line through bz, for live documents.
    const Header h(lines);
    set("日期", h.Text("Date_Time"));
    set("单号", h.Text("id"));
    set(kind == DocKind::Overflow ? "报溢仓库" : "报损仓库", h.Text("W_Name"));
    set("经办人", h.Text("Personnel_Name"));
    set("备注", QString());
    set("操作员", h.Text("U_Name"));
}

// The customer, vehicle and document header of repair orders and quotations.
void setVehicleHeader(const Setter& set, const Header& h, const char* linkman, const char* tel, const char* carType)
{
    set("客户", h.Text("C_Name"));
    set("联系人", h.Text(linkman));
    set("联系电话", h.Text(tel));
    set("日期", h.Text("Date_Time"));
    set("单号", h.Text("id"));
    set("车牌号码", h.Text("CarNO"));
    set("品牌车型", h.Text(carType));
    set("经办人", h.Text("Personnel_Name"));
    set("备注", h.Text("bz"));
}

// Parts and services share one table and are told apart by wx_zt: 1 is a service, 0 or null a
// part. They go to the template as two links, "1" for parts and "2" for services.
void fillRepair(bool archive, const QString& id, Report& r)
{
    const QString table = archive ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    TMyADOQuery parts, items;
    // coalesce counts a null wx_zt as a part. A plain test for 0 would drop such lines from both
    // lists, because null equals neither 0 nor 1.
    open(parts, QStringLiteral("select s.P_ID, p.P_Name, s.dj, s.sl, s.dj * s.sl as zje, p.P_Unit, p.P_tm%1 "
                               "from %2 s join PartBasic p on s.P_ID = p.P_ID "
                               "where s.id = :id and coalesce(s.wx_zt, 0) = 0 order by s.Auto_ID")
                    .arg(archive ? QString() : QStringLiteral(", s.bz"), table),
         id);
    // A service line's fee is the one posted (it may differ from rate x hours).
    open(items, QStringLiteral("select s.Auto_ID, s.P_ID, b.R_Name, s.dj, s.sl, s.ze%1, "
                               "s.Personnel_Name_wx as Personnel_Name "
                               "from %2 s join RepairBasic b on s.P_ID = b.R_ID where s.id = :id and s.wx_zt = 1 "
                               "order by s.Auto_ID")
                    .arg(archive ? QString() : QStringLiteral(", s.bz"), table),
         id);
    r.SetLink(QStringLiteral("1"), SnapshotOf(parts));
    r.SetLink(QStringLiteral("2"), SnapshotOf(items));
    LoadReport(r);
    TMyADOQuery q;
    // Both branches deliver the same column names, with dw_id and dw_Name renamed for the archive,
    // so that one block of variables serves both. The total to pay, YS_je, is read as zje.
    if (archive)
        open(q, QStringLiteral("select distinct id, Date_Time, dw_id as C_ID, dw_Name as C_Name, CarNO, CType, bz, "
                               "Personnel_Name, Settlement, Other_je, YS_je as zje, YS_je - SS_je - YH_je - yfk_je as qk, "
                               "Linkman, Tel, SS_je, YH_je, JC_Date_Time from Del_PJ where id = :id"),
             id);
    else
        open(q, QStringLiteral("select distinct id, Date_Time, C_ID, C_Name, CarNO, CType, bz, Personnel_Name, Settlement, "
                               "Other_je, YS_je as zje, YS_je - SS_je - YH_je - yfk_je as qk, Linkman, Tel, SS_je, YH_je, "
                               "JC_Date_Time from PJ_CK where id = :id"),
             id);
    const Header h(q);
    const Setter set{r};
    // The column names of contact, telephone and vehicle type are passed in because a quotation
    // calls them C_Linkman, C_Tel and C_Type.
    setVehicleHeader(set, h, "Linkman", "Tel", "CType");
    set("交车日期", h.Text("JC_Date_Time"));
    set("其它费用", money(h.Money("Other_je")));
    set("费用大写", capital(h.Money("zje")));
    set("费用小写", money(h.Money("zje")));
    set("实收大写", capital(h.Money("SS_je")));
    set("实收小写", money(h.Money("SS_je")));
    set("优惠金额", money(h.Money("YH_je")));
    set("欠款金额", money(h.Money("qk")));
    set("结算方式", h.Text("Settlement"));
}

// Takes no archive flag, as a quotation has no archive twin. Parts, services and header all come
// from the one Quotations table.
void fillQuotation(const QString& id, Report& r)
{
    TMyADOQuery parts, items;
    // Each line with its own remark (P_bz); bz is the quotation's, repeated on every row.
    open(parts, QStringLiteral("select row_number() over (order by Auto_ID) as Auto_ID, P_ID, P_Name, P_Unit, dj, sl, "
                               "dj * sl as zje, P_bz as bz, Replace_ZT "
                               "from Quotations where id = :id and coalesce(wx_zt, 0) = 0 order by Auto_ID"),
         id);
    // A service shows its stored total zje, while a part's total is computed from price and
    // quantity.
    open(items, QStringLiteral("select row_number() over (order by Auto_ID) as Auto_ID, P_ID, P_Name as R_Name, dj, sl, "
                               "zje as ze, P_bz as bz from Quotations where id = :id and wx_zt = 1 order by Auto_ID"),
         id);
    r.SetLink(QStringLiteral("1"), SnapshotOf(parts));
    r.SetLink(QStringLiteral("2"), SnapshotOf(items));
    LoadReport(r);
    // Sorting by WX_ZT puts part rows before service rows, and limit 1 keeps the first. A null
    // estimate is replaced by the sum of its own kind of lines, and a missing Other_je counts as
    // 0: parts of 300 and services of 120 give a total of 420.
    TMyADOQuery q;
    // The header of a part row, which carries the estimates; a quotation of service lines only has
    // its estimates from its lines.
    open(q, QStringLiteral("select h.*, h.pj_je + h.wx_je + coalesce(h.Other_je, 0) as zje from ("
                           "select id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, bz, Personnel_Name, Other_je, "
                           "C_Linkman, C_Tel, coalesce(PJ_je, (select coalesce(sum(round(p.dj * p.sl, 2)), 0) "
                           "from Quotations p where p.id = q.id and coalesce(p.WX_ZT, 0) = 0)) as pj_je, "
                           "coalesce(WX_je, (select coalesce(sum(s.zje), 0) from Quotations s where s.id = q.id "
                           "and s.WX_ZT = 1)) as wx_je from Quotations q where q.id = :id "
                           "order by coalesce(q.WX_ZT, 0), q.Auto_ID limit 1) h"),
         id);
    const Header h(q);
    const Setter set{r};
    // The sums that follow go through asStored and not money, so 350.5 prints as "350.5" where a
    // repair order would show "350.50".
    setVehicleHeader(set, h, "C_Linkman", "C_Tel", "C_Type");
    set("故障问题", h.Text("Fault"));
    set("其它费用", asStored(h.Money("Other_je")));
    set("费用大写", capital(h.Money("zje")));
    set("费用小写", asStored(h.Money("zje")));
}

// Receipts and payments: their own header row is the data link on every print; no company values.
void fillMoney(DocKind kind, const QString& id, Report& r)
{
    const bool receipt = kind == DocKind::CustomerReceipt;
    // Customer receipts are read from PJ_CK and supplier payments from PJ_RK. The same row feeds
    // link "1" and the variables below.
    TMyADOQuery q;
    open(q, receipt ? QStringLiteral("select * from PJ_CK where id = :id") : QStringLiteral("select * from PJ_RK where id = :id"),
         id);
    r.SetLink(QStringLiteral("1"), SnapshotOf(q));
    const Header h(q);
    const Currency amount = h.Money(receipt ? "SS" : "SF");
    // Payer and payee change places with the kind: on a receipt the company is the one receiving
    // and the customer the one paying, on a payment the supplier receives. The date is cut to its
    // first ten characters, which leaves the day of a "yyyy-MM-dd HH:mm:ss" text.
    const Setter set{r};
    set(receipt ? "收款单位" : "付款单位", CompanyName);
    set(receipt ? "付款单位" : "收款单位", h.Text(receipt ? "C_Name" : "Provide_Name"));
    set("附加内容", h.Text("bz"));
    set("金额大写", capital(amount));
    set("金额小写", QStringLiteral("￥") + money(amount));
    set("经办人", h.Text("Personnel_Name"));
    set("结算方式", h.Text("Settlement"));
    set("操作员", h.Text("U_Name"));
    // The day of the payment or receipt, as its sheet chose it.
    set(receipt ? "收款日期" : "付款日期", h.Text("Date_Time").left(10));
}

} // namespace

// Indexed by the numeric value of DocKind, so the names must stay in the order of the enum. A new
// kind needs its entry at the same position, or the lookup returns a wrong name or reads past the
// end.
QString TemplateName(DocKind kind)
{
    static const char* const names[] = {"byd.rmf", "bsd.rmf", "dbd.rmf", "wxd.rmf", "gjd.rmf", "skd.rmf",
                                        "xsthd.rmf", "xsd.rmf", "fkd.rmf", "rkd.rmf", "thd.rmf"};
    return QString::fromLatin1(names[int(kind)]);
}

// Decides whether the archive flag means anything for a kind; BuildDocumentReport drops the flag
// for the three kinds named here.
bool HasArchiveTwin(DocKind kind)
{
    return kind != DocKind::Quotation && kind != DocKind::CustomerReceipt && kind != DocKind::SupplierPayment;
}

QString ReportTemplatePath(const QString& name)
{
    QString file = name;
    // The extension is added only when there is none: "xsd" becomes "xsd.rmf", while "xsd.rmf"
    // stays as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".rmf");
    return AppHome::SubFolder(QString::fromLatin1(AppHome::Report)) + QLatin1Char('/') + file;
}

void InstallDefaultTemplates()
{
    // Has to come first: until the resource is registered, the folders under ":/templates/" may
    // not be found and nothing would be copied.
    initTemplates();
    for (const char* folder : {AppHome::Report, AppHome::BarCode}) {
        const QString target = AppHome::SubFolder(QString::fromLatin1(folder));
        QDirIterator it(QStringLiteral(":/templates/") + QString::fromLatin1(folder));
        while (it.hasNext()) {
            const QFileInfo src(it.next());
            const QString dst = target + QLatin1Char('/') + src.fileName();
            // A template already in place is left alone, so changes made to it survive further
            // calls; deleting it brings the default back at the next one.
            if (QFileInfo::exists(dst)) continue;
            // A file copied out of the resources is read-only, so the owner is given write
            // permission to let the template be edited.
            if (QFile::copy(src.filePath(), dst))
                QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
}

bool BuildDocumentReport(DocKind kind, bool archive, const QString& id, Report& report, QString* error)
{
    // Asking for the archive of a kind without one falls back to the live document and is not an
    // error.
    if (archive && !HasArchiveTwin(kind)) archive = false;
    const QString file = ReportTemplatePath(TemplateName(kind));
    QString why;
    // A template that cannot be loaded ends the build before any query runs, with the reason in
    // error if the caller wants it.
    if (!report.LoadFromFile(file, &why)) {
        if (error) *error = why;
        return false;
    }
    // Cleared after loading and before filling, so that no value of an earlier document shows
    // through where this one sets none.
    report.ClearVariables();
    report.ClearLinks();
    // Sales, purchase receipts and both returns take the default branch. A number without rows is
    // not reported as a failure: the header texts come out empty.
    switch (kind) {
    case DocKind::Overflow:
    case DocKind::Loss:
    case DocKind::Transfer: fillStockSheet(kind, archive, id, report); break;
    case DocKind::Repair: fillRepair(archive, id, report); break;
    case DocKind::Quotation: fillQuotation(id, report); break;
    case DocKind::CustomerReceipt:
    case DocKind::SupplierPayment: fillMoney(kind, id, report); break;
    default: fillTrade(kind, archive, id, report); break;
    }
    return true;
}

bool PrintDocument(DocKind kind, bool archive, const QString& id, ReportOutput::Mode mode, QWidget* parent,
                   const QVariantMap& values)
{
    Report report;
    QString error;
    if (!BuildDocumentReport(kind, archive, id, report, &error)) {
        MsgBox::Error(error, QStringLiteral("系统信息"), parent);
        return false;
    }
    // Set after the build, because BuildDocumentReport clears all variables; entries set earlier
    // would be lost.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        report.SetVariable(it.key(), it.value().toString());
    return ReportOutput::Show(report, mode, parent);
}

bool PrintByKey(KeyKind keyKind, const QVariant& key, const QString& id, ReportOutput::Mode mode, QWidget* parent)
{
    const auto target = TargetOf(keyKind, key);
    // A key that leads to no document kind returns false without a message, unlike a failed build,
    // which PrintDocument reports itself.
    if (!target) return false;
    return PrintDocument(target->kind, target->archive, id, mode, parent);
}

} // namespace Printing

using Printing::DocKind;
// Shortcuts by document number that leave mode and parent at their defaults. The names ending in
// _HC pass true for the archive, and the result is not handed on.
void PrintBYD(const QString& id) { Printing::PrintDocument(DocKind::Overflow, false, id); }
void PrintBYD_HC(const QString& id) { Printing::PrintDocument(DocKind::Overflow, true, id); }
void PrintBSD(const QString& id) { Printing::PrintDocument(DocKind::Loss, false, id); }
void PrintBSD_HC(const QString& id) { Printing::PrintDocument(DocKind::Loss, true, id); }
void PrintDBD(const QString& id) { Printing::PrintDocument(DocKind::Transfer, false, id); }
void PrintDBD_HC(const QString& id) { Printing::PrintDocument(DocKind::Transfer, true, id); }
void PrintWXD(const QString& id) { Printing::PrintDocument(DocKind::Repair, false, id); }
void PrintWXD_HC(const QString& id) { Printing::PrintDocument(DocKind::Repair, true, id); }
// Quotations, receipts and payments have no _HC form, matching HasArchiveTwin.
void PrintGJD(const QString& id) { Printing::PrintDocument(DocKind::Quotation, false, id); }
void PrintSKD(const QString& id) { Printing::PrintDocument(DocKind::CustomerReceipt, false, id); }
void PrintXSTH(const QString& id) { Printing::PrintDocument(DocKind::SalesReturn, false, id); }
void PrintXSTH_HC(const QString& id) { Printing::PrintDocument(DocKind::SalesReturn, true, id); }
void PrintXS(const QString& id) { Printing::PrintDocument(DocKind::Sale, false, id); }
void PrintXS_HC(const QString& id) { Printing::PrintDocument(DocKind::Sale, true, id); }
void PrintFKD(const QString& id) { Printing::PrintDocument(DocKind::SupplierPayment, false, id); }
void PrintRK(const QString& id) { Printing::PrintDocument(DocKind::PurchaseReceipt, false, id); }
void PrintRK_HC(const QString& id) { Printing::PrintDocument(DocKind::PurchaseReceipt, true, id); }
void PrintTH(const QString& id) { Printing::PrintDocument(DocKind::PurchaseReturn, false, id); }
void PrintTH_HC(const QString& id) { Printing::PrintDocument(DocKind::PurchaseReturn, true, id); }
