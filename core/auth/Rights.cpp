/*
 * Answers rights questions from the global UserRights strings and fills these strings at login.
 * HasRight recognises the administrator by the global CurrentUserName, which LoadOperatorRights
 * does not set, so the login has to set it as well. A reload takes effect with the next HasRight
 * call.
 */
#include "core/auth/Rights.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"

#include <QDebug>

bool HasRight(int group, int position)
{
    if (group < kFirstRightGroup || group > kLastRightGroup || position < 1) {
        qWarning("HasRight: no rights string %d or position %d", group, position);
        return false;
    }
    if (IsAdminName(CurrentUserName)) return true;
    const QString& rights = UserRights[group];
    if (position > rights.size()) return true;
    return rights.at(position - 1) != QLatin1Char('0');
}

QString AdminRightsString()
{
    return QString(65, QLatin1Char('1'));
}

bool LoadOperatorRights(const QString& userName)
{
    if (IsAdminName(userName)) {
        UserRights.fill(QString());
        for (int g = kFirstRightGroup; g <= kLastBackOfficeGroup; ++g)
            UserRights[g] = AdminRightsString();
        CurrentUserCode = QStringLiteral("01");
        return true;
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select id, U_Setup, U_Purchase, U_Sale, U_Kc, U_Money, U_Other, U_Member "
                             "from Users where U_Name=:v0"));
    q.Param(QStringLiteral("v0"), userName);
    q.Open();
    // Leaving before the fill keeps the previous strings and code when there is no such operator.
    if (q.IsEmpty()) return false;
    UserRights.fill(QString());
    for (int g = kFirstRightGroup; g <= kLastBackOfficeGroup; ++g)
        UserRights[g] = q.FieldByName(RightGroupInfo(static_cast<RightGroup>(g)).column).AsString();
    const QString id = q.FieldByName("id").AsString();
    // An id "0012" gives "12"; an id of one or two characters is kept whole.
    CurrentUserCode = id.size() > 2 ? id.right(2) : id;
    return true;
}
