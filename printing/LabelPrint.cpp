/*
 * Turns a list of goods into printed barcode labels. FillLabelBuffer writes one record per label
 * into the global LabelBuffer, and BuildLabelReport then loads a template and binds its label band
 * to the first entries of that buffer. The two steps share nothing but the buffer and the count,
 * so the buffer has to be filled first and left alone until the report has been drawn. PrintLabels
 * wraps the building step, shows its error message and sends the report out.
 */
#include "printing/LabelPrint.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/ReportData.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "printing/LabelSettings.h"

#include <QFileInfo>
#include <QHash>

namespace Printing {

namespace {

const char* const kDefaultLabel = "标签40x30.rmf";
const char* const kShelfLabel = "货架标签50x25.rmf";

// LabelBuffer entries from+1 .. from+count as rows whose fields are the label value names.
class LabelRows : public ReportRowSource {
public:
    // `from` counts from 0 while buffer entries count from 1: frxReport4GetValue is given a record
    // number and answers for the entry after it. With from 3, row 0 is therefore entry 4. Values
    // are fetched on each call and not copied.
    LabelRows(int from, int count) : m_from(from), m_count(count) {}
    int RowCount() const override { return m_count; }
    QStringList FieldNames() const override { return LabelValueNames(); }
    int FieldIndex(const QString& name) const override { return int(LabelValueNames().indexOf(name)); }
    QVariant Value(int row, int field) const override
    {
        return frxReport4GetValue(LabelValueNames().value(field), m_from + row);
    }

private:
    int m_from;
    int m_count;
};

// The text of a barcode object for label entry recNo + 1: its label value references filled in.
QString barcodeText(const QString& text, int recNo)
{
    // Copies plain text and replaces each bracketed reference by its value. "A[1.X|f]B" gives "A",
    // the value of X, then "B": whatever follows the bar is dropped, and so is the link prefix,
    // because the value names carry none. A bracket that is never closed is copied as it stands.
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = int(text.indexOf(QLatin1Char('['), i));
        const int close = open < 0 ? -1 : int(text.indexOf(QLatin1Char(']'), open));
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        QString name = text.mid(open + 1, close - open - 1).section(QLatin1Char('|'), 0, 0).trimmed();
        if (name.startsWith(QLatin1String("1."))) name = name.mid(2);
        out += frxReport4GetValue(name, recNo);
        i = close + 1;
    }
    return out;
}

// The symbology of each barcode object of the band for one label, as one key.
QString symbologies(const ReportBand& band, int recNo)
{
    // One letter per barcode object in band order, "e" for EAN-13 and "c" for Code 128, so a band
    // with two barcodes may give "ec". A band without barcodes gives an empty key for every label
    // and hence a single stretch.
    QString key;
    for (const auto& o : band.objects) {
        if (o.kind != ReportObjectKind::Barcode) continue;
        key += IsEan13(barcodeText(o.text, recNo)) ? QLatin1Char('e') : QLatin1Char('c');
    }
    return key;
}

// Binds labels 1..count to the template's label band. The engine draws one symbology per barcode
// object, so the band is repeated for each stretch of labels whose codes take the same symbologies,
// each copy bound to its own stretch of the buffer; the labels keep their order.
void bindLabels(Report& report, int count)
{
    report.ClearLinks();
    ReportTemplate& t = report.Template();
    int master = -1;
    for (int i = 0; i < t.bands.size(); ++i) {
        const auto& b = t.bands[i];
        if (b.kind == ReportBandKind::Master && (b.link.isEmpty() || b.link == QLatin1String("1"))) {
            master = i;
            break;
        }
    }
    // Without a master band on link "1" there is nothing to repeat, so all the labels go on that
    // link and the template's barcode types stay as they are.
    if (master < 0) {
        report.SetLink(QStringLiteral("1"), std::make_shared<LabelRows>(0, count));
        return;
    }
    // Taken by value, because the original band is removed from the template further down.
    const ReportBand band = t.bands[master];
    struct Stretch {
        int from = 0;
        int count = 0;
        QString key;
    };
    // Neighbouring labels with the same key share a stretch. Keys e, e, e, c, c, e give the
    // stretches (from 0, count 3), (3, 2) and (5, 1), which are bound to links "1", "1-2" and
    // "1-3".
    QVector<Stretch> stretches;
    for (int i = 0; i < count; ++i) {
        const QString key = symbologies(band, i);
        if (stretches.isEmpty() || stretches.last().key != key) stretches.append({i, 0, key});
        ++stretches.last().count;
    }
    // With no labels the band still needs a copy, bound to zero rows. Its empty key leaves the
    // template's barcode types unchanged.
    if (stretches.isEmpty()) stretches.append({0, 0, QString()});
    QVector<ReportBand> copies;
    for (int k = 0; k < stretches.size(); ++k) {
        const QString link = k == 0 ? QStringLiteral("1") : QStringLiteral("1-%1").arg(k + 1);
        ReportBand b = band;
        b.link = link;
        // Counts barcode objects only, in the same order as symbologies(), so that position n in
        // the key belongs to the nth barcode of the band.
        int barcode = 0;
        for (auto& o : b.objects) {
            // Later copies must read from their own link, so "[1." becomes "[1-2." and so on. The
            // first copy keeps link "1" and needs no change.
            if (k > 0) o.text.replace(QLatin1String("[1."), QLatin1Char('[') + link + QLatin1Char('.'));
            if (o.kind != ReportObjectKind::Barcode) continue;
            const QString& key = stretches[k].key;
            if (barcode < key.size())
                o.barcodeType = key[barcode] == QLatin1Char('e') ? QStringLiteral("ean13") : QStringLiteral("code128");
            ++barcode;
        }
        copies.append(std::move(b));
        report.SetLink(link, std::make_shared<LabelRows>(stretches[k].from, stretches[k].count));
    }
    // The copies take the place of the original band, in stretch order, which keeps the labels in
    // buffer order.
    t.bands.remove(master);
    for (int k = 0; k < copies.size(); ++k) t.bands.insert(master + k, copies[k]);
}

} // namespace

QString TooManyLabelsMessage(qint64 total)
{
    return QStringLiteral("共%1个条码，一次最多只能打印%2个条码！").arg(total).arg(kMaxLabels);
}

void AddLabelFields(Report& report)
{
    // The field names do not depend on the row count, so an empty source is enough to list them.
    report.SetLink(QStringLiteral("1"), std::make_shared<LabelRows>(0, 0));
}

QStringList ShippedLabelTemplates()
{
    return {QString::fromUtf8(kDefaultLabel), QString::fromUtf8(kShelfLabel)};
}

QString LabelTemplatePath(const QString& fileName)
{
    QString name = fileName.trimmed();
    if (name.isEmpty()) name = ChosenLabelTemplate();
    // Only a file of the label folder: a chosen name never leads elsewhere.
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    // Reached with an empty name when no template is chosen or the given name ends in a separator.
    // Dots alone would name a folder, so they fall back to the default too.
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String(".")) name = QString::fromUtf8(kDefaultLabel);
    return AppHome::SubFolder(QString::fromLatin1(AppHome::BarCode)) + QLatin1Char('/') + name;
}

// The first twelve digits are weighted 1, 3, 1, 3 and so on, and the check digit brings the sum up
// to a multiple of ten. For 1234567890128 the sum is 26 + 3 * 22 = 92, so the last digit must be
// 8. The outer remainder turns 10 into 0 when the sum already ends in 0.
bool IsEan13(const QString& code)
{
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const QChar c = code[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (i < 12) sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return (10 - sum % 10) % 10 == code[12].unicode() - '0';
}

int FillLabelBuffer(const QList<LabelGoods>& goods, QString* error)
{
    // 64 bits wide, so that adding up large copy counts cannot overflow before the limit is
    // checked.
    qint64 wanted = 0;
    QStringList ids;
    for (const auto& g : goods) {
        if (g.copies <= 0) continue;
        wanted += g.copies;
        ids.append(g.goodsId);
    }
    // Checked before the buffer is cleared, so a refused run leaves the earlier entries in place.
    // Goods that later turn out to have no code still count here.
    if (wanted > kMaxLabels) {
        if (error) *error = TooManyLabelsMessage(wanted);
        return -1;
    }
    LabelBuffer.fill(TM_Record{});
    if (ids.isEmpty()) return 0;

    // Every goods of the run in one statement.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select a.P_ID, a.P_Name, a.P_Tm, a.P_RetailPrice, a.P_Member_Price, a.P_Unit, "
                             "a.P_Type, a.P_Brand, a.P_Address, b.NoteName "
                             "from PartBasic a left join Part_Class b on b.Child_Num = a.P_Specifications "
                             "where a.P_ID = any(:ids::varchar[])"));
    q.Param(QStringLiteral("ids"), SqlTextArray(ids));
    q.Open();
    QHash<QString, TM_Record> records;
    for (q.First(); !q.Eof(); q.Next()) {
        TM_Record r;
        r.P_ID = q.FieldByName("P_ID").AsString();
        r.P_Name = q.FieldByName("P_Name").AsString();
        const QString code = r.P_ID.trimmed();
        const QString barcode = q.FieldByName("P_Tm").AsString().trimmed();
        switch (LabelCodeMode) {
        case 1: r.P_Tm = code; break;
        case 2: r.P_Tm = barcode.isEmpty() ? code : barcode; break;
        default: r.P_Tm = barcode; break;
        }
        r.P_RetailPrice = q.FieldByName("P_RetailPrice").AsCurrency().ToString(2);
        r.P_Member_Price = q.FieldByName("P_Member_Price").AsCurrency().ToString(2);
        r.P_Unit = q.FieldByName("P_Unit").AsString();
        r.P_Type = q.FieldByName("P_Type").AsString();
        r.P_Brand = q.FieldByName("P_Brand").AsString();
        r.P_Address = q.FieldByName("P_Address").AsString();
        r.NoteName = q.FieldByName("NoteName").AsString();
        // Keyed by the code as stored, untrimmed, so goodsId must match it exactly. Should the
        // category join return several rows for one goods, the last one stays.
        records.insert(r.P_ID, r);
    }

    // Walks the caller's list and not the query result, which keeps the print order and lets the
    // same goods appear twice with different units. Copies of 3 and 2 fill entries 1..3 and 4..5;
    // skipped goods leave no gap.
    int n = 0;
    for (const auto& g : goods) {
        if (g.copies <= 0) continue;
        const auto it = records.constFind(g.goodsId);
        if (it == records.cend() || it->P_Tm.isEmpty()) continue;
        TM_Record r = *it;
        if (g.noteName) r.NoteName = *g.noteName;
        if (g.unit) r.P_Unit = *g.unit;
        for (int c = 0; c < g.copies; ++c) LabelBuffer[++n] = r;
    }
    return n;
}

bool BuildLabelReport(int count, Report& report, QString* error, const QString& fileName)
{
    if (count > kMaxLabels) {
        if (error) *error = TooManyLabelsMessage(count);
        return false;
    }
    const QString path = LabelTemplatePath(fileName);
    QString why;
    // The template has to be loaded before bindLabels, which rewrites the bands of the loaded
    // template.
    if (!report.LoadFromFile(path, &why)) {
        // Missing: the template's own message names the file; unreadable: named here.
        if (error)
            *error = QFileInfo::exists(path) ? QStringLiteral("条码模板文件无法读取：%1\n%2").arg(path, why) : why;
        return false;
    }
    // A negative count is treated as no labels.
    bindLabels(report, std::max(0, count));
    return true;
}

bool PrintLabels(int count, ReportOutput::Mode mode, QWidget* parent, const QString& fileName)
{
    Report report;
    QString error;
    if (!BuildLabelReport(count, report, &error, fileName)) {
        MsgBox::Warning(error, QStringLiteral("系统信息"), parent);
        return false;
    }
    return ReportOutput::Show(report, mode, parent);
}

} // namespace Printing
