#include "printing/LabelPrint.h"

#include "core/dm/Globals.h"
#include "core/dm/ReportData.h"
#include "core/db/TMyADOQuery.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"

namespace Printing {

namespace {

const char* const kDefaultLabel = "标签40x30.rmf";

// LabelBuffer entries 1..count as rows whose fields are the label value names.
class LabelRows : public ReportRowSource {
public:
    explicit LabelRows(int count) : m_count(count) {}
    int RowCount() const override { return m_count; }
    QStringList FieldNames() const override { return LabelValueNames(); }
    int FieldIndex(const QString& name) const override { return int(LabelValueNames().indexOf(name)); }
    QVariant Value(int row, int field) const override { return frxReport4GetValue(LabelValueNames().value(field), row); }

private:
    int m_count;
};

} // namespace

QString TooManyLabelsMessage() { return QStringLiteral("一次最多只能打印%1个条码！").arg(kMaxLabels); }

QString LabelTemplatePath()
{
    const IniFile ini(AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni)));
    QString name = ini.ReadString(QStringLiteral("TM_Report"), QStringLiteral("AdvComboBox1")).trimmed();
    if (name.isEmpty()) name = QString::fromUtf8(kDefaultLabel);
    // Only a file of the label folder: a chosen name never leads elsewhere.
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    return AppHome::SubFolder(QString::fromLatin1(AppHome::BarCode)) + QLatin1Char('/') + name;
}

int FillLabelBuffer(const QList<LabelGoods>& goods, QString* error)
{
    qint64 wanted = 0;
    for (const auto& g : goods) wanted += std::max(0, g.copies);
    if (wanted > kMaxLabels) {
        if (error) *error = TooManyLabelsMessage();
        return -1;
    }
    LabelBuffer.fill(TM_Record{});
    int n = 0;
    for (const auto& g : goods) {
        if (g.copies <= 0) continue;
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select a.P_ID, a.P_Name, a.P_Tm, a.P_RetailPrice, a.P_Member_Price, a.P_Unit, "
                                 "a.P_Type, a.P_Brand, a.P_Address, b.NoteName "
                                 "from PartBasic a left join Part_Class b on b.Child_Num = a.P_Specifications "
                                 "where a.P_ID = :id"));
        q.Param(QStringLiteral("id"), g.goodsId);
        q.Open();
        if (q.Eof()) continue;
        const QString code = q.FieldByName("P_ID").AsString().trimmed();
        const QString barcode = q.FieldByName("P_Tm").AsString().trimmed();
        QString printed;
        switch (LabelCodeMode) {
        case 1: printed = code; break;
        case 2: printed = barcode.isEmpty() ? code : barcode; break;
        default: printed = barcode; break;
        }
        if (printed.isEmpty()) continue;
        TM_Record r;
        r.P_ID = q.FieldByName("P_ID").AsString();
        r.P_Name = q.FieldByName("P_Name").AsString();
        r.P_Tm = printed;
        r.P_RetailPrice = q.FieldByName("P_RetailPrice").AsCurrency().ToString(2);
        r.P_Member_Price = q.FieldByName("P_Member_Price").AsCurrency().ToString(2);
        r.P_Unit = q.FieldByName("P_Unit").AsString();
        r.P_Type = q.FieldByName("P_Type").AsString();
        r.P_Brand = q.FieldByName("P_Brand").AsString();
        r.P_Address = q.FieldByName("P_Address").AsString();
        r.NoteName = q.FieldByName("NoteName").AsString();
        for (int c = 0; c < g.copies; ++c) LabelBuffer[++n] = r;
    }
    return n;
}

bool BuildLabelReport(int count, Report& report, QString* error)
{
    if (count > kMaxLabels) {
        if (error) *error = TooManyLabelsMessage();
        return false;
    }
    if (!report.LoadFromFile(LabelTemplatePath(), error)) return false;
    report.ClearLinks();
    report.SetLink(QStringLiteral("1"), std::make_shared<LabelRows>(std::max(0, count)));
    return true;
}

bool PrintLabels(int count, ReportOutput::Mode mode, QWidget* parent)
{
    Report report;
    QString error;
    if (!BuildLabelReport(count, report, &error)) {
        MsgBox::Warning(error, QStringLiteral("系统信息"), parent);
        return false;
    }
    return ReportOutput::Show(report, mode, parent);
}

} // namespace Printing
