// The goods import: mapping proposed from the headers, the rows a worksheet gives, the dialog.

#include "masterdata/goodsadmin/GoodsImport.h"
#include "masterdata/goodsadmin/TF_M_Input_new.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SheetFiles.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

namespace {

using GoodsImportTest = yytest::GoodsTest;

// The number stays 0 for a text cell, so a figure typed as text ("12.5", "00123") reaches the
// import only as its characters.
Sheet::Cell Txt(const QString& t) { return {Sheet::CellType::Text, t, 0}; }
// A number cell carries the double and its text from Sheet::NumberText; the expected messages
// quote figures in that form, for example [1.23456].
Sheet::Cell Num(double v) { return {Sheet::CellType::Number, Sheet::NumberText(v), v}; }

// A sheet from rows of cells (row 1 the headers).
Sheet MakeSheet(const QList<QList<Sheet::Cell>>& rows)
{
    // Sheet cells count rows and columns from 1 while the lists count from 0, so rows[0][0]
    // becomes cell (1, 1). Empty cells are left unset, so a blank in a test's table is a cell the
    // sheet does not hold at all.
    Sheet s;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].type != Sheet::CellType::Empty) s.SetCell(r + 1, c + 1, rows[r][c]);
    return s;
}

// Column(i) is the sheet column, counted from 1, that field i is read from, and 0 stands for a
// field with no column. With the captions themselves as headers, in their own order, field 0 must
// land on column 1, field 1 on column 2 and so on.
TEST_F(GoodsImportTest, HeadersEqualToTheFieldsMapEveryField)
{
    QList<Sheet::Cell> headers;
    for (const QString& f : GoodsImport::FieldCaptions())
        headers << Txt(f);
    ExcelColumnMapping map(GoodsImport::FieldCaptions());
    map.LoadHeaders(MakeSheet({headers}));
    for (int i = 0; i < GoodsImport::FieldCaptions().size(); ++i)
        EXPECT_EQ(map.Column(i), i + 1) << GoodsImport::FieldCaptions()[i].toStdString();
}

TEST_F(GoodsImportTest, RowsOfASheet)
{
    // The category is matched by NoteName and stored by Child_Num: goods A1 with 感冒药 must end up
    // with 00000050, while A2 names a category that does not exist and gets 00000001.
    exec(QStringLiteral("insert into Part_Class(ID,Father_Num,Child_Num,NoteName) values(50,'0','00000050','感冒药')"));
    const Sheet::Cell none;
    // The list index plus 1 is the sheet row that the messages name, so the first goods is row 2.
    // Each goods row probes one rule or a few: rows 2, 3 and 5 import, rows 4 and 6 to 10 fail,
    // row 11 has a code of blanks only, and row 12 would be good but comes after the stop. A row
    // inserted in the middle shifts the row numbers and log indexes checked below.
    const Sheet sheet = MakeSheet({
        {Txt("药品编码"), Txt("药品名称"), Txt("药品类型"), Txt("条码"), Txt("零售价格"), Txt("库存数量"), Txt("成本均价"),
         Txt("单位")},
        {Txt("A1"), Txt("感冒灵"), Txt("感冒药"), Num(6901234567890), Txt("12.5"), Num(10), Num(2.5), Txt("盒")},
        {Txt("A2"), Txt("面议药"), Txt("不存在的类"), Txt("00123"), Txt("面议"), Num(0), none, none},
        {Txt(" A1 "), Txt("重复药"), none, none, none, Num(3), none, none},
        {Num(1e15), Txt("数字编码"), none, none, Num(8), none, none, none},
        {Txt("A4"), Txt("文字数量"), none, none, none, Txt("很多"), none, none},
        {Txt("A5"), Txt("负数量"), none, none, none, Num(-5), Num(2), none},
        {Txt("A6"), Txt("二十位数量"), none, none, none, Txt("12345678901234567890"), none, none},
        {Txt("A7\tA8"), Txt("粘贴的编码"), none, none, none, Num(1), none, none},
        {Txt("A8"), Txt("表情条码"), none, Txt("69\U0001F600"), none, none, none, none},
        {Txt("  "), Txt("空编码"), none, none, none, none, none, none},
        {Txt("A9"), Txt("其后的行"), none, none, none, none, none, none},
    });
    ExcelColumnMapping map(GoodsImport::FieldCaptions());
    map.LoadHeaders(sheet);
    const GoodsImport::Result r = GoodsImport::Run(sheet, map, QStringLiteral("总仓"));

    // Rows 2, 3 and 5 are the three imports and rows 4, 6, 7, 8, 9 and 10 the six failures. The
    // row with the blank code and the one behind it count as neither, so the log holds 1 opening
    // line, 9 row lines and 1 closing line, 11 in all.
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.failed, 6);
    // This has to be an ASSERT, because the checks below index the log up to 10.
    ASSERT_EQ(r.log.size(), 11);
    // The empty code stops the import, and the log says where and why.
    EXPECT_EQ(r.log[10], QStringLiteral("第11行药品编码为空，导入到此结束：第11行起的2行没有导入。"));
    EXPECT_EQ(r.log[0], QStringLiteral("开始导入数据"));
    EXPECT_EQ(r.log[1], QStringLiteral("导入商品：感冒灵成功"));
    // The cell holds " A1 " with blanks around it; the message quotes [A1], so the code is trimmed
    // before it is compared with the goods already stored.
    EXPECT_EQ(r.log[3], QStringLiteral("导入商品：重复药失败，失败原因：第4行：药品编码[A1]已经存在")) << r.log[3].toStdString();
    EXPECT_EQ(r.log[4], QStringLiteral("导入商品：数字编码成功"));
    // A quantity that is no number, or a negative one, fails its row as the opening stock entry
    // refuses it; so does a code or barcode holding control characters or emoji.
    const QString badCode = QStringLiteral("中不能有制表符、换行等控制字符或表情符号，请重新输入！");
    EXPECT_EQ(r.log[5], QStringLiteral("导入商品：文字数量失败，失败原因：第6行：库存数量[很多]不是有效的数值！"));
    EXPECT_EQ(r.log[6], QStringLiteral("导入商品：负数量失败，失败原因：第7行：期初数量不能为负数！"));
    EXPECT_EQ(r.log[7],
              QStringLiteral("导入商品：二十位数量失败，失败原因：第8行：库存数量[12345678901234567890]不是有效的数值！"));
    EXPECT_EQ(r.log[8], QStringLiteral("导入商品：粘贴的编码失败，失败原因：第9行：药品编码") + badCode);
    EXPECT_EQ(r.log[9], QStringLiteral("导入商品：表情条码失败，失败原因：第10行：条码") + badCode);

    // Each case runs one query that yields a single value. Both sides are compared as strings, so
    // an expected int 0 matches a count of "0", and numeric columns are cast to text in the SQL to
    // pin their four decimals.
    struct Case {
        const char* what;
        QString sql;
        QVariant expected;
    };
    // An explicit quantity of 0 and an empty one differ: A2 holds 0 and gets a lot and a stock row
    // of 0.0000, while 1000000000000000 has no quantity and gets no stock row. The sheet has no
    // columns for shelf life, batch handling or costing, so those expected values are what the
    // import fills in by itself; 1095 days are 3 times 365.
    const Case cases[] = {
        {"category found by name", "select P_Specifications from PartBasic where P_ID='A1'", "00000050"},
        {"unknown category", "select P_Specifications from PartBasic where P_ID='A2'", "00000001"},
        {"number barcode as plain digits", "select P_Tm from PartBasic where P_ID='A1'", "6901234567890"},
        {"text barcode keeps its zeros", "select P_Tm from PartBasic where P_ID='A2'", "00123"},
        {"number code as plain digits", "select P_Name from PartBasic where P_ID='1000000000000000'", "数字编码"},
        {"price", "select P_RetailPrice::text from PartBasic where P_ID='A1'", "12.5000"},
        {"price in words is 0", "select P_RetailPrice::text from PartBasic where P_ID='A2'", "0.0000"},
        {"duplicate keeps the first", "select P_Name from PartBasic where P_ID='A1'", "感冒灵"},
        {"shelf life of three years",
         "select P_Useful_Life||'/'||P_Useful_Life_zt||'/'||P_Useful_Life_bz from PartBasic where P_ID='A1'",
         "1095/3/3年"},
        {"batch goods, weighted average", "select PH_YN||P_Costing from PartBasic where P_ID='A2'", "1加权平均法"},
        {"stock row", "select Part_SL::text||'/'||Part_CB::text||'/'||Begin_SL::text from Stock where P_ID='A1' "
                      "and W_Name='总仓'", "10.0000/2.5000/10.0000"},
        {"opening lot", "select T_SL::text||'/'||Dj::text||'/'||T_P_Unit||'/'||T_P_Tm||'/'||Ztsm from StockChange "
                        "where P_ID='A1' and Zt=1", "10.0000/2.5000/盒/6901234567890/期初建账"},
        {"quantity 0 gives a lot of 0", "select T_SL::text from StockChange where P_ID='A2' and Zt=1", "0.0000"},
        {"quantity 0 gives a stock row of 0", "select Part_SL::text from Stock where P_ID='A2'", "0.0000"},
        {"empty quantity gives no stock", "select count(*) from Stock where P_ID='1000000000000000'", 0},
        {"a failed row leaves no goods", "select count(*) from PartBasic where P_ID in ('A4','A5','A6','A8') "
                                         "or P_ID like 'A7%'", 0},
        {"a negative quantity books no stock", "select count(*) from Stock where P_ID='A5'", 0},
        {"nor a lot", "select count(*) from StockChange where P_ID in ('A4','A5','A6')", 0},
        {"the failed row wrote no stock", "select count(*) from StockChange where P_ID='A1'", 1},
        {"the import stops at the empty code", "select count(*) from PartBasic where P_ID='A9'", 0},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and c.what names
    // the case that differs.
    for (const Case& c : cases)
        EXPECT_EQ(scalar(c.sql).toString(), c.expected.toString()) << c.what;
}

// Prices and the cost are read exactly as the cell holds them, as the quantity is: a fifth decimal
// fails the row naming row and column and quoting the cell, never stored rounded to four.
TEST_F(GoodsImportTest, APriceOrCostWithMoreThanFourDecimalsFailsItsRow)
{
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓')"));
    const Sheet::Cell none;
    // Each case puts one cell into one of the four money columns. The log text is the column and
    // the quoted figure as the message must show them; a null pointer marks a figure that must
    // import.
    const struct {
        const char* column;
        Sheet::Cell cell;
        const char* log; // null: imported
    } cases[] = {
        {"零售价格", Num(1.23456), "零售价格[1.23456]"},
        {"零售价格", Txt("1.23456"), "零售价格[1.23456]"},
        {"计划进价1", Txt("0.00001"), "计划进价1[0.00001]"},
        {"会员售价", Num(9.99999), "会员售价[9.99999]"},
        {"成本均价", Num(2.50001), "成本均价[2.50001]"},
        {"零售价格", Num(1.2345), nullptr},
        {"成本均价", Txt("2.5000"), nullptr},
    };
    // All four columns stand in the header, but a row fills only the one its case names, so a
    // failure can come from that cell alone.
    const QStringList columns{QStringLiteral("零售价格"), QStringLiteral("计划进价1"), QStringLiteral("会员售价"),
                              QStringLiteral("成本均价")};
    QList<QList<Sheet::Cell>> rows{{Txt("药品编码"), Txt("药品名称"), Txt("库存数量")}};
    for (const QString& c : columns)
        rows[0] << Txt(c);
    QStringList expected;
    // The header is sheet row 1 and the counter goes up before use, so the first case is row 2
    // with code D2 and the seventh is row 8 with code D8.
    int row = 1;
    for (const auto& c : cases) {
        ++row;
        const QString code = QStringLiteral("D%1").arg(row);
        // The code doubles as the name, which lets the log line be built from it. The quantity of
        // 1 gives each imported goods a stock row, which the cost check below reads.
        QList<Sheet::Cell> cells{Txt(code), Txt(code), Num(1)};
        for (const QString& column : columns)
            cells << (column == QString::fromUtf8(c.column) ? c.cell : none);
        rows << cells;
        expected << QStringLiteral("导入商品：") + code +
                        (c.log ? QStringLiteral("失败，失败原因：第%1行：%2不是有效的数值！").arg(row).arg(QString::fromUtf8(c.log))
                               : QStringLiteral("成功"));
    }
    const Sheet sheet = MakeSheet(rows);
    ExcelColumnMapping map(GoodsImport::FieldCaptions());
    map.LoadHeaders(sheet);
    const GoodsImport::Result r = GoodsImport::Run(sheet, map, QStringLiteral("总仓"));
    // mid(1) drops the opening line, so what remains is one line per case. Comparing the joined
    // text shows the whole log at once when something differs.
    EXPECT_EQ(r.log.mid(1).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // Only the last two cases import, D7 with the price 1.2345 and D8 with a cost. D8 has an empty
    // price cell, which is stored as 0.0000, so an empty price does not fail a row.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(P_ID || '/' || P_RetailPrice::text, ' ' order by P_ID) from PartBasic"))
                  .toString(),
              QStringLiteral("D7/1.2345 D8/0.0000"));
    // The same two goods seen from the cost side: D7 left the cost empty and has 0.0000, and D8
    // wrote the text 2.5000. Trailing zeros up to four decimals are therefore accepted.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(P_ID || '/' || Part_CB::text, ' ' order by P_ID) from Stock")).toString(),
              QStringLiteral("D7/0.0000 D8/2.5000"));
}

// One cell of the hostile sheet, written alike into an .xlsx and an .xls file.
struct HCell {
    // None is the default, so a default-built HCell is a blank. The two formula kinds carry their
    // stored result in text or number; DivByZero needs neither, since both writers give it a fixed
    // error value.
    enum Kind { None, Txt, Num, FormulaText, FormulaNum, DivByZero } kind = None;
    QString text{}; // (an error value's cell leaves it out)
    double number = 0;
};

// 17 significant digits are enough to get the same double back when the text is read, so the file
// holds exactly the figure of the test. NaN and the infinities are spelled out, since they have no
// digits to write.
QByteArray XlsxNumber(double v)
{
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    return QByteArray::number(v, 'g', 17);
}

// The rows (from row 1) and merged ranges (rows and columns from 0) as both files.
std::pair<QByteArray, QByteArray> HostileFiles(const QList<QList<HCell>>& rows,
                                               const std::vector<fixtures::XlsMerge>& merges)
{
    // Both files are built in the same pass over the rows, so a cell cannot be present in one and
    // absent from the other. The .xlsx grows as XML text and the .xls as a list of cells with row
    // and column from 0.
    fixtures::XlsxParts p;
    std::vector<fixtures::XlsCell> xls;
    for (int r = 0; r < rows.size(); ++r) {
        p.sheetData += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            const HCell& h = rows[r][c];
            // A blank is written to neither file. For a cell covered by a merged range this
            // matters: its value can then come only from the range's first cell.
            if (h.kind == HCell::None) continue;
            // The column is a single letter, so the rows must stay within columns A to Z. Row 1,
            // column 2 counted from 0 gives "C2".
            const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(r + 1);
            // The escaped form is for the XML only; the .xls cells take h.text unchanged.
            const QByteArray text = h.text.toHtmlEscaped().toUtf8();
            switch (h.kind) {
            case HCell::Txt:
                // An inline string keeps the text in the cell itself, so the workbook needs no
                // shared string table for it.
                p.sheetData += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
                xls.push_back({r, c, fixtures::XlsCell::Text, h.text});
                break;
            case HCell::Num:
                p.sheetData += "<c r=\"" + ref + "\"><v>" + XlsxNumber(h.number) + "</v></c>";
                xls.push_back({r, c, fixtures::XlsCell::Number, {}, h.number});
                break;
            case HCell::FormulaText:
                // The formula is a string literal with its result stored next to it, so a reader
                // can take the text without calculating anything.
                p.sheetData += "<c r=\"" + ref + "\" t=\"str\"><f>\"" + text + "\"</f><v>" + text + "</v></c>";
                xls.push_back({r, c, fixtures::XlsCell::FormulaText, h.text});
                break;
            case HCell::FormulaNum:
                // The formula 1+1 has nothing to do with the stored result on purpose of the
                // check: a row holding 8.8 must import 8.80, and a reader that calculated would
                // arrive at 2.
                p.sheetData += "<c r=\"" + ref + "\"><f>1+1</f><v>" + XlsxNumber(h.number) + "</v></c>";
                xls.push_back({r, c, fixtures::XlsCell::FormulaNumber, {}, h.number});
                break;
            case HCell::DivByZero:
                p.sheetData += "<c r=\"" + ref + "\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>";
                // 0x07 is the code the .xls format uses for #DIV/0!, so both files hold the same
                // error.
                xls.push_back({r, c, fixtures::XlsCell::Error, {}, 0x07});
                break;
            case HCell::None: break;
            }
        }
        p.sheetData += "</row>";
    }
    if (!merges.empty()) {
        p.afterSheetData = "<mergeCells>";
        // The ranges count from 0 and the reference from 1, so {11, 12, 1, 1} becomes B12:B13. As
        // with the cells, one letter per column limits this to A to Z.
        for (const auto& m : merges)
            p.afterSheetData += "<mergeCell ref=\"" + QByteArray(1, char('A' + m.col1)) + QByteArray::number(m.row1 + 1) +
                                ":" + QByteArray(1, char('A' + m.col2)) + QByteArray::number(m.row2 + 1) + "\"/>";
        p.afterSheetData += "</mergeCells>";
    }
    return {fixtures::makeXlsx(p), fixtures::makeXls(xls, QStringLiteral("Sheet1"), merges)};
}

// Hostile cells through the import's reading of a row, from an .xlsx and an .xls file alike: every
// figure is taken as the file holds it, or its row fails with the reason in the program's words,
// naming the row; nothing is stored as 0 or as a nearby figure with "成功".
TEST_F(GoodsImportTest, HostileCellsFromXlsxAndXlsImportExactlyOrFailTheirRow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto T = [](const QString& t) { return HCell{HCell::Txt, t}; };
    auto N = [](double v) { return HCell{HCell::Num, {}, v}; };
    const HCell none;
    // One character more than the 100 a name may have, in a character that takes three bytes in
    // UTF-8; the limit in the message counts characters.
    const QString name101(101, QChar(0x836F)); // 药 × 101
    // The log text is looked for inside the line, not compared with all of it, so an entry may
    // hold just the start of a reason.
    struct Row {
        QList<HCell> cells; // 药品编码, 药品名称, 零售价格, 库存数量
        QString log;        // the log line after "导入商品：<name>"
    };
    const QString invalid = QStringLiteral("不是有效的数值！");
    // Entry i stands in sheet row i + 2. A price in words such as 面议 imports as 0, whereas 1,5 and
    // 1e308 fail although they are text too. The 20-digit price is checked only up to the opening
    // bracket, which leaves open how its digits are quoted. Moving or adding an entry shifts the
    // row numbers in the texts and the merged ranges below.
    const std::vector<Row> rows{
        {{T("H1"), T("大价"), N(1e308), none}, QStringLiteral("失败，失败原因：第2行：零售价格[1e+308]") + invalid},
        {{T("H2"), T("二十位价"), N(12345678901234567890.0), none}, QStringLiteral("失败，失败原因：第3行：零售价格[")},
        {{T("H3"), T("面议价"), T("面议"), none}, QStringLiteral("成功")},
        {{T("H4"), T("公式价"), HCell{HCell::FormulaNum, {}, 8.8}, none}, QStringLiteral("成功")},
        {{T("H5"), T("非数数量"), none, N(nan)}, QStringLiteral("失败，失败原因：第6行：库存数量[#NUM!]") + invalid},
        {{T("H6"), T("无穷数量"), none, N(inf)}, QStringLiteral("失败，失败原因：第7行：库存数量[#NUM!]") + invalid},
        {{T("H7"), T("负无穷数量"), none, N(-inf)}, QStringLiteral("失败，失败原因：第8行：库存数量[#NUM!]") + invalid},
        {{HCell{HCell::FormulaText, QStringLiteral("H8")}, T("公式编码"), none, N(5)}, QStringLiteral("成功")},
        {{T("H9"), T(name101), none, none}, QStringLiteral("失败，失败原因：第10行：药品名称太长，最多100个字符！")},
        {{T("H10"), T("错误价"), HCell{HCell::DivByZero}, none},
         QStringLiteral("失败，失败原因：第11行：零售价格[#DIV/0!]") + invalid},
        {{T("H11"), T("合并名"), none, none}, QStringLiteral("成功")},
        {{T("H12"), none, none, none}, QStringLiteral("成功")}, // the name merged from the row above
        {{T("M1"), T("合并编码一"), none, none}, QStringLiteral("成功")},
        {{none, T("合并编码二"), none, none}, QStringLiteral("失败，失败原因：第15行：药品编码[M1]已经存在")},
        {{T("H13"), T("其后"), none, none}, QStringLiteral("成功")},
        {{T("H14"), T("逗号价"), T("1,5"), none}, QStringLiteral("失败，失败原因：第17行：零售价格[1,5]") + invalid},
        {{T("H15"), T("指数价"), T("1e308"), none}, QStringLiteral("失败，失败原因：第18行：零售价格[1e308]") + invalid},
    };
    QList<QList<HCell>> cells{{T("药品编码"), T("药品名称"), T("零售价格"), T("库存数量")}};
    for (const Row& r : rows)
        cells << r.cells;
    // The first range is B12:B13, so H12 in row 13 takes the name 合并名 of H11. The second is
    // A14:A15, so row 15 takes the code M1 from the row above and must fail as a duplicate instead
    // of ending the import as a row without a code.
    const std::vector<fixtures::XlsMerge> merges{{11, 12, 1, 1}, {13, 14, 0, 0}};
    const auto [xlsx, xls] = HostileFiles(cells, merges);
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓')"));

    QTemporaryDir dir;
    // Both files go through the same checks with the same expected texts, so a difference between
    // the two readers shows up under the name of the file in the trace.
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("hostile.xlsx"), xlsx}, std::pair{QStringLiteral("hostile.xls"), xls}}) {
        SCOPED_TRACE(name.toStdString());
        // The second file holds the same codes as the first. Without this clearing its good rows
        // would fail as codes that already exist.
        for (const char* table : {"StockChange", "Stock", "PartBasic"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        const QString path = dir.filePath(name);
        ASSERT_TRUE(fixtures::writeFile(path, bytes));
        Sheet sheet;
        QString error;
        ASSERT_TRUE(Sheet::Read(path, sheet, &error)) << error.toStdString();
        ExcelColumnMapping map(GoodsImport::FieldCaptions());
        map.LoadHeaders(sheet);
        const GoodsImport::Result r = GoodsImport::Run(sheet, map, QStringLiteral("总仓"));
        // One line per row after the opening line. The loop below indexes the log by row, so a
        // wrong count has to end the test here.
        ASSERT_EQ(r.log.size(), qsizetype(rows.size()) + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            // The trace shows the sheet row: entry 0 is row 2, below the headers.
            SCOPED_TRACE(i + 2);
            const QString line = r.log[qsizetype(i) + 1];
            EXPECT_TRUE(line.contains(rows[i].log)) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("ERROR"))) << "no server text reaches the operator";
        }
        // H3, H4, H8, H11, H12, M1 and H13 import; the other 10 of the 17 rows fail.
        EXPECT_EQ(r.imported, 7);
        EXPECT_EQ(r.failed, 10);
        // The codes sort as text, which puts H11 before H3. The list shows the merged name on both
        // H11 and H12, and M1 with the name of its own row, so the duplicate in row 15 changed
        // nothing.
        EXPECT_EQ(scalar(QStringLiteral("select string_agg(P_ID || '=' || P_Name || '/' || P_RetailPrice::numeric(10,2), ' ' "
                                        "order by P_ID) from PartBasic")).toString(),
                  QStringLiteral("H11=合并名/0.00 H12=合并名/0.00 H13=其后/0.00 H3=面议价/0.00 H4=公式价/8.80 "
                                 "H8=公式编码/0.00 M1=合并编码一/0.00"));
        // H8 is the only imported row with a quantity, so it is the only stock row. Its code came
        // from a formula's stored result.
        EXPECT_EQ(scalar(QStringLiteral("select P_ID || '/' || Part_SL::numeric(10,2) from Stock")).toString(),
                  QStringLiteral("H8/5.00"));
    }
}

// A name of 32,767 characters (the most a cell holds) fails its row with the program's message, not
// the server's.
TEST_F(GoodsImportTest, ALongNameFailsItsRowBeforeAnythingIsWritten)
{
    Sheet sheet;
    sheet.SetCell(1, 1, Txt(QStringLiteral("药品编码")));
    sheet.SetCell(1, 2, Txt(QStringLiteral("药品名称")));
    sheet.SetCell(2, 1, Txt(QStringLiteral("L1")));
    sheet.SetCell(2, 2, Txt(QString(32767, QLatin1Char('x'))));
    sheet.SetCell(3, 1, Txt(QStringLiteral("L2")));
    // Exactly 100 characters, the longest name that imports, so the two rows cover both sides of
    // the limit.
    sheet.SetCell(3, 2, Txt(QString(100, QLatin1Char('y'))));
    ExcelColumnMapping map(GoodsImport::FieldCaptions());
    map.LoadHeaders(sheet);
    // No quantity column is mapped here, and the import runs with an empty warehouse name.
    const GoodsImport::Result r = GoodsImport::Run(sheet, map, QString());
    ASSERT_EQ(r.log.size(), 3);
    // Only the end of the line is compared, since the name in front of it is cut short; the next
    // check bounds the whole line below 300 characters.
    EXPECT_TRUE(r.log[1].endsWith(QStringLiteral("失败，失败原因：第2行：药品名称太长，最多100个字符！"))) << r.log[1].toStdString();
    EXPECT_LT(r.log[1].size(), 300) << "the log quotes the name short";
    EXPECT_EQ(r.log[2], QStringLiteral("导入商品：") + QString(100, QLatin1Char('y')) + QStringLiteral("成功"));
}

// Rows past the last row the import reads (65535) are said in the log, not skipped without a word.
TEST_F(GoodsImportTest, RowsPastTheLastReadRowAreSaidInTheLog)
{
    Sheet sheet;
    sheet.SetCell(1, 1, Txt(QStringLiteral("药品编码")));
    // Codes the import refuses before any database work, so that the long sheet costs little.
    for (int r = 2; r <= ExcelColumnMapping::kMaxDataRow + 5; ++r)
        sheet.SetCell(r, 1, Txt(QStringLiteral("X\t%1").arg(r)));
    ExcelColumnMapping map(GoodsImport::FieldCaptions());
    map.LoadHeaders(sheet);
    const GoodsImport::Result r = GoodsImport::Run(sheet, map, QString());
    // Row 1 holds the headers, so the rows read are 2 to 65535, one fewer than the limit. The five
    // rows beyond it are not counted as failed.
    EXPECT_EQ(r.failed, ExcelColumnMapping::kMaxDataRow - 1);
    EXPECT_EQ(r.log.last(), QStringLiteral("第65536行起的5行没有导入：一次最多导入到第65535行，请把其余的行放到另一个文件中再导入。"));
}

// Takes one dialog through a failed load, a good load, a refused start without a warehouse and the
// import itself. The order matters, since each step relies on the state the one before it left in
// the dialog.
TEST_F(GoodsImportTest, TheDialogImportsWithAWarehouseAndTellsADamagedFile)
{
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓'),('2','门店')"));
    // The list is filled before the dialog is built; the second entry is the one chosen later by
    // index 1.
    UserWareList = {QStringLiteral("总仓"), QStringLiteral("门店")};
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("goods.csv"));
    const QString bad = dir.filePath(QStringLiteral("goods.xlsx"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("药品编码,药品名称,库存数量\nB1,阿莫西林,5\nB2,维C,\n").toUtf8());
        QFile b(bad);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write(QByteArray("PK\x03\x04 this is not a workbook", 30));
    }
    TF_M_Input_new d;
    d.show();
    {
        // The answer is queued before the call that brings up the message, and the script ends
        // with the block, so the next block counts its own messages from none.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        EXPECT_FALSE(d.LoadFile(bad));
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
        // The import button stays disabled after a failed load, so there is nothing to start from
        // a file that could not be read.
        EXPECT_FALSE(d.Button1->isEnabled());
    }
    // The same dialog must still take a good file after the failed one.
    ASSERT_TRUE(d.LoadFile(good));
    EXPECT_TRUE(d.ComboBox1->isVisible()); // the quantity is mapped
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        // The file has a quantity column but no warehouse is chosen yet. The click must bring the
        // question and stop before anything is written, which the count of 0 goods confirms.
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导入的药品有库存数量，请选择存放仓库！")});
        EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("true")), 0);
    }
    // Index 1 is 门店; the stock check below looks for that name, so a choice that did not reach the
    // import would show there.
    d.ComboBox1->setCurrentIndex(1);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // Page 1 holds the log; the dialog moves to it once the import has run.
    EXPECT_EQ(d.PageControl1->currentIndex(), 1);
    EXPECT_EQ(d.Memo1->toPlainText(), QStringLiteral("开始导入数据\n导入商品：阿莫西林成功\n导入商品：维C成功"));
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("W_Name='门店' and P_ID='B1' and Part_SL=5")), 1);
    // B2 has an empty quantity cell, so it gets no stock row even though a warehouse was chosen.
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("P_ID='B2'")), 0);

    // Unmapping the quantity hides the warehouse.
    TF_M_Input_new again;
    again.show();
    ASSERT_TRUE(again.LoadFile(good));
    auto* quantity = again.findChild<QComboBox*>(QStringLiteral("Mapping21"));
    quantity->setFocus();
    // Home moves the combo box to its first entry, the one for no column, through the keyboard as
    // an operator would. The mapping must then report column 0 for the quantity.
    QTest::keyClick(quantity, Qt::Key_Home);
    EXPECT_FALSE(again.ComboBox1->isVisible());
    EXPECT_EQ(again.Mapping().Column(GoodsImport::kQuantity), 0);
}

// The header 编码 is only part of the caption 药品编码 and must not be taken for it. The file still
// loads, and the missing mapping is reported when the import is started; the dialog then stays on
// its first page.
TEST_F(GoodsImportTest, TheCodeMustBeMapped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("编码,药品名称\nC1,甲\n").toUtf8());
    // Closing writes the buffered text to disk, so the dialog finds the complete file.
    f.close();
    TF_M_Input_new d;
    d.show();
    ASSERT_TRUE(d.LoadFile(file));
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选药品编码对应字段！")});
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
}

// Cells the import cannot read as they are meant, from an .xlsx and a .csv file: a formula whose
// result the file does not hold (in the quantity, the price or even the code), a quantity of 1E-5
// that would be booked as a lot of 0.0000, a name holding a line break (a quoted CR LF of a .csv),
// and a price of 99999999999999.99 that no price holds. Each fails its row naming the row and the
// field, quoting the figure as the cell holds it; nothing of a failed row is stored, and the rows
// around it import.
TEST_F(GoodsImportTest, CellsWithoutAReadableFigureOrWithAControlCharacterFailTheirRow)
{
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓')"));
    // These helpers write the cell XML by hand so that the test decides the exact characters: s an
    // inline text, v a figure just as spelled, f a formula without a stored result, which
    // HostileFiles has no kind for.
    auto s = [](const char* ref, const QString& text) -> QByteArray {
        return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is><t>" + text.toHtmlEscaped().toUtf8() + "</t></is></c>";
    };
    auto v = [](const char* ref, const char* value) -> QByteArray { return "<c r=\"" + QByteArray(ref) + "\"><v>" + value + "</v></c>"; };
    auto f = [](const char* ref) -> QByteArray { return "<c r=\"" + QByteArray(ref) + "\"><f>B1*2</f></c>"; };
    auto row = [](int r, const QByteArray& cells) -> QByteArray { return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>"; };
    fixtures::XlsxParts p;
    // Row 7 is the delicate one: its code is a formula without a result. Taken as an empty code it
    // would end the import, but it must fail as a row of its own, and row 8 after it must still
    // import.
    p.sheetData = row(1, s("A1", QStringLiteral("药品编码")) + s("B1", QStringLiteral("药品名称")) +
                             s("C1", QStringLiteral("零售价格")) + s("D1", QStringLiteral("库存数量"))) +
                  row(2, s("A2", QStringLiteral("X1")) + s("B2", QStringLiteral("公式数量")) + f("D2")) +
                  row(3, s("A3", QStringLiteral("X2")) + s("B3", QStringLiteral("微量")) + v("D3", "1E-5")) +
                  row(4, s("A4", QStringLiteral("X3")) + s("B4", QStringLiteral("大价")) + v("C4", "99999999999999.99")) +
                  row(5, s("A5", QStringLiteral("X4")) + s("B5", QStringLiteral("公式价")) + f("C5") + v("D5", "1")) +
                  row(6, s("A6", QStringLiteral("X5")) + s("B6", QStringLiteral("正常")) + v("C6", "12.5") + v("D6", "3")) +
                  row(7, f("A7") + s("B7", QStringLiteral("公式编码"))) +
                  row(8, s("A8", QStringLiteral("X7")) + s("B8", QStringLiteral("其后")) + v("D8", "0"));
    const QString invalid = QStringLiteral("不是有效的数值！");
    const QString noValue = QStringLiteral("是没有计算结果的公式，请在Excel中打开、计算并保存后再导入！");
    const QString failed = QStringLiteral("失败，失败原因：");
    // The quantity written as 1E-5 is quoted as 0.00001, because a number cell is shown by its
    // number text and not by the spelling in the file.
    const QStringList xlsxLog{
        QStringLiteral("导入商品：公式数量") + failed + QStringLiteral("第2行：库存数量") + noValue,
        QStringLiteral("导入商品：微量") + failed + QStringLiteral("第3行：库存数量[0.00001]") + invalid,
        QStringLiteral("导入商品：大价") + failed + QStringLiteral("第4行：零售价格[99999999999999.99]") + invalid,
        QStringLiteral("导入商品：公式价") + failed + QStringLiteral("第5行：零售价格") + noValue,
        QStringLiteral("导入商品：正常成功"),
        QStringLiteral("导入商品：公式编码") + failed + QStringLiteral("第7行：药品编码") + noValue,
        QStringLiteral("导入商品：其后成功"),
    };
    // The first name holds a quoted line break, so that record spans two lines of text but counts
    // as one row: C1 is row 2 and C2 is row 3.
    const QByteArray csv = QStringLiteral("药品编码,药品名称,零售价格,库存数量\r\n"
                                          "C1,\"感冒\r\n灵\",1,\r\n"
                                          "C2,微量,,1E-5\r\n"
                                          "C3,大价,99999999999999.99,\r\n"
                                          "C4,细量,2,0.00001\r\n"
                                          "C5,正常,3,2\r\n")
                               .toUtf8();
    // A .csv cell is quoted as it is spelled, so here 1E-5 stays 1E-5 and 0.00001 stays 0.00001.
    // The first entry contains the name's own line break, which is one more reason to compare the
    // joined text.
    const QStringList csvLog{
        QStringLiteral("导入商品：感冒\r\n灵") + failed +
            QStringLiteral("第2行：药品名称中不能有制表符、换行等控制字符或表情符号，请重新输入！"),
        QStringLiteral("导入商品：微量") + failed + QStringLiteral("第3行：库存数量[1E-5]") + invalid,
        QStringLiteral("导入商品：大价") + failed + QStringLiteral("第4行：零售价格[99999999999999.99]") + invalid,
        QStringLiteral("导入商品：细量") + failed + QStringLiteral("第5行：库存数量[0.00001]") + invalid,
        QStringLiteral("导入商品：正常成功"),
    };
    const struct {
        QString file;
        QByteArray bytes;
        QStringList log;
        QString stored; // code/quantity of every goods stored, with its opening stock
    } files[] = {
        {QStringLiteral("hostile.xlsx"), fixtures::makeXlsx(p), xlsxLog, QStringLiteral("X5/3.0000 X7/0.0000")},
        {QStringLiteral("hostile.csv"), csv, csvLog, QStringLiteral("C5/2.0000")},
    };
    QTemporaryDir dir;
    for (const auto& file : files) {
        SCOPED_TRACE(file.file.toStdString());
        // Clears what the previous file stored, so that the list of stored goods below belongs to
        // this file alone.
        for (const char* table : {"StockChange", "Stock", "PartBasic"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        const QString path = dir.filePath(file.file);
        ASSERT_TRUE(fixtures::writeFile(path, file.bytes));
        Sheet sheet;
        QString error;
        ASSERT_TRUE(Sheet::Read(path, sheet, &error)) << error.toStdString();
        ExcelColumnMapping map(GoodsImport::FieldCaptions());
        map.LoadHeaders(sheet);
        const GoodsImport::Result r = GoodsImport::Run(sheet, map, QStringLiteral("总仓"));
        EXPECT_EQ(r.log.mid(1).join(QLatin1Char('\n')).toStdString(), file.log.join(QLatin1Char('\n')).toStdString());
        // The left join keeps goods without a stock row and shows them with "-", so a row that
        // stored its goods but lost its stock would not match.
        EXPECT_EQ(scalar(QStringLiteral("select string_agg(p.P_ID || '/' || coalesce(s.Part_SL::text, '-'), ' ' order by p.P_ID)"
                                        " from PartBasic p left join Stock s on s.P_ID = p.P_ID"))
                      .toString()
                      .toStdString(),
                  file.stored.toStdString());
        // The entries are separated by one blank, so blanks plus 1 is the number of goods:
        // "X5/3.0000 X7/0.0000" gives 2 lots. X7 counts although its quantity is 0.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange")).toInt(), file.stored.count(QLatin1Char(' ')) + 1)
            << "a lot for each goods stored, none for a failed row";
    }
}

} // namespace

namespace {

// A .csv written with a byte order mark, in which every text field in turn holds a control character
// (a tab, a quoted line break, an escape) and the prices and the cost a figure below 0: each such row
// fails naming its row and its field, nothing of it is stored (a unit of "盒<TAB>" and a retail price
// of -5 were stored with "成功"), and the rows around it import.
TEST_F(GoodsImportTest, ControlCharactersInAnyTextAndFiguresBelowZeroFailTheirRow)
{
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓')"));
    // These captions and the figures below follow the three fixed columns in this order, and the
    // column numbers given to the line helper index the two lists put together.
    const QStringList texts{QStringLiteral("单位"), QStringLiteral("药品类型"), QStringLiteral("规格"), QStringLiteral("剂型"),
                            QStringLiteral("成本模式"), QStringLiteral("生产厂商"), QStringLiteral("备注"), QStringLiteral("通用名"),
                            QStringLiteral("批准文号")};
    const QStringList figures{QStringLiteral("零售价格"), QStringLiteral("批发价格1"), QStringLiteral("会员售价"),
                              QStringLiteral("成本均价")};
    // The three values take turns by t % 3: 单位 gets the tab, 药品类型 the line break, 规格 the escape,
    // 剂型 the tab again. The line break is in quotes because a bare one would end the row.
    const QStringList bad{QStringLiteral("甲\t乙"), QStringLiteral("\"甲\r\n乙\""), QStringLiteral("甲\x1b")};
    QStringList header{QStringLiteral("药品编码"), QStringLiteral("药品名称"), QStringLiteral("库存数量")};
    header << texts << figures;
    // The mark stands directly before the first header, 药品编码. If the reader left it in the text,
    // that header would no longer equal its caption.
    QString csv = QStringLiteral("\uFEFF") + header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    QStringList expected;
    int row = 1;
    // Appends one row with a code, a name made from it, a quantity of 1 and a single filled cell
    // among the texts and figures. Column 0 is the first text, texts.size() the first figure, and
    // -1 fills none. Since row goes up after the text is added, it names the sheet row just
    // written, so the expected message has to be built after the call.
    auto line = [&](const QString& code, int column, const QString& value) {
        QStringList cells{code, QStringLiteral("品") + code, QStringLiteral("1")};
        for (int i = 0; i < texts.size() + figures.size(); ++i)
            cells << (i == column ? value : QString());
        csv += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        ++row;
    };
    // A good row before and another after the bad ones, so that the log shows the import neither
    // stops at a bad row nor carries its values over.
    line(QStringLiteral("OK1"), -1, QString());
    expected << QStringLiteral("导入商品：品OK1成功");
    for (int t = 0; t < texts.size(); ++t) {
        const QString code = QStringLiteral("T%1").arg(t);
        line(code, t, bad[t % bad.size()]);
        expected << QStringLiteral("导入商品：品%1失败，失败原因：第%2行：%3中不能有制表符、换行等控制字符或表情符号，请重新输入！")
                        .arg(code)
                        .arg(row)
                        .arg(texts[t]);
    }
    for (int f = 0; f < figures.size(); ++f) {
        const QString code = QStringLiteral("F%1").arg(f);
        // The figures start behind the nine texts, so F1 fills column 9 + 1 = 10, which is 批发价格1.
        line(code, texts.size() + f, QStringLiteral("-5"));
        expected << QStringLiteral("导入商品：品%1失败，失败原因：第%2行：%3[-5]不是有效的数值！").arg(code).arg(row).arg(figures[f]);
    }
    // The first figure column is the retail price, so OK2 imports with 2.50 while OK1 left it
    // empty.
    line(QStringLiteral("OK2"), texts.size(), QStringLiteral("2.5"));
    expected << QStringLiteral("导入商品：品OK2成功");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.csv"));
    ASSERT_TRUE(fixtures::writeFile(path, csv.toUtf8()));
    Sheet sheet;
    QString error;
    ASSERT_TRUE(Sheet::Read(path, sheet, &error)) << error.toStdString();
    ExcelColumnMapping map(GoodsImport::FieldCaptions());
    map.LoadHeaders(sheet);
    // Each header must have found its column before the import runs. A field left unmapped would
    // not be read, and its bad value would then prove nothing.
    for (const QString& caption : header)
        ASSERT_GT(map.Column(GoodsImport::FieldCaptions().indexOf(caption)), 0) << caption.toStdString();
    const GoodsImport::Result r = GoodsImport::Run(sheet, map, QStringLiteral("总仓"));
    EXPECT_EQ(r.log.mid(1).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(P_ID || '/' || P_RetailPrice::numeric(10,2), ' ' order by P_ID) from PartBasic"))
                  .toString(),
              QStringLiteral("OK1/0.00 OK2/2.50"));
    // Each row has a quantity of 1, so a failed row that still booked stock would show up in this
    // list or as a third lot in the count below.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(P_ID, ' ' order by P_ID) from Stock")).toString(), QStringLiteral("OK1 OK2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange")).toInt(), 2);
}

} // namespace
