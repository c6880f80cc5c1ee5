/*
 * Describes a one-page report that sets out, goods by goods, the opening stock, the receipts and
 * issues of a period and the closing stock, as quantities and amounts. The descriptor holds no
 * rows: its build callback turns the filters into a TStockBD and lets PrepareStockMovementSummary
 * fill the query, whose fields the columns name. Opening a row goes to OpenGoodsMovement, which
 * passes that goods and the same filters on to another window.
 */
#include "finance/analysis/Reports.h"

#include "appkit/ListWindow.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "core/auth/Rights.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/StockMovementSummary.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QDialog>

namespace analysis {

namespace {

// The movement detail of the current row's goods: the inventory's window, reached by name, in
// exact-goods mode, with this window's warehouse and dates; shown modally.
void OpenGoodsMovement(AnalysisFrame& w, TMyADOQuery& row)
{
    // Without a registration or a factory under this name, opening a row does nothing.
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_KC_MX"));
    if (!registered || !registered->factory) return;
    const Filters f = w.CurrentFilters();
    std::unique_ptr<QDialog> dialog;
    {
        // Covers the making and filling of the window. The scope has to end before exec, or the
        // busy cursor would stay for as long as the modal window is open.
        WaitCursor wait;
        QWidget* made = registered->factory(nullptr);
        auto* list = qobject_cast<ListWindow*>(made);
        if (!list) {
            // No dialog has taken the widget over yet, so it is freed here.
            delete made;
            return;
        }
        // PrepareGoods is looked up by name at run time, so its parameter types must match this
        // list in number and order; the compiler does not check it. The closing stock travels as
        // text.
        QMetaObject::invokeMethod(list, "PrepareGoods", Qt::DirectConnection,
                                  Q_ARG(QString, row.FieldByName("spid").AsString()),
                                  Q_ARG(QString, row.FieldByName("spmc").AsString()),
                                  Q_ARG(QString, docs::PlainNumber(row.FieldByName("qmsl").AsCurrency())),
                                  Q_ARG(QString, f.warehouse), Q_ARG(QDate, f.from), Q_ARG(QDate, f.to),
                                  Q_ARG(QString, row.FieldByName("spmc").AsString()));
        dialog = ListWindow::InDialog(list, &w);
    }
    dialog->exec();
}

// A summed figure: an amount with two decimals, a quantity as it is held, unless `decimals` says.
Column figure(const char* field, const char* title, ColumnKind kind, int decimals = -1)
{
    // Four decimals take a wider column than two.
    return {QString::fromLatin1(field), QString::fromUtf8(title), decimals > 2 ? 96 : 80, kind, Footer::Sum, decimals};
}

} // namespace

AnalysisDescriptor StockMovementReport()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_kc_jxcbdqk");
    d.caption = QStringLiteral("进销存变动情况");
    d.right = Right::Kc_InOutSummary;
    d.searchLabel = QStringLiteral("商品编码或名称：");
    d.searchHint = QStringLiteral("也可以输入相关信息进行查询");
    d.warehouses = true;
    d.employees = false;
    d.openCaption = u"查看明细";
    d.openHint = false;

    AnalysisPage& p = d.AddPage(d.caption, QStringLiteral("DBGridEh3"));
    p.result = ResultKind::Bound;
    // Matches the leading goods columns spid, spmc and dw; change it together with them.
    p.frozen = 3;
    // Captures nothing, so it can run long after this function has returned. The period is handed
    // over as year-month-day text.
    p.build = [](const Filters& f, TMyADOQuery& q) {
        TStockBD bd;
        bd.DateFrom = f.from.toString(QStringLiteral("yyyy-MM-dd"));
        bd.DateTo = f.to.toString(QStringLiteral("yyyy-MM-dd"));
        bd.W_Name = f.warehouse;
        bd.Warehouses = f.warehouses;
        bd.GoodsFilter = f.search;
        PrepareStockMovementSummary(q, bd);
    };
    const ColumnKind N = ColumnKind::Number, M = ColumnKind::Money;
    // Neighbouring columns share the part of the title before the bar. A figure is 80 wide, or 96
    // when more than two decimals are asked for: qcje asks for 4 and gets 96, qcsl asks for 2 and
    // stays at 80.
    p.columns = {
        {QStringLiteral("spid"), QStringLiteral("商品信息|商品编码"), 90, ColumnKind::Text, Footer::Label},
        {QStringLiteral("spmc"), QStringLiteral("商品信息|商品名称"), 150, ColumnKind::Text, Footer::Count},
        {QStringLiteral("dw"), QStringLiteral("商品信息|单位"), 50},
        figure("qcsl", "期初库存|数量", N, 2),
        figure("qcje", "期初库存|总额", M, 4),
        figure("cgsl", "本期入库|采购数量", N),
        figure("cgje", "本期入库|采购总额", M),
        figure("xtsl", "本期入库|销退数量", N),
        figure("xtje", "本期入库|销退总额", M),
        figure("bysl", "本期入库|报溢数量", N),
        figure("byje", "本期入库|报溢总额", M),
        figure("drsl", "本期入库|调入数量", N),
        figure("drje", "本期入库|调入总额", M),
        figure("cfrksl", "本期入库|拆分入库", N),
        figure("cfrkje", "本期入库|拆分金额", M),
        figure("kbrksl", "本期入库|捆绑入库", N),
        figure("kbrkje", "本期入库|捆绑金额", M),
        figure("rkzsl", "本期入库|入库总数", N),
        figure("rkzje", "本期入库|入库总额", M),
        figure("xssl", "本期出库|销售数量", N),
        figure("xsje", "本期出库|销售总额", M),
        figure("ctsl", "本期出库|采退数量", N),
        figure("ctje", "本期出库|采退总额", M),
        figure("bssl", "本期出库|报损数量", N),
        figure("bsje", "本期出库|报损总额", M),
        figure("dcsl", "本期出库|调出数量", N),
        figure("dcje", "本期出库|调出总额", M),
        figure("cfcksl", "本期出库|拆分出库", N),
        figure("cfckje", "本期出库|拆分金额", M),
        figure("kbcksl", "本期出库|捆绑出库", N),
        figure("kbckje", "本期出库|捆绑金额", M),
        figure("ckzsl", "本期出库|出库总数", N),
        figure("ckzje", "本期出库|出库总额", M),
        figure("qmsl", "期末库存|数量", N),
        figure("qmje", "期末库存|总额", M),
    };
    // Reads spid, spmc and qmsl from the row, so the query must keep these fields even if their
    // columns are dropped.
    p.open = OpenGoodsMovement;
    return d;
}

} // namespace analysis
