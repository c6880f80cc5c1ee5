// What a careless operator types into the line dialogs of the incoming and the sales picker: a
// price of 15 or 20 digits, a negative price, a discount rate outside 0..1, a quantity no field
// holds, a remark longer than its column. Each is refused with its message where it is typed and
// nothing is staged; a price of 0 (a gift line) stays allowed.

#include "appkit/pickers/IncomingPicker.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/GoodsPicking.h"
#include "platform/widgets/DataGrid.h"
#include "tests/appkit/pickers/PickerFixture.h"
#include "tests/harness/GridTyping.h"

#include <gtest/gtest.h>

using namespace pickertest;

namespace {

class TypedInput : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        goods({QStringLiteral("G1"), QStringLiteral("阿莫西林")});
        stock(W1, QStringLiteral("G1"), "5");
    }
    // Opens the picker's line dialog on G1, types the values into the named edits and presses F5;
    // a dialog still open after F5 (refused) is left with "退出(Esc)". Returns what was staged.
    int stage(bool incoming, const QList<QPair<const char*, QString>>& typed)
    {
        exec(QStringLiteral("delete from T_Table1"));
        std::unique_ptr<TGoodsPicker> p;
        if (incoming) {
            auto in = picker<TF_SelectSP>(0, QString());
            show(*in);
            p = std::move(in);
        } else {
            auto out = picker<TF_SelectSPck>(0, W1);
            show(*out);
            p = std::move(out);
        }
        yytest::ModalScript modal;
        modal.on(QString::fromLatin1(incoming ? "F_Temp_Sl" : "F_Temp_Sl_1"), [&](QWidget* d) {
            QLineEdit* last = nullptr;
            for (const auto& [name, text] : typed) {
                last = child<QLineEdit>(d, name);
                type(last, text);
            }
            QTest::keyClick(last, Qt::Key_F5);
            if (d->isVisible()) {
                refusedIn = d->focusWidget() ? d->focusWidget()->objectName() : QString();
                child<QPushButton>(d, "Button2")->click();
            }
        });
        scan(*p, QStringLiteral("G1"));
        return basketRows();
    }
    QString refusedIn;
};

TEST_F(TypedInput, TheLineDialogsRefuseWhatCannotBeAPriceQuantityOrRate)
{
    const QString invalid = QStringLiteral("请输入有效的数值！");
    struct Case {
        bool incoming;
        QList<QPair<const char*, QString>> typed;
        QString message; // empty: staged
        const char* focused = nullptr;
    };
    const QString digits15 = QStringLiteral("123456789012345");
    const QString digits20 = QStringLiteral("12345678901234567890");
    const Case cases[] = {
        {true, {{"PriceEdit", digits15}}, invalid, "PriceEdit"},
        {true, {{"PriceEdit", digits20}}, invalid, "PriceEdit"},
        {true, {{"PriceEdit", QStringLiteral("-8.50")}}, QStringLiteral("单价不能小于0！"), "PriceEdit"},
        {true, {{"QuantityEdit", digits20}}, invalid, "QuantityEdit"},
        {true, {{"PriceEdit", QStringLiteral("999999999999")}, {"QuantityEdit", QStringLiteral("100000")}}, invalid,
         "QuantityEdit"}, // a line amount no number holds
        {true, {{"PriceEdit", QStringLiteral("0")}}, {}},
        // Typed as written, not filtered into another figure ("1308", "15"): refused.
        {true, {{"PriceEdit", QStringLiteral("1e308")}}, invalid, "PriceEdit"},
        {true, {{"QuantityEdit", QStringLiteral("1,5")}}, invalid, "QuantityEdit"},
        {true, {{"PriceEdit", QStringLiteral("abc")}}, invalid, "PriceEdit"},
        {false, {{"PriceEdit", digits15}}, invalid, "PriceEdit"},
        {false, {{"PriceEdit", digits20}}, invalid, "PriceEdit"},
        {false, {{"PriceEdit", QStringLiteral("-8.50")}}, QStringLiteral("单价不能小于0！"), "PriceEdit"},
        {false, {{"DiscountEdit", QStringLiteral("-1")}}, QStringLiteral("折扣率不能小于0！"), "DiscountEdit"},
        {false, {{"DiscountEdit", QStringLiteral("5")}}, QStringLiteral("折扣率不能大于1！"), "DiscountEdit"},
        {false, {{"DiscountEdit", digits20}}, invalid, "DiscountEdit"},
        {false, {{"QuantityEdit", digits15}}, invalid, "QuantityEdit"},
        {false, {{"PriceEdit", QStringLiteral("1e308")}}, invalid, "PriceEdit"},
        {false, {{"QuantityEdit", QStringLiteral("1,5")}}, invalid, "QuantityEdit"},
        {false, {{"DiscountEdit", QStringLiteral("0,9")}}, invalid, "DiscountEdit"},
        {false, {{"PriceEdit", QStringLiteral("0")}, {"DiscountEdit", QStringLiteral("0")}}, {}},
    };
    for (const Case& c : cases) {
        QStringList trace;
        for (const auto& [name, text] : c.typed)
            trace << QString::fromLatin1(name) + QLatin1Char('=') + text;
        SCOPED_TRACE((c.incoming ? "incoming " : "sales ") + trace.join(QLatin1Char(' ')).toStdString());
        yytest::MsgBoxScript script;
        if (!c.message.isEmpty()) script.answer(QMessageBox::Ok);
        refusedIn.clear();
        const int staged = stage(c.incoming, c.typed);
        if (c.message.isEmpty()) {
            EXPECT_EQ(staged, 1);
            EXPECT_TRUE(script.texts().isEmpty());
            EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select dj from T_Table1"))), Currency());
        } else {
            EXPECT_EQ(staged, 0) << "nothing is staged";
            EXPECT_EQ(script.texts(), QStringList{c.message});
            EXPECT_EQ(refusedIn, QString::fromLatin1(c.focused)) << "the refused edit has the focus";
        }
    }
}

// A remark cannot be typed longer than the line's column holds (bz varchar(1000)), nor a batch
// number longer than ph (varchar(50)); what was typed up to there is staged.
TEST_F(TypedInput, TextsStopAtTheirColumnsLength)
{
    goods({QStringLiteral("B1"), QStringLiteral("头孢"), true, 730});
    exec(QStringLiteral("delete from T_Table1"));
    auto p = picker<TF_SelectSP>(0, QString());
    show(*p);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Temp_Sl"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_Temp_Sl*>(d);
        type(dlg->BatchEdit, QString(60, QLatin1Char('P')));
        type(dlg->RemarkEdit, QString(1100, QLatin1Char('r')));
        EXPECT_EQ(dlg->RemarkEdit->text().size(), 1000);
        QTest::keyClick(dlg->RemarkEdit, Qt::Key_F5);
    });
    scan(*p, QStringLiteral("头孢"));
    auto row = open(QStringLiteral("select length(ph) as ph, length(bz) as bz from T_Table1"));
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("ph").AsInteger(), 50);
    EXPECT_EQ(row->FieldByName("bz").AsInteger(), 1000);
}

} // namespace

namespace {

// A basket's quantity typed into its cell: 0 or below is refused in the incoming picker (a purchase
// that takes stock away), below 0 only in the stocktake (a count of none); the line keeps its
// quantity. Under the window, the basket refuses the same values and moves no line below 0.
TEST_F(TypedInput, TheBasketsQuantityCellTakesOnlyAQuantityItsSheetHasAMeaningFor)
{
    struct Case {
        bool stocktake;
        const char* typed;
        QString refusal; // "" when taken
        const char* kept;
    } cases[] = {
        {false, "0", QStringLiteral("数量必须大于0！"), "1.0000"},
        {false, "-2", QStringLiteral("数量必须大于0！"), "1.0000"},
        {false, "3", QString(), "3.0000"},
        {true, "0", QString(), "0.0000"},
        {true, "-1", QStringLiteral("数量不能小于0！"), "1.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stocktake ? "stocktake " : "purchase ") + c.typed);
        exec(QStringLiteral("delete from T_Table1"));
        exec(QStringLiteral("insert into T_Table1 (id, P_ID, dj, sl, U_Name) values ('D1', 'G1', 2, 1, 'admin')"));
        std::unique_ptr<TGoodsPicker> p;
        if (c.stocktake) {
            auto out = picker<TF_SelectSP1>(4, W1);
            show(*out);
            p = std::move(out);
        } else {
            auto in = picker<TF_SelectSP>(0, QString());
            show(*in);
            p = std::move(in);
        }
        ASSERT_EQ(p->DBGridEh3->RowCount(), 1);
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        yytest::typeIntoCell(p->DBGridEh3, 0, "SL", c.typed);
        QApplication::processEvents();
        EXPECT_EQ(script.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(scalar(QStringLiteral("select sl from T_Table1 where id = 'D1'")).toString(), QString::fromLatin1(c.kept));
    }

    exec(QStringLiteral("delete from T_Table1"));
    exec(QStringLiteral("insert into T_Table1 (id, P_ID, dj, sl, U_Name) values ('D1', 'G1', 2, 1, 'admin')"));
    const int id = scalar(QStringLiteral("select Auto_ID from T_Table1 where id = 'D1'")).toInt();
    const auto refused = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(refused([&] { GoodsPicking::SetBasketValue(id, QStringLiteral("sl"), Currency::FromInt(-2)); }),
              QStringLiteral("数量必须大于0！"));
    EXPECT_EQ(refused([&] { GoodsPicking::SetBasketValue(id, QStringLiteral("sl"), Currency::FromInt(-2), true); }),
              QStringLiteral("数量不能小于0！"));
    EXPECT_EQ(refused([&] { GoodsPicking::SetBasketValue(id, QStringLiteral("sl"), Currency()); }),
              QStringLiteral("数量必须大于0！"));
    EXPECT_EQ(refused([&] { GoodsPicking::SetBasketValue(id, QStringLiteral("sl"), Currency(), true); }), QString());
    GoodsPicking::BasketLine l;
    l.sheetId = QStringLiteral("D1");
    l.pId = QStringLiteral("G1");
    l.sl = Currency::FromInt(-1);
    EXPECT_EQ(refused([&] { GoodsPicking::AddBasketLine(l); }), QStringLiteral("数量必须大于0！"));
    exec(QStringLiteral("update T_Table1 set sl = -2 where id = 'D1'"));
    EXPECT_EQ(refused([&] { GoodsPicking::MoveBasket(QStringLiteral("D1"), GoodsPicking::MoveKind::Lines); }),
              QStringLiteral("数量不能小于0！"));
    EXPECT_EQ(basketRows(), 1);
    EXPECT_EQ(lineRows(), 0);
}

} // namespace
