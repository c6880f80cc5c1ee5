/*
 * Shows posted purchase documents and their stock movements in four pages that take their
 * conditions from one filter. The constructor builds grids, menus and options and runs the first
 * query; after that the work is done by overrides the query window base calls. PreparePage sets up
 * the query for a page, and LoadPage leaves three pages to the base but sums the classification in
 * memory. DocumentOfRow and MakeReversal connect a chosen row to its document and to the object
 * that takes it back. The page numbers tie it together: the order of the AddPage calls, the enum
 * in the class and PurchaseView must agree.
 */
#include "purchasing/TF_P_RKTH.h"

#include "purchasing/PurchaseQueries.h"

#include "appkit/PrintDispatch.h"
#include "appkit/dialogs/TF_TM_Yn.h"
#include "core/Kinds.h"
#include "core/auth/RightsCatalogue.h"
#include "core/dm/PartyQueries.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <cmath>

// Pages are added in the order of the enum, Documents, Summary, Lines, Categories, because
// Page(Summary) and the tab index find them by that number. The QueryPage references are used
// again for the menus after later pages have been added, so AddPage must keep earlier pages at a
// stable address.
TF_P_RKTH::TF_P_RKTH(QWidget* parent) : TQueryWindow(QStringLiteral("F_P_RKTH"), QStringLiteral("进退货查询"), parent)
{
    // Turns a UTF-16 literal into a QString. No length is passed, so the text is read up to its
    // terminating zero.
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };

    QueryPage& docsPage = AddPage(T(u"进退货单查询"), QStringLiteral("DBGridEh1"), T(u"进退货单据表"));
    DataGrid* g = docsPage.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"进货日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("Provide_Name"), T(u"供货商名称"), 140);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    g->AddColumn(QStringLiteral("YF_je"), T(u"应付金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("SF_je"), T(u"实付金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("YH_je"), T(u"优惠金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("yfk_je"), T(u"预付款扣除"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("qk"), T(u"欠款金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Settlement"), T(u"付款方式"), 80);
    g->AddColumn(QStringLiteral("InvoiceNO"), T(u"发票号"), 90);
    g->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);
    // The detail grid exists only after this call, so docsPage.detail must not be read earlier.
    // PrepareDetail fills it with the lines of the chosen document.
    AddDetail(docsPage, QStringLiteral("DBGridEh4"), T(u"该单据商品明细"));
    DataGrid* d = docsPage.detail;
    d->AddColumn(QStringLiteral("id"), T(u"单据号"), 150);
    d->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    d->AddColumn(QStringLiteral("DW_Name"), T(u"供货商名称"), 140);
    d->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    d->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90);
    d->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 140);
    d->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    d->AddColumn(QStringLiteral("Dj"), T(u"进价"), 70, ColumnKind::Money);
    d->AddColumn(QStringLiteral("sl"), T(u"进货数量"), 70, ColumnKind::Number).FooterSum();
    d->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    d->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);

    QueryPage& summary = AddPage(T(u"进退货汇总查询"), QStringLiteral("DBGridEh2"), T(u"进退货汇总表"));
    g = summary.grid;
    g->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), T(u"规格"), 80);
    g->AddColumn(QStringLiteral("NoteName"), T(u"商品类型"), 90);
    g->AddColumn(QStringLiteral("rksl"), T(u"进货数量"), 80, ColumnKind::Number).FooterSum();
    // The average price has no footer sum because averages do not add up: goods at 2.00 and at
    // 4.00 would show a meaningless 6.00.
    g->AddColumn(QStringLiteral("rkje"), T(u"平均进价"), 80, ColumnKind::Money);
    g->AddColumn(QStringLiteral("zje"), T(u"总金额"), 90, ColumnKind::Money).FooterSum();

    QueryPage& lines = AddPage(T(u"进退货流水查询"), QStringLiteral("DBGridEh3"), T(u"进退货流水表"));
    g = lines.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date);
    g->AddColumn(QStringLiteral("DW_Name"), T(u"供货商名称"), 140);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90);
    g->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 140).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    // The specification is known to the grid here but starts out hidden.
    g->AddColumn(QStringLiteral("P_Type"), T(u"规格"), 80).Hidden();
    g->AddColumn(QStringLiteral("P_Pzyh"), T(u"批准文号"), 100);
    g->AddColumn(QStringLiteral("Useful_Life"), T(u"有效期至"), 90);
    g->AddColumn(QStringLiteral("ph"), T(u"批号"), 80);
    g->AddColumn(QStringLiteral("Dj"), T(u"进价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("sl"), T(u"进货数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), T(u"产地"), 120);

    QueryPage& cats = AddPage(T(u"进货分类查询"), QStringLiteral("DBGridEh7"), T(u"进货分类表"));
    // The rows of this page are not a plain query result; LoadPage works them out from the
    // movements.
    cats.computedWhenShown = true;
    g = cats.grid;
    g->AddColumn(QStringLiteral("splx"), T(u"商品类型"), 120).FooterCount(T(u"记录数："));
    g->AddColumn(QStringLiteral("jhsl"), T(u"进货数量"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("jhje"), T(u"进货总额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("thsl"), T(u"退货数量"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("thje"), T(u"退货总额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("zsl"), T(u"数量合计"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"金额合计"), 90, ColumnKind::Money).FooterSum();

    LookupGrid->AddColumn(QStringLiteral("Provide_id"), T(u"供货商编号"), 90);
    LookupGrid->AddColumn(QStringLiteral("Provide_Name"), T(u"供货商名称"), 160).FooterCount();
    LookupGrid->AddColumn(QStringLiteral("Provide_Linkman"), T(u"联系人"), 70);
    LookupGrid->AddColumn(QStringLiteral("Provide_Tel"), T(u"联系电话"), 90);
    LookupGrid->AddColumn(QStringLiteral("Provide_Address"), T(u"联系地址"), 150);
    LookupGrid->AddColumn(QStringLiteral("mr"), T(u"默认供货商"), 70, ColumnKind::Check);
    LookupGrid->AddColumn(QStringLiteral("Provide_Stop"), T(u"是否禁用"), 60, ColumnKind::Check);
    LookupGrid->AddColumn(QStringLiteral("Provide_BZ"), T(u"备注"), 120);

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::Days365Back;
    o.kinds = QStringList{T(u"所有单据"), T(u"进货单据"), T(u"退货单据")};
    o.categories = true;
    o.party = true;
    o.partyLabel = T(u"供货商名称：");
    o.partyHint = T(u"可以输入供货商编号、名称、简码查询");
    o.partyCaption = T(u"供货商名称：");
    // LookupName returns this same column of the supplier list, so the two must be changed
    // together.
    o.partyColumn = QStringLiteral("Provide_Name");
    o.unpostRight = Right::Purchase_Unpost;
    o.deleteRight = Right::Purchase_DocumentDelete;
    o.toolbar = StandardTools(true);
    o.status = T(u"  F2-导出 F3-打印 F4-查看单据 Esc-退出");

    docsPage.menu = ExportPrintMenu();
    docsPage.menu << MenuEntry{T(u"反 结 账"), [this] { UnpostClick(); }}
                  << MenuEntry{T(u"查看单据"), [this] { ViewDocumentClick(); }}
                  << MenuEntry{T(u"查看本单明细"), [this] { DrillDownRow(Query, "id", Lines); }};
    summary.menu = ExportPrintMenu();
    // The entry has an empty action and is passed false: a summary row adds up goods over many
    // movements, and DocumentOfRow has no document for this page.
    summary.menu << MenuEntry{T(u"查看单据"), [] {}, false}
                 << MenuEntry{T(u"查看该商品明细"), [this] { DrillDownRow(*Page(Summary).query, "P_ID", Lines); }};
    lines.menu = ExportPrintMenu();
    lines.menu << MenuEntry{T(u"查看单据"), [this] { ViewDocumentClick(); }}
               << MenuEntry{T(u"打印条码"), [this] { PrintBarcodeClick(); }};
    cats.menu = ExportPrintMenu();

    BuildQuery(o);

    // Double clicks: the summary opens the goods' lines; the lines and the categories narrow the
    // view shown to the goods of the current line.
    connect(summary.grid, &DataGrid::rowActivated, this, [this] { DrillDownRow(*Page(Summary).query, "P_ID", Lines); });
    // The page is asked for at the moment of the double click, so the drill-down narrows whichever
    // view is then open.
    connect(lines.grid, &DataGrid::rowActivated, this, [this] { DrillDownRow(*Page(Lines).query, "P_ID", CurrentPage()); });
    // A category row holds a category and its sums but no P_ID, so the goods code is read from the
    // current row of the Lines query.
    connect(cats.grid, &DataGrid::rowActivated, this, [this] { DrillDownRow(*Page(Lines).query, "P_ID", CurrentPage()); });
    // 反结账 acts on the first view only.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // The tab index is compared directly with the enum. The button is looked up at each change
        // and may be missing, hence the test for null.
        if (QAbstractButton* b = Toolbar.Button(QStringLiteral("SpeedButton5"))) b->setEnabled(page == Documents);
    });

    // Runs last because it needs the finished pages and options. It also has to be called from
    // this constructor: virtual calls made while the base class is being constructed would not
    // reach the overrides below.
    RunQuery();
}

// Works for every page, including the classification. The page number is cast to PurchaseView
// without a range check, so the caller must pass one of the four view numbers.
void TF_P_RKTH::PreparePage(int page, TMyADOQuery& q)
{
    purchasing::PreparePurchaseView(static_cast<purchasing::PurchaseView>(page), DocumentFilter(), q);
}

void TF_P_RKTH::LoadPage(int page)
{
    if (page != Categories) {
        TQueryWindow::LoadPage(page);
        return;
    }
    // The movements are read into a local query, apart from the page's own query, which receives
    // only the finished sums.
    TMyADOQuery rows;
    PreparePage(Categories, rows);
    rows.Open();
    // These names must match the columns given to the classification grid in the constructor, or
    // the grid finds no field for them.
    ClassificationTable table(QStringLiteral("splx"), {QStringLiteral("jhsl"), QStringLiteral("jhje"),
                                                       QStringLiteral("thsl"), QStringLiteral("thje"),
                                                       QStringLiteral("zsl"), QStringLiteral("zje")});
    // Each movement is added to the row of its category splx. The flag is true for a purchase
    // receipt and false for any other kind, so a new kind returned by the query would count on the
    // return side.
    for (rows.First(); !rows.Eof(); rows.Next())
        table.AddOutOrBack(rows.FieldByName("splx").AsString(),
                           rows.FieldByName("zt").AsInteger() == toInt(StockMovementKind::PurchaseReceipt),
                           rows.FieldByName("sl").AsCurrency(), rows.FieldByName("je").AsCurrency());
    table.LoadInto(*Page(Categories).query);
}

void TF_P_RKTH::PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail)
{
    purchasing::PreparePurchaseDocumentLines(master.FieldByName("id").AsString(), detail);
}

// The two views number their kinds differently, so each has its own field and enum. In the
// numbering given with the class, documents use 1 and 2 and movements use 2 and 3: a 2 is a return
// in the first view but a receipt in the third. Mixing the tables would open the wrong sort of
// document.
TQueryWindow::DocumentRef TF_P_RKTH::DocumentOfRow(int page)
{
    if (page == Documents)
        return DocumentByKind(Query, "Dj_zt", {{toInt(DocumentKind::PurchaseReceipt), DocPrefix::PurchaseReceipt},
                                               {toInt(DocumentKind::PurchaseReturn), DocPrefix::PurchaseReturn}});
    if (page == Lines)
        return DocumentByKind(*Page(Lines).query, "Zt",
                              {{toInt(StockMovementKind::PurchaseReceipt), DocPrefix::PurchaseReceipt},
                               {toInt(StockMovementKind::PurchaseReturn), DocPrefix::PurchaseReturn}});
    // Summary and category rows stand for many documents, so the reference stays empty.
    return {};
}

void TF_P_RKTH::PrepareLookup(TMyADOQuery& query, const QString& text)
{
    PrepareSupplierPicker(query, text);
}

QString TF_P_RKTH::LookupName(TMyADOQuery& lookup)
{
    return lookup.FieldByName("Provide_Name").AsString();
}

// The target is not looked at, because one reversal class serves receipts and returns alike. Each
// call makes a new object, which the caller owns.
std::unique_ptr<docs::DocumentReversal> TF_P_RKTH::MakeReversal(const ReversalTarget&)
{
    return std::make_unique<docs::SupplierDocumentReversal>();
}

void TF_P_RKTH::PrintBarcodeClick()
{
    TMyADOQuery& q = *Page(Lines).query;
    if (!q.Active() || q.IsEmpty()) return;
    // A return line's quantity is negative: its labels count as many as its goods.
    const double qty = std::fabs(q.FieldByName("sl").AsFloat());
    TF_TM_Yn ask(this);
    // The quantity is only the proposed count, rounded to a whole number: -3 proposes 3 and 2.5
    // proposes 3. What is printed is ask.Count(), as the user leaves it.
    ask.SetCount(int(std::lround(qty)));
    if (ask.exec() != QDialog::Accepted) return;
    LabelRun run;
    // The labels go to a preview, not straight to the printer.
    run.mode = PrintMode::Preview;
    // The line's unit; a movement line carries no category.
    run.lines.append({q.FieldByName("P_ID").AsString(), q.FieldByName("ph").AsString(), ask.Count(),
                      q.FieldByName("T_P_Unit").AsString(), QString()});
    PrintLabels(run, this);
}
