/*
 * Feeds a single grid of goods movements from PrepareGoodsMovement, using the criteria widgets of
 * the query base and the member GoodsId. The constructor lays out columns, toolbar, menu and a
 * goods panel; PreparePage later turns the current widget values into a filter, so they must be
 * set before the query runs. Prepare fills those widgets for one goods and then starts the query,
 * and both the modal and the by-name opening go through it. GoodsId also decides whether showStock
 * has a figure to refresh.
 */
#include "inventory/TF_KC_MX.h"

#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/docs/DocumentPosting.h"
#include "core/auth/Rights.h"
#include "core/dm/Globals.h"
#include "core/stock/GoodsMovement.h"
#include "inventory/MovementReprint.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TF_KC_MX::TF_KC_MX(QWidget* parent, bool drillDown)
    : TQueryWindow(QStringLiteral("F_KC_MX"), drillDown ? QStringLiteral("商品明细") : QStringLiteral("商品变动情况"), parent),
      m_drillDown(drillDown)
{
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };
    QueryPage& page = AddPage(windowTitle(), QStringLiteral("DBGridEh1"), windowTitle());
    DataGrid* g = page.grid;
    // Text before the bar names the band that neighbouring columns share.
    g->AddColumn(QStringLiteral("id"), T(u"商品信息|单据号"), 140).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"商品信息|日期"), 145, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("W_Name"), T(u"商品信息|仓库名称"), 80);
    g->AddColumn(QStringLiteral("ztsm"), T(u"商品信息|单据说明"), 80);
    g->AddColumn(QStringLiteral("P_ID"), T(u"商品信息|商品编码"), 90).Hidden();
    g->AddColumn(QStringLiteral("p_name"), T(u"商品信息|商品名称"), 140);
    g->AddColumn(QStringLiteral("T_P_Unit"), T(u"商品信息|单位"), 50);
    g->AddColumn(QStringLiteral("rsl"), T(u"入库|入库数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("rsj"), T(u"入库|单价"), 70, ColumnKind::Money).Decimals(4);
    g->AddColumn(QStringLiteral("rzje"), T(u"入库|总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("csl"), T(u"出库|出库数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("csj"), T(u"出库|单价"), 70, ColumnKind::Money).Decimals(4);
    g->AddColumn(QStringLiteral("czje"), T(u"出库|总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("KC_sl"), T(u"结存|结存数量"), 70, ColumnKind::Number);
    g->AddColumn(QStringLiteral("Cb"), T(u"结存|单价"), 70, ColumnKind::Money).Decimals(4);
    g->AddColumn(QStringLiteral("cbzje"), T(u"结存|总金额"), 80, ColumnKind::Money);
    // The columns are taken out altogether, not hidden like P_ID, so an operator without the right
    // has no cost of the balance in this grid.
    if (!HasRight(Right::Kc_StockQueryCost)) {
        g->RemoveColumn(QStringLiteral("Cb"));
        g->RemoveColumn(QStringLiteral("cbzje"));
    }

    QueryOptions o;
    o.periods.week = PeriodRules::Week::SixDaysBack;
    o.periods.year = PeriodRules::Year::FromFirstOfJanuary;
    // KindIndex passes the chosen position in this list on as typeIndex, so PrepareGoodsMovement
    // has to count the kinds in the same order.
    o.kinds = GoodsMovementTypes();
    o.employees = false;
    o.searchLabel = T(u"商品名称：");
    o.searchHint = T(u"可以输入商品编码、名称、简码、条码、品牌或规格查询");
    o.toolbar = {
        {"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportChecked(); }},
        {"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintChecked(); }},
        {"SpeedButton3", u"查看单据", Qt::Key_F4, [this] { ViewRowDocument(); }},
        {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = T(u"  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    page.menu = {
        {T(u"导    出"), [this] { ExportChecked(); }},
        {T(u"打    印"), [this] { PrintChecked(); }},
        {T(u"查看单据"), [this] { ViewRowDocument(); }},
    };
    BuildQuery(o);
    // The base's own double click finds no document (DocumentOfRow); the row's kind decides here.
    connect(Grid, &DataGrid::rowActivated, this, [this] { ViewRowDocument(); });

    // The goods panel of the drill-down.
    auto* panel = new QHBoxLayout;
    auto* nameCaption = Label3 = new QLabel(T(u"商品名称："), this);
    nameCaption->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    auto* stockCaption = Label5 = new QLabel(T(u"库存数量："), this);
    stockCaption->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    panel->addWidget(nameCaption);
    panel->addWidget(Label4);
    panel->addSpacing(20);
    panel->addWidget(stockCaption);
    panel->addWidget(Label6);
    panel->addStretch();
    MainLayout->insertLayout(0, panel);
    // Only the captions need hiding, as Label4 and Label6 have no text yet.
    if (!m_drillDown) {
        nameCaption->hide();
        stockCaption->hide();
    }
    // activated fires on the operator's choice, not on setCurrentIndex, so the stock text set by
    // Prepare is not overwritten when it selects the warehouse.
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { showStock(); });
    SetDates(QDate::currentDate(), QDate::currentDate());
}

QStringList TF_KC_MX::allWarehouses() const
{
    return UserWareList;
}

void TF_KC_MX::PreparePage(int, TMyADOQuery& q)
{
    GoodsMovementFilter f;
    f.from = DateFrom();
    f.to = DateTo();
    f.typeIndex = KindIndex();
    f.warehouse = WarehouseFilter();
    f.warehouses = allWarehouses();
    f.goodsId = GoodsId;
    f.search = SearchFilter();
    PrepareGoodsMovement(q, f);
}

void TF_KC_MX::showStock()
{
    // An empty GoodsId means there is no single goods to count. Further down, a null quantity
    // blanks the label instead of showing 0, and after a database error the previous figure stays.
    if (GoodsId.isEmpty()) return;
    try {
        const QVariant sl = GoodsStockQuantity(GoodsId, WarehouseFilter(), allWarehouses());
        Label6->setText(sl.isNull() ? QString() : docs::PlainNumber(Currency::FromVariant(sl)));
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

void TF_KC_MX::Prepare(const GoodsDrill& d)
{
    GoodsId = d.goodsId;
    Label4->setText(d.goodsName);
    Label6->setText(d.stockText);
    // findText gives -1 for an unknown name, which falls back to entry 0, all warehouses; a name
    // found at entry 2 selects 2.
    const int at = d.warehouse.isEmpty() ? 0 : AdvComboBox2->findText(d.warehouse, Qt::MatchExactly);
    AdvComboBox2->setCurrentIndex(at > 0 ? at : 0);
    // One missing date leaves the period as it stands, which is today alone in a new window.
    if (d.from.isValid() && d.to.isValid()) SetDates(d.from, d.to);
    AdvEdit1->setText(d.search);
    SpeedButton6Click();
}

void TF_KC_MX::PrepareGoods(const QString& goodsId, const QString& goodsName, const QString& stockText,
                            const QString& warehouse, const QDate& from, const QDate& to, const QString& search)
{
    // The window may have been built in the docked form, so flag, title and captions are switched
    // here before the query runs.
    m_drillDown = true;
    setWindowTitle(QStringLiteral("商品明细"));
    Label3->show();
    Label5->show();
    Prepare(GoodsDrill{goodsId, goodsName, stockText, warehouse, from, to, search});
}

void TF_KC_MX::ShowDrillDown(const GoodsDrill& d, QWidget* parent)
{
    auto* w = new TF_KC_MX(nullptr, true);
    {
        // The wait cursor covers the query only; it ends with the block, before the dialog waits
        // for the operator.
        WaitCursor wait;
        w->Prepare(d);
    }
    std::unique_ptr<QDialog> dlg = ListWindow::InDialog(w, parent);
    dlg->exec();
}

void TF_KC_MX::ViewRowDocument()
{
    // Without an open result and a row there is no zt and id to read; together they pick the
    // document to reprint.
    if (!Query.Active() || Query.IsEmpty()) return;
    MovementReprint::Reprint(Query.FieldByName("zt").AsInteger(), Query.FieldByName("id").AsString(), this);
}

void TF_KC_MX::ExportChecked()
{
    if (!CheckRight(Right::Other_StockExportPrint, this)) return;
    ExportPageClick();
}

void TF_KC_MX::PrintChecked()
{
    if (!CheckRight(Right::Other_StockExportPrint, this)) return;
    PrintPageClick();
}
