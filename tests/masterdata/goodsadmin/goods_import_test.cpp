// The goods import: mapping proposed from the headers, the rows a worksheet gives, the dialog.

#include "masterdata/goodsadmin/GoodsImport.h"
#include "masterdata/goodsadmin/TF_M_Input_new.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using GoodsImportTest = yytest::GoodsTest;

Sheet::Cell Txt(const QString& t) { return {Sheet::CellType::Text, t, 0}; }
Sheet::Cell Num(double v) { return {Sheet::CellType::Number, Sheet::NumberText(v), v}; }

// A sheet from rows of cells (row 1 the headers).
Sheet MakeSheet(const QList<QList<Sheet::Cell>>& rows)
{
    Sheet s;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].type != Sheet::CellType::Empty) s.SetCell(r + 1, c + 1, rows[r][c]);
    return s;
}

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
    exec(QStringLiteral("insert into Part_Class(ID,Father_Num,Child_Num,NoteName) values(50,'0','00000050','感冒药')"));
    const Sheet::Cell none;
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

    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.failed, 6);
    ASSERT_EQ(r.log.size(), 10);
    EXPECT_EQ(r.log[0], QStringLiteral("开始导入数据"));
    EXPECT_EQ(r.log[1], QStringLiteral("导入商品：感冒灵成功"));
    EXPECT_TRUE(r.log[3].startsWith(QStringLiteral("导入商品：重复药失败，失败原因："))) << r.log[3].toStdString();
    EXPECT_EQ(r.log[4], QStringLiteral("导入商品：数字编码成功"));
    // A quantity that is no number, or a negative one, fails its row as the opening stock entry
    // refuses it; so does a code or barcode holding control characters or emoji.
    const QString badCode = QStringLiteral("中不能有制表符、换行等控制字符或表情符号，请重新输入！");
    EXPECT_EQ(r.log[5], QStringLiteral("导入商品：文字数量失败，失败原因：库存数量[很多]不是有效的数值！"));
    EXPECT_EQ(r.log[6], QStringLiteral("导入商品：负数量失败，失败原因：期初数量不能为负数！"));
    EXPECT_EQ(r.log[7],
              QStringLiteral("导入商品：二十位数量失败，失败原因：库存数量[12345678901234567890]不是有效的数值！"));
    EXPECT_EQ(r.log[8], QStringLiteral("导入商品：粘贴的编码失败，失败原因：药品编码") + badCode);
    EXPECT_EQ(r.log[9], QStringLiteral("导入商品：表情条码失败，失败原因：条码") + badCode);

    struct Case {
        const char* what;
        QString sql;
        QVariant expected;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(scalar(c.sql).toString(), c.expected.toString()) << c.what;
}

TEST_F(GoodsImportTest, TheDialogImportsWithAWarehouseAndTellsADamagedFile)
{
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓'),('2','门店')"));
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
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        EXPECT_FALSE(d.LoadFile(bad));
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
        EXPECT_FALSE(d.Button1->isEnabled());
    }
    ASSERT_TRUE(d.LoadFile(good));
    EXPECT_TRUE(d.ComboBox1->isVisible()); // the quantity is mapped
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导入的药品有库存数量，请选择存放仓库！")});
        EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("true")), 0);
    }
    d.ComboBox1->setCurrentIndex(1);
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    EXPECT_EQ(d.PageControl1->currentIndex(), 1);
    EXPECT_EQ(d.Memo1->toPlainText(), QStringLiteral("开始导入数据\n导入商品：阿莫西林成功\n导入商品：维C成功"));
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("W_Name='门店' and P_ID='B1' and Part_SL=5")), 1);
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("P_ID='B2'")), 0);

    // Unmapping the quantity hides the warehouse.
    TF_M_Input_new again;
    again.show();
    ASSERT_TRUE(again.LoadFile(good));
    auto* quantity = again.findChild<QComboBox*>(QStringLiteral("Mapping21"));
    quantity->setFocus();
    QTest::keyClick(quantity, Qt::Key_Home);
    EXPECT_FALSE(again.ComboBox1->isVisible());
    EXPECT_EQ(again.Mapping().Column(GoodsImport::kQuantity), 0);
}

TEST_F(GoodsImportTest, TheCodeMustBeMapped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("编码,药品名称\nC1,甲\n").toUtf8());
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

} // namespace
