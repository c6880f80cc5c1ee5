// The sale window driven as the operator drives it: the default customer with its price kind,
// discount and balance; barcode lines through the line dialog; the whole-sheet discount (edit and
// menu, behind the price right); the prepayment deduction; the save prompt with and without the
// right to post; a posting that prints straight to the printer and texts the customer, which a
// failing print or gateway cannot undo; a refused posting that keeps the sheet; an order taken over.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/dialogs/TF_bdzk.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/sms/SmsGateway.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/sale/TF_S_XS.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/FakeSmsGateway.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/GridTyping.h"
#include "tests/harness/PriceButton.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::clickRadio;

using yytest::M;

// Records the prints; the sheet print fails as a missing template or a printer error would.
class FailingPrints : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::Failed; }
    PrintResult PrintSheet(const SheetPrint& sheet, QWidget*) override
    {
        reports << sheet.report;
        modes << sheet.mode;
        values = sheet.values;
        rows = sheet.rows ? sheet.rows->RawRowCount() : -1;
        return PrintResult::Failed;
    }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Failed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Failed; }
    QStringList reports;
    QList<PrintMode> modes;
    QVariantMap values;
    int rows = 0;
};

class Sale : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        // N1 plain goods (100 in stock at 5), B1 batch goods with the lot P1 of 10.
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                            " Kc_SP, P_StopUse, P_Tm, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3,"
                            " P_Costing, tc, Tc_Money) values"
                            " ('N1', '感冒灵', '盒', '10袋', '某厂', 0, 0, 0, 0, '6901', 12, 10, 9, 8, '加权平均法', 0, 0),"
                            " ('B1', '阿莫西林', '盒', '24粒', '某厂', 1, 730, 0, 0, '6902', 20, 18, 17, 16, '加权平均法', 0, 0)"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 100, 5), ('总仓', 'B1', 10, 8)"));
        m_lot = scalar(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph, Useful_Life)"
                                      " values ('RK-1', 2, 'B1', '总仓', 8, 8, 10, 10, 10, 'P1', '2028-01-01') returning Auto_ID"))
                    .toInt();
        exec(QStringLiteral("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('0', 'KT9', '批发客户')"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_BZ, C_Stop, C_Money,"
                            " mr, mrsj, xszk, C_Personnel_Name, C_Type) values"
                            " ('K01', '老主顾', '张三', '13800000000', '某路1号', '老客户', 0, 20, 1, 0, 0.95, '李四', 'KT9'),"
                            " ('K02', '预付百元', '', '', '', '', 0, -100, 0, 1, 1, '', 'nope'),"
                            " ('K03', '预付五十', '', '', '', '', 0, -50, 0, 0, 1, '', null)"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values"
                            " ('01', '王五', 0), ('02', '李四', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
    }
    void TearDown() override
    {
        SetPrintDispatch(nullptr);
        SetSmsGateway(nullptr);
        SessionTest::TearDown();
    }
    std::unique_ptr<TF_S_XS> window()
    {
        return yytest::showWindow<TF_S_XS>([](auto& w) { w.AdvEdit16->setFocus(); });
    }
    static void scan(TF_S_XS& w, const QString& code)
    {
        yytest::keyToFocus(Qt::Key_F2, &w);
        yytest::typeText(w.AdvEdit16, code);
        QTest::keyClick(w.AdvEdit16, Qt::Key_Return);
    }
    // Scans N1 with that quantity (the dialog's defaults otherwise).
    void scanN1(TF_S_XS& w, const char* qty)
    {
        m_modal.on(QStringLiteral("F_Temp_Sl_1"), [qty](QWidget* d) {
            yytest::retype(static_cast<TF_Temp_Sl_1*>(d)->QuantityEdit, QString::fromLatin1(qty));
            QTest::keyClick(d, Qt::Key_F5);
        });
        scan(w, QStringLiteral("6901"));
    }
    static void header(TF_S_XS& w)
    {
        w.AdvComboBox1->setCurrentIndex(0);
        w.AdvComboBox2->setCurrentIndex(0);
        w.AdvComboBox3->setCurrentIndex(0);
    }
    // F5 and "直接保存" in the prompt.
    void post(TF_S_XS& w)
    {
        m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            clickRadio(hint->RadioButton2);
            yytest::press(hint, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F5, &w);
    }
    QList<Currency> rates(const QString& sheet)
    {
        QList<Currency> out;
        auto q = open(QStringLiteral("select dzl from T_Table where id = :v0 order by Auto_ID"), {sheet});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("dzl").AsCurrency();
        return out;
    }
    QString setting(const QString& section, const QString& key)
    {
        return IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))).ReadString(section, key);
    }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript m_modal;
    int m_lot = 0;

};

TEST_F(Sale, OpensWithTheDefaultCustomerItsDiscountAndBalance)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("药品销售"));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_S_XS"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));
    EXPECT_EQ(w->AdvEdit1->text(), QStringLiteral("老主顾"));
    EXPECT_EQ(w->AdvEdit2->text(), QStringLiteral("13800000000"));
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEdit15")->text(), QStringLiteral("某路1号"));
    EXPECT_EQ(w->CustomerAddress, QStringLiteral("某路1号"));
    // Contact, phone and address show the customer's card: typing there changes nothing.
    for (QLineEdit* e : {w->AdvEdit3, w->AdvEdit2, yytest::child<QLineEdit>(w.get(), "AdvEdit15")}) {
        const QString before = e->text();
        e->setFocus();
        yytest::typeText(e, QStringLiteral("9"));
        EXPECT_EQ(e->text(), before) << e->objectName().toStdString();
    }
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("客户欠款："));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w->Discount, M("0.95"));
    EXPECT_EQ(w->AdvEdit19->text(), QStringLiteral("0.950"));
    EXPECT_EQ(w->AdvComboBox2->currentText(), QStringLiteral("李四")) << "the customer's salesman";
    EXPECT_FALSE(w->CheckBox3->isEnabled());
    EXPECT_EQ(w->AdvEdit6->text(),
              QStringLiteral("CK") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-0001"));
    EXPECT_FALSE(w->CheckBox5->isChecked());
    EXPECT_FALSE(w->DateTimePicker1->isEnabled());
    EXPECT_EQ(w->DateTimePicker1->date(), QDate::currentDate().addMonths(1));
    EXPECT_TRUE(w->CheckBox2->isChecked());

    // The details panel: the customer type's name, remark and salesman; the accounts wait for their window.
    EXPECT_FALSE(w->RzGroupBox6->isVisible());
    w->CustomerMenu->findChild<QAction*>(QStringLiteral("N_Details"))->trigger();
    EXPECT_TRUE(w->RzGroupBox6->isVisible());
    EXPECT_EQ(w->AdvEdit17->text(), QStringLiteral("老客户"));
    EXPECT_EQ(w->AdvEdit18->text(), QStringLiteral("李四"));
    EXPECT_EQ(yytest::child<QLineEdit>(w.get(), "AdvEdit14")->text(), QStringLiteral("批发客户"));
    QAction* accounts = w->CustomerMenu->findChild<QAction*>(QStringLiteral("N_Accounts"));
    EXPECT_TRUE(accounts->isEnabled());
    // "客户账务信息" tests right 6 (查询收款分析) of the sales rights: without it only the permission box.
    {
        const QString oldUser = CurrentUserName;
        CurrentUserName = QStringLiteral("张三");
        UserRights[3] = QStringLiteral("111110");
        m_modal.on(QStringLiteral("F_Popedom"), [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        accounts->trigger();
        EXPECT_EQ(m_modal.pending(), 0) << "the permission box was shown";
        EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("F_SK")), nullptr);
        CurrentUserName = oldUser;
        UserRights[3].clear();
    }
    yytest::click(w.get(), "Button4");
    EXPECT_FALSE(w->RzGroupBox6->isVisible());

    // A customer with a prepayment: the deduction may be ticked, and starts unticked.
    w->LoadCustomer(QStringLiteral("K02"));
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("客户预付："));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(w->CheckBox3->isEnabled());
    EXPECT_FALSE(w->CheckBox3->isChecked());
    EXPECT_EQ(w->AdvEdit13->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->PriceKind, 1);
    EXPECT_EQ(w->AdvEdit19->text(), QStringLiteral("1.000"));
    EXPECT_TRUE(yytest::child<QLineEdit>(w.get(), "AdvEdit14")->text().isEmpty()) << "a type that does not exist";

    // No such customer: everything cleared, no discount.
    w->LoadCustomer(QStringLiteral("K99"));
    EXPECT_TRUE(w->CustomerId().isEmpty());
    EXPECT_TRUE(w->AdvEdit1->text().isEmpty());
    EXPECT_EQ(w->Discount, M("1"));
    EXPECT_EQ(w->PriceKind, 0);
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("客户欠款："));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(w->CheckBox3->isEnabled());
    EXPECT_TRUE(w->CustomerAddress.isEmpty());

    // "商品销售" docks this class.
    Nav::RegisterSalesWindows();
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_S_XS"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_S_XS"));
}

TEST_F(Sale, TheGoodsPickerGetsTheWarehouseAndTheCustomer)
{
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F8, w.get());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先选择仓库！")});
    w->AdvComboBox1->setCurrentIndex(0);
    m_modal.on(QStringLiteral("F_SelectSPck"), [](QWidget* d) {
        auto* picker = static_cast<TF_SelectSPck*>(d);
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择药品 当前仓库(总仓) 客户：老主顾"));
        EXPECT_EQ(picker->CustomerId, QStringLiteral("K01"));
        EXPECT_EQ(picker->Discount, M("0.95"));
        EXPECT_EQ(picker->WarehouseName, QStringLiteral("总仓"));
        static_cast<QDialog*>(d)->reject();
    });
    QApplication::setActiveWindow(w.get());
    yytest::keyToFocus(Qt::Key_F8, w.get());
    EXPECT_EQ(m_modal.pending(), 0);
}

TEST_F(Sale, BarcodeLinesAndTheWholeSheetDiscount)
{
    auto w = window();
    const QString sheet = w->Sheet().Number();
    // Without a warehouse a barcode goes nowhere.
    boxes.answer(QMessageBox::Ok);
    scan(*w, QStringLiteral("6901"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先选择仓库！")});
    EXPECT_TRUE(w->AdvEdit16->text().isEmpty());
    EXPECT_EQ(w->LineCount(), 0);

    // The retail price and the customer's discount are the defaults; the goods' unit and barcode go
    // with the line.
    w->AdvComboBox1->setCurrentIndex(0);
    m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dlg->PriceEdit->text(), QStringLiteral("12.00"));
        EXPECT_EQ(dlg->DiscountEdit->text(), QStringLiteral("0.950"));
        EXPECT_EQ(dlg->PriceLabel->text(), QStringLiteral("销售单价："));
        EXPECT_FALSE(dlg->LotsShown());
        yytest::retype(dlg->QuantityEdit, QStringLiteral("2"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901"));
    auto l = open(QStringLiteral("select dj, sl, dzl, T_P_Unit, T_P_Tm from T_Table where id = :v0"), {sheet});
    ASSERT_EQ(l->RecordCount(), 1);
    EXPECT_EQ(l->FieldByName("dj").AsCurrency(), M("12"));
    EXPECT_EQ(l->FieldByName("dzl").AsCurrency(), M("0.95"));
    EXPECT_EQ(l->FieldByName("T_P_Unit").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(l->FieldByName("T_P_Tm").AsString(), QStringLiteral("6901"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("22.80"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("22.80"));
    EXPECT_FALSE(w->AdvComboBox1->isEnabled());

    // Batch goods offer their lots; the chosen lot goes with the line.
    m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_TRUE(dlg->LotsShown());
        EXPECT_EQ(dlg->BatchEdit->text(), QStringLiteral("P1"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6902"));
    auto b = open(QStringLiteral("select ph, t_id, Useful_Life from T_Table where id = :v0 and P_ID = 'B1'"), {sheet});
    ASSERT_EQ(b->RecordCount(), 1);
    EXPECT_EQ(b->FieldByName("t_id").AsInteger(), m_lot);
    EXPECT_EQ(b->FieldByName("ph").AsString(), QStringLiteral("P1"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("41.80")); // 22.80 + 20 x 0.95

    // F3 and Enter: every line gets the rate, replacing its own; rates outside 0..1 are refused.
    QApplication::setActiveWindow(w.get());
    yytest::keyToFocus(Qt::Key_F3, w.get());
    EXPECT_TRUE(w->AdvEdit19->hasFocus());
    yytest::typeText(w->AdvEdit19, QStringLiteral("0.9"));
    QTest::keyClick(w->AdvEdit19, Qt::Key_Return);
    EXPECT_EQ(rates(sheet), (QList<Currency>{M("0.9"), M("0.9")}));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("39.60"));
    // A refused rate does not stay in the edit: it shows the customer's rate again, which new
    // lines take.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    for (const char* refused : {"1.001", "-0.1", "5"}) {
        yytest::type(w->AdvEdit19, QString::fromLatin1(refused));
        QTest::keyClick(w->AdvEdit19, Qt::Key_Return);
        EXPECT_EQ(w->AdvEdit19->text(), QStringLiteral("0.950")) << refused;
        EXPECT_TRUE(w->AdvEdit19->hasFocus());
    }
    EXPECT_EQ(boxes.texts().mid(1), (QStringList{QStringLiteral("折扣率不能大于1！"), QStringLiteral("折扣率不能小于0！"),
                                                 QStringLiteral("折扣率不能大于1！")}));
    EXPECT_EQ(rates(sheet), (QList<Currency>{M("0.9"), M("0.9")}));
    yytest::type(w->AdvEdit19, QStringLiteral("1"));
    QTest::keyClick(w->AdvEdit19, Qt::Key_Return);
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("44.00"));

    // The grid menu's "本单折扣" asks TF_bdzk.
    m_modal.on(QStringLiteral("F_bdzk"), [](QWidget* d) {
        auto* dlg = static_cast<TF_bdzk*>(d);
        yytest::type(dlg->rateEdit, QStringLiteral("0.8"));
        yytest::press(dlg, Qt::Key_F5);
    });
    w->DiscountItem->trigger();
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(rates(sheet), (QList<Currency>{M("0.8"), M("0.8")}));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("35.20"));

    // The grid's 折扣率 cell changes one line; the line dialog (F9) keeps the line's rate.
    yytest::typeIntoCell(w->DBGridEh1, 0, "dzl", "0.5");
    EXPECT_EQ(rates(sheet), (QList<Currency>{M("0.5"), M("0.8")}));
    w->DBGridEh1->SetCurrentSourceRow(0);
    m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dlg->DiscountEdit->text(), QStringLiteral("0.500"));
        EXPECT_TRUE(dlg->DiscountEdit->isReadOnly());
        yytest::retype(dlg->QuantityEdit, QStringLiteral("3"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F9, w.get());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(rates(sheet), (QList<Currency>{M("0.5"), M("0.8")}));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("34.00")); // 18 + 16

    boxes.answer(QMessageBox::Yes);
    w->close();
}

// The 单价 cell's button lists the goods' four prices and the last price to the customer; the one
// chosen becomes the line's price.
TEST_F(Sale, ThePriceButtonOfALineChoosesItsPrice)
{
    auto w = window();
    header(*w);
    scanN1(*w, "2");
    EXPECT_EQ(yytest::ChoosePriceByCellButton(w->DBGridEh1, 0, 2, m_modal),
              (QStringList{QStringLiteral("批发价格1"), QStringLiteral("批发价格2"), QStringLiteral("批发价格3"),
                           QStringLiteral("零售价格"), QStringLiteral("最近售价")}));
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where id = :v0"), {w->Sheet().Number()})),
              M("8"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("15.20")); // 2 x 8 x 0.95
    boxes.answer(QMessageBox::Yes);
    w->close();
}

TEST_F(Sale, WithoutThePriceRightNoWholeSheetDiscount)
{
    CurrentUserName = QStringLiteral("张三");
    UserRights[3] = QStringLiteral("10111111");
    auto w = window();
    const QString sheet = w->Sheet().Number();
    w->AdvComboBox1->setCurrentIndex(0);
    m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_FALSE(dlg->PriceEdit->isEnabled());
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6901"));
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_FALSE(w->DiscountItem->isEnabled());
    EXPECT_TRUE(w->AdvEdit19->isReadOnly());
    // Even a rate that reaches the edit is not applied.
    w->AdvEdit19->setText(QStringLiteral("0.5"));
    w->ApplyWholeSheetDiscount();
    w->WholeSheetDiscountClick();
    EXPECT_EQ(rates(sheet), QList<Currency>{M("0.95")});
    boxes.answer(QMessageBox::Yes);
    w->close();
}

TEST_F(Sale, TheDeductionUsesThePrepaymentFirst)
{
    auto w = window();
    w->AdvComboBox1->setCurrentIndex(0);
    w->LoadCustomer(QStringLiteral("K02")); // prepayment 100, no discount
    scanN1(*w, "8");                        // 8 at the retail price 12; priced 10 for a due of 80
    exec(QStringLiteral("update T_Table set dj = 10 where id = :v0"), {w->Sheet().Number()});
    w->LoadSaleLines();
    ASSERT_EQ(w->AdvEdit8->text(), QStringLiteral("80.00"));
    yytest::click(w.get(), "CheckBox3");
    EXPECT_EQ(w->AdvEdit13->text(), QStringLiteral("80.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("0.00"));
    yytest::click(w.get(), "CheckBox3");
    w->LoadCustomer(QStringLiteral("K03")); // prepayment 50
    yytest::click(w.get(), "CheckBox3");
    EXPECT_EQ(w->AdvEdit13->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("30.00"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("0.00"));

    // Posted: the deducted prepayment goes with the header and the customer's prepayment is used.
    header(*w);
    w->CheckBox2->setChecked(false);
    const QString sheet = w->Sheet().Number();
    post(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    auto h = open(QStringLiteral("select YS_je, SS_je, YFK_JE, C_id from PJ_CK where id = :v0"), {sheet});
    ASSERT_EQ(h->RecordCount(), 1);
    EXPECT_EQ(h->FieldByName("YFK_JE").AsCurrency(), M("50"));
    EXPECT_EQ(h->FieldByName("SS_je").AsCurrency(), M("30"));
    EXPECT_EQ(h->FieldByName("C_id").AsString(), QStringLiteral("K03"));
    EXPECT_EQ(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K03'")).toString(),
              QStringLiteral("0.0000"));
}

// F5, "直接保存": the sale posts, prints straight to the printer and texts the customer; neither a
// failing print nor a refusing gateway undoes it; a new sale starts with the default customer.
TEST_F(Sale, PostingPrintsAndTextsTheCustomerAndTheirFailuresKeepTheSale)
{
    FailingPrints prints;
    SetPrintDispatch(&prints);
    yytest::FakeSmsGateway gateway;
    gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
    ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
    SmsUser = QStringLiteral("yd001");
    SmsPassword = QStringLiteral("pw");
    SmsCustomerSpendOn = true;
    SmsCustomerSpendText = QStringLiteral("<客户名称>您好，本次消费<消费金额>元，欠款<欠款金额>元");
    ShowSmsDialog = false;
    gateway.forceCode(QStringLiteral("send"), 7020); // the account has run dry

    auto w = window();
    const QString sheet = w->Sheet().Number();
    header(*w);
    scanN1(*w, "10"); // 10 x 12 x 0.95 = 114
    yytest::retype(w->AdvEdit9, QStringLiteral("100"));
    EXPECT_EQ(w->AdvEdit11->text(), QStringLiteral("14.00"));
    yytest::click(w.get(), "CheckBox5");
    EXPECT_TRUE(w->DateTimePicker1->isEnabled());
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("100"));
    m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        EXPECT_EQ(hint->Labels[0]->text(), QStringLiteral("应收金额："));
        EXPECT_EQ(hint->Labels[1]->text(), QStringLiteral("实收金额："));
        EXPECT_EQ(hint->AdvEdit[0]->text(), QStringLiteral("114.00"));
        EXPECT_EQ(hint->AdvEdit[3]->text(), QStringLiteral("14.00"));
        clickRadio(hint->RadioButton2);
        yytest::press(hint, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(m_modal.pending(), 0);

    auto h = open(QStringLiteral("select YS_je, SS_je, HK_Date_Time, W_Name, Personnel_Name, sm from PJ_CK where id = :v0"),
                  {sheet});
    ASSERT_EQ(h->RecordCount(), 1);
    EXPECT_EQ(h->FieldByName("YS_je").AsCurrency(), M("114"));
    EXPECT_EQ(h->FieldByName("SS_je").AsCurrency(), M("100"));
    // The memo and the log name the amounts as their fields showed them ("100" as typed).
    EXPECT_EQ(h->FieldByName("sm").AsString(), QStringLiteral("销售:[现金]收款于[老主顾]100元"));
    EXPECT_EQ(scalar(QStringLiteral("select Content from UseLog order by ctid desc limit 1")).toString(),
              QStringLiteral("操作员:admin;商品销售;单据号:") + sheet
                  + QStringLiteral(";商品数:1销售数量:10应收金额:114.00实收金额:100优惠金额:0.00"));
    EXPECT_EQ(h->FieldByName("HK_Date_Time").AsString(),
              QDate::currentDate().addMonths(1).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K01'")).toString(),
              QStringLiteral("34.0000"));
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where P_ID = 'N1'")).toString(), QStringLiteral("90.0000"));

    // The print: the sale template straight to the printer, over the posted lines, with the header.
    EXPECT_EQ(prints.reports, QStringList{QStringLiteral("xsd")});
    EXPECT_EQ(prints.modes, QList<PrintMode>{PrintMode::Print});
    EXPECT_EQ(prints.rows, 1);
    EXPECT_EQ(prints.values.value(QStringLiteral("客户")).toString(), QStringLiteral("老主顾"));
    EXPECT_EQ(prints.values.value(QStringLiteral("单号")).toString(), sheet);
    EXPECT_EQ(prints.values.value(QStringLiteral("应收金额")).toString(), QStringLiteral("114.00"));
    EXPECT_EQ(prints.values.value(QStringLiteral("欠款金额")).toString(), QStringLiteral("14.00"));
    EXPECT_EQ(prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户欠款：34.00"));
    EXPECT_EQ(prints.values.value(QStringLiteral("预付款扣除")).toString(), QString());
    EXPECT_EQ(prints.values.value(QStringLiteral("联系地址")).toString(), QStringLiteral("某路1号"));

    // The SMS: sent through the gateway, refused there; the refusal is what the record holds.
    auto r = open(QStringLiteral("select Tel, nr, zt, bz, U_Name from SMS_Record"));
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName("Tel").AsString(), QStringLiteral("13800000000"));
    EXPECT_EQ(r->FieldByName("nr").AsString(), QStringLiteral("老主顾您好，本次消费114.00元，欠款14.00元"));
    EXPECT_EQ(r->FieldByName("zt").AsString(), QStringLiteral("余额不足！"));
    EXPECT_EQ(r->FieldByName("bz").AsString(), QStringLiteral("客户消费"));

    // The window holds a new sale; the customer of the save is remembered.
    EXPECT_NE(w->Sheet().Number(), sheet);
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("34.00"));
    EXPECT_FALSE(w->CheckBox5->isChecked());
    EXPECT_EQ(setting(QStringLiteral("F_S_XS"), QStringLiteral("KH")), QStringLiteral("K01"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The printed 客户欠款 is the customer's balance when the sheet prints, not the one the header read
// when the customer was loaded: a return posted meanwhile in another tab lowered it from 20 to 10.
// The preview before the posting adds what the sale leaves owed; the print after it reads the books.
TEST_F(Sale, ThePrintShowsTheBalanceOfTheMomentItPrints)
{
    FailingPrints prints;
    SetPrintDispatch(&prints);
    auto w = window();
    header(*w);
    scanN1(*w, "10"); // 114 due
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("20.00"));
    exec(QStringLiteral("update CustomerBasic set C_Money = 10 where C_ID = 'K01'"));
    yytest::retype(w->AdvEdit9, QStringLiteral("100")); // 14 owed

    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    ASSERT_EQ(prints.modes, QList<PrintMode>{PrintMode::Preview});
    EXPECT_EQ(prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户欠款：24.00"));

    // Paid in full: the customer owes what the books say, 10.
    yytest::retype(w->AdvEdit9, QStringLiteral("114"));
    post(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    ASSERT_EQ(prints.modes.size(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K01'")).toString(),
              QStringLiteral("10.0000"));
    EXPECT_EQ(prints.values.value(QStringLiteral("客户欠款")).toString(), QStringLiteral("客户欠款：10.00"));
}

// Goods costed first in, first out without batches leave their oldest lot, whatever lot a line would
// name: the line dialog offers none, and the sale costs the oldest lot.
TEST_F(Sale, FirstInFirstOutGoodsWithoutBatchesAreOfferedNoLot)
{
    exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, PH_YN, P_Useful_Life, Kc_SP, P_StopUse, P_Tm,"
                        " P_RetailPrice, P_Costing, tc, Tc_Money) values"
                        " ('C001', '维C', '瓶', 0, 730, 0, 0, '6909', 15, '先进先出法', 0, 0)"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'C001', 10, 11)"));
    exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, Useful_Life) values"
                        " ('RK-1', 2, 'C001', '总仓', 9, 9, 5, 5, 5, '2027-01-01'),"
                        " ('RK-2', 2, 'C001', '总仓', 11, 11, 5, 5, 5, '2028-01-01')"));
    auto w = window();
    const QString sheet = w->Sheet().Number();
    header(*w);
    w->CheckBox2->setChecked(false);
    m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_FALSE(dlg->LotsShown());
        EXPECT_FALSE(dlg->BatchEdit->isEnabled());
        QTest::keyClick(d, Qt::Key_F5);
    });
    scan(*w, QStringLiteral("6909"));
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select t_id from T_Table where id = :v0"), {sheet}).toInt(), 0);
    post(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select Cb from StockChange where id = :v0"), {sheet})),
              M("9"));
}

TEST_F(Sale, ARefusedPostingKeepsTheSheetAndANegativeOwedAmountIsAsked)
{
    auto w = window();
    const QString sheet = w->Sheet().Number();
    header(*w);
    w->CheckBox2->setChecked(false);
    scanN1(*w, "150"); // over the 100 in stock
    boxes.answer(QMessageBox::Ok);
    post(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("下列药品库存数量小于销售数量。\r药品编码：N1  库存数量：100  销售数量：150\r"));
    EXPECT_EQ(w->Sheet().Number(), sheet);
    EXPECT_EQ(w->LineCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);

    // Received above due: asked first; No saves nothing and shows no prompt.
    exec(QStringLiteral("update T_Table set sl = 1 where id = :v0"), {sheet});
    w->LoadSaleLines();
    yytest::retype(w->AdvEdit9, QStringLiteral("20"));
    boxes.answer(QMessageBox::No);
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("欠款金额为负数，系统将自动保存成预付款，是否确定继续?"));
    boxes.answer(QMessageBox::Yes);
    post(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K01'")).toString(),
              QStringLiteral("11.4000")) << "20 received on 11.40 due: the balance falls by the 8.60 paid ahead";
}

// Goods costed by hand without a stock row: the shortage is asked about, then the cost; a cancelled
// cost posts nothing and keeps the sheet, a given one becomes the new stock row's cost.
TEST_F(Sale, TheShortageQuestionAndTheManualCostComeBeforeThePosting)
{
    exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, PH_YN, P_Useful_Life, Kc_SP, P_StopUse, P_Tm,"
                        " P_RetailPrice, P_Costing) values ('M1', '手工药', '盒', 0, 0, 0, 0, '6909', 10, '手工指定法')"));
    AllowNegativeStock = true;
    WarnStockShortage = true;
    auto w = window();
    const QString sheet = w->Sheet().Number();
    header(*w);
    w->CheckBox2->setChecked(false);
    m_modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
    scan(*w, QStringLiteral("6909"));
    ASSERT_EQ(w->LineCount(), 1);
    auto saveWithCost = [&](std::optional<const char*> cost) {
        m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
            clickRadio(static_cast<TF_Hint*>(d)->RadioButton2);
            yytest::press(d, Qt::Key_F5);
        });
        m_modal.on(QStringLiteral("F_Cbj"), [cost](QWidget* d) {
            auto* dlg = static_cast<TF_Cbj*>(d);
            EXPECT_EQ(dlg->AdvEdit1->text(), QStringLiteral("9.50")) << "preset to the net price";
            if (!cost) {
                yytest::press(d, Qt::Key_Escape);
                return;
            }
            yytest::type(dlg->AdvEdit1, QString::fromLatin1(*cost));
            yytest::press(d, Qt::Key_F5);
        });
        boxes.answer(QMessageBox::Yes); // the shortage question
        if (!cost) boxes.answer(QMessageBox::Ok);
        yytest::keyToFocus(Qt::Key_F5, w.get());
        EXPECT_EQ(m_modal.pending(), 0);
    };
    saveWithCost(std::nullopt);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("下列药品库存数量小于销售数量，请确认是否继续过账？\r药品编码：M1  库存数量：0  销售数量：1\r"));
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("保存失败"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("用户取消操作！"));
    EXPECT_EQ(w->Sheet().Number(), sheet);
    EXPECT_EQ(w->LineCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Stock where P_ID = 'M1'")).toInt(), 0);

    saveWithCost("4");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {sheet}).toInt(), 1);
    auto stock = open(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = 'M1'"));
    ASSERT_EQ(stock->RecordCount(), 1);
    EXPECT_EQ(stock->FieldByName("Part_SL").AsCurrency(), M("-1"));
    EXPECT_EQ(stock->FieldByName("Part_CB").AsCurrency(), M("4"));
}

// Without right 9 the prompt offers only "临时保存" whatever was remembered; the choice the
// operator clicks is remembered even when the prompt is cancelled.
TEST_F(Sale, WithoutThePostRightOnlyParking)
{
    CurrentUserName = QStringLiteral("张三");
    UserRights[3] = QStringLiteral("11111111011");
    auto w = window();
    header(*w);
    scanN1(*w, "1");
    m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        EXPECT_TRUE(hint->RadioButton1->isChecked());
        EXPECT_FALSE(hint->RadioButton2->isEnabled());
        yytest::press(hint, Qt::Key_F5);
    });
    yytest::keyToFocus(Qt::Key_F5, w.get());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where Zt = 4 and Provide_id = 'K01'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);
    EXPECT_FALSE(IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini")))
                     .ReadBool(QStringLiteral("F_Hint"), QStringLiteral("RadioButton1"), false))
        << "nothing was clicked";
    w.reset();

    UserRights[3] = QString();
    auto v = window();
    header(*v);
    scanN1(*v, "1");
    m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        auto* hint = static_cast<TF_Hint*>(d);
        EXPECT_TRUE(hint->RadioButton2->isChecked());
        clickRadio(hint->RadioButton1);
        yytest::press(hint, Qt::Key_Escape);
    });
    yytest::keyToFocus(Qt::Key_F5, v.get());
    m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
        EXPECT_TRUE(static_cast<TF_Hint*>(d)->RadioButton1->isChecked());
        yytest::press(d, Qt::Key_Escape);
    });
    yytest::keyToFocus(Qt::Key_F5, v.get());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where Zt = 4")).toInt(), 1);

    // The parked sheet comes back (F4) in place of the staged lines and is consumed by the posting.
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        EXPECT_EQ(open->Grids[0]->RowCount(), 1);
        yytest::press(open, Qt::Key_F3);
    });
    m_modal.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) { yytest::press(d, Qt::Key_F5); });
    yytest::keyToFocus(Qt::Key_F4, v.get());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(v->LineCount(), 1);
    const QString pending = v->PendingSheetId();
    EXPECT_FALSE(pending.isEmpty());
    EXPECT_EQ(v->CustomerId(), QStringLiteral("K01"));
    v->CheckBox2->setChecked(false);
    post(*v);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select min(SaveZT) from TempSheet where id = :v0"), {pending}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 1);
}

// An order taken over: customer, warehouse, employee, account and remark from the order; its deposit
// stays the amount received after its lines came in; posting the sale consumes the order.
TEST_F(Sale, AnOrderTakenOverKeepsItsDepositAndIsConsumed)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, YFJE, Personnel_Name, Settlement, dj_bz) values"
                        " ('XD1', 44, 0, 'N1', 5, 12, 1, '总仓', 'K02', '预付百元', '2026-01-05', 8, '王五', '现金', '订单备注')"));
    auto w = window();
    const QString sheet = w->Sheet().Number();
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        EXPECT_EQ(open->NameLabel->text(), QStringLiteral("客户名称："));
        EXPECT_EQ(open->Grids[0]->Column(open->Grids[0]->ColumnOfField(QStringLiteral("Provide_Name"))).caption,
                  QStringLiteral("客户名称"));
        open->PageControl1->setCurrentIndex(5);
        EXPECT_EQ(open->Grids[5]->RowCount(), 1);
        yytest::press(open, Qt::Key_F3);
    });
    m_modal.on(QStringLiteral("F_OpenTempSP"), [](QWidget* d) { yytest::press(d, Qt::Key_F5); });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(w->SalesOrderId(), QStringLiteral("XD1"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K02"));
    EXPECT_EQ(w->AdvComboBox2->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(w->AdvEdit12->text(), QStringLiteral("订单备注"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("60.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("8.00"));

    w->CheckBox2->setChecked(false);
    post(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {sheet}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select SaveZT from TempSheet where id = 'XD1'")).toInt(), 1);
}

// The order window turns an order into a sale without the open-sheet dialog: every open line, the
// deposit as received; an order that does not exist is refused and changes nothing.
TEST_F(Sale, TheOrderWindowHandsAnOrderOver)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, YFJE, Personnel_Name, Settlement, dj_bz) values"
                        " ('XD2', 44, 0, 'N1', 2, 12, 1, '总仓', 'K02', '预付百元', '2026-01-05', 5, '王五', '现金', ''),"
                        " ('XD2', 44, 0, 'B1', 1, 20, 0.5, '总仓', 'K02', '预付百元', '2026-01-05', 5, '王五', '现金', '')"));
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(w->TakeOverOrder(QStringLiteral("XD4"))); // no such order
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该订单不存在或已完成！")});
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K01"));

    ASSERT_TRUE(w->TakeOverOrder(QStringLiteral("XD2")));
    EXPECT_EQ(w->LineCount(), 2);
    EXPECT_EQ(w->SalesOrderId(), QStringLiteral("XD2"));
    EXPECT_EQ(w->CustomerId(), QStringLiteral("K02"));
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("总仓"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("34.00"));
    EXPECT_EQ(w->AdvEdit9->text(), QStringLiteral("5.00"));
    boxes.answer(QMessageBox::Yes);
    w->close();
}

} // namespace
