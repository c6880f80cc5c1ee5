// The outgoing pickers and their line dialog, driven as a cashier drives them: a scanned or typed
// search with Enter, F8, the line dialog's fields and F5, the picker's F5 and Esc.

#include "appkit/GridFilterRow.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "tests/appkit/pickers/PickerFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include "platform/widgets/DataGrid.h"
#include <QCheckBox>
#include <QTreeWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pickertest;

namespace {

QString LabelText(QWidget* d, const char* name)
{
    auto* l = d->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}

class OutgoingPicker : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        goods({QStringLiteral("G1"), QStringLiteral("阿莫西林"), false, 0, 0, QStringLiteral("6901234567890")});
        stock(W1, QStringLiteral("G1"), "5");
    }
    // A return picker shown over G1 and two more goods held in W1.
    std::unique_ptr<TF_SelectSP1> threeGoodsPicker()
    {
        goods({QStringLiteral("G2"), QStringLiteral("青霉素")});
        stock(W1, QStringLiteral("G2"), "3");
        goods({QStringLiteral("G3"), QStringLiteral("阿司匹林")});
        stock(W1, QStringLiteral("G3"), "2");
        auto p = picker<TF_SelectSP1>(0, W1);
        show(*p);
        return p;
    }
};

// What the line dialog offers for each document kind of the outgoing picker, and what it stages.
TEST_F(OutgoingPicker, EachTagPutsItsPriceLabelsAndFieldsIntoTheLineDialog)
{
    struct Case {
        int tag;
        QString price, priceLabel, qtyLabel, discountLabel;
        bool priceEnabled, menuShown;
        QString quantity; // preset
    };
    const Case cases[] = {
        {0, "3.00", "退货单价：", "退货数量：", "退货折扣：", true, true, "1.000"},
        {1, "8.00", "报损单价：", "报损数量：", "报损折扣：", true, false, "5.000"},
        {3, "3.00", "调拨单价：", "调拨数量：", "调拨折扣：", false, false, "1.000"},
        {4, "2.50", "盘点单价：", "盘点数量：", "盘点折扣：", false, false, "5.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        exec(QStringLiteral("delete from T_Table1"));
        auto p = picker<TF_SelectSP1>(c.tag, W1);
        show(*p);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
            EXPECT_EQ(child<QLineEdit>(d, "PriceEdit")->text(), c.price);
            EXPECT_EQ(LabelText(d, "PriceLabel"), c.priceLabel);
            EXPECT_EQ(LabelText(d, "QuantityLabel"), c.qtyLabel);
            EXPECT_EQ(LabelText(d, "DiscountLabel"), c.discountLabel);
            EXPECT_EQ(child<QLineEdit>(d, "PriceEdit")->isEnabled(), c.priceEnabled);
            EXPECT_FALSE(child<QLineEdit>(d, "DiscountEdit")->isEnabled());
            EXPECT_EQ(!child<QToolButton>(d, "SpeedButton1")->isHidden(), c.menuShown);
            EXPECT_EQ(child<QLineEdit>(d, "QuantityEdit")->text(), c.quantity);
            EXPECT_FALSE(child<QLineEdit>(d, "BatchEdit")->isEnabled()) << "goods without lots";
            type(child<QLineEdit>(d, "QuantityEdit"), QStringLiteral("2"));
            QTest::keyClick(child<QLineEdit>(d, "QuantityEdit"), Qt::Key_F5);
        });
        scan(*p, QStringLiteral("6901234567890")); // one hit: the line dialog opens at once
        EXPECT_EQ(modal.pending(), 0);
        auto row = open(QStringLiteral("select dj, sl, dzl, Part_SL, t_id, ph, U_Name from T_Table1 where id = 'D1'"));
        ASSERT_EQ(row->RecordCount(), 1);
        EXPECT_EQ(row->FieldByName("dj").AsCurrency().ToString(2), c.price);
        EXPECT_EQ(row->FieldByName("sl").AsCurrency(), Currency::FromInt(2));
        EXPECT_EQ(row->FieldByName("dzl").AsCurrency(), Currency::FromInt(1)) << "a basket row always has a discount";
        EXPECT_EQ(row->FieldByName("Part_SL").AsCurrency(), Currency::FromInt(5));
        EXPECT_EQ(row->FieldByName("t_id").AsInteger(), 0);
        EXPECT_EQ(row->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
        EXPECT_EQ(DM->ADOQuery1->RecordCount(), 1) << "the basket shows the line";
    }
}

// The quantity must be above 0, except in the stocktake, where a counted 0 is a real count.
TEST_F(OutgoingPicker, QuantityZeroIsRefusedExceptInTheStocktake)
{
    struct Case {
        int tag;
        QString quantity;
        bool staged;
    };
    const Case cases[] = {{0, "0", false}, {1, "-1", false}, {3, "0", false}, {4, "0", true}, {4, "-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.tag).arg(c.quantity).toStdString());
        exec(QStringLiteral("delete from T_Table1"));
        auto p = picker<TF_SelectSP1>(c.tag, W1);
        show(*p);
        if (!c.staged) boxes.answer(QMessageBox::Ok);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
            type(child<QLineEdit>(d, "QuantityEdit"), c.quantity);
            QTest::keyClick(child<QLineEdit>(d, "QuantityEdit"), Qt::Key_F5);
            if (d->isVisible()) child<QPushButton>(d, "Button2")->click();
        });
        scan(*p, QStringLiteral("G1"));
        EXPECT_EQ(basketRows(), c.staged ? 1 : 0);
        if (!c.staged) {
            EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), QStringLiteral("数量必须大于0！"));
        }
    }
}

class LotPicker : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        goods({QStringLiteral("B1"), QStringLiteral("头孢"), true, 730});
        stock(W1, QStringLiteral("B1"), "7");
    }
};

// Lots: the first open lot is current; typing a batch moves to its first lot; a lot made current in
// the list is the one staged even when another lot shares its batch number.
TEST_F(LotPicker, TheCurrentLotOfABatchIsTheOneStaged)
{
    const int a = lot(QStringLiteral("B1"), W1, QStringLiteral("P100"), "2", 2, QStringLiteral("2027-01-31"),
                      QStringLiteral("2025-01-31"));
    const int b = lot(QStringLiteral("B1"), W1, QStringLiteral("P200"), "3");
    const int c = lot(QStringLiteral("B1"), W1, QStringLiteral("P200"), "2", 10, QStringLiteral("2028-03-31"),
                      QStringLiteral("2026-03-31"));
    lot(QStringLiteral("B1"), W1, QStringLiteral("P300"), "0"); // used up
    lot(QStringLiteral("B1"), W2, QStringLiteral("P400"), "9"); // another warehouse
    lot(QStringLiteral("B1"), W1, QStringLiteral("P500"), "9", 4); // a sale, not a lot

    auto p = picker<TF_SelectSP1>(0, W1);
    show(*p);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dlg->LotCaption->text(), QStringLiteral("该商品库存情况(总仓)"));
        QList<int> offered;
        for (DM->ADOTemp->First(); !DM->ADOTemp->Eof(); DM->ADOTemp->Next())
            offered << DM->ADOTemp->FieldByName("Auto_ID").AsInteger();
        EXPECT_EQ(offered, (QList<int>{a, b, c}));
        EXPECT_EQ(dlg->BatchEdit->text(), QStringLiteral("P100"));
        EXPECT_EQ(dlg->LotAutoId, a);
        type(dlg->BatchEdit, QStringLiteral("P200"));
        EXPECT_EQ(dlg->LotAutoId, b) << "typing a batch moves to its first lot";
        QTest::keyClick(dlg->BatchEdit, Qt::Key_Down); // the operator picks the second P200 lot
        EXPECT_EQ(dlg->LotAutoId, c);
        EXPECT_EQ(dlg->ExpiryValue->text(), QStringLiteral("2028-03-31"));
        QTest::keyClick(dlg->BatchEdit, Qt::Key_F5);
    });
    scan(*p, QStringLiteral("B1"));
    auto row = open(QStringLiteral("select t_id, ph, Useful_Life, SC_Date from T_Table1 where id = 'D1'"));
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("t_id").AsInteger(), c);
    EXPECT_EQ(row->FieldByName("ph").AsString(), QStringLiteral("P200"));
    EXPECT_EQ(row->FieldByName("Useful_Life").AsString(), QStringLiteral("2028-03-31"));
    EXPECT_EQ(row->FieldByName("SC_Date").AsString(), QStringLiteral("2026-03-31"));
}

// A lot is offered where the posting takes the lot a line names. The sale and the purchase return take
// it for batch goods only: goods costed first in, first out without batches leave their oldest lots
// whatever lot was chosen, so they are offered none. The transfer takes the lot named; goods of other
// costing methods keep the lot as the line's batch and expiry.
TEST_F(LotPicker, ALotIsOfferedWhereThePostingTakesIt)
{
    goods({QStringLiteral("S1"), QStringLiteral("板蓝根"), false, 365, 0, QStringLiteral("6900000000001")});
    stock(W1, QStringLiteral("S1"), "5");
    lot(QStringLiteral("S1"), W1, QString(), "2");
    lot(QStringLiteral("S1"), W1, QString(), "3");
    lot(QStringLiteral("B1"), W1, QStringLiteral("P100"), "7");
    struct Case {
        const char* what;
        bool sale; // TF_SelectSPck in sale mode, else TF_SelectSP1 with `tag`
        int tag;
        QString goods;
        QString costing;
        bool lots;
    };
    const Case cases[] = {
        {"sale, first in first out", true, 0, "S1", "先进先出法", false},
        {"purchase return, first in first out", false, 0, "S1", "先进先出法", false},
        {"transfer, first in first out", false, 3, "S1", "先进先出法", true},
        {"sale, weighted average", true, 0, "S1", "加权平均法", true},
        {"purchase return, weighted average", false, 0, "S1", "加权平均法", true},
        {"sale, batch goods first in first out", true, 0, "B1", "先进先出法", true},
        {"purchase return, batch goods", false, 0, "B1", "先进先出法", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from T_Table1"));
        exec(QStringLiteral("update PartBasic set P_Costing = :v0"), {c.costing});
        std::unique_ptr<TGoodsPicker> p;
        if (c.sale)
            p = picker<TF_SelectSPck>(0, W1);
        else
            p = picker<TF_SelectSP1>(c.tag, W1);
        show(*p);
        yytest::ModalScript modal;
        bool shown = false;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
            shown = dlg->LotsShown();
            EXPECT_EQ(dlg->BatchEdit->isEnabled(), c.lots);
            QTest::keyClick(dlg->QuantityEdit, Qt::Key_F5);
        });
        scan(*p, c.goods);
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(shown, c.lots);
        auto row = open(QStringLiteral("select t_id from T_Table1 where id = 'D1'"));
        ASSERT_EQ(row->RecordCount(), 1);
        EXPECT_EQ(row->FieldByName("t_id").AsInteger() != 0, c.lots);
    }
}

// A batch that no lot has is refused; with every lot used up nothing can be staged outside the
// stocktake, which lists the used-up lots and counts the chosen lot's remainder.
TEST_F(LotPicker, UnknownBatchesAndUsedUpLots)
{
    const int used = lot(QStringLiteral("B1"), W1, QStringLiteral("P300"), "0");
    struct Case {
        int tag;
        QString batch;
        bool staged;
    };
    const Case cases[] = {{0, "P300", false}, {1, "NOPE", false}, {4, "P300", true}, {4, "NOPE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.tag).arg(c.batch).toStdString());
        exec(QStringLiteral("delete from T_Table1"));
        auto p = picker<TF_SelectSP1>(c.tag, W1);
        show(*p);
        if (!c.staged) boxes.answer(QMessageBox::Ok);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
            auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
            if (c.tag == 4) {
                EXPECT_EQ(dlg->LotAutoId, used);
                EXPECT_EQ(dlg->QuantityEdit->text(), QStringLiteral("0.000")) << "the lot's remainder is the count";
            }
            type(dlg->BatchEdit, c.batch);
            QTest::keyClick(dlg->BatchEdit, Qt::Key_F5);
            if (d->isVisible()) dlg->Button2->click();
        });
        scan(*p, QStringLiteral("B1"));
        EXPECT_EQ(basketRows(), c.staged ? 1 : 0);
        if (!c.staged) {
            EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), QStringLiteral("药品批号不存在，请重新输入！"));
        }
        if (c.staged) {
            EXPECT_EQ(scalar(QStringLiteral("select t_id from T_Table1")).toInt(), used);
        }
    }
}

// Saving moves the basket in one transaction; a failure leaves everything as it was.
TEST_F(OutgoingPicker, SaveMovesTheBasketWholeOrNotAtAll)
{
    goods({QStringLiteral("BAD")});
    stock(W1, QStringLiteral("BAD"), "1");
    exec(QStringLiteral("insert into T_Table1 (id, P_ID, dj, sl, dzl, U_Name) values ('D1', 'G1', 3, 2, 1, 'admin'),"
                        " ('D1', 'BAD', 1, 1, 1, 'admin'), ('D2', 'G1', 1, 1, 1, 'admin')"));
    exec(QStringLiteral("create function t_refuse() returns trigger language plpgsql as $$ begin"
                        " if new.P_ID = 'BAD' then raise exception '不能写入'; end if; return new; end $$"));
    exec(QStringLiteral("create trigger t_refuse before insert on T_Table for each row execute function t_refuse()"));

    auto p = picker<TF_SelectSP1>(0, W1);
    show(*p);
    boxes.answer(QMessageBox::Ok);
    key(*p, Qt::Key_F5);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("不能写入")));
    EXPECT_EQ(lineRows(), 0);
    EXPECT_EQ(basketRows(), 2) << "the basket is kept";
    EXPECT_TRUE(p->isVisible()) << "the picker stays open";

    exec(QStringLiteral("drop trigger t_refuse on T_Table"));
    key(*p, Qt::Key_F5);
    EXPECT_EQ(p->result(), QDialog::Accepted);
    EXPECT_EQ(lineRows(), 2);
    EXPECT_EQ(basketRows(), 0);
    EXPECT_EQ(basketRows(QStringLiteral("D2")), 1) << "another document's basket is not touched";
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(P_ID || ':' || sl::text || ':' || dzl::text, ',' order by Auto_ID)"
                                    " from T_Table where id = 'D1'"))
                  .toString(),
              QStringLiteral("G1:2.0000:1.0000,BAD:1.0000:1.0000"));
}

// Esc asks before a filled basket is dropped; the close button leaves the basket for the next
// picker of the same document.
TEST_F(OutgoingPicker, LeavingKeepsOrDropsTheBasketAsTheOperatorSays)
{
    exec(QStringLiteral("insert into T_Table1 (id, P_ID, dj, sl, dzl) values ('D1', 'G1', 3, 2, 1)"));
    auto p = picker<TF_SelectSP1>(0, W1);
    show(*p);
    boxes.answer(QMessageBox::No);
    key(*p, Qt::Key_Escape);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已经选择了商品，是否要退出?")});
    EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(basketRows(), 1);

    p->close(); // the window's close button
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(basketRows(), 1);

    auto again = picker<TF_SelectSP1>(0, W1);
    show(*again);
    EXPECT_EQ(DM->ADOQuery1->RecordCount(), 1) << "the next picker of the document shows the basket";
    boxes.answer(QMessageBox::Yes);
    key(*again, Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(again->result(), QDialog::Rejected);
    EXPECT_EQ(basketRows(), 0);

    auto empty = picker<TF_SelectSP1>(0, W1);
    show(*empty);
    boxes.answer(QMessageBox::Ok);
    key(*empty, Qt::Key_F5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("还没有选择药品，请先选择药品再保存！"));
    key(*empty, Qt::Key_Escape); // an empty basket closes without a question
    EXPECT_FALSE(empty->isVisible());
}

// The basket's price list is not offered while its price column is read-only.
TEST_F(OutgoingPicker, ThePriceListFollowsThePriceRight)
{
    goods({QStringLiteral("G2"), QStringLiteral("青霉素")});
    exec(QStringLiteral("insert into T_Table1 (id, P_ID, dj, sl, dzl) values ('D1', 'G1', 3, 2, 1), ('D1', 'G2', 3, 1, 1)"));
    auto p = picker<TF_SelectSP1>(0, W1);
    p->SetPriceReadOnly(true);
    show(*p);
    EXPECT_FALSE(p->PriceButton->isVisible());
    p->PriceListClick();
    EXPECT_EQ(scalar(QStringLiteral("select dj from T_Table1 where P_ID = 'G1'")).toString(), QStringLiteral("3.0000"));

    auto q = picker<TF_SelectSP1>(0, W1);
    show(*q);
    ASSERT_TRUE(q->PriceButton->isVisible());
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_SelectPrice"), [](QWidget* d) {
        auto* grid = d->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("计划进价2"));
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("4.20"));
        grid->setCurrentCell(1, 0);
        static_cast<TF_SelectPrice*>(d)->Button1->click();
    });
    // The second of two lines is priced; it stays the current line, the first keeps its price.
    ASSERT_EQ(q->DBGridEh3->RowCount(), 2);
    q->DBGridEh3->SetCurrentSourceRow(1);
    q->PriceButton->click();
    EXPECT_EQ(scalar(QStringLiteral("select dj from T_Table1 where P_ID = 'G2'")).toString(), QStringLiteral("4.2000"));
    EXPECT_EQ(scalar(QStringLiteral("select dj from T_Table1 where P_ID = 'G1'")).toString(), QStringLiteral("3.0000"));
    const int current = q->DBGridEh3->CurrentSourceRow();
    ASSERT_EQ(current, 1) << "the same line stays current";
    DM->ADOQuery1->SetRecNo(current + 1);
    EXPECT_EQ(DM->ADOQuery1->FieldByName("P_ID").AsString(), QStringLiteral("G2"));
    EXPECT_EQ(DM->ADOQuery1->FieldByName("dj").AsCurrency().ToString(2), QStringLiteral("4.20"));
}

// ---- The sales picker ---------------------------------------------------------------------------

class SalesPicker : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        goods({QStringLiteral("G1"), QStringLiteral("阿莫西林")});
        stock(W1, QStringLiteral("G1"), "5");
        exec(QStringLiteral("insert into khxsje (C_id, P_id, je) values ('C1', 'G1', 6.5)"));
    }
};

TEST_F(SalesPicker, ThePriceKindChoosesThePriceAndTheDiscountIsChecked)
{
    struct Case {
        int kind;
        QString customer;
        QString price;
    };
    const Case cases[] = {{0, "C1", "8.00"}, {1, "C1", "7.00"}, {2, "C1", "6.00"}, {3, "C1", "5.00"},
                          {4, "C1", "6.50"}, {4, "C2", "0.00"}, {7, "C1", "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        exec(QStringLiteral("delete from T_Table1"));
        auto p = picker<TF_SelectSPck>(0, W1);
        p->CustomerId = c.customer;
        p->PriceKind = c.kind;
        p->Discount = Currency::FromString(QStringLiteral("0.9"));
        show(*p);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
            EXPECT_EQ(child<QLineEdit>(d, "PriceEdit")->text(), c.price);
            EXPECT_EQ(child<QLineEdit>(d, "DiscountEdit")->text(), QStringLiteral("0.900"));
            EXPECT_EQ(LabelText(d, "PriceLabel"), QStringLiteral("销售单价："));
            child<QPushButton>(d, "Button2")->click();
        });
        scan(*p, QStringLiteral("G1"));
        EXPECT_EQ(basketRows(), 0) << "a cancelled dialog stages nothing";
    }
}

TEST_F(SalesPicker, DiscountAboveOneIsRefused)
{
    struct Case {
        QString rate;
        bool staged;
    };
    const Case cases[] = {{"1", true}, {"1.001", false}, {"0.85", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate.toStdString());
        exec(QStringLiteral("delete from T_Table1"));
        auto p = picker<TF_SelectSPck>(0, W1);
        show(*p);
        if (!c.staged) boxes.answer(QMessageBox::Ok);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
            type(child<QLineEdit>(d, "DiscountEdit"), c.rate);
            QTest::keyClick(child<QLineEdit>(d, "DiscountEdit"), Qt::Key_F5);
            if (d->isVisible()) child<QPushButton>(d, "Button2")->click();
        });
        scan(*p, QStringLiteral("G1"));
        ASSERT_EQ(basketRows(), c.staged ? 1 : 0);
        if (c.staged)
            EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dzl from T_Table1"))), Currency::FromString(c.rate));
        else
            EXPECT_EQ(boxes.texts().last(), QStringLiteral("折扣率不能大于1！"));
    }
}

// The goods a customer hands back in an exchange arrive in the document with negated quantities;
// a price typed with six decimals is kept with four.
TEST_F(SalesPicker, HandedBackLinesArriveNegated)
{
    for (int tag : {0, 10}) {
        SCOPED_TRACE(tag);
        exec(QStringLiteral("delete from T_Table"));
        auto p = picker<TF_SelectSPck>(tag, W1);
        show(*p);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
            type(child<QLineEdit>(d, "PriceEdit"), QStringLiteral("1.234567"));
            type(child<QLineEdit>(d, "QuantityEdit"), QStringLiteral("2"));
            QTest::keyClick(child<QLineEdit>(d, "QuantityEdit"), Qt::Key_F5);
        });
        scan(*p, QStringLiteral("G1"));
        ASSERT_EQ(basketRows(), 1);
        key(*p, Qt::Key_F5);
        auto row = open(QStringLiteral("select sl, dj, dzl, Replace_ZT from T_Table where id = 'D1'"));
        ASSERT_EQ(row->RecordCount(), 1);
        EXPECT_EQ(row->FieldByName("sl").AsCurrency(), Currency::FromInt(tag == 10 ? -2 : 2));
        EXPECT_EQ(row->FieldByName("dj").AsCurrency().ToString(4), QStringLiteral("1.2346"));
        EXPECT_EQ(row->FieldByName("Replace_ZT").AsInteger(), 1);
    }
}

} // namespace

namespace {

// Return mode (no warehouse): the whole catalogue, with and without stock; the lots are the goods'
// earlier sale rows.
TEST_F(SalesPicker, ReturnModeOffersTheCatalogueAndEarlierSales)
{
    goods({QStringLiteral("B1"), QStringLiteral("头孢"), true});
    goods({QStringLiteral("K1"), QStringLiteral("代煎费"), false, 0, 1});
    const int sold = lot(QStringLiteral("B1"), W1, QStringLiteral("P1"), "2", 4);
    const int soldThere = lot(QStringLiteral("B1"), W2, QStringLiteral("P2"), "1", 4);
    lot(QStringLiteral("B1"), W1, QStringLiteral("P3"), "0", 4); // returned already
    lot(QStringLiteral("B1"), W1, QStringLiteral("P4"), "5", 2); // a purchase, not a sale
    auto p = picker<TF_SelectSPck>(0, QString());
    show(*p);
    EXPECT_FALSE(p->CheckBox1->isVisible());
    QStringList ids;
    for (DM->ADOspxx->First(); !DM->ADOspxx->Eof(); DM->ADOspxx->Next())
        ids << DM->ADOspxx->FieldByName("P_ID").AsString();
    EXPECT_EQ(ids, (QStringList{"B1", "G1", "K1"}));

    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl_1"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dlg->PriceLabel->text(), QStringLiteral("退货单价："));
        EXPECT_EQ(dlg->LotCaption->text(), QStringLiteral("该商品销售情况"));
        EXPECT_EQ(dlg->LotQtyLabel->text(), QStringLiteral("销售数量："));
        EXPECT_EQ(dlg->DBGridEh1->Column(0).caption, QStringLiteral("销售日期"));
        QList<int> offered;
        for (DM->ADOTemp->First(); !DM->ADOTemp->Eof(); DM->ADOTemp->Next())
            offered << DM->ADOTemp->FieldByName("Auto_ID").AsInteger();
        EXPECT_EQ(offered, (QList<int>{sold, soldThere}));
        dlg->Button2->click();
    });
    scan(*p, QStringLiteral("头孢"));
    EXPECT_EQ(modal.pending(), 0);
}

// The count footer of a long list once its count, read after the first page, has come.
QString CountedFooter(TGoodsPicker& p, int column)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.DBGridEh1->FooterText(column) != TGoodsPicker::CountingText; }))
        << "the footer still counts";
    return p.DBGridEh1->FooterText(column);
}

// A long list reads its first page and shows it at once; the footers count every row a moment later.
TEST_F(OutgoingPicker, ALongListReadsAPageAndCountsEveryRow)
{
    exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, Kc_SP, P_StopUse) select 'X' || lpad(g::text, 4, '0'),"
                        " '长列表' || g, 0, 0 from generate_series(1, 250) g"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL) select :v0, 'X' || lpad(g::text, 4, '0'), 1"
                        " from generate_series(1, 250) g"),
         {W1});
    auto p = picker<TF_SelectSP1>(0, W1);
    show(*p);
    const int name = p->DBGridEh1->ColumnOfField(QStringLiteral("P_Name"));
    EXPECT_EQ(DM->ADOspxx->RecordCount(), GoodsPicking::kFirstPage);
    EXPECT_TRUE(DM->ADOspxx->CanFetchMore());
    EXPECT_EQ(CountedFooter(*p, name), QStringLiteral("251"));

    scan(*p, QStringLiteral("长列表"));
    // The page is there before the count: the footers say the count is coming.
    EXPECT_EQ(DM->ADOspxx->RecordCount(), GoodsPicking::kFirstPage);
    EXPECT_EQ(p->DBGridEh1->FooterText(name), TGoodsPicker::CountingText);
    EXPECT_EQ(CountedFooter(*p, name), QStringLiteral("250"));
    // A search before the count comes: only the newer list is counted.
    scan(*p, QStringLiteral("长列表"));
    scan(*p, QStringLiteral("长列表12"));
    QCoreApplication::processEvents();
    EXPECT_EQ(p->DBGridEh1->FooterText(name), QStringLiteral("11"));
    scan(*p, QStringLiteral("长列表"));
    scan(*p, QString());
    EXPECT_EQ(CountedFooter(*p, name), QStringLiteral("251"));
    scan(*p, QStringLiteral("长列表12"));
    EXPECT_EQ(p->DBGridEh1->FooterText(name), QStringLiteral("11")) << "12, 120..129";
    EXPECT_TRUE(p->DBGridEh1->View()->hasFocus()) << "more than one hit: on to the list";
    scan(*p, QStringLiteral("没有这种药"));
    EXPECT_EQ(p->DBGridEh1->FooterText(name), QStringLiteral("0"));
    EXPECT_TRUE(p->Edit1->hasFocus());
    EXPECT_EQ(p->Edit1->selectedText(), QStringLiteral("没有这种药")) << "no hit: the text stays selected";
}

// The category panel filters by the chosen node and everything below it.
TEST_F(OutgoingPicker, TheCategoryPanelFiltersByTheNodeAndItsDescendants)
{
    exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values"
                        " ('0', '00000101', '西药', 1, 0), ('00000101', '00000102', '抗生素', 0, 0),"
                        " ('0', '00000201', '中药', 0, 0)"));
    for (const auto& [id, cat] : {std::pair{"C1", "00000101"}, {"C2", "00000102"}, {"C3", "00000201"}}) {
        goods({QString::fromLatin1(id)});
        exec(QStringLiteral("update PartBasic set P_Specifications = :v0 where P_ID = :v1"),
             {QString::fromLatin1(cat), QString::fromLatin1(id)});
        stock(W1, QString::fromLatin1(id), "1");
    }
    auto p = picker<TF_SelectSP1>(0, W1);
    show(*p);
    QTreeWidgetItem* western = p->TreeView1->findItems(QStringLiteral("西药"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(western, nullptr);
    p->SpeedButton2->click();
    EXPECT_TRUE(p->CategoryPanel->isVisible());
    p->TreeView1->setCurrentItem(western);
    p->Button3->click();
    EXPECT_FALSE(p->CategoryPanel->isVisible());
    EXPECT_EQ(p->Edit2->text(), QStringLiteral("西药"));
    QStringList ids;
    for (DM->ADOspxx->First(); !DM->ADOspxx->Eof(); DM->ADOspxx->Next())
        ids << DM->ADOspxx->FieldByName("P_ID").AsString();
    EXPECT_EQ(ids, (QStringList{"C1", "C2"}));
}

} // namespace

namespace {

// The goods list narrows the rows loaded by its filter row, through a new search too; the line
// dialog opens on the goods of the row shown.
TEST_F(OutgoingPicker, TheFilterRowNarrowsTheGoodsLoaded)
{
    auto p = threeGoodsPicker();
    ASSERT_EQ(p->DBGridEh1->RowCount(), 3);
    QLineEdit* name = p->FilterRow1->EditOf(QStringLiteral("P_Name"));
    ASSERT_NE(name, nullptr);
    yytest::typeText(name, QStringLiteral("阿"));
    EXPECT_EQ(p->DBGridEh1->RowCount(), 2);
    scan(*p, QString());
    EXPECT_EQ(p->DBGridEh1->RowCount(), 2) << "a new search is narrowed again";
    yytest::typeText(name, QStringLiteral("司"));
    ASSERT_EQ(p->DBGridEh1->RowCount(), 1);
    p->DBGridEh1->SetCurrentSourceRow(0);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl_1*>(d);
        EXPECT_EQ(dlg->Label5->text(), QStringLiteral("G3"));
        dlg->Button2->click();
    });
    p->SelectClick();
    EXPECT_EQ(modal.pending(), 0);
    ASSERT_NE(p->FilterRow2, nullptr) << "the partner page has its filter row too";
}

// A list sorted by a header click: a search makes the top row current, Up and Down in the search
// edit move to the rows above and below as shown, and F8 opens the line dialog on the row shown.
TEST_F(OutgoingPicker, UpAndDownFollowTheListAsSorted)
{
    auto p = threeGoodsPicker();
    DataGrid* list = p->DBGridEh1;
    QHeaderView* header = list->View()->horizontalHeader();
    for (int i = 0; i < 2; ++i) // the code column, twice: descending
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    const auto current = [&] { return list->CellText(list->View()->currentIndex().row(), 0); };
    ASSERT_EQ(list->CellText(0, 0), QStringLiteral("G3"));
    key(*p, Qt::Key_F3);
    EXPECT_EQ(current(), QStringLiteral("G3")) << "the top row after a search";
    QStringList seen;
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(p->Edit1, k);
        seen << current();
    }
    EXPECT_EQ(seen, (QStringList{"G2", "G1", "G1", "G2"}));
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl_1"), [](QWidget* d) {
        EXPECT_EQ(static_cast<TF_Temp_Sl_1*>(d)->Label5->text(), QStringLiteral("G2"));
        static_cast<TF_Temp_Sl_1*>(d)->Button2->click();
    });
    key(*p, Qt::Key_F8);
    EXPECT_EQ(modal.pending(), 0);
}

// A column the caller removes (the stock of the return side), through the picker or from the
// grid itself, takes its filter edit and its footer with it: the column after it shows no stock sum.
TEST_F(SalesPicker, ARemovedListColumnTakesItsFilterEditAndFooter)
{
    exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, Kc_SP, P_StopUse) select 'X' || lpad(g::text, 4, '0'),"
                        " '长列表' || g, 0, 0 from generate_series(1, 250) g"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL) select :v0, 'X' || lpad(g::text, 4, '0'), 1"
                        " from generate_series(1, 250) g"),
         {W1});
    for (const bool fromTheGrid : {false, true}) {
        SCOPED_TRACE(fromTheGrid ? "from the grid" : "through the picker");
        auto p = picker<TF_SelectSPck>(0, W1);
        if (fromTheGrid)
            p->DBGridEh1->RemoveColumn(QStringLiteral("Part_SL"));
        else
            p->RemoveListColumn(QStringLiteral("Part_SL"));
        show(*p);
        ASSERT_TRUE(DM->ADOspxx->CanFetchMore());
        EXPECT_EQ(CountedFooter(*p, p->DBGridEh1->ColumnOfField(QStringLiteral("P_Name"))), QStringLiteral("251"));
        const int maker = p->DBGridEh1->ColumnOfField(QStringLiteral("P_Address"));
        ASSERT_GE(maker, 0);
        EXPECT_TRUE(p->DBGridEh1->FooterText(maker).isEmpty()) << p->DBGridEh1->FooterText(maker).toStdString();
        QLineEdit* edit = p->FilterRow1->EditOf(QStringLiteral("P_Address"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->objectName(), QStringLiteral("Filter_P_Address"));
        yytest::typeText(edit, QStringLiteral("无此厂"));
        EXPECT_EQ(p->DBGridEh1->RowCount(), 0);
        p->close();
    }
}

} // namespace
