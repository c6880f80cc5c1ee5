/*
 * Carries the Sys_Setup row between the table, a SysSetupRow and the program-wide settings.
 * LoadSysSetup reads and applies at start; the parameter dialog saves and then applies, as saving
 * alone changes no running setting. Saving covers fewer columns than reading: the label code mode
 * and the card-reader fields are read but not written here.
 */
#include "shell/settings/SysSetupStore.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"

namespace {
// These three helpers accept a table that lacks the column: a missing field gives false, the
// fallback or an empty text instead of a lookup by name.
bool bitOf(const TMyADOQuery& q, const char* field)
{
    return (q.FieldIndex(field) >= 0) && q.FieldByName(field).AsBoolean();
}
int intOf(const TMyADOQuery& q, const char* field, int fallback)
{
    if (!(q.FieldIndex(field) >= 0) || q.FieldByName(field).IsNull()) return fallback;
    return q.FieldByName(field).AsInteger();
}
QString textOf(const TMyADOQuery& q, const char* field)
{
    return (q.FieldIndex(field) >= 0) ? q.FieldByName(field).AsString() : QString();
}
} // namespace

SysSetupRow ReadSysSetup(QSqlDatabase db)
{
    TMyADOQuery q(db);
    q.SQL.Add(QStringLiteral("select * from Sys_Setup"));
    q.Open();
    SysSetupRow row;
    // Without a row the struct's own defaults apply. With a row, the fallbacks below count
    // instead: POSws is 2 for an empty table but 0 when its column is null or missing.
    if (q.IsEmpty()) return row;
    q.First();
    row.CarID = textOf(q, "CarID");
    row.PurchasePrice_TS = q.FieldByName("PurchasePrice_TS").AsCurrency();
    row.P_MinimumPrice_TS = bitOf(q, "P_MinimumPrice_TS");
    row.Fkc = bitOf(q, "Fkc");
    row.CK_TS = bitOf(q, "CK_TS");
    row.SelectMH = bitOf(q, "SelectMH");
    row.POSws = intOf(q, "POSws", 0);
    row.SPid = bitOf(q, "SPid");
    row.SPidws = intOf(q, "SPidws", 5);
    row.MemberID = bitOf(q, "MemberID");
    row.SMS_TX = bitOf(q, "SMS_TX");
    row.POSws_zt = bitOf(q, "POSws_zt");
    row.set_xscb = bitOf(q, "set_xscb");
    row.htxsw = intOf(q, "htxsw", 0);
    row.Tm_lx = intOf(q, "Tm_lx", 0);
    row.IC = bitOf(q, "IC");
    row.IC_LX = intOf(q, "IC_LX", 0);
    row.IC_DK = intOf(q, "IC_DK", 0);
    row.IC_MM = textOf(q, "IC_MM");
    return row;
}

namespace {
void bindParameters(TMyADOQuery& q, const SysSetupRow& row)
{
    // The position in this list is the parameter number: the first value is :v0, the last :v13.
    // Both statements in SaveSysSetup name their columns in this order, so a new column must be
    // added at the same place in all three.
    const QVariantList values{
        QString(),                                   // CarID
        row.PurchasePrice_TS.Rounded(4).ToVariant(), // PurchasePrice_TS
        int(row.P_MinimumPrice_TS),
        int(row.Fkc),
        int(row.CK_TS),
        int(row.SelectMH),
        row.POSws,
        int(row.SPid),
        5, // SPidws
        int(row.MemberID),
        int(row.SMS_TX),
        int(row.POSws_zt),
        int(row.set_xscb),
        row.htxsw,
    };
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("v%1").arg(i), values[i]);
}
} // namespace

void SaveSysSetup(const SysSetupRow& row)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update Sys_Setup set CarID=:v0,PurchasePrice_TS=:v1,P_MinimumPrice_TS=:v2,Fkc=:v3,"
                             "CK_TS=:v4,SelectMH=:v5,POSws=:v6,SPid=:v7,SPidws=:v8,MemberID=:v9,SMS_TX=:v10,"
                             "POSws_zt=:v11,set_xscb=:v12,htxsw=:v13"));
    bindParameters(q, row);
    // The update has no condition and so reaches any existing row; a count of 0 means that the
    // table is empty.
    if (q.ExecSQL() > 0) return;
    // An account set without its parameter row: the save creates it, so that what the
    // operator saved is what the next start reads.
    TMyADOQuery ins;
    ins.SQL.Add(QStringLiteral("insert into Sys_Setup(CarID,PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS,SelectMH,"
                               "POSws,SPid,SPidws,MemberID,SMS_TX,POSws_zt,set_xscb,htxsw) "
                               "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13)"));
    bindParameters(ins, row);
    ins.ExecSQL();
}

void ApplySysSetup(const SysSetupRow& row)
{
    // Rounded to four decimals as in bindParameters, so the running value equals the one saved.
    PurchasePriceAlert = row.PurchasePrice_TS.Rounded(4);
    WarnBelowMinimumPrice = row.P_MinimumPrice_TS;
    AutoMemberCode = row.MemberID;
    WarnStockShortage = row.CK_TS;
    AllowNegativeStock = row.Fkc;
    ShowSmsDialog = row.SMS_TX;
    ForbidSaleBelowCost = row.set_xscb;
    AmountDecimals = row.htxsw;
    // The code length is fixed at 5, matching the SPidws that every save writes; row.SPidws is not
    // consulted.
    AutoGoodsCode = row.SPid ? 5 : 0;
}

bool LoadSysSetup(QSqlDatabase db, QString* error, SysSetupRow* rowOut)
{
    SysSetupRow row;
    try {
        row = ReadSysSetup(db);
    } catch (const EDatabaseError& e) {
        if (error) *error = e.Message();
        return false;
    }
    // SysCarID and LabelCodeMode are set here and not in ApplySysSetup, so applying the dialog's
    // parameters leaves them unchanged.
    SysCarID = row.CarID;
    ApplySysSetup(row);
    LabelCodeMode = row.Tm_lx;
    if (rowOut) *rowOut = row;
    return true;
}
