#pragma once
// The goods an operator looks into in a list of goods: the first-in-first-out goods of the shop with
// the most lots (receipts at several costs, their dates with their times), sold and returned too;
// and the shop's usual supplier and customer (the party a new sheet starts with), those with the
// most receipts and sales. A list that shows that goods gets its row clicked as the operator does,
// so that what follows the row (a picker's history pages, the lots of 批次查询) shows it.
//
//     yytest::ChooseGoodsLookedInto();          // once the shop is posted
//     yytest::ClickGoodsLookedInto(grid, settle); // true: the grid lists the goods and its row was clicked
//     yytest::PickGoodsLookedInto(dialog);         // a goods picker's basket takes the goods (once)

#include "appkit/pickers/GoodsPicker.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/CostingMethods.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>
#include <functional>

namespace yytest {

inline QString& GoodsLookedInto()
{
    static QString id;
    return id;
}

inline void ChooseGoodsLookedInto()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select c.P_ID from StockChange c join PartBasic b on b.P_ID = c.P_ID where b.P_Costing = :fifo"
                             " group by c.P_ID order by count(*) filter (where c.Zt = 2) > 1 desc, count(*) filter (where c.Zt = 4) > 0 desc,"
                             " count(*) filter (where c.Zt in (3, 5)) > 0 desc, count(distinct c.Zt) desc, count(*) desc, c.P_ID limit 1"));
    q.Param(QStringLiteral("fifo"), kFifo);
    q.Open();
    GoodsLookedInto() = q.IsEmpty() ? QString() : q.FieldByName("P_ID").AsString();
    // The party a new sheet starts with: the supplier of the most receipts and returns, the customer
    // of the most sales and returns, those of the goods looked into first.
    for (const char* sql : {"update ProvideBasic set mr = case when Provide_Name = (select DW_Name from StockChange where Zt in (2, 3)"
                            " group by DW_Name order by count(*) filter (where P_ID = :p) desc, count(*) desc, DW_Name limit 1)"
                            " then 1 else 0 end",
                            "update CustomerBasic set mr = case when C_Name = (select DW_Name from StockChange where Zt in (4, 5)"
                            " group by DW_Name order by count(*) filter (where P_ID = :p) desc, count(*) desc, DW_Name limit 1)"
                            " then 1 else 0 end"}) {
        TMyADOQuery u;
        u.SQL.Add(QString::fromLatin1(sql));
        u.Param(QStringLiteral("p"), GoodsLookedInto());
        u.ExecSQL();
    }
}

// The shop's usual customer (the one a new sheet starts with).
inline QString UsualCustomer()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select C_ID from CustomerBasic order by coalesce(mr, 0) desc, C_ID limit 1"));
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName("C_ID").AsString();
}

inline bool ClickGoodsLookedInto(DataGrid* g, const std::function<void()>& settle)
{
    const QString id = GoodsLookedInto();
    if (id.isEmpty() || !g || g->RowCount() == 0) return false;
    int idColumn = -1;
    QList<int> readOnly;
    for (int c : g->VisibleColumns()) {
        if (g->Column(c).fieldName.compare(QLatin1String("P_ID"), Qt::CaseInsensitive) == 0) idColumn = c;
        if (!g->Column(c).editable) readOnly << c;
    }
    if (idColumn < 0 || readOnly.isEmpty()) return false;
    for (int r = 0; r < g->RowCount(); ++r) {
        if (g->CellText(r, idColumn) != id) continue;
        QTableView* v = g->View();
        const QModelIndex cell = v->model()->index(r, readOnly.first());
        v->scrollTo(cell);
        const QRect at = v->visualRect(cell);
        if (!v->viewport()->rect().contains(at.center())) return false;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at.center());
        settle();
        return true;
    }
    return false;
}

// One of `goods` at 2 in the picker's basket, shown as its 选中 shows it.
inline void PutInBasket(TGoodsPicker* p, const QString& goods)
{
    GoodsPicking::BasketLine b;
    b.sheetId = p->SheetId;
    b.pId = goods;
    b.dj = Currency::FromInt(2);
    b.sl = Currency::FromInt(1);
    b.uName = CurrentUserName;
    GoodsPicking::AddBasketLine(b);
    GoodsPicking::OpenBasket(*DM->ADOQuery1, p->SheetId);
    p->BasketOpened();
}

// A goods picker whose basket is empty takes the goods, as its 选中 puts it there.
inline void PickGoodsLookedInto(QWidget* w)
{
    auto* p = dynamic_cast<TGoodsPicker*>(w);
    if (!p || GoodsLookedInto().isEmpty() || p->SheetId.isEmpty() || GoodsPicking::BasketRows(p->SheetId) > 0) return;
    PutInBasket(p, GoodsLookedInto());
}

} // namespace yytest
