// The member import: one sheet whose rows show each rule, against the database.

#include "members/MemberImport.h"
#include "tests/members/MemberFixture.h"

using namespace yytest;

namespace {

// Builds a sheet in memory, maps its header row to the import's fields, runs the import against
// the test database, and compares the log line by line with the rows written. Row 1 holds the
// headers and data starts at row 2, so the row numbers in the expected messages are sheet rows.
// The headers have to be loaded into the mapping before the run, because the import finds its
// columns through it.
class MemberImportTest : public MemberFixture {
protected:
    static Sheet::Cell Text(const char* t) { return {Sheet::CellType::Text, QString::fromUtf8(t), 0}; }
    // Carries both the shown text and the value, whereas the text and date helpers leave the value
    // at 0 and put everything in the text.
    static Sheet::Cell Number(double v) { return {Sheet::CellType::Number, Sheet::NumberText(v), v}; }
    static Sheet::Cell Date(const char* t) { return {Sheet::CellType::Date, QString::fromUtf8(t), 0}; }

    // Columns count from 1, hence c + 1. Empty cells are skipped, so they stay unset in the sheet
    // just as in a real one with gaps.
    void row(int r, const QList<Sheet::Cell>& cells)
    {
        for (int c = 0; c < cells.size(); ++c)
            if (cells[c].type != Sheet::CellType::Empty) sheet.SetCell(r, c + 1, cells[c]);
    }
    Sheet sheet;
};

} // namespace

TEST_F(MemberImportTest, RowsImportOneByOneUpToTheFirstEmptyNumber)
{
    // This member takes number 00009 beforehand, so that row 5 runs into a duplicate.
    saveOk(Member("00009", QStringLiteral("老会员")));
    const Sheet::Cell none;
    row(1, {Text("会员编号"), Text("会员姓名"), Text("会员类型"), Text("会员积分"), Text("卡内金额"), Text("累计消费"),
            Text("加入日期"), Text("会员生日"), Text("电话")});
    // The complete row: its number has spaces around it that the import trims, and its birthday
    // keeps only month and day, 03-15.
    row(2, {Text(" 00001 "), Text("张三"), Text("金卡会员"), Number(10), Number(100), Number(50),
            Date("2024-01-02"), Date("1980-03-15"), Text("13800000000")});
    // The lenient cases: a numeric cell becomes number "2", the text "12" counts as points, "abc"
    // ends as 0.00, the slashed date is understood, "三月" leaves the birthday empty, and a missing
    // type becomes 普通会员.
    row(3, {Number(2), Text("李四"), none, Text("12"), Text("abc"), none, Text("2024/1/3"), Text("三月"), none});
    row(4, {Text("00003"), Text("王五"), Text("钻石会员"), Number(1), none, none, none, none, none});
    row(5, {Text("00009"), Text("重号"), none, none, none, none, none, none, none});
    row(6, {Text("00004"), Text("赵六"), none, Number(1.5), none, none, none, none, none});
    row(7, {Text("M1\t张三\nM2"), Text("粘贴的编号"), none, none, none, none, none, none, none});
    // Row 8 is never filled, so the import ends there. This row appears neither in the log nor in
    // the counts: 2 imported and 4 failed make the six rows 2 to 7.
    row(9, {Text("00005"), Text("在空行之后"), none, none, none, none, none, none, none});

    ExcelColumnMapping map(MemberImport::FieldCaptions());
    map.LoadHeaders(sheet);
    EXPECT_EQ(map.Column(QStringLiteral("会员编号")), 1);
    EXPECT_EQ(map.Column(QStringLiteral("会员生日")), 8);
    EXPECT_EQ(map.Column(QStringLiteral("联系电话")), 0); // "电话" is not the field's caption
    // Taken before the run, to show later that imported card money does not move the cash account.
    const Currency cash = balance(QStringLiteral("现金"));

    QStringList streamed;
    const MemberImport::Result r = MemberImport::Run(sheet, map, [&](const QString& l) { streamed << l; });
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.failed, 4);
    // The callback receives the same lines in the same order as the returned log.
    EXPECT_EQ(streamed, r.log);
    // One opening line, six rows and one summary make eight.
    ASSERT_EQ(r.log.size(), 8);
    EXPECT_EQ(r.log[0], "开始导入数据");
    EXPECT_EQ(r.log[1], "导入会员：张三成功");
    EXPECT_EQ(r.log[2], "导入会员：李四成功");
    EXPECT_EQ(r.log[3], "导入会员：王五失败，失败原因：第4行：会员类型“钻石会员”不存在");
    EXPECT_EQ(r.log[4], "导入会员：重号失败，失败原因：第5行：该会员编号已经存在");
    EXPECT_EQ(r.log[5], "导入会员：赵六失败，失败原因：第6行：会员积分必须是整数");
    EXPECT_EQ(r.log[6], "导入会员：粘贴的编号失败，失败原因：第7行：会员编号中不能有制表符、换行等控制字符或表情符号，请重新输入！");
    EXPECT_EQ(r.log[7], "导入会员完成；导入成功2个，导入失败4个");
    EXPECT_EQ(text("select Content from UseLog"), "导入会员；导入成功2个，导入失败4个");

    // The phone is empty for both members even though row 2 holds one, because the header "电话" was
    // not matched to a field.
    EXPECT_EQ(text("select string_agg(M_ID || '/' || M_Name || '/' || M_NameShort || '/' || M_Type || '/' ||"
                   " M_Integral::int || '/' || M_Money::numeric(10,2) || '/' || M_Consume::numeric(10,2) || '/' ||"
                   " Add_RQ || '/' || M_Birthday || '/' || M_Tel || '/' || M_State || '/' || M_Pass, ' | '"
                   " order by M_ID) from Member where M_ID <> '00009'"),
              "00001/张三/ZS/金卡会员/10/100.00/50.00/2024-01-02/03-15//0/ | "
              "2/李四/LS/普通会员/12/0.00/0.00/2024-01-03///0/");
    // The opening stored value came in before today: a deposit row without an account.
    EXPECT_EQ(text("select string_agg(M_ID || '/' || M_M_Money::numeric(10,2) || '/' || M_Yh_Money::numeric(10,2) ||"
                   " '/' || coalesce(Settlement, '-') || '/' || dqje::numeric(10,2) || '/' || M_M_bz, ',') from M_Money"),
              "00001/100.00/0.00/-/0.00/导入会员时交费");
    EXPECT_EQ(balance(QStringLiteral("现金")), cash);
    EXPECT_EQ(count("select count(*) from Settlement_Balance where Settlement is null or Settlement = ''"), 0);
    EXPECT_EQ(text("select string_agg(M_id || ':' || Integral::int || ':' || Integral_bz, ',' order by M_id)"
                   " from M_Integral"),
              "00001:10:导入会员时增加积分,2:12:导入会员时增加积分");
}

// Figures and dates a file holds but no field can take fail their row with the reason, naming the row:
// never a member with 0.00 or a nearby day and "成功".
TEST_F(MemberImportTest, FiguresAndDatesNoFieldHoldsFailTheirRow)
{
    const Sheet::Cell none;
    // Error cells carry only their display text. The import has to quote that text in the reason
    // and not fall back on the value 0.
    const Sheet::Cell noDay{Sheet::CellType::Error, QStringLiteral("########"), 0};
    const Sheet::Cell noNumber{Sheet::CellType::Error, QStringLiteral("#NUM!"), 0};
    row(1, {Text("会员编号"), Text("会员姓名"), Text("会员积分"), Text("卡内金额"), Text("累计消费"), Text("加入日期")});
    // A valid double, but far beyond what the money field takes; the twenty digits in the next row
    // test the same limit from a text cell.
    row(2, {Text("H1"), Text("大额"), none, Number(1e308), none, none});
    row(3, {Text("H2"), Text("二十位"), none, none, Text("12345678901234567890"), none});
    row(4, {Text("H3"), Text("非数积分"), noNumber, none, none, none});
    row(5, {Text("H4"), Text("无日"), none, none, none, noDay});
    // The control row: a decimal given as text and a date in the year 3000 are both accepted, so
    // the limits do not refuse too much.
    row(6, {Text("H5"), Text("正常"), Number(3), Text("12.5"), none, Date("3000-01-01")});
    ExcelColumnMapping map(MemberImport::FieldCaptions());
    map.LoadHeaders(sheet);
    // Runs without a callback, which is optional; the returned log is complete all the same.
    const MemberImport::Result r = MemberImport::Run(sheet, map);
    ASSERT_EQ(r.log.size(), 7);
    EXPECT_EQ(r.log[1], "导入会员：大额失败，失败原因：第2行：卡内金额[1e+308]不是有效的数值！");
    EXPECT_EQ(r.log[2], "导入会员：二十位失败，失败原因：第3行：累计消费[12345678901234567890]不是有效的数值！");
    EXPECT_EQ(r.log[3], "导入会员：非数积分失败，失败原因：第4行：会员积分[#NUM!]不是有效的数值！");
    EXPECT_EQ(r.log[4], "导入会员：无日失败，失败原因：第5行：加入日期[########]不是有效的日期！");
    EXPECT_EQ(r.log[5], "导入会员：正常成功");
    // The query covers the whole table, so a single entry proves that the four failed rows left no
    // member behind.
    EXPECT_EQ(text("select string_agg(M_ID || '/' || M_Integral::int || '/' || M_Money::numeric(10,2) || '/' || Add_RQ, ',')"
                   " from Member"),
              "H5/3/12.50/3000-01-01");
}
