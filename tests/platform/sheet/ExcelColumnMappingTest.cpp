// The import pattern: headers of row 1, the proposed mapping, the operator's corrections,
// data rows up to the first empty key cell.

#include "platform/sheet/ExcelColumnMapping.h"

#include <gtest/gtest.h>

namespace {

const QStringList kGoodsFields{QStringLiteral("药品编码"), QStringLiteral("药品名称"), QStringLiteral("单位"),
                               QStringLiteral("零售价格"), QStringLiteral("库存数量")};

Sheet csv(const char* text)
{
    Sheet s;
    EXPECT_TRUE(Sheet::ParseCsv(QByteArray(text), s));
    return s;
}

} // namespace

TEST(ExcelColumnMapping, HeadersEqualToCaptionsAreMappedWithoutHelp)
{
    const Sheet sheet = csv("药品名称,药品编码,规格,零售价格,药品编码\n"
                            "阿莫西林,A001,10粒,12.5,dup\n"
                            "维生素C,A002,100片,面议,\n"
                            "板蓝根,  ,,3,\n"
                            "后面的行,A004,,1,\n");
    ExcelColumnMapping map(kGoodsFields);
    map.LoadHeaders(sheet);
    EXPECT_EQ(map.Headers(),
              (QStringList{QStringLiteral("无"), QStringLiteral("药品名称"), QStringLiteral("药品编码"),
                           QStringLiteral("规格"), QStringLiteral("零售价格"), QStringLiteral("药品编码")}));
    EXPECT_EQ(map.Column(QStringLiteral("药品编码")), 2); // the first of two equal headers
    EXPECT_EQ(map.Column(QStringLiteral("药品名称")), 1);
    EXPECT_EQ(map.Column(QStringLiteral("零售价格")), 4);
    EXPECT_FALSE(map.IsMapped(QStringLiteral("单位")));
    EXPECT_EQ(map.HeaderOf(2), QStringLiteral("无"));

    // Rows 2.. until the key cell is empty after trimming; later rows are not read.
    EXPECT_EQ(map.LastDataRow(sheet, QStringLiteral("药品编码")), 3);
    EXPECT_EQ(map.Text(sheet, 2, QStringLiteral("药品名称")), QStringLiteral("阿莫西林"));
    EXPECT_EQ(map.Money(sheet, 2, QStringLiteral("零售价格")), Currency::FromUnits(125000));
    EXPECT_FALSE(map.Money(sheet, 3, QStringLiteral("零售价格")).has_value()); // 面议: not a number
    EXPECT_FALSE(map.Number(sheet, 2, QStringLiteral("单位")).has_value());    // unmapped
    EXPECT_EQ(map.Text(sheet, 2, QStringLiteral("单位")), QString());
}

TEST(ExcelColumnMapping, TheOperatorCorrectsTheMapping)
{
    ExcelColumnMapping map(kGoodsFields);
    map.SetHeaders({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("库存")});
    EXPECT_FALSE(map.IsMapped(QStringLiteral("药品编码")));
    EXPECT_TRUE(map.SetColumnByHeader(map.FieldIndex(QStringLiteral("药品编码")), QStringLiteral("编码")));
    EXPECT_TRUE(map.SetColumn(QStringLiteral("库存数量"), 3));
    EXPECT_EQ(map.HeaderOf(4), QStringLiteral("库存"));
    EXPECT_TRUE(map.SetColumnByHeader(4, QStringLiteral("无")));
    EXPECT_FALSE(map.IsMapped(QStringLiteral("库存数量")));
    // Columns beyond the header list, unknown headers and unknown fields are refused.
    EXPECT_FALSE(map.SetColumn(QStringLiteral("单位"), 4));
    EXPECT_FALSE(map.SetColumn(QStringLiteral("单位"), -1));
    EXPECT_FALSE(map.SetColumnByHeader(2, QStringLiteral("不存在")));
    EXPECT_FALSE(map.SetColumn(QStringLiteral("不是字段"), 1));
    EXPECT_EQ(map.Column(QStringLiteral("不是字段")), 0);
    map.ClearMapping();
    EXPECT_FALSE(map.IsMapped(QStringLiteral("药品编码")));
}

TEST(ExcelColumnMapping, HeaderListStopsAtTheFirstEmptyCellAndAtFifty)
{
    QByteArray wide;
    for (int i = 1; i <= 60; ++i)
        wide += "h" + QByteArray::number(i) + (i < 60 ? "," : "\n");
    EXPECT_EQ(ExcelColumnMapping::HeaderList(csv(wide.constData())).size(), 51); // "无" and 50 headers
    EXPECT_EQ(ExcelColumnMapping::HeaderList(csv("a,b,,d\n")), (QStringList{QStringLiteral("无"), "a", "b"}));
    EXPECT_EQ(ExcelColumnMapping::HeaderList(csv("\nx\n")), QStringList{QStringLiteral("无")});
    // Numbers in the header row are headers too.
    Sheet s;
    s.SetCell(1, 1, {Sheet::CellType::Number, QStringLiteral("2024"), 2024});
    EXPECT_EQ(ExcelColumnMapping::HeaderList(s), (QStringList{QStringLiteral("无"), QStringLiteral("2024")}));

    ExcelColumnMapping map(kGoodsFields);
    map.LoadHeaders(csv("药品编码\n"));
    EXPECT_EQ(map.LastDataRow(csv("药品编码\n"), QStringLiteral("药品编码")), 1); // no data rows
    EXPECT_EQ(map.LastDataRow(csv("药品编码\nA\n"), QStringLiteral("单位")), 1);  // key not mapped
}
