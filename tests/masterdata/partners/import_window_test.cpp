// The customer import window: the file, the proposed mapping, the import and its log.

#include "masterdata/partners/TF_InputCustomer.h"
#include "tests/masterdata/partners/PartyFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ImportWindowTest = yytest::PartyFixture;

// Takes the customer import window from a CSV file through the column mapping to stored customers
// and a log, and checks that an unreadable file leaves nothing to import. The import button works
// only after LoadFile succeeds, and the import is refused until a column is mapped to the customer
// code.
TEST_F(ImportWindowTest, MapsTheHeadersAndImportsWithALog)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("customers.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The second row has "x" for an amount and the third has no code. The log below counts two
        // successes and no failures, so the bad amount does not stop K2 and the row without a code
        // is left out uncounted.
        f.write(QStringLiteral("编号,客户名称,期初金额\nK1,甲药店,20\nK2,乙诊所,x\n,空,\n").toUtf8());
    }
    TF_InputCustomer d;
    d.show();
    auto* importButton = d.findChild<QPushButton*>(QStringLiteral("Button1"));
    EXPECT_FALSE(importButton->isEnabled());
    ASSERT_TRUE(d.LoadFile(file));
    // Columns count from 1 and 0 means unmapped: "客户名称" matches the second header exactly, while
    // "编号" is not taken for "客户编号".
    EXPECT_EQ(d.Mapping().Column(QStringLiteral("客户名称")), 2);
    EXPECT_EQ(d.Mapping().Column(QStringLiteral("客户编号")), 0);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(importButton, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选客户编号对应字段！")});
    }
    // The operator maps "编号" to the code in the row's drop-down.
    auto* codeBox = d.findChild<QComboBox*>(QStringLiteral("Mapping0"));
    ASSERT_EQ(codeBox->itemText(1), QStringLiteral("编号"));
    codeBox->setFocus();
    // One step down moves the box from its first item to item 1, the file's first column, so the
    // mapping changes from 0 to 1.
    QTest::keyClick(codeBox, Qt::Key_Down);
    EXPECT_EQ(d.Mapping().Column(QStringLiteral("客户编号")), 1);

    QTest::mouseClick(importButton, Qt::LeftButton);
    EXPECT_EQ(d.findChild<QStackedWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 1);
    EXPECT_EQ(d.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
              QStringLiteral(
                  "开始导入数据\n导入客户：甲药店成功\n导入客户：乙诊所成功\n导入客户完成；导入成功2个，导入失败0个"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerBasic")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where C_id='K1' and YS_je=20")), 1);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ImportWindowTest, AFileThatCannotBeReadIsTold)
{
    TF_InputCustomer d;
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(d.LoadFile(QStringLiteral("/nonexistent/x.xlsx")));
    ASSERT_EQ(boxes.texts().size(), 1);
    // Only the start is compared, because the rest is the error text of whatever failed to open
    // the file.
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
    EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("Button1"))->isEnabled());
}

} // namespace
