// The receivables window: the statement per customer (its balance, the indebted-only box, the
// customer types), the open-documents ledger, and 收款 handing the customer to the receipt dialog
// that the registry names.

#include "appkit/WindowRegistry.h"
#include "core/accounts/PartyAccounts.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/TF_SK.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A stand-in for the receipt dialog: records the customer it is given and closes as told.
class FakeReceipt : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    Q_INVOKABLE void SelectCustomer(const QString& id) { chosen << id; }
    static inline QStringList chosen;
};

namespace {

using yytest::C;

class Receivables : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("张三");
        FakeReceipt::chosen.clear();
        exec("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('00000001', 'T1', '批发'),"
             " ('T1', 'T2', '诊所'), ('00000001', 'T3', '零售')");
        exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop) values ('K1', '客户甲', 'T2', 0),"
             " ('K2', '客户乙', 'T3', 0), ('K3', '客户丙', 'T3', 0)");
        // 甲: a sale of 100 paid 40 and a receipt that left 30 prepaid; a sale of 80 settled from
        // prepayment. 乙: everything settled. 丙: an old sale still open.
        exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, dj_zt, Personnel_Name, sm)"
             " values ('CK1', :v0 || ' 09:00:00', 'K1', '客户甲', 100, 40, 0, 0, 1, '李四', ''),"
             " ('SK1', :v0 || ' 10:00:00', 'K1', '客户甲', 0, 30, 0, 0, 3, '李四', '收款'),"
             " ('CK2', :v0 || ' 11:00:00', 'K1', '客户甲', 80, 0, 0, 80, 1, '王五', ''),"
             " ('CK3', :v0 || ' 12:00:00', 'K2', '客户乙', 50, 50, 0, 0, 1, '李四', ''),"
             " ('CK9', '2025-03-01 09:00:00', 'K3', '客户丙', 70, 0, 0, 0, 1, '李四', '')",
             {today()});
        exec("insert into PartBasic (P_ID, P_Name) values ('G1', '阿莫西林')");
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, dzl, Date_Time, DW_ID, DW_Name)"
             " values ('CK1', 4, '商品销售', 'G1', '总仓', 12.5, -10, 0.8, :v0 || ' 09:00:00', 'K1', '客户甲')",
             {today()});
    }
    void TearDown() override
    {
        Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_SK_SKD"));
        SessionTest::TearDown();
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    std::unique_ptr<TF_SK> window() { return yytest::showWindow<TF_SK>(); }
    static void key(QWidget& w, Qt::Key k)
    {
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
        QTest::keyClick(&w, k);
    }

    yytest::MsgBoxScript boxes;
};

// 甲: qk 60, t_yf 30, the 80 settled from prepayment in yfk and je: je = 60 − 30 + 80 = 110.
TEST_F(Receivables, StatementOfTheCustomers)
{
    struct Case {
        const char* name;
        bool allTime;
        bool indebtedOnly;
        const char* employee;
        QStringList types;
        QStringList customers;
    };
    const Case cases[] = {
        {"today", false, false, "", {}, {"K1", "K2"}},
        {"all time", true, false, "", {}, {"K1", "K2", "K3"}},
        {"all time, indebted only", true, true, "", {}, {"K1", "K3"}},
        {"today, the types below 批发", false, false, "", {"T1", "T2"}, {"K1"}},
        {"all time keeps the employee", true, false, "王五", {}, {"K1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accounts::AccountsFilter f;
        f.from = f.to = QDate::currentDate();
        f.employee = QString::fromUtf8(c.employee);
        f.types = c.types;
        TMyADOQuery q;
        accounts::PrepareStatement(accounts::Side::Customer, f, c.allTime, c.indebtedOnly, q);
        q.Open();
        EXPECT_EQ(yytest::column(q, "C_id"), c.customers);
    }
    accounts::AccountsFilter f;
    f.from = f.to = QDate::currentDate();
    TMyADOQuery q;
    accounts::PrepareStatement(accounts::Side::Customer, f, false, false, q);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("C_id"), QStringLiteral("K1")));
    EXPECT_EQ(q.FieldByName("YS").AsCurrency(), C("180"));
    EXPECT_EQ(q.FieldByName("SS").AsCurrency(), C("70"));
    EXPECT_EQ(q.FieldByName("qk").AsCurrency(), C("60"));
    EXPECT_EQ(q.FieldByName("t_yf").AsCurrency(), C("30"));
    EXPECT_EQ(q.FieldByName("yfk").AsCurrency(), C("80"));
    EXPECT_EQ(q.FieldByName("je").AsCurrency(), C("110"));
}

TEST_F(Receivables, WindowBoxesTypesAndLines)
{
    Nav::RegisterSalesWindows();
    ASSERT_NE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_SK")), nullptr);
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("收款账务"));
    auto* pages = yytest::child<QTabWidget>(w.get(), "PageControl1");
    EXPECT_EQ(pages->tabText(1), QStringLiteral("应收实收明细账"));
    EXPECT_EQ(yytest::column(w->Query, "C_id"), (QStringList{"K1", "K2"}));

    // 显示所有欠款客户 with nobody indebted in the period: an empty statement and detail.
    exec("update PJ_CK set SS_je = YS_je, yfk_je = 0 where dj_zt = 1 and id <> 'CK9'");
    exec("update PJ_CK set SS_je = 0 where dj_zt = 3");
    w->CheckBox2->click();
    EXPECT_EQ(w->Query.RecordCount(), 0);
    EXPECT_FALSE(w->PartyQuery.Active());
    EXPECT_TRUE(w->PartyCaption->text().isEmpty());
    // 显示所有账务 too: the old open sale.
    w->CheckBox1->click();
    EXPECT_EQ(yytest::column(w->Query, "C_id"), QStringList{QStringLiteral("K3")});
    EXPECT_EQ(w->PartyCaption->text(), QStringLiteral("客户名称：客户丙  查询时间：所有时间"));
    w->CheckBox1->click();
    w->CheckBox2->click();

    // As the sale windows open it: one customer's whole accounts.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.get(), "ShowPartyAccounts", Q_ARG(QString, QStringLiteral("客户丙"))));
    EXPECT_EQ(yytest::column(w->Query, "C_id"), QStringList{QStringLiteral("K3")});
    EXPECT_TRUE(w->CheckBox1->isChecked());
    w->CheckBox1->click();
    auto* party = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    party->clear();
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();

    // The customer lookup: several hits are listed as code, name, type "客户", telephone, address.
    party->setFocus();
    yytest::typeText(party, QStringLiteral("客户"));
    QTest::keyClick(party, Qt::Key_Return);
    ASSERT_EQ(w->LookupQuery.RecordCount(), 3);
    QStringList titles;
    for (int i = 0; i < w->LookupGrid->ColumnCount(); ++i) titles << w->LookupGrid->Column(i).caption;
    EXPECT_EQ(titles, (QStringList{"客户编号", "客户名称", "类型", "联系电话", "联系地址"}));
    EXPECT_EQ(w->LookupGrid->CellText(0, 2), QStringLiteral("客户"));
    party->clear();

    // The customer types come from their own tree; the top node is every customer. A chosen type
    // hands the focus on to the customer field.
    QApplication::setActiveWindow(w.get());
    pages->setFocus();
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("T3")));
    EXPECT_EQ(yytest::column(w->Query, "C_id"), QStringList{QStringLiteral("K2")});
    EXPECT_TRUE(party->hasFocus());
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("00000001")));
    EXPECT_EQ(w->CategoryText(), QStringLiteral("所有客户"));
    EXPECT_TRUE(w->TypeCodes().isEmpty());

    // 显示所有欠款单据: open documents whatever the period; the lines of a sale with its rate.
    w->ShowPage(TF_SK::Ledger);
    TMyADOQuery& ledger = *w->Page(TF_SK::Ledger).query;
    EXPECT_EQ(ledger.RecordCount(), 4);
    w->CheckBox3->click();
    EXPECT_EQ(yytest::column(ledger, "id"), QStringList{QStringLiteral("CK9")});
    w->CheckBox3->click();
    ASSERT_TRUE(ledger.Locate(QStringLiteral("id"), QStringLiteral("CK1")));
    w->Page(TF_SK::Ledger).grid->SetCurrentSourceRow(ledger.RecNo() - 1);
    ASSERT_EQ(w->LinesQuery.RecordCount(), 1);
    EXPECT_EQ(w->LinesQuery.FieldByName("zje").AsCurrency(), C("100"));

    // A receipt has no goods, but its history (the rest it left) can be seen.
    exec("insert into KhFk (Fk_ID, Date_Time, Fk_je, Yh_je, Settlement, FkTo_ID, zt, C_id, C_Name)"
         " values ('SK1', :v0 || ' 10:00:00', 30, 0, '现金', 'SK1', 3, 'K1', '客户甲')",
         {today()});
    ASSERT_TRUE(ledger.Locate(QStringLiteral("id"), QStringLiteral("SK1")));
    w->Page(TF_SK::Ledger).grid->SetCurrentSourceRow(ledger.RecNo() - 1);
    EXPECT_FALSE(w->LinesQuery.Active());
    EXPECT_TRUE(w->ProcedureEnabled());
    yytest::ModalScript modals;
    modals.on("F_SK_Procedure", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("收款过程"));
        EXPECT_EQ(d->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->RowCount(), 1);
        d->reject();
    });
    w->ProcedureClick();
}

// A period without documents: "打印" (F4) previews each tab's empty grid under its title; "导出" (F3)
// asks for no file; "收款" (F2) opens nothing.
TEST_F(Receivables, AnEmptyPeriodPrintsEachTabsEmptyGridAndExportsNothing)
{
    auto w = window();
    w->SetDates(QDate(2001, 1, 1), QDate(2001, 1, 1));
    const char* titles[] = {"应收款统计", "应收应付明细", "应收单明细", "应收款对账表"};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        w->ShowPage(page);
        yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
        ASSERT_EQ(w->Page(page).grid->RowCount(), 0);
        yytest::ModalScript modals; // a save dialog or a receipt coming up fails the test
        key(*w, Qt::Key_F3);
        key(*w, Qt::Key_F2);
        EXPECT_EQ(modals.pending(), 0);
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(titles[page]));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        key(*w, Qt::Key_F4);
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// 收款 asks the registry for "TF_SK_SKD", hands it the customer of the current row and queries
// again only when it saved.
TEST_F(Receivables, ReceiptDialogThroughTheRegistry)
{
    auto w = window();
    UserRights[3] = QStringLiteral("111111011");
    {
        yytest::ModalScript modals;
        modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
        key(*w, Qt::Key_F2);
    }
    UserRights[3].clear();
    QStringList asked;
    bool save = false;
    Nav::RegisterWindow(
        QStringLiteral("TF_SK_SKD"),
        [&asked](QWidget* parent) -> QWidget* {
            asked << QStringLiteral("TF_SK_SKD");
            return new FakeReceipt(parent);
        },
        false);
    for (bool saved : {false, true}) {
        save = saved;
        const int runs = w->QueryRuns();
        yytest::ModalScript modals;
        modals.on("F_SK_SKD", [&save](QDialog* d) { save ? d->accept() : d->reject(); });
        key(*w, Qt::Key_F2);
        EXPECT_EQ(w->QueryRuns(), runs + (saved ? 1 : 0));
    }
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(FakeReceipt::chosen, (QStringList{"K1", "K1"}));

    // Nothing listed: nothing asked.
    auto* party = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    party->setText(QStringLiteral("无此客户"));
    yytest::child<QPushButton>(w.get(), "BitBtn1")->click();
    key(*w, Qt::Key_F2);
    EXPECT_EQ(asked.size(), 2);
}

} // namespace

#include "receivables_test.moc"
#include "tests/harness/Money.h"
