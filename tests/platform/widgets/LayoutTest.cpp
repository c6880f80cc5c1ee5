// Grid layouts in "Grid.ini", the INI files themselves, and the column chooser.

#include "TestModel.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/TF_SeTtitle.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads the file as UTF-8 without translating line ends, so the tests compare the very breaks that
// were written. A file that cannot be opened gives an empty string.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// A window like the goods list: two grids, one with a Chinese field name.
struct Window {
    // The form is the parent of the model and both grids and deletes them with itself; the plain
    // pointers below are valid only as long as it lives.
    std::unique_ptr<QWidget> form;
    DataGrid* goods;
    DataGrid* stock;
    TestModel* model;

    Window()
    {
        form = std::make_unique<QWidget>();
        // The form's object name becomes the section in the INI file, and each grid's object name
        // the first part of its keys, as in [F_Part] and DBGridEh1.Order. Two windows built here
        // therefore share one saved layout.
        form->setObjectName(QStringLiteral("F_Part"));
        auto* layout = new QVBoxLayout(form.get());
        model = new TestModel({"P_ID", "P_Name", "P_Unit", "数量", "je"},
                              {{"001", QStringLiteral("阿莫西林"), QStringLiteral("盒"), 1.0, "2.0000"}}, form.get());
        goods = new DataGrid(form.get());
        goods->setObjectName(QStringLiteral("DBGridEh1"));
        goods->AddColumn("P_ID", QStringLiteral("药品编码"), 80);
        goods->AddColumn("P_Name", QStringLiteral("药品名称"), 150);
        goods->AddColumn("P_Unit", QStringLiteral("单位"), 40);
        goods->AddColumn("数量", QStringLiteral("库存|数量"), 60, ColumnKind::Number);
        goods->AddColumn("je", QStringLiteral("库存|金额"), 70, ColumnKind::Money);
        goods->SetDataModel(model);
        stock = new DataGrid(form.get());
        stock->setObjectName(QStringLiteral("DBGridEh2"));
        stock->AddColumn("P_ID", QStringLiteral("编码"), 60);
        stock->AddColumn("je", QStringLiteral("金额"), 60, ColumnKind::Money);
        stock->SetDataModel(model);
        layout->addWidget(goods);
        layout->addWidget(stock);
    }

    // Field names in shown order, left to right. ColumnOrder includes hidden columns, so a hidden
    // field still appears in the list at its place.
    QStringList order(DataGrid* g) const
    {
        QStringList out;
        for (int c : g->ColumnOrder())
            out << g->Column(c).fieldName;
        return out;
    }
};

// Each test gets a fixture of its own and so an empty temporary folder; Grid.ini does not exist
// until the test writes it.
class LayoutTest : public ::testing::Test {
protected:
    QString ini() const { return m_dir.filePath(QStringLiteral("Grid.ini")); }
    QTemporaryDir m_dir;
};

// Runs fn on the next modal dialog once it is shown.
void onModal(std::function<void(QWidget*)> fn)
{
    // The callback is captured by value because onModal has returned by the time the timer fires.
    QTimer::singleShot(0, [fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            // The timer can fire before the dialog is up, so it queues itself again until a modal
            // window is there.
            onModal(fn);
            return;
        }
        fn(w);
    });
}

} // namespace

TEST_F(LayoutTest, OrderWidthsAndVisibilityRoundTrip)
{
    {
        Window w;
        // ColumnOfField gives the number a column was declared with, which moving does not change,
        // while the second argument of MoveColumn is a shown place.
        w.goods->MoveColumn(w.goods->ColumnOfField("P_Unit"), 0);
        w.goods->SetColumnWidth(w.goods->ColumnOfField("P_Name"), 210);
        w.goods->SetColumnWidth(w.goods->ColumnOfField("数量"), 99);
        w.goods->SetColumnVisible(w.goods->ColumnOfField("数量"), false);
        // Column 1 is still P_Name by declaration, although P_Unit now stands first; the Sort line
        // checked below names it.
        w.goods->SortByColumn(1, Qt::DescendingOrder);
        w.stock->SetColumnWidth(0, 77);
        ASSERT_TRUE(SaveGridLayouts(w.form.get(), ini()));
    }
    const QString text = readText(ini());
    // Plain, readable lines; Chinese field names as they are.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[F_Part]\n"))) << text.toStdString();
    // The order lists every column, the hidden one too. The line breaks at both ends of the
    // pattern make it match a whole line and not part of another.
    EXPECT_TRUE(text.contains(QStringLiteral("\nDBGridEh1.Order=P_Unit,P_ID,P_Name,数量,je\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nDBGridEh1.P_Name.Width=210\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nDBGridEh1.数量.Width=99\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nDBGridEh1.数量.Visible=0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nDBGridEh1.Sort=P_Name,desc\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nDBGridEh2.P_ID.Width=77\n")));

    Window again;
    // The new window starts in its declared order, so what follows can only come from the file.
    EXPECT_EQ(again.order(again.goods), (QStringList{"P_ID", "P_Name", "P_Unit", "数量", "je"}));
    RestoreGridLayouts(again.form.get(), ini());
    EXPECT_EQ(again.order(again.goods), (QStringList{"P_Unit", "P_ID", "P_Name", "数量", "je"}));
    EXPECT_EQ(again.goods->ColumnWidth(again.goods->ColumnOfField("P_Name")), 210);
    EXPECT_FALSE(again.goods->IsColumnVisible(again.goods->ColumnOfField("数量")));
    EXPECT_TRUE(again.goods->IsColumnVisible(again.goods->ColumnOfField("je")));
    EXPECT_EQ(again.stock->ColumnWidth(0), 77);
    EXPECT_EQ(again.goods->SortColumn(), -1); // the sort marker is not restored
    // A hidden column comes back with the width it had.
    again.goods->SetColumnVisible(again.goods->ColumnOfField("数量"), true);
    EXPECT_EQ(again.goods->ColumnWidth(again.goods->ColumnOfField("数量")), 99);

    // Saving again replaces the grid's keys; another window's section is left alone.
    IniFile(ini()).WriteString(QStringLiteral("F_Other"), QStringLiteral("DBGridEh1.Order"), QStringLiteral("x"));
    // P_Unit was there when the layout was restored and is removed afterwards, so saving must
    // leave no width for it. A column that was already absent at the restore is treated
    // differently, see ColumnsNotMadeYetKeepTheirSavedLayout.
    again.goods->RemoveColumn("P_Unit");
    ASSERT_TRUE(SaveGridLayouts(again.form.get(), ini()));
    IniFile file(ini());
    EXPECT_FALSE(file.ValueExists(QStringLiteral("F_Part"), QStringLiteral("DBGridEh1.P_Unit.Width")));
    EXPECT_EQ(file.ReadString(QStringLiteral("F_Other"), QStringLiteral("DBGridEh1.Order")), QStringLiteral("x"));
}

TEST_F(LayoutTest, CallersAddingOrDroppingColumnsKeepTheRestoredLayout)
{
    {
        Window w;
        w.goods->MoveColumn(w.goods->ColumnOfField("je"), 0);
        w.goods->SetColumnWidth(w.goods->ColumnOfField("P_Name"), 222);
        w.goods->SetColumnVisible(w.goods->ColumnOfField("P_ID"), false);
        ASSERT_TRUE(SaveGridLayouts(w.form.get(), ini()));
    }
    Window w;
    RestoreGridLayouts(w.form.get(), ini());
    // A picker's caller drops one column and adds another before showing.
    w.goods->RemoveColumn("P_Unit");
    // Added anew, the column goes to the end, although the saved order has P_Unit before 数量, and
    // it takes the width given here, 55, not a saved one.
    w.goods->AddColumn("P_Unit", QStringLiteral("辅助单位"), 55).Hidden(false);
    EXPECT_EQ(w.order(w.goods), (QStringList{"je", "P_ID", "P_Name", "数量", "P_Unit"}));
    EXPECT_EQ(w.goods->ColumnWidth(w.goods->ColumnOfField("P_Name")), 222);
    EXPECT_FALSE(w.goods->IsColumnVisible(w.goods->ColumnOfField("P_ID")));
    EXPECT_EQ(w.goods->ColumnWidth(w.goods->ColumnOfField("P_Unit")), 55);
    // A window that hides a column again after restoring.
    w.goods->SetColumnVisible(w.goods->ColumnOfField("je"), false);
    // Five columns less P_ID, hidden by the file, and je, hidden just now.
    EXPECT_EQ(w.goods->VisibleColumns().size(), 3);
}

// A report makes some columns with its query: closed before the query ran, it keeps what the file
// says of them, so that the next opening that runs the query shows them as the operator left them.
TEST_F(LayoutTest, ColumnsNotMadeYetKeepTheirSavedLayout)
{
    {
        Window w;
        // The width is set before the column is hidden; the 66 is what has to come back when it is
        // shown again.
        w.goods->SetColumnWidth(w.goods->ColumnOfField("数量"), 66);
        w.goods->SetColumnVisible(w.goods->ColumnOfField("数量"), false);
        w.goods->MoveColumn(w.goods->ColumnOfField("je"), 0);
        ASSERT_TRUE(SaveGridLayouts(w.form.get(), ini()));
    }
    {
        Window w;
        w.goods->RemoveColumn("数量"); // not made yet
        RestoreGridLayouts(w.form.get(), ini());
        // This save happens while the grid has no 数量 column. It must carry over that column's
        // place, width and visibility from the file, or the next window would show it as declared.
        ASSERT_TRUE(SaveGridLayouts(w.form.get(), ini()));
    }
    Window w;
    RestoreGridLayouts(w.form.get(), ini());
    EXPECT_EQ(w.order(w.goods), (QStringList{"je", "P_ID", "P_Name", "P_Unit", "数量"}));
    EXPECT_FALSE(w.goods->IsColumnVisible(w.goods->ColumnOfField("数量")));
    w.goods->SetColumnVisible(w.goods->ColumnOfField("数量"), true);
    EXPECT_EQ(w.goods->ColumnWidth(w.goods->ColumnOfField("数量")), 66);
}

TEST_F(LayoutTest, StrangeFilesLeaveTheDeclaredLayout)
{
    IniFile file(ini());
    // The batch holds the writes back until Commit, so the file is written once with all five
    // values.
    IniFile::Batch batch(file);
    const QString s = QStringLiteral("F_Part");
    // An unknown field, an empty entry and a repeated field are skipped. What remains is je, P_ID,
    // and the fields not named follow as declared: P_Name, P_Unit, 数量.
    file.WriteString(s, QStringLiteral("DBGridEh1.Order"), QStringLiteral("gone,je,,je,P_ID"));
    file.WriteString(s, QStringLiteral("DBGridEh1.P_ID.Width"), QStringLiteral("abc"));
    file.WriteString(s, QStringLiteral("DBGridEh1.P_Name.Width"), QStringLiteral("-5"));
    file.WriteString(s, QStringLiteral("DBGridEh1.P_Unit.Width"), QStringLiteral("999999"));
    file.WriteString(s, QStringLiteral("DBGridEh1.je.Visible"), QStringLiteral("maybe"));
    ASSERT_TRUE(batch.Commit());

    Window w;
    RestoreGridLayouts(w.form.get(), ini());
    // Known fields first in the file's order, the others after in their own order.
    EXPECT_EQ(w.order(w.goods), (QStringList{"je", "P_ID", "P_Name", "P_Unit", "数量"}));
    // The widths stay as declared for text, for a negative number and for a far too large one:
    // 999999 is ignored, not cut down to a limit.
    EXPECT_EQ(w.goods->ColumnWidth(0), 80);
    EXPECT_EQ(w.goods->ColumnWidth(1), 150);
    EXPECT_EQ(w.goods->ColumnWidth(2), 40);
    // Column 4 is je; a Visible value that cannot be understood leaves it shown.
    EXPECT_TRUE(w.goods->IsColumnVisible(4));
    // No section: nothing changes.
    Window other;
    other.form->setObjectName(QStringLiteral("F_Nothing"));
    RestoreGridLayouts(other.form.get(), ini());
    EXPECT_EQ(other.order(other.goods), (QStringList{"P_ID", "P_Name", "P_Unit", "数量", "je"}));
}

TEST_F(LayoutTest, ChooserHidingEveryColumn)
{
    Window w;
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
    w.goods->MoveColumn(w.goods->ColumnOfField("je"), 0);
    w.goods->SetColumnVisible(w.goods->ColumnOfField("P_Unit"), false);

    QStringList listed;
    QList<bool> ticked;
    // Queued before SeTtitle, which blocks until the chooser is closed. The lists captured by
    // reference are filled by the time it returns.
    onModal([&](QWidget* d) {
        auto* dialog = qobject_cast<TF_SeTtitle*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置显示列"));
        EXPECT_EQ(dialog->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->title(),
                  QStringLiteral("设置下列要显示的列"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                  QStringLiteral("把要显示的列选\n中，系统每次进\n入的时候会自动\n隐藏掉未选中的\n列。"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text();
            ticked << (list->item(i)->checkState() == Qt::Checked);
        }
        // Untick everything with the keyboard: space on each row.
        list->setFocus();
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentRow(i);
            // Space toggles a row, so it is pressed only on ticked ones; on P_Unit, already
            // hidden, it would tick the column again.
            if (list->item(i)->checkState() == Qt::Checked) QTest::keyClick(list, Qt::Key_Space);
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    // With an empty function as second argument no right is asked for and the chooser opens.
    ASSERT_TRUE(SeTtitle(w.goods, {}));
    // The chooser lists the columns in shown order, je first after the move, with their full
    // titles including the bar. The hidden P_Unit is listed too, as the fourth row without a tick.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("库存|金额"), QStringLiteral("药品编码"), QStringLiteral("药品名称"),
                                   QStringLiteral("单位"), QStringLiteral("库存|数量")}));
    EXPECT_EQ(ticked, (QList<bool>{true, true, true, false, true}));
    EXPECT_TRUE(w.goods->VisibleColumns().isEmpty());
    const QImage shot = w.form->grab().toImage(); // a grid without columns still draws
    EXPECT_FALSE(shot.isNull());

    // The choice lasts: saved and restored with every column hidden.
    ASSERT_TRUE(SaveGridLayouts(w.form.get(), ini()));
    Window again;
    RestoreGridLayouts(again.form.get(), ini());
    EXPECT_TRUE(again.goods->VisibleColumns().isEmpty());
    // The other grid on the form keeps both its columns; the chooser acts only on the grid it was
    // given.
    EXPECT_EQ(again.stock->VisibleColumns().size(), 2);

    // Until the chooser is used again.
    onModal([](QWidget* d) {
        auto* list = d->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        // Rows follow the restored order je, P_ID, P_Name, so row 2 is P_Name, although its
        // declared number is 1.
        list->item(2)->setCheckState(Qt::Checked);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    ASSERT_TRUE(SeTtitle(again.goods, {}));
    EXPECT_EQ(again.goods->VisibleColumns(), (QList<int>{again.goods->ColumnOfField("P_Name")}));
    // A column that was saved and restored hidden needs a real width when it returns, or it would
    // count as visible without being seen.
    EXPECT_GT(again.goods->ColumnWidth(again.goods->ColumnOfField("P_Name")), 0);
}

TEST_F(LayoutTest, ChooserCancelAndRight)
{
    Window w;
    // "退出" and Esc change nothing.
    onModal([](QWidget* d) {
        // A tick is taken away before leaving, so a chooser that applied its state on cancel would
        // show up in the count of five below.
        d->findChild<QListWidget*>(QStringLiteral("CheckListBox1"))->item(0)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    });
    EXPECT_FALSE(SeTtitle(w.goods, {}));
    onModal([](QWidget* d) {
        d->findChild<QListWidget*>(QStringLiteral("CheckListBox1"))->item(0)->setCheckState(Qt::Unchecked);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(SeTtitle(w.goods, {}));
    EXPECT_EQ(w.goods->VisibleColumns().size(), 5);

    // Without the right the chooser does not open at all.
    bool asked = false;
    // The function is asked first, and its false makes SeTtitle return false at once. No step is
    // queued to close a dialog, so one that opened would block here.
    EXPECT_FALSE(SeTtitle(w.goods, [&] {
        asked = true;
        return false;
    }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(IniFileTest, PlainTextThatSurvivesEdits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/SysSetup.ini"));
    {
        // QFile does not create folders, so the subfolder has to exist before the file is opened.
        QDir().mkpath(dir.filePath(QStringLiteral("sub")));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written by hand with Windows line ends, spaces around an equals sign, a quoted value and
        // a comment, to see what reading accepts and what an edit keeps.
        f.write("; settings\r\n[Server]\r\nPort = 5433\r\nName=\"主机\"\r\n\r\n[F_Bf]\r\nCheckBox1=1\r\n");
    }
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("server"), QStringLiteral("PORT")), 5433); // any case
    // Reading drops the quotes around the value, but an edit elsewhere leaves them in the file, as
    // the full text below shows.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Server"), QStringLiteral("Name")), QStringLiteral("主机"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox1")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("F_Bf"), QStringLiteral("missing"), 7), 7);
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Server", "F_Bf"}));

    // A value has to fit on one line, so its line break is written as a space.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Server"), QStringLiteral("端口说明"), QStringLiteral("私有\n服务器")));
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("F_S_XS"), QStringLiteral("CheckBox2"), false));
    // The key is found in any case and keeps the spelling it has in the file: port changes the
    // line "Port = 5433" into "Port=6000" and adds no second one.
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("server"), QStringLiteral("port"), 6000));
    // The whole file after three edits: the comment stays, line ends become plain "\n", a new key
    // goes after the last one of its section and before the blank line, and a new section goes to
    // the end with a blank line ahead of it.
    EXPECT_EQ(readText(path), QStringLiteral("; settings\n[Server]\nPort=6000\nName=\"主机\"\n端口说明=私有 服务器\n\n"
                                             "[F_Bf]\nCheckBox1=1\n\n[F_S_XS]\nCheckBox2=0\n"));

    // Another object on the same file sees the writes, and its writes are seen.
    IniFile other(path);
    EXPECT_EQ(other.ReadString(QStringLiteral("Server"), QStringLiteral("端口说明")), QStringLiteral("私有 服务器"));
    ASSERT_TRUE(other.EraseSection(QStringLiteral("f_bf")));
    // The section was erased through the other object, so this one must not answer from what it
    // read earlier.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("F_Bf")));
    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("Server"), QStringLiteral("name")));
    EXPECT_EQ(other.ReadSection(QStringLiteral("Server")), (QStringList{"Port", QStringLiteral("端口说明")}));

    // Names that would break the file are refused.
    for (const QString& bad :
         {QString(), QStringLiteral("a=b"), QStringLiteral("[x"), QStringLiteral("a\nb"), QStringLiteral(" a")})
        EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), bad, QStringLiteral("v"))) << bad.toStdString();
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S]"), QStringLiteral("k"), QStringLiteral("v")));
    // None of the refused writes may leave an empty section behind.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
}

TEST(IniFileTest, BatchWritesOnceAndFailuresAreReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Grid.ini"));
    IniFile ini(path);
    {
        // Here the batch is not committed by hand; leaving the scope writes the file, while reads
        // through the same object already see the pending values.
        IniFile::Batch batch(ini);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k1"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k2"), QStringLiteral("2"));
        EXPECT_FALSE(QFile::exists(path));                                                         // not yet
        EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k1")), QStringLiteral("1")); // but readable
    }
    EXPECT_EQ(readText(path), QStringLiteral("[A]\nk1=1\nk2=2\n"));

    // A file that cannot be written: false and a reason.
    QFile::remove(path);
    // A file cannot be written where a folder of that name stands, so the write fails without any
    // need to change permissions.
    QDir().mkpath(path); // a folder in the file's place
    IniFile blocked(path);
    EXPECT_FALSE(blocked.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(blocked.LastError().isEmpty());
}
