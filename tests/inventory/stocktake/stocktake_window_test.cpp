// The stocktaking window driven as an operator would: a new sheet from the stock, the quick count,
// the save and reopen, the import, the wizard pages and the posting, and "库存盘点" opening it.

#include "appkit/WindowRegistry.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "inventory/InventoryWindows.h"
#include "inventory/StocktakeDialogs.h"
#include "inventory/TF_KcPd.h"
#include "inventory/TF_KcPdHistory.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "tests/harness/GridTyping.h"
#include "tests/harness/Money.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The warehouse all the seeded stock lies in. The SQL in the fixture spells the same name out, so
// the two have to change together.
const QString kStocktakeWare = QStringLiteral("总仓");

using yytest::C;

// Seeds three goods with one lot each and drives the real window with keys and clicks. Message
// boxes and dialogs block the code that opens them, so a test queues its answers in boxes and its
// handlers in modal before the action that brings them up.
class StocktakeWindow : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function; the macro stops this
        // one too, so nothing is seeded into a session that did not come up.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        // The tests post under this name without setting any rights; the rights check is driven
        // only where the wizard test switches to another user.
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {kStocktakeWare, QStringLiteral("门店")};
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓'), ('2', '门店')");
        // The second employee has Personnel_Stop 1 and must not be offered, which is why the
        // handler box is expected to hold one name.
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '王五', 0),"
             " ('02', '赵六', 1)");
        // N1 and N2 are costed first in, first out and kept without batches; B1 is kept by batch
        // (PH_YN 1) at weighted average. Code, barcode and short name all differ between the
        // goods, so a search by one of them finds a single line.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, PH_YN, P_Useful_Life, Kc_SP, P_Tm,"
             " P_NameShort, P_Costing) values"
             " ('N1', '阿莫西林', '盒', '00000001', 0, 0, 0, '6901', 'AMXL', '先进先出法'),"
             " ('N2', '布洛芬', '盒', '00000001', 0, 0, 0, '6902', 'BLF', '先进先出法'),"
             " ('B1', '批号药', '盒', '00000001', 1, 730, 0, '6903', 'PHY', '加权平均法')");
        // B1 stands at cost 5 here while its lot is written at 3, so an amount in the history
        // shows which of the two costs was used.
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 10, 3), ('总仓', 'N2', 5, 2),"
             " ('总仓', 'B1', 8, 5)");
        // Each lot holds what the stock row says, so the open lots and the stock start out equal.
        lot("N1", "10", "");
        lot("N2", "5", "");
        m_lotB = lot("B1", "8", "P1");
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }
    // Writes a goods-in row at price and cost 3 and returns its Auto_ID. T_SL, what is left of the
    // lot, starts at the full quantity and is the figure a posted loss draws down.
    int lot(const char* pId, const char* qty, const char* ph)
    {
        return scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph, Useful_Life)"
                      " values ('RK1', 2, '商品进货', :v0, '总仓', 3, 3, cast(:v1 as numeric), cast(:v1 as numeric),"
                      " cast(:v1 as numeric), :v2, '2027-01-31') returning Auto_ID",
                      {QString::fromLatin1(pId), QString::fromLatin1(qty), QString::fromLatin1(ph)})
            .toInt();
    }
    // Each call builds a window of its own, which the test owns and which goes when the pointer
    // does.
    std::unique_ptr<TF_KcPd> window()
    {
        return yytest::showWindow<TF_KcPd>();
    }
    // 新建 → 带商品盘点单, with the count defaulting to the book or to 0.
    void newSheet(TF_KcPd& w, bool asBook = true)
    {
        // The handler runs while the dialog is up, inside the menu trigger below, so it must be
        // registered first. It also checks that the dialog starts at the stocktaking warehouse and
        // at counts taken from the book.
        modal.on(QStringLiteral("F_PdNew"), [asBook](QWidget* d) {
            auto* dlg = static_cast<TF_PdNew*>(d);
            EXPECT_EQ(dlg->ComboBox1->currentText(), kStocktakeWare);
            EXPECT_TRUE(dlg->RadioButton2->isChecked());
            if (!asBook) dlg->RadioButton1->setChecked(true);
            QTest::mouseClick(dlg->Button2, Qt::LeftButton);
        });
        // The trigger returns once the dialog is closed. A handler still pending then means no
        // dialog came up, and the expectations inside it never ran.
        w.NewMenu->actions().at(0)->trigger();
        EXPECT_EQ(modal.pending(), 0);
        // The closed dialog had the activation; without handing it back, the later focus checks
        // and the keys sent to the focused widget would miss the window.
        QApplication::setActiveWindow(&w);
    }
    // A key pressed in a dialog that is up.
    static void dialogKey(Qt::Key k, QWidget* dialog)
    {
        QApplication::setActiveWindow(dialog);
        yytest::keyToFocus(k, dialog);
    }
    // The quick count: search, Enter, quantity, Enter.
    static void quickCount(TF_KcPd& w, const QString& search, const QString& qty)
    {
        // Expects an empty search box, as the text is typed into what is there; tests that leave a
        // search behind clear the box before calling this.
        w.AdvEdit1->setFocus();
        yytest::typeText(w.AdvEdit1, search);
        QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
        EXPECT_TRUE(w.AdvEdit2->hasFocus());
        // Enter in the search box has put the book quantity here, so it is removed first and the
        // typed count stands alone.
        w.AdvEdit2->selectAll();
        QTest::keyClick(w.AdvEdit2, Qt::Key_Backspace);
        yytest::typeText(w.AdvEdit2, qty);
        QTest::keyClick(w.AdvEdit2, Qt::Key_Return);
    }
    // Looks a line up by goods code, which is enough because each seeded goods has one line, B1
    // included with its single lot. The reference points into the window's own lines, so read it
    // at once and do not hold it over a save or a posting, which empty them.
    static const inventory::CountLine& line(TF_KcPd& w, const QString& code)
    {
        return w.Lines().Line(w.Lines().Find(code));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }

    // Answers are used in the order queued, and the texts shown are kept for the whole test, so
    // the tests look at the last ones.
    yytest::MsgBoxScript boxes;
    yytest::ModalScript modal;
    int m_lotB = 0;

};

TEST_F(StocktakeWindow, ANewSheetFromTheStockAndTheQuickCount)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("库存盘点"));
    EXPECT_EQ(w->objectName(), QStringLiteral("F_KcPd"));
    EXPECT_EQ(w->AdvComboBox1->count(), 1);  // employees in service only
    EXPECT_EQ(w->AdvComboBox1->currentIndex(), -1);

    newSheet(*w);
    EXPECT_EQ(w->LabelWare->text(), kStocktakeWare);
    EXPECT_EQ(w->LabelDate->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(w->LabelNumber->text().startsWith(QStringLiteral("PD") + QDate::currentDate().toString("yyyyMMdd")));
    // PD and the eight digits of the date leave six more characters, 2 + 8 + 6 = 16.
    EXPECT_EQ(w->LabelNumber->text().size(), 16);
    EXPECT_EQ(w->DBGridEh1->RowCount(), 3);
    // Counts default to the book, so the differences add up to 0 although no line has been counted
    // yet.
    EXPECT_EQ(w->DBGridEh1->FooterText(w->DBGridEh1->ColumnOfField(QStringLiteral("yksl"))).toDouble(), 0.0);

    // The search narrows the lines; Enter takes the book into the quantity box.
    w->AdvEdit1->setFocus();
    // Lower case on purpose: the short name is stored as BLF and must still be found.
    yytest::typeText(w->AdvEdit1, QStringLiteral("blf"));
    EXPECT_EQ(w->DBGridEh1->RowCount(), 1);
    QTest::keyClick(w->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(w->AdvEdit2->text(), QStringLiteral("5.000"));
    EXPECT_TRUE(w->AdvEdit2->hasFocus());
    w->AdvEdit2->selectAll();
    yytest::typeText(w->AdvEdit2, QStringLiteral("4"));
    QTest::keyClick(w->AdvEdit2, Qt::Key_Return);
    // An accepted count empties the search and returns the focus to it, ready for the next goods;
    // with the search gone, all three lines show again.
    EXPECT_TRUE(w->AdvEdit1->text().isEmpty());
    EXPECT_TRUE(w->AdvEdit1->hasFocus());
    EXPECT_EQ(w->DBGridEh1->RowCount(), 3);
    EXPECT_EQ(line(*w, "N2").pdsl, C("4"));
    EXPECT_TRUE(line(*w, "N2").zt);

    // The grid draws uncounted lines blue and a difference red below zero, blue above.
    auto colour = [&](const char* goods, const char* field) {
        // Finds the goods among the rows as shown, not at a fixed index, since searching and
        // sorting move them, then asks the model for the text colour of that cell.
        DataGrid* g = w->DBGridEh1;
        const int idCol = g->ColumnOfField(QStringLiteral("spid"));
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->CellText(r, idCol) == QLatin1String(goods))
                return g->Model()->data(g->Model()->index(r, g->ColumnOfField(QLatin1String(field))), Qt::ForegroundRole)
                    .value<QBrush>()
                    .color();
        return QColor();
    };
    EXPECT_EQ(colour("N1", "spmc"), QColor(Qt::blue));
    EXPECT_EQ(colour("N2", "yksl"), QColor(Qt::red));
    EXPECT_NE(colour("N2", "spmc"), QColor(Qt::blue)); // a counted line is not drawn as uncounted

    // Counting again replaces the count; Up and Down walk the lines the search shows.
    quickCount(*w, QStringLiteral("6902"), QStringLiteral("6"));
    EXPECT_EQ(line(*w, "N2").pdsl, C("6"));
    // 6 against a book of 5. Had the second count been added to the first 4, the line would hold
    // 10 and the difference would be 5.
    EXPECT_EQ(line(*w, "N2").yksl, C("1"));
    EXPECT_EQ(colour("N2", "yksl"), QColor(Qt::blue));
    w->AdvEdit1->setFocus();
    yytest::typeText(w->AdvEdit1, QStringLiteral("N"));
    EXPECT_EQ(w->DBGridEh1->RowCount(), 2);
    w->DBGridEh1->SetCurrentSourceRow(0);
    QTest::keyClick(w->AdvEdit1, Qt::Key_Down);
    EXPECT_EQ(w->DBGridEh1->CurrentSourceRow(), 1);
    QTest::keyClick(w->AdvEdit1, Qt::Key_Up);
    EXPECT_EQ(w->DBGridEh1->CurrentSourceRow(), 0);
    // Sorted by a title, they walk the lines in the order shown.
    DataGrid* g = w->DBGridEh1;
    const int idCol = g->ColumnOfField(QStringLiteral("spid"));
    // Descending order puts N2 above N1, the reverse of the source rows used above. Down must now
    // go from N2 to N1, so the checks read the code at the view's current row, not a source row
    // number.
    g->SortByColumn(idCol, Qt::DescendingOrder);
    ASSERT_EQ(g->CellText(0, idCol), QStringLiteral("N2"));
    auto shown = [&] { return g->CellText(g->View()->currentIndex().row(), idCol); };
    g->View()->setCurrentIndex(g->View()->model()->index(0, idCol));
    QTest::keyClick(w->AdvEdit1, Qt::Key_Down);
    EXPECT_EQ(shown(), QStringLiteral("N1"));
    QTest::keyClick(w->AdvEdit1, Qt::Key_Down); // the last line shown stays current
    EXPECT_EQ(shown(), QStringLiteral("N1"));
    QTest::keyClick(w->AdvEdit1, Qt::Key_Up);
    EXPECT_EQ(shown(), QStringLiteral("N2"));
    g->SortByColumn(idCol, Qt::AscendingOrder);

    // A count below zero is refused.
    w->AdvEdit1->clear();
    boxes.answer(QMessageBox::Ok);
    quickCount(*w, QStringLiteral("AMXL"), QStringLiteral("-1"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("盘点数量不能小于0！"));
    // A refused count leaves the line uncounted, not counted at its old figure.
    EXPECT_FALSE(line(*w, "N1").zt);

    // "库存盘点" docks this class.
    Nav::RegisterInventoryWindows();
    // Looked up by the object name checked at the top of this test; the two have to stay the same
    // for the window to be found.
    const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_KcPd"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->className, QStringLiteral("TF_KcPd"));
}

// A count is kept exactly or refused: the quick-count box and the grid's 盘点数量 refuse twenty
// digits and a fifth decimal (never 999999999999 or 0 without a word) and keep 0.0001 as typed.
TEST_F(StocktakeWindow, CountsThatCannotBeKeptExactlyAreRefused)
{
    auto w = window();
    newSheet(*w, false);
    struct Case {
        bool grid;
        const char* typed;
        const char* message; // nullptr: counted as typed
    };
    // Counts keep four decimals: 0.0001 is the smallest that fits and 0.00001 would round away to
    // 0. 999999999999.9999, twelve digits before the point, must still go in unchanged.
    const Case cases[] = {
        {false, "12345678901234567890", "请输入有效的数值！"},
        {false, "0.00001", "请输入有效的数值！"},
        {false, "1.2.3", "请输入有效的数值！"},
        {false, "-1", "盘点数量不能小于0！"},
        {false, "0.0001", nullptr},
        {false, "999999999999.9999", nullptr},
        {true, "12345678901234567890", "请输入有效的数值！"},
        {true, "0.00001", "请输入有效的数值！"},
        {true, "0.0001", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grid ? "grid " : "box ") + c.typed);
        // A script for each case, so its texts hold only the boxes of that case and the whole list
        // can be compared: exactly one for a refusal, none for an accepted count.
        yytest::MsgBoxScript script;
        if (c.message) script.answer(QMessageBox::Ok);
        w->Lines().SetCount(w->Lines().Find(QStringLiteral("N2")), C("3")); // a count to keep
        // A search left over from the case before would run into the text typed next and could
        // hide the row the grid cases look for.
        w->AdvEdit1->clear();
        if (c.grid) {
            // Searches down column 0 for the code, so it relies on the goods code being the first
            // column. With no match, value(0) gives an invalid index, whose row is -1.
            const int row = w->DBGridEh1->Model()->match(w->DBGridEh1->Model()->index(0, 0), Qt::DisplayRole,
                                                         QStringLiteral("N2"))
                                .value(0)
                                .row();
            yytest::typeIntoCell(w->DBGridEh1, row, "pdsl", c.typed);
            QApplication::processEvents(); // the grid's message follows its closed editor
        } else {
            quickCount(*w, QStringLiteral("BLF"), QString::fromLatin1(c.typed));
        }
        if (c.message) {
            EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(line(*w, "N2").pdsl, C("3")) << "the count stays as it was";
        } else {
            EXPECT_TRUE(script.texts().isEmpty());
            EXPECT_EQ(line(*w, "N2").pdsl, C(c.typed));
        }
    }
    // The book goes into the box with every decimal it has.
    exec("update Stock set Part_SL = 5.0004 where P_ID = 'N2'");
    w->Lines().SetCount(w->Lines().Find(QStringLiteral("N2")), C("3")); // reads the book again
    w->AdvEdit1->clear();
    w->AdvEdit1->setFocus();
    yytest::typeText(w->AdvEdit1, QStringLiteral("BLF"));
    QTest::keyClick(w->AdvEdit1, Qt::Key_Return);
    // The plain 5 of the first test came out as 5.000, so the box pads to three decimals but must
    // not cut off a fourth.
    EXPECT_EQ(w->AdvEdit2->text(), QStringLiteral("5.0004"));
}

// The checks come one at a time: without a sheet the save stops at the warehouse, with a sheet but
// no handler it stops at the handler, and only then are rows written.
TEST_F(StocktakeWindow, SaveChecksInOrderStoresEveryLineAndReopens)
{
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F6, w.get());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("盘点仓库不能为空，请先新建盘点单！"));

    newSheet(*w, false);
    // A sheet started at counts of 0 shows the whole book as missing, 0 - 10 = -10, before
    // anything is counted.
    EXPECT_EQ(line(*w, "N1").yksl, C("-10"));
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F6, w.get());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择经办人！"));
    EXPECT_TRUE(w->AdvComboBox1->hasFocus());

    w->AdvComboBox1->setCurrentIndex(0);
    quickCount(*w, QStringLiteral("N1"), QStringLiteral("9"));
    // Read now because a successful save clears the label, and the number is needed to find the
    // rows and to recognise the sheet when it is reopened.
    const QString number = w->LabelNumber->text();
    // Saved while the search narrows the lines: every line is stored.
    w->AdvEdit1->setFocus();
    yytest::typeText(w->AdvEdit1, QStringLiteral("N1"));
    yytest::keyToFocus(Qt::Key_F6, w.get());
    // PDZT 0 marks rows saved but not posted. Three of them means the two lines hidden by the
    // search and the uncounted ones were stored as well.
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0 and PDZT = 0 and Personnel_Name = '王五'", {number}), 3);
    EXPECT_EQ(w->Lines().Count(), 0);
    EXPECT_TRUE(w->LabelNumber->text().isEmpty());

    // Reopened after a sale of N2: the counted N1 keeps its book, the uncounted N2 reads it again.
    exec("update Stock set Part_SL = 3 where P_ID = 'N2'");
    // Cleared so that the name found after reopening can only have come from the saved sheet.
    w->AdvComboBox1->setCurrentIndex(-1);
    // Captures by reference, which holds because the handler runs before the F3 call below
    // returns, while the test's locals still exist.
    modal.on(QStringLiteral("F_OpenPD"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_OpenPD*>(d);
        EXPECT_EQ(dlg->DBGridEh1->RowCount(), 1);
        EXPECT_EQ(dlg->ComboBox1->itemText(0), QStringLiteral("所有仓库"));
        EXPECT_EQ(dlg->ComboBox2->itemText(0), QStringLiteral("所有"));
        // The list must follow the warehouse box at once: nothing is saved for this warehouse, and
        // the first entry brings the sheet back.
        dlg->ComboBox1->setCurrentIndex(dlg->ComboBox1->findText(QStringLiteral("门店")));
        EXPECT_EQ(dlg->DBGridEh1->RowCount(), 0);
        dlg->ComboBox1->setCurrentIndex(0);
        EXPECT_EQ(dlg->DBGridEh1->RowCount(), 1);
        dialogKey(Qt::Key_F4, dlg);
    });
    yytest::keyToFocus(Qt::Key_F3, w.get());
    EXPECT_EQ(modal.pending(), 0);
    QApplication::setActiveWindow(w.get());
    EXPECT_EQ(w->LabelNumber->text(), number);
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(w->Lines().Count(), 3);
    EXPECT_EQ(line(*w, "N1").kcsl, C("10"));
    EXPECT_EQ(line(*w, "N1").pdsl, C("9"));
    // The sheet was saved when N2's stock was 5, so 3 can only come from reading the stock again.
    EXPECT_EQ(line(*w, "N2").kcsl, C("3"));

    // Opening again over lines in progress asks first; "删除" removes the saved sheet.
    boxes.answer(QMessageBox::Yes);
    // Two answers for two questions in turn: opening over lines in progress, then deleting the
    // saved sheet from within the dialog.
    boxes.answer(QMessageBox::Yes);
    modal.on(QStringLiteral("F_OpenPD"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_OpenPD*>(d);
        // F3 inside the dialog deletes the selected sheet, while the same key in the window opens
        // the dialog; which one acts depends on the window the key is sent to.
        dialogKey(Qt::Key_F3, dlg);
        EXPECT_EQ(dlg->DBGridEh1->RowCount(), 0);
        // Leaves without opening anything; the list is empty by now.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    yytest::keyToFocus(Qt::Key_F3, w.get());
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(boxes.texts().at(boxes.texts().size() - 2), QStringLiteral("有商品正在盘点是否要打开旧盘点单吗？"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("是否要删除该单据?"));
    EXPECT_EQ(count("select count(*) from StockPD"), 0);
}

TEST_F(StocktakeWindow, ImportFillsCountsFromASpreadsheet)
{
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请先新建盘点单，然后再导入！"));

    newSheet(*w);
    const QString file = QDir(m_home.path()).filePath(QStringLiteral("counts.csv"));
    {
        // The inner block closes the file, which writes out its buffer, before the dialog reads
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // N1 has no batch and B1 names its lot. XX is not on the sheet: the report below neither
        // lists it nor counts it as a failure, so two lines are imported and none failed.
        f.write("商品编码,数量,批号\nN1,7,\nB1,9,P1\nXX,1,\n");
    }
    modal.on(QStringLiteral("F_KcPd_in"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_KcPd_in*>(d);
        EXPECT_EQ(dlg->ComboBox1->currentText(), kStocktakeWare);
        EXPECT_FALSE(dlg->ComboBox1->isEnabled());
        EXPECT_FALSE(dlg->ComboBox2->isEnabled());
        ASSERT_TRUE(dlg->OpenFile(file));
        // The fields are picked from the headings as soon as the file is open; nobody has chosen
        // them here.
        EXPECT_EQ(dlg->ComboBox2->currentText(), QStringLiteral("商品编码"));
        EXPECT_EQ(dlg->ComboBox3->currentText(), QStringLiteral("数量"));
        EXPECT_FALSE(dlg->ComboBox4->isEnabled());
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        EXPECT_EQ(dlg->Pages->currentIndex(), 1);
        EXPECT_EQ(dlg->Memo1->toPlainText(),
                  QStringLiteral("导入商品：N1成功\n导入商品：B1成功\n导入商品完成；导入成功2个，导入失败0个"));
        QTest::mouseClick(dlg->Button3, Qt::LeftButton);
    });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(line(*w, "N1").pdsl, C("7"));
    EXPECT_EQ(line(*w, "B1").pdsl, C("9"));
    EXPECT_FALSE(line(*w, "N2").zt);

    // A file that is no spreadsheet.
    const QString bad = QDir(m_home.path()).filePath(QStringLiteral("bad.xlsx"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts with the signature of a zip file, which an xlsx is, and then breaks off into
        // nonsense. The g also ends the hex escape; a letter from a to f there would be taken into
        // it.
        f.write("PK\x03\x04garbage");
    }
    boxes.answer(QMessageBox::Ok);
    modal.on(QStringLiteral("F_KcPd_in"), [&](QWidget* d) {
        auto* dlg = static_cast<TF_KcPd_in*>(d);
        EXPECT_FALSE(dlg->OpenFile(bad));
        // Queued only now, since the answer given before the dialog went to the failed opening.
        // Going on without a file then brings the second box, for the missing field.
        boxes.answer(QMessageBox::Ok);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    yytest::keyToFocus(Qt::Key_F4, w.get());
    EXPECT_EQ(modal.pending(), 0);
    ASSERT_GE(boxes.shown().size(), 2);
    // Counted from the end because the record still holds the box from the start of the test. Only
    // the beginning is compared, as the error text follows it.
    EXPECT_TRUE(boxes.shown().at(boxes.shown().size() - 2).text.startsWith(QStringLiteral("打开EXCEL文件失败,错误信息:")));
    EXPECT_EQ(boxes.shown().at(boxes.shown().size() - 2).caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选药品编码对应字段！"));
}

TEST_F(StocktakeWindow, TheWizardAndThePosting)
{
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    w->NextPage();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("没有盘点商品，不能下一步操作！"));

    newSheet(*w);
    w->AdvComboBox1->setCurrentIndex(0);
    quickCount(*w, QStringLiteral("N1"), QStringLiteral("12"));
    // Searches by batch number, which leads to B1's lot line. The counts give N1 12 - 10 = +2 and
    // B1 6 - 8 = -2, while N2 stays uncounted.
    quickCount(*w, QStringLiteral("P1"), QStringLiteral("6"));
    w->NextPage();
    EXPECT_EQ(w->Wizard->currentIndex(), 1);
    EXPECT_EQ(w->DBGridEh2->RowCount(), 1);
    w->NextPage();
    EXPECT_EQ(w->Wizard->currentIndex(), 2);
    // Of the three lines two are counted: one row on the page before, two on this one.
    EXPECT_EQ(w->DBGridEh3->RowCount(), 2);

    // Right 5 of U_Kc denied: the permission box, nothing posted.
    CurrentUserName = QStringLiteral("张三");
    // Differs only in its fifth character from the string set further down, which lets the posting
    // through.
    UserRights[4] = QStringLiteral("11110");
    modal.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    yytest::keyToFocus(Qt::Key_F7, w.get());
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (9, 10)"), 0);

    // Allowed; No to the question posts nothing.
    UserRights[4] = QStringLiteral("11111");
    boxes.answer(QMessageBox::No);
    yytest::keyToFocus(Qt::Key_F7, w.get());
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("是否确认要修正库存?")));
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (9, 10)"), 0);

    // A failure: the server's text under "保存失败", the lines stay.
    exec("create function refuse_b1() returns trigger language plpgsql as $$ begin"
         " if new.P_ID = 'B1' then raise exception 'B1 拒绝写入'; end if; return new; end $$");
    // The function refuses only B1's row, so N1 could be written by itself. N1's stock still being
    // 10 afterwards shows that the posting is undone as a whole.
    exec("create trigger refuse_b1 before insert on StockChange for each row execute function refuse_b1()");
    // Yes to the question whether to post, then Ok to the box that reports the failure.
    boxes.answer(QMessageBox::Yes);
    boxes.answer(QMessageBox::Ok);
    yytest::keyToFocus(Qt::Key_F7, w.get());
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("B1 拒绝写入")));
    EXPECT_EQ(w->Lines().Count(), 3);
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (9, 10)"), 0);
    EXPECT_EQ(scalar("select Part_SL from Stock where P_ID = 'N1'").toDouble(), 10.0);
    // With the trigger gone the same lines can be posted from the same window, without counting
    // again.
    exec("drop trigger refuse_b1 on StockChange");

    // Posted: done, the window empty, the handler kept.
    boxes.answer(QMessageBox::Yes);
    boxes.answer(QMessageBox::Ok);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button5")), Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("修正库存完成！"));
    EXPECT_EQ(w->Lines().Count(), 0);
    EXPECT_EQ(w->Wizard->currentIndex(), 0);
    EXPECT_TRUE(w->LabelWare->text().isEmpty());
    EXPECT_EQ(w->AdvComboBox1->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(scalar("select Part_SL from Stock where P_ID = 'N1'").toDouble(), 12.0);
    EXPECT_EQ(scalar("select Part_SL from Stock where P_ID = 'B1'").toDouble(), 6.0);
    // B1 has a single lot, so the loss of 2 comes out of it, 8 - 2 = 6, and it stays equal to the
    // stock.
    EXPECT_EQ(scalar("select T_SL from StockChange where Auto_ID = :v0", {m_lotB}).toDouble(), 6.0);
    // Only the counted N1 and B1 are kept as posted rows; N2 was not counted and leaves none in
    // this mode.
    EXPECT_EQ(count("select count(*) from StockPD where PDZT = 1"), 2);

    // The history tab lists the posted rows with their differences, each at the worth it moved: N1
    // at its lots' 3, the batch goods B1 (weighted average) at the warehouse's cost 5, not its lot's 3.
    w->PageControl1->setCurrentIndex(1);
    DataGrid* h = w->History->Grid;
    ASSERT_EQ(h->RowCount(), 2);
    const int code = h->ColumnOfField(QStringLiteral("P_ID"));
    const int yk = h->ColumnOfField(QStringLiteral("YK_sl"));
    const int je = h->ColumnOfField(QStringLiteral("YK_je"));
    for (int r = 0; r < 2; ++r) {
        const bool n1 = h->CellText(r, code) == QStringLiteral("N1");
        EXPECT_EQ(Currency::FromVariant(h->CellValue(r, yk)), n1 ? C("2") : C("-2"));
        // N1 gives 2 x 3 = 6 and B1 gives -2 x 5 = -10; valued at its lot's cost, B1 would show
        // -6.
        EXPECT_EQ(Currency::FromVariant(h->CellValue(r, je)), n1 ? C("6") : C("-10"));
    }
    // Another operator or warehouse: none.
    auto* ops = w->History->findChild<QComboBox*>(QStringLiteral("OperatorBox"));
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->itemText(0), QStringLiteral("所有操作员"));
    auto* wares = w->History->findChild<QComboBox*>(QStringLiteral("WareBox"));
    wares->setCurrentIndex(wares->findText(QStringLiteral("门店")));
    EXPECT_EQ(h->RowCount(), 0);
    wares->setCurrentIndex(0);
    EXPECT_EQ(h->RowCount(), 2);
}

// The posting mode is chosen for one sheet: the next sheet, new or opened, starts at "只修正盘点的商品".
TEST_F(StocktakeWindow, EachSheetStartsInTheDefaultPostingMode)
{
    auto w = window();
    newSheet(*w);
    w->AdvComboBox1->setCurrentIndex(0);
    quickCount(*w, QStringLiteral("N1"), QStringLiteral("12"));
    w->NextPage();
    w->NextPage();
    ASSERT_EQ(w->Wizard->currentIndex(), 2);
    EXPECT_TRUE(w->RadioButton1->isChecked());
    // Switches to taking uncounted goods as 0, so N2 and B1, not counted here, are to lose their
    // whole stock.
    w->RadioButton2->setChecked(true);
    boxes.answer(QMessageBox::Yes);
    boxes.answer(QMessageBox::Ok);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button5")), Qt::LeftButton);
    ASSERT_EQ(boxes.texts().last(), QStringLiteral("修正库存完成！"));
    // The uncounted goods went to 0 under the mode chosen.
    EXPECT_EQ(scalar("select Part_SL from Stock where P_ID = 'N2'").toDouble(), 0.0);

    // Needs no queued answer, unlike the call at the end: the posting has emptied the window, so
    // there are no lines in progress to ask about.
    newSheet(*w);
    EXPECT_TRUE(w->RadioButton1->isChecked());
    EXPECT_FALSE(w->RadioButton2->isChecked());

    // Chosen and left unposted: a sheet opened or made next starts at the default again.
    w->RadioButton2->setChecked(true);
    // Answers the question raised because the sheet made just above still has its lines in the
    // window.
    boxes.answer(QMessageBox::Yes);
    newSheet(*w);
    EXPECT_TRUE(w->RadioButton1->isChecked());
}

} // namespace
