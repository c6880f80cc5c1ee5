/*
 * Reads and writes what the label windows keep between runs, partly in the database and partly in
 * the ini file. Changes to the database go through run(), which executes one statement with its
 * values bound by position. PrepareLabelList only composes a query and leaves opening it to the
 * caller. The code mode is held twice, in Sys_Setup and in the global LabelCodeMode, and
 * SaveLabelSettings updates both.
 */
#include "printing/LabelSettings.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"

#include <QDir>

namespace Printing {

namespace {

const QString kLabelSection = QStringLiteral("TM_Report");
const QString kLabelTemplateKey = QStringLiteral("AdvComboBox1");

QString sysSetupIni()
{
    return AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni));
}

// The values are bound to :v0, :v1 and so on in list order; a statement may use the same one more
// than once.
void run(const QString& sql, const QVariantList& values = {})
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (int i = 0; i < values.size(); ++i) q.Param(QStringLiteral("v%1").arg(i), values[i]);
    q.ExecSQL();
}

} // namespace

QString SqlTextArray(const QStringList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (QString v : values) {
        // Backslashes are doubled first; done after the quotes, this would double the backslashes
        // just added there. The text a"b becomes "a\"b" inside the braces, and an empty list
        // becomes {}, which matches no row.
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('"'), QLatin1String("\\\""));
        items.append(QLatin1Char('"') + v + QLatin1Char('"'));
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

void PrepareLabelList(TMyADOQuery& q, const LabelListFilter& f)
{
    // The text is added in pieces, so each later condition starts with " and" and relies on the
    // where clause here. The left join keeps goods whose category is not found; their NoteName is
    // null.
    q.SQL.Add(QStringLiteral(
        "select a.P_ID, a.P_Name, a.P_Type, a.P_Tm, a.P_Brand, a.P_Unit, a.P_Address, a.P_RetailPrice, "
        "a.P_Member_Price, b.NoteName, coalesce(a.TM_SL, 0) as TM_SL, a.TY_Name "
        "from PartBasic a left join Part_Class b on a.P_Specifications = b.Child_Num "
        "where coalesce(a.P_StopUse, 0) = 0"));
    // An empty list means no category filter. Binding it as an empty array would return no goods
    // at all.
    if (!f.categories.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and a.P_Specifications = any(:cats::varchar[])"));
        q.Param(QStringLiteral("cats"), SqlTextArray(f.categories));
    }
    const QString text = f.text.trimmed();
    if (!text.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (a.P_ID ilike f_ContainsPattern(:t) or a.P_Name ilike f_ContainsPattern(:t)"
                                 " or a.P_NameShort ilike f_ContainsPattern(:t) or a.P_Type ilike f_ContainsPattern(:t)"
                                 " or a.P_Brand ilike f_ContainsPattern(:t))"));
        q.Param(QStringLiteral("t"), text);
    }
    if (f.onlyCounted) q.SQL.Add(QStringLiteral(" and coalesce(a.TM_SL, 0) <> 0"));
    q.SQL.Add(QStringLiteral(" order by a.P_ID"));
}

void SetLabelCount(const QString& goodsId, int count)
{
    run(QStringLiteral("update PartBasic set TM_SL = :v0 where P_ID = :v1"), {count, goodsId});
}

void ClearAllLabelCounts()
{
    // Touches only rows with a count, so null counts stay null; the list reads them as 0 anyway.
    run(QStringLiteral("update PartBasic set TM_SL = 0 where coalesce(TM_SL, 0) <> 0"));
}

QString ChosenLabelTemplate()
{
    const IniFile ini(sysSetupIni());
    return ini.ReadString(kLabelSection, kLabelTemplateKey).trimmed();
}

QStringList LabelTemplateNames()
{
    const QDir dir(AppHome::SubFolder(QString::fromLatin1(AppHome::BarCode)));
    return dir.entryList({QStringLiteral("*.rmf")}, QDir::Files, QDir::Name);
}

void SaveLabelSettings(const QString& templateName, int codeMode)
{
    // Comes first because it can throw, in which case the ini file and the global keep their old
    // values.
    run(QStringLiteral("update Sys_Setup set Tm_lx = :v0"), {codeMode});
    IniFile ini(sysSetupIni());
    ini.WriteString(kLabelSection, kLabelTemplateKey, templateName);
    // FillLabelBuffer reads this global, so the new mode applies from the next label run without a
    // restart.
    LabelCodeMode = codeMode;
}

ScaleCode ReadScaleCode()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select tm_ms, tm_bs from tmc limit 1"));
    q.Open();
    ScaleCode c;
    // With an empty table the defaults are returned: mode 0 and no prefix.
    if (!q.Eof()) {
        c.mode = q.FieldByName("tm_ms").AsInteger();
        c.prefix = q.FieldByName("tm_bs").AsString().trimmed();
    }
    return c;
}

void SaveScaleCode(const ScaleCode& code)
{
    // Update and insert in one statement: the update returns a row for each one it changed, and
    // the insert runs only when there was none.
    run(QStringLiteral("with changed as (update tmc set tm_ms = :v0, tm_bs = :v1 returning 1) "
                       "insert into tmc (tm_ms, tm_bs) select :v0, :v1 where not exists (select 1 from changed)"),
        {code.mode, code.prefix});
}

} // namespace Printing
