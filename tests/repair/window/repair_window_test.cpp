// The repair order window driven as the operator drives it: the customer and car lookups, the
// service picker and its editor, the save's checks, a posting through the save prompt with its
// print, the rights on prices and fees, and a pending order opened again.

#include "appkit/PrintDispatch.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/partners/TF_SelectKh.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "appkit/staff/TF_SelectYG.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairLinesPanel.h"
#include "repair/TF_SelectItems.h"
#include "repair/TF_SetItemsAdd.h"
#include "repair/TF_wx_wxd.h"
#include "tests/harness/GridTyping.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using yytest::M;

class RecordingPrints : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode mode, QWidget*) override
    {
        printed << kind + QLatin1Char(':') + id;
        modes << mode;
        return PrintResult::Failed; // a failing print leaves the order posted
    }
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Failed; }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Failed; }
    PrintResult OpenReportDesigner(const QString& report, QWidget*) override
    {
        designed << report;
        return PrintResult::Printed;
    }
    QStringList printed;
    QList<PrintMode> modes;
    QStringList designed;
};

class RepairWindowTest : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, Kc_SP, P_RetailPrice, P_TradePrice1,"
                            " P_TradePrice2, P_TradePrice3) values ('P1', '机油滤芯', '个', '加权平均法', 0, 15, 10, 11, 12)"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'P1', 10, 8)"));
        exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney)"
                            " values ('R01', '更换机油', 'GHJY', 1, 30, 5)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Linkman, C_Tel, C_Stop, C_Money, CarNO)"
                            " values ('K1', '张三', 'ZS', '张先生', '138', 0, -150, '浙A1'),"
                            " ('K2', '李四', 'LS', '李女士', '139', 0, 20, '')"));
        exec(QStringLiteral("insert into C_CarBasic (C_ID, C_CarNO, CarType) values ('K1', '浙A1', '朗逸'),"
                            " ('K1', '浙A2', '帕萨特'), ('K2', '浙B9', '卡罗拉')"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
        SetPrintDispatch(&m_prints);
    }
    void TearDown() override
    {
        SetPrintDispatch(nullptr);
        SessionTest::TearDown();
    }
    std::unique_ptr<TF_wx_wxd> window() { return yytest::showWindow<TF_wx_wxd>(); }

    // The customer picker answered with the one customer its search finds.
    void pickCustomer(TF_wx_wxd& w, const QString& text)
    {
        m_modal.on(QStringLiteral("F_SelectKh"), [](QWidget* d) {
            auto* picker = static_cast<TF_SelectKh*>(d);
            picker->AdvEdit1->setFocus();
            QTest::keyClick(picker->AdvEdit1, Qt::Key_Return); // the one customer found is chosen
        });
        w.LookupCustomer(text);
    }
    // One service line through the picker: search, choose, hours, confirm, save.
    void addService(TF_wx_wxd& w, const char* hours)
    {
        m_modal.on(QStringLiteral("F_SelectItems"), [hours](QWidget* d) {
            auto* p = static_cast<TF_SelectItems*>(d);
            p->ChooseClick();
            p->AdvEdit2->setText(QString::fromLatin1(hours));
            p->ConfirmClick();
            yytest::press(p, Qt::Key_F5);
        });
        w.Lines->AddServices();
    }
    void part(TF_wx_wxd& w, const char* sl)
    {
        exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name) values (:v0, 'P1', cast(:v1 as numeric), 15,"
                            " 'admin')"),
             {w.Sheet().Number(), QString::fromLatin1(sl)});
        w.Lines->Reload();
    }
    void header(TF_wx_wxd& w)
    {
        w.AdvComboBox1->setCurrentIndex(0);
        w.AdvComboBox2->setCurrentIndex(0);
        w.AdvComboBox3->setCurrentIndex(0);
    }
    void save(TF_wx_wxd& w, bool park)
    {
        m_modal.on(QStringLiteral("F_Hint"), [park](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            (park ? hint->RadioButton1 : hint->RadioButton2)->setChecked(true);
            yytest::press(hint, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F5, &w);
    }

    // The action shows one box with that text.
    void expectBox(const QString& text, const std::function<void()>& act)
    {
        boxes.answer(QMessageBox::Ok);
        const int before = boxes.shown().size();
        act();
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().last().text, text);
    }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript m_modal;
    RecordingPrints m_prints;
};

TEST_F(RepairWindowTest, CustomerAndCarLookups)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("维修单"));
    EXPECT_TRUE(w->AdvEdit6->text().startsWith(QStringLiteral("WX") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_TRUE(w->AdvEdit6->text().endsWith(QStringLiteral("-0001")));

    // Two cars: none chosen, both offered; the prepayment shown as such.
    pickCustomer(*w, QStringLiteral("张三"));
    EXPECT_EQ(w->CustomerId, QStringLiteral("K1"));
    EXPECT_EQ(w->AdvEdit3->text(), QStringLiteral("张先生"));
    EXPECT_EQ(w->AdvComboBox5->count(), 2);
    EXPECT_TRUE(w->AdvComboBox5->currentText().isEmpty());
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("客户预付："));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("150.00"));

    // One car: chosen with its type.
    pickCustomer(*w, QStringLiteral("李四"));
    EXPECT_EQ(w->AdvComboBox5->currentText(), QStringLiteral("浙B9"));
    EXPECT_EQ(w->AdvEdit5->text(), QStringLiteral("卡罗拉"));
    EXPECT_EQ(w->BalanceLabel->text(), QStringLiteral("客户欠款："));

    // Another customer's car typed: its owner becomes the customer.
    w->AdvComboBox5->setEditText(QStringLiteral("浙A2"));
    w->CarNumberLeft();
    EXPECT_EQ(w->CustomerId, QStringLiteral("K1"));
    EXPECT_EQ(w->AdvEdit1->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->AdvEdit2->text(), QStringLiteral("138"));
    EXPECT_EQ(w->AdvEdit5->text(), QStringLiteral("帕萨特"));
    EXPECT_EQ(w->AdvEdit4->text(), QStringLiteral("150.00"));
}

TEST_F(RepairWindowTest, SaveChecksThenPostsWithThePromptAndPrints)
{
    auto w = window();
    expectBox(QStringLiteral("请选择待换配件或维修项目！"), [&] { yytest::keyToFocus(Qt::Key_F5, w.get()); });

    const QString number = w->Sheet().Number();
    addService(*w, "1.5");
    part(*w, "2");
    EXPECT_EQ(w->LabourEdit->text(), QStringLiteral("45.00"));
    EXPECT_EQ(w->PartsEdit->text(), QStringLiteral("30.00"));
    EXPECT_FALSE(w->AdvComboBox1->isEnabled()) << "the warehouse is locked while parts are listed";
    expectBox(QStringLiteral("请选择客户！"), [&] { yytest::keyToFocus(Qt::Key_F5, w.get()); });

    pickCustomer(*w, QStringLiteral("李四"));
    header(*w);
    w->SetOther(M("5"));
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("80.00"));
    w->SetOwed(M("30"));
    EXPECT_EQ(w->ReceivedEdit->text(), QStringLiteral("50.00"));
    w->CheckBox1->setChecked(true);
    w->CheckBox2->setChecked(true);
    save(*w, false);

    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK where id = :v0 and dj_zt = 4"), {number}).toInt(), 1);
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K2'"))), M("50"));
    EXPECT_EQ(m_prints.printed, QStringList{QStringLiteral("WX:") + number});
    EXPECT_EQ(m_prints.modes, QList<PrintMode>{PrintMode::PrintDialog})
        << "the print after posting goes through the print dialog, where a printer or a PDF file is chosen";
    // Keep adding: a new order with a new number, the balance shown raised.
    EXPECT_NE(w->Sheet().Number(), number);
    EXPECT_EQ(w->Lines->PartCount() + w->Lines->ServiceCount(), 0);
    EXPECT_TRUE(w->CustomerId.isEmpty());
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
}

// The remark is the group "备注说明" of several lines, posted as the order's remark; the next order
// starts with it empty.
TEST_F(RepairWindowTest, TheRemarkIsAGroupOfSeveralLines)
{
    auto w = window();
    EXPECT_FALSE(w->AdvEdit12->isVisible()) << "no one-line remark in the header";
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("RemarkLabel"))->isVisible());
    ASSERT_TRUE(w->GroupBox3 && w->Memo1);
    EXPECT_EQ(w->GroupBox3->title(), QStringLiteral("备注说明"));
    EXPECT_TRUE(w->Memo1->isVisible());
    EXPECT_GE(w->Memo1->height(), 2 * w->Memo1->fontMetrics().lineSpacing()) << "room for more than one line";

    const QString number = w->Sheet().Number();
    addService(*w, "1");
    pickCustomer(*w, QStringLiteral("李四"));
    header(*w);
    w->Memo1->setFocus();
    QTest::keyClicks(w->Memo1, QStringLiteral("brakes"));
    QTest::keyClick(w->Memo1, Qt::Key_Return);
    QTest::keyClicks(w->Memo1, QStringLiteral("oil"));
    EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("brakes\noil"));
    w->CheckBox1->setChecked(true);
    w->CheckBox2->setChecked(false);
    save(*w, false);
    EXPECT_EQ(scalar(QStringLiteral("select bz from PJ_CK where id = :v0"), {number}).toString(), QStringLiteral("brakes\noil"));
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty()) << "the next order's remark";

    // No more than the remark holds: 1000 characters.
    w->Memo1->setPlainText(QString(1005, QLatin1Char('x')));
    EXPECT_EQ(w->Memo1->toPlainText().size(), 1000);
}

// Amounts typed as the operator types them: the totals follow each key, and the box shows the
// amount with its two decimals once it is left.
TEST_F(RepairWindowTest, TypedAmountsFollowAndShowTwoDecimalsOnceLeft)
{
    auto w = window();
    part(*w, "2");
    for (QLineEdit* box : {w->OtherEdit, w->DiscountEdit}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("10"));
        EXPECT_EQ(box->text(), QStringLiteral("10")) << "the box keeps what is typed while it has the focus";
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->text(), QStringLiteral("10.00"));
    }
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("40.00"));
    EXPECT_EQ(w->ReceivedEdit->text(), QStringLiteral("40.00"));
    EXPECT_EQ(w->OwedEdit->text(), QStringLiteral("-10.00"));
}

TEST_F(RepairWindowTest, PendingOrderIsParkedAndOpenedAgain)
{
    auto w = window();
    const QString number = w->Sheet().Number();
    pickCustomer(*w, QStringLiteral("李四"));
    header(*w);
    part(*w, "2");
    addService(*w, "1");
    w->CheckBox1->setChecked(true);
    save(*w, true);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where id = :v0 and Zt = 6"), {number}).toInt(), 2);
    EXPECT_NE(w->Sheet().Number(), number);

    // The list of pending orders names their customers; the lines of the one chosen show as the
    // order lists them: its part and its service item with the labour fee.
    QStringList shown, chosen;
    QString nameTitle, nameLabel;
    m_modal
        .on(QStringLiteral("F_OpenTempSheet"),
            [&](QWidget* d) {
                auto* o = static_cast<TF_OpenTempSheet*>(d);
                DataGrid* sheets = o->Grids[0];
                nameTitle = sheets->Column(sheets->VisibleColumns().at(2)).caption;
                nameLabel = o->NameLabel->text();
                DataGrid* lines = o->DBGridEh7;
                for (int c : lines->VisibleColumns())
                    shown << lines->Column(c).caption;
                for (int r = 0; r < lines->RowCount(); ++r) {
                    QStringList cells;
                    for (const char* f : {"kind", "p_id", "p_name", "sl", "zje"})
                        cells << lines->CellText(r, lines->ColumnOfField(QString::fromLatin1(f)));
                    shown << cells.join(u' ');
                }
                QTimer::singleShot(0, o, [o] { o->ChooseClick(); });
            })
        .on(QStringLiteral("F_OpenTempSP"), [&](QWidget* d) {
            // The line choice lists the same lines; the service item is taken with half its hours.
            DataGrid* g = static_cast<TF_OpenTempSP*>(d)->DBGridEh1;
            for (int c : g->VisibleColumns())
                chosen << g->Column(c).caption;
            for (int r = 0; r < g->RowCount(); ++r) {
                QStringList cells;
                for (const char* f : {"kind", "P_ID", "P_Name", "t_sl", "zje"})
                    cells << g->CellText(r, g->ColumnOfField(QString::fromLatin1(f)));
                chosen << cells.join(u' ');
            }
            yytest::typeIntoCell(g, 1, "t_sl", "0.5");
            yytest::press(d, Qt::Key_F5);
        });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(chosen, (QStringList{QStringLiteral(" "), QStringLiteral("类别"), QStringLiteral("编码"), QStringLiteral("名称"),
                                   QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量/工时"),
                                   QStringLiteral("金额/工时费"), QStringLiteral("备注"),
                                   QStringLiteral("配件 P1 机油滤芯 2 30.00"),
                                   QStringLiteral("维修项目 R01 更换机油 1 30.00")}));
    EXPECT_EQ(scalar(QStringLiteral("select sl::numeric(10,2) || ':' || ze::numeric(10,2) from T_Table"
                                    " where id = :v0 and wx_zt = 1"),
                     {number})
                  .toString(),
              QStringLiteral("0.50:15.00"));
    EXPECT_EQ(nameTitle, QStringLiteral("客户名称"));
    EXPECT_EQ(nameLabel, QStringLiteral("客户名称："));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("类别"), QStringLiteral("编码"), QStringLiteral("名称"),
                                  QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量/工时"),
                                  QStringLiteral("金额/工时费"), QStringLiteral("备注"),
                                  QStringLiteral("配件 P1 机油滤芯 2 30.00"), QStringLiteral("维修项目 R01 更换机油 1 30.00")}));
    EXPECT_EQ(w->Sheet().Number(), number);
    EXPECT_EQ(w->AdvEdit6->text(), number);
    EXPECT_EQ(w->CustomerId, QStringLiteral("K2"));
    EXPECT_EQ(w->Lines->PartCount(), 1);
    EXPECT_EQ(w->Lines->ServiceCount(), 1);
}

// The part and the service lists keep their column layouts in "Grid.ini" and choose their columns
// from their menus.
TEST_F(RepairWindowTest, BothListsKeepTheirLayoutsAndChooseTheirColumns)
{
    {
        auto w = window();
        EXPECT_EQ(w->findChildren<DataGrid*>(QStringLiteral("DBGridEh1")).size(), 1) << "one grid of each name";
        DataGrid* parts = w->Lines->DBGridEh1;
        DataGrid* services = w->Lines->DBGridEh2;
        parts->SetColumnWidth(parts->ColumnOfField(QStringLiteral("P_Name")), 222);
        services->SetColumnWidth(services->ColumnOfField(QStringLiteral("R_Name")), 233);
        services->SetColumnVisible(services->ColumnOfField(QStringLiteral("bz")), false);
        EXPECT_TRUE(w->close());
    }
    auto w = window();
    DataGrid* parts = w->Lines->DBGridEh1;
    DataGrid* services = w->Lines->DBGridEh2;
    EXPECT_EQ(parts->ColumnWidth(parts->ColumnOfField(QStringLiteral("P_Name"))), 222);
    EXPECT_EQ(services->ColumnWidth(services->ColumnOfField(QStringLiteral("R_Name"))), 233);
    EXPECT_FALSE(services->IsColumnVisible(services->ColumnOfField(QStringLiteral("bz"))));
    for (DataGrid* g : {parts, services}) {
        Q_EMIT g->customContextMenuRequested(QPoint(5, 5));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        menu->close();
        EXPECT_EQ(texts.size(), 4);
        EXPECT_EQ(texts.last(), QStringLiteral("设置显示列"));
    }
}

// The "单价" and "主修人" columns carry a button on their current cell: the price chooser writes the
// chosen price into the line at once, the employee picker the mechanic. A mistyped panel price is
// refused and nothing is written.
TEST_F(RepairWindowTest, TheColumnButtonsChooseThePriceAndTheMechanicAndThePanelRefusesText)
{
    auto w = window();
    part(*w, "2");
    addService(*w, "1");
    DataGrid* parts = w->Lines->DBGridEh1;
    const int price = parts->ColumnOfField(QStringLiteral("dj"));
    parts->SetCurrentSourceRow(0, price);
    const QRect priceButton = parts->CellButtonRect(0, price);
    ASSERT_FALSE(priceButton.isEmpty());
    m_modal.on(QStringLiteral("F_SelectPrice"), [](QWidget* d) {
        auto* p = static_cast<TF_SelectPrice*>(d);
        p->StringGrid1->setCurrentCell(1, 1); // 批发价格2
        p->Button1->click();
    });
    QTest::mouseClick(parts->View()->viewport(), Qt::LeftButton, {}, priceButton.center());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where P_ID = 'P1'"))), M("11"));

    DataGrid* services = w->Lines->DBGridEh2;
    const int mechanic = services->ColumnOfField(QStringLiteral("Personnel_Name"));
    services->SetCurrentSourceRow(0, mechanic);
    ASSERT_FALSE(services->CellButtonRect(0, mechanic).isEmpty());
    m_modal.on(QStringLiteral("F_SelectYG"), [](QWidget* d) { static_cast<TF_SelectYG*>(d)->Choose(); });
    services->View()->setFocus();
    QTest::keyClick(services->View(), Qt::Key_Return, Qt::ControlModifier); // the button from the keyboard
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Personnel_Name from T_Table where P_ID = 'R01'")).toString(),
              QStringLiteral("王五"));
    // Columns without a button: Ctrl+Enter does nothing of the kind.
    EXPECT_TRUE(services->CellButtonRect(0, services->ColumnOfField(QStringLiteral("bz"))).isEmpty());

    // The part panel: "1O" (a letter O) is no price.
    w->Lines->EditPart();
    ASSERT_TRUE(w->Lines->PartPanel->isVisible());
    w->Lines->PartPrice->setText(QStringLiteral("1O"));
    expectBox(QStringLiteral("请输入有效的数值！"), [&] { QTest::keyClick(w->Lines->PartQuantity, Qt::Key_Return); });
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where P_ID = 'P1'"))), M("11"));
    EXPECT_TRUE(w->Lines->PartPanel->isVisible());
    w->Lines->PartPrice->setText(QStringLiteral("12.5"));
    QTest::keyClick(w->Lines->PartQuantity, Qt::Key_Return);
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where P_ID = 'P1'"))), M("12.5"));
    // The service panel the same: "abc" hours are refused.
    w->Lines->EditService();
    w->Lines->ServiceHours->setText(QStringLiteral("abc"));
    expectBox(QStringLiteral("请输入有效的数值！"), [&] { w->Lines->ConfirmService(); });
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select sl from T_Table where P_ID = 'R01'"))), M("1"));
}

TEST_F(RepairWindowTest, PriceAndFeeRightsCloseTheirEdits)
{
    CurrentUserName = QStringLiteral("op");
    UserRights[4] = QStringLiteral("1111111111111111111100111");
    auto w = window();
    const int price = w->Lines->DBGridEh1->ColumnOfField(QStringLiteral("dj"));
    const int fee = w->Lines->DBGridEh2->ColumnOfField(QStringLiteral("ze"));
    EXPECT_FALSE(w->Lines->DBGridEh1->Column(price).editable);
    EXPECT_FALSE(w->Lines->DBGridEh2->Column(fee).editable);
    EXPECT_FALSE(w->Lines->PriceButton->isEnabled()) << "no price is chosen without the right either";
    EXPECT_TRUE(w->Lines->PartPrice->isReadOnly());
    EXPECT_TRUE(w->Lines->ServiceFee->isReadOnly());
    UserRights[4].clear();
}

TEST_F(RepairWindowTest, TheItemEditorAddsAnItemThePickerShows)
{
    TF_SelectItems picker;
    picker.SheetId = QStringLiteral("WX1");
    m_modal.on(QStringLiteral("F_SetItemsAdd"), [](QWidget* d) {
        auto* e = static_cast<TF_SetItemsAdd*>(d);
        e->CheckBox3->setChecked(false);
        e->AdvEdit1->setText(QStringLiteral(" R02 "));
        e->AdvEdit2->setText(QStringLiteral("四轮定位"));
        e->AdvEdit3->setText(QStringLiteral("2"));
        e->AdvEdit4->setText(QStringLiteral("40"));
        EXPECT_EQ(e->AdvEdit6->text(), QStringLiteral("80.00"));
        yytest::press(e, Qt::Key_F5);
    });
    picker.AddItemClick();
    EXPECT_EQ(picker.Items().FieldByName("R_ID").AsString(), QStringLiteral("R02"));
    expectBox(QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！"), [&] { EXPECT_FALSE(picker.SaveClick()); });
    // Both lists of the picker choose their columns; the basket also deletes its line.
    const struct {
        DataGrid* grid;
        QStringList texts;
    } menus[] = {{picker.DBGridEh1, {QStringLiteral("设置显示列")}},
                 {picker.DBGridEh2, {QStringLiteral("删除该项目"), QStringLiteral("设置显示列")}}};
    for (const auto& m : menus) {
        Q_EMIT m.grid->customContextMenuRequested(QPoint(5, 5));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << m.grid->objectName().toStdString();
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        menu->close();
        EXPECT_EQ(texts, m.texts);
    }
}

// What a careless operator types into a figure of the service picker's line panel or the item editor.
// Each text is taken as typed or refused on its box with "请输入有效的数值！", and then nothing is
// staged or stored: never a line or an item of 0 for a text that is no figure, nor one below 0.
const char* const kHostileFigures[] = {"abc", "4o", "1e308", "NaN", "1,5", "12345678901234567890", "-5", ""};

TEST_F(RepairWindowTest, ThePickersLinePanelTakesHoursAndRateAsTypedOrRefusesThem)
{
    const QString invalid = QStringLiteral("请输入有效的数值！");
    for (const bool rateBox : {false, true}) {
        std::vector<const char*> texts(std::begin(kHostileFigures), std::end(kHostileFigures));
        if (rateBox) texts.push_back("12.345"); // in cents, as the item editor keeps it
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(rateBox ? "rate " : "hours ") + text);
            TF_SelectItems picker;
            picker.SheetId = QStringLiteral("WX9");
            picker.show();
            QApplication::setActiveWindow(&picker);
            picker.SpeedButton6Click();
            picker.AdvEdit1->setFocus();
            QTest::keyClick(picker.AdvEdit1, Qt::Key_Space); // choose the item
            ASSERT_TRUE(picker.Panel1->isVisible());
            QLineEdit* box = rateBox ? picker.AdvEdit3 : picker.AdvEdit2;
            yytest::type(box, QString::fromLatin1(text));
            // Enter, Enter: from the hours to the rate, and from the rate the line is confirmed.
            if (!rateBox) {
                QTest::keyClick(picker.AdvEdit2, Qt::Key_Return);
                ASSERT_EQ(QApplication::focusWidget(), picker.AdvEdit3);
            }
            boxes.answer(QMessageBox::Ok);
            const int before = boxes.shown().size();
            QTest::keyClick(picker.AdvEdit3, Qt::Key_Return);
            ASSERT_EQ(boxes.shown().size(), before + 1) << "refused with a word";
            EXPECT_EQ(boxes.shown().last().text, invalid);
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_TRUE(picker.Panel1->isVisible()) << "the message leaves the panel as it was";
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table1 where id = 'WX9'")).toInt(), 0);
        }
    }
    // A figure as typed: 1.5 hours at 25.00 stage 37.50.
    TF_SelectItems picker;
    picker.SheetId = QStringLiteral("WX9");
    picker.show();
    QApplication::setActiveWindow(&picker);
    picker.SpeedButton6Click();
    picker.ChooseClick();
    yytest::type(picker.AdvEdit2, QStringLiteral("1.5"));
    QTest::keyClick(picker.AdvEdit2, Qt::Key_Return);
    yytest::type(picker.AdvEdit3, QStringLiteral("25"));
    QTest::keyClick(picker.AdvEdit3, Qt::Key_Return);
    EXPECT_EQ(scalar(QStringLiteral("select sl::numeric(10,2) || '/' || dj::numeric(10,2) || '/' || ze::numeric(10,2)"
                                    " from T_Table1 where id = 'WX9'"))
                  .toString(),
              QStringLiteral("1.50/25.00/37.50"));
    EXPECT_FALSE(picker.Panel1->isVisible());
}

TEST_F(RepairWindowTest, TheItemEditorTakesItsFiguresAsTypedOrRefusesThem)
{
    const QString invalid = QStringLiteral("请输入有效的数值！");
    const char* const boxesOf[] = {"AdvEdit3", "AdvEdit4", "AdvEdit5"}; // 标准工时, 每工时收费, 提成金额
    for (const char* name : boxesOf) {
        std::vector<const char*> texts(std::begin(kHostileFigures), std::end(kHostileFigures));
        if (QLatin1String(name) == QLatin1String("AdvEdit3")) texts.push_back("1.5"); // whole hours only
        else texts.push_back("12.345"); // in cents: was stored as 12.35
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(name) + " " + text);
            TF_SetItemsAdd editor;
            editor.show();
            QApplication::setActiveWindow(&editor);
            yytest::type(&editor, "AdvEdit1", QStringLiteral("R09"));
            yytest::type(&editor, "AdvEdit2", QStringLiteral("补胎"));
            yytest::type(&editor, name, QString::fromLatin1(text));
            boxes.answer(QMessageBox::Ok);
            const int before = boxes.shown().size();
            yytest::press(&editor, Qt::Key_F5);
            ASSERT_EQ(boxes.shown().size(), before + 1);
            EXPECT_EQ(boxes.shown().last().text, invalid);
            EXPECT_EQ(QApplication::focusWidget(), yytest::child<QLineEdit>(&editor, name));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from RepairBasic where R_ID = 'R09'")).toInt(), 0);
        }
    }
    // The figures as typed.
    TF_SetItemsAdd editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.CheckBox3->setChecked(false);
    yytest::type(&editor, "AdvEdit1", QStringLiteral("R09"));
    yytest::type(&editor, "AdvEdit2", QStringLiteral("补胎"));
    yytest::type(&editor, "AdvEdit3", QStringLiteral("2"));
    yytest::type(&editor, "AdvEdit4", QStringLiteral("40.5"));
    yytest::type(&editor, "AdvEdit5", QStringLiteral("3"));
    yytest::press(&editor, Qt::Key_F5);
    EXPECT_EQ(scalar(QStringLiteral("select Man_Haur::numeric(10,0) || '/' || R_Expense::numeric(10,2) || '/' ||"
                                    " R_FetchMoney::numeric(10,2) from RepairBasic where R_ID = 'R09'"))
                  .toString(),
              QStringLiteral("2/40.50/3.00"));
}

// The picker's search ignores case, as every goods and partner search does: "gh" finds 更换机油 by
// its short code GHJY; a % or _ typed matches itself only.
TEST_F(RepairWindowTest, ThePickersSearchIgnoresCase)
{
    exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney)"
                        " values ('r02', 'Tire rotation', 'TR', 1, 20, 0)"));
    TF_SelectItems picker;
    picker.show();
    QApplication::setActiveWindow(&picker);
    const struct {
        const char* text;
        QStringList codes;
    } cases[] = {
        {"gh", {QStringLiteral("R01")}},         {"GH", {QStringLiteral("R01")}},
        {"ghjy", {QStringLiteral("R01")}},       {"r0", {QStringLiteral("R01"), QStringLiteral("r02")}},
        {"TIRE", {QStringLiteral("r02")}},       {"%", {}},
        {"_", {}},                               {"", {QStringLiteral("R01"), QStringLiteral("r02")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        yytest::type(picker.AdvEdit1, QString::fromLatin1(c.text));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        QStringList codes;
        for (picker.Items().First(); !picker.Items().Eof(); picker.Items().Next())
            codes << picker.Items().FieldByName("R_ID").AsString();
        codes.sort();
        EXPECT_EQ(codes, c.codes);
    }
}

// Leaving the picker's line panel hides it without a change; a refusal's message leaves it shown.
TEST_F(RepairWindowTest, LeavingThePickersLinePanelHidesIt)
{
    TF_SelectItems picker;
    picker.SheetId = QStringLiteral("WX9");
    picker.show();
    QApplication::setActiveWindow(&picker);
    picker.SpeedButton6Click();
    picker.AdvEdit1->setFocus();
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Space);
    ASSERT_TRUE(picker.Panel1->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), picker.AdvEdit2);
    QTest::keyClick(picker.AdvEdit2, Qt::Key_Tab); // within the panel: it stays
    EXPECT_TRUE(picker.Panel1->isVisible());
    QTest::mouseClick(picker.AdvEdit1, Qt::LeftButton); // the search box
    EXPECT_FALSE(picker.Panel1->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table1 where id = 'WX9'")).toInt(), 0);
    // The list's own panel of the repair order leaves the same way.
    auto w = window();
    addService(*w, "1");
    QApplication::setActiveWindow(w.get());
    w->Lines->EditService();
    ASSERT_TRUE(w->Lines->ServicePanel->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), w->Lines->ServiceHours);
    w->AdvEdit1->setFocus();
    EXPECT_FALSE(w->Lines->ServicePanel->isVisible());
}

// The service picker shows the basket left by an earlier visit closed with Esc: a line deleted
// there is not saved, and an emptied basket is refused on 保存 like one never filled.
TEST_F(RepairWindowTest, TheServicePickerShowsTheBasketOfAnEarlierVisit)
{
    auto w = window();
    m_modal.on(QStringLiteral("F_SelectItems"), [](QWidget* d) {
        auto* p = static_cast<TF_SelectItems*>(d);
        p->AdvEdit1->setFocus();
        QTest::keyClick(p->AdvEdit1, Qt::Key_Space);
        QTest::keyClick(p->AdvEdit2, Qt::Key_Return); // hours, then the rate
        QTest::keyClick(p->AdvEdit3, Qt::Key_Return); // confirmed into the basket
        EXPECT_EQ(p->DBGridEh2->RowCount(), 1);
        yytest::press(p, Qt::Key_Escape);
    });
    w->Lines->AddServices();
    ASSERT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(w->Lines->ServiceCount(), 0);

    m_modal.on(QStringLiteral("F_SelectItems"), [this](QWidget* d) {
        auto* p = static_cast<TF_SelectItems*>(d);
        ASSERT_EQ(p->DBGridEh2->RowCount(), 1) << "the line staged in the earlier visit";
        EXPECT_EQ(p->Basket().FieldByName("R_Name").AsString(), QStringLiteral("更换机油"));
        p->DBGridEh2->SetCurrentSourceRow(0);
        boxes.answer(QMessageBox::Yes);
        p->DeleteBasketClick();
        EXPECT_EQ(p->DBGridEh2->RowCount(), 0);
        boxes.answer(QMessageBox::Ok);
        yytest::press(p, Qt::Key_F5);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！"));
        EXPECT_TRUE(p->isVisible());
        yytest::press(p, Qt::Key_Escape);
    });
    w->Lines->AddServices();
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(w->Lines->ServiceCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {w->Sheet().Number()}).toInt(), 0);
}

// Parts and service items wait in the same basket table under the order's number, and each picker
// saves only its own: a part left in the parts picker stays out of a service save and is saved
// later as a part line; a service left in the service picker (Esc) stays out of a parts save and
// out of the parts picker's Esc with Yes.
TEST_F(RepairWindowTest, EachPickerSavesOnlyItsOwnKindOfLine)
{
    auto w = window();
    header(*w);
    const QString number = w->Sheet().Number();
    // "P_ID:kind" of the order's lines, and the P_IDs left in the baskets, in the order staged.
    const auto lines = [&] {
        QStringList out;
        auto q = open(QStringLiteral("select P_ID, coalesce(wx_zt, 0) as k from T_Table where id = :v0 order by Auto_ID"),
                      {number});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("P_ID").AsString() + QLatin1Char(':') + q->FieldByName("k").AsString();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    const auto basket = [&] {
        QStringList out;
        auto q = open(QStringLiteral("select P_ID from T_Table1 where id = :v0 order by Auto_ID"), {number});
        for (q->First(); !q->Eof(); q->Next()) out << q->FieldByName("P_ID").AsString();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    // In the parts picker: P1 searched, the line dialog answered with the quantity.
    const auto stagePart = [this](QWidget* d, const char* qty) {
        m_modal.on(QStringLiteral("F_Temp_Sl_1"), [qty](QWidget* dialog) {
            auto* line = static_cast<TF_Temp_Sl_1*>(dialog);
            yytest::retype(line->QuantityEdit, QString::fromLatin1(qty));
            QTest::keyClick(line->QuantityEdit, Qt::Key_F5);
        });
        auto* p = static_cast<TF_SelectSPck*>(d);
        p->Edit1->clear();
        yytest::typeText(p->Edit1, QStringLiteral("P1"));
        QTest::keyClick(p->Edit1, Qt::Key_Return);
    };

    // A key of the parts picker, typed in its search box.
    const auto partsKey = [](QWidget* d, Qt::Key k) {
        auto* p = static_cast<TF_SelectSPck*>(d);
        QApplication::setActiveWindow(p);
        p->Edit1->setFocus();
        QTest::keyClick(p->Edit1, k);
    };

    // A part staged, the parts picker closed by its window's close button: the part waits.
    m_modal.on(QStringLiteral("F_SelectSPck"), [&](QWidget* d) {
        stagePart(d, "2");
        d->close();
    });
    w->Lines->AddParts();
    ASSERT_EQ(m_modal.pending(), 0);
    ASSERT_EQ(basket(), "P1");
    // A service saved: it is the order's only line, a service line; the part still waits.
    addService(*w, "1");
    ASSERT_EQ(lines(), "R01:1");
    EXPECT_EQ(w->Lines->ServiceCount(), 1);
    EXPECT_EQ(w->Lines->PartCount(), 0);
    ASSERT_EQ(basket(), "P1");
    // The parts picker shows the waiting part and its 保存 makes it a part line.
    m_modal.on(QStringLiteral("F_SelectSPck"), [&](QWidget* d) {
        auto* p = static_cast<TF_SelectSPck*>(d);
        EXPECT_EQ(p->DBGridEh3->RowCount(), 1);
        partsKey(d, Qt::Key_F5);
    });
    w->Lines->AddParts();
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(lines(), "R01:1 P1:0");
    EXPECT_EQ(w->Lines->PartCount(), 1);
    EXPECT_EQ(basket(), "");

    // A service chosen and left with Esc: a part given up with Esc and Yes leaves it, a part saved
    // goes in alone.
    m_modal.on(QStringLiteral("F_SelectItems"), [](QWidget* d) {
        auto* p = static_cast<TF_SelectItems*>(d);
        p->ChooseClick();
        p->AdvEdit2->setText(QStringLiteral("2"));
        p->ConfirmClick();
        yytest::press(p, Qt::Key_Escape);
    });
    w->Lines->AddServices();
    ASSERT_EQ(basket(), "R01");
    m_modal.on(QStringLiteral("F_SelectSPck"), [&](QWidget* d) {
        stagePart(d, "1");
        boxes.answer(QMessageBox::Yes);
        partsKey(d, Qt::Key_Escape);
    });
    w->Lines->AddParts();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("已经选择了药品，是否要退出?"));
    EXPECT_EQ(basket(), "R01");
    m_modal.on(QStringLiteral("F_SelectSPck"), [&](QWidget* d) {
        stagePart(d, "1");
        partsKey(d, Qt::Key_F5);
    });
    w->Lines->AddParts();
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(lines(), "R01:1 P1:0 P1:0");
    EXPECT_EQ(w->Lines->PartCount(), 2);
    EXPECT_EQ(w->Lines->ServiceCount(), 1);
    EXPECT_EQ(basket(), "R01");
}

// A mechanic chosen with the column's button: the cursor moves on to the line's remark.
TEST_F(RepairWindowTest, AfterTheMechanicIsChosenTheCursorMovesToTheRemark)
{
    auto w = window();
    addService(*w, "1");
    QApplication::setActiveWindow(w.get());
    DataGrid* services = w->Lines->DBGridEh2;
    services->SetCurrentSourceRow(0, services->ColumnOfField(QStringLiteral("Personnel_Name")));
    services->View()->setFocus();
    m_modal.on(QStringLiteral("F_SelectYG"), [](QWidget* d) { static_cast<TF_SelectYG*>(d)->Choose(); });
    QTest::keyClick(services->View(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select Personnel_Name from T_Table where P_ID = 'R01'")).toString(),
              QStringLiteral("王五"));
    EXPECT_EQ(services->CurrentColumn(), services->ColumnOfField(QStringLiteral("bz")));
    EXPECT_EQ(w->focusWidget(), services->View()) << "the window's focus is on the list";
}

// The money received as typed stays while the lines are read again with the same total (a mechanic
// chosen, a line's remark typed); a change of the total brings the total back into it.
TEST_F(RepairWindowTest, TheReceivedAmountTypedStaysUntilTheTotalChanges)
{
    auto w = window();
    part(*w, "5");     // 75.00
    addService(*w, "10"); // 300.00
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("375.00"));
    QApplication::setActiveWindow(w.get());
    w->ReceivedEdit->setFocus();
    w->ReceivedEdit->selectAll();
    QTest::keyClicks(w->ReceivedEdit, QStringLiteral("300"));
    QTest::keyClick(w->ReceivedEdit, Qt::Key_Tab);
    EXPECT_EQ(w->OwedEdit->text(), QStringLiteral("75.00"));

    DataGrid* services = w->Lines->DBGridEh2;
    services->SetCurrentSourceRow(0, services->ColumnOfField(QStringLiteral("Personnel_Name")));
    services->View()->setFocus();
    m_modal.on(QStringLiteral("F_SelectYG"), [](QWidget* d) { static_cast<TF_SelectYG*>(d)->Choose(); });
    QTest::keyClick(services->View(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_modal.pending(), 0);
    ASSERT_EQ(scalar(QStringLiteral("select Personnel_Name from T_Table where P_ID = 'R01'")).toString(),
              QStringLiteral("王五"));
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("375.00"));
    EXPECT_EQ(w->ReceivedEdit->text(), QStringLiteral("300.00")) << "the mechanic leaves the money received";
    EXPECT_EQ(w->OwedEdit->text(), QStringLiteral("75.00"));
    EXPECT_EQ(w->RepairAmounts().received, M("300"));

    // A line's remark typed in its cell: the same.
    yytest::typeIntoCell(services, 0, "bz", "LF");
    EXPECT_EQ(w->ReceivedEdit->text(), QStringLiteral("300.00"));
    EXPECT_EQ(w->OwedEdit->text(), QStringLiteral("75.00"));

    // Another part: the total changes and the received amount follows it.
    part(*w, "1");
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("390.00"));
    EXPECT_EQ(w->ReceivedEdit->text(), QStringLiteral("390.00"));
    EXPECT_EQ(w->OwedEdit->text(), QStringLiteral("0.00"));
}

// A figure below 0 in the lists' cells is refused by the lines themselves: hours, fee and price.
TEST_F(RepairWindowTest, TheLinesRefuseAFigureBelowZero)
{
    auto w = window();
    part(*w, "2");
    addService(*w, "1");
    QApplication::setActiveWindow(w.get());
    struct {
        DataGrid* grid;
        const char* field;
        const char* table;
    } cells[] = {{w->Lines->DBGridEh2, "sl", "R01"}, {w->Lines->DBGridEh2, "ze", "R01"}, {w->Lines->DBGridEh1, "dj", "P1"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.field);
        const QString sql = QStringLiteral("select %1::numeric(10,2) from T_Table where P_ID = '%2'")
                                .arg(QLatin1String(c.field), QLatin1String(c.table));
        const QString before = scalar(sql).toString();
        const int column = c.grid->ColumnOfField(QLatin1String(c.field));
        c.grid->SetCurrentSourceRow(0, column);
        c.grid->View()->setFocus();
        boxes.answer(QMessageBox::Ok);
        const int shown = boxes.shown().size();
        c.grid->EditCurrentCell();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("-5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // a refusal of the cell's text is told once its editor is closed
        ASSERT_EQ(boxes.shown().size(), shown + 1) << "refused with a word";
        EXPECT_EQ(boxes.shown().last().text, QStringLiteral("请输入有效的数值！"));
        EXPECT_EQ(scalar(sql).toString(), before);
    }
    // The picker's basket the same: hours and fee of a chosen line.
    TF_SelectItems picker;
    picker.SheetId = QStringLiteral("WX9");
    picker.show();
    QApplication::setActiveWindow(&picker);
    picker.SpeedButton6Click();
    picker.ChooseClick();
    picker.ConfirmClick();
    picker.PageControl1->setCurrentIndex(1);
    for (const char* field : {"sl", "ze"}) {
        SCOPED_TRACE(field);
        const QString sql = QStringLiteral("select %1::numeric(10,2) from T_Table1 where id = 'WX9'").arg(QLatin1String(field));
        const QString before = scalar(sql).toString();
        picker.DBGridEh2->SetCurrentSourceRow(0, picker.DBGridEh2->ColumnOfField(QLatin1String(field)));
        picker.DBGridEh2->View()->setFocus();
        boxes.answer(QMessageBox::Ok);
        const int shown = boxes.shown().size();
        picker.DBGridEh2->EditCurrentCell();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("-5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.shown().size(), shown + 1) << "refused with a word";
        EXPECT_EQ(boxes.shown().last().text, QStringLiteral("请输入有效的数值！"));
        EXPECT_EQ(scalar(sql).toString(), before);
    }
}

// A part's quantity is a whole number of parts: "1.5" typed in the panel's 数量 box or in the grid's
// cell is refused on it and the line keeps its 2, never rounded to another count.
TEST_F(RepairWindowTest, APartQuantityWithAFractionIsRefusedNotRounded)
{
    auto w = window();
    part(*w, "2");
    QApplication::setActiveWindow(w.get());
    const QString sql = QStringLiteral("select sl::numeric(10,2)::text from T_Table where P_ID = 'P1'");
    repair::RepairLinesPanel* lines = w->Lines;
    for (const char* typed : {"1.5", "2.6", "0.4"}) {
        SCOPED_TRACE(typed);
        lines->EditPart();
        ASSERT_TRUE(lines->PartPanel->isVisible());
        lines->PartQuantity->setFocus();
        lines->PartQuantity->setText(QString::fromLatin1(typed));
        expectBox(QStringLiteral("请输入有效的数值！"), [&] { QTest::keyClick(lines->PartQuantity, Qt::Key_Return); });
        EXPECT_EQ(scalar(sql).toString(), QStringLiteral("2.00"));
        EXPECT_TRUE(lines->PartPanel->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), lines->PartQuantity);
        EXPECT_EQ(lines->PartQuantity->selectedText(), QString::fromLatin1(typed));
        lines->PartPanel->hide();

        DataGrid* grid = lines->DBGridEh1;
        grid->SetCurrentSourceRow(0, grid->ColumnOfField(QStringLiteral("sl")));
        grid->View()->setFocus();
        boxes.answer(QMessageBox::Ok);
        const int shown = boxes.shown().size();
        grid->EditCurrentCell();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.shown().size(), shown + 1) << "refused with a word";
        EXPECT_EQ(boxes.shown().last().text, QStringLiteral("请输入有效的数值！"));
        EXPECT_EQ(scalar(sql).toString(), QStringLiteral("2.00"));
    }
    // A whole number is taken as typed.
    lines->EditPart();
    lines->PartQuantity->setText(QStringLiteral("3"));
    QTest::keyClick(lines->PartQuantity, Qt::Key_Return);
    EXPECT_EQ(scalar(sql).toString(), QStringLiteral("3.00"));
}

// The amounts typed in the repair order are read at each key as every typed figure is: a key that
// makes the text no amount of 0 or more is refused at once, the box shows the amount it had before
// that key, and the amounts shown stay one set (total = parts + other, owed = total - received -
// discount), which is what the order saves.
TEST_F(RepairWindowTest, TypedAmountsAreRefusedAtTheKeyThatMakesThemNoAmount)
{
    auto w = window();
    part(*w, "2"); // 30.00 of parts
    QApplication::setActiveWindow(w.get());
    auto amount = [](QLineEdit* e) { return Currency::FromString(e->text()); };
    for (QLineEdit* box : {w->OtherEdit, w->ReceivedEdit, w->DiscountEdit, w->OwedEdit}) {
        for (const char* text : kHostileFigures) {
            if (!*text) continue; // an empty box is an amount of 0
            SCOPED_TRACE(box->objectName().toStdString() + " " + text);
            yytest::type(box, QStringLiteral("5"));
            box->selectAll();
            Currency had = Currency::FromInt(5);
            const int before = boxes.shown().size();
            for (const char* c = text; *c && boxes.shown().size() == before; ++c) {
                if (box->selectedText().isEmpty()) had = Currency::FromString(box->text());
                boxes.answer(QMessageBox::Ok);
                QTest::keyClick(box, *c);
            }
            ASSERT_EQ(boxes.shown().size(), before + 1) << "refused with a word";
            EXPECT_EQ(boxes.shown().last().text, QStringLiteral("请输入有效的数值！"));
            EXPECT_EQ(box->text().toStdString(), had.ToString(2).toStdString()) << "the amount it had";
            EXPECT_EQ(QApplication::focusWidget(), box);
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_EQ(amount(w->TotalEdit), Currency::FromInt(30) + amount(w->OtherEdit));
            EXPECT_EQ(amount(w->OwedEdit), amount(w->TotalEdit) - amount(w->ReceivedEdit) - amount(w->DiscountEdit));
        }
    }
}

// The entry of a job by the controls the two lists and the customer block offer: the hints, the
// groups and columns, each list's menu, a double click adding on an empty list and changing on a
// full one, the part panel (Enter price -> quantity -> confirm, its total, 取消), the service
// panel (hours set the fee at the line's rate; Enter hours -> fee -> confirm), both deletions'
// questions, the warehouse locked while parts are listed, and the customer found from its
// button and from a double click on the car number.
TEST_F(RepairWindowTest, TheEntryByItsListsPanelsMenusAndCustomerBlock)
{
    auto w = window();
    repair::RepairLinesPanel* lines = w->Lines;
    EXPECT_EQ(lines->PartsGroup->title(), QStringLiteral("使用配件"));
    EXPECT_EQ(lines->ServicesGroup->title(), QStringLiteral("维修项目"));
    QStringList tools;
    for (QToolButton* b : {lines->SpeedButton2, lines->SpeedButton3, lines->SpeedButton4, lines->SpeedButton8,
                           lines->SpeedButton9, lines->SpeedButton10})
        tools << b->text() + QLatin1Char('|') + b->toolTip();
    EXPECT_EQ(tools, (QStringList{"添加配件|快捷键F8", "修改配件|快捷键F9", "删除配件|快捷键F10", "添加维修|快捷键F8",
                                  "修改维修|快捷键F9", "删除维修|快捷键F10"}));
    EXPECT_EQ(lines->PriceButton->toolTip(), QStringLiteral("选择其它价格"));
    EXPECT_EQ(w->AdvComboBox5->toolTip(), QStringLiteral("双击查找车牌号码"));
    EXPECT_EQ(w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->toolTip(), QStringLiteral("查找客户"));
    const auto titles = [](DataGrid* g) {
        QStringList out;
        for (int c = 0; c < g->Model()->columnCount(); ++c)
            if (!g->View()->isColumnHidden(c)) out << g->Model()->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    EXPECT_EQ(titles(lines->DBGridEh1), (QStringList{"配件编码", "配件名称", "单位", "单价", "数量", "总金额", "备注"}));
    EXPECT_EQ(titles(lines->DBGridEh2), (QStringList{"维修项目代码", "维修项目名称", "标准工时", "工时费", "主修人", "备注"}));

    // An empty service list: a double click adds (the picker).
    m_modal.on(QStringLiteral("F_SelectItems"), [](QWidget* d) {
        auto* p = static_cast<TF_SelectItems*>(d);
        p->ChooseClick();
        p->AdvEdit2->setText(QStringLiteral("1"));
        p->ConfirmClick();
        yytest::press(p, Qt::Key_F5);
    });
    QWidget* serviceViewport = lines->DBGridEh2->View()->viewport();
    QTest::mouseDClick(serviceViewport, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(m_modal.pending(), 0);
    ASSERT_EQ(lines->ServiceCount(), 1);
    // A full one: a double click opens the panel; hours 1.5 at the line's 30.00 make 45.00.
    QTableView* sv = lines->DBGridEh2->View();
    const QPoint firstService = sv->visualRect(sv->model()->index(0, 1)).center();
    QTest::mouseDClick(sv->viewport(), Qt::LeftButton, {}, firstService);
    ASSERT_TRUE(lines->ServicePanel->isVisible());
    EXPECT_EQ(w->focusWidget(), lines->ServiceHours);
    lines->ServiceHours->selectAll();
    yytest::typeText(lines->ServiceHours, QStringLiteral("1.5"));
    EXPECT_EQ(Currency::Parse(lines->ServiceFee->text()).value_or(Currency()), M("45"));
    QTest::keyClick(lines->ServiceHours, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), lines->ServiceFee);
    QTest::keyClick(lines->ServiceFee, Qt::Key_Return);
    EXPECT_FALSE(lines->ServicePanel->isVisible());
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select ze from T_Table where P_ID = 'R01'"))), M("45"));
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select sl from T_Table where P_ID = 'R01'"))), M("1.5"));

    // The parts: the warehouse is open while none is listed.
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
    part(*w, "2");
    EXPECT_FALSE(w->AdvComboBox1->isEnabled()) << "locked while parts are listed";
    QTableView* pv = lines->DBGridEh1->View();
    const QPoint firstPart = pv->visualRect(pv->model()->index(0, 1)).center();
    QTest::mouseDClick(pv->viewport(), Qt::LeftButton, {}, firstPart);
    ASSERT_TRUE(lines->PartPanel->isVisible());
    EXPECT_EQ(w->focusWidget(), lines->PartPrice);
    EXPECT_TRUE(lines->PartAmount->isReadOnly());
    lines->PartPrice->selectAll();
    yytest::typeText(lines->PartPrice, QStringLiteral("14"));
    QTest::keyClick(lines->PartPrice, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), lines->PartQuantity);
    lines->PartQuantity->selectAll();
    yytest::typeText(lines->PartQuantity, QStringLiteral("3"));
    EXPECT_EQ(Currency::Parse(lines->PartAmount->text()).value_or(Currency()), M("42"));
    QTest::keyClick(lines->PartQuantity, Qt::Key_Return);
    EXPECT_FALSE(lines->PartPanel->isVisible());
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj * sl from T_Table where P_ID = 'P1'"))), M("42"));
    // 取消 leaves the line.
    lines->EditPart();
    lines->PartPrice->setText(QStringLiteral("99"));
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* b : lines->PartPanel->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("取消")) cancel = b;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(lines->PartPanel->isVisible());
    EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table where P_ID = 'P1'"))), M("14"));

    // Each list's menu.
    EXPECT_EQ(yytest::captions(yytest::openContextMenu(lines->DBGridEh1, QPoint(5, 5))),
              (QStringList{"添加配件", "修改配件", "删除配件", "", "设置显示列"}));
    EXPECT_EQ(yytest::captions(yytest::openContextMenu(lines->DBGridEh2, QPoint(5, 5))),
              (QStringList{"添加维修", "修改维修", "删除维修", "", "设置显示列"}));

    // The deletions ask first; No keeps the line, Yes takes it and the warehouse opens again.
    boxes.answer(QMessageBox::No);
    QTest::mouseClick(lines->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否要删除该配件信息?"));
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.shown().last().defaultButton, QMessageBox::No);
    EXPECT_EQ(lines->PartCount(), 1);
    boxes.answer(QMessageBox::Yes);
    yytest::openContextMenu(lines->DBGridEh1, QPoint(5, 5), QStringLiteral("删除配件"));
    EXPECT_EQ(lines->PartCount(), 0);
    EXPECT_TRUE(w->AdvComboBox1->isEnabled());
    boxes.answer(QMessageBox::No);
    QTest::mouseClick(lines->SpeedButton10, Qt::LeftButton);
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否要删除该维修项目?"));
    EXPECT_EQ(lines->ServiceCount(), 1);

    // The customer from its button, then from a double click on a car number.
    m_modal.on(QStringLiteral("F_SelectKh"), [](QWidget* d) {
        auto* picker = static_cast<TF_SelectKh*>(d);
        EXPECT_EQ(picker->AdvEdit1->text(), QStringLiteral("李四"));
        picker->AdvEdit1->setFocus();
        QTest::keyClick(picker->AdvEdit1, Qt::Key_Return);
    });
    w->AdvEdit1->setText(QStringLiteral("李四"));
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    EXPECT_EQ(w->CustomerId, QStringLiteral("K2"));
    m_modal.on(QStringLiteral("F_SelectKh"), [](QWidget* d) {
        auto* picker = static_cast<TF_SelectKh*>(d);
        EXPECT_EQ(picker->AdvEdit1->text(), QStringLiteral("浙A1"));
        static_cast<QDialog*>(d)->reject();
    });
    w->AdvComboBox5->setEditText(QStringLiteral("浙A1"));
    QTest::mouseDClick(w->AdvComboBox5->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(m_modal.pending(), 0);
}

// The keys of the entry: Enter walks contact -> phone -> car number -> car type -> invoice number
// -> pick-up date and other charges -> received -> discount -> account; Enter, Space and a double
// click on the customer name open the customer picker; F8, F9 and F10 act on the list with the
// focus (the order's own keys, kept).
TEST_F(RepairWindowTest, TheEntrysKeys)
{
    auto w = window();
    QApplication::setActiveWindow(w.get());
    const auto walk = [&](std::initializer_list<QWidget*> chain) {
        QList<QWidget*> widgets(chain);
        widgets.first()->setFocus();
        for (int i = 1; i < widgets.size(); ++i) {
            QWidget* f = w->focusWidget();
            ASSERT_NE(f, nullptr);
            QTest::keyClick(f, Qt::Key_Return);
            QWidget* now = w->focusWidget();
            EXPECT_TRUE(now == widgets[i] || widgets[i]->isAncestorOf(now)) << i;
        }
    };
    walk({w->AdvEdit3, w->AdvEdit2, w->AdvComboBox5, w->AdvEdit5, w->AdvEdit7, w->DateTimePicker1});
    walk({w->OtherEdit, w->ReceivedEdit, w->DiscountEdit, w->AdvComboBox3});

    for (int way = 0; way < 3; ++way) {
        m_modal.on(QStringLiteral("F_SelectKh"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        w->AdvEdit1->setFocus();
        if (way == 0)
            QTest::keyClick(w->AdvEdit1, Qt::Key_Return);
        else if (way == 1)
            QTest::keyClick(w->AdvEdit1, Qt::Key_Space);
        else
            QTest::mouseDClick(w->AdvEdit1, Qt::LeftButton);
        EXPECT_EQ(m_modal.pending(), 0) << way;
    }

    // F8 adds to the list with the focus, F9 changes its line, F10 deletes it.
    part(*w, "1");
    QApplication::setActiveWindow(w.get()); // active again after the pickers, as under the operator's hands
    w->Lines->DBGridEh2->View()->setFocus();
    m_modal.on(QStringLiteral("F_SelectItems"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    QTest::keyClick(w->Lines->DBGridEh2->View(), Qt::Key_F8);
    EXPECT_EQ(m_modal.pending(), 0);
    QApplication::setActiveWindow(w.get());
    w->Lines->DBGridEh1->View()->setFocus();
    QTest::keyClick(w->Lines->DBGridEh1->View(), Qt::Key_F9);
    EXPECT_TRUE(w->Lines->PartPanel->isVisible());
    QApplication::setActiveWindow(w.get());
    QTableView* parts = w->Lines->DBGridEh1->View();
    QTest::mouseClick(parts->viewport(), Qt::LeftButton, {}, parts->visualRect(parts->model()->index(0, 1)).center());
    boxes.answer(QMessageBox::Yes);
    const int shown = boxes.shown().size();
    QTest::keyClick(w->Lines->DBGridEh1->View(), Qt::Key_F10);
    ASSERT_EQ(boxes.shown().size(), shown + 1);
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否要删除该配件信息?"));
    EXPECT_EQ(w->Lines->PartCount(), 0);
}


// Each figure within what a typed figure may be, but a product of them no figure can hold: the
// picker's fee (hours × rate), the item editor's total and a part line's amount (price × quantity)
// are refused on their box, and nothing of them is staged or stored (the fee was stored as what the
// fixed-point arithmetic left of it, the parts total read as 0.00 with a message naming 24 digits).
TEST_F(RepairWindowTest, AFeeOrALineAmountNoFigureCanHoldIsRefused)
{
    const QString invalid = QStringLiteral("请输入有效的数值！");
    const QString huge = QStringLiteral("999999999999");
    {
        TF_SelectItems picker;
        picker.SheetId = QStringLiteral("WX9");
        picker.show();
        QApplication::setActiveWindow(&picker);
        picker.SpeedButton6Click();
        picker.ChooseClick();
        yytest::type(picker.AdvEdit2, huge);
        QTest::keyClick(picker.AdvEdit2, Qt::Key_Return);
        yytest::type(picker.AdvEdit3, huge);
        expectBox(invalid, [&] { QTest::keyClick(picker.AdvEdit3, Qt::Key_Return); });
        EXPECT_EQ(QApplication::focusWidget(), picker.AdvEdit3);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table1 where id = 'WX9'")).toInt(), 0);
    }
    {
        TF_SetItemsAdd editor;
        editor.show();
        QApplication::setActiveWindow(&editor);
        yytest::type(&editor, "AdvEdit1", QStringLiteral("R09"));
        yytest::type(&editor, "AdvEdit2", QStringLiteral("补胎"));
        yytest::type(&editor, "AdvEdit3", QStringLiteral("100000"));
        yytest::type(&editor, "AdvEdit4", huge);
        expectBox(invalid, [&] { yytest::press(&editor, Qt::Key_F5); });
        EXPECT_EQ(QApplication::focusWidget(), editor.AdvEdit4);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from RepairBasic where R_ID = 'R09'")).toInt(), 0);
    }
    auto w = window();
    part(*w, "2");
    QApplication::setActiveWindow(w.get());
    const QString line = QStringLiteral("select dj::numeric(20,2) || '/' || sl::numeric(20,0) from T_Table where P_ID = 'P1'");
    // The line panel: price and quantity together.
    w->Lines->DBGridEh1->SetCurrentSourceRow(0);
    w->Lines->EditPart();
    ASSERT_TRUE(w->Lines->PartPanel->isVisible());
    yytest::type(w->Lines->PartPrice, huge);
    yytest::type(w->Lines->PartQuantity, huge);
    expectBox(invalid, [&] { w->Lines->ConfirmPart(); });
    EXPECT_EQ(scalar(line).toString(), QStringLiteral("15.00/2"));
    w->Lines->PartPanel->hide();
    // The list's cells: a price, then a quantity, each too large for the other one stored.
    for (const auto& [field, text] : {std::pair{"dj", huge}, std::pair{"sl", huge}}) {
        SCOPED_TRACE(field);
        if (QLatin1String(field) == QLatin1String("sl")) exec(QStringLiteral("update T_Table set dj = 999999999 where P_ID = 'P1'"));
        const QString before = scalar(line).toString();
        DataGrid* grid = w->Lines->DBGridEh1;
        grid->SetCurrentSourceRow(0, grid->ColumnOfField(QLatin1String(field)));
        grid->View()->setFocus();
        boxes.answer(QMessageBox::Ok);
        const int shown = boxes.shown().size();
        grid->EditCurrentCell();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.shown().size(), shown + 1) << "refused with a word";
        EXPECT_EQ(boxes.shown().last().text, invalid);
        EXPECT_EQ(scalar(line).toString(), before);
    }
    w->Lines->Reload();
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("1999999998.00")) << "the parts as stored, 999999999 × 2";
}

// A fee and the order's amounts are in cents, as the windows show them and the posting's message
// says them: a fee of 10.005 was booked as 10.005 while the order showed, took and said 10.01.
// More than two decimals are refused on the box or the cell, and nothing changes.
TEST_F(RepairWindowTest, FeesAndAmountsAreInCents)
{
    const QString invalid = QStringLiteral("请输入有效的数值！");
    auto w = window();
    addService(*w, "1"); // 30.00
    QApplication::setActiveWindow(w.get());
    const QString fee = QStringLiteral("select ze::text from T_Table where P_ID = 'R01'");
    // The line panel.
    w->Lines->DBGridEh2->SetCurrentSourceRow(0);
    w->Lines->EditService();
    yytest::type(w->Lines->ServiceFee, QStringLiteral("10.005"));
    expectBox(invalid, [&] { w->Lines->ConfirmService(); });
    EXPECT_EQ(QApplication::focusWidget(), w->Lines->ServiceFee);
    EXPECT_EQ(scalar(fee).toString(), QStringLiteral("30.0000"));
    w->Lines->ServicePanel->hide();
    // The list's cell.
    DataGrid* grid = w->Lines->DBGridEh2;
    grid->SetCurrentSourceRow(0, grid->ColumnOfField(QStringLiteral("ze")));
    grid->View()->setFocus();
    boxes.answer(QMessageBox::Ok);
    const int shown = boxes.shown().size();
    grid->EditCurrentCell();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("10.005"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.shown().size(), shown + 1);
    EXPECT_EQ(boxes.shown().last().text, invalid);
    EXPECT_EQ(scalar(fee).toString(), QStringLiteral("30.0000"));
    // The other charges, typed key by key: the third decimal is refused at its key.
    yytest::type(w->OtherEdit, QStringLiteral("5.00"));
    expectBox(invalid, [&] { QTest::keyClick(w->OtherEdit, '5'); });
    EXPECT_EQ(w->OtherEdit->text(), QStringLiteral("5.00"));
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("35.00"));
    // A fee in cents is taken.
    w->Lines->EditService();
    yytest::type(w->Lines->ServiceFee, QStringLiteral("10.01"));
    w->Lines->ConfirmService();
    EXPECT_EQ(scalar(fee).toString(), QStringLiteral("10.0100"));
    EXPECT_EQ(w->TotalEdit->text(), QStringLiteral("15.01"));
}

} // namespace
