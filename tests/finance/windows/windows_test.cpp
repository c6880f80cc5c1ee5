// The money windows driven as an operator: the registered names open their windows, an expense
// entered through its dialog, the names dialog's rename behind the modify right, the cash window's
// own rows, the business overview with its detail and text export, and the shift handover (its
// sheet, the print without a dialog, the shift change cancelled, refused by a window and done).

#include "finance/FinanceWindows.h"
#include "finance/TF_Money_Jyqk.h"
#include "finance/TF_Money_Out.h"
#include "finance/TF_Money_OutAdd.h"
#include "finance/TF_Money_Yh.h"
#include "finance/TF_Set_Fy_Sr.h"
#include "finance/TF_jb.h"
#include "finance/money/ShiftFigures.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/widgets/DataGrid.h"
#include "tests/finance/FinanceFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace finance;
using namespace yytest;

namespace {

class MoneyWindows : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        exec("insert into fy_sr(mc,zt,bz) values('房租',0,''),('水电',0,'')");
    }
    static void press(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    static void choose(QWidget* w, const char* name, const QString& text)
    {
        auto* c = w->findChild<QComboBox*>(QLatin1String(name));
        ASSERT_NE(c, nullptr) << name;
        c->setCurrentIndex(c->findText(text));
    }
    MsgBoxScript boxes;
};

} // namespace

TEST_F(MoneyWindows, TheRegisteredNamesOpenTheirWindows)
{
    Nav::RegisterFinanceWindows();
    const struct {
        const char* className;
        const char* caption;
    } windows[] = {{"TF_Money_Out", "费用支出"}, {"TF_Money_In", "其它收入"}, {"TF_Money_Yh", "现金银行"},
                   {"TF_Money_Jyqk", "经营情况表(利润表)"}, {"TF_jb", "当班营业数据"}};
    for (const auto& w : windows) {
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QString::fromUtf8(w.className));
        ASSERT_NE(r, nullptr) << w.className;
        std::unique_ptr<QWidget> made(r->factory(nullptr));
        EXPECT_EQ(made->objectName(), Nav::DefaultFormName(QString::fromUtf8(w.className)));
        EXPECT_EQ(made->windowTitle(), QString::fromUtf8(w.caption));
        EXPECT_EQ(r->docked, QByteArray(w.className) == "TF_jb");
    }
}

TEST_F(MoneyWindows, AnExpenseEnteredThroughItsDialog)
{
    TF_Money_Out w;
    w.show();
    {
        ModalScript modals;
        modals.on("F_Money_OutAdd", [&](QDialog* d) {
            auto* amount = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
            amount->clear();
            QTest::keyClicks(amount, QStringLiteral("-12.567"));
            EXPECT_EQ(amount->text(), QStringLiteral("12.56")) << "no sign, two decimals";
            choose(d, "AdvComboBox1", QStringLiteral("房租"));
            choose(d, "AdvComboBox2", QString());
            choose(d, "AdvComboBox3", QStringLiteral("现金"));
            boxes.answer(QMessageBox::Ok);
            press(d, "Button1");
            EXPECT_EQ(boxes.texts().value(0), QStringLiteral("经办人不能为空，请选择！"));
            EXPECT_TRUE(d->isVisible());
            choose(d, "AdvComboBox2", QStringLiteral("李娜"));
            press(d, "Button1");
        });
        press(&w, "SpeedButton1");
    }
    EXPECT_EQ(money("select dqje from Fy_Sr_jl where mc='房租'"), C("87.44"));
    EXPECT_EQ(w.Page(TF_Money_Out::Entries).query->RecordCount(), 1);
    EXPECT_EQ(w.Page(TF_Money_Out::Summary).query->FieldByName("zje").AsCurrency(), C("12.56"));
    // The dialog remembers the choices for the next entry.
    TF_Money_OutAdd next;
    EXPECT_EQ(next.AdvComboBox2->currentText(), QStringLiteral("李娜"));
    EXPECT_EQ(next.AdvComboBox3->currentText(), QStringLiteral("现金"));
}

TEST_F(MoneyWindows, RenamingAnItemNeedsTheKindsModifyRight)
{
    SaveEntry(MoneyKind::Expense, MoneyEntry{0, QStringLiteral("房租"), C("5"), QDate(2026, 3, 1), QStringLiteral("李娜"),
                                             QStringLiteral("现金"), QString()});
    CurrentUserName = QStringLiteral("张三");
    UserRights[5] = QStringLiteral("1111000000");
    TF_Set_Fy_Sr names(nullptr, MoneyKind::Expense);
    names.show();
    {
        ModalScript modals;
        modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
        press(&names, "ToolButton2");
    }
    UserRights[5] = QStringLiteral("1111100000");
    {
        ModalScript modals;
        modals.on("F_Fy_Sr", [](QDialog* d) {
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            name->setText(QStringLiteral("租金"));
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        press(&names, "ToolButton2");
    }
    EXPECT_EQ(text("select mc from Fy_Sr_jl"), QStringLiteral("租金"));
    // A name in use is not deleted; nothing is asked.
    boxes.answer(QMessageBox::Ok);
    press(&names, "ToolButton3");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("费用已经在使用，不能删除！")});
}

TEST_F(MoneyWindows, TheCashWindowChangesOnlyItsOwnRows)
{
    exec("insert into PJ_CK(id,Date_Time,Settlement,SS,dj_zt) values('CK1',:v0,'现金',12,1)",
         {QString(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:01"))});
    TF_Money_Yh w;
    w.show();
    {
        ModalScript modals;
        modals.on("F_Money_Yh_Crk", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("入款"));
            choose(d, "AdvComboBox1", QStringLiteral("银行"));
            choose(d, "AdvComboBox2", QStringLiteral("李娜"));
            d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->setText(QStringLiteral("30"));
            press(d, "Button1");
        });
        press(&w, "SpeedButton1");
    }
    EXPECT_EQ(money("select dqje from Xj_Yh_jl"), C("30"));
    w.ShowPage(TF_Money_Yh::Statement);
    TMyADOQuery& rows = *w.Page(TF_Money_Yh::Statement).query;
    ASSERT_TRUE(rows.Locate(QStringLiteral("T_ID"), QString()));
    boxes.answer(QMessageBox::Ok);
    w.ModifyClick();
    boxes.answer(QMessageBox::Ok);
    w.DeleteClick();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！"),
                                          QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！")}));
    ASSERT_TRUE(rows.Locate(QStringLiteral("sm"), QStringLiteral("银行入款")));
    boxes.answer(QMessageBox::Yes);
    w.DeleteClick();
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl"), 0);
    EXPECT_EQ(text("select Content from UseLog"), QStringLiteral("删除出入款:[账户名称银行];[金额30元]"));
}

TEST_F(MoneyWindows, TheOverviewItsDetailAndItsTextExport)
{
    exec("insert into Fy_Sr_jl(mc,je,rq,zt,Settlement) values('房租',9,:v0,0,'现金')",
         {QString(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"))});
    exec("insert into Fy_Sr_jl(mc,je,rq,zt,Settlement) values('房租',100,'2001-01-01 10:00:00',0,'现金')");
    TF_Money_Jyqk w;
    w.show();
    QTreeWidgetItem* expenses = w.TreeList1->findItems(QStringLiteral("费用支出"), Qt::MatchRecursive).value(0);
    ASSERT_NE(expenses, nullptr);
    EXPECT_EQ(expenses->text(1), QStringLiteral("￥109.00"));
    EXPECT_EQ(expenses->text(2), QStringLiteral("￥9.00"));
    EXPECT_EQ(w.TreeList1->findItems(QStringLiteral("利润"), Qt::MatchRecursive).value(0)->text(2), QStringLiteral("￥-9.00"));

    w.TreeList1->setCurrentItem(expenses);
    {
        ModalScript modals;
        modals.on("F_Money_Mx", [](QWidget* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("费用支出"));
            EXPECT_EQ(d->findChild<DataGrid*>()->RowCount(), 1);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        press(&w, "SpeedButton2");
    }

    QTemporaryDir dir;
    boxes.answer(QMessageBox::Ok);
    ASSERT_TRUE(w.ExportTo(dir.filePath(QStringLiteral("经营情况.xls"))));
    QFile f(dir.filePath(QStringLiteral("经营情况.xls.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith(QByteArray("\xc0\xfb\xc8\xf3;\xa3\xa4-109.00;\xa3\xa4-9.00\r\n")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
}

namespace {

class Unsaved : public TDockForm {
public:
    Unsaved() : TDockForm(QStringLiteral("F_Unsaved"), QStringLiteral("未保存")) {}
    bool FormCloseQuery() override { return false; }
};

} // namespace

TEST_F(MoneyWindows, TheShiftHandover)
{
    exec("insert into PJ_CK(id,Date_Time,dj_zt,YS_je,SS_je,YH_je,XS_CB,FK_xj,FK_czk,U_Name) values"
         "('CK1','2026-03-02 10:00:00',1,100,100,0,60,70,30,'admin')");
    exec("insert into M_Money(M_ID,M_DataTime,M_M_Money,U_Name) values('M1','2026-03-02 11:00:00',50,'admin')");
    auto w = std::make_unique<TF_jb>();
    w->show();
    w->AdvDateTimePicker1->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    w->AdvDateTimePicker2->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
    w->AdvComboBox2->setCurrentIndex(w->AdvComboBox2->findText(QStringLiteral("admin")));
    press(w.get(), "Button1");
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("当日营业额")), QStringLiteral("120.00")) << "top-ups and cash, not the card";
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("储值卡收费")), QStringLiteral("30.00"));
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("rq1")), QStringLiteral("2026-03-02 10:00:00"));
    EXPECT_EQ(w->Sheet().Variable(QStringLiteral("操作员")), QStringLiteral("admin"));
    ASSERT_NE(w->Preview(), nullptr);
    EXPECT_GE(w->Preview()->Document().FindText(QStringLiteral("￥120.00")), 0);

    QList<ReportOutput::Mode> modes;
    const auto old = ReportOutput::SetInterceptor([&](Report&, ReportOutput::Mode m, const QString&) {
        modes << m;
        return true;
    });
    press(w.get(), "Button2");
    ReportOutput::SetInterceptor(old);
    EXPECT_EQ(modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Print});

    int logins = 0;
    bool answer = false;
    const auto oldLogin = TF_jb::ShiftLogin;
    TF_jb::ShiftLogin = [&](QWidget*) { ++logins; return answer; };
    {
        Unsaved busy;
        busy.show();
        press(w.get(), "Button3");
        EXPECT_EQ(logins, 0) << "a window that holds unsaved work stops the change";
    }
    press(w.get(), "Button3");
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(w->isVisible()) << "a cancelled login leaves the window open";
    answer = true;
    press(w.get(), "Button3");
    EXPECT_EQ(logins, 2);
    EXPECT_FALSE(w->isVisible());
    TF_jb::ShiftLogin = oldLogin;
}
