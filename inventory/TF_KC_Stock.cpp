/*
 * Shows stock figures on five pages that share one set of criteria, each page with its own query.
 * PreparePage picks the query by page number, and for the distribution it also rebuilds the
 * columns to fit the warehouses asked for. The row actions start from currentGoods, which hides
 * the different field names of the first three pages, and hand the goods to another window.
 * ChangeCostClick is the one action that writes; it works on the stock list only and runs the
 * query again afterwards.
 */
#include "inventory/TF_KC_Stock.h"

#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/auth/Rights.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/AverageCostChange.h"
#include "core/stock/StockMovementSummary.h"
#include "core/stock/StockViews.h"
#include "inventory/StockPopups.h"
#include "inventory/TF_KC_MX.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };

} // namespace

TF_KC_Stock::TF_KC_Stock(QWidget* parent) : TQueryWindow(QStringLiteral("F_KC_Stock"), T(u"库存综合查询"), parent)
{
    const bool cost = HasRight(Right::Kc_StockQueryCost);

    // The pages must be added in the order of the enum, because PreparePage, currentGoods and the
    // button handling compare page numbers with it.
    QueryPage& list = AddPage(T(u"库存情况"), QStringLiteral("DBGridEh1"), T(u"库存情况表"));
    DataGrid* g = list.grid;
    g->AddColumn(QStringLiteral("P_ID"), T(u"药品编码"), 90).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("P_Name"), T(u"药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("P_Unit"), T(u"单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), T(u"规格"), 80);
    g->AddColumn(QStringLiteral("NoteName"), T(u"药品类型"), 80);
    g->AddColumn(QStringLiteral("P_Address"), T(u"生产厂商"), 120);
    g->AddColumn(QStringLiteral("zsl"), T(u"库存数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("cb"), T(u"成本均价"), 70, ColumnKind::Money).Decimals(4);
    g->AddColumn(QStringLiteral("zje"), T(u"成本总值"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_RetailPrice"), T(u"销售价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("xsze"), T(u"销售总值"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_A_Unit"), T(u"拆零单位"), 60);
    g->AddColumn(QStringLiteral("Unit_Connec_BZ"), T(u"单位关系"), 80);
    g->AddColumn(QStringLiteral("Unit_SL"), T(u"拆零数量"), 90);
    if (!cost) {
        g->RemoveColumn(QStringLiteral("cb"));
        g->RemoveColumn(QStringLiteral("zje"));
    }

    QueryPage& dist = AddPage(T(u"库存分布情况"), QStringLiteral("DBGridEh2"), T(u"库存分布情况"));
    dist.computedWhenShown = true;
    // With no warehouses given, this makes only the goods and total columns; PreparePage rebuilds
    // them for each query.
    buildDistributionColumns({});

    QueryPage& mv = AddPage(T(u"进销存变动情况"), QStringLiteral("DBGridEh3"), T(u"进销存变动情况"));
    mv.computedWhenShown = true;
    g = mv.grid;
    g->AddColumn(QStringLiteral("spid"), T(u"商品信息|商品编码"), 90).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("spmc"), T(u"商品信息|商品名称"), 140).FooterCount();
    g->AddColumn(QStringLiteral("dw"), T(u"商品信息|单位"), 50);
    g->AddColumn(QStringLiteral("qcsl"), T(u"期初库存|数量"), 70, ColumnKind::Number).Decimals(2).FooterSum();
    g->AddColumn(QStringLiteral("qcje"), T(u"期初库存|总额"), 80, ColumnKind::Money).Decimals(4).FooterSum();
    // Each row holds a field prefix and the titles of quantity and amount: cg becomes cgsl under
    // 本期入库|采购数量 and cgje under 本期入库|采购总额. The last row of each table is the total of its
    // direction.
    const char* in[][3] = {{"cg", "采购数量", "采购总额"}, {"xt", "销退数量", "销退总额"}, {"by", "报溢数量", "报溢总额"},
                           {"dr", "调入数量", "调入总额"}, {"cfrk", "拆分入库", "拆分金额"}, {"kbrk", "捆绑入库", "捆绑金额"},
                           {"rkz", "入库总数", "入库总额"}};
    const char* out[][3] = {{"xs", "销售数量", "销售总额"}, {"ct", "采退数量", "采退总额"}, {"bs", "报损数量", "报损总额"},
                            {"dc", "调出数量", "调出总额"}, {"cfck", "拆分出库", "拆分金额"}, {"kbck", "捆绑出库", "捆绑金额"},
                            {"ckz", "出库总数", "出库总额"}};
    // g is captured by reference, so the pairs go to the grid it points to at the call, here the
    // movement page. n is needed because the pointer does not carry the table's length.
    auto addPairs = [&](const char* (*pairs)[3], int n, const QString& group) {
        for (int i = 0; i < n; ++i) {
            const QString f = QString::fromLatin1(pairs[i][0]);
            g->AddColumn(f + QStringLiteral("sl"), group + QLatin1Char('|') + QString::fromUtf8(pairs[i][1]), 70, ColumnKind::Number)
                .FooterSum();
            g->AddColumn(f + QStringLiteral("je"), group + QLatin1Char('|') + QString::fromUtf8(pairs[i][2]), 80, ColumnKind::Money)
                .FooterSum();
        }
    };
    // 7 has to match the rows of each table: a larger number reads past the end, a smaller one
    // drops columns. Both calls together add 28 columns.
    addPairs(in, 7, T(u"本期入库"));
    addPairs(out, 7, T(u"本期出库"));
    g->AddColumn(QStringLiteral("qmsl"), T(u"期末库存|数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("qmje"), T(u"期末库存|总额"), 80, ColumnKind::Money).FooterSum();
    g->SetFrozenColumns(3);
    if (!cost) {
        g->RemoveColumn(QStringLiteral("qcje"));
        g->RemoveColumn(QStringLiteral("qmje"));
    }

    QueryPage& wares = AddPage(T(u"仓库分类汇总"), QStringLiteral("DBGridEh4"), T(u"仓库分类汇总"));
    wares.computedWhenShown = true;
    g = wares.grid;
    g->AddColumn(QStringLiteral("w_name"), T(u"仓库名称"), 120).FooterCount(T(u"记录数："));
    g->AddColumn(QStringLiteral("zsl"), T(u"库存数量"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zcb"), T(u"库存成本"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"库存总值"), 90, ColumnKind::Money).FooterSum();

    QueryPage& cats = AddPage(T(u"药品分类汇总"), QStringLiteral("DBGridEh5"), T(u"药品分类汇总"));
    cats.computedWhenShown = true;
    g = cats.grid;
    g->AddColumn(QStringLiteral("P_Specifications"), T(u"类别编号"), 90).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("NoteName"), T(u"类别名称"), 120).FooterCount();
    g->AddColumn(QStringLiteral("zsl"), T(u"库存数量"), 80, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zcb"), T(u"库存成本"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"库存总值"), 90, ColumnKind::Money).FooterSum();
    if (!cost) {
        for (DataGrid* s : {wares.grid, cats.grid}) {
            s->RemoveColumn(QStringLiteral("zcb"));
            s->RemoveColumn(QStringLiteral("zje"));
        }
    }

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::Days365Back;
    o.employees = false;
    o.categories = true;
    o.categoryLabel = T(u"药品类型：");
    o.searchLabel = T(u"药品编码或名称：");
    o.searchHint = T(u"可以输入药品编码、名称、简码、规格、品牌或条码查询");
    o.toolbar = {
        {"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportChecked(); }},
        {"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintChecked(); }},
        {"SpeedButton3", u"查看明细", Qt::Key_F4, [this] { DetailClick(); }},
        {"SpeedButton4", u"批次查询", Qt::Key_F5, [this] { BatchClick(); }},
        {"SpeedButton5", u"药品分布", Qt::Key_F6, [this] { SpreadClick(); }},
        {"SpeedButton6", u"调整均价", Qt::Key_F7, [this] { ChangeCostClick(); }},
        {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = T(u"  F2-导出 F3-打印 F4-查看明细 F5-批次查询 F6-药品分布 F7-调整均价 Esc-退出");
    // Shared by the three pages whose rows are goods. The copy entries go to the stock list alone,
    // since they read P_ID and P_Name from Query.
    const QList<MenuEntry> rowMenu{
        {T(u"导    出"), [this] { ExportChecked(); }}, {T(u"打    印"), [this] { PrintChecked(); }},
        {T(u"批次查询"), [this] { BatchClick(); }},   {T(u"查看明细"), [this] { DetailClick(); }},
        {T(u"商品分布"), [this] { SpreadClick(); }},
    };
    list.menu = rowMenu;
    list.menu << MenuEntry{T(u"复制编号"), [this] {
                               if (Query.Active() && !Query.IsEmpty())
                                   QApplication::clipboard()->setText(Query.FieldByName("P_ID").AsString());
                           }}
              << MenuEntry{T(u"复制名称"), [this] {
                               if (Query.Active() && !Query.IsEmpty())
                                   QApplication::clipboard()->setText(Query.FieldByName("P_Name").AsString());
                           }};
    dist.menu = rowMenu;
    mv.menu = rowMenu;
    wares.menu = {{T(u"导    出"), [this] { ExportChecked(); }}, {T(u"打    印"), [this] { PrintChecked(); }}};
    cats.menu = wares.menu;
    BuildQuery(o);

    // Created after BuildQuery because it is placed on the criteria bar; PreparePage allows for
    // the box being null until then.
    CheckBox1 = new QCheckBox(T(u"隐藏0库存药品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CriteriaBar->addWidget(CheckBox1);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { RunQuery(); });
    for (int p : {StockList, Distribution, Movement})
        connect(Page(p).grid, &DataGrid::rowActivated, this, [this] { DetailClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // A new average cost can be set only from the stock list, and ChangeCostClick returns on
        // the other pages, so the button follows the page shown.
        if (QAbstractButton* b = Toolbar.Button(QStringLiteral("SpeedButton6"))) b->setEnabled(page == StockList);
        if (AdvEdit1) AdvEdit1->setFocus();
    });
    // Last, because PreparePage reads the check box and the criteria built above; the window thus
    // opens with its result.
    RunQuery();
}

QStringList TF_KC_Stock::operatorWarehouses() const
{
    return UserWareList;
}

// Rebuilds the whole column layout, since the number of bands follows the warehouses. Two
// warehouses give 3 goods columns, 2 times 5 and 3 totals, 16 in all; without the cost right it is
// 3, 2 times 3 and 2, 11 in all.
void TF_KC_Stock::buildDistributionColumns(const QStringList& wares)
{
    DataGrid* g = Page(Distribution).grid;
    g->ClearColumns();
    g->AddColumn(QStringLiteral("P_ID"), T(u"药品信息|药品编码"), 90).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("P_Name"), T(u"药品信息|药品名称"), 140).FooterCount();
    g->AddColumn(QStringLiteral("P_Unit"), T(u"药品信息|单位"), 50);
    const bool cost = HasRight(Right::Kc_StockQueryCost);
    for (int i = 0; i < wares.size(); ++i) {
        const QString w = wares[i] + QLatin1Char('|');
        // Field numbers start at 1, so entry 0 of the list has the fields of number 1. The query
        // must be prepared from the same list in the same order, or figures stand under the wrong
        // warehouse.
        g->AddColumn(StockViews::DistributionField(i + 1, "sl"), w + T(u"数量"), 51, ColumnKind::Number).FooterSum();
        if (cost) {
            g->AddColumn(StockViews::DistributionField(i + 1, "cb"), w + T(u"成本价"), 51, ColumnKind::Money).Decimals(4);
            g->AddColumn(StockViews::DistributionField(i + 1, "cbzj"), w + T(u"成本总额"), 51, ColumnKind::Money).FooterSum();
        }
        g->AddColumn(StockViews::DistributionField(i + 1, "xsj"), w + T(u"销售价"), 51, ColumnKind::Money);
        g->AddColumn(StockViews::DistributionField(i + 1, "xszj"), w + T(u"销售总值"), 51, ColumnKind::Money).FooterSum();
    }
    g->AddColumn(QStringLiteral("sl"), T(u"合计|总数量"), 70, ColumnKind::Number).FooterSum();
    if (cost) g->AddColumn(QStringLiteral("cbzj"), T(u"合计|成本总额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("xszj"), T(u"合计|销售总值"), 80, ColumnKind::Money).FooterSum();
    // The goods' own band stays put; a warehouse's band is never cut, so its 数量 stands under its name.
    g->SetFrozenColumns(3);
}

void TF_KC_Stock::PreparePage(int page, TMyADOQuery& q)
{
    // The first member is empty when no single warehouse is chosen; the second then carries the
    // operator's list, so that choice stays within it.
    const StockViews::Warehouses w{WarehouseFilter(), operatorWarehouses()};
    switch (page) {
    case StockList:
        StockViews::PrepareStockList(q, CheckBox1 && CheckBox1->isChecked(), w, SearchFilter(), TypeCodes());
        break;
    case Distribution: {
        // The same list feeds the columns and the query, which keeps the numbered fields under
        // their warehouse. A chosen warehouse gives a single band.
        const QStringList wares = w.one.isEmpty() ? w.all : QStringList{w.one};
        buildDistributionColumns(wares);
        StockViews::PrepareDistribution(q, wares, SearchFilter());
        break;
    }
    case Movement: {
        TStockBD bd{DateFrom().toString(QStringLiteral("yyyy-MM-dd")), DateTo().toString(QStringLiteral("yyyy-MM-dd")),
                    w.one, SearchFilter(), w.all};
        PrepareStockMovementSummary(q, bd);
        break;
    }
    case Warehouses:
        StockViews::PrepareWarehouseSummary(q, w);
        break;
    case Categories:
        // Counts the operator's whole list whatever warehouse is chosen; accordingly PrintChecked
        // heads this page with the category instead of the warehouse.
        StockViews::PrepareCategorySummary(q, TypeCodes(), operatorWarehouses());
        break;
    }
}

void TF_KC_Stock::LoadPage(int page)
{
    // The distribution of no warehouse at all is nothing.
    if (page == Distribution && WarehouseFilter().isEmpty() && operatorWarehouses().isEmpty()) return;
    WaitCursor wait;
    TQueryWindow::LoadPage(page);
}

bool TF_KC_Stock::currentGoods(QString* id, QString* name, Currency* quantity)
{
    const int page = CurrentPage();
    // Pages 3 and 4 have no goods per row; this test also keeps page within the three rows of the
    // table below.
    if (page > Movement) return false;
    TMyADOQuery& q = *Page(page).query;
    if (!q.Active() || q.IsEmpty()) return false;
    // Indexed by page, as the same three things have other names in each query: the quantity is
    // zsl, sl or qmsl, the last being the closing quantity of the period.
    const char* fields[][3] = {{"P_ID", "P_Name", "zsl"}, {"P_ID", "P_Name", "sl"}, {"spid", "spmc", "qmsl"}};
    *id = q.FieldByName(fields[page][0]).AsString();
    *name = q.FieldByName(fields[page][1]).AsString();
    *quantity = q.FieldByName(fields[page][2]).AsCurrency();
    return !id->isEmpty();
}

void TF_KC_Stock::DetailClick()
{
    QString id, name;
    Currency qty;
    if (!currentGoods(&id, &name, &qty)) return;
    TF_KC_MX::GoodsDrill d;
    d.goodsId = id;
    d.goodsName = name;
    d.stockText = docs::PlainNumber(qty);
    d.warehouse = WarehouseFilter();
    // Only the movement page has a period behind its figures. From the others the dates stay
    // invalid and the detail window keeps its own, today alone.
    if (CurrentPage() == Movement) {
        d.from = DateFrom();
        d.to = DateTo();
    }
    d.search = id;
    TF_KC_MX::ShowDrillDown(d, this);
}

void TF_KC_Stock::BatchClick()
{
    QString id, name;
    Currency qty;
    if (!currentGoods(&id, &name, &qty)) return;
    // Lots are shown only for goods costed first in, first out; the comparison needs exactly this
    // text from CostingOf.
    if (StockViews::CostingOf(id) != T(u"先进先出法")) {
        MsgBox::Info(T(u"该商品不是采用的先进先出法，不能查询批次！"), T(u"系统信息"), this);
        return;
    }
    auto* w = new TF_Batch(id, name, WarehouseFilter());
    std::unique_ptr<QDialog> dlg = ListWindow::InDialog(w, this);
    dlg->exec();
}

void TF_KC_Stock::SpreadClick()
{
    QString id, name;
    Currency qty;
    if (!currentGoods(&id, &name, &qty)) return;
    TF_KC_FB fb(this);
    fb.SetGoodsName(name);
    // GoodsId has to be set before OpenDate, which takes no argument for the goods. The block
    // below ends the wait cursor before the dialog opens.
    fb.GoodsId = id;
    {
        WaitCursor wait;
        fb.OpenDate();
    }
    fb.exec();
}

void TF_KC_Stock::ChangeCostClick()
{
    if (CurrentPage() != StockList) return;
    if (!CheckRight(Right::Other_AverageCost, this)) return;
    // The new cost applies to one goods in one warehouse, so the choice of all warehouses is
    // turned down before anything is read.
    if (WarehouseFilter().isEmpty()) {
        MsgBox::Info(T(u"请先选择仓库名称！"), T(u"系统信息"), this);
        AdvComboBox2->setFocus();
        return;
    }
    if (!Query.Active() || Query.IsEmpty()) return;
    const QString id = Query.FieldByName("P_ID").AsString();
    const QString refusal = AverageCostRefusal(id);
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, T(u"系统信息"), this);
        return;
    }
    AverageCostChange c;
    c.goodsId = id;
    c.warehouse = WarehouseFilter();
    // Cost and quantity come from the query, not the grid, so they can be read even when the cost
    // column was removed for lack of the right.
    c.oldCost = Query.FieldByName("cb").AsCurrency();
    c.quantity = Query.FieldByName("zsl").AsCurrency();
    TF_ChangeCB dlg(id, Query.FieldByName("P_Name").AsString(), c.warehouse, c.oldCost, this);
    if (dlg.exec() != QDialog::Accepted) return;
    // Relies on an accepted dialog holding a cost; the cancel path has returned above.
    c.newCost = *dlg.NewCost();
    c.oldText = dlg.OldText();
    c.newText = dlg.EntryText();
    try {
        if (!ApplyAverageCost(c)) return;
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), T(u"保存失败"), this);
        return;
    }
    RunQuery();
    // The new query may move the goods to another row, so it is found again by its code. RecNo
    // counts from 1 and the grid from 0: record 5 is source row 4.
    if (Query.Locate(QStringLiteral("P_ID"), id)) Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}

void TF_KC_Stock::ExportChecked()
{
    if (!CheckRight(Right::Other_StockExportPrint, this)) return;
    ExportPageClick();
}

void TF_KC_Stock::PrintChecked()
{
    if (!CheckRight(Right::Other_StockExportPrint, this)) return;
    QueryPage& p = Page(CurrentPage());
    if (p.grid->RowCount() == 0) return;
    GridPrintOptions o;
    o.title = p.printTitle;
    o.pageHeader = CurrentPage() == Categories ? T(u"药品类型：") + CategoryText()
                                               : T(u"仓库名称：") + AdvComboBox2->currentText();
    PreviewGrid(p.grid, o, this);
}
