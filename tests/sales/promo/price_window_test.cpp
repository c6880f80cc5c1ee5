// The promotion window and its price dialogs driven as a user does: the single-goods dialog (weekday
// mask, refusals, a failed save keeping it open), the batch dialog, the price list with its category
// panel, search and preview, the scheme tab, and the window's registration.

#include "appkit/WindowRegistry.h"
#include "platform/widgets/DataGrid.h"
#include "sales/SalesWindows.h"
#include "sales/promo/SchemeStore.h"
#include "sales/promo/TF_cxfa.h"
#include "sales/promo/TF_cxfa_set.h"
#include "sales/promo/TF_pltj.h"
#include "sales/promo/TF_selectcxsp.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/sales/promo/PromoFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the promotion window and its dialogs with simulated keys and clicks, then checks both the
// widgets and the tables. PriceForms fills the shop and shows the two price dialogs directly,
// without the window and without blocking. PromoWindow adds an open window whose own actions open
// dialogs modally, so a ModalScript handler, chosen by the dialog's object name, has to be in
// place before the action; the same goes for a MsgBoxScript and a message box. The preview follows
// the current row of the price list, so the list must hold the wanted goods before its texts are
// read.
class PriceForms : public yytest::PromoTest {
protected:
    void SetUp() override
    {
        PromoTest::SetUp();
        addShop();
    }
    // The price list row of a goods, as the window hands it to the single-goods dialog.
    std::unique_ptr<TMyADOQuery> listRow(const QString& goods)
    {
        auto q = std::make_unique<TMyADOQuery>();
        Promo::PreparePriceList(*q, {}, goods);
        q->Open();
        return q;
    }
    // Uses show, not exec, so the test goes on while the dialog is open. The dialog must be active
    // before key presses and focus checks mean anything. A failed ASSERT here returns from this
    // helper only, not from the calling test.
    void showDialog(QDialog* d)
    {
        d->show();
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    }
    // Makes later saves fail on their log row although the input is valid, so a test can reach the
    // dialogs' failure path and check that nothing stays written.
    void refuseLogRows()
    {
        exec(QStringLiteral("create function refuse_log() returns trigger language plpgsql as "
                            "$$ begin raise exception '日志拒绝写入'; end $$"));
        exec(QStringLiteral(
            "create trigger refuse_log before insert on Part_Money_mx for each row execute function refuse_log()"));
    }
};

TEST_F(PriceForms, SingleDialogStoresTheWeekdayMaskAndMakesTheDiscountNormal)
{
    TF_selectcxsp d;
    auto row = listRow(QStringLiteral("00001"));
    d.Fill(*row);
    showDialog(&d);
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("20.00"));
    EXPECT_EQ(d.Edit3->text(), QStringLiteral("1.000")) << "a goods without a row";
    EXPECT_EQ(d.CheckBox1->text(), QStringLiteral("该零售折扣应用于\u201c抗生素\u201d类别中的所有商品"));
    EXPECT_FALSE(d.CheckBox3->isChecked());
    // Above 1, so it has to be stored as 1.0000, which the query at the end checks.
    yytest::type(&d, "Edit3", QStringLiteral("1.2"));
    yytest::click(&d, "CheckBox2");
    EXPECT_EQ(d.Edit4->text(), QStringLiteral("20.00")) << "ticking copies the retail price";
    yytest::type(&d, "Edit4", QStringLiteral("16"));
    // The copy follows the typing, so it holds 16 as typed, not yet in the 16.00 form.
    EXPECT_EQ(d.Edit5->text(), QStringLiteral("16")) << "普通特价 copies into 会员特价";
    yytest::click(&d, "RadioButton3");
    // Week1 and Week5 are Monday and Friday and land at positions 1 and 5 of the mask, since
    // position 0 is Sunday.
    yytest::click(&d, "Week1");
    yytest::click(&d, "Week5");
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(text(QStringLiteral("select dzl||'|'||sptj||'|'||tjje||'|'||hytjje||'|'||rq_zt||'|'||rq3 from Part_Money")),
              QStringLiteral("1.0000|1|16.0000|16.0000|2|0100010"));
}

TEST_F(PriceForms, EmptyWeekdayMaskIsRefusedInBothDialogs)
{
    TF_selectcxsp single;
    auto row = listRow(QStringLiteral("00001"));
    single.Fill(*row);
    showDialog(&single);
    yytest::click(&single, "CheckBox2");
    yytest::click(&single, "RadioButton3");
    TF_pltj batch({QStringLiteral("00001"), QStringLiteral("00002")});
    showDialog(&batch);
    EXPECT_EQ(batch.Frame->title(), QStringLiteral("批量调价(共选择了2个商品)"));
    yytest::click(&batch, "CheckBox1");
    yytest::click(&batch, "RadioButton3");
    // Both dialogs are open at once, so each is activated before its turn. SaveClick is invoked by
    // name because QDialog, their common base, does not declare it.
    for (QDialog* d : {static_cast<QDialog*>(&single), static_cast<QDialog*>(&batch)}) {
        SCOPED_TRACE(d->objectName().toStdString());
        // Each dialog gets its own script; comparing the whole list of texts also proves that a
        // single box came up.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        d->activateWindow();
        QMetaObject::invokeMethod(d, "SaveClick");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择特价商品的星期！")});
        EXPECT_TRUE(d->isVisible());
    }
    EXPECT_EQ(count(QStringLiteral("Part_Money")), 0);
    EXPECT_EQ(count(QStringLiteral("Part_Money_mx")), 0);
}

TEST_F(PriceForms, StartAfterEndStopsWithFocusOnTheStartDate)
{
    TF_selectcxsp d;
    auto row = listRow(QStringLiteral("00001"));
    d.Fill(*row);
    showDialog(&d);
    yytest::click(&d, "CheckBox2");
    yytest::click(&d, "RadioButton2");
    d.Special.from->setDate(QDate(2026, 12, 2));
    d.Special.to->setDate(QDate(2026, 12, 1));
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(&d, Qt::Key_F5);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("特价开始日期大于截止日期，请重新设置！"));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    EXPECT_TRUE(d.Special.from->hasFocus());
    EXPECT_EQ(count(QStringLiteral("Part_Money")), 0);
}

TEST_F(PriceForms, FailedSaveKeepsEitherDialogOpenAndWritesNothing)
{
    refuseLogRows();
    TF_selectcxsp single;
    auto row = listRow(QStringLiteral("00001"));
    single.Fill(*row);
    showDialog(&single);
    // A new retail price and the member rates make the save concern PartBasic and Member_dzl too,
    // so the checks at the end cover more than Part_Money.
    yytest::type(&single, "Edit1", QStringLiteral("30"));
    yytest::click(&single, "CheckBox3");
    TF_pltj batch({QStringLiteral("00001"), QStringLiteral("00002")});
    showDialog(&batch);
    for (QDialog* d : {static_cast<QDialog*>(&single), static_cast<QDialog*>(&batch)}) {
        SCOPED_TRACE(d->objectName().toStdString());
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QMetaObject::invokeMethod(d, "SaveClick");
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("保存失败"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_NE(d->result(), QDialog::Accepted);
    }
    // The price typed by the user is still there for another try; 30.00 is the typed 30 in money
    // form.
    EXPECT_EQ(single.Edit1->text(), QStringLiteral("30.00"));
    EXPECT_EQ(text(QStringLiteral("select P_RetailPrice from PartBasic where P_ID='00001'")), QStringLiteral("20.0000"));
    EXPECT_EQ(count(QStringLiteral("Part_Money")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_dzl")), 0);
}

TEST_F(PriceForms, BatchDialogComputesTheSpecialPrices)
{
    TF_pltj d({QStringLiteral("00001")});
    showDialog(&d);
    yytest::click(&d, "CheckBox1");
    // The ordinary special price becomes 20 × 0.9 = 18.0000. The member rate left empty below
    // counts as 1 and gives 20.0000, not 0.
    yytest::type(&d, "Edit2", QStringLiteral("0.9"));
    yytest::type(&d, "Edit3", QString()); // empty: 1
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(text(QStringLiteral("select tjje||'|'||hytjje from Part_Money where P_ID='00001'")),
              QStringLiteral("18.0000|20.0000"));
}

// Opens the whole window for each test. 银卡 has its own rate for 00001 and 金卡 has none, so the
// preview shows both ways of pricing a member.
class PromoWindow : public PriceForms {
protected:
    void SetUp() override
    {
        PriceForms::SetUp();
        // Goes in before the window exists, because the window fills its list and preview on
        // opening.
        exec(QStringLiteral("insert into Member_dzl(hylx,P_ID,dzl) values('银卡','00001',0.7)"));
        window = std::make_unique<TF_cxfa>();
        window->resize(1000, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // The window owns queries such as PriceQuery, so it is destroyed before the base fixture
        // is taken down.
        window.reset();
        PriceForms::TearDown();
    }
    // Reads one preview column from top to bottom; row 0 is the non-member. The column numbers are
    // those of PreviewTexts: 8 special price, 11 final rate, 12 final price.
    QStringList previewColumn(int column)
    {
        QStringList out;
        for (int r = 0; r < window->PreviewModel->rowCount(); ++r)
            out << window->PreviewModel->item(r, column)->text();
        return out;
    }
    std::unique_ptr<TF_cxfa> window;
};

TEST_F(PromoWindow, OpensOnThePriceListWithThePreviewOfTheFirstGoods)
{
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("所有类型"));
    EXPECT_EQ(window->DBGridEh1->RowCount(), 3) << "goods out of use are not listed";
    EXPECT_EQ(previewColumn(0), (QStringList{QStringLiteral("非会员"), QStringLiteral("金卡"), QStringLiteral("银卡")}));
    // 18 × 0.95 = 17.10 and 20 × 0.7 = 14.00. The retail discount is 1, because 00001 has no
    // Part_Money row yet.
    EXPECT_EQ(previewColumn(12), (QStringList{QStringLiteral("20.00"), QStringLiteral("17.10"), QStringLiteral("14.00")}))
        << "金卡: its rate on the member price; 银卡: its own rate for the goods on the retail price";

    // The category panel: 西药 takes its descendant 抗生素 along.
    yytest::click(window.get(), "SpeedButton2");
    EXPECT_TRUE(window->CategoryPanel->isVisible());
    const auto found = window->TreeView1->findItems(QStringLiteral("西药"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    window->TreeView1->setCurrentItem(found[0]);
    yytest::click(window.get(), "Button3");
    EXPECT_FALSE(window->CategoryPanel->isVisible());
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("西药"));
    // Each code is quoted and preceded by a comma, the form that CategoryCodes splits again. It
    // names the chosen category and its descendant.
    EXPECT_EQ(window->TypeFilter, QStringLiteral(",'00000003','00000002'"));
    EXPECT_EQ(window->DBGridEh1->RowCount(), 2);
    EXPECT_TRUE(window->Edit1->hasFocus());

    // Unknown text: the field keeps the focus with its text selected.
    yytest::type(window.get(), "Edit1", QStringLiteral("没有"));
    QTest::keyClick(window->Edit1, Qt::Key_Return);
    EXPECT_EQ(window->DBGridEh1->RowCount(), 0);
    // With no current goods the preview must be emptied, or it would go on showing prices of a
    // goods no longer listed.
    EXPECT_EQ(window->PreviewModel->rowCount(), 0);
    EXPECT_TRUE(window->Edit1->hasFocus());
    EXPECT_EQ(window->Edit1->selectedText(), QStringLiteral("没有"));
}

// The preview shows what a buyer pays today: a special price whose days are over does not count.
TEST_F(PromoWindow, ThePreviewHonoursTheSpecialPricesPeriod)
{
    const QString day = QStringLiteral("yyyy-MM-dd");
    // The range ended yesterday. It is set relative to today because the window prices for the
    // current date.
    exec(QStringLiteral("insert into Part_Money (P_ID, dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3)"
                        " values ('00001', 1, 1, 15, 14, 1, :v0, :v1, '')"),
         {QDate::currentDate().addDays(-10).toString(day), QDate::currentDate().addDays(-1).toString(day)});
    window->RunPriceList();
    // The preview describes the current row, so this must be 00001 before the texts below mean
    // anything.
    ASSERT_EQ(window->PriceQuery.FieldByName("P_ID").AsString(), QStringLiteral("00001"));
    EXPECT_EQ(previewColumn(8)[0], QStringLiteral("是"));
    EXPECT_EQ(previewColumn(12)[0], QStringLiteral("20.00"));
    // Moving the end to today brings the special price back, since the last day of a range counts.
    exec(QStringLiteral("update Part_Money set rq2 = :v0"), {QDate::currentDate().toString(day)});
    window->RunPriceList();
    // 银卡 reads 14.00 in either state: its own rate gives 20 × 0.7 = 14.00 and the member special
    // price is 14 too. The first two rows carry the proof.
    EXPECT_EQ(previewColumn(12), (QStringList{QStringLiteral("15.00"), QStringLiteral("14.00"), QStringLiteral("14.00")}));
}

// 查询 and F3 run the price list with the search text as it stands, without opening a dialog.
TEST_F(PromoWindow, TheQueryButtonAndF3RunThePriceList)
{
    window->Edit1->setText(QStringLiteral("头孢"));
    // Looked up inside TabSheet1, so that a Button1 elsewhere in the window can't be taken
    // instead.
    auto* query = window->findChild<QWidget*>(QStringLiteral("TabSheet1"))->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(query->text(), QStringLiteral("查询"));
    // One hit just narrows the list here, whereas Return in the search field opens the single
    // dialog on it.
    QTest::mouseClick(query, Qt::LeftButton);
    EXPECT_EQ(window->DBGridEh1->RowCount(), 1);
    EXPECT_EQ(window->PreviewModel->item(0, 1)->text(), QStringLiteral("头孢"));
    window->Edit1->clear();
    // Pressed in the grid, so the key has to work away from the search field.
    QTest::keyClick(window->DBGridEh1->View(), Qt::Key_F3);
    EXPECT_EQ(window->DBGridEh1->RowCount(), 3);
}

TEST_F(PromoWindow, OneHitOfTheSearchOpensTheSingleDialogAndTheListFollows)
{
    yytest::ModalScript modal;
    // Return does not come back until the modal dialog is closed, so the handler that fills and
    // saves it is registered first.
    modal.on(QStringLiteral("F_selectcxsp"), [](QWidget* w) {
        auto* d = static_cast<TF_selectcxsp*>(w);
        EXPECT_EQ(d->LabelName->text(), QStringLiteral("头孢"));
        yytest::type(w, "Edit3", QStringLiteral("0.8"));
        QMetaObject::invokeMethod(d, "SaveClick");
    });
    yytest::type(window.get(), "Edit1", QStringLiteral("头孢"));
    QTest::keyClick(window->Edit1, Qt::Key_Return);
    // Nothing pending means that the dialog did open; otherwise the expectations inside the
    // handler would simply not run.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(window->DBGridEh1->RowCount(), 1);
    // The list has been run again after the save with the search text still in force: one row, now
    // with the new discount.
    EXPECT_EQ(window->PriceQuery.FieldByName("dzl").AsCurrency(), Currency::FromString(QStringLiteral("0.8")));
    EXPECT_EQ(previewColumn(11)[0], QStringLiteral("0.800"));
    // focusWidget gives the window's own focus child, so this holds even if the window is not
    // active again after the dialog.
    EXPECT_EQ(window->focusWidget(), window->Edit1);
}

TEST_F(PromoWindow, TwoSelectedRowsGoToTheBatchDialog)
{
    window->RunPriceList();
    QTableView* view = window->DBGridEh1->View();
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
    // around it.
    const auto clickRow = [view](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(view->model()->index(row, 1)).center());
    };
    clickRow(0, Qt::NoModifier);
    // Ctrl adds this row to the selection; row 1 stays out, so 00002 must not reach the batch.
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(window->SelectedGoods(), (QStringList{QStringLiteral("00001"), QStringLiteral("00003")}));
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_pltj"), [](QWidget* w) {
        yytest::type(w, "Edit1", QStringLiteral("0.9"));
        QMetaObject::invokeMethod(w, "SaveClick");
    });
    yytest::click(window.get(), "ToolButton1");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(count(QStringLiteral("Part_Money"), QStringLiteral("dzl=0.9")), 2);
    EXPECT_EQ(count(QStringLiteral("Part_Money_mx"), QStringLiteral("bz='批量调价,[零售折扣:0.900];未启用特价.'")), 2);
}

TEST_F(PromoWindow, SchemeTabSwitchesAndDeletes)
{
    Promo::Scheme s;
    s.buyGoodsId = QStringLiteral("00001");
    s.gifts = {{QStringLiteral("00002"), {}, {}, {}, Currency::FromInt(1), {}}};
    // Dated 40 days back, so that the range the tab opens with misses it.
    const QString id = Promo::SaveScheme(s, QDateTime(QDate::currentDate().addDays(-40), QTime(8, 0)));
    window->PageControl1->setCurrentIndex(1);
    // The dates narrow the list to the schemes set up on those days: today has none, 所有 has it.
    window->RunSchemeList();
    EXPECT_EQ(window->DBGridEh3->RowCount(), 0);
    QAction* all = nullptr;
    for (QAction* a : yytest::child<QPushButton>(window.get(), "SpeedButton3")->menu()->actions())
        if (a->text() == QStringLiteral("所有")) all = a;
    ASSERT_NE(all, nullptr);
    all->trigger();
    // 所有 moves the start date back and runs the list itself, with no RunSchemeList call in
    // between.
    EXPECT_EQ(window->DateTimePicker3->date(), QDate(2000, 1, 1));
    ASSERT_EQ(window->DBGridEh3->RowCount(), 1);
    window->DateTimePicker3->setDate(QDate::currentDate().addDays(-40));
    window->DateTimePicker4->setDate(QDate::currentDate().addDays(-40));
    window->RunSchemeList();
    ASSERT_EQ(window->DBGridEh3->RowCount(), 1) << "the first and the last day count";
    // The day before the scheme was set up: a one-day range that has to miss it.
    window->DateTimePicker4->setDate(QDate::currentDate().addDays(-41));
    window->DateTimePicker3->setDate(QDate::currentDate().addDays(-41));
    window->RunSchemeList();
    EXPECT_EQ(window->DBGridEh3->RowCount(), 0);
    window->DateTimePicker4->setDate(QDate::currentDate());
    window->RunSchemeList();
    ASSERT_EQ(window->DBGridEh3->RowCount(), 1);
    EXPECT_EQ(window->LabelGift->text(), QStringLiteral("买1送1"));
    EXPECT_EQ(window->DBGridEh4->RowCount(), 1);
    window->EnableScheme(false);
    EXPECT_EQ(window->DBGridEh3->RowCount(), 0) << "a disabled scheme leaves the list at once";
    EXPECT_TRUE(window->LabelGift->text().isEmpty());
    // Ticking this lists disabled schemes too, so there is a row again for DeleteScheme to work
    // on.
    yytest::click(window.get(), "CheckBox1");
    ASSERT_EQ(window->DBGridEh3->RowCount(), 1);
    {
        // The braces end this script before the next one is made, so each question is answered by
        // its own script.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        window->DeleteScheme();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要删除该设置")});
    }
    EXPECT_EQ(count(QStringLiteral("cxfa")), 1);
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Yes);
    window->DeleteScheme();
    EXPECT_EQ(count(QStringLiteral("cxfa"), QStringLiteral("id=:v0"), {id}), 0);
    // The gift lines must go with their scheme; none may stay behind without it.
    EXPECT_EQ(count(QStringLiteral("cxfamx")), 0);
    EXPECT_EQ(window->DBGridEh3->RowCount(), 0);
}

TEST_F(PromoWindow, AddAndEditSchemesThroughTheDialog)
{
    window->PageControl1->setCurrentIndex(1);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_cxfa_set"), [](QWidget* w) {
        auto* d = static_cast<TF_cxfa_set*>(w);
        d->CheckBox1->setChecked(false);
        // Each gift takes two steps: Return picks the goods by its number, then AddLineClick puts
        // it on the list. Two lines of one piece each make 送2.
        for (const char* goods : {"00002", "00003"}) {
            yytest::type(w, "Edit4", QLatin1String(goods));
            QTest::keyClick(d->Edit4, Qt::Key_Return);
            d->AddLineClick();
        }
        yytest::type(w, "Edit1", QStringLiteral("00001"));
        QTest::keyClick(d->Edit1, Qt::Key_Return);
        QMetaObject::invokeMethod(d, "SaveClick");
    });
    yytest::click(window.get(), "ToolButton4");
    ASSERT_EQ(window->DBGridEh3->RowCount(), 1);
    EXPECT_EQ(window->LabelGift->text(), QStringLiteral("买1送2"));
    EXPECT_EQ(window->DBGridEh4->RowCount(), 2);

    // 修改: the dialog holds the scheme's lines; one removed there is gone after the save.
    modal.on(QStringLiteral("F_cxfa_set"), [](QWidget* w) {
        auto* d = static_cast<TF_cxfa_set*>(w);
        EXPECT_TRUE(d->CheckBox3->isHidden());
        EXPECT_FALSE(d->DateTimePicker1->isEnabled());
        // A failed ASSERT in a handler returns from the lambda only, so the lines after it,
        // including the save, would be skipped.
        ASSERT_EQ(d->Gifts().size(), 2);
        d->DBGridEh1->SetCurrentSourceRow(0);
        d->DeleteLineClick();
        QMetaObject::invokeMethod(d, "SaveClick");
    });
    yytest::click(window.get(), "ToolButton5");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(window->LabelGift->text(), QStringLiteral("买1送1"));
    // Row 0 was 00002, so 00003 alone remains: saving an edit has to drop the removed line and not
    // add the kept one a second time.
    EXPECT_EQ(text(QStringLiteral("select string_agg(P_ID, ',') from cxfamx")), QStringLiteral("00003"));
}

// Schemes saved with "保存后继续添加" are listed when the dialog is then left with 退出.
TEST_F(PromoWindow, SchemesAddedOneAfterAnotherAreListedAfterTheDialog)
{
    window->PageControl1->setCurrentIndex(1);
    window->RunSchemeList();
    EXPECT_EQ(window->DBGridEh3->RowCount(), 0);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_cxfa_set"), [](QWidget* w) {
        auto* d = static_cast<TF_cxfa_set*>(w);
        d->CheckBox3->setChecked(true);
        yytest::type(w, "Edit4", QStringLiteral("00002"));
        QTest::keyClick(d->Edit4, Qt::Key_Return);
        d->AddLineClick();
        yytest::type(w, "Edit1", QStringLiteral("00001"));
        QTest::keyClick(d->Edit1, Qt::Key_Return);
        QMetaObject::invokeMethod(d, "SaveClick");
        EXPECT_TRUE(d->isVisible()) << "ready for the next scheme";
        // The dialog is left by Escape here, after the save and not through it, so the window has
        // to run its list again on this way out too.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    yytest::click(window.get(), "ToolButton4");
    EXPECT_EQ(modal.pending(), 0);
    ASSERT_EQ(count(QStringLiteral("cxfa")), 1);
    ASSERT_EQ(window->DBGridEh3->RowCount(), 1);
    EXPECT_EQ(window->LabelGift->text(), QStringLiteral("买1送1"));
}

TEST_F(PromoWindow, KeysAndTheChangeLog)
{
    window->PageControl1->setCurrentIndex(2);
    // The focus is put inside the third tab, to prove that F2 works from there and leads back to
    // the search field of the first.
    window->LogPage->Grid->View()->setFocus();
    QTest::keyClick(window->LogPage->Grid->View(), Qt::Key_F2); // pressed on the change-log tab
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(window->Edit1->hasFocus());
    // Stamped with the present time, because the log page's dates are left as they open and must
    // take in today.
    exec(QStringLiteral("insert into Part_Money_mx(bz,rq,u_name,p_id) values('x',:v0,'张三','00001')"),
         {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    window->LogPage->RunQuery();
    EXPECT_EQ(window->LogPage->Grid->RowCount(), 1);
    EXPECT_EQ(window->LogPage->Grid->objectName(), QStringLiteral("DBGridEh5"));
    QTest::keyClick(window->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// Lists without rows: "打印" of each tab previews the empty grid under its heading.
TEST_F(PromoWindow, EachTabPrintsItsEmptyListUnderItsHeading)
{
    // A name that no goods has empties the first list; the other two are empty because this test
    // stores no schemes or log rows.
    window->Edit1->setText(QStringLiteral("没有这种药"));
    window->SearchEnter();
    window->RunSchemeList();
    window->LogPage->RunQuery();
    const struct {
        int tab;
        const char* button;
        DataGrid* grid;
        const char* heading;
    } cases[] = {
        {0, "ToolButton2", window->findChild<DataGrid*>(QStringLiteral("DBGridEh1")), "商品促销价格表"},
        {1, "ToolButton8", window->DBGridEh3, "买一送一设置"},
        {2, "ToolButton11", window->LogPage->Grid, "商品促销记录表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        window->PageControl1->setCurrentIndex(c.tab);
        ASSERT_NE(c.grid, nullptr);
        ASSERT_EQ(c.grid->RowCount(), 0);
        yytest::ModalScript modals;
        // Registered before the click, since the preview opens modally. Escape closes it so that
        // the next tab can take its turn.
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.heading));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        yytest::child<QAbstractButton>(window.get(), c.button)->click();
    }
}

TEST(PromoRegistration, TheSalesPartRegistersTheDockedWindow)
{
    // Needs neither fixture, as no window or table is touched. The registry is one shared instance
    // that this call fills, so Find has to come after it.
    Nav::RegisterSalesWindows();
    const Nav::RegisteredWindow* w = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_cxfa"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->docked);
    // The default form name drops the leading T of the class name.
    EXPECT_EQ(Nav::DefaultFormName(QStringLiteral("TF_cxfa")), QStringLiteral("F_cxfa"));
}

} // namespace
