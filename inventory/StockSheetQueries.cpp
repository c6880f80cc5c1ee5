/*
 * Backs two query windows with one class, told apart by a flag fixed at construction that picks
 * the captions, the type choice and the document kinds asked for. The constructor lays out the
 * page, its menu and the toolbar. PreparePage then turns the window's current inputs into a
 * StockDocumentLists filter, and the row command reads the current row of the resulting Query. The
 * two concrete windows add only their names and flag, and run the query once on opening.
 */
#include "inventory/StockSheetQueries.h"

#include "appkit/PrintDispatch.h"
#include "appkit/auth/CheckRight.h"
#include "core/dm/Globals.h"
#include "platform/widgets/DataGrid.h"

StockSheetQuery::StockSheetQuery(const QString& formName, const QString& caption, bool lossAndOverflow,
                                 QWidget* parent)
    : TQueryWindow(formName, caption, parent), m_lossAndOverflow(lossAndOverflow)
{
    QueryPage& page = AddPage(caption, QStringLiteral("DBGridEh1"), caption);
    DataGrid* g = page.grid;
    g->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 150).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), lossAndOverflow ? QStringLiteral("日期") : QStringLiteral("调拔日期"), 140,
                 ColumnKind::Date)
        .FooterCount();
    g->AddColumn(QStringLiteral("ztsm"), QStringLiteral("说明"), 80);
    g->AddColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 90);
    g->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 70);
    g->AddColumn(QStringLiteral("zsl"), lossAndOverflow ? QStringLiteral("数量") : QStringLiteral("调拔数量"), 80,
                 ColumnKind::Number)
        .FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();

    // Export and print hand stock figures out of the program: behind the right to export and print
    // stock information, on every path (keys, buttons, menu).
    auto exportPage = [this] {
        if (CheckRight(Right::Other_StockExportPrint, this)) ExportPageClick();
    };
    auto printPage = [this] {
        if (CheckRight(Right::Other_StockExportPrint, this)) PrintPageClick();
    };
    page.menu = {
        {QStringLiteral("导    出"), exportPage},
        {QStringLiteral("打    印"), printPage},
        {QStringLiteral("查看单据"), [this] { ViewRowDocument(); }},
    };

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::Days365Back;
    if (lossAndOverflow) {
        // PreparePage goes by position in this list: index 1 asks for losses, 2 for overflows,
        // anything else for both. A reordered or inserted entry must be changed there too.
        o.kinds = QStringList{QStringLiteral("所有"), QStringLiteral("报损单"), QStringLiteral("报溢单")};
        o.kindLabel = QStringLiteral("类型：");
    }
    o.search = false;
    o.toolbar = {
        {"SpeedButton10", u"导出", Qt::Key_F2, exportPage},
        {"SpeedButton12", u"打印", Qt::Key_F3, printPage},
        {"SpeedButton3", u"查看单据", Qt::Key_F4, [this] { ViewRowDocument(); }},
        {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    BuildQuery(o);
    // A double click reprints too (the base's own view finds no document kind of these rows).
    connect(Grid, &DataGrid::rowActivated, this, [this] { ViewRowDocument(); });
}

void StockSheetQuery::PreparePage(int page, TMyADOQuery& q)
{
    Q_UNUSED(page);
    using StockDocumentLists::Kinds;
    StockDocumentLists::Filter f;
    if (!m_lossAndOverflow)
        f.kinds = Kinds::Transfers;
    else
        f.kinds = KindIndex() == 1 ? Kinds::Losses : KindIndex() == 2 ? Kinds::Overflows : Kinds::LossesAndOverflows;
    f.from = DateFrom();
    f.to = DateTo();
    const QString ware = WarehouseFilter();
    // No warehouse chosen becomes the full list of the operator's warehouse names, so the filter
    // still names them: with A and B and nothing chosen it holds A and B, with A chosen only A.
    f.warehouses = ware.isEmpty() ? WarehouseNames() : QStringList{ware};
    f.handler = EmployeeFilter();
    f.chain = CurrentChainID;
    StockDocumentLists::Prepare(q, f);
}

void StockSheetQuery::ViewRowDocument()
{
    // F4, the menu and a double click all end here, also before a result is open or when it has no
    // rows, where there are no field values to read.
    if (!Query.Active() || Query.IsEmpty()) return;
    PrintMovementDocument(Query.FieldByName("zt").AsInteger(), Query.FieldByName("id").AsString(), PrintMode::Preview,
                          this);
}

TF_KC_ChangeCX::TF_KC_ChangeCX(QWidget* parent)
    : StockSheetQuery(QStringLiteral("F_KC_ChangeCX"), QStringLiteral("库存调拔查询"), false, parent)
{
    // Runs after the base constructor, since PreparePage reads inputs that BuildQuery sets up
    // there.
    RunQuery();
}

TF_BsByCX::TF_BsByCX(QWidget* parent)
    : StockSheetQuery(QStringLiteral("F_BsByCX"), QStringLiteral("报损报溢查询"), true, parent)
{
    RunQuery();
}
