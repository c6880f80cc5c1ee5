// The report engine: the template's text form, references and formats, bands, sums and page breaks,
// PDF text, barcodes that decode, and values that print as typed.

#include "platform/Currency.h"
#include "platform/report/ReportEngine.h"
#include "tests/harness/PdfText.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the report engine end to end: a template in text form is parsed, given variables and row
// tables, rendered to a document, and the page texts are compared with exact strings. Most of the
// cases start from the sale template below, which saleReport() fills with rows made by lines(), so
// the expected sums follow from the row count. The others build bands and objects in code to
// isolate escaping, grouping or barcodes. Output files go into temporary directories and are read
// back or measured. Changing the template, the row values or the capital formatter changes
// literals in several tests.
const char* kSale = R"(yyreport 1
report title="销售单"
page width=210 height=148 left=10 top=8 right=10 bottom=8
font family="WenQuanYi Micro Hei" size=9
var name="单位名称" value="默认公司"
var name="客户" value=""
var name="备注" value="无"
band kind=title height=14
text name=Memo1 x=0 y=0 w=190 h=8 align=center size=14 bold=1 text="[单位名称]销售单"
text name=Memo2 x=0 y=8 w=95 h=6 text="客户：[客户]"
text name=Memo3 x=95 y=8 w=95 h=6 text="备注：[备注]"
band kind=pageheader height=6
text name=Memo4 x=0 y=0 w=60 h=6 frame=1 text="品名"
band kind=master link=1 height=6
text name=Memo5 x=0 y=0 w=60 h=6 frame=1 text="[1.P_Name]"
text name=Memo6 x=60 y=0 w=30 h=6 align=right frame=1 text="[1.sl|qty]"
text name=Memo7 x=90 y=0 w=30 h=6 align=right frame=1 text="[1.zje|0.00]"
band kind=summary height=12
text name=Memo8 x=0 y=0 w=190 h=6 text="合计：[sum(1.zje)|0.00] 大写：[sum(1.zje)|rmb] 第[#page]页"
band kind=pagefooter height=6
text name=Memo9 x=0 y=0 w=190 h=6 align=center text="本页小计 [sum(1.zje)|0.00] 第[#page]/[#pages]页"
)";

// Row i is 药品i, i.0000, i.5000, numbered from 1. The zje sum is n(n+1)/2 + n/2: 4 for two rows,
// 7.5 for three, 1860 for sixty. The four decimals give the qty and 0.00 formats something to cut.
std::shared_ptr<ReportTable> lines(int n)
{
    auto t = std::make_shared<ReportTable>(QStringList{"P_Name", "sl", "zje"});
    for (int i = 1; i <= n; ++i)
        t->AddRow({QStringLiteral("药品%1").arg(i), QStringLiteral("%1.0000").arg(i), QStringLiteral("%1.5000").arg(i)});
    return t;
}

Report saleReport(int rows)
{
    auto t = ReportTemplate::Parse(QString::fromUtf8(kSale));
    EXPECT_TRUE(t.has_value());
    Report r(*t);
    r.SetLink(QStringLiteral("1"), lines(rows));
    r.SetCapitalFormatter([](const QString& s) { return QStringLiteral("大写(%1)").arg(s); });
    return r;
}

// Joins the texts of the pages in page order, one per line, so a single substring check can prove
// the order of neighbouring bands.
QString allText(const ReportDocument& d)
{
    QStringList out;
    for (int i = 0; i < d.PageCount(); ++i) out << d.PageTexts(i);
    return out.join(QLatin1Char('\n'));
}

} // namespace

TEST(ReportTemplateText, RoundTripsAndNamesTheBadLine)
{
    auto t = ReportTemplate::Parse(QString::fromUtf8(kSale));
    ASSERT_TRUE(t);
    // Texts with quotes, backslashes and line breaks survive.
    t->bands[0].objects[0].text = QStringLiteral("a \"b\" \\c\nd [x]");
    const QString text = t->ToText();
    auto again = ReportTemplate::Parse(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *t);
    // Writing the parsed copy again must give the same text, so saving an unchanged template does
    // not alter it.
    EXPECT_EQ(again->ToText(), text);
    EXPECT_EQ(t->bands.size(), 5);
    EXPECT_EQ(t->bands[2].kind, ReportBandKind::Master);
    EXPECT_EQ(t->bands[2].link, "1");

    // Each entry breaks one rule, and the message must name the line, counted from 1. The third is
    // well formed in itself but wrong because a text object comes before any band.
    const struct { const char* text; const char* message; } bad[] = {
        {"hello", "第1行"},
        {"yyreport 1\npage width=abc", "第2行"},
        {"yyreport 1\ntext name=A x=0 y=0 w=1 h=1", "第2行"},
        {"yyreport 1\nband kind=nonsense height=3", "第2行"},
        {"yyreport 1\nvar name=\"unterminated", "第2行"},
    };
    for (const auto& b : bad) {
        QString error;
        EXPECT_FALSE(ReportTemplate::Parse(QString::fromUtf8(b.text), &error)) << b.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(b.message))) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(ReportTemplate::Load(QStringLiteral("/nonexistent/xsd.rmf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/xsd.rmf")));
}

TEST(ReportRender, FillsBandsFormatsSumsAndKeepsDefaults)
{
    Report r = saleReport(3);
    r.SetVariable(QStringLiteral("客户"), QStringLiteral("张三"));
    // "单位名称" and "备注" are not set: the template's defaults print.
    const ReportDocument d = r.Render();
    // A fatal check, since page 0 is indexed next.
    ASSERT_EQ(d.PageCount(), 1);
    const QStringList texts = d.PageTexts(0);
    EXPECT_EQ(texts[0], QStringLiteral("默认公司销售单"));
    EXPECT_TRUE(texts.contains(QStringLiteral("客户：张三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("备注：无")));
    EXPECT_TRUE(texts.contains(QStringLiteral("药品2")));
    // QStringList::contains compares whole entries, so "3" is matched by the quantity of row 3 and
    // not by part of "3.50".
    EXPECT_TRUE(texts.contains(QStringLiteral("3")));     // quantity without trailing zeros
    EXPECT_TRUE(texts.contains(QStringLiteral("2.50")));  // money with two decimals
    EXPECT_TRUE(texts.contains(QStringLiteral("合计：7.50 大写：大写(7.50) 第1页")));
    EXPECT_TRUE(texts.contains(QStringLiteral("本页小计 7.50 第1/1页")));

    // Halves round away from zero: 0.005 gives 0.01 and -1234567.125 ends in .13. Text that is no
    // number passes through a numeric format unchanged, an empty value stays empty instead of
    // becoming 0.00, and rmb brings 1000 to two decimals before calling the formatter.
    const struct { const char* value; const char* format; const char* expected; } formats[] = {
        {"1234.5", "0.00", "1234.50"},     {"1234.5", "#,##0.00", "1,234.50"}, {"-1234567.125", "#,##0.00", "-1,234,567.13"},
        {"2.5000", "qty", "2.5"},          {"3.0000", "qty", "3"},             {"0.005", "0.00", "0.01"},
        {"2024-05-07 10:11:12", "date", "2024-05-07"},
        {"2024-05-07 10:11:12", "date:yyyy年MM月dd日", "2024年05月07日"},
        {"abc", "0.00", "abc"},            {"", "0.00", ""},                   {"1000", "rmb", "大写(1000.00)"},
    };
    for (const auto& f : formats)
        EXPECT_EQ(r.FormatValue(QString::fromUtf8(f.value), QString::fromUtf8(f.format)), QString::fromUtf8(f.expected))
            << f.value << " " << f.format;
}

TEST(ReportRender, ValuesPrintAsTypedAndBracketsEscape)
{
    ReportTemplate t;
    t.variables = {{QStringLiteral("客户"), QString()}};
    ReportBand title;
    title.kind = ReportBandKind::Title;
    title.objects = {ReportObject{.name = "A", .text = "[客户]"}, ReportObject{.name = "B", .text = "[[客户]] [1.P_Name] [nope] x]y ["}};
    ReportBand master;
    master.link = "1";
    master.objects = {ReportObject{.name = "C", .text = "<[1.P_Name]>"}};
    t.bands = {title, master};
    Report r(t);
    // The value contains references of its own. It must come out character for character, which
    // holds only if inserted values are not expanded a second time.
    const QString hostile = QStringLiteral("O'Brien \"[客户]\" [1.P_Name] ']");
    r.SetVariable(QStringLiteral("客户"), hostile);
    // The column is p_name while the template asks for P_Name, so the lookup has to ignore case.
    auto rows = std::make_shared<ReportTable>(QStringList{"p_name"});
    rows->AddRow({QStringLiteral("[#page]'[]")});
    r.SetLink(QStringLiteral("1"), rows);
    const QStringList texts = r.Render().PageTexts(0);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], hostile);
    // "[[" prints one bracket, and the "]]" after it stays as it is. The title band takes
    // [1.P_Name] from the row, the unknown [nope] leaves nothing between its two spaces, and the
    // stray "]" and the unclosed "[" print literally.
    EXPECT_EQ(texts[1], QStringLiteral("[客户]] [#page]'[]  x]y ["));
    EXPECT_EQ(texts[2], QStringLiteral("<[#page]'[]>"));
}

TEST(ReportRender, GroupsAndPageBreaksWithPageSums)
{
    auto t = ReportTemplate::Parse(QString::fromUtf8(kSale));
    ASSERT_TRUE(t);
    ReportBand gh;
    gh.kind = ReportBandKind::GroupHeader;
    gh.link = "1";
    gh.group = "[1.W_Name]";
    gh.height = 6;
    gh.objects = {ReportObject{.name = "G1", .text = "仓库：[1.W_Name]"}};
    // The footer copies the link and height of the header; only its kind, group expression and
    // objects differ.
    ReportBand gf = gh;
    gf.kind = ReportBandKind::GroupFooter;
    gf.group.clear();
    gf.objects = {ReportObject{.name = "G2", .text = "小计 [sum(1.zje)|0.00]"}};
    t->bands.insert(2, gh);
    // Index 4 already counts the header inserted at 2: the master band has moved to 3, so the
    // footer lands between it and the summary.
    t->bands.insert(4, gf);
    Report r(*t);
    auto rows = std::make_shared<ReportTable>(QStringList{"P_Name", "sl", "zje", "W_Name"});
    for (int i = 1; i <= 4; ++i) rows->AddRow({QString::number(i), "1", QString::number(i), i <= 2 ? "甲" : "乙"});
    r.SetLink("1", rows);
    const QString text = allText(r.Render());
    EXPECT_TRUE(text.contains(QStringLiteral("仓库：甲\n1\n1\n1.00\n2\n1\n2.00\n小计 3.00\n仓库：乙")));
    // 3 + 4 for the second group. A sum that did not restart at the group change would give 10.00.
    EXPECT_TRUE(text.contains(QStringLiteral("小计 7.00")));

    // 60 lines on a half page: several pages, the page header on each, page sums add up to the total.
    Report big = saleReport(60);
    const ReportDocument d = big.Render();
    // Sixty rows of height 6 need 360, while a page has 148 - 8 - 8 = 132 between its margins, so
    // two pages cannot hold them.
    ASSERT_GT(d.PageCount(), 2);
    Currency total;
    for (int p = 0; p < d.PageCount(); ++p) {
        const QStringList texts = d.PageTexts(p);
        EXPECT_TRUE(texts.contains(QStringLiteral("品名"))) << p;
        // value(0) yields an empty string when a page has no footer, so the checks below fail
        // without an index out of range.
        const QString footer = texts.filter(QStringLiteral("本页小计")).value(0);
        EXPECT_TRUE(footer.endsWith(QStringLiteral("第%1/%2页").arg(p + 1).arg(d.PageCount()))) << footer.toStdString();
        // The footer reads "本页小计 amount 第p/n页"; the field between the spaces is the amount of this
        // page alone.
        total += Currency::FromString(footer.section(QLatin1Char(' '), 1, 1));
    }
    EXPECT_EQ(total.ToString(2), "1860.00");  // sum of i + 0.5 for i = 1..60
    EXPECT_TRUE(d.PageTexts(d.PageCount() - 1).contains(QStringLiteral("合计：1860.00 大写：大写(1860.00) 第%1页").arg(d.PageCount())));
    // FindText counts pages from 0, unlike the printed page number.
    EXPECT_EQ(d.FindText(QStringLiteral("药品60")), d.PageCount() - 1);
}

TEST(ReportRender, PdfHoldsTheChineseText)
{
    QTemporaryDir dir;
    Report r = saleReport(2);
    r.SetVariable(QStringLiteral("单位名称"), QStringLiteral("康民大药房"));
    r.SetVariable(QStringLiteral("客户"), QStringLiteral("李四'[x]"));
    const QString pdf = dir.filePath("sale.pdf");
    QString error;
    ASSERT_TRUE(r.Render().WritePdf(pdf, &error)) << error.toStdString();
    const QString text = yytest::PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("康民大药房销售单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("客户：李四'[x]")));
    EXPECT_TRUE(text.contains(QStringLiteral("药品2")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计：4.00")));

    const QString xlsx = dir.filePath("sale.xlsx");
    // Renders the same report a second time, so Render() must leave its variables and rows usable.
    EXPECT_TRUE(r.Render().WriteXlsx(xlsx, &error)) << error.toStdString();
    EXPECT_GT(QFileInfo(xlsx).size(), 0);
}

TEST(ReportRender, BarcodesDecodeToTheirText)
{
    QTemporaryDir dir;
    // For 690123456789 the digits weighted 1 and 3 in turn sum to 26 + 3 * 34 = 128, and 2 more
    // reach the next multiple of ten, hence the final 2.
    const struct { const char* type; const char* text; const char* decoded; } codes[] = {
        {"code128", "6901234567892", "6901234567892"},
        {"code128", "YP-0017a", "YP-0017a"},
        {"ean13", "690123456789", "6901234567892"},   // twelve digits: the check digit is added
        {"ean13", "6901234567892", "6901234567892"},
    };
    for (const auto& c : codes) {
        ReportTemplate t;
        t.pageWidth = 80;
        t.pageHeight = 40;
        ReportBand b;
        b.kind = ReportBandKind::Title;
        b.height = 30;
        b.objects = {ReportObject{.kind = ReportObjectKind::Barcode, .name = "Barcode1", .x = 0, .y = 0, .w = 60, .h = 25,
                                  .text = "[code]", .barcodeType = c.type}};
        t.bands = {b};
        Report r(t);
        r.SetVariable("code", c.text);
        const ReportDocument d = r.Render();
        ASSERT_EQ(d.pages[0].items.size(), 1);
        const QImage img = d.PageImage(0, 300);
        // Bars were drawn: the image is not blank.
        int dark = 0;
        // Samples one pixel row at a quarter of the height: 10 of 40, inside the barcode, which
        // spans 0 to 25. Upright bars all cross that row.
        for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, img.height() / 4)) < 128;
        EXPECT_GT(dark, 20) << c.text;
        // Without a reader on the machine only the decoding is skipped; the check for dark pixels
        // has already run.
        if (!yytest::HaveBarcodeReader()) continue;
        const QString png = dir.filePath("code.png");
        ASSERT_TRUE(img.save(png));
        EXPECT_EQ(yytest::ReadBarcodes(png), QString::fromLatin1(c.decoded)) << c.type << " " << c.text;
    }
    // A text that EAN-13 cannot hold draws no bars.
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Declared after the image so that it is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter p(&img);
    // A refusal is reported through the return value: letters for EAN-13 here, and an empty text
    // for Code 128 below.
    EXPECT_FALSE(DrawBarcode(p, QRectF(0, 0, 200, 100), "ean13", "ABC"));
    EXPECT_FALSE(DrawBarcode(p, QRectF(0, 0, 200, 100), "code128", ""));
}
