/*
 * Keeps a copy of the goods' prices in a temporary table of one connection, lets single prices be
 * changed there and writes the changed rows back to PartBasic. Build comes first: it notes the
 * reconnect count and fills the copy. Listing, editing, counting and saving compare that count
 * before they touch the copy and throw once it has changed. The edited flag carries the work from
 * SetPrice to Save, which clears it for the rows it wrote.
 */
#include "masterdata/goodsadmin/PriceTable.h"
#include "core/dm/PartyQueries.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Build's insert does not name edited, so a fresh copy starts with no row marked.
const char* const kColumns =
    "P_id varchar(100) primary key, P_Name varchar(200), P_NameShort varchar(200), P_Unit varchar(50),"
    " P_A_Unit varchar(50), P_Tm varchar(50), P_Specifications varchar(50), Lately_PurchasePrice numeric(19,4),"
    " P_PurchasePrice1 numeric(19,4), P_PurchasePrice2 numeric(19,4), P_PurchasePrice3 numeric(19,4),"
    " P_TradePrice1 numeric(19,4), P_TradePrice2 numeric(19,4), P_TradePrice3 numeric(19,4),"
    " P_RetailPrice numeric(19,4), P_MinimumPrice numeric(19,4), P_Member_Price numeric(19,4),"
    " P_A_RetailPrice numeric(19,4), P_A_Member_Price numeric(19,4), edited boolean not null default false";

const char* const kShown =
    "select P_id, P_Name, P_NameShort, P_Unit, P_A_Unit, P_Tm, P_Specifications, Lately_PurchasePrice,"
    " P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, P_TradePrice1, P_TradePrice2, P_TradePrice3,"
    " P_RetailPrice, P_MinimumPrice, P_Member_Price, P_A_RetailPrice, P_A_Member_Price from ";

} // namespace

// SetPrice checks column names against this list and Save builds its set clause from it. A column
// added here must therefore exist under the same name in PartBasic and in the copy, and be filled
// by Build.
const QStringList& PriceTable::EditableColumns()
{
    static const QStringList cols = {
        QStringLiteral("P_PurchasePrice1"), QStringLiteral("P_PurchasePrice2"), QStringLiteral("P_PurchasePrice3"),
        QStringLiteral("P_TradePrice1"),    QStringLiteral("P_TradePrice2"),    QStringLiteral("P_TradePrice3"),
        QStringLiteral("P_RetailPrice"),    QStringLiteral("P_Member_Price"),   QStringLiteral("P_MinimumPrice"),
        QStringLiteral("P_A_RetailPrice"),  QStringLiteral("P_A_Member_Price")};
    return cols;
}

QString PriceTable::TableName()
{
    // pg_temp: the temporary table of this connection, never a permanent table of that name.
    return QStringLiteral("pg_temp.sptj_prices");
}

void PriceTable::RequireSameSession() const
{
    if (m_session != ReconnectCount())
        throw EDatabaseError(QStringLiteral("与数据库服务的连接中断过，价格表中没有保存的修改已经丢失。请关闭价格表后重新打开。"));
}

void PriceTable::Build(const std::function<void(int)>& progress)
{
    // Taken before the first statement, so a reconnect halfway through the build makes the later
    // checks refuse the copy.
    m_session = ReconnectCount();
    auto run = [this](const QString& sql) {
        TMyADOQuery q(m_db);
        q.SQL.Add(sql);
        q.ExecSQL();
    };
    // A second Build on the same connection finds the earlier copy still there, and the create
    // would fail on it.
    run(QStringLiteral("drop table if exists ") + TableName());
    if (progress) progress(10);
    run(QStringLiteral("create temporary table sptj_prices (") + QLatin1String(kColumns) + QLatin1Char(')'));
    if (progress) progress(30);
    // The left join keeps goods whose category number finds no name; their P_Specifications is
    // null and PrepareCategories does not list them. A null P_StopUse counts as in use. If a
    // category number matched two Part_Class rows, the goods would come twice and the primary key
    // would fail the insert.
    run(QStringLiteral("insert into ") + TableName() +
        QStringLiteral(" (P_id, P_Name, P_NameShort, P_Unit, P_A_Unit, P_Tm, P_Specifications, Lately_PurchasePrice,"
                       " P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, P_TradePrice1, P_TradePrice2,"
                       " P_TradePrice3, P_RetailPrice, P_MinimumPrice, P_Member_Price, P_A_RetailPrice,"
                       " P_A_Member_Price)"
                       " select p.P_ID, p.P_Name, p.P_NameShort, p.P_Unit, p.P_A_Unit, p.P_Tm, c.NoteName,"
                       " p.Lately_PurchasePrice, p.P_PurchasePrice1, p.P_PurchasePrice2, p.P_PurchasePrice3,"
                       " p.P_TradePrice1, p.P_TradePrice2, p.P_TradePrice3, p.P_RetailPrice, p.P_MinimumPrice,"
                       " p.P_Member_Price, p.P_A_RetailPrice, p.P_A_Member_Price"
                       " from PartBasic p left join Part_Class c on c.Child_Num = p.P_Specifications"
                       " where coalesce(p.P_StopUse, 0) = 0"));
    if (progress) progress(80);
}

// The condition becomes part of the statement as it stands, so typed text belongs in parameters,
// which the callers bind after this call.
void PriceTable::PrepareRows(TMyADOQuery& q, const QString& where) const
{
    RequireSameSession();
    q.Close();
    q.SetConnection(m_db);
    q.SQL.Clear();
    q.SQL.Add(QLatin1String(kShown) + TableName() + QStringLiteral(" where ") + where + QStringLiteral(" order by P_id"));
}

void PriceTable::PrepareSearch(TMyADOQuery& q, const QString& text) const
{
    // A text of blanks is trimmed to an empty :v0, which makes the condition true for every row. A
    // null name or barcode does not stop a match in another column.
    PrepareRows(q, QStringLiteral(":v0 = '' or P_id ilike :v1 or P_Name ilike :v1 or P_NameShort ilike :v1 or P_Tm ilike :v1"));
    const QString t = text.trimmed();
    q.Param(QStringLiteral("v0"), t);
    q.Param(QStringLiteral("v1"), ContainsPattern(t)); // a typed % or _ matches itself
}

void PriceTable::PrepareCategories(TMyADOQuery& q, const QStringList& names) const
{
    // The names travel as one bound JSON array, whatever characters they hold.
    PrepareRows(q, QStringLiteral("P_Specifications in (select jsonb_array_elements_text(cast(:v0 as jsonb)))"));
    // Names A and B travel as ["A","B"]; an empty list travels as [] and finds no row.
    q.Param(QStringLiteral("v0"),
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
}

void PriceTable::SetPrice(const QString& code, const QString& column, const std::optional<Currency>& value)
{
    // The column name is spliced into the update below, so this check is what keeps other text out
    // of the statement.
    if (!EditableColumns().contains(column)) throw EDatabaseError(QStringLiteral("该列不能修改"));
    if (value && *value < Currency()) throw EDatabaseError(QStringLiteral("价格不能小于0！"));
    RequireSameSession();
    TMyADOQuery q(m_db);
    q.SQL.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set ") + column +
              QStringLiteral("=cast(:v0 as numeric), edited=true where P_id=:v1"));
    // No value is bound as null and empties the price, whereas 0 is stored as a price. A code that
    // is not in the copy updates no row and raises no error.
    q.Param(QStringLiteral("v0"), value ? value->ToVariant() : QVariant());
    q.Param(QStringLiteral("v1"), code);
    q.ExecSQL();
}

// Counts goods, not prices: three prices changed on one goods count as 1.
int PriceTable::EditedRows() const
{
    RequireSameSession();
    TMyADOQuery q(m_db);
    q.SQL.Add(QStringLiteral("select count(*) from ") + TableName() + QStringLiteral(" where edited"));
    q.Open();
    return q.Fields(0).AsInteger();
}

int PriceTable::Save()
{
    RequireSameSession();
    QStringList sets;
    for (const QString& c : EditableColumns())
        sets << c + QStringLiteral("=t.") + c;
    TMyADOQuery q(m_db);
    // The first update writes the goods and returns their codes; the second clears the marks of
    // just those codes. An edited goods no longer in PartBasic thus keeps its mark and is not
    // counted. Being one statement, both updates take effect or neither does.
    q.SQL.Add(QStringLiteral("with w as (update PartBasic p set ") + sets.join(QLatin1Char(',')) +
              QStringLiteral(" from ") + TableName() +
              QStringLiteral(" t where t.edited and p.P_ID = t.P_id returning p.P_ID)"
                             " update ") + TableName() +
              QStringLiteral(" s set edited=false where s.P_id in (select P_ID from w)"
                             " returning s.P_id"));
    q.Open();
    return q.RecordCount();
}
