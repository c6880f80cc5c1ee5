// The customer import from a worksheet: one row at a time, with its log.

#include "masterdata/partners/CustomerImport.h"
#include "tests/masterdata/partners/PartyFixture.h"

namespace {

using CustomerImportTest = yytest::PartyFixture;

// Imports customers from a worksheet built in memory and checks the log, the totals and the stored
// rows. Put fills the sheet, counting columns from 1 and leaving out empty texts, so those cells
// are never set. The mapping then ties columns to field captions and must be complete before Run,
// which reads the rows through it.
void Put(Sheet& sheet, int row, const QStringList& texts)
{
    for (int col = 1; col <= texts.size(); ++col) {
        if (texts[col - 1].isEmpty()) continue;
        Sheet::Cell cell;
        cell.type = Sheet::CellType::Text;
        cell.text = texts[col - 1];
        sheet.SetCell(row, col, cell);
    }
}

TEST_F(CustomerImportTest, RowsWithTheirLogAndTotals)
{
    exec(QStringLiteral(
        "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','医院')"));
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name) values('C9','已有')"));
    Sheet sheet;
    // The headers are in another order than the fields; "期初" is no field caption.
    Put(sheet, 1, {"名称", "客户编号", "客户类型", "期初金额", "联系电话"});
    // The blanks around the code are cut off: the customer is stored as C1.
    Put(sheet, 2, {"仁和医院", " C1 ", "医院", "100", "555"});
    // The type 诊所 does not exist, so the customer gets type 00000001. "abc" is no amount: the
    // balance is 0 and no opening record is made. The row still counts as imported.
    Put(sheet, 3, {"无名诊所", "C2", "诊所", "abc", ""});
    Put(sheet, 4, {"欠款药房", "C3", "", "-50", ""});
    Put(sheet, 5, {"重复", "C9", "医院", "0", ""});
    Put(sheet, 6, {"零头", "C4", "", "0", ""});
    // A code of blanks ends the reading, so the row after it with C5 is never reached.
    Put(sheet, 7, {"空编号后", "  ", "", "", ""});
    Put(sheet, 8, {"不再读", "C5", "", "", ""});

    ExcelColumnMapping map(CustomerImport::FieldCaptions());
    map.LoadHeaders(sheet);
    EXPECT_EQ(map.Column(QStringLiteral("客户编号")), 2);
    EXPECT_EQ(map.Column(QStringLiteral("客户名称")), 0);
    // The header 名称 differs from the caption 客户名称, so loading left this field at column 0, not
    // mapped, and it is chosen by hand.
    ASSERT_TRUE(map.SetColumnByHeader(map.FieldIndex(QStringLiteral("客户名称")), QStringLiteral("名称")));

    QStringList streamed;
    const CustomerImport::Result r =
        CustomerImport::Run(sheet, map, [&](const QString& line) { streamed.append(line); });
    EXPECT_EQ(r.imported, 4);
    EXPECT_EQ(r.failed, 1);
    // The opening line, one line for each of the five rows read and the closing totals make seven.
    ASSERT_EQ(r.log.size(), 7);
    EXPECT_EQ(r.log, streamed);
    EXPECT_EQ(r.log[0], QStringLiteral("开始导入数据"));
    EXPECT_EQ(r.log[1], QStringLiteral("导入客户：仁和医院成功"));
    EXPECT_EQ(r.log[2], QStringLiteral("导入客户：无名诊所成功"));
    EXPECT_TRUE(r.log[4].startsWith(QStringLiteral("导入客户：重复失败，失败原因："))) << r.log[4].toStdString();
    EXPECT_EQ(r.log[6], QStringLiteral("导入客户完成；导入成功4个，导入失败1个"));
    // string_agg would join several entries with a bar, so this also proves that the import writes
    // a single entry.
    EXPECT_EQ(text(QStringLiteral("select string_agg(Content, '|') from UseLog")),
              QStringLiteral("导入客户；导入成功4个，导入失败1个"));

    auto rows = open(QStringLiteral("select * from CustomerBasic order by C_ID"));
    struct Row {
        const char* code;
        const char* type;
        const char* balance;
        bool opening;
    };
    const Row expected[] = {{"C1", "00000002", "100", true},
                            {"C2", "00000001", "0", false},
                            {"C3", "00000001", "-50", true},
                            {"C4", "00000001", "0", true}};
    for (const Row& e : expected) {
        SCOPED_TRACE(e.code);
        ASSERT_TRUE(rows->Locate(QStringLiteral("C_ID"), QString::fromLatin1(e.code)));
        EXPECT_EQ(rows->FieldByName("C_Type").AsString(), QString::fromLatin1(e.type));
        EXPECT_EQ(rows->FieldByName("C_Money").AsCurrency(), Currency::FromString(QString::fromLatin1(e.balance)));
        EXPECT_EQ(rows->FieldByName("Customer_Qcje").AsCurrency(),
                  Currency::FromString(QString::fromLatin1(e.balance)));
        EXPECT_EQ(rows->FieldByName("xszk").AsCurrency(), Currency::FromInt(1));
        // An amount of zero makes an opening record too, as for C4; an unreadable one does not, as
        // for C2.
        EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where C_id=:v0 and bz='期初建账(导入)'"),
                        {QString::fromLatin1(e.code)}),
                  e.opening ? 1 : 0);
    }
    EXPECT_EQ(rows->RecordCount(), 5); // C9 stays as it was, C5 is past the empty code
    EXPECT_EQ(text(QStringLiteral("select C_Name from CustomerBasic where C_ID='C9'")), QStringLiteral("已有"));
    EXPECT_EQ(text(QStringLiteral("select C_Tel from CustomerBasic where C_ID='C1'")), QStringLiteral("555"));
    // A negative amount is stored as the editor stores it.
    EXPECT_EQ(money(QStringLiteral("select YS_je from PJ_CK where C_id='C3'")), Currency());
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where C_id='C3'")), Currency::FromInt(50));
    // C1, C3 and C4 have opening records, each with an id of its own.
    EXPECT_EQ(count(QStringLiteral("select count(distinct id) from PJ_CK")), 3);
}

} // namespace
