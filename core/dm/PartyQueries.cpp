#include "core/dm/PartyQueries.h"

const QStringList& PriceKindCaptions()
{
    static const QStringList captions = {QStringLiteral("零售价"), QStringLiteral("批发价格1"),
                                         QStringLiteral("批发价格2"), QStringLiteral("批发价格3"),
                                         QStringLiteral("最近售价")};
    return captions;
}

QString CustomerListSQL()
{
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
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}
