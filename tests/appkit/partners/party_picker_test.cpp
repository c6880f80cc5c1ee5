// The customer and supplier pickers driven by keys and clicks: what they list, how Enter, Space,
// the arrows and Esc choose, and the customer-type tree.

#include "appkit/WindowRegistry.h"
#include "appkit/partners/TF_SelectGhs.h"
#include "appkit/partners/TF_SelectKh.h"
#include "core/dm/CategoryTree.h"
#include "platform/widgets/DataGrid.h"
#include "tests/core/dm/DmFixture.h"
#include "tests/harness/Typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace {

// Drives the customer and supplier pickers with real key events on a small set of parties and
// checks the rows they leave behind. Both pickers put their result in the one query DM->ADOQuery1,
// so a search in one replaces the list of the other and must be checked before the next search. An
// accepted picker leaves the chosen party as the current row of that query, and the tests read it
// there after the dialog has closed. Each test starts from the rows inserted in SetUp, which need
// the data module and database of the base fixture first.
class PartyPickerTest : public yytest::DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        // Types: 所有客户 (top) > 医院 > 社区医院; 药店 beside 医院.
        exec(QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName) values"
                            "('00000001','00000002','医院'),('00000002','00000003','社区医院'),"
                            "('00000001','00000004','药店')"));
        // Each row serves a case: 00002 matches 仁和 and 021 but is stopped, 00003 has the type
        // nested below 医院, and 00004 has an underscore in its telephone for the literal search.
        exec(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Tel,C_Type,C_Stop,mr,mrsj) values"
                            "('00001','仁和医院','RHYY','13800001111','00000002',0,0,1),"
                            "('00002','仁和药店','RHYD','021-5555','00000004',1,0,0),"
                            "('00003','社区一院','SQYY','021-6666','00000003',0,0,0),"
                            "('00004','百草堂','BCT','0571_88','00000004',0,0,4)"));
        exec(QStringLiteral(
            "insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Tel,Provide_Stop)"
            " values('00001','华东医药','HDYY','0571',0),('00002','停用药业','TYYY','0572',1),"
            "('00003','华北制药','HBZY','0311',0)"));
    }

    // Walks the visible rows by index, without First or Next on the query that chosen() reads its
    // current row from. A closed query gives an empty list, the same as a search without hits.
    static QStringList listed(const char* field)
    {
        QStringList codes;
        TMyADOQuery& q = DM->ADOQuery1;
        if (!q.Active()) return codes;
        const int column = q.FieldIndex(QLatin1String(field));
        for (int i = 0; i < q.RecordCount(); ++i)
            codes << q.RawValue(q.VisibleToRaw(i), column).toString();
        return codes;
    }
    static QString chosen(const char* field) { return DM->ADOQuery1->FieldByName(QLatin1String(field)).AsString(); }
    // Keyboard focus belongs to the active window. Without the activation, the checks on
    // QApplication::focusWidget() could not be relied on.
    static void show(QDialog& d)
    {
        d.show();
        QApplication::setActiveWindow(&d);
    }
    // The text as it stands in the search edit, then F3.
    static void search(PartyPicker& picker, const QString& text)
    {
        show(picker);
        picker.AdvEdit1->setFocus();
        picker.AdvEdit1->setText(text);
        // F3 lists without choosing. Enter would close the picker on a single hit, and the search
        // test uses the same two pickers for all its cases.
        QTest::keyClick(picker.AdvEdit1, Qt::Key_F3);
    }
};

TEST_F(PartyPickerTest, SearchListsOnlyPartiesInUse)
{
    struct Case {
        QString text;
        QStringList customers;
        QStringList suppliers;
    };
    const Case cases[] = {
        {QString(), {"00001", "00003", "00004"}, {"00001", "00003"}},
        {QStringLiteral("仁和"), {"00001"}, {}},           // the disabled one never shows
        {QStringLiteral("rh"), {"00001"}, {}},             // short code, any case
        {QStringLiteral("021"), {"00003"}, {}},            // telephone
        {QStringLiteral("  华 "), {}, {"00001", "00003"}}, // trimmed
        {QStringLiteral("_"), {"00004"}, {}},              // a literal underscore, not any character
        {QStringLiteral("%"), {}, {}},
        {QStringLiteral("停用"), {}, {}},
    };
    TF_SelectKh kh;
    TF_SelectGhs ghs;
    for (const Case& c : cases) {
        // The customer result must be read before the supplier search, which overwrites the shared
        // query.
        search(kh, c.text);
        EXPECT_EQ(listed("C_ID"), c.customers) << c.text.toStdString();
        search(ghs, c.text);
        EXPECT_EQ(listed("Provide_id"), c.suppliers) << c.text.toStdString();
    }
}

TEST_F(PartyPickerTest, EnterChoosesTheOneHitOrGoesToTheGrid)
{
    // Exactly one hit: Enter closes with that supplier as the current row.
    {
        // Drops any result still open in the shared query, so that rows from elsewhere can't pass
        // for this picker's hit.
        DM->ADOQuery1->Close();
        TF_SelectGhs picker;
        picker.SpeedButton6Click();
        show(picker);
        picker.AdvEdit1->setFocus();
        // Typed key by key and followed directly by Enter, with no F3 between: Enter has to act on
        // the text just typed, not on the full list loaded before.
        yytest::typeText(picker.AdvEdit1, QStringLiteral("00003"));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(chosen("Provide_id"), QStringLiteral("00003"));
        EXPECT_EQ(chosen("Provide_Name"), QStringLiteral("华北制药"));
    }
    // Several: the grid gets the focus, Enter there chooses the current row.
    {
        TF_SelectKh picker;
        picker.SpeedButton6Click();
        show(picker);
        picker.AdvEdit1->setFocus();
        // The search edit is empty and three customers are listed, so Enter can't decide and hands
        // the focus to the grid.
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), picker.DBGridEh1->View());
        // The list is 00001, 00003, 00004 with the first row current; one step down gives 00003.
        QTest::keyClick(picker.DBGridEh1->View(), Qt::Key_Down);
        QTest::keyClick(picker.DBGridEh1->View(), Qt::Key_Return);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(chosen("C_ID"), QStringLiteral("00003"));
        // Not a column filled in SetUp: 00003 was stored with mrsj 0, and the picker's query turns
        // that into this caption.
        EXPECT_EQ(chosen("mrsjbz"), QStringLiteral("零售价"));
    }
    // None: the picker stays with the text selected; F4 on the empty list chooses nothing.
    {
        TF_SelectKh picker;
        show(picker);
        picker.AdvEdit1->setFocus();
        yytest::typeText(picker.AdvEdit1, QStringLiteral("无此客户"));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        EXPECT_TRUE(picker.isVisible());
        // With the failed text selected, the next key typed replaces it.
        EXPECT_EQ(picker.AdvEdit1->selectedText(), QStringLiteral("无此客户"));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_F4);
        EXPECT_TRUE(picker.isVisible());
        picker.reject();
    }
}

TEST_F(PartyPickerTest, ArrowsMoveSpaceChoosesEscCancels)
{
    TF_SelectKh picker;
    picker.SpeedButton6Click();
    show(picker);
    EXPECT_EQ(QApplication::focusWidget(), picker.AdvEdit1);
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Down);
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Down);
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Up);
    // Down, Down, Up moves from row 0 to 1, 2 and back to 1, which is 00003. The keys all go to
    // the search edit, so it must pass the arrows on to the list. Space chooses and must not end
    // up as text, which the empty edit below confirms.
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Space);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(chosen("C_ID"), QStringLiteral("00003"));
    EXPECT_TRUE(picker.AdvEdit1->text().isEmpty());

    TF_SelectGhs cancel;
    cancel.SpeedButton6Click();
    show(cancel);
    // Sent to the grid's view directly; F2 there brings the focus back to the search edit.
    QTest::keyClick(cancel.DBGridEh1->View(), Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), cancel.AdvEdit1);
    QTest::keyClick(cancel.AdvEdit1, Qt::Key_Escape);
    // Rejected is also the result a QDialog starts with, so this line alone would pass if Esc did
    // nothing. The visibility check after it shows that the picker closed.
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
    EXPECT_FALSE(cancel.isVisible());
}

TEST_F(PartyPickerTest, TypeTreeListsTheTypeAndItsDescendants)
{
    TF_SelectKh picker;
    show(picker);
    auto* model = picker.TreeView1->model();
    const QModelIndex top = model->index(0, 0);
    const QModelIndex hospital = model->index(0, 0, top);
    // The indexes are taken by position, so the caption is checked first; with another sort order
    // the lists below would be compared with the wrong type.
    ASSERT_EQ(hospital.data().toString(), QStringLiteral("医院"));
    // Moving the current node is enough to list its customers, with no search key. 医院 brings 00001
    // of its own and 00003 from 社区医院 beneath it.
    picker.TreeView1->setCurrentIndex(hospital);
    EXPECT_EQ(listed("C_ID"), (QStringList{"00001", "00003"}));
    picker.TreeView1->setCurrentIndex(model->index(1, 0, top)); // 药店: its one customer in use
    EXPECT_EQ(listed("C_ID"), QStringList{"00004"});
    picker.TreeView1->setCurrentIndex(top);
    EXPECT_EQ(listed("C_ID"), (QStringList{"00001", "00003", "00004"}));
}

TEST_F(PartyPickerTest, AddAndModifyWaitForTheirEditor)
{
    // The registry is one instance for the whole process. An editor registered elsewhere would
    // have the buttons enabled from the start.
    Nav::WindowRegistry::Instance().Clear();
    TF_SelectKh picker;
    for (const char* name : {"SpeedButton2", "SpeedButton3"})
        EXPECT_FALSE(picker.Buttons.Button(QLatin1String(name))->isEnabled()) << name;
    // The picker already exists at this point, so the buttons must follow the registration itself
    // and not just the state found at construction. The plain dialog is never opened here; only
    // its name counts.
    Nav::RegisterWindow(
        QStringLiteral("TF_Set_CustomerAdd"), [](QWidget* p) { return new QDialog(p); }, false);
    for (const char* name : {"SpeedButton2", "SpeedButton3"})
        EXPECT_TRUE(picker.Buttons.Button(QLatin1String(name))->isEnabled()) << name;
    // The supplier picker must not react to the customer editor: its button stays off although
    // that name is registered.
    EXPECT_FALSE(TF_SelectGhs().Buttons.Button(QStringLiteral("SpeedButton2"))->isEnabled());
    // Leaves the registry empty, so the placeholder editor doesn't reach tests that run later in
    // the same process.
    Nav::WindowRegistry::Instance().Clear();
}

} // namespace
