/*
 * Composes and runs the SQL for the rows behind the tree nodes. A table name cannot be a bound
 * parameter, so CheckedTable maps it to one of two constants before it is joined into a statement.
 * Inserting hands back the stored row, from which a node can be built. Insert, delete and the
 * usage count let EDatabaseError through; renaming and QueryInteger catch it and answer false or
 * 0.
 */
#include "core/dm/CategoryTreeRows.h"

#include "core/db/TMyADOQuery.h"

namespace CategoryTree {

namespace {

// The table name as the program spells it; throws for anything else.
QString CheckedTable(const QString& table)
{
    // Gives back the constant and not the caller's spelling: "part_class" becomes "Part_Class".
    // UsageCount relies on this when it compares the result case-sensitively.
    if (table.compare(GoodsCategoryTable, Qt::CaseInsensitive) == 0) return GoodsCategoryTable;
    if (table.compare(CustomerTypeTable, Qt::CaseInsensitive) == 0) return CustomerTypeTable;
    throw EDatabaseError(QStringLiteral("不是类型表：") + table);
}

} // namespace

bool IsTreeTable(const QString& table)
{
    return table.compare(GoodsCategoryTable, Qt::CaseInsensitive) == 0 ||
           table.compare(CustomerTypeTable, Qt::CaseInsensitive) == 0;
}

QString LoadSql(const QString& table)
{
    return QStringLiteral("select * from ") + CheckedTable(table) + QStringLiteral(" order by ID");
}

QString NodeCode(int id)
{
    // Eight is a minimum width: 42 gives "00000042" and 123456789 stays as it is. InsertTreeRow
    // builds the same form in SQL, so the two must change together.
    return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
}

int QueryInteger(const QString& sql)
{
    try {
        TMyADOQuery q;
        q.SQL.Add(sql);
        q.Open();
        if (q.RecordCount() != 1 || q.FieldCount() < 1) return 0;
        q.First();
        return q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    } catch (const EDatabaseError&) {
        return 0;
    }
}

TTree_NodeDate InsertTreeRow(const QString& table, const QString& parentCode)
{
    const QString t = CheckedTable(table);
    // PostgreSQL takes the column name in this call literally, so it has to be the lower-case form
    // under which an unquoted ID is stored.
    const QString seq = QStringLiteral("pg_get_serial_sequence('") + t.toLower() + QStringLiteral("', 'id')");
    // One statement: the next identity value (moved past Max(ID) when rows were written with
    // their own IDs), the code made from it, the row inserted.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into ") + t + QStringLiteral("(ID, Father_Num, Child_Num, NoteName, Folder, FileType)"));
    // lpad also cuts text that is too long, so a fixed width of 8 would turn 123456789 into
    // "12345678"; greatest widens it for longer IDs.
    q.SQL.Add(QStringLiteral("select n, :v0, lpad(n::text, greatest(8, length(n::text)), '0'), :v1, 0, 0"));
    // If the sequence gives 5 while the highest ID is 20, n is 21 and setval moves the sequence
    // there, so the next insert gets 22. Naming the result n lets ID and code share one number.
    q.SQL.Add(QStringLiteral("  from (select setval(") + seq + QStringLiteral(", greatest(nextval(") + seq +
              QStringLiteral("), (select coalesce(max(ID), 0) + 1 from ") + t + QStringLiteral("))) as n) s"));
    // The returning clause makes the insert deliver a row, which is why it is run with Open and
    // not ExecSQL.
    q.SQL.Add(QStringLiteral("returning ID, Child_Num, NoteName"));
    q.Param(QStringLiteral("v0"), parentCode.trimmed().isEmpty() ? RootCode : parentCode.trimmed());
    q.Param(QStringLiteral("v1"), NewNodeName);
    q.Open();
    q.First();
    TTree_NodeDate node;
    node.ID = q.FieldByName("ID").AsInteger();
    node.Child_Num = q.FieldByName("Child_Num").AsString().trimmed();
    node.NoteName = q.FieldByName("NoteName").AsString().trimmed();
    node.Folder = true;
    node.FileType = 0;
    return node;
}

void DeleteTreeRow(const QString& table, int id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from ") + CheckedTable(table) + QStringLiteral(" where ID=:v0"));
    q.Param(QStringLiteral("v0"), id);
    q.ExecSQL();
}

bool RenameTreeRow(const QString& table, int id, const QString& name)
{
    try {
        TMyADOQuery q;
        // CheckedTable throws inside the try block, so an unknown table also ends as false.
        q.SQL.Add(QStringLiteral("update ") + CheckedTable(table) + QStringLiteral(" set NoteName=:v0 where id=:v1"));
        q.Param(QStringLiteral("v0"), name);
        q.Param(QStringLiteral("v1"), id);
        q.ExecSQL();
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

int UsageCount(const QString& table, const QString& code)
{
    const QString t = CheckedTable(table);
    TMyADOQuery q;
    q.SQL.Add(t == GoodsCategoryTable ? QStringLiteral("select count(*) from PartBasic where P_Specifications=:v0")
                                      : QStringLiteral("select count(*) from CustomerBasic where C_Type=:v0"));
    q.Param(QStringLiteral("v0"), code);
    q.Open();
    // count(*) without grouping yields exactly one row, so no check for an empty result is needed.
    return q.Fields(0).AsInteger();
}

} // namespace CategoryTree
