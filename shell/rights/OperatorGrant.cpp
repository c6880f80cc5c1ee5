/*
 * Carries an operator's rights between the Users table and the ticks of a grant dialog. Load reads
 * the row, TicksFromString and StringFromTicks convert one group at a time, and Save writes the
 * strings back in a single update. The administrator is kept out twice, by GrantRefusal before
 * editing and by the condition in Save. No state is kept between calls.
 */
#include "shell/rights/OperatorGrant.h"

#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/UseLog.h"

namespace OperatorGrant {

std::optional<QString> GrantRefusal(const QString& name)
{
    if (IsAdminName(name)) return QStringLiteral("admin为系统管理员，已有所有权限，不能授权了！");
    return std::nullopt;
}

std::optional<OperatorGrantRow> Load(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from Users where id=:v0"));
    q.Param(QStringLiteral("v0"), id);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    OperatorGrantRow row;
    row.id = q.FieldByName("id").AsString();
    row.name = q.FieldByName("U_Name").AsString();
    row.backOffice = q.FieldByName("U_Ht").AsInteger() != 0;
    row.frontOffice = q.FieldByName("U_Qt").AsInteger() != 0;
    // The catalogue names the column of each group, and the group's number is its index in the
    // array, so slot 0 stays empty.
    for (const RightGroupDef& g : RightGroups())
        row.strings[static_cast<int>(g.group)] = q.FieldByName(g.column).AsString();
    row.mryg = q.FieldByName("mryg").AsString();
    row.yhje = q.FieldByName("yhje").AsCurrency();
    return row;
}

QVector<OperatorRef> OtherOperators(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select U_Name,id from Users where id<>:v0 order by id"));
    q.Param(QStringLiteral("v0"), id);
    q.Open();
    QVector<OperatorRef> out;
    for (q.First(); !q.Eof(); q.Next())
        out.append({q.FieldByName("id").AsString(), q.FieldByName("U_Name").AsString()});
    return out;
}

QStringList ActiveEmployees()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_Stop=0"));
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out.append(q.FieldByName("Personnel_Name").AsString());
    return out;
}

QVector<bool> TicksFromString(RightGroup group, const QString& rights)
{
    const int count = RightCount(group);
    // A string that denies nothing and grants something shows its group ticked whole: the rights
    // beyond its end are allowed (as every right test reads them), so they are ticked too.
    if (!rights.contains(QLatin1Char('0')) && rights.contains(QLatin1Char('1'))) return QVector<bool>(count, true);
    // In a group of four, "11" has been ticked whole above, while "10" gives one tick and three
    // blanks, and an empty string gives none. Characters beyond the group's count are ignored.
    QVector<bool> ticks(count, false);
    for (int i = 0; i < count && i < rights.size(); ++i)
        ticks[i] = rights.at(i) == QLatin1Char('1');
    return ticks;
}

QString StringFromTicks(const QVector<bool>& ticks)
{
    QString out;
    out.reserve(ticks.size());
    for (bool t : ticks)
        out.append(t ? QLatin1Char('1') : QLatin1Char('0'));
    return out;
}

void Save(const GrantInput& input)
{
    InTransaction([&] {
        TMyADOQuery q;
        QString sql = QStringLiteral("update Users set ");
        // Column names cannot be bound, so they come from the catalogue; the values go in as r1,
        // r2 and so on, and the second loop must run over the same groups to fill them.
        for (int g = kFirstRightGroup; g <= kLastBackOfficeGroup; ++g)
            sql += RightGroupInfo(static_cast<RightGroup>(g)).column + QStringLiteral("=:r%1,").arg(g);
        // Drops the comma after the last column, so that the front-office part can start with its
        // own.
        sql.chop(1);
        // Without the front office these columns are not named at all and keep their stored
        // values.
        if (input.frontOffice) sql += QStringLiteral(",U_POS=:r8,mryg=:mryg,yhje=:yhje");
        // The returning clause makes the update answer with the name of the changed row, which is
        // why it is run with Open and not ExecSQL.
        sql += QStringLiteral(" where id=:id and U_Name<>:admin returning U_Name");
        q.SQL.Add(sql);
        for (int g = kFirstRightGroup; g <= kLastBackOfficeGroup; ++g)
            q.Param(QStringLiteral("r%1").arg(g), input.strings[g]);
        if (input.frontOffice) {
            q.Param(QStringLiteral("r8"), input.strings[kLastRightGroup]);
            q.Param(QStringLiteral("mryg"), input.mryg);
            q.Param(QStringLiteral("yhje"), input.yhje);
        }
        q.Param(QStringLiteral("id"), input.id);
        q.Param(QStringLiteral("admin"), kAdminName);
        q.Open();
        // An empty answer means no row matched, because the id is gone or belongs to the
        // administrator. Throwing inside the transaction rolls it back, and the log entry below is
        // not reached.
        if (q.IsEmpty()) throw EDatabaseError(QStringLiteral("该操作员已经不存在！"));
        WriteUseLog(QStringLiteral("操作员授权：") + q.FieldByName("U_Name").AsString());
    });
}

} // namespace OperatorGrant
