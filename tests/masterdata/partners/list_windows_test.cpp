// The customer and supplier windows driven as an operator drives them: search, the type tree and
// its editing, deletion with its refusals, and the editors opened from the lists.

#include "appkit/GridFilterRow.h"
#include "appkit/WindowRegistry.h"
#include "appkit/partners/TF_SelectGhs.h"
#include "appkit/partners/TF_SelectKh.h"
#include "core/dm/CategoryTree.h"
#include "core/dm/TDM.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/partners/TF_Set_Customer.h"
#include "masterdata/partners/TF_Set_Provide.h"
#include "masterdata/staff/StaffLists.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/partners/PartyFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Drives the customer, supplier, warehouse and branch lists and the customer picker through their
// search edits, type tree, menus and function keys. Tests store their rows first, show a window,
// act on it, and compare the rows listed with what the database holds. Dialogs and boxes opened on
// the way are handled by scripts set up before the key or click. The helpers read the list as the
// operator sees it, after filtering, and find the tree's name editor through the keyboard focus,
// so a window must be shown and active first.
class ListWindowsTest : public yytest::PartyFixture {
protected:
    // Returns one field of the rows shown, in their order. Visible positions are translated to raw
    // ones because a filter hides rows without unloading them: with only the second of two rows
    // shown, visible 0 is raw 1. A query that is not open gives an empty list.
    static QStringList listed(const ListWindow& w, const char* field)
    {
        QStringList codes;
        const int column = w.Query.FieldIndex(QLatin1String(field));
        for (int i = 0; w.Query.Active() && i < w.Query.RecordCount(); ++i)
            codes << w.Query.RawValue(w.Query.VisibleToRaw(i), column).toString();
        return codes;
    }
    static void show(QWidget& w)
    {
        w.resize(1000, 600);
        w.show();
        // typeEditor looks at the application's focus widget, which is null while no window of the
        // application is active.
        QApplication::setActiveWindow(&w);
    }
    static void key(QWidget& w, Qt::Key k) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, k); }
    // The in-place editor open in the type tree; null when none is.
    static QLineEdit* typeEditor(TF_Set_Customer& w)
    {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // The focus may also be in the search edit, which is a line edit too, so only one lying
        // inside the tree counts.
        return e && w.TreeView1->isAncestorOf(e) ? e : nullptr;
    }
    // The type node of that name.
    static QModelIndex node(TF_Set_Customer& w, const QString& name)
    {
        // The search starts at the first top row, descends into children and stops at the first
        // hit. An unknown name gives an invalid index, which is how a deleted type is recognised.
        const auto found = w.TreeView1->model()->match(w.TreeView1->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
};

TEST_F(ListWindowsTest, RegisteredByTheNamesTheMenuUses)
{
    Nav::WindowRegistry::Instance().Clear();
    Nav::RegisterPartnerWindows();
    const struct {
        const char* name;
        bool docked;
    } windows[] = {{"TF_Set_Customer", true},
                   {"TF_Set_Provide", true},
                   {"TF_Set_CustomerAdd", false},
                   {"TF_Set_ProvideAdd", false}};
    for (const auto& w : windows) {
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QLatin1String(w.name));
        ASSERT_TRUE(r) << w.name;
        EXPECT_EQ(r->docked, w.docked) << w.name;
    }
    // The docked lookup takes the name without the leading T. The factory is given no parent, so
    // the unique_ptr is the sole owner of the window.
    std::unique_ptr<QWidget> list(
        Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_Set_Customer"))->factory(nullptr));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("客户信息"));
    Nav::WindowRegistry::Instance().Clear();
}

TEST_F(ListWindowsTest, SupplierDeletionRefusedAskedAndDone)
{
    saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("有往来")));
    saveOk(Supplier(QStringLiteral("00002"), QStringLiteral("乙")));
    // This stock record names supplier 00001 as its partner, which is what makes the deletion
    // refused. Supplier 00002 has none.
    exec(QStringLiteral("insert into StockChange(id,Zt,DW_ID,DW_Name) values('RK1',2,'00001','有往来')"));
    TF_Set_Provide w;
    show(w);
    ASSERT_EQ(listed(w, "Provide_id"), (QStringList{"00001", "00002"}));
    EXPECT_EQ(w.CurrentCode(), QStringLiteral("00001"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(w.Grid->View(), Qt::Key_F4);
        // The refusal is the only box: a supplier with dealings is turned down without asking for
        // confirmation first.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该供货商已经有往来账务，不能删除！")});
    }
    QTest::keyClick(w.Grid->View(), Qt::Key_Down);
    EXPECT_EQ(w.CurrentCode(), QStringLiteral("00002"));
    {
        yytest::MsgBoxScript boxes;
        // The answers are used up in order, No for the first F4 and Yes for the second, so one
        // script covers both attempts.
        boxes.answer(QMessageBox::No).answer(QMessageBox::Yes);
        QTest::keyClick(w.Grid->View(), Qt::Key_F4); // No keeps it
        EXPECT_EQ(listed(w, "Provide_id").size(), 2);
        QTest::keyClick(w.Grid->View(), Qt::Key_F4);
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("是否要删除该供货商信息吗?"),
                                              QStringLiteral("是否要删除该供货商信息吗?")}));
        // No is the default button, so an Enter pressed without reading does not delete.
        EXPECT_EQ(boxes.shown().first().defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(listed(w, "Provide_id"), QStringList{"00001"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from ProvideBasic")), 1);

    // On an empty list delete and modify do nothing (no box is expected).
    w.Edit1->setText(QStringLiteral("无此供货商"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_TRUE(listed(w, "Provide_id").isEmpty());
    // The keys go to the search edit and not to the grid, so the shortcuts are tried without a
    // current record and with the focus outside the list.
    QTest::keyClick(w.Edit1, Qt::Key_F4);
    QTest::keyClick(w.Edit1, Qt::Key_F3);
}

TEST_F(ListWindowsTest, ExportAndPrintOnTheirKeys)
{
    saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("甲")));
    TF_Set_Provide w;
    const struct {
        Qt::Key key;
        const char* dialog;
        QString title;
    } cases[] = {
        {Qt::Key_F5, "SaveDialog1", QStringLiteral("导出到Excel文件")},
        {Qt::Key_F6, "PrintPreview", QStringLiteral("供货商信息表")},
    };
    for (const auto& c : cases) {
        // The window is shown and activated again on each round, because the dialog of the round
        // before took the activation.
        show(w);
        QString title;
        yytest::ModalScript script;
        // The title is captured by reference and read before closing. This works because the
        // dialog runs inside keyClick, while the local variable is still alive. Closing the dialog
        // cancels it, so nothing is exported or printed.
        script.on(QLatin1String(c.dialog), [&title](QWidget* d) {
            title = d->windowTitle();
            d->close();
        });
        QTest::keyClick(w.Grid->View(), c.key);
        EXPECT_EQ(script.pending(), 0) << c.dialog;
        EXPECT_EQ(title, c.title) << c.dialog;
    }
}

// The grid menus of the customer, supplier and branch lists: their entries under the menu captions,
// export and print among them doing what their keys do.
TEST_F(ListWindowsTest, GridMenusOfferTheirEntriesUnderTheirCaptions)
{
    saveOk(Customer(QStringLiteral("00001"), QStringLiteral("甲")));
    saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("乙")));
    // Opens the grid's menu, collects its entries without the separators and triggers the one
    // named in run. The timer fires while the menu is open, and it uses locals by reference, so
    // the menu must block until it is closed; with a menu that returned at once, entries would
    // come back empty.
    const auto menu = [](ListWindow& w, const QString& run) {
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A fatal assertion can stand here because this inner lambda returns nothing. In the
            // outer one, which returns a list, it would not compile.
            ASSERT_TRUE(m);
            QAction* chosen = nullptr;
            for (QAction* a : m->actions()) {
                if (a->isSeparator()) continue;
                entries << a->text();
                if (a->text() == run) chosen = a;
            }
            // The menu is closed before the action runs, because export and print open modal
            // dialogs and an open popup would still be holding the mouse and keyboard.
            m->close();
            if (chosen) chosen->trigger();
        });
        // The request signal is sent directly, so the test does not depend on how a right click is
        // turned into a menu on the platform.
        Q_EMIT w.Grid->View()->customContextMenuRequested(QPoint(5, 5));
        return entries;
    };
    // Each entry makes its own window type through a function, and the loop takes ownership of the
    // raw pointer. The heading is also the title expected of the print preview.
    const struct {
        std::function<ListWindow*()> make;
        QStringList entries;
        QString heading;
    } cases[] = {
        {[] { return new TF_Set_Customer; },
         {"添加客户", "修改客户", "删除客户", "导    出", "打    印", "设置显示列"}, QStringLiteral("客户信息表")},
        {[] { return new TF_Set_Provide; },
         {"添加供货商", "修改供货商", "删除供货商", "导    出", "打    印", "设置显示列"}, QStringLiteral("供货商信息表")},
        {[] { return new TF_Chain; },
         {"添加分店", "修改分店", "删除分店", "导    出", "打    印", "设置显示列"}, QStringLiteral("分店设置")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        std::unique_ptr<ListWindow> w(c.make());
        show(*w);
        // The query is run explicitly, so the list is filled whether or not showing the window has
        // already done it.
        w->RunQuery();
        ASSERT_GT(w->Grid->RowCount(), 0);
        QString saveTitle, previewTitle;
        yytest::ModalScript script;
        script.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            saveTitle = d->windowTitle();
            d->close();
        });
        script.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            previewTitle = d->windowTitle();
            d->close();
        });
        EXPECT_EQ(menu(*w, QStringLiteral("导    出")), c.entries);
        // The entries were compared in the call before, so this one is made only for its effect,
        // the preview.
        menu(*w, QStringLiteral("打    印"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(saveTitle, QStringLiteral("导出到Excel文件"));
        EXPECT_EQ(previewTitle, c.heading);
    }
}

TEST_F(ListWindowsTest, CustomerSearchAndTypeFillTheListEachOnItsOwn)
{
    exec(QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName) values"
                        "('00000001','00000002','医院'),('00000002','00000003','社区医院')"));
    // The rows tell the filters apart: 00001 and 00003 lie under "医院", the latter through its
    // child type, 00002 is in the child type but disabled, and 00004 is of the top type.
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Stop,mrsj,xszk) values"
                        "('00001','仁和医院','RHYY','00000002',0,2,0.95),('00002','停用医院','TYYY','00000003',1,0,1),"
                        "('00003','社区一院','SQYY','00000003',0,0,1),('00004','百草堂','BCT','00000001',0,0,1)"));
    TF_Set_Customer w;
    show(w);
    EXPECT_EQ(listed(w, "C_ID"), (QStringList{"00001", "00003", "00004"}));
    EXPECT_EQ(w.StatusText(), QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出"));

    // Choosing a type: that type and its descendants, whatever the search text.
    w.Edit1->setText(QStringLiteral("百草"));
    // The text "百草" fits only 00004, so getting 00001 and 00003 shows that the text was ignored.
    // 00002 belongs to the branch too but is still hidden as disabled.
    w.TreeView1->setCurrentIndex(node(w, QStringLiteral("医院")));
    EXPECT_EQ(listed(w, "C_ID"), (QStringList{"00001", "00003"}));
    // "显示禁用客户" searches again, by the text and not the type.
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton);
    // The tree still stands on "医院", yet 00004 is found, which lies outside that type.
    EXPECT_EQ(listed(w, "C_ID"), QStringList{"00004"});
    w.Edit1->setText(QStringLiteral("医院"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    // "医院" is part of the names of 00001 and the disabled 00002. "社区一院" does not contain it,
    // though its type does.
    EXPECT_EQ(listed(w, "C_ID"), (QStringList{"00001", "00002"}));
    // The top type lists every customer (here disabled ones too).
    w.TreeView1->setCurrentIndex(node(w, QStringLiteral("所有客户")));
    EXPECT_EQ(listed(w, "C_ID"), (QStringList{"00001", "00002", "00003", "00004"}));
    // The current record is the first, 00001, whose mrsj 2 is shown as words in the calculated
    // column.
    EXPECT_EQ(w.Query.FieldByName("mrsjbz").AsString(), QStringLiteral("批发价格2"));
}

// The warehouse list, the customer window and the customer picker have a filter row: typing in a
// column's edit narrows the rows loaded to those containing the text, a new run of the list keeps
// them narrowed, and the current record is the one seen. The supplier window and picker have none.
TEST_F(ListWindowsTest, FilterRowNarrowsTheRowsShown)
{
    exec(QStringLiteral("insert into WareBasic(id,W_Name) values('f1','甲库'),('f2','乙仓')"));
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Stop,mrsj,xszk) values"
                        "('00001','仁和医院','RHYY','00000001',0,0,1),('00002','百草堂','BCT','00000001',0,0,1)"));
    // Gives the filter edit over a column, or null when the window has no filter row, so a missing
    // row fails an assertion and does not crash.
    auto filter = [](QWidget& w, const char* field) {
        auto* row = w.findChild<GridFilterRow*>();
        return row ? row->EditOf(QLatin1String(field)) : nullptr;
    };
    {
        SCOPED_TRACE("warehouses");
        TF_Set_WareHouse w;
        show(w);
        QLineEdit* edit = filter(w, "W_Name");
        ASSERT_NE(edit, nullptr);
        // Checks that the row is present and not the exact list, as other warehouses may be listed
        // beside the two inserted.
        ASSERT_TRUE(listed(w, "W_Name").contains(QStringLiteral("甲库")));
        yytest::typeText(edit, QStringLiteral("乙"));
        EXPECT_EQ(listed(w, "W_Name"), QStringList{QStringLiteral("乙仓")});
        EXPECT_EQ(w.Grid->RowCount(), 1);
        // The record that was current may be among the hidden ones. The current value must come
        // from the row still seen, or modify and delete would act on a row the operator cannot
        // see.
        EXPECT_EQ(w.CurrentValue(QStringLiteral("W_Name")), QStringLiteral("乙仓"));
        w.Reopen();
        EXPECT_EQ(listed(w, "W_Name"), QStringList{QStringLiteral("乙仓")});
        edit->clear();
        EXPECT_TRUE(listed(w, "W_Name").contains(QStringLiteral("甲库")));
    }
    {
        SCOPED_TRACE("customers");
        TF_Set_Customer w;
        show(w);
        QLineEdit* edit = filter(w, "C_Name");
        ASSERT_NE(edit, nullptr);
        yytest::typeText(edit, QStringLiteral("百草"));
        EXPECT_EQ(listed(w, "C_ID"), QStringList{QStringLiteral("00002")});
        EXPECT_EQ(w.CurrentCode(), QStringLiteral("00002"));
        QTest::keyClick(w.Edit1, Qt::Key_Return); // "查询" again
        EXPECT_EQ(listed(w, "C_ID"), QStringList{QStringLiteral("00002")});
    }
    {
        SCOPED_TRACE("customer picker");
        // The picker works on a query shared through DM. It is closed before and after, so neither
        // this picker nor later code meets an open result left by another.
        DM->ADOQuery1->Close();
        TF_SelectKh picker;
        picker.SpeedButton6Click();
        show(picker);
        QLineEdit* edit = filter(picker, "C_Name");
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(picker.RecordCount(), 2);
        yytest::typeText(edit, QStringLiteral("仁和"));
        EXPECT_EQ(picker.RecordCount(), 1);
        // Enter in the search edit searches again; the one customer seen is chosen.
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(picker.result(), int(QDialog::Accepted));
        // The choice is handed over as the current record of the shared query, so it has to be
        // read before the query is closed.
        EXPECT_EQ(DM->ADOQuery1->FieldByName("C_ID").AsString(), QStringLiteral("00001"));
        DM->ADOQuery1->Close();
    }
    TF_Set_Provide suppliers;
    EXPECT_EQ(suppliers.findChild<GridFilterRow*>(), nullptr);
    TF_SelectGhs supplierPicker;
    EXPECT_EQ(supplierPicker.findChild<GridFilterRow*>(), nullptr);
}

TEST_F(ListWindowsTest, CustomerTypesAddedRenamedAndDeletedWithTheirRefusals)
{
    TF_Set_Customer w;
    show(w);
    const QModelIndex top = node(w, QStringLiteral("所有客户"));
    w.TreeView1->setCurrentIndex(top);
    // The top type alone: neither renamed nor deleted.
    w.TypeRename->click();
    EXPECT_FALSE(typeEditor(w));
    {
        yytest::MsgBoxScript boxes;
        // Two answers are needed, since the question comes first and the refusal only after Yes.
        // Supplier deletion does it the other way round.
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        w.TypeDelete->click();
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("是否要删除该类型?"), QStringLiteral("该类型不能删除!")}));
    }

    // "增加" adds "新类型" under the chosen type and opens its name; Enter stores the typed one.
    w.TypeAdd->click();
    QLineEdit* editor = typeEditor(w);
    ASSERT_TRUE(editor);
    // The editor opens with "新类型" in it, and selecting it all makes the typed name replace it
    // instead of joining it.
    editor->selectAll();
    yytest::typeText(editor, QStringLiteral("医院"));
    EXPECT_EQ(editor->text(), QStringLiteral("医院"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits the edit after the key
    EXPECT_EQ(w.TreeView1->currentIndex().data().toString(), QStringLiteral("医院"));
    EXPECT_EQ(text(QStringLiteral("select NoteName from Customer_Type where Father_Num='00000001'")),
              QStringLiteral("医院"));
    // "修改" opens the name again; Esc there cancels the edit and leaves the window open.
    w.TreeView1->setCurrentIndex(node(w, QStringLiteral("医院")));
    w.TypeRename->click();
    ASSERT_TRUE(typeEditor(w));
    yytest::typeText(typeEditor(w), QStringLiteral("改掉"));
    // Esc is also the key that leaves the window, so the editor has to consume it. That is why the
    // window's visibility is checked as well as the stored name.
    QTest::keyClick(typeEditor(w), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(typeEditor(w));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customer_Type where NoteName='医院'")), 1);
    // "医院" is still current after the cancelled edit, so the new type becomes its child, as
    // Father_Num confirms below.
    w.TypeAdd->click();
    ASSERT_TRUE(typeEditor(w));
    QTest::keyClick(typeEditor(w), Qt::Key_Return); // keeps "新类型"
    QApplication::processEvents();
    // The codes are given out by the window when a type is added, so they are read back from the
    // table and not assumed.
    const QString hospital = text(QStringLiteral("select Child_Num from Customer_Type where NoteName='医院'"));
    const QString leaf = text(QStringLiteral("select Child_Num from Customer_Type where NoteName='新类型'"));
    EXPECT_EQ(text(QStringLiteral("select Father_Num from Customer_Type where NoteName='新类型'")), hospital);
    // A customer of the leaf type gives that type its own reason for refusal, different from the
    // one "医院" has through its child.
    exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop) values('00001','甲',:v0,0)"), {leaf});

    struct Case {
        const char* node;
        QMessageBox::StandardButton answer;
        QStringList texts;
    };
    const Case cases[] = {
        {"医院", QMessageBox::Yes, {QStringLiteral("是否要删除该类型?"), QStringLiteral("该类型下有子类型不能删除!")}},
        {"新类型",
         QMessageBox::Yes,
         {QStringLiteral("是否要删除该类型?"), QStringLiteral("该类型下有客户，不能删除！")}},
        {"新类型", QMessageBox::No, {QStringLiteral("是否要删除该类型?")}},
    };
    for (const Case& c : cases) {
        w.TreeView1->setCurrentIndex(node(w, QString::fromUtf8(c.node)));
        yytest::MsgBoxScript boxes;
        boxes.answer(c.answer);
        // A refused deletion shows a second box to confirm, while No ends after the question. The
        // number of texts expected tells which of the two it is.
        if (c.texts.size() > 1) boxes.answer(QMessageBox::Ok);
        w.TypeDelete->click();
        EXPECT_EQ(boxes.texts(), c.texts) << c.node;
    }
    // The three rows are the top type, "医院" and "新类型": none of the attempts removed anything,
    // whether refused or declined.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customer_Type")), 3);

    // Unused, the leaf goes.
    exec(QStringLiteral("delete from CustomerBasic"));
    // Deleting the customer removed the last obstacle, as the leaf has no children. The row must
    // now go from the table and the node from the tree.
    w.TreeView1->setCurrentIndex(node(w, QStringLiteral("新类型")));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        w.TypeDelete->click();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customer_Type")), 2);
    EXPECT_FALSE(node(w, QStringLiteral("新类型")).isValid());
}

TEST_F(ListWindowsTest, EditorsOpenFromTheListsAndTheListFollows)
{
    CustomerInput in = Customer(QStringLiteral("00001"), QStringLiteral("甲"));
    saveOk(in);
    saveOk(Customer(QStringLiteral("00002"), QStringLiteral("乙")));
    TF_Set_Customer customers;
    show(customers);
    // Moves to the second customer, so that returning to 00002 after the save cannot be mistaken
    // for a jump to the first row.
    QTest::keyClick(customers.Grid->View(), Qt::Key_Down);
    {
        // A double click (Enter here) modifies the current customer; the list goes to it after the save.
        yytest::ModalScript script;
        script.on(QStringLiteral("F_Set_CustomerAdd"), [](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("修改客户"));
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"));
            EXPECT_EQ(name->text(), QStringLiteral("乙"));
            name->setText(QStringLiteral("乙改名"));
            // The editor is made active before F5, as the list window was the active one until
            // now.
            QApplication::setActiveWindow(d);
            QTest::keyClick(d, Qt::Key_F5);
        });
        QTest::keyClick(customers.Grid->View(), Qt::Key_Return);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(customers.CurrentCode(), QStringLiteral("00002"));
    EXPECT_EQ(customers.Query.FieldByName("C_Name").AsString(), QStringLiteral("乙改名"));

    // Continue-adding: the supplier list behind the editor follows each save.
    saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("甲")));
    TF_Set_Provide suppliers;
    show(suppliers);
    {
        yytest::ModalScript script;
        // The list is captured by reference because it is inspected from inside the handler, while
        // the editor is still open above it.
        script.on(QStringLiteral("F_Set_ProvideAdd"), [&suppliers](QWidget* d) {
            auto* box = d->findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
            EXPECT_TRUE(box->isVisible() && box->isChecked());
            d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))->setText(QStringLiteral("乙"));
            QApplication::setActiveWindow(d);
            QTest::keyClick(d, Qt::Key_F5);
            // The new supplier 00002 is already listed before the editor closes, so the list is
            // refreshed on each save and not only when the dialog returns.
            EXPECT_EQ(listed(suppliers, "Provide_id"), (QStringList{"00001", "00002"}));
            // After a save in continue mode the editor stays open. Esc closes it, and without that
            // the F2 key press would not return.
            QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
        });
        QTest::keyClick(suppliers.Grid->View(), Qt::Key_F2);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(listed(suppliers, "Provide_id"), (QStringList{"00001", "00002"}));
}

} // namespace
