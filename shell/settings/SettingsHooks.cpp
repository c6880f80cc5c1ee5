/*
 * Refills UserWareList through the data module or, without one, by its own queries; the list is
 * replaced only after reading succeeds.
 */
#include "shell/settings/SettingsHooks.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"

namespace SettingsHooks {

void ReloadUserWareFromTables()
{
    if (DM) {
        DM->LoadUserWare();
        return;
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select w_name from U_Ware where U_Name=:v0"));
    q.Param(QStringLiteral("v0"), CurrentUserName);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        // SQL.Add appends, so the old text and its :v0 must go before the second statement.
        q.SQL.Clear();
        q.Parameters.Clear();
        q.SQL.Add(QStringLiteral("select W_Name from WareBasic"));
        q.Open();
    }
    QStringList list;
    for (q.First(); !q.Eof(); q.Next())
        list.append(q.Fields(0).AsString());
    UserWareList = list;
}

} // namespace SettingsHooks
