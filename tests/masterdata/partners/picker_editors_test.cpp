// The pickers open the party editors by name, behind the right that guards the party's list.

#include "appkit/WindowRegistry.h"
#include "appkit/partners/TF_SelectGhs.h"
#include "appkit/partners/TF_SelectKh.h"
#include "core/dm/TDM.h"
#include "masterdata/MasterdataWindows.h"
#include "tests/harness/ModalScript.h"
#include "tests/masterdata/partners/PartyFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

class PickerEditorsTest : public yytest::PartyFixture {
protected:
    void SetUp() override
    {
        PartyFixture::SetUp();
        Nav::WindowRegistry::Instance().Clear();
        Nav::RegisterPartnerWindows();
        CustomerInput def = Customer(QStringLiteral("00001"), QStringLiteral("默认客户甲"));
        def.isDefault = true;
        saveOk(def);
        saveOk(Customer(QStringLiteral("00002"), QStringLiteral("乙")));
        saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("华东医药")));
    }
    void TearDown() override
    {
        Nav::WindowRegistry::Instance().Clear();
        PartyFixture::TearDown();
    }
    static void show(QDialog& d)
    {
        d.show();
        QApplication::setActiveWindow(&d);
    }
    static QString chosen(const char* field) { return DM->ADOQuery1->FieldByName(QLatin1String(field)).AsString(); }
};

TEST_F(PickerEditorsTest, AddAndModifyRefusedWithoutTheRight)
{
    CurrentUserName = QStringLiteral("clerk");
    UserRights[1] = QStringLiteral("1111110011"); // 供货商设置 and 客户设置 denied
    TF_SelectKh kh;
    TF_SelectGhs ghs;
    struct Case {
        PartyPicker* picker;
        Qt::Key key;
    };
    for (const Case& c : {Case{&kh, Qt::Key_F5}, Case{&kh, Qt::Key_F6}, Case{&ghs, Qt::Key_F5}, Case{&ghs, Qt::Key_F6}}) {
        c.picker->SpeedButton6Click();
        show(*c.picker);
        yytest::ModalScript script;
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QTest::keyClick(c.picker->AdvEdit1, c.key);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Popedom")}) << "no editor after the refusal";
        c.picker->hide();
    }
}

TEST_F(PickerEditorsTest, AddedSupplierBecomesTheCurrentRow)
{
    TF_SelectGhs picker;
    picker.SpeedButton6Click();
    show(picker);
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_ProvideAdd"), [](QWidget* d) {
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isVisible());
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text(), QStringLiteral("00002"));
        d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))->setText(QStringLiteral("华北制药"));
        QApplication::setActiveWindow(d);
        QTest::keyClick(d, Qt::Key_F5); // saved and closed: continue-adding is off in a picker
    });
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F5);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(picker.RecordCount(), 2);
    EXPECT_EQ(chosen("Provide_id"), QStringLiteral("00002"));
    show(picker);
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F4);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(chosen("Provide_Name"), QStringLiteral("华北制药"));
}

TEST_F(PickerEditorsTest, DefaultCustomerModifiedFromThePickerStaysDefault)
{
    TF_SelectKh picker;
    picker.SpeedButton6Click();
    show(picker);
    ASSERT_EQ(chosen("C_ID"), QStringLiteral("00001"));
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_CustomerAdd"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改客户"));
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isChecked());
        d->findChild<QLineEdit*>(QStringLiteral("AdvEdit4"))->setText(QStringLiteral("0571-1234"));
        QApplication::setActiveWindow(d);
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F6);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(chosen("C_ID"), QStringLiteral("00001"));
    EXPECT_EQ(chosen("C_Tel"), QStringLiteral("0571-1234"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerBasic where mr=1 and C_ID='00001'")), 1);
}

} // namespace
