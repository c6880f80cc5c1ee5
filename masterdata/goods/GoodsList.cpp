/*
 * Prepares and opens the goods window's queries: goods by category and text, and the stock of one
 * goods per warehouse. CategoryList turns a tree node into the quoted code list that the goods
 * query takes. The two open functions close and clear the query first, so one query object can
 * serve each new choice.
 */
#include "masterdata/goods/GoodsList.h"

#include "core/dm/CategoryTree.h"
#include "core/stock/FifoCost.h"

#include <QStandardItem>

namespace Goods {

void PrepareGoodsList(TMyADOQuery& q, bool stopUse, const QString& categories, const QString& text)
{
    q.SQL.Add(QStringLiteral("select * from p_SelectSpxx(:v0, :v1, :v2, :v3)"));
    q.Param(QStringLiteral("v0"), stopUse ? 1 : 0);
    q.Param(QStringLiteral("v1"), QString(categories.isNull() ? QStringLiteral("") : categories));
    q.Param(QStringLiteral("v2"), QString(text.isNull() ? QStringLiteral("") : text));
    q.Param(QStringLiteral("v3"), 1);
}

void OpenGoodsList(TMyADOQuery& q, bool stopUse, const QString& categories, const QString& text)
{
    q.Close();
    q.SQL.Clear();
    PrepareGoodsList(q, stopUse, categories, text);
    q.Open();
}

QString CategoryList(const QStandardItem* node)
{
    if (!node) return {};
    QString codes = CategoryTree::DescendantCodes(node);
    QString own = CategoryTree::NodeData(node).Child_Num;
    // Doubling the apostrophe keeps such a code inside its literal: A'1 becomes 'A''1'.
    own.replace(QLatin1Char('\''), QLatin1String("''"));
    codes += QStringLiteral(",'") + own + QLatin1Char('\'');
    // Drops the leading comma: ",'02','03'" with own code 01 ends as "'02','03','01'", and a node
    // without descendants gives just "'01'".
    return codes.mid(1);
}

void OpenGoodsStock(TMyADOQuery& q, const QString& code)
{
    q.Close();
    q.SQL.Clear();
    // What the stock is worth: its lots' for goods costed first in, first out (the lots of this
    // goods only are read).
    q.SQL.Add(QStringLiteral("select s.W_Name, s.P_ID, s.Part_SL, s.Part_CB, round(%1, 4) as Part_ZJE from Stock s"
                             " left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
                             " where s.P_ID=:v0 order by s.W_Name")
                  .arg(fifocost::StockWorthSql(), fifocost::LotWorthSql()));
    q.Param(QStringLiteral("v0"), code);
    q.Open();
}

} // namespace Goods
