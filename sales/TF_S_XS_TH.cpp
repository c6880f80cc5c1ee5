/*
 * Builds a query window of four pages over sales and returns and takes sales documents back. The
 * constructor declares the pages, columns, menus and options, lets BuildQuery build the window
 * from them and then runs the first query. Three pages show the rows of a statement chosen by page
 * number, while the category page is computed in memory from grouped movement rows. Double clicks
 * and menu entries carry a key of the current row over to another page as a filter. Un-posting and
 * deleting go through a document reference made from the row's kind and a reversal object made for
 * the purpose.
 */
#include "sales/TF_S_XS_TH.h"

#include "core/Kinds.h"
#include "core/auth/RightsCatalogue.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

TF_S_XS_TH::TF_S_XS_TH(QWidget* parent) : TQueryWindow(QStringLiteral("F_S_XS_TH"), QStringLiteral("销售及退货查询"), parent)
{
    // Needed because the titles in the column loop below arrive as char16_t pointers, which
    // QStringLiteral cannot take.
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };

    // The order of the AddPage calls gives the page numbers, so it must follow the enum Documents,
    // Summary, Lines, Categories. The page references are used again after further AddPage calls
    // and therefore have to stay valid while pages are added.
    QueryPage& docsPage = AddPage(T(u"销退货单查询"), QStringLiteral("DBGridEh1"), T(u"销售单据表"));
    DataGrid* g = docsPage.grid;
    // The footer spreads over two columns: the caption stands under the first, the row count under
    // the second. The other grids with a record count are built the same way.
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"销售日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("C_Name"), T(u"客户/会员"), 140);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    // Each name must match a column or alias of the Documents statement; qk and lr exist only
    // there, as computed aliases. The pairs decay their literals to pointers, which gives all
    // entries one type and lets them share a list.
    for (auto [field, title] : {std::pair{"YS_je", u"应收金额"}, std::pair{"SS_je", u"实收金额"},
                                std::pair{"YH_je", u"优惠金额"}, std::pair{"YFK_JE", u"预付款扣除"},
                                std::pair{"qk", u"欠款金额"}, std::pair{"FK_Xj", u"现金"},
                                std::pair{"FK_Czk", u"储值卡"}, std::pair{"FK_Xyk", u"信用卡"},
                                std::pair{"FK_Djq", u"代金券"}, std::pair{"fk_ybk", u"医保卡"},
                                std::pair{"fk_jf", u"积分消费"}, std::pair{"lr", u"利润"}})
        g->AddColumn(QLatin1String(field), T(title), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Settlement"), T(u"付款方式"), 80);
    g->AddColumn(QStringLiteral("InvoiceNO"), T(u"发票号"), 90);
    g->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);
    AddDetail(docsPage, QStringLiteral("DBGridEh4"), T(u"该单据商品明细"));
    // These fields come from PrepareSalesDocumentLines, not from the Documents statement. There sl
    // and zje are already turned positive for a return, so the footer sums of a return are
    // positive too.
    DataGrid* d = docsPage.detail;
    d->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    d->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    d->AddColumn(QStringLiteral("DW_Name"), T(u"客户名称"), 140);
    d->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    d->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90);
    d->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 140);
    d->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    d->AddColumn(QStringLiteral("Dj"), T(u"单价"), 70, ColumnKind::Money);
    d->AddColumn(QStringLiteral("dzl"), T(u"折扣率"), 60, ColumnKind::Number);
    d->AddColumn(QStringLiteral("sl"), T(u"销售数量"), 70, ColumnKind::Number).FooterSum();
    d->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    d->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);

    QueryPage& summary = AddPage(T(u"销退货汇总查询"), QStringLiteral("DBGridEh2"), T(u"销售汇总表"));
    g = summary.grid;
    // P_ID is more than a display column: the menu entry and the double click pass it on to filter
    // the movement lines.
    g->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), T(u"规格"), 80);
    g->AddColumn(QStringLiteral("NoteName"), T(u"商品类型"), 90);
    g->AddColumn(QStringLiteral("xssl"), T(u"销售数量"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("xscb"), T(u"销售成本"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("xsje"), T(u"销售总额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("lr"), T(u"利润"), 90, ColumnKind::Money).FooterSum();

    QueryPage& lines = AddPage(T(u"销退货流水查询"), QStringLiteral("DBGridEh3"), T(u"销售流水表"));
    g = lines.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("DW_Name"), T(u"客户名称"), 140);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90);
    g->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 140);
    g->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    // Starts out hidden, like P_Address below; the Lines statement selects both fields all the
    // same, so the columns have data when shown.
    g->AddColumn(QStringLiteral("P_Type"), T(u"规格"), 80).Hidden();
    g->AddColumn(QStringLiteral("P_Pzyh"), T(u"批准文号"), 100);
    g->AddColumn(QStringLiteral("Useful_Life"), T(u"有效期至"), 90);
    g->AddColumn(QStringLiteral("ph"), T(u"批号"), 80);
    g->AddColumn(QStringLiteral("Dj"), T(u"单价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("dzl"), T(u"折扣率"), 60, ColumnKind::Number);
    g->AddColumn(QStringLiteral("sl"), T(u"销售数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("lr"), T(u"利润"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("bz"), T(u"备注"), 120);
    g->AddColumn(QStringLiteral("P_Address"), T(u"生产地址"), 120).Hidden();

    QueryPage& cats = AddPage(T(u"销售分类查询"), QStringLiteral("DBGridEh7"), T(u"销售分类表"));
    cats.computedWhenShown = true;
    cats.columnChooser = false; // the column chooser belongs to the other views and the document lines
    // "打印" previews a view without rows too (its empty grid under the title); "导出" needs rows.
    docsPage.printEmpty = summary.printEmpty = lines.printEmpty = cats.printEmpty = true;
    g = cats.grid;
    // These field names must equal the key and the six value names given to ClassificationTable in
    // LoadPage, since the rows come from that table and not from a statement.
    g->AddColumn(QStringLiteral("splx"), T(u"商品类型"), 120);
    g->AddColumn(QStringLiteral("xssl"), T(u"销售数量"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("xsje"), T(u"销售总额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("thsl"), T(u"退货数量"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("thje"), T(u"退货总额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("zsl"), T(u"数量合计"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"金额合计"), 90, ColumnKind::Money).FooterSum();

    // The fields are those of the customer and member lookup. LookupName takes mc from the chosen
    // row as the party's name, so that field has to stay in the statement.
    LookupGrid->AddColumn(QStringLiteral("id"), T(u"编号"), 90);
    LookupGrid->AddColumn(QStringLiteral("mc"), T(u"名称"), 160).FooterCount();
    LookupGrid->AddColumn(QStringLiteral("lx"), T(u"类型"), 50);
    LookupGrid->AddColumn(QStringLiteral("dh"), T(u"联系电话"), 90);
    LookupGrid->AddColumn(QStringLiteral("dz"), T(u"联系地址"), 150);

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::Days365Back;
    o.kinds = QStringList{T(u"所有单据"), T(u"销售单据"), T(u"退货单据")};
    o.categories = true;
    o.categoryStart = T(u"商品类型");
    o.party = true;
    o.partyLabel = T(u"客户/会员：");
    o.partyHint = T(u"可以输入客户或会员编号、名称、简码查询");
    o.partyCaption = T(u"客户名称：");
    o.partyColumn = QStringLiteral("C_Name");
    o.unpostRight = Right::Sale_Unpost;
    o.deleteRight = Right::Sale_DocumentDelete;
    o.toolbar = StandardTools(true);
    o.status = T(u"  F2-导出 F3-打印 F4-查看单据 Esc-退出");

    docsPage.menu = ExportPrintMenu();
    // The entries look at the current row when they are clicked, not when the menu is built.
    // Page(...) is likewise called at that moment, so no query pointer is kept in a lambda.
    docsPage.menu << MenuEntry{T(u"反 结 账"), [this] { UnpostClick(); }}
                  << MenuEntry{T(u"删除单据"), [this] { DeleteClick(); }}
                  << MenuEntry{T(u"查看单据"), [this] { ViewDocumentClick(); }}
                  << MenuEntry{T(u"查看本单明细"), [this] { DrillDownRow(Query, "id", Lines); }};
    summary.menu = ExportPrintMenu();
    summary.menu << MenuEntry{T(u"查看该商品明细"), [this] { DrillDownRow(*Page(Summary).query, "P_ID", Lines); }};
    lines.menu = ExportPrintMenu();
    lines.menu << MenuEntry{T(u"查看单据"), [this] { ViewDocumentClick(); }};
    cats.menu = ExportPrintMenu();

    // Pages, columns, menus and options are all set before this call. PageControl1 and the buttons
    // that PageShown switches are touched only after it.
    BuildQuery(o);

    // Double clicks: the summary opens the goods' lines; the lines and the categories narrow the
    // view shown to the goods of the current line.
    connect(summary.grid, &DataGrid::rowActivated, this, [this] { DrillDownRow(*Page(Summary).query, "P_ID", Lines); });
    connect(lines.grid, &DataGrid::rowActivated, this, [this] { DrillDownRow(*Page(Lines).query, "P_ID", CurrentPage()); });
    connect(cats.grid, &DataGrid::rowActivated, this, [this] { DrillDownRow(*Page(Lines).query, "P_ID", CurrentPage()); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { PageShown(page); });
    // currentChanged does not fire for a tab that is already current, so the button states of the
    // first page are set by hand.
    PageShown(Documents);

    RunQuery();
}

// Runs on each tab change and once from the constructor. The controls are tested for null first,
// so a window built without one of them still switches pages.
void TF_S_XS_TH::PageShown(int page)
{
    // The reversals act on the documents only; the category narrows the goods views only.
    for (const char* name : {"SpeedButton5", "SpeedButton6"})
        if (QAbstractButton* b = Toolbar.Button(QLatin1String(name))) b->setEnabled(page == Documents);
    if (AdvEditBtn1) AdvEditBtn1->setEnabled(page != Documents);
    if (CategoryButton) CategoryButton->setEnabled(page != Documents);
}

void TF_S_XS_TH::PreparePage(int page, TMyADOQuery& q)
{
    // The cast works because the window's enum and SalesView number the views alike, 0 to 3. A
    // view added or moved in one enum must be changed in the other and in the order of the AddPage
    // calls.
    salesquery::PrepareSalesView(static_cast<salesquery::SalesView>(page), DocumentFilter(), q);
}

void TF_S_XS_TH::LoadPage(int page)
{
    // The other pages show their statement's rows directly. The category statement gives up to two
    // rows for a category, one per movement kind, which have to be folded into one row with
    // separate sale and return columns.
    if (page != Categories) {
        TQueryWindow::LoadPage(page);
        return;
    }
    // A local query holds the raw rows, because the page's own query receives the finished table
    // at the end.
    TMyADOQuery rows;
    PreparePage(Categories, rows);
    rows.Open();
    ClassificationTable table(QStringLiteral("splx"), {QStringLiteral("xssl"), QStringLiteral("xsje"),
                                                       QStringLiteral("thsl"), QStringLiteral("thje"),
                                                       QStringLiteral("zsl"), QStringLiteral("zje")});
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // A return's quantity and amount are negative here; the table takes them as positive.
        const auto positive = [](Currency v) { return v < Currency() ? Currency() - v : v; };
        const Currency sl = rows.FieldByName("sl").AsCurrency();
        const Currency je = rows.FieldByName("je").AsCurrency();
        // Whatever is not a sale is booked as a return, so this relies on the statement delivering
        // just those two movement kinds.
        const bool sale = rows.FieldByName("zt").AsInteger() == toInt(StockMovementKind::Sale);
        // For a category with a sale row of 10 pieces for 200 and a return row of -2 pieces for
        // -40, the table is given 10 and 200 as sold, then 2 and 40 as returned. Sale values pass
        // with their sign unchanged.
        table.AddOutOrBack(rows.FieldByName("splx").AsString(), sale, sale ? sl : positive(sl),
                           sale ? je : positive(je));
    }
    // Fills the query behind the page's grid, so display and footers work as on the other pages.
    table.LoadInto(*Page(Categories).query);
}

void TF_S_XS_TH::PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail)
{
    // Dj_zt goes along because it decides whether the quantities are shown as absolute values.
    salesquery::PrepareSalesDocumentLines(master.FieldByName("id").AsString(), master.FieldByName("Dj_zt").AsInteger(),
                                          detail);
}

TQueryWindow::DocumentRef TF_S_XS_TH::DocumentOfRow(int page)
{
    // The two pages number their kinds differently: Dj_zt holds document kinds (sale 1, return 2),
    // Zt holds movement kinds (sale 4, return 5). Field and enum must be exchanged together, or no
    // row would find its prefix.
    if (page == Documents)
        return DocumentByKind(Query, "Dj_zt", {{toInt(DocumentKind::Sale), DocPrefix::Sale},
                                               {toInt(DocumentKind::SalesReturn), DocPrefix::SalesReturn}});
    if (page == Lines)
        return DocumentByKind(*Page(Lines).query, "Zt",
                              {{toInt(StockMovementKind::Sale), DocPrefix::Sale},
                               {toInt(StockMovementKind::SalesReturn), DocPrefix::SalesReturn}});
    // A summary or category row adds up many documents, so there is none to name and the reference
    // stays empty.
    return {};
}

void TF_S_XS_TH::PrepareLookup(TMyADOQuery& query, const QString& text)
{
    salesquery::PrepareCustomerOrMemberLookup(text, query);
}

QString TF_S_XS_TH::LookupName(TMyADOQuery& lookup)
{
    return lookup.FieldByName("mc").AsString();
}

QString TF_S_XS_TH::RefuseReversal(const ReversalTarget& target, docs::ReversalMode mode)
{
    // The decision rests on the document number and the mode alone; nothing else of the target is
    // used.
    return docs::CustomerDocumentReversal::RefuseNumber(target.id, mode);
}

std::unique_ptr<docs::DocumentReversal> TF_S_XS_TH::MakeReversal(const ReversalTarget&)
{
    // Each call makes a new object that the caller owns. It is the same class whose RefuseNumber
    // is asked above, so refusal and execution follow one set of rules.
    return std::make_unique<docs::CustomerDocumentReversal>();
}
