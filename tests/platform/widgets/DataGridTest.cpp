// The data grid: formats, footers, sorting, keys, editing through the handler, frozen
// columns, two-level titles.

#include "platform/widgets/DataGrid.h"
#include "platform/Currency.h"
#include "platform/IniFile.h"
#include "TestModel.h"
#include "platform/widgets/GridHeaderView.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/QStringPrint.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const QStringList kFields{"P_ID", "P_Name", "sl", "dj", "zje", "flag", "n"};

std::vector<QVariantList> sampleRows()
{
    return {
        {"001", QStringLiteral("阿莫西林胶囊"), 2.0, "12.3450", "24.6900", true, 3},
        {"002", QStringLiteral("维生素C片"), 0.5, "-0.0050", "-0.0025", false, 10},
        {"003", QStringLiteral("板蓝根颗粒"), 1.25, "9.0000", "11.2500", QVariant(), 2},
        {"004", QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::Double)),
         QVariant(QMetaType(QMetaType::QString)), "0.0000", 1, -4},
    };
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("F_Test"));
        auto* layout = new QVBoxLayout(form.get());
        grid = new DataGrid(form.get());
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        layout->addWidget(grid);
        model = new TestModel(kFields, sampleRows(), form.get());
        grid->AddColumn("P_ID", QStringLiteral("药品编码"), 70).FooterText(QStringLiteral("记录数："));
        grid->AddColumn("P_Name", QStringLiteral("药品名称"), 120).FooterCount();
        grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Decimals(2).FooterSum();
        grid->AddColumn("dj", QStringLiteral("单价"), 70, ColumnKind::Money);
        grid->AddColumn("zje", QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
        grid->AddColumn("flag", QStringLiteral("是否禁用"), 50, ColumnKind::Check);
        grid->AddColumn("n", QStringLiteral("件数"), 50, ColumnKind::Integer).FooterSum();
        grid->SetDataModel(model);
        form->resize(700, 300);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        grid->View()->setFocus();
    }

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid->View();
        QTest::keyClick(target, Qt::Key(k), m);
    }
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid->View(), c.toLatin1());
    }
    void clickTitle(int column)
    {
        QHeaderView* h = grid->View()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() - 5));
    }
    void setCurrent(int row, int column) { grid->View()->setCurrentIndex(grid->Model()->index(row, column)); }
    bool editing() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }

    std::unique_ptr<QWidget> form;
    DataGrid* grid = nullptr;
    TestModel* model = nullptr;
};

} // namespace

TEST_F(GridTest, CellsShowTheColumnFormats)
{
    struct Case {
        int row;
        int col;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "001"},   {0, 1, "阿莫西林胶囊"},
        {0, 2, "2.00"},  {0, 3, "12.35"},
        {0, 4, "24.69"}, {0, 6, "3"},
        {1, 2, "0.50"},  {1, 3, "-0.01"},
        {1, 4, "0.00"}, // money rounds half away from zero
        {2, 2, "1.25"},  {2, 5, ""},
        {3, 1, ""},      {3, 2, ""},
        {3, 3, ""},      {3, 4, "0.00"},
        {3, 6, "-4"}, // null shows nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid->CellText(c.row, c.col).toStdString(), c.text) << c.row << "," << c.col;

    const QAbstractItemModel* m = grid->Model();
    EXPECT_EQ(m->index(0, 5).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->index(1, 5).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(m->index(3, 5).data(Qt::CheckStateRole).toInt(), Qt::Checked); // 1 counts as true
    EXPECT_TRUE(m->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(m->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("单价"));
    EXPECT_EQ(grid->CellValue(0, 3).toString(), QStringLiteral("12.3450")); // the exact value stays available
}

// A whole-number column fed by a decimal field (points kept as numeric(19,4)) shows the number as
// it is, without the field's zero decimals, and its footer adds every cell; a fraction the field
// holds stays visible.
TEST_F(GridTest, WholeNumbersFromDecimalFieldsShowNoZeroDecimals)
{
    auto* decimals = new TestModel(kFields,
                                   {{"001", "a", 1.0, "1", "1", true, "10.0000"},
                                    {"002", "b", 1.0, "1", "1", true, -3},
                                    {"003", "c", 1.0, "1", "1", true, "2.5000"},
                                    {"004", "d", 1.0, "1", "1", true, "0.0000"}},
                                   form.get());
    grid->SetDataModel(decimals);
    EXPECT_EQ(grid->CellText(0, 6), QStringLiteral("10"));
    EXPECT_EQ(grid->CellText(1, 6), QStringLiteral("-3"));
    EXPECT_EQ(grid->CellText(2, 6), QStringLiteral("2.5"));
    EXPECT_EQ(grid->CellText(3, 6), QStringLiteral("0"));
    EXPECT_EQ(grid->Model()->EditText(0, 6), QStringLiteral("10"));
    EXPECT_EQ(grid->FooterText(6), QStringLiteral("9.5")); // every cell counted, whatever field holds it
}

// A column's button ("…") stands on the current cell: a click on it, or Ctrl+Enter, runs it; a
// click elsewhere in the cell, or on a column without one, does not.
TEST_F(GridTest, AColumnButtonRunsFromTheCurrentCell)
{
    int clicks = 0;
    DataGrid::ColumnRef(grid, 3).Button([&] { ++clicks; });
    grid->View()->setFocus();
    setCurrent(1, 3);
    QApplication::processEvents();
    const QRect r = grid->CellButtonRect(1, 3);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_TRUE(grid->View()->visualRect(grid->Model()->index(1, 3)).contains(r));
    EXPECT_TRUE(grid->CellButtonRect(1, 1).isEmpty());
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, QPoint(r.left() - 20, r.center().y()));
    EXPECT_EQ(clicks, 1);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);
    setCurrent(1, 1);
    EXPECT_FALSE(grid->ClickCellButton());
    EXPECT_EQ(clicks, 2);
}

// A figure the window works out itself and sets as the footer's text lines up with the figures
// of its column (right); a label ("记录数：") under a text column stays left. Read from the footer
// as drawn: where its ink lies in each cell.
TEST_F(GridTest, AFigureSetAsFooterTextLinesUpWithItsColumn)
{
    DataGrid::ColumnRef(grid, 3).FooterText(QStringLiteral("12.00")); // 单价, money
    QApplication::processEvents();
    QWidget* footer = grid->findChild<QWidget*>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    const QImage shot = footer->grab().toImage();
    const QHeaderView* header = grid->View()->horizontalHeader();
    // Where the ink lies inside a cell: its first and last column from the cell's left edge, and
    // the cell's width.
    struct Ink {
        int first = -1, last = -1, width = 0;
    };
    auto ink = [&](int column) {
        Ink i;
        const int x0 = grid->View()->viewport()->x() + header->sectionViewportPosition(column);
        i.width = header->sectionSize(column);
        const QRgb ground = shot.pixel(x0 + 1, shot.height() / 2);
        for (int x = x0 + 1; x < x0 + i.width - 2; ++x)
            for (int y = 2; y < shot.height() - 2; ++y)
                if (shot.pixel(x, y) != ground) {
                    if (i.first < 0) i.first = x - x0;
                    i.last = x - x0;
                    break;
                }
        return i;
    };
    const Ink label = ink(0);
    ASSERT_GE(label.first, 0);
    EXPECT_LT(label.first, 8);
    EXPECT_LT(label.last, label.width - 8);
    const Ink figure = ink(3);
    ASSERT_GE(figure.first, 0);
    EXPECT_GT(figure.first, 8);
    EXPECT_GT(figure.last, figure.width - 8);
}

TEST_F(GridTest, FooterCountsAndSumsMoneyExactly)
{
    EXPECT_TRUE(grid->FooterVisible());
    EXPECT_EQ(grid->FooterText(0), QStringLiteral("记录数："));
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("4"));
    EXPECT_EQ(grid->FooterValue("zje").value<Currency>(), Currency::FromUnits(246900 - 25 + 112500));
    EXPECT_EQ(grid->FooterText(4), QStringLiteral("35.94"));
    EXPECT_EQ(grid->FooterText(2), QStringLiteral("3.75"));
    EXPECT_EQ(grid->FooterValue("n").toLongLong(), 11);
    // The sum list: the count and sum footers in column order.
    EXPECT_EQ(grid->SumListValue(0).toLongLong(), 4);
    EXPECT_EQ(grid->SumListValue(1).value<Currency>(), Currency::FromUnits(37500));
    EXPECT_EQ(grid->SumListValue(2).value<Currency>().Units(), 359375);
    EXPECT_FALSE(grid->SumListValue(4).isValid());

    // Many small amounts: the sum is exact where adding doubles drifts.
    std::vector<QVariantList> many;
    double drift = 0;
    for (int i = 0; i < 100000; ++i) {
        const bool odd = i % 2;
        many.push_back(
            {QString::number(i), QStringLiteral("品名"), 0.1, odd ? "0.0100" : "0.0700", odd ? 0.1 : 0.2, false, 1});
        drift += odd ? 0.1 : 0.2;
    }
    model->Reload(many);
    EXPECT_NE(drift, 15000.0);
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("100000"));
    EXPECT_EQ(grid->FooterValue("zje").value<Currency>(), Currency::FromInt(15000));
    EXPECT_EQ(grid->FooterValue("sl").value<Currency>(), Currency::FromInt(10000));
    EXPECT_EQ(grid->FooterText(4), QStringLiteral("15000.00"));

    // The footer follows a re-read.
    model->Reload({{"1", "x", 1.0, "1.0000", "1.1100", false, 1}});
    EXPECT_EQ(grid->FooterText(4), QStringLiteral("1.11"));
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("1"));
    model->Reload({});
    EXPECT_EQ(grid->FooterText(4), QStringLiteral("0.00"));
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("0"));

    // A footer set after it was shown shows the new setting, with no re-read in between.
    DataGrid::ColumnRef(grid, 1).FooterText(QStringLiteral("计数中…"));
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("计数中…"));
    DataGrid::ColumnRef(grid, 1).FooterText(QStringLiteral("98000"));
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("98000"));
    DataGrid::ColumnRef(grid, 1).FooterCount();
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("0"));
    DataGrid::ColumnRef(grid, 4).FooterText(QString());
    EXPECT_EQ(grid->FooterText(4), QString());
    DataGrid::ColumnRef(grid, 4).FooterSum();
    EXPECT_EQ(grid->FooterText(4), QStringLiteral("0.00"));
}

TEST_F(GridTest, TitleClickSortsAndTheCursorStaysOnItsRow)
{
    setCurrent(1, 0); // 维生素C片
    clickTitle(1);
    EXPECT_EQ(grid->SortColumn(), 1);
    QStringList names;
    for (int r = 0; r < grid->RowCount(); ++r)
        names << grid->CellText(r, 1);
    // Empty first, then in pinyin order: a(阿) b(板) w(维).
    EXPECT_EQ(names, (QStringList{"", QStringLiteral("阿莫西林胶囊"), QStringLiteral("板蓝根颗粒"),
                                  QStringLiteral("维生素C片")}));
    EXPECT_EQ(grid->CurrentSourceRow(), 1);
    EXPECT_EQ(grid->View()->currentIndex().row(), 3);

    clickTitle(1); // again: descending
    EXPECT_EQ(grid->CellText(0, 1), QStringLiteral("维生素C片"));
    EXPECT_EQ(grid->CurrentSourceRow(), 1);

    clickTitle(3); // money sorts by value, not by text: -0.0050 < 9 < 12.345
    QStringList prices;
    for (int r = 0; r < grid->RowCount(); ++r)
        prices << grid->CellText(r, 3);
    EXPECT_EQ(prices, (QStringList{"", "-0.01", "9.00", "12.35"}));

    // The order survives a re-read; a column that refuses sorting is left alone.
    model->Reload();
    EXPECT_EQ(grid->CellText(3, 3), QStringLiteral("12.35"));

    // Figures held as money values (a report's own table) sort by value too.
    for (int r = 0; r < 4; ++r)
        model->Write(r, 2, QVariant::fromValue(Currency::FromUnits(QList<int64_t>{80000, 20000, -5000, 120000}[r])));
    model->Reload();
    clickTitle(2);
    QStringList quantities;
    for (int r = 0; r < grid->RowCount(); ++r)
        quantities << grid->CellText(r, 2);
    EXPECT_EQ(quantities, (QStringList{"-0.50", "2.00", "8.00", "12.00"}));
    grid->AddColumn("n", QStringLiteral("件数2"), 40, ColumnKind::Integer).Sortable(false);
    clickTitle(7);
    EXPECT_EQ(grid->SortColumn(), -1);
}

TEST_F(GridTest, ListKeys)
{
    QSignalSpy activated(grid, &DataGrid::rowActivated);
    QSignalSpy current(grid, &DataGrid::currentSourceRowChanged);
    setCurrent(0, 0);
    key(Qt::Key_Down);
    EXPECT_EQ(grid->CurrentSourceRow(), 1);
    key(Qt::Key_End);
    EXPECT_EQ(grid->CurrentSourceRow(), 3);
    key(Qt::Key_Home);
    EXPECT_EQ(grid->CurrentSourceRow(), 0);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->CurrentSourceRow(), 3);
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toInt(), 2);
    EXPECT_GE(current.count(), 4);
    EXPECT_TRUE(grid->View()->selectionModel()->isRowSelected(2, {}));

    // Typing in a list never edits; function keys and Esc reach the window.
    type("9");
    EXPECT_FALSE(editing());
    struct KeyCatcher : QObject {
        QList<int> keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
            return false;
        }
    } catcher;
    form->installEventFilter(&catcher);
    key(Qt::Key_F5);
    key(Qt::Key_Escape);
    EXPECT_EQ(catcher.keys, (QList<int>{Qt::Key_F5, Qt::Key_Escape}));
}

TEST_F(GridTest, EditsGoToTheHandlerWhichWritesAndReopens)
{
    grid->SetColumns({});
    grid->AddColumn("P_ID", QStringLiteral("药品编码"), 70);
    grid->AddColumn("P_Name", QStringLiteral("药品名称"), 120);
    grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    grid->AddColumn("zje", QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    grid->AddColumn("dj", QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    grid->AddColumn("flag", QStringLiteral("选"), 40, ColumnKind::Check).Editable();
    EXPECT_FALSE(grid->RowSelect());

    std::vector<DataGrid::Edit> edits;
    bool accept = true;
    grid->SetEditHandler([&](const DataGrid::Edit& e) {
        edits.push_back(e);
        if (!accept) return false;
        const int col = int(kFields.indexOf(e.fieldName));
        QVariant stored = e.value;
        if (e.value.metaType() == QMetaType::fromType<Currency>()) stored = e.value.value<Currency>().ToSqlText();
        model->Write(e.sourceRow, col, stored);
        model->Reload(); // the window re-opens its query
        return true;
    });
    QSignalSpy edited(grid, &DataGrid::cellEdited);

    setCurrent(0, 2);
    type("5"); // typing starts the edit, replacing the value
    ASSERT_TRUE(editing());
    key(Qt::Key_Return);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].fieldName, QStringLiteral("sl"));
    EXPECT_EQ(edits[0].sourceRow, 0);
    EXPECT_EQ(edits[0].value.toDouble(), 5.0);
    EXPECT_EQ(edits[0].oldValue.toDouble(), 2.0);
    EXPECT_EQ(grid->CellText(0, 2), QStringLiteral("5"));
    EXPECT_EQ(grid->FooterText(2), QStringLiteral("6.75"));
    // Enter moved on to the next editable cell of the row.
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);
    EXPECT_EQ(grid->CurrentColumn(), 4);
    EXPECT_FALSE(editing());

    type("8.125");
    key(Qt::Key_Enter);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].value.value<Currency>(), Currency::FromUnits(81250));
    EXPECT_EQ(model->At(0, 3).toString(), QStringLiteral("8.1250"));
    EXPECT_EQ(grid->CellText(0, 4), QStringLiteral("8.13"));
    EXPECT_EQ(grid->CurrentColumn(), 5); // the check box is the next editable cell
    key(Qt::Key_Return);
    EXPECT_EQ(grid->View()->currentIndex().row(), 1);
    EXPECT_EQ(grid->CurrentColumn(), 2);
    EXPECT_EQ(edited.count(), 2);
}

TEST_F(GridTest, EnterWalksTheEditableCellsRowByRow)
{
    grid->SetColumns({});
    grid->AddColumn("P_Name", QStringLiteral("药品名称"), 120);
    grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Editable();
    grid->AddColumn("zje", QStringLiteral("总金额"), 80, ColumnKind::Money);
    grid->AddColumn("dj", QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    setCurrent(0, 1);
    const std::pair<int, int> expected[] = {{0, 3}, {1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 3}, {3, 3}};
    for (const auto& [row, col] : expected) {
        key(Qt::Key_Return);
        EXPECT_EQ(grid->View()->currentIndex().row(), row);
        EXPECT_EQ(grid->CurrentColumn(), col);
    }
    // Home/End move along the row in such a grid.
    key(Qt::Key_Home);
    EXPECT_EQ(grid->CurrentColumn(), 0);
    EXPECT_EQ(grid->View()->currentIndex().row(), 3);
}

TEST_F(GridTest, BadInputAndRefusedEditsLeaveTheValue)
{
    grid->SetColumns({});
    grid->AddColumn("P_Name", QStringLiteral("药品名称"), 120);
    grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Editable();
    grid->AddColumn("dj", QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    grid->AddColumn("flag", QStringLiteral("选"), 40, ColumnKind::Check).Editable();
    int calls = 0;
    bool accept = false;
    QVariant last;
    grid->SetEditHandler([&](const DataGrid::Edit& e) {
        ++calls;
        last = e.value;
        return accept;
    });

    // A lone "." is no number: a message, no call, the value stays.
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    setCurrent(1, 1);
    type(".");
    key(Qt::Key_Return);
    QApplication::processEvents(); // the message follows the closed editor
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入有效的数值！")});
    EXPECT_EQ(grid->CellText(1, 1), QStringLiteral("0.5"));

    // Letters cannot be typed into a money cell.
    setCurrent(1, 2);
    type("7a8");
    key(Qt::Key_Return);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(last.value<Currency>(), Currency::FromInt(78));
    EXPECT_EQ(grid->CellText(1, 2), QStringLiteral("-0.01")); // refused by the handler

    // Space on a check box hands the new state over.
    accept = true;
    setCurrent(0, 3);
    key(Qt::Key_Space);
    ASSERT_EQ(calls, 2);
    EXPECT_EQ(last, QVariant(false));

    // Read-only grid: no edits at all.
    grid->SetReadOnly(true);
    setCurrent(2, 1);
    type("4");
    EXPECT_FALSE(editing());
    key(Qt::Key_Space);
    EXPECT_EQ(calls, 2);
}

// Numbers no field can hold are refused with the message, never taken as 0; a quantity cell keeps
// what was typed exactly and refuses a fifth decimal, a price cell rounds it as the dialogs do.
TEST_F(GridTest, TypedNumbersAreReadOneWay)
{
    grid->SetColumns({});
    grid->AddColumn("P_Name", QStringLiteral("药品名称"), 120);
    grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Editable();
    grid->AddColumn("dj", QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    QList<QVariant> handed;
    grid->SetEditHandler([&](const DataGrid::Edit& e) {
        handed << e.value;
        return true;
    });
    struct Case {
        int column;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {
        {2, "123456789012345", true},      // fifteen digits of a price
        {2, "12345678901234567890", true}, // twenty
        {1, "12345678901234567890", true}, // a quantity of twenty digits
        {1, "0.00001", true},              // a quantity is kept exactly: no fifth decimal
        {1, "0.0001", false},
        {2, "1.23456", false},             // a price rounds to four decimals
        {2, "999999999999.99", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        yytest::MsgBoxScript boxes;
        if (c.refused) boxes.answer(QMessageBox::Ok);
        const qsizetype before = handed.size();
        setCurrent(0, c.column);
        type(QString::fromLatin1(c.typed));
        key(Qt::Key_Return);
        QApplication::processEvents(); // the message follows the closed editor
        if (c.refused) {
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入有效的数值！")});
            EXPECT_EQ(handed.size(), before);
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(handed.size(), before + 1);
        }
    }
    ASSERT_EQ(handed.size(), 3);
    EXPECT_EQ(Currency::FromVariant(handed[0]), Currency::FromString(QStringLiteral("0.0001")));
    EXPECT_EQ(handed[1].value<Currency>(), Currency::FromString(QStringLiteral("1.2346")));
    EXPECT_EQ(handed[2].value<Currency>(), Currency::FromString(QStringLiteral("999999999999.99")));
}

TEST_F(GridTest, ReopeningKeepsTheCursor)
{
    setCurrent(2, 3);
    model->Reload();
    EXPECT_EQ(grid->View()->currentIndex().row(), 2);
    EXPECT_EQ(grid->CurrentColumn(), 3);
    auto rows = sampleRows();
    rows.pop_back();
    rows.pop_back();
    model->Reload(rows); // fewer rows: the last one
    EXPECT_EQ(grid->View()->currentIndex().row(), 1);
    model->Reload({});
    EXPECT_EQ(grid->CurrentSourceRow(), -1);
    model->Reload(sampleRows());
    EXPECT_EQ(grid->CurrentSourceRow(), 0);
}

TEST_F(GridTest, FrozenColumnsStayWhileTheOthersScroll)
{
    for (int i = 0; i < 6; ++i)
        grid->AddColumn("P_Name", QStringLiteral("名称%1").arg(i), 150);
    grid->SetFrozenColumns(2);
    QApplication::processEvents();
    auto* frozen = grid->View()->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), 70 + 120);
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));

    // Going right to the last column scrolls the others, not the frozen ones.
    setCurrent(0, 0);
    for (int i = 0; i < 12; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(grid->CurrentColumn(), 12);
    EXPECT_GT(grid->View()->horizontalScrollBar()->value(), 0);
    // Back left: every column comes out from under the frozen ones.
    for (int c = 11; c >= 2; --c) {
        key(Qt::Key_Left);
        ASSERT_EQ(grid->CurrentColumn(), c);
        EXPECT_GE(grid->View()->visualRect(grid->View()->currentIndex()).left(), frozen->width()) << c;
    }
    // Widths follow the main titles; hiding a frozen column brings the next one in.
    grid->SetColumnWidth(0, 90);
    EXPECT_EQ(frozen->width(), 90 + 120);
    grid->SetColumnVisible(0, false);
    EXPECT_EQ(frozen->width(), 120 + 60);
    // A click on a frozen title sorts like any other.
    QHeaderView* fh = frozen->horizontalHeader();
    QTest::mouseClick(fh->viewport(), Qt::LeftButton, {}, QPoint(fh->sectionViewportPosition(1) + 5, fh->height() - 5));
    EXPECT_EQ(grid->SortColumn(), 1);
    EXPECT_EQ(grid->View()->horizontalHeader()->sortIndicatorSection(), 1);
    grid->SetFrozenColumns(0);
    EXPECT_EQ(grid->View()->findChild<QTableView*>(QStringLiteral("frozenColumns")), nullptr);
}

TEST_F(GridTest, EditingAFrozenCell)
{
    grid->SetColumns({});
    grid->AddColumn("sl", QStringLiteral("数量"), 60, ColumnKind::Number).Editable();
    for (int i = 0; i < 8; ++i)
        grid->AddColumn("P_Name", QStringLiteral("名称%1").arg(i), 150);
    grid->SetFrozenColumns(1);
    QVariant got;
    grid->SetEditHandler([&](const DataGrid::Edit& e) {
        got = e.value;
        return true;
    });
    setCurrent(2, 5);
    key(Qt::Key_Home);
    EXPECT_EQ(grid->CurrentColumn(), 0);
    type("7");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The editor sits in the frozen part, where the cell is seen.
    auto* frozen = grid->View()->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    EXPECT_TRUE(frozen->isAncestorOf(editor));
    key(Qt::Key_Return);
    EXPECT_EQ(got.toDouble(), 7.0);
    EXPECT_EQ(grid->View()->currentIndex().row(), 3);
}

TEST_F(GridTest, TwoLevelTitles)
{
    auto* header = static_cast<GridHeaderView*>(grid->View()->horizontalHeader());
    const int single = header->sizeHint().height();
    EXPECT_FALSE(header->HasGroups());
    grid->AddColumn("sl", QStringLiteral("库存|数量"), 60, ColumnKind::Number);
    grid->AddColumn("zje", QStringLiteral("库存|金额"), 80, ColumnKind::Money);
    EXPECT_TRUE(header->HasGroups());
    EXPECT_EQ(header->sizeHint().height(), single * 2);
    EXPECT_EQ(grid->Model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("数量"));
    EXPECT_EQ(grid->Model()->headerData(8, Qt::Horizontal, GroupCaptionRole).toString(), QStringLiteral("库存"));
    grid->SetFrozenColumns(1);
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(GridTest, ColumnsMissingFromTheModelShowNothing)
{
    grid->AddColumn("no_such_field", QStringLiteral("无此列"), 60, ColumnKind::Money).FooterSum();
    EXPECT_EQ(grid->CellText(0, 7), QString());
    EXPECT_EQ(grid->FooterText(7), QStringLiteral("0.00"));
    // Without declared columns every field of the model shows under its name.
    DataGrid plain;
    plain.SetDataModel(model);
    EXPECT_EQ(plain.ColumnCount(), kFields.size());
    EXPECT_EQ(plain.Column(1).fieldName, QStringLiteral("P_Name"));
    EXPECT_EQ(plain.CellText(0, 1), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(plain.CellText(0, 5), QStringLiteral("是"));
}

// A picture of the grid as a user sees it, written when YY_SHOT_DIR names a folder.
TEST_F(GridTest, Picture)
{
    const QString dir = qEnvironmentVariable("YY_SHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set YY_SHOT_DIR to write the picture";
    grid->AddColumn("sl", QStringLiteral("库存|数量"), 60, ColumnKind::Number).FooterSum();
    grid->AddColumn("zje", QStringLiteral("库存|金额"), 80, ColumnKind::Money).FooterSum();
    grid->SetFrozenColumns(2);
    grid->SortByColumn(1, Qt::AscendingOrder);
    setCurrent(1, 3);
    form->resize(640, 260);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/grid.png")));
}

// Where the fixed columns end inside a band ("主仓|数量" fixed, the rest of 主仓 scrolling), the
// band's title stands once: centred over the band in sight, in the header that scrolls while its
// centre lies there, else over the fixed part; and the sideways bar spans the columns and drags
// them along with its handle.
TEST_F(GridTest, ABandCutByTheFixedColumnsIsTitledOnceAndTheBarSpansTheColumns)
{
    grid->SetColumns({});
    grid->AddColumn("P_ID", QStringLiteral("药品信息|药品编码"), 90);
    grid->AddColumn("P_Name", QStringLiteral("药品信息|药品名称"), 140);
    for (const char* t : {"数量", "成本价", "成本总额", "销售价", "销售总值"})
        grid->AddColumn("zje", QStringLiteral("主仓|") + QString::fromUtf8(t), 51, ColumnKind::Money);
    for (int i = 0; i < 8; ++i)
        grid->AddColumn("sl", QStringLiteral("分仓|数量%1").arg(i), 80, ColumnKind::Number);
    grid->SetFrozenColumns(3);
    QApplication::processEvents();
    auto* main = static_cast<GridHeaderView*>(grid->View()->horizontalHeader());
    auto* frozen = grid->View()->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    ASSERT_NE(frozen, nullptr);
    auto* fixed = static_cast<GridHeaderView*>(frozen->horizontalHeader());
    const auto titled = [&](const QString& title) {
        QStringList where;
        for (const auto* h : {fixed, main})
            for (const GridHeaderView::Band& b : h->Bands())
                if (b.title == title && !b.titleRect.isEmpty())
                    where << (h == fixed ? QStringLiteral("fixed") : QStringLiteral("scrolling"));
        return where;
    };
    EXPECT_EQ(titled(QStringLiteral("主仓")), QStringList{QStringLiteral("scrolling")});
    EXPECT_EQ(titled(QStringLiteral("药品信息")), QStringList{QStringLiteral("fixed")});
    // One cell from the fixed part on, its title centred where the scrolling header shows it.
    for (const GridHeaderView::Band& b : main->Bands())
        if (b.title == QStringLiteral("主仓")) {
            EXPECT_LT(b.titleRect.left(), main->Covered());
            EXPECT_GE(b.titleRect.left() + b.titleRect.width() / 2, main->Covered());
        }

    // The bar under the columns spans them, and its handle dragged to the end shows the last column.
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : grid->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == Qt::Horizontal && b->isVisible()) bar = b;
    ASSERT_NE(bar, nullptr);
    const QWidget* viewport = grid->View()->viewport();
    EXPECT_EQ(bar->x(), viewport->mapTo(grid, QPoint(0, 0)).x());
    EXPECT_GE(bar->width(), viewport->width() - 2);
    QStyleOptionSlider o;
    o.initFrom(bar);
    o.orientation = Qt::Horizontal;
    o.minimum = bar->minimum();
    o.maximum = bar->maximum();
    o.sliderPosition = o.sliderValue = bar->value();
    o.pageStep = bar->pageStep();
    o.singleStep = bar->singleStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
    QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() + 50, handle.center().y()), bar->mapToGlobal(QPointF(bar->width() + 50, handle.center().y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 2, handle.center().y()));
    EXPECT_EQ(grid->View()->horizontalScrollBar()->value(), grid->View()->horizontalScrollBar()->maximum());
    // Scrolled to the end, the part of 主仓 in sight is too narrow: the fixed part carries the title.
    EXPECT_EQ(titled(QStringLiteral("主仓")), QStringList{QStringLiteral("fixed")});
}

// A band that begins over the fixed columns and goes on beside them ("商品信息" over the supplier and
// the goods code, fixed, and three more) is one cell on screen, as on the page: titled once, centred
// over all of it that is in sight, with no edge where the fixed columns end.
TEST_F(GridTest, ABandOverTheFixedColumnsAndBesideThemIsOneCell)
{
    grid->SetColumns({});
    grid->AddColumn("P_Name", QStringLiteral("商品信息|供货商名称"), 150);
    grid->AddColumn("P_ID", QStringLiteral("商品信息|商品编码"), 90);
    for (const char* t : {"商品名称", "单位", "规格"})
        grid->AddColumn("P_Name", QStringLiteral("商品信息|") + QString::fromUtf8(t), 80);
    for (int i = 0; i < 6; ++i)
        grid->AddColumn("sl", QStringLiteral("进货信息|数量%1").arg(i), 80, ColumnKind::Number);
    grid->SetFrozenColumns(2);
    QApplication::processEvents();
    auto* main = static_cast<GridHeaderView*>(grid->View()->horizontalHeader());
    auto* frozen = grid->View()->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    ASSERT_NE(frozen, nullptr);
    auto* fixed = static_cast<GridHeaderView*>(frozen->horizontalHeader());
    ASSERT_EQ(fixed->width(), 240);
    const auto titled = [&] {
        QStringList where;
        for (const auto* h : {fixed, main})
            for (const GridHeaderView::Band& b : h->Bands())
                if (b.title == QStringLiteral("商品信息") && !b.titleRect.isEmpty())
                    where << QStringLiteral("%1 %2..%3")
                                 .arg(h == fixed ? QStringLiteral("fixed") : QStringLiteral("scrolling"))
                                 .arg(b.titleRect.left())
                                 .arg(b.titleRect.right());
        return where.join(u'|');
    };
    EXPECT_EQ(titled(), QStringLiteral("scrolling 0..479"));
    // The fixed part of the cell has no right edge: its last pixel above the titles is the cell's own.
    const QImage picture = fixed->grab().toImage();
    const int y = 3;
    EXPECT_EQ(picture.pixelColor(fixed->width() - 1, y).name(), picture.pixelColor(fixed->width() - 30, y).name());

    // Scrolled on until none of the band's other columns is in sight: the fixed part carries it.
    grid->View()->horizontalScrollBar()->setValue(grid->View()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_LT(main->sectionViewportPosition(4) + main->sectionSize(4), 240);
    EXPECT_EQ(titled(), QStringLiteral("fixed 0..239"));
}

// A column hidden inside a band (the goods code under "商品信息", a price under "结存", at either end or
// inside, and with the fixed columns ending inside the band) leaves the band one run over the shown
// columns of its group, titled once.
TEST_F(GridTest, ABandWithAHiddenColumnIsOneRunTitledOnce)
{
    grid->SetColumns({});
    for (const char* t : {"单据号", "仓库名称", "商品编码", "商品名称"})
        grid->AddColumn("P_Name", QStringLiteral("商品信息|") + QString::fromUtf8(t), 80);
    for (const char* t : {"结存数量", "单价", "总金额"})
        grid->AddColumn("zje", QStringLiteral("结存|") + QString::fromUtf8(t), 60, ColumnKind::Money);
    const struct {
        int frozen;
        QList<int> hidden;
    } cases[] = {{0, {2}}, {0, {0, 5}}, {0, {3, 6}}, {2, {2, 5}}, {3, {1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.frozen << ", hidden " << c.hidden.size());
        for (int col = 0; col < grid->ColumnCount(); ++col)
            grid->SetColumnVisible(col, !c.hidden.contains(col));
        grid->SetFrozenColumns(c.frozen);
        QApplication::processEvents();
        QList<const GridHeaderView*> headers{static_cast<GridHeaderView*>(grid->View()->horizontalHeader())};
        if (auto* frozen = grid->View()->findChild<QTableView*>(QStringLiteral("frozenColumns")); frozen && frozen->isVisible())
            headers << static_cast<GridHeaderView*>(frozen->horizontalHeader());
        QStringList titled;
        for (const GridHeaderView* h : headers)
            for (const GridHeaderView::Band& b : h->Bands())
                if (!b.titleRect.isEmpty()) titled << b.title;
        titled.sort();
        EXPECT_EQ(titled, (QStringList{QStringLiteral("商品信息"), QStringLiteral("结存")}));
        // The grid's own header: one band a group, over its shown columns.
        QList<QList<int>> runs, shown{{}, {}};
        for (const GridHeaderView::Band& b : headers.first()->Bands())
            runs << b.columns;
        for (int col = 0; col < grid->ColumnCount(); ++col)
            if (!c.hidden.contains(col)) shown[col < 4 ? 0 : 1] << col;
        EXPECT_EQ(runs, shown);
    }
}

// A text column holding moments (a purchase date of 130 px, as the incoming picker's history
// declares it) reads them as a date column does and widens to them; a name cut where the grid leaves
// room unused takes that room.
TEST_F(GridTest, MomentsInATextColumnAreShownWholeAndCutNamesTakeTheRoomLeft)
{
    grid->SetColumns({});
    grid->AddColumn("P_ID", QStringLiteral("进货日期"), 60);
    grid->AddColumn("P_Name", QStringLiteral("药品名称"), 40);
    model->Write(0, 0, QStringLiteral("2026-12-17 17:15:00"));
    model->Write(0, 1, QStringLiteral("复方阿莫西林克拉维酸钾干混悬剂"));
    model->Reload();
    QApplication::processEvents();
    const QFontMetrics fm = grid->View()->fontMetrics();
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("2026-12-17 17:15:00"));
    EXPECT_GE(grid->ColumnWidth(0), fm.horizontalAdvance(QStringLiteral("2026-12-17 17:15:00")) + 6);
    EXPECT_GE(grid->ColumnWidth(1), fm.horizontalAdvance(QStringLiteral("复方阿莫西林克拉维酸钾干混悬剂")) + 6);
}

// Figures and dates are read whole: their column widens to the widest of them and to its footer,
// and a dialog widens to show its grid's columns as far as the screen has room.
TEST_F(GridTest, FiguresWidenTheirColumnAndADialogWidensToItsColumns)
{
    grid->SetColumns({});
    grid->AddColumn("P_ID", QStringLiteral("日期"), 60, ColumnKind::Date).FooterCount(QStringLiteral("记录数："));
    grid->AddColumn("zje", QStringLiteral("总金额"), 50, ColumnKind::Money).FooterSum();
    model->Write(0, 4, QStringLiteral("1234567890.1200"));
    model->Write(1, 0, QStringLiteral("2026-12-17 05:21:33"));
    model->Reload();
    QApplication::processEvents();
    const QFontMetrics fm = grid->View()->fontMetrics();
    EXPECT_GE(grid->ColumnWidth(0), fm.horizontalAdvance(QStringLiteral("2026-12-17 05:21:33")) + 6);
    EXPECT_GE(grid->ColumnWidth(1), fm.horizontalAdvance(grid->FooterText(1)) + 6);

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* inDialog = new DataGrid(&dialog);
    layout->addWidget(inDialog);
    for (int i = 0; i < 6; ++i)
        inDialog->AddColumn("P_Name", QStringLiteral("名称%1").arg(i), 150);
    inDialog->SetDataModel(model);
    dialog.resize(300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    QApplication::processEvents();
    const int room = dialog.screen()->availableGeometry().width();
    if (room >= 6 * 150 + 60)
        EXPECT_EQ(inDialog->View()->horizontalScrollBar()->maximum(), 0) << dialog.width();
    else
        EXPECT_EQ(dialog.frameGeometry().width(), room) << "the dialog with its frame on the screen";
}

// Every figure cell shows its whole figure as the grid paints it: figures of eleven digits, their
// footers, a fixed column, a wider figure in a row past the few hundred the grid looks at when it
// fits its columns, and widths a saved layout gives back narrower than the figures. A cell is whole
// when its picture equals the right end of the same cell painted with room to spare (figures stand
// at the right, so a cut one ends in "…" where the whole one ends in its last digits).
TEST(GridFigures, EveryFigureCellIsPaintedWhole)
{
    QWidget form;
    form.setObjectName(QStringLiteral("F_Figures"));
    auto* layout = new QVBoxLayout(&form);
    auto* grid = new DataGrid(&form);
    grid->setObjectName(QStringLiteral("DBGridEh3"));
    layout->addWidget(grid);
    std::vector<QVariantList> rows;
    const auto add = [&](const char* amount) {
        rows.push_back({QStringLiteral("F1"), QStringLiteral("复方阿莫西林"), QString::fromLatin1(amount),
                        QString::fromLatin1(amount), QString::fromLatin1(amount)});
    };
    for (const char* amount : {"98764444345.6800", "1234.5000", "-8764444345.6800", "104.0000"})
        add(amount);
    for (int i = 0; i < 400; ++i)
        add("1.0000");
    // Past the rows looked at, and summing to nothing: the footer does not widen the columns for them.
    add("987644443450.6800");
    add("-987644443450.6800");
    TestModel model({"spid", "spmc", "qmsl", "qcje", "qmje"}, rows);
    grid->AddColumn("spid", QStringLiteral("商品编码"), 60).FooterText(QStringLiteral("合计"));
    grid->AddColumn("qmsl", QStringLiteral("期末库存|数量"), 80, ColumnKind::Number).FooterSum();
    grid->AddColumn("spmc", QStringLiteral("商品名称"), 100).FooterCount();
    grid->AddColumn("qcje", QStringLiteral("期初库存|总额"), 96, ColumnKind::Money).Decimals(4).FooterSum();
    grid->AddColumn("qmje", QStringLiteral("期末库存|总额"), 80, ColumnKind::Money).FooterSum();
    grid->SetFrozenColumns(2);
    grid->SetDataModel(&model);
    form.resize(1200, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    QTableView* view = grid->View();
    const QList<int> figures{1, 3, 4};

    // The figure cells in sight that are cut ("shown" counts the cells looked at).
    const auto cutCells = [&](const QString& when, int* shown) {
        QStringList cut;
        view->selectionModel()->clear(); // no highlight, no focus frame
        QApplication::processEvents();
        // The view with its fixed columns laid over it, as it stands on the screen.
        const auto shot = [&] { return view->grab().toImage(); };
        const QPoint inView = view->viewport()->pos();
        const QImage tight = shot();
        struct Cell {
            int row, column, width;
            QRect rect;
        };
        QList<Cell> cells;
        for (int c : figures)
            for (int r = 0; r < grid->RowCount(); ++r) {
                const QRect rect = view->visualRect(view->model()->index(r, c));
                if (view->viewport()->rect().contains(rect)) cells.push_back({r, c, grid->ColumnWidth(c), rect.translated(inView)});
            }
        *shown = int(cells.size());
        for (int c : figures)
            grid->SetColumnWidth(c, grid->ColumnWidth(c) + 150);
        QApplication::processEvents();
        const QImage roomy = shot();
        for (const Cell& cell : cells) {
            const QRect b = view->visualRect(view->model()->index(cell.row, cell.column)).translated(inView);
            const QRect end(b.right() - cell.rect.width() + 1, b.top(), cell.rect.width(), cell.rect.height());
            if (tight.copy(cell.rect) != roomy.copy(end))
                cut << QStringLiteral("%1: cell %2 row %3 \"%4\" cut in a column of %5 px")
                           .arg(when, grid->Column(cell.column).fieldName)
                           .arg(cell.row)
                           .arg(grid->CellText(cell.row, cell.column))
                           .arg(cell.width);
        }
        for (const Cell& cell : cells)
            grid->SetColumnWidth(cell.column, cell.width);
        QApplication::processEvents();
        return cut;
    };
    int shown = 0;
    const QStringList fitted = cutCells(QStringLiteral("fitted"), &shown);
    EXPECT_TRUE(fitted.isEmpty()) << fitted.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(shown, 3 * 4);

    view->scrollToBottom();
    QApplication::processEvents();
    const QStringList later = cutCells(QStringLiteral("scrolled to the last row"), &shown);
    EXPECT_TRUE(later.isEmpty()) << later.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(shown, 3);

    // A layout saved while the figures were small gives the columns back narrower than they are now.
    view->scrollToTop();
    const QString ini = QDir(QDir::tempPath()).filePath(QStringLiteral("grid_figures_%1.ini").arg(QCoreApplication::applicationPid()));
    QFile::remove(ini);
    {
        IniFile file(ini);
        for (const char* field : {"qmsl", "qcje", "qmje"})
            file.WriteInteger(QStringLiteral("F_Figures"), QStringLiteral("DBGridEh3.%1.Width").arg(QLatin1String(field)), 40);
    }
    RestoreGridLayouts(&form, ini);
    QFile::remove(ini);
    QApplication::processEvents();
    const QStringList restored = cutCells(QStringLiteral("restored"), &shown);
    EXPECT_TRUE(restored.isEmpty()) << restored.join(QLatin1Char('\n')).toStdString();
}
