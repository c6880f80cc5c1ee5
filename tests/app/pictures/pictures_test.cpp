// The pictures of the README (docs/pictures/): a small demo shop built through the program's own
// code (the operator logs in through the login dialog; warehouse, account, employee, supplier,
// customer and goods through their stores; a purchase receipt and two sales posted as the windows
// post them), then the main window with each window opened from its menu item or toolbar button
// as the operator opens it, grabbed on the offscreen platform.
//
//     make pictures                  (writes docs/pictures/*.png)
//     YY_PICTURES_DIR=/tmp/p ctest -R DemoShopPictures
//
// Without YY_PICTURES_DIR the windows are opened and checked, and nothing is written.

#include "app/AllWindows.h"
#include "appkit/DocumentWindow.h"
#include "appkit/PrintDispatch.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/Kinds.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "finance/FinanceWindows.h"
#include "finance/TF_yybb.h"
#include "finance/analysis/AnalysisFrame.h"
#include "inventory/InventoryWindows.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/partners/PartyStore.h"
#include "masterdata/staff/StaffStore.h"
#include "members/MembersWindows.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "printing/DocumentPrint.h"
#include "printing/PrintRoutines.h"
#include "purchasing/PurchasingWindows.h"
#include "purchasing/ReceiptPosting.h"
#include "purchasing/TF_P_Purchase.h"
#include "repair/RepairWindows.h"
#include "sales/SalesWindows.h"
#include "sales/sale/SalePosting.h"
#include "sales/sale/TF_S_XS.h"
#include "shell/mainwin/LoginStep.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "shell/nav/ShellWindows.h"
#include "shell/settings/CompanyStore.h"
#include "tests/printing/PrintRoutinesInstalled.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/app/ProgramWindow.h"
#include "tests/harness/Money.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

std::string refusal(const QString& text)
{
    return text.toStdString();
}
std::string refusal(const PartyProblem& problem)
{
    return problem.message.toStdString();
}
// A store's call that must not be refused.
#define ACCEPTED(call)                                          \
    do {                                                        \
        const auto refused = (call);                            \
        ASSERT_FALSE(refused.has_value()) << refusal(*refused); \
    } while (0)

using yytest::M;

const QString kWarehouse = QStringLiteral("总仓");
const QString kCash = QStringLiteral("现金");
const QString kEmployee = QStringLiteral("李明");

struct DemoGoods {
    const char* id;
    const char* name;
    const char* pack; // 规格
    const char* unit;
    const char* maker;
    const char* barcode;
    const char* cost;   // purchase price
    const char* retail; // retail price
    int received;       // quantity of the opening receipt
};

// The shelf of the demo shop. The barcodes are made up (they start with the in-store prefix 2).
const DemoGoods kGoods[] = {
    {"00001", "阿莫西林胶囊", "0.25g*24粒", "盒", "康源制药", "2000000000015", "9.50", "15.80", 100},
    {"00002", "布洛芬缓释胶囊", "0.3g*20粒", "盒", "华安药业", "2000000000022", "13.20", "22.00", 60},
    {"00003", "板蓝根颗粒", "10g*20袋", "包", "青山药业", "2000000000039", "6.80", "12.50", 80},
    {"00004", "维生素C片", "0.1g*100片", "瓶", "康源制药", "2000000000046", "2.60", "5.50", 120},
    {"00005", "复方甘草片", "100片", "瓶", "华安药业", "2000000000053", "4.50", "8.00", 50},
    {"00006", "感冒灵颗粒", "10g*9袋", "盒", "青山药业", "2000000000060", "9.80", "16.00", 90},
    {"00007", "云南白药创可贴", "100片", "盒", "南方医疗", "2000000000077", "11.00", "18.50", 40},
};

class DemoShopPictures : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        m_dir = qEnvironmentVariable("YY_PICTURES_DIR");
        if (!m_dir.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(m_dir));
        }
        // No reminders window at start: the pictures show the windows opened here only.
        IniFile(AppHome::FilePath(QLatin1String(AppHome::SysSetupIni)))
            .WriteBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), false);
        Printing::InstallDefaultTemplates();
        m_printRoutines.emplace();
        CurrentAccountSetName = TDM::DemoAccountSetName;
    }
    void TearDown() override
    {
        form.reset();
        QApplication::processEvents();
        m_printRoutines.reset();
        SessionTest::TearDown();
    }
    std::optional<yytest::PrintRoutinesInstalled> m_printRoutines;

    // The main window as the program entry makes it: the login through its dialog, every part's
    // windows, the navigation, the settings of the set.
    void startProgram()
    {
        ASSERT_NO_FATAL_FAILURE(yytest::LogInToMainWindow(form, *m_dm));
        buildShop();
        ASSERT_NO_FATAL_FAILURE(yytest::ShowMainWindow(*form));
    }

    // The demo shop, entered as the windows of "基本设置" enter it, and its first day of trade.
    void buildShop()
    {
        CompanyInfo company;
        company.C_Name = QStringLiteral("康民大药房");
        company.C_Address = QStringLiteral("解放路1号");
        company.C_Tel = QStringLiteral("0571-88886666");
        SaveCompany(company);

        ACCEPTED(WarehouseStore::Add(kWarehouse));
        SettlementInput cash;
        cash.name = kCash;
        ACCEPTED(SettlementStore::Save(cash));
        EmployeeInput employee;
        employee.code = QStringLiteral("01");
        employee.name = kEmployee;
        employee.section = QStringLiteral("门店");
        ACCEPTED(EmployeeStore::Validate(employee));
        ACCEPTED(EmployeeStore::Save(employee));

        SupplierInput supplier;
        supplier.code = QStringLiteral("001");
        supplier.name = QStringLiteral("华东医药有限公司");
        supplier.linkman = QStringLiteral("王经理");
        supplier.tel = QStringLiteral("0571-86660000");
        supplier.isDefault = true;
        ACCEPTED(SupplierStore::Validate(supplier));
        ACCEPTED(SupplierStore::Save(supplier));

        CustomerInput retail;
        retail.code = QStringLiteral("001");
        retail.name = QStringLiteral("零售客户");
        retail.typeCode = CustomerStore::kTopTypeCode;
        retail.typeName = QStringLiteral("所有客户");
        retail.isDefault = true;
        ACCEPTED(CustomerStore::Validate(retail));
        ACCEPTED(CustomerStore::Save(retail));
        CustomerInput clinic = retail;
        clinic.code = QStringLiteral("002");
        clinic.name = QStringLiteral("城东社区卫生服务站");
        clinic.linkman = QStringLiteral("张医生");
        clinic.isDefault = false;
        ACCEPTED(CustomerStore::Validate(clinic));
        ACCEPTED(CustomerStore::Save(clinic));

        for (const DemoGoods& d : kGoods) {
            Goods::GoodsRecord g;
            g.P_ID = QString::fromUtf8(d.id);
            g.P_Name = QString::fromUtf8(d.name);
            g.P_Type = QString::fromUtf8(d.pack);
            g.P_Unit = QString::fromUtf8(d.unit);
            g.P_Address = QString::fromUtf8(d.maker);
            g.P_Tm = QString::fromUtf8(d.barcode);
            g.P_Specifications = QStringLiteral("00000001");
            g.P_PurchasePrice1 = M(d.cost);
            g.P_RetailPrice = M(d.retail);
            g.P_TradePrice1 = M(d.retail);
            g.P_Member_Price = M(d.retail);
            g.PH_YN = false;
            ASSERT_EQ(Goods::SaveGoods(g, true, std::nullopt, false), Goods::SaveOutcome::Saved);
        }

        // The opening receipt of every goods.
        const QDate today = QDate::currentDate();
        purchasing::ReceiptHeader rk;
        rk.id = NextDocumentNumber(DocumentSeries::Receipt, today);
        rk.date = today;
        rk.SupplierId = supplier.code;
        rk.SupplierName = supplier.name;
        rk.W_Name = kWarehouse;
        rk.Personnel_Name = kEmployee;
        rk.Settlement = kCash;
        for (const DemoGoods& d : kGoods) {
            stage(rk.id, d, Currency::FromInt(d.received), M(d.cost));
            rk.due = rk.due + M(d.cost) * Currency::FromInt(d.received);
        }
        rk.paid = rk.due;
        purchasing::ReceiptPosting receipt(rk);
        const docs::PostingOutcome posted = receipt.Post();
        ASSERT_TRUE(posted.Ok()) << posted.message.toStdString();

        // Two sales of the day: a counter customer and the clinic.
        m_sale = sell(retail, {{0, 2}, {5, 1}, {3, 3}});
        sell(clinic, {{2, 10}, {1, 5}, {4, 6}, {6, 4}});
    }

    void stage(const QString& docId, const DemoGoods& d, Currency quantity, Currency price)
    {
        docs::DocLine l;
        l.P_ID = QString::fromUtf8(d.id);
        l.sl = quantity;
        l.dj = price;
        l.T_P_Unit = QString::fromUtf8(d.unit);
        l.T_P_Tm = QString::fromUtf8(d.barcode);
        docs::StageLine(docId, CurrentUserName, l);
    }

    QString sell(const CustomerInput& customer, const QList<std::pair<int, int>>& lines)
    {
        sale::SaleSheet s;
        s.date = QDate::currentDate();
        s.id = NextDocumentNumber(DocumentSeries::Sale, s.date);
        s.customerId = customer.code;
        s.customerName = customer.name;
        s.warehouse = kWarehouse;
        s.employee = kEmployee;
        s.settlement = kCash;
        s.userName = CurrentUserName;
        s.chainId = CurrentChainID;
        for (const auto& [index, quantity] : lines) {
            const DemoGoods& d = kGoods[index];
            stage(s.id, d, Currency::FromInt(quantity), M(d.retail));
            s.due = s.due + M(d.retail) * Currency::FromInt(quantity);
        }
        s.received = s.due;
        sale::SalePosting posting(s, sale::SaleSettings::Current(), [](const QString&) { return true; });
        const docs::PostingOutcome posted = posting.Post();
        EXPECT_TRUE(posted.Ok()) << posted.message.toStdString();
        return s.id;
    }

    // Runs a menu item of the main window's menu bar as a click on it does.
    void menu(const QString& title, const QString& item)
    {
        for (QAction* top : form->menuBar()->actions()) {
            if (!top->menu() || top->text() != title) continue;
            for (QAction* a : top->menu()->actions()) {
                if (a->text() != item) continue;
                ASSERT_TRUE(a->isEnabled()) << item.toStdString();
                a->trigger();
                QApplication::processEvents();
                return;
            }
        }
        FAIL() << "no menu item " << title.toStdString() << " → " << item.toStdString();
    }

    template <class W> W* active()
    {
        auto* w = dynamic_cast<W*>(form->ActiveForm());
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Scans a barcode into a document window and takes the line dialog with that quantity.
    void scan(QWidget* window, QLineEdit* barcode, const char* dialog, const DemoGoods& d, int quantity)
    {
        yytest::ModalScript modals;
        modals.on(QString::fromLatin1(dialog), [quantity](QWidget* dlg) {
            yytest::retype(static_cast<TLineDialog*>(dlg)->QuantityEdit, QString::number(quantity));
            QTest::keyClick(dlg, Qt::Key_F5);
        });
        barcode->setFocus();
        yytest::keyToFocus(Qt::Key_F2, window);
        yytest::typeText(barcode, QString::fromUtf8(d.barcode));
        QTest::keyClick(barcode, Qt::Key_Return);
    }

    // The header's warehouse, employee and settlement account, as the operator picks them.
    static void pickHeader(TDocumentWindow& w)
    {
        for (QComboBox* box : {w.AdvComboBox1, w.AdvComboBox2, w.AdvComboBox3})
            if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
    }

    void save(QWidget& w, const QString& name)
    {
        w.repaint();
        QApplication::processEvents();
        const QPixmap picture = w.grab();
        EXPECT_FALSE(picture.isNull());
        EXPECT_LE(picture.width(), 1280);
        if (m_dir.isEmpty()) return;
        EXPECT_TRUE(picture.save(QDir(m_dir).filePath(name + QStringLiteral(".png")), "PNG", 0)) << name.toStdString();
    }

    std::unique_ptr<TForm1> form;
    QString m_sale;
    QString m_dir;
};

TEST_F(DemoShopPictures, TheWindowsOfTheReadme)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    save(*form, QStringLiteral("main-window"));

    // 商品销售 → 商品销售: a sale at the counter with three lines scanned in.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("商品销售"), QStringLiteral("商品销售")));
    auto* sale = active<TF_S_XS>();
    ASSERT_NE(sale, nullptr);
    pickHeader(*sale);
    scan(sale, sale->AdvEdit16, "F_Temp_Sl_1", kGoods[1], 1);
    scan(sale, sale->AdvEdit16, "F_Temp_Sl_1", kGoods[3], 2);
    scan(sale, sale->AdvEdit16, "F_Temp_Sl_1", kGoods[5], 1);
    EXPECT_EQ(sale->LineCount(), 3);
    save(*form, QStringLiteral("sale"));

    // 商品进货 → 采购进货: the next delivery of the supplier.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("商品进货"), QStringLiteral("采购进货")));
    auto* receipt = active<TF_P_Purchase>();
    ASSERT_NE(receipt, nullptr);
    pickHeader(*receipt);
    scan(receipt, receipt->AdvEdit16, "F_Temp_Sl", kGoods[0], 50);
    scan(receipt, receipt->AdvEdit16, "F_Temp_Sl", kGoods[2], 40);
    scan(receipt, receipt->AdvEdit16, "F_Temp_Sl", kGoods[6], 20);
    EXPECT_EQ(receipt->LineCount(), 3);
    save(*form, QStringLiteral("purchase-receipt"));

    // 库存管理 → 库存综合查询: the stock after the day's trade.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("库存管理"), QStringLiteral("库存综合查询")));
    ASSERT_NE(form->ActiveForm(), nullptr);
    EXPECT_EQ(form->ActiveForm()->objectName(), QStringLiteral("F_KC_Stock"));
    save(*form, QStringLiteral("stock"));

    // 商品销售 → 销售汇总报表, shown as a chart.
    ASSERT_NO_FATAL_FAILURE(menu(QStringLiteral("商品销售"), QStringLiteral("销售汇总报表")));
    auto* summary = active<analysis::AnalysisFrame>();
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->RunQuery());
    EXPECT_EQ(summary->PageRows(0).RecordCount(), 7);
    summary->ShowCharts(true);
    ASSERT_NE(summary->Chart(0), nullptr);
    EXPECT_FALSE(summary->Chart(0)->series().isEmpty());
    save(*form, QStringLiteral("sales-summary-chart"));

    // The toolbar's 营业报表: the day's business.
    form->AdvShapeButton4->click();
    QApplication::processEvents();
    ASSERT_NE(form->ActiveForm(), nullptr);
    EXPECT_EQ(form->ActiveForm()->objectName(), QStringLiteral("F_yybb"));
    auto* query = yytest::child<QPushButton>(form->ActiveForm(), "BitBtn1");
    ASSERT_NE(query, nullptr);
    query->click();
    QApplication::processEvents();
    // The day's row in the detail panel, as a click on it shows it.
    auto* report = active<TF_yybb>();
    ASSERT_NE(report, nullptr);
    report->ShowDetail(TF_yybb::Daily);
    EXPECT_EQ(report->PanelValue(TF_yybb::Daily, QStringLiteral("查询日期：")),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    save(*form, QStringLiteral("business-report"));

    // The print preview of the first sale.
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("ReportPreview"), [this](QWidget* preview) {
            preview->resize(1100, 760);
            QTest::qWait(50);
            save(*preview, QStringLiteral("print-preview"));
            QTest::keyClick(preview, Qt::Key_Escape);
        });
        EXPECT_EQ(PrintDocument(DocPrefix::Sale, m_sale, PrintMode::Preview, form.get()), PrintResult::Printed);
    }
}

} // namespace
