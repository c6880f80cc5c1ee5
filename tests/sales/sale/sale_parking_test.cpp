// Parking a sale and the sales pages of the open dialog, driven as the operator drives them: a parked
// sale comes back and is parked again under its id with the new content (no log row, no number used
// up); an order taken over in part and parked keeps the rest open; a line set to 0 is not taken; the
// lists' menu deletes; each page checks its right, and a done pending sheet cannot be chosen.

#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "sales/sale/TF_S_XS.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/harness/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::M;

class SaleParking : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        AmountDecimals = 2;
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, PH_YN, P_Useful_Life, Kc_SP, P_StopUse, P_Tm,"
                            " P_RetailPrice, P_Costing) values"
                            " ('N1', '感冒灵', '盒', 0, 0, 0, 0, '6901', 12, '加权平均法'),"
                            " ('N2', '板蓝根', '盒', 0, 0, 0, 0, '6903', 15, '加权平均法')"));
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 100, 5), ('总仓', 'N2', 50, 7)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Stop, C_Money, mr, xszk) values"
                            " ('K01', '老主顾', 0, 0, 1, 1), ('K02', '诊所', 0, 0, 0, 1)"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement) values ('现金')"));
        // The open order XD1 of K02: 5 of N1 and 2 of N2.
        exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                            " Date_Time, YFJE, Personnel_Name, Settlement, dj_bz) values"
                            " ('XD1', 44, 0, 'N1', 5, 12, 1, '总仓', 'K02', '诊所', '2026-01-05', 0, '王五', '现金', ''),"
                            " ('XD1', 44, 0, 'N2', 2, 15, 1, '总仓', 'K02', '诊所', '2026-01-05', 0, '王五', '现金', '')"));
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }
    std::unique_ptr<TF_S_XS> window()
    {
        auto w = yytest::showWindow<TF_S_XS>([](auto& w) { w.AdvEdit16->setFocus(); });
        w->AdvComboBox1->setCurrentIndex(0);
        w->AdvComboBox2->setCurrentIndex(0);
        w->AdvComboBox3->setCurrentIndex(0);
        return w;
    }
    static void stage(TF_S_XS& w, const char* pId, const char* sl)
    {
        docs::DocLine l;
        l.P_ID = QString::fromLatin1(pId);
        l.sl = M(sl);
        l.dj = M("12");
        l.T_P_Unit = QStringLiteral("盒");
        w.Sheet().AddLine(l);
        w.LoadSaleLines();
    }
    // F5 and "临时保存".
    void park(TF_S_XS& w)
    {
        m_modal.on(QStringLiteral("F_Hint"), [](QWidget* d) {
            auto* hint = static_cast<TF_Hint*>(d);
            QTest::mouseClick(hint->RadioButton1, Qt::LeftButton, {}, QPoint(6, hint->RadioButton1->height() / 2));
            yytest::press(hint, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F5, &w);
    }
    // F4 on that page: the row of that id chosen, the first line's quantity typed when given.
    void take(TF_S_XS& w, int page, const QString& id, const char* firstQty = nullptr, bool showDone = false)
    {
        m_modal.on(QStringLiteral("F_OpenTempSheet"), [page, id, showDone](QWidget* d) {
            auto* open = static_cast<TF_OpenTempSheet*>(d);
            if (showDone) open->CheckBox2->click();
            open->PageControl1->setCurrentIndex(page);
            DataGrid* g = open->Grids[page];
            for (int r = 0; r < g->RowCount(); ++r)
                if (g->Model()->index(r, g->ColumnOfField(QStringLiteral("id"))).data().toString() == id)
                    g->SetCurrentSourceRow(r);
            yytest::press(open, Qt::Key_F3);
        });
        m_modal.on(QStringLiteral("F_OpenTempSP"), [firstQty](QWidget* d) {
            auto* sp = static_cast<TF_OpenTempSP*>(d);
            if (firstQty) {
                DataGrid* g = sp->DBGridEh1;
                QApplication::setActiveWindow(d);
                g->View()->setCurrentIndex(g->Model()->index(0, g->ColumnOfField(QStringLiteral("t_sl"))));
                g->View()->setFocus();
                auto target = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : g->View(); };
                for (const char* c = firstQty; *c; ++c)
                    QTest::keyClick(target(), *c);
                QTest::keyClick(target(), Qt::Key_Return);
            }
            yytest::press(d, Qt::Key_F5);
        });
        yytest::keyToFocus(Qt::Key_F4, &w);
    }
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }

    yytest::MsgBoxScript boxes;
    yytest::ModalScript m_modal;

};

// Parked, taken over, changed and parked again: one pending sheet under its first id with the new
// lines; the sale's number was not used up and parking writes no log row.
TEST_F(SaleParking, AParkedSaleComesBackAndIsParkedAgainUnderItsId)
{
    auto w = window();
    const QString number = w->Sheet().Number();
    stage(*w, "N1", "2");
    park(*w);
    EXPECT_EQ(m_modal.pending(), 0);
    const QString pending = scalar(QStringLiteral("select min(id) from TempSheet where Zt = 4")).toString();
    ASSERT_TRUE(pending.startsWith(QStringLiteral("T-")));
    EXPECT_EQ(w->LineCount(), 0);
    EXPECT_EQ(w->Sheet().Number(), number);

    take(*w, 0, pending);
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(w->PendingSheetId(), pending);
    ASSERT_EQ(w->LineCount(), 1);
    stage(*w, "N2", "3");
    ASSERT_TRUE(w->SaveSaleTemp());
    EXPECT_EQ(count(QStringLiteral("select count(distinct id) from TempSheet where Zt = 4")), 1);
    auto rows = open(QStringLiteral("select P_ID, abs(sl) as sl from TempSheet where id = :v0 order by P_ID"), {pending});
    ASSERT_EQ(rows->RecordCount(), 2);
    rows->Next();
    EXPECT_EQ(rows->FieldByName("P_ID").AsString(), QStringLiteral("N2"));
    EXPECT_EQ(rows->FieldByName("sl").AsCurrency(), M("3"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from UseLog")), 0);
    EXPECT_TRUE(w->PendingSheetId().isEmpty());
}

// An order taken over in part and parked gives up only what was taken: it stays on the order page
// with the rest, which a later sale takes.
TEST_F(SaleParking, AnOrderTakenInPartKeepsItsRestAfterParking)
{
    auto w = window();
    take(*w, 5, QStringLiteral("XD1"), "3");
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(w->SalesOrderId(), QStringLiteral("XD1"));
    ASSERT_EQ(w->LineCount(), 2);
    park(*w);
    EXPECT_EQ(value(QStringLiteral("select sl from TempSheet where id = 'XD1' and P_ID = 'N1'")), M("2"));
    EXPECT_EQ(value(QStringLiteral("select sl from TempSheet where id = 'XD1' and P_ID = 'N2'")), M("0"));
    EXPECT_EQ(count(QStringLiteral("select max(SaveZT) from TempSheet where id = 'XD1'")), 0);

    take(*w, 5, QStringLiteral("XD1"));
    EXPECT_EQ(m_modal.pending(), 0);
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("24.00"));
}

// A line whose quantity is set to 0 stays behind although it is still ticked; the order keeps it.
TEST_F(SaleParking, ALineSetToZeroIsNotTaken)
{
    auto w = window();
    take(*w, 5, QStringLiteral("XD1"), "0");
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_OpenTempSP where P_ID = 'N1' and Select_zt = 1 and t_sl = 0")),
              1);
    ASSERT_EQ(w->LineCount(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_Table where id = :v0 and P_ID = 'N2'"), {w->Sheet().Number()}),
              1);
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("30.00"));
}

// The lists' menu holds "选中" and "删除"; its "删除" asks and deletes the pending sheet.
TEST_F(SaleParking, TheListsMenuChoosesAndDeletes)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, Personnel_Name) values ('T-1', 4, 0, 'N1', -1, 12, 1, '总仓', 'K01', '老主顾', :v0, '王五')"),
         {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    auto w = window();
    boxes.answer(QMessageBox::Yes);
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        DataGrid* g = open->Grids[0];
        ASSERT_EQ(g->RowCount(), 1);
        auto* menu = open->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        ASSERT_NE(menu, nullptr);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), g->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(g, &rightClick);
        EXPECT_TRUE(menu->isVisible());
        QStringList captions;
        for (QAction* a : menu->actions())
            captions << a->text();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("选中"), QStringLiteral("删除")}));
        menu->actions().at(1)->trigger();
        menu->close();
        EXPECT_EQ(g->RowCount(), 0);
        yytest::press(open, Qt::Key_Escape);
    });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(m_modal.pending(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要删除该单据?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from TempSheet where id = 'T-1'")), 0);
}

// Choosing on the pending page needs right 10, on the order page right 17; a done pending sheet
// (shown with "显示已过账单据") cannot be chosen.
TEST_F(SaleParking, EachPageChecksItsRightAndADoneSheetIsRefused)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                        " Date_Time, Personnel_Name) values"
                        " ('T-1', 4, 0, 'N1', -1, 12, 1, '总仓', 'K01', '老主顾', :v0, '王五'),"
                        " ('T-2', 4, 1, 'N1', -1, 12, 1, '总仓', 'K01', '老主顾', :v0, '王五')"),
         {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    CurrentUserName = QStringLiteral("张三");
    const struct {
        const char* rights;
        int page;
        const char* id;
    } denied[] = {{"11111111101111111", 0, "T-1"}, {"11111111111111110", 5, "XD1"}};
    for (const auto& c : denied) {
        UserRights[3] = QString::fromLatin1(c.rights);
        auto w = window();
        int boxesShown = 0;
        const int page = c.page;
        m_modal.on(QStringLiteral("F_OpenTempSheet"), [page](QWidget* d) {
            static_cast<TF_OpenTempSheet*>(d)->PageControl1->setCurrentIndex(page);
            yytest::press(d, Qt::Key_F3);
            yytest::press(d, Qt::Key_Escape);
        });
        m_modal.on(QStringLiteral("F_Popedom"), [&boxesShown](QWidget* p) {
            ++boxesShown;
            yytest::click(p, "Button1");
        });
        yytest::keyToFocus(Qt::Key_F4, w.get());
        EXPECT_EQ(boxesShown, 1) << c.id;
        EXPECT_EQ(w->LineCount(), 0) << c.id;
        EXPECT_EQ(m_modal.pending(), 0);
    }

    UserRights[3] = QString();
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    m_modal.on(QStringLiteral("F_OpenTempSheet"), [](QWidget* d) {
        auto* open = static_cast<TF_OpenTempSheet*>(d);
        open->CheckBox2->click();
        DataGrid* g = open->Grids[0];
        ASSERT_EQ(g->RowCount(), 2);
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->Model()->index(r, g->ColumnOfField(QStringLiteral("id"))).data().toString() == QLatin1String("T-2"))
                g->SetCurrentSourceRow(r);
        yytest::press(open, Qt::Key_F3);
        yytest::press(open, Qt::Key_Escape);
    });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已过账的单据不能选中！")});
    EXPECT_EQ(w->LineCount(), 0);

    // The open one comes in with its absolute quantity.
    take(*w, 0, QStringLiteral("T-1"));
    EXPECT_EQ(w->PendingSheetId(), QStringLiteral("T-1"));
    EXPECT_EQ(w->AdvEdit8->text(), QStringLiteral("12.00"));
}

} // namespace
