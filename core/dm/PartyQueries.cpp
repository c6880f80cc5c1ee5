/*
 * Assembles the SQL of the customer, supplier and partner lists on a query that it does not open
 * itself. PrepareCustomerList starts from CustomerListSQL and adds a condition for each filter
 * that is set; CustomerTypeCodes turns a tree node into a type list for it. Search texts pass
 * through ContainsPattern, except the supplier picker's, which goes to a database function.
 */
#include "core/dm/PartyQueries.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/CategoryTreeRows.h"

#include <QAbstractItemModel>

const QStringList& PriceKindCaptions()
{
    // The position of a caption is the value stored in mrsj, so a changed order would relabel
    // existing customers.
    static const QStringList captions = {QStringLiteral("零售价"), QStringLiteral("批发价格1"),
                                         QStringLiteral("批发价格2"), QStringLiteral("批发价格3"),
                                         QStringLiteral("最近售价")};
    return captions;
}

QString CustomerListSQL()
{
    // Gives " when 0 then '零售价' when 1 then ..."; the captions stand inside SQL quotes, so none
    // may contain an apostrophe.
    QString kinds;
    for (int i = 0; i < PriceKindCaptions().size(); ++i)
        kinds += QStringLiteral(" when %1 then '%2'").arg(i).arg(PriceKindCaptions()[i]);
    return QStringLiteral("select t.NoteName, c.C_ID, c.C_Name, c.C_NameShort, c.C_Type, c.C_Linkman, c.C_Tel,"
                          " c.C_Address, c.C_ZT, c.C_Stop, c.C_Money, c.C_Birthday, c.C_BZ, c.Customer_Qcje, c.xszk,"
                          " c.C_Personnel_Name, c.mr, c.mrsj, case c.mrsj%1 else '' end as mrsjbz"
                          " from CustomerBasic c left join Customer_Type t on c.C_Type = t.Child_Num"
                          " where coalesce(c.C_ID,'') <> ''")
        .arg(kinds);
}

QString ContainsPattern(const QString& text)
{
    QString t = text.trimmed();
    // The backslash goes first, or those added for % and _ would be doubled: "50%" becomes
    // "%50\%%".
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

void PrepareCustomerList(TMyADOQuery& q, const CustomerFilter& f)
{
    q.SQL.Add(CustomerListSQL());
    const QString text = f.text.trimmed();
    if (!text.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (c.C_ID ilike :pat or c.C_Name ilike :pat or c.C_NameShort ilike :pat"
                                 " or c.C_Tel ilike :pat)"));
        q.Param(QStringLiteral("pat"), ContainsPattern(text));
    }
    // The codes travel as one comma-joined parameter that string_to_array splits again, so a code
    // must not contain a comma.
    if (!f.types.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and c.C_Type = any(string_to_array(:types, ','))"));
        q.Param(QStringLiteral("types"), f.types.join(QLatin1Char(',')));
    }
    if (!f.withStopped) {
        q.SQL.Add(QStringLiteral(" and coalesce(c.C_Stop,0) = :stop"));
        q.Param(QStringLiteral("stop"), 0);
    }
    q.SQL.Add(QStringLiteral(" order by c.C_ID"));
}

namespace {

// Appends the node's own code, then its subtrees in row order; the node must be valid, since its
// model supplies the children.
void CollectTypeCodes(const QModelIndex& node, QStringList& out)
{
    out.append(CategoryTree::NodeData(node).Child_Num);
    const QAbstractItemModel* model = node.model();
    for (int i = 0; i < model->rowCount(node); ++i)
        CollectTypeCodes(model->index(i, 0, node), out);
}

} // namespace

QStringList CustomerTypeCodes(const QModelIndex& node)
{
    // Children usually hang under column 0 in a Qt tree model, so an index in another column is
    // moved there first.
    const QModelIndex n = node.siblingAtColumn(0);
    if (!n.isValid() || CategoryTree::NodeData(n).Child_Num == CategoryTree::FirstNodeCode) return {};
    QStringList codes;
    CollectTypeCodes(n, codes);
    return codes;
}

void PrepareSupplierPicker(TMyADOQuery& q, const QString& text)
{
    q.SQL.Add(QStringLiteral("select * from p_S_SelectGhs(:text)"));
    q.Param(QStringLiteral("text"), text.trimmed());
}

void PreparePartnerLookup(TMyADOQuery& q, const QString& text, bool withSuppliers)
{
    const bool filtered = !text.trimmed().isEmpty();
    q.SQL.Add(QStringLiteral("select * from ("));
    if (withSuppliers) {
        // ord keeps suppliers, customers and members in this order, which the union alone does not
        // promise.
        q.SQL.Add(QStringLiteral("select Provide_id as id, Provide_Name as mc, '供货商' as lx, Provide_Tel as dh,"
                                 " Provide_Address as dz, 0 as ord from ProvideBasic where coalesce(Provide_Stop, 0) = 0"));
        if (filtered)
            q.SQL.Add(QStringLiteral(" and (Provide_id ilike :pat or Provide_Name ilike :pat or Provide_NameShort ilike :pat"
                                     " or Provide_Tel ilike :pat)"));
        q.SQL.Add(QStringLiteral(" union all "));
    }
    // Names its own columns because it is the first branch when withSuppliers is false, and a
    // union takes its column names from the first.
    q.SQL.Add(QStringLiteral("select C_ID as id, C_Name as mc, '客户' as lx, C_Tel as dh, C_Address as dz,"
                             " 1 as ord from CustomerBasic where coalesce(C_Stop, 0) = 0"));
    if (filtered)
        q.SQL.Add(QStringLiteral(" and (C_ID ilike :pat or C_Name ilike :pat or C_NameShort ilike :pat or C_Tel ilike :pat)"));
    q.SQL.Add(QStringLiteral(" union all select M_ID, M_Name, '会员', M_Tel, M_Address, 2 from Member"
                             " where coalesce(M_State, 0) = 0"));
    if (filtered)
        q.SQL.Add(QStringLiteral(" and (M_ID ilike :pat or M_Name ilike :pat or M_NameShort ilike :pat or M_Tel ilike :pat)"));
    q.SQL.Add(QStringLiteral(") t order by ord, id"));
    // One binding serves every branch; without a text no branch contains :pat.
    if (filtered) q.Param(QStringLiteral("pat"), ContainsPattern(text));
}
