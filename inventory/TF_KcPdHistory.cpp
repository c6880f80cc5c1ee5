/*
 * Lists past count rows by date range, warehouse and operator, as a tab of the stocktaking window.
 * The constructor defines the columns and passes its options to Build; after that, a new choice of
 * warehouse or operator runs the query again. PrepareQuery supplies the SQL and binds the current
 * filter values to it.
 */
#include "inventory/TF_KcPdHistory.h"

#include "core/dm/Globals.h"
#include "inventory/CountSheet.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>

TF_KcPdHistory::TF_KcPdHistory(std::function<void()> exit, QWidget* parent)
    : ListWindow(QStringLiteral("F_KcPdHistory"), QStringLiteral("历史盘点单"), parent)
{
    Grid->setObjectName(QStringLiteral("DBGridEh4"));
    // The first argument is the field name in the query result, so a column renamed in the SQL
    // must be renamed here too.
    Grid->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("盘点日期"), 120);
    Grid->AddColumn(QStringLiteral("W_Name"), QStringLiteral("盘点仓库"), 90);
    Grid->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    Grid->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 45);
    Grid->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    Grid->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 80);
    Grid->AddColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 70, ColumnKind::Number).Decimals(3);
    Grid->AddColumn(QStringLiteral("Part_CB"), QStringLiteral("单价"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("Part_ZJE"), QStringLiteral("库存总额"), 80, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("PD_SL"), QStringLiteral("盘点数量"), 70, ColumnKind::Number).Decimals(3);
    Grid->AddColumn(QStringLiteral("YK_sl"), QStringLiteral("盈亏数量"), 70, ColumnKind::Number).Decimals(3);
    Grid->AddColumn(QStringLiteral("YK_je"), QStringLiteral("盈亏金额"), 80, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 70);

    Options o;
    o.dateLabel = QStringLiteral("盘点日期：");
    o.warehouses = true;
    o.warehouseLabel = QStringLiteral("仓库名称：");
    o.operators = true;
    o.operatorLabel = QStringLiteral("操作员：");
    o.allOperators = QStringLiteral("所有操作员");
    o.printTitle = QStringLiteral("历史盘点查询");
    o.exportName = QStringLiteral("历史盘点查询");
    // Keys come through the stocktaking window.
    o.toolbar = {{"ToolButton1", u"导出", {}, [this] { ExportClick(); }},
                 {"ToolButton2", u"打印", {}, [this] { PrintClick(); }},
                 {"ToolButton3", u"退出", {}, [exit] { if (exit) exit(); }}};
    o.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    Build(o);
    // Connected only after Build, so index changes made while the boxes are set up start no query,
    // and the first one is left to the moment the tab is shown.
    connect(WareBox, &QComboBox::currentIndexChanged, this, [this] { RunQuery(); });
    connect(OperatorBox, &QComboBox::currentIndexChanged, this, [this] { RunQuery(); });
}

QStringList TF_KcPdHistory::WarehouseNames()
{
    return UserWareList;
}

void TF_KcPdHistory::PrepareQuery(TMyADOQuery& q)
{
    q.SQL.Add(inventory::CountHistorySql());
    // Dates go in as text with year first, such as 2024-03-05, so that text order is also date
    // order. A null CurrentChainID is replaced by an empty text, because a null string can reach
    // the database as NULL, and a comparison with NULL is never true.
    q.Param(QStringLiteral("first"), DateFrom().toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("last"), DateTo().toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("w"), Warehouse())
        .Param(QStringLiteral("u"), Operator())
        .Param(QStringLiteral("chain"), CurrentChainID.isNull() ? QStringLiteral("") : CurrentChainID);
}
