// The incoming picker and its line dialog: prices, batch and expiry, the production-date prompt of
// shelf-life goods, and the move of batch data into the document's lines.

#include "appkit/pickers/IncomingPicker.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "platform/widgets/DataGrid.h"
#include "tests/appkit/pickers/PickerFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pickertest;

namespace {

class IncomingPicker : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        goods({QStringLiteral("N1"), QStringLiteral("棉签")});
        goods({QStringLiteral("B1"), QStringLiteral("头孢"), true, 730});
        goods({QStringLiteral("S1"), QStringLiteral("板蓝根"), false, 365});
        goods({QStringLiteral("K1"), QStringLiteral("代煎费"), false, 0, 1}); // keeps no stock
        stock(W1, QStringLiteral("N1"), "4");
        stock(W2, QStringLiteral("N1"), "6");
    }
};

TEST_F(IncomingPicker, ListsStockKeptGoodsWithTheirWholeStock)
{
    auto p = picker<TF_SelectSP>(0, QString());
    show(*p);
    QStringList ids;
    for (DM->ADOspxx->First(); !DM->ADOspxx->Eof(); DM->ADOspxx->Next())
        ids << DM->ADOspxx->FieldByName("P_ID").AsString() + QLatin1Char('=')
                   + DM->ADOspxx->FieldByName("kcsl").AsCurrency().ToString(0);
    EXPECT_EQ(ids, (QStringList{"B1=0", "N1=10", "S1=0"})) << "goods that keep no stock are not offered";
    EXPECT_FALSE(p->CheckBox1->isVisible());
}

// Labels and prices by Tag; a non-batch goods has batch and expiry disabled; the price typed with
// six decimals is kept with four.
TEST_F(IncomingPicker, TheLineDialogOfAPurchaseAndOfAnOverflow)
{
    for (int tag : {0, 3}) {
        SCOPED_TRACE(tag);
        exec(QStringLiteral("delete from T_Table1"));
        auto p = picker<TF_SelectSP>(tag, QString());
        show(*p);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl"), [&](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl*>(d);
            EXPECT_EQ(dlg->PriceEdit->text(), QStringLiteral("3.00"));
            EXPECT_EQ(dlg->PriceLabel->text(), tag == 3 ? QStringLiteral("报溢单价：") : QStringLiteral("进货单价："));
            EXPECT_EQ(dlg->QuantityLabel->text(), tag == 3 ? QStringLiteral("报溢数量：") : QStringLiteral("进货数量："));
            EXPECT_FALSE(dlg->BatchEdit->isEnabled());
            EXPECT_FALSE(dlg->DateTimePicker1->isEnabled());
            QStringList menu;
            for (QAction* a : dlg->PopupMenu1->actions())
                menu << a->text();
            EXPECT_EQ(menu, (QStringList{"计划进价1：4.10", "计划进价2：4.20", "计划进价3：4.30", "最近进价：3.00"}));
            type(dlg->PriceEdit, QStringLiteral("2.123456"));
            QTest::keyClick(dlg->PriceEdit, Qt::Key_Return); // on to the quantity
            EXPECT_EQ(dlg->focusWidget(), dlg->QuantityEdit);
            type(dlg->QuantityEdit, QStringLiteral("12"));
            QTest::keyClick(dlg->QuantityEdit, Qt::Key_Return); // no batch: Enter saves
        });
        scan(*p, QStringLiteral("棉签"));
        auto row = open(QStringLiteral("select dj, sl, dzl, ph, Useful_Life, SC_Date from T_Table1 where id = 'D1'"));
        ASSERT_EQ(row->RecordCount(), 1);
        EXPECT_EQ(row->FieldByName("dj").AsString(), QStringLiteral("2.1235"));
        EXPECT_EQ(row->FieldByName("sl").AsCurrency(), Currency::FromInt(12));
        EXPECT_EQ(row->FieldByName("dzl").AsCurrency(), Currency::FromInt(1));
        EXPECT_EQ(row->FieldByName("ph").AsString(), QString());
        EXPECT_EQ(row->FieldByName("Useful_Life").AsString(), QString());
    }
}

// Batch goods: the expiry starts at today plus the shelf life; the production date is the expiry
// less the shelf life; both travel with the batch into the document's lines.
TEST_F(IncomingPicker, BatchDataReachesTheDocumentLines)
{
    auto p = picker<TF_SelectSP>(0, QString());
    show(*p);
    const QDate expiry(2028, 2, 29);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl*>(d);
        EXPECT_EQ(dlg->DateTimePicker1->date(), QDate::currentDate().addDays(730));
        EXPECT_TRUE(dlg->BatchEdit->isEnabled());
        type(dlg->BatchEdit, QStringLiteral("20260101"));
        dlg->DateTimePicker1->setDate(expiry);
        QTest::keyClick(dlg->BatchEdit, Qt::Key_F5);
    });
    scan(*p, QStringLiteral("头孢"));
    ASSERT_EQ(basketRows(), 1);
    key(*p, Qt::Key_F5);
    EXPECT_EQ(p->result(), QDialog::Accepted);
    auto line = open(QStringLiteral("select ph, Useful_Life, SC_Date, dzl from T_Table where id = 'D1'"));
    ASSERT_EQ(line->RecordCount(), 1);
    EXPECT_EQ(line->FieldByName("ph").AsString(), QStringLiteral("20260101"));
    EXPECT_EQ(line->FieldByName("Useful_Life").AsString(), QStringLiteral("2028-02-29"));
    EXPECT_EQ(line->FieldByName("SC_Date").AsString(), expiry.addDays(-730).toString(QStringLiteral("yyyy-MM-dd")));
}

// Shelf-life goods without batches ask for the production date; cancelling it stages nothing,
// although the line dialog was confirmed.
TEST_F(IncomingPicker, ShelfLifeGoodsStageOnlyWithAProductionDate)
{
    auto p = picker<TF_SelectSP>(0, QString());
    show(*p);
    for (bool given : {false, true}) {
        SCOPED_TRACE(given);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_F5); });
        modal.on(QStringLiteral("F_Yxq"), [given](QWidget* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("365天"));
            auto* made = d->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
            made->setDate(QDate(2026, 1, 5));
            QTest::keyClick(d, given ? Qt::Key_F5 : Qt::Key_Escape);
        });
        scan(*p, QStringLiteral("板蓝根"));
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(basketRows(), given ? 1 : 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("select SC_Date || ' ' || Useful_Life from T_Table1")).toString(),
              QStringLiteral("2026-01-05 2027-01-05"));
}

// A right click on a goods list: the entries of its menu; the one captioned `run` is run.
QStringList ListMenu(DataGrid* grid, const QString& run = QString())
{
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            texts << a->text();
            if (a->text() == run) chosen = a;
        }
        menu->close();
        if (chosen) chosen->trigger();
    });
    QWidget* at = grid->View()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), at->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(at, &click);
    return texts;
}

// The goods lists' menus: the incoming picker's "新    增" is a new goods and its "退    出" leaves
// at once, keeping the basket; the outgoing picker's "新    增" saves, so it has no "保    存".
TEST_F(IncomingPicker, TheGoodsListMenusOfTheIncomingAndTheOutgoingPicker)
{
    const QString basketRow = QStringLiteral("insert into T_Table1 (id, P_ID, dj, sl, dzl) values ('D1', 'N1', 3, 2, 1)");
    exec(basketRow);
    auto in = picker<TF_SelectSP>(0, QString());
    show(*in);
    EXPECT_EQ(ListMenu(in->DBGridEh1, QStringLiteral("退    出")),
              (QStringList{"设置显示列", "选    中", "新    增", "保    存", "退    出"}));
    EXPECT_FALSE(in->isVisible());
    EXPECT_EQ(in->result(), QDialog::Rejected);
    EXPECT_TRUE(boxes.texts().isEmpty()) << "no question";
    EXPECT_EQ(basketRows(), 1);

    auto out = picker<TF_SelectSP1>(0, W1);
    show(*out);
    EXPECT_EQ(ListMenu(out->DBGridEh1, QStringLiteral("新    增")),
              (QStringList{"设置显示列", "选    中", "新    增", "退    出"}));
    EXPECT_EQ(out->result(), QDialog::Accepted);
    EXPECT_EQ(basketRows(), 0);
    EXPECT_EQ(lineRows(), 1);
}

} // namespace
