/*
 * Feeds reports from copied query rows, the company globals and the label buffer. QueryRowSource
 * copies the cells when constructed, and its readers then work on that copy alone. LoadReport sets
 * its values once per call, whereas frxReport4GetValue looks into LabelBuffer each time.
 */
#include "core/dm/ReportData.h"

#include "core/dm/Conversions.h"
#include "core/dm/Globals.h"

QueryRowSource::QueryRowSource(const TMyADOQuery& q)
{
    const int cols = q.FieldCount();
    // Names are taken before the Active test, so an inactive query keeps whatever columns it
    // reports, with no rows.
    for (int c = 0; c < cols; ++c) m_fields << q.FieldName(c);
    if (!q.Active()) return;
    m_rows = q.VisibleRowCount();
    m_cells.reserve(m_rows * cols);
    for (int r = 0; r < m_rows; ++r) {
        // Only visible rows are copied, in visible order; RawValue needs the raw index.
        const int raw = q.VisibleToRaw(r);
        for (int c = 0; c < cols; ++c) m_cells.append(q.RawValue(raw, c));
    }
}

int QueryRowSource::FieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant QueryRowSource::Value(int row, int field) const
{
    if (row < 0 || row >= m_rows || field < 0 || field >= m_fields.size()) return QVariant();
    // Cells lie row by row: with 3 fields, row 2, field 1 is cell 2 * 3 + 1 = 7.
    return m_cells[row * int(m_fields.size()) + field];
}

std::shared_ptr<const ReportRowSource> SnapshotOf(const TMyADOQuery& query)
{
    return std::make_shared<QueryRowSource>(query);
}

void LoadReport(Report& report)
{
    report.SetPicture(QStringLiteral("Picture1"), CompanyLogo);
    report.SetVariable(QStringLiteral("单位名称"), CompanyName);
    report.SetVariable(QStringLiteral("单位地址"), CompanyAddress);
    report.SetVariable(QStringLiteral("邮政编码"), CompanyPostCode);
    report.SetVariable(QStringLiteral("单位联系电话"), CompanyTel);
    report.SetVariable(QStringLiteral("传真号码"), CompanyFax);
    report.SetVariable(QStringLiteral("网址"), CompanyWeb);
    report.SetCapitalFormatter([](const QString& amount) {
        try {
            return DXRmb(amount);
        } catch (const EConvertError&) {
            // A text that DXRmb refuses becomes an empty string, so EConvertError does not reach
            // the report.
            return QString();
        }
    });
}

const QStringList& LabelValueNames()
{
    // The positions are the case numbers in frxReport4GetValue; change both together.
    static const QStringList names = {QStringLiteral("药品编号"), QStringLiteral("药品名称"), QStringLiteral("条码"),
                                      QStringLiteral("单价"),     QStringLiteral("会员价"),   QStringLiteral("单位"),
                                      QStringLiteral("规格"),     QStringLiteral("剂型"),     QStringLiteral("产地"),
                                      QStringLiteral("类型"),     QStringLiteral("通用名")};
    return names;
}

QString frxReport4GetValue(const QString& name, int recNo)
{
    // recNo counts from 0: 0 reads entry 1, 999 reads entry 1000, and -1 or 1000 gives empty text.
    const int entry = recNo + 1;
    if (entry < 1 || entry >= int(LabelBuffer.size())) return QString();
    const TM_Record& r = LabelBuffer[entry];
    switch (LabelValueNames().indexOf(name)) {
    case 0: return r.P_ID;
    case 1: return r.P_Name;
    case 2: return r.P_Tm;
    case 3: return r.P_RetailPrice;
    case 4: return r.P_Member_Price;
    case 5: return r.P_Unit;
    case 6: return r.P_Type;
    case 7: return r.P_Brand;
    case 8: return r.P_Address;
    case 9: return r.NoteName;
    case 10: return r.TY_Name;
    default: return QString();
    }
}
