#include "printing/LabelPrint.h"

#include "core/dm/Globals.h"
#include "core/dm/ReportData.h"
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
