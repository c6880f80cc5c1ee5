// The docked member windows (rights inside, usable members only, nothing queried on opening, Esc
// only) and the member statistics (tracking modes at their bounds, the goods filter of the lines).

#include "appkit/WindowRegistry.h"
#include "members/MemberPages.h"
#include "members/MembersWindows.h"
#include "members/TF_M_TypeBasic.h"
#include "members/stored/BonusRulesPanel.h"
#include "members/stored/TF_M_Money.h"
#include "members/stored/TF_hyczyh.h"
#include "members/TF_Member.h"
#include "members/TF_member_docked.h"
#include "members/tracking/MemberTracking.h"
#include "members/tracking/TF_hygztj.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/Typing.h"
#include "tests/members/MemberFixture.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QAbstractButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QSet>
#include <algorithm>
#include <QMenu>
#include <QTimer>
#include <QTest>

using namespace yytest;

namespace {

// Gives the tests of the docked windows and of the member window the seeded database, a way to
// compare query results and a way to show a window ready for keys.
class MemberPagesTest : public MemberFixture {
protected:
    // Collects one column over the visible rows, mapping each visible position to its stored row
    // first, so rows a filter hides are left out. The result is sorted, so expected lists must be
    // written in sorted order. A closed query gives an empty list, which looks the same as an open
    // query without rows; tests that care check HasRun or RecordCount as well.
    static QStringList ids(const TMyADOQuery& q, const char* field = "M_ID")
    {
        QStringList out;
        const int column = q.FieldIndex(field);
        for (int i = 0; q.Active() && i < q.RecordCount(); ++i) out << q.RawValue(q.VisibleToRaw(i), column).toString();
        out.sort();
        return out;
    }
    static void show(QWidget& w)
    {
        // The fixed size leaves room for the rows that later mouse clicks aim at by position, and
        // activation lets focus and key events behave as for an operator.
        w.resize(1000, 600);
        w.show();
        QApplication::setActiveWindow(&w);
    }
};

} // namespace

TEST_F(MemberPagesTest, TheMemberTilesOpenTheirRegisteredWindows)
{
    // The registry is shared by the whole process, so the test starts from an empty one and leaves
    // an empty one behind.
    Nav::WindowRegistry::Instance().Clear();
    Nav::RegisterMembersWindows();
    const struct {
        const char* form;
        const char* cls;
        const char* caption;
    } windows[] = {
        {"F_member_hycz", "TF_member_hycz", "会员储值管理"}, {"F_member_hyjf", "TF_member_hyjf", "会员积分管理"},
        {"F_member_hylx", "TF_member_hylx", "会员类型设置"}, {"F_member_jffa", "TF_member_jffa", "积分方案设置"},
        {"F_hygztj", "TF_hygztj", "会员跟踪统计"},          {"F_MemberXF", "TF_MemberXF", "会员消费统计"},
    };
    for (const auto& w : windows) {
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().FindDocked(QString::fromLatin1(w.form));
        // The assertion ends the test on an unknown form name, before r is dereferenced below.
        ASSERT_TRUE(r) << w.form;
        EXPECT_EQ(r->className, QString::fromLatin1(w.cls));
        // The factory hands back a bare pointer and gets no parent here, so nothing else would
        // delete the window; the unique_ptr takes it over.
        std::unique_ptr<QWidget> made(r->factory(nullptr));
        EXPECT_EQ(made->windowTitle(), QString::fromUtf8(w.caption));
    }
    Nav::WindowRegistry::Instance().Clear();
}

TEST_F(MemberPagesTest, DockedWindowsListUsableMembersOnlyAfterQueryAndIgnoreF5)
{
    saveOk(Member(QStringLiteral("00001")));
    // The second member differs by being disabled, so a list that holds 00001 alone proves the
    // filter.
    MemberInput off = Member(QStringLiteral("00002"), QStringLiteral("李四"));
    off.disabled = true;
    saveOk(off);
    TF_member_hycz w;
    show(w);
    EXPECT_FALSE(w.Members->HasRun());
    EXPECT_FALSE(w.Journal->HasRun());
    EXPECT_EQ(w.Journal->DateFrom(), QDate::currentDate());
    {
        ModalScript none; // F5 and F2 open nothing here
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        // The handler is called directly first: false means that the window did not take the key.
        // The same key then goes through the grid, the way an operator's key arrives.
        EXPECT_FALSE(w.FormKeyDown(&w, &f5));
        QTest::keyClick(w.Members->Grid->View(), Qt::Key_F5);
        QTest::keyClick(w.Members->Grid->View(), Qt::Key_F2);
    }
    // The query button is what fills the list; until here HasRun was false for both the members
    // and the journal.
    click(w.Members, "BitBtn1");
    EXPECT_EQ(ids(w.Members->Query), QStringList{QStringLiteral("00001")});
    TF_member_hyjf p;
    show(p);
    click(p.Members, "BitBtn1");
    EXPECT_EQ(ids(p.Members->Query), QStringList{QStringLiteral("00001")});
}

TEST_F(MemberPagesTest, RightsAreTestedInsideTheDockedWindowsAsInTheMemberWindow)
{
    saveOk(Member(QStringLiteral("00001")));
    CurrentUserName = QStringLiteral("收银员");
    // Counted from zero, the missing rights are indexes 5, 6 and 7 of the string; the numbers at
    // the end of the line count from one.
    UserRights[7] = QStringLiteral("11111000111"); // no 6 (export, print), 7 (top-up), 8 (points)
    TF_member_hycz hycz;
    show(hycz);
    // The list is queried first so that there is a member to act on. Otherwise a missing member,
    // and not a missing right, could be what stops the commands.
    click(hycz.Members, "BitBtn1");
    TF_member_hyjf hyjf;
    show(hyjf);
    click(hyjf.Members, "BitBtn1");
    TF_Member member;
    ModalScript script;
    // One refusal is queued for each command below: four in the stored-value window, two in the
    // points window and two in the member window. Both a command that skips the check and one that
    // asks twice would upset the count.
    for (int i = 0; i < 8; ++i)
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
    click(hycz.Members, "ToolButton4"); // 会员储值
    click(hycz.Members, "ToolButton1"); // 导出
    click(hycz.Members, "ToolButton2"); // 打印
    // The grid's signal is emitted directly, which tests the handler without working out where the
    // row is on the screen.
    Q_EMIT hycz.Members->Grid->rowActivated(0); // a double click
    click(hyjf.Members, "ToolButton4"); // 积分增加
    click(hyjf.Members, "ToolButton5"); // 积分减少
    member.TopUpClick();
    member.PointsClick(true);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(script.seen(), QStringList(8, QStringLiteral("F_Popedom")));
    EXPECT_EQ(count("select count(*) from M_Money"), 0);
}

TEST_F(MemberPagesTest, TheDockedTopUpSavesAndTheListFollowsTheMember)
{
    saveOk(Member(QStringLiteral("00001")));
    TF_member_hycz w;
    show(w);
    click(w.Members, "BitBtn1");
    ModalScript script;
    // The handler runs while the click on the tool button is still waiting inside the modal
    // dialog. The dialog asks its own question on saving, so a second script is set up inside the
    // handler to answer it.
    script.on(QStringLiteral("F_M_Money"), [](QWidget* d) {
        type(d, "Edit1", QStringLiteral("50"));
        QTest::keyClick(child<QLineEdit>(d, "Edit1"), Qt::Key_Return);
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        click(d, "Button1");
        EXPECT_EQ(boxes.pending(), 0);
    });
    click(w.Members, "ToolButton4");
    EXPECT_EQ(script.pending(), 0);
    // The first check reads the stored balance and the second the list's current record, so the
    // window must have refreshed its query and still be on the member after the dialog closed.
    EXPECT_EQ(money("select M_Money from Member"), Currency::FromInt(50));
    EXPECT_EQ(w.Members->Query.FieldByName("M_Money").AsCurrency(), Currency::FromInt(50));
}

TEST_F(MemberPagesTest, TrackingModesAtTheirBounds)
{
    // A fixed day makes the bounds independent of the clock. The rows sit on both sides of each
    // bound: purchases 30 and 29 days before it, expiry on the day itself and one and two days
    // later, and balances of 0 and 0.01. N1 and E1 cover a null and an empty purchase date.
    const QDate today(2024, 5, 31);
    exec("insert into Member(M_ID,M_Name,End_Rq,End_Data,M_Money,M_State) values"
         "('N1','从未消费',null,'',10,0),('E1','空日期','','2024-05-31',0,1),"
         "('D30','三十天前','2024-05-01 18:00:00','2024-06-01',-5,0),('D29','二十九天前','2024-05-02 08:00:00','2024-06-02',0.01,0)");
    const struct {
        MemberTracking::Mode mode;
        // NotBought 30 reaches back to 1 May and lists D30 in spite of its 18:00 time, but not
        // D29; with 31 days D30 drops out, while N1 and E1, without a purchase date, stay.
        // Expiring leaves out its last day: 1 day lists E1 of 31 May but not D30 of 1 June, and 0
        // days lists nobody. N1 has no expiry date and does not appear there.
        int days;
        // Read for the balance mode. The limit is included: 0 lists the balances 0 and -5, and
        // 0.01 adds D29, which holds exactly that much. E1 is listed although its M_State is 1, so
        // the state does not narrow the tracking.
        const char* amount;
        // In sorted order, because ids sorts what it collects.
        QStringList listed;
    } cases[] = {
        {MemberTracking::Mode::NotBought, 30, "", {"D30", "E1", "N1"}},
        {MemberTracking::Mode::NotBought, 31, "", {"E1", "N1"}},
        {MemberTracking::Mode::Expiring, 0, "", {}},
        {MemberTracking::Mode::Expiring, 1, "", {"E1"}},
        {MemberTracking::Mode::Expiring, 2, "", {"D30", "E1"}},
        {MemberTracking::Mode::LowBalance, 0, "0", {"D30", "E1"}},
        {MemberTracking::Mode::LowBalance, 0, "0.01", {"D29", "D30", "E1"}},
    };
    for (const auto& c : cases) {
        TMyADOQuery q;
        // The call sets up the query without running it, so Open has to follow. The amount is
        // passed as text, just as it would come from an edit box.
        MemberTracking::PrepareTracking(q, c.mode, c.days, QString::fromLatin1(c.amount), today);
        q.Open();
        EXPECT_EQ(ids(q), c.listed) << int(c.mode) << " " << c.days << " " << c.amount;
    }
    // The window: nothing queried on opening, the choice switches the value box only.
    TF_hygztj w;
    EXPECT_FALSE(w.HasRun());
    // The window takes its day from this field, so it can be held to the same fixed day as the
    // cases above.
    w.Today = today;
    w.ComboBox1->setCurrentIndex(2);
    EXPECT_FALSE(w.HasRun());
    EXPECT_TRUE(w.Edit1->isHidden());
    // The same limit as in the first balance case, now through the window's own box, so the same
    // two members must come out.
    w.Edit2->setText(QStringLiteral("0"));
    click(&w, "BitBtn1");
    EXPECT_EQ(ids(w.Query), (QStringList{"D30", "E1"}));
    // An empty list prints an empty grid.
    w.Edit2->setText(QStringLiteral("-1000"));
    click(&w, "BitBtn1");
    ASSERT_EQ(w.Query.RecordCount(), 0);
    {
        ModalScript modals;
        // The preview is modal, so the script has to close it or the click below would not return.
        modals.on(QStringLiteral("PrintPreview"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        click(&w, "SpeedButton12");
    }
    // Without a day of its own the window counts from the day of the query, not of its opening.
    w.Today = QDate();
    // T1 expires on the day the test runs, so one day ahead includes it. The members above expired
    // in 2024 and must not be listed, which shows that Expiring also has a lower bound: dates
    // already past are left out.
    exec("insert into Member(M_ID,M_Name,End_Data,M_Money,M_State) values('T1','今天到期',:v0,0,0)",
         {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    w.ComboBox1->setCurrentIndex(1);
    w.Edit1->setValue(1);
    click(&w, "BitBtn1");
    EXPECT_EQ(ids(w.Query), QStringList{"T1"});
}

TEST_F(MemberPagesTest, TheGoodsFilterNarrowsTheLinesButNotTheTotals)
{
    exec("insert into PartBasic(P_ID,P_Name,P_NameShort) values('G1','阿莫西林','AMXL'),('G2','口罩','KZ')");
    // The rows are dated on the current day, so the query the window runs on opening finds them.
    const QString at = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    // Four movements, of which two should count. LS2 has no member and CK1 has a document id that
    // does not begin with LS, so both must stay out of the lines and the totals, although their Zt
    // is the same as that of LS1.
    exec(QStringLiteral("insert into StockChange(id,Zt,P_ID,W_Name,Dj,dzl,Sl,Cb,DW_ID,DW_Name,Date_Time) values"
                        "('LS1',4,'G1','主仓',10,0.9,2,6,'00001','张三','%1'),"
                        "('LS1',4,'G2','主仓',5,1,1,3,'00001','张三','%1'),"
                        "('LS2',4,'G2','主仓',5,1,4,3,'',null,'%1'),"
                        "('CK1',4,'G1','主仓',10,1,1,6,'00001','张三','%1')")
             .arg(at));
    TF_MemberXF w;
    ASSERT_TRUE(w.HasRun()); // runs once on opening
    EXPECT_EQ(w.Page(0).query->RecordCount(), 2);
    // The filter text is lower case while the stored short name is AMXL, so the match ignores case
    // and covers P_NameShort.
    w.Edit2->setText(QStringLiteral("amx"));
    w.RunQuery();
    ASSERT_EQ(w.Page(0).query->RecordCount(), 1);
    // The goods line is 10 x 0.9 = 9 for one piece, and 2 pieces make 18.
    EXPECT_EQ(w.Page(0).query->FieldByName("zje").AsCurrency(), Currency::FromInt(18));
    EXPECT_EQ(w.Page(0).query->FieldByName("zhj").AsCurrency(), Currency::FromInt(9));
    // The totals still hold both lines of the member in spite of the filter. The quantity is 2 + 1
    // = 3, the sales are 18 + 5 = 23, the cost is 2 x 6 + 1 x 3 = 15 and the profit is 23 - 15 =
    // 8.
    TMyADOQuery& totals = *w.Page(1).query;
    ASSERT_EQ(totals.RecordCount(), 1);
    EXPECT_EQ(totals.FieldByName("xssl").AsCurrency(), Currency::FromInt(3));
    EXPECT_EQ(totals.FieldByName("xsje").AsCurrency(), Currency::FromInt(23));
    EXPECT_EQ(totals.FieldByName("xscb").AsCurrency(), Currency::FromInt(15));
    EXPECT_EQ(totals.FieldByName("lr").AsCurrency(), Currency::FromInt(8));
    // "本年" reaches 365 days back, not to 1 January.
    w.ChoosePeriod(Period::ThisYear, QDate(2024, 3, 1));
    EXPECT_EQ(w.DateFrom(), QDate(2023, 3, 2));
}

TEST_F(MemberPagesTest, TheMemberWindowTopsUpOnF5AndItsJournalPagesQueryWhenAsked)
{
    saveOk(Member(QStringLiteral("00001")));
    ASSERT_EQ(MemberStore::Save(Member(QStringLiteral("00002"), QStringLiteral("李四"))), std::nullopt);
    TF_Member w;
    show(w);
    // Source row 1 is the second member. The dialog must open for the row in use, and a window
    // that took the first row would show 00001.
    w.Grid->SetCurrentSourceRow(1);
    ModalScript script;
    script.on(QStringLiteral("F_M_Money"), [](QWidget* d) {
        EXPECT_EQ(child<QLabel>(d, "Label1")->text(), QStringLiteral("00002"));
        static_cast<QDialog*>(d)->reject();
    });
    // In this window F5 tops up, unlike in the docked window, where the same key is ignored.
    QTest::keyClick(w.Grid->View(), Qt::Key_F5);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(count("select count(*) from M_Money"), 0);

    // The statistics tile shows page 1 and clicks its "查询": the top-up journal of today.
    exec("insert into M_Money(M_ID,M_DataTime,M_M_Money,M_Yh_Money,Settlement,dqje) values('00001',:v0,5,0,'现金',5)",
         {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    EXPECT_FALSE(w.TopUpJournal->HasRun());
    w.PageControl1->setCurrentIndex(1);
    click(&w, "BitBtn2");
    EXPECT_EQ(w.TopUpJournal->Query.RecordCount(), 1);
    // The button queries the page being shown only, so the other journal is still untouched.
    EXPECT_FALSE(w.PointsJournal->HasRun());
    // 本周 of the points journal starts six days back, of the top-up journal on Monday.
    const QDate wednesday(2024, 5, 8);
    w.PointsJournal->ChoosePeriod(Period::ThisWeek, wednesday);
    EXPECT_EQ(w.PointsJournal->DateFrom(), QDate(2024, 5, 2));
    w.TopUpJournal->ChoosePeriod(Period::ThisWeek, wednesday);
    EXPECT_EQ(w.TopUpJournal->DateFrom(), QDate(2024, 5, 6));
}

// The stored-value and points windows keep the layouts of their two grids (member list and journal)
// in "Grid.ini" under their own names, and print their member lists under their own titles.
TEST_F(MemberPagesTest, TheTwoDockedMemberWindowsKeepTheirLayoutsAndPrintUnderTheirTitles)
{
    saveOk(Member(QStringLiteral("00001")));
    // A generic lambda, because the two windows have different types with members of the same
    // names. The section is the window's object name, under which Grid.ini keeps its layouts.
    auto roundTrip = [&](auto make, const QString& section) {
        SCOPED_TRACE(section.toStdString());
        {
            // The first window is closed and destroyed at the end of this block, before the second
            // one is built, so the widths can only come back through the file.
            auto w = make();
            show(*w);
            EXPECT_EQ(w->objectName(), section);
            // The two grids get different columns and different widths, so a layout stored under
            // the wrong grid would show up.
            w->Members->Grid->SetColumnWidth(1, 211);
            w->Journal->Grid->SetColumnWidth(2, 133);
            w->close();
        }
        const IniFile ini(AppHome::FilePath(QStringLiteral("Grid.ini")));
        EXPECT_TRUE(ini.SectionExists(section));
        // A new window of the same kind has to load both widths by itself; nothing here asks it
        // to.
        auto w = make();
        show(*w);
        EXPECT_EQ(w->Members->Grid->ColumnWidth(1), 211);
        EXPECT_EQ(w->Journal->Grid->ColumnWidth(2), 133);

        // The member list's print carries the window's title.
        click(w->Members, "BitBtn1");
        ModalScript preview;
        QString title;
        // The title is copied while the preview is open, since the dialog is not available once
        // the click has returned. Rejecting it ends the modal run.
        preview.on(QStringLiteral("PrintPreview"), [&title](QWidget* d) {
            title = d->windowTitle();
            static_cast<QDialog*>(d)->reject();
        });
        click(w->Members, "ToolButton2");
        EXPECT_EQ(preview.pending(), 0);
        EXPECT_EQ(title, w->windowTitle());
        w->close();
    };
    roundTrip([] { return std::make_unique<TF_member_hycz>(); }, QStringLiteral("F_member_hycz"));
    roundTrip([] { return std::make_unique<TF_member_hyjf>(); }, QStringLiteral("F_member_hyjf"));
}

// What the main window saves in "Grid.ini" when it releases each member tab: the member window its
// list, top-up journal, types and points journal grids (not the bonus rules or the scheme's types
// grid); the types and points scheme windows nothing.
TEST_F(MemberPagesTest, MemberWindowsSaveTheGridLayoutsTheyKeepOnly)
{
    const QString file = AppHome::FilePath(QStringLiteral("Grid.ini"));
    // Saves the window's layouts and returns the names of the grids that left keys behind. The
    // part of a key before its first dot is the grid's name, and the set folds a grid's many keys
    // into one entry. Only the section named after the window is read, so the windows saved before
    // it in the same file do not mix in.
    auto savedGrids = [&](QWidget& w) {
        // Saving reports success even for a window that keeps no layout, so the result alone does
        // not tell whether anything was written.
        EXPECT_TRUE(SaveGridLayouts(&w, file));
        QSet<QString> grids;
        for (const QString& key : IniFile(file).ReadSection(w.objectName())) grids << key.section(QLatin1Char('.'), 0, 0);
        return grids;
    };
    // This window does have a grid, so an empty set means it was deliberately passed over and not
    // that there was nothing to save.
    TF_member_hylx types;
    EXPECT_TRUE(savedGrids(types).isEmpty());
    TF_member_jffa scheme;
    EXPECT_TRUE(savedGrids(scheme).isEmpty());
    TF_Member members;
    QSet<QString> expected{members.Grid->objectName(), members.TopUpJournal->Grid->objectName(),
                           members.TypeGrid->objectName(), members.PointsJournal->Grid->objectName()};
    // Guards the comparison below: if two grids shared an object name, both sets would shrink and
    // the test would pass while one layout overwrote the other.
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(savedGrids(members), expected);
}

// The journal menus: the member window's top-up journal offers 导出, 打印, 补打小票; the docked
// journals 设置显示列, 导出, 打印 (no reprint).
TEST_F(MemberPagesTest, TheJournalMenusOfferWhatTheirWindowGives)
{
    // Opens a grid's menu, notes the texts of its entries and closes it again without choosing
    // one.
    auto menuOf = [](DataGrid* grid) {
        QStringList texts;
        // The timer must be queued before the menu is asked for, because a menu run modally blocks
        // inside the signal below. The timer then fires in the menu's own event loop, reads the
        // entries and closes it. If no menu is open by then, the list stays empty and the
        // comparison fails.
        QTimer::singleShot(0, [&texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) texts << a->text();
            menu->close();
        });
        // By the time the signal returns the menu has closed, so texts, which the timer holds by
        // reference, is complete and still alive.
        Q_EMIT grid->View()->customContextMenuRequested(QPoint(5, 5));
        return texts;
    };
    TF_Member members;
    show(members);
    TF_member_hycz storedValue;
    show(storedValue);
    TF_member_hyjf points;
    show(points);
    const struct {
        DataGrid* grid;
        QStringList items;
    } cases[] = {
        {members.TopUpJournal->Grid, {"导出", "打印", "补打小票"}},
        {storedValue.Journal->Grid, {"设置显示列", "导出", "打印"}},
        {points.Journal->Grid, {"设置显示列", "导出", "打印"}},
    };
    for (const auto& c : cases) EXPECT_EQ(menuOf(c.grid), c.items) << c.grid->window()->objectName().toStdString();
}

// The stored-value and points windows as the operator meets them: the pages, the tool bars with
// their hints, the member columns with their footers, each member grid's menu (which runs its
// command), the search and type filter, the journal printed under its title only, "本周" from
// Monday, and Esc.
TEST_F(MemberPagesTest, TheStoredValueAndPointsWindowsBarsColumnsMenusJournalAndEsc)
{
    saveOk(Member(QStringLiteral("00001")));
    // One member of each type, so the type filter and the name search each have one row to keep
    // and one to drop.
    MemberInput gold = Member(QStringLiteral("00002"), QStringLiteral("李四"));
    gold.type = QStringLiteral("金卡会员");
    saveOk(gold);
    const QStringList columns{"会员编号", "会员姓名", "会员类型", "会员积分", "卡内金额", "累计消费", "联系电话", "证件号码",
                              "联系地址", "备注"};
    // Hidden columns are skipped, so the list is what the operator sees and not what the model
    // carries.
    const auto titles = [](DataGrid* g) {
        QStringList out;
        for (int c = 0; c < g->Model()->columnCount(); ++c)
            if (!g->View()->isColumnHidden(c)) out << g->Model()->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    // Joins caption and hint with a bar. A missing button gives "(none)", so the comparison fails
    // and names the gap instead of crashing on a null pointer.
    const auto tools = [](QWidget* list, std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names) {
            auto* b = list->findChild<QAbstractButton*>(QLatin1String(n));
            out << (b ? b->text() + QLatin1Char('|') + b->toolTip() : QStringLiteral("(none)"));
        }
        return out;
    };

    TF_member_hycz hycz;
    show(hycz);
    EXPECT_EQ(hycz.PageControl1->tabText(0), QStringLiteral("会员储值"));
    EXPECT_EQ(hycz.PageControl1->tabText(1), QStringLiteral("会员储值查询"));
    EXPECT_EQ(tools(hycz.Members, {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"}),
              (QStringList{"导出|快捷键是：F6", "打印|快捷键是：F8", "退出|", "会员储值|"}));
    EXPECT_EQ(titles(hycz.Members->Grid), columns);
    click(hycz.Members, "BitBtn1");
    EXPECT_EQ(hycz.Members->Grid->FooterText(0), QStringLiteral("记录数："));
    // The footer of the name column carries the number of listed members, here both.
    EXPECT_EQ(hycz.Members->Grid->FooterValue(QStringLiteral("M_Name")).toInt(), 2);
    // The type filter and the search.
    hycz.Members->ComboBox1->setCurrentIndex(hycz.Members->ComboBox1->findText(QStringLiteral("金卡会员")));
    click(hycz.Members, "BitBtn1");
    EXPECT_EQ(ids(hycz.Members->Query), QStringList{QStringLiteral("00002")});
    // Index 0 puts the type filter out of action: the search below finds 00001, which is not of
    // the gold type.
    hycz.Members->ComboBox1->setCurrentIndex(0);
    type(hycz.Members, "Edit1", QStringLiteral("张"));
    click(hycz.Members, "BitBtn1");
    EXPECT_EQ(ids(hycz.Members->Query), QStringList{QStringLiteral("00001")});
    // The member grid's menu; 会员储值 from it tops up.
    EXPECT_EQ(captions(openContextMenu(hycz.Members->Grid->View(), QPoint(5, 5))),
              (QStringList{"设置显示列", "会员储值", "导出", "打印"}));
    {
        ModalScript script;
        // Queued before the menu runs, because choosing the entry opens the dialog straight away
        // and waits in it.
        script.on(QStringLiteral("F_M_Money"), [](QWidget* d) {
            type(d, "Edit1", QStringLiteral("30"));
            QTest::keyClick(child<QLineEdit>(d, "Edit1"), Qt::Key_Return);
            MsgBoxScript boxes;
            boxes.answer(QMessageBox::Yes);
            click(d, "Button1");
        });
        openContextMenu(hycz.Members->Grid->View(), QPoint(5, 5), QStringLiteral("会员储值"));
        EXPECT_EQ(script.pending(), 0);
    }
    // The search left 00001 as the one listed row, so the amount must land on that member.
    EXPECT_EQ(money("select M_Money from Member where M_ID = '00001'"), Currency::FromInt(30));

    // The journal: its bar, 本周 from Monday, printed under its title only.
    hycz.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(tools(hycz.Journal, {"ToolButton9", "ToolButton10", "ToolButton11"}),
              (QStringList{"导出|", "打印|", "退出|"}));
    // Finds the button by its caption and menu, then triggers the entry, as an operator would do
    // by hand. The comma expression runs the trigger and yields true; false means that the button
    // or the entry was not found.
    const auto thisWeek = [](QWidget* journal) {
        for (QPushButton* b : journal->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("更多查询") && b->menu())
                for (QAction* a : b->menu()->actions())
                    if (a->text() == QStringLiteral("本周")) return a->trigger(), true;
        return false;
    };
    ASSERT_TRUE(thisWeek(hycz.Journal)) << "更多查询 › 本周";
    const QDate today = QDate::currentDate();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so adding 1 - n lands on Monday: on a
    // Wednesday it is 1 - 3, two days back.
    EXPECT_EQ(hycz.Journal->DateFrom(), today.addDays(1 - today.dayOfWeek()));
    // Choosing the period also runs the query, and it finds the single top-up made from the menu
    // above.
    ASSERT_EQ(hycz.Journal->Query.RecordCount(), 1);
    {
        ModalScript preview;
        QString title;
        preview.on(QStringLiteral("PrintPreview"), [&title](QWidget* d) {
            title = d->windowTitle();
            static_cast<QDialog*>(d)->reject();
        });
        click(hycz.Journal, "ToolButton10");
        // The list's print carries the window's title, but this one carries the journal's own.
        EXPECT_EQ(title, QStringLiteral("会员储值记录"));
    }
    // The key goes to whatever has the focus, so Esc must close the window from inside its journal
    // page too.
    keyToFocus(Qt::Key_Escape, &hycz);
    EXPECT_FALSE(hycz.isVisible());

    TF_member_hyjf hyjf;
    show(hyjf);
    EXPECT_EQ(hyjf.PageControl1->tabText(0), QStringLiteral("积分管理"));
    EXPECT_EQ(hyjf.PageControl1->tabText(1), QStringLiteral("会员积分查询"));
    QStringList captionsOnly;
    // The hints are cut off at the bar, so this check is about the captions and their order only.
    for (const QString& t : tools(hyjf.Members, {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5"}))
        captionsOnly << t.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(captionsOnly, (QStringList{"导出", "打印", "退出", "积分增加", "积分减少"}));
    EXPECT_EQ(titles(hyjf.Members->Grid), columns);
    click(hyjf.Members, "BitBtn1");
    EXPECT_EQ(captions(openContextMenu(hyjf.Members->Grid->View(), QPoint(5, 5))),
              (QStringList{"设置显示列", "积分增加", "积分减少", "导出", "打印"}));
    {
        ModalScript script;
        // Two different dialogs are expected, one for adding and one for taking off points.
        // Queuing them in this order shows that each entry opens its own.
        script.on(QStringLiteral("F_Integral_Add"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        script.on(QStringLiteral("F_Integral_Dec"), [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        openContextMenu(hyjf.Members->Grid->View(), QPoint(5, 5), QStringLiteral("积分增加"));
        openContextMenu(hyjf.Members->Grid->View(), QPoint(5, 5), QStringLiteral("积分减少"));
        EXPECT_EQ(script.pending(), 0);
    }
    hyjf.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(hyjf.Journal->windowTitle(), QStringLiteral("会员积分记录"));
    ASSERT_TRUE(thisWeek(hyjf.Journal));
    // In this docked window the week starts on Monday for points as well, while the points journal
    // of the member window goes six days back.
    EXPECT_EQ(hyjf.Journal->DateFrom(), today.addDays(1 - today.dayOfWeek()));
    // The button sits on the member list's bar, yet it has to close the whole window, even with
    // the journal page in front.
    click(hyjf.Members, "ToolButton3"); // 退出
    EXPECT_FALSE(hyjf.isVisible());
}

// The member types window: its bar and hints (keys that do nothing but Esc), 添加 with the type
// listed at once, a double click modifying, 删除's question, 退出.
TEST_F(MemberPagesTest, TheMemberTypesWindowByItsButtons)
{
    TF_member_hylx w;
    show(w);
    QStringList bar;
    for (const char* n : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"}) {
        auto* b = w.findChild<QAbstractButton*>(QLatin1String(n));
        // Stops the test at the missing button, since b is used on the next line.
        ASSERT_NE(b, nullptr) << n;
        bar << b->text() + QLatin1Char('|') + b->toolTip();
    }
    EXPECT_EQ(bar, (QStringList{"添加|快捷键是：F2", "修改|快捷键是：F3", "删除|快捷键是：F4", "退出|快捷键是：Esc"}));
    QStringList titles;
    for (int c = 0; c < w.TypeGrid->Model()->columnCount(); ++c)
        titles << w.TypeGrid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"会员类型名称", "折扣率", "多少元积一分", "升级区间"}));
    // The two types that the fixture inserts, listed on opening without a query.
    EXPECT_EQ(w.TypeGrid->RowCount(), 2);
    {
        ModalScript none; // F2, F3, F4 and F5 open nothing
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5})
            QTest::keyClick(w.TypeGrid->View(), k);
    }
    {
        ModalScript script;
        script.on(QStringLiteral("F_M_TypeBasic"), [](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("添加会员类型"));
            // Only the name is typed; the other boxes keep their defaults, and those must be good
            // enough to save.
            type(d, "Edit1", QStringLiteral("钻石会员"));
            click(d, "Button1"); // 保存
        });
        click(&w, "ToolButton1");
        EXPECT_EQ(script.pending(), 0);
    }
    // Two seeded types and the new one make three, without any refresh asked for by the test.
    EXPECT_EQ(w.TypeGrid->RowCount(), 3);
    {
        ModalScript script;
        QString shown;
        script.on(QStringLiteral("F_M_TypeBasic"), [&shown](QWidget* d) {
            shown = d->windowTitle() + QLatin1Char('|') + child<QLineEdit>(d, "Edit1")->text();
            static_cast<QDialog*>(d)->reject();
        });
        QTableView* view = w.TypeGrid->View();
        // visualRect gives viewport coordinates, so the mouse events below are sent to the
        // viewport and not to the view.
        const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
        // A real double click is preceded by a single one, which makes the row current; the double
        // click then acts on that row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(script.pending(), 0);
        // Compared with the cell on the screen, not with a fixed name, so the test holds whatever
        // order the types are listed in.
        EXPECT_EQ(shown, QStringLiteral("修改会员类型|") + w.TypeGrid->CellText(1, 0));
    }
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        click(&w, "ToolButton3");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要删除该会员类型?")});
        // Answering No must leave the row in place, so the count is still three.
        EXPECT_EQ(w.TypeGrid->RowCount(), 3);
    }
    click(&w, "ToolButton4");
    EXPECT_FALSE(w.isVisible());
}

// The member tracking window by its controls: its bar (only Esc acts: F2 and F3 do nothing), the
// choice switching the words and the value box without a query, the columns, the grid menu, the
// phones of the listed members handed to the SMS screen (none for an empty list).
TEST_F(MemberPagesTest, TheTrackingWindowsChoiceBoxesMenuSmsAndKeys)
{
    // Neither member has bought anything, so both come up under the first choice. One has a phone
    // and the other an empty one, which tests what is handed to the SMS screen.
    exec("insert into Member(M_ID,M_Name,End_Rq,End_Data,M_Money,M_State,M_Tel) values"
         "('A1','甲',null,'',10,0,'13900000001'),('A2','乙',null,'',0,0,'')");
    Nav::WindowRegistry::Instance().Clear();
    Nav::RegisterMembersWindows(); // the SMS screen the phones go to
    TF_hygztj w;
    show(w);
    QStringList bar;
    for (const char* n : {"SpeedButton10", "SpeedButton12", "SpeedButton7"})
        bar << child<QAbstractButton>(&w, n)->text();
    EXPECT_EQ(bar, (QStringList{"导出", "打印", "退出"}));
    QStringList labels;
    // Only labels that are not hidden count, because the words around the value box change with
    // the choice.
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->isVisibleTo(&w)) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("查询条件："))) << labels.join('|').toStdString();
    QStringList choices;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        choices << w.ComboBox1->itemText(i);
    EXPECT_EQ(choices, (QStringList{"会员消费跟踪", "会员到期跟踪", "储值卡余额跟踪"}));
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    // The window opens on choice 0, so the rows run 1, 2, 0: each step is then a real change of
    // the index. In reverse the first step would change nothing and would prove nothing.
    const struct {
        int choice;
        const char* before;
        const char* after;
        bool days;
    } words[] = {{1, "还有", "天到期的会员", true}, {2, "卡内余额少于", "元的会员", false}, {0, "超过", "天没来消费的会员", true}};
    // The opening words are checked before the loop, as they must be right without a change of
    // choice.
    EXPECT_EQ(child<QLabel>(&w, "Label2")->text(), QStringLiteral("超过"));
    for (const auto& c : words) {
        w.ComboBox1->setCurrentIndex(c.choice);
        EXPECT_EQ(child<QLabel>(&w, "Label2")->text(), QString::fromUtf8(c.before));
        EXPECT_EQ(child<QLabel>(&w, "Label3")->text(), QString::fromUtf8(c.after));
        // Days and amount have a box each, and exactly one of the two shows at a time.
        EXPECT_EQ(w.Edit1->isVisibleTo(&w), c.days);
        EXPECT_EQ(w.Edit2->isVisibleTo(&w), !c.days);
    }
    EXPECT_FALSE(w.HasRun()) << "a choice does not query";
    QStringList titles;
    for (int c = 0; c < w.Grid->Model()->columnCount(); ++c)
        titles << w.Grid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"会员编号", "会员姓名", "最后消费日期", "会员类型", "会员积分", "卡内金额", "累计消费", "会员状态",
                                   "加入日期", "性别", "会员生日", "到期日期", "联系电话", "证件号码", "联系地址", "备注"}));
    {
        ModalScript none; // the empty list hands nothing on; F2 and F3 do nothing here
        // Clicked before any query, so there are no listed members and no phones; the SMS screen
        // must not open.
        click(&w, "BitBtn2");
        QTest::keyClick(w.Grid->View(), Qt::Key_F2);
        QTest::keyClick(w.Grid->View(), Qt::Key_F3);
    }
    // The value box is left as it opened; members without a purchase date are listed under it.
    click(&w, "BitBtn1");
    EXPECT_EQ(ids(w.Query), (QStringList{"A1", "A2"}));
    EXPECT_EQ(captions(openContextMenu(w.Grid->View(), QPoint(5, 5))), (QStringList{"设置显示列", "", "导    出", "打    印"}));
    QString handed;
    {
        ModalScript script;
        script.on(QStringLiteral("F_SMS"), [&handed](QWidget* sms) {
            // The text is read while the SMS screen is open, before it is rejected. The script is
            // set up before the click for the same reason as with other modal windows.
            handed = sms->findChild<QPlainTextEdit*>(QStringLiteral("Memo5"))->toPlainText();
            static_cast<QDialog*>(sms)->reject();
        });
        click(&w, "BitBtn2");
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(handed, QStringLiteral("13900000001")) << "the empty phone is left out";
    keyToFocus(Qt::Key_Escape, &w);
    EXPECT_FALSE(w.isVisible());
    Nav::WindowRegistry::Instance().Clear();
}

// The member spending window by its controls: bar with its keys, the status line, its boxes and
// their hints, Enter in either box querying, the two pages with their menus, the lines' first two
// columns kept in place, F2 export and F3 print under each page's title, Esc.
TEST_F(MemberPagesTest, TheSpendingWindowsBoxesPagesKeysAndMenus)
{
    exec("insert into PartBasic(P_ID,P_Name,P_NameShort) values('G1','阿莫西林','AMXL'),('G2','口罩','KZ')");
    const QString at = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    // Two sales by different members and of different goods, so the member box and the goods box
    // can each single out one row.
    exec(QStringLiteral("insert into StockChange(id,Zt,P_ID,W_Name,Dj,dzl,Sl,Cb,DW_ID,DW_Name,Date_Time) values"
                        "('LS1',4,'G1','主仓',10,1,2,6,'00001','张三','%1'),"
                        "('LS2',4,'G2','主仓',5,1,1,3,'00002','李四','%1')")
             .arg(at));
    TF_MemberXF w;
    show(w);
    QStringList bar;
    for (const char* n : {"SpeedButton10", "SpeedButton12", "SpeedButton7"}) {
        auto* b = child<QAbstractButton>(&w, n);
        bar << b->text() + QLatin1Char('|') + b->toolTip();
    }
    EXPECT_EQ(bar, (QStringList{"导出|快捷键是：F2", "打印|快捷键是：F3", "退出|快捷键是：Esc"}));
    EXPECT_EQ(w.StatusText(), QStringLiteral("  F2-导出 F3-打印 Esc-退出"));
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"统计日期：", "会员编号：", "商品编码："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    // The member box is found by its object name, while the goods box is reached through the
    // window's own Edit2.
    auto* member = child<QLineEdit>(&w, "AdvEdit1");
    EXPECT_EQ(member->toolTip(), QStringLiteral("可以输入会员编号、姓名查询"));
    EXPECT_EQ(w.Edit2->toolTip(), QStringLiteral("可以输入商品编码、名称查询"));
    auto* pages = child<QTabWidget>(&w, "PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("会员消费明细"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("会员消费汇总"));
    EXPECT_EQ(w.CurrentPage(), 0);
    // The first two columns stay put when the grid is scrolled sideways.
    EXPECT_EQ(w.Page(0).grid->FrozenColumns(), 2);

    // Part of a name is enough: this matches one of the two members, and Enter must rerun both
    // pages, so each is left with one row.
    yytest::typeText(member, QStringLiteral("李"));
    QTest::keyClick(member, Qt::Key_Return);
    EXPECT_EQ(w.Page(0).query->RecordCount(), 1);
    EXPECT_EQ(w.Page(1).query->RecordCount(), 1);
    // The member box is emptied first so that the goods filter is tested alone. The lower-case
    // text matches the short name KZ and narrows the lines to one, while the totals keep both
    // members.
    member->clear();
    yytest::typeText(w.Edit2, QStringLiteral("kz"));
    QTest::keyClick(w.Edit2, Qt::Key_Return);
    EXPECT_EQ(w.Page(0).query->RecordCount(), 1);
    EXPECT_EQ(w.Page(1).query->RecordCount(), 2) << "the goods box leaves the totals";
    for (int page : {0, 1}) {
        // The page has to be in front before its grid can be asked for a menu.
        w.ShowPage(page);
        EXPECT_EQ(captions(openContextMenu(w.Page(page).grid->View(), QPoint(5, 5))),
                  (QStringList{"设置显示列", "", "导    出", "打    印"}))
            << page;
    }

    // The export goes to a directory that is removed at the end of the test.
    QTemporaryDir dir;
    // Page 1 is put in front because F2 exports the page being shown.
    w.ShowPage(1);
    {
        ModalScript modals;
        // A file dialog and then a message box appear during the one key press below, so both
        // answers are queued before it.
        modals.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(dir.filePath(QStringLiteral("会员")));
            // QFileDialog declares accept as protected, while it is public in QDialog; the cast
            // reaches the same virtual function through the base class.
            static_cast<QDialog*>(dialog)->accept();
        });
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        press(&w, Qt::Key_F2);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
    }
    // The name was chosen without an extension, so the window has to add one; the pattern allows
    // both xls and xlsx.
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("会员.xls*")}, QDir::Files).isEmpty());
    for (int page : {0, 1}) {
        w.ShowPage(page);
        ModalScript modals;
        QString title;
        modals.on(QStringLiteral("PrintPreview"), [&](QWidget* d) {
            title = d->windowTitle();
            // Esc is sent as a key, so the preview must close by its own key handling, or F3 would
            // not return.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        press(&w, Qt::Key_F3);
        // Both pages are printed in turn, which shows that F3 follows the page in front and takes
        // its title from there.
        EXPECT_EQ(title, page == 0 ? QStringLiteral("会员消费明细") : QStringLiteral("会员消费汇总"));
    }
    press(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The member type editor by every control: captions, the defaults, the hint, Enter from the name
// through the figures to 保存, each refusal with its text, title and focus (0 and 1 accepted),
// Esc and 退出 storing nothing; on the types page a double click modifies and No keeps a type.
TEST_F(MemberPagesTest, TheTypeEditorByEveryControlAndTheTypesPageDoubleClick)
{
    {
        TF_M_TypeBasic d;
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("添加会员类型"));
        QStringList labels;
        for (QLabel* l : d.findChildren<QLabel*>())
            labels << l->text();
        for (const char* c : {"类型名称：", "折 扣 率：", "升级区间：", "至", "元", "该类型会员消费", "元积一分"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(c))) << c;
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [](const QString& t) { return t.contains(QStringLiteral("该会员根据消费金额自动升级")); }));
        EXPECT_EQ(child<QAbstractButton>(&d, "Button1")->text(), QStringLiteral("保存"));
        EXPECT_EQ(child<QAbstractButton>(&d, "Button2")->text(), QStringLiteral("退出"));
        EXPECT_EQ(child<QLineEdit>(&d, "Edit2")->text(), QStringLiteral("1.00"));
        // The dialog must open ready for typing the name; the walk below starts from that focus.
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(&d, "Edit1"));

        // Enter walks name -> discount -> first bound -> second bound -> yuan per point -> 保存.
        const char* walk[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
        // The focus is checked before each Enter, so a wrong step is reported at the box where it
        // happened. The fifth Enter only moves on to the button and does not save yet, as the
        // dialog is still used below.
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>(&d, walk[i])) << walk[i];
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(QApplication::focusWidget(), child<QAbstractButton>(&d, "Button1"));

        struct Refusal {
            const char* name;
            const char* rate;
            const char* first;
            const char* second;
            const char* text; // null: accepted
            const char* focus;
        };
        // The rates 1.01 and -0.01 lie just outside the two ends of the range, and the last row
        // has its bounds the wrong way round, 5000 to 1000. Each row breaks one rule, so the box
        // that gets the focus tells which check refused it.
        const Refusal cases[] = {
            {"  ", "1", "0", "0", "会员类型不能为空！", "Edit1"},
            {"银卡", "1.01", "0", "0", "折扣率应该大于0小于1，请重新输入！", "Edit2"},
            {"银卡", "-0.01", "0", "0", "折扣率应该大于0小于1，请重新输入！", "Edit2"},
            {"银卡", "1", "5000", "1000", "", "Edit3"},
        };
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.rate + std::string(" ") + c.first);
            // The dialog stays open between the rows, so every box a row names is written again;
            // otherwise a value from the row before could cause the refusal.
            type(&d, "Edit1", QString::fromUtf8(c.name));
            type(&d, "Edit2", QString::fromLatin1(c.rate));
            type(&d, "Edit3", QString::fromLatin1(c.first));
            type(&d, "Edit4", QString::fromLatin1(c.second));
            MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            click(&d, "Button1");
            ASSERT_EQ(boxes.shown().size(), 1);
            // An empty text means that the wording is not compared. The box, its title and the
            // focus are still checked for that row.
            if (*c.text) {
                EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.text));
            }
            EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
            EXPECT_EQ(d.focusWidget(), child<QLineEdit>(&d, c.focus));
            EXPECT_TRUE(d.isVisible());
        }
        // Still the two seeded types: none of the refusals stored anything.
        EXPECT_EQ(count("select count(*) from Member_Type"), 2);
        // The boxes are made valid again, so it is Esc, and not one more refusal, that keeps the
        // type from being stored.
        type(&d, "Edit2", QStringLiteral("1"));
        type(&d, "Edit3", QStringLiteral("0"));
        type(&d, "Edit4", QStringLiteral("0"));
        yytest::press(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        TF_M_TypeBasic d;
        d.show();
        type(&d, "Edit1", QStringLiteral("银卡"));
        click(&d, "Button2"); // 退出
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(count("select count(*) from Member_Type"), 2);
    {
        TF_M_TypeBasic d;
        d.show();
        type(&d, "Edit1", QStringLiteral("银卡"));
        type(&d, "Edit2", QStringLiteral("1"));
        // 1 is the upper end of the permitted rates, next to the refused 1.01.
        click(&d, "Button1"); // a rate of 1 is full price
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The bounds were left at their defaults, and such a type is stored with the same word that
    // the seeded types carry for no upgrade range.
    EXPECT_EQ(text("select sjbz from Member_Type where M_T_Name = '银卡'"), QStringLiteral("无"));

    // The types page: the bound columns hidden; a double click modifies; No keeps the type.
    TF_Member w;
    show(w);
    w.PageControl1->setCurrentIndex(3);
    QStringList shown;
    // The bound columns are in the model but hidden, so they are skipped here.
    for (int c = 0; c < w.TypeGrid->Model()->columnCount(); ++c)
        if (!w.TypeGrid->View()->isColumnHidden(c)) shown << w.TypeGrid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{"会员类型名称", "折扣率", "多少元积一分", "升级区间"}));
    QTableView* view = w.TypeGrid->View();
    const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
    // Set up before the mouse events, because the editor opens modally out of the double click.
    ModalScript script;
    QString opened;
    script.on(QStringLiteral("F_M_TypeBasic"), [&opened](QWidget* d) {
        // The title tells modifying from adding, and the name shows that the editor was filled
        // from the row under the mouse.
        opened = d->windowTitle() + QLatin1Char('|') + child<QLineEdit>(d, "Edit1")->text();
        static_cast<QDialog*>(d)->reject();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(opened, QStringLiteral("修改会员类型|") + w.TypeGrid->CellText(1, 0));
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::No);
    click(&w, "Button7");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统提示"));
    // With No as the default button, a stray Enter on the question keeps the type.
    EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
    // The two seeded types and the one saved above are all still there.
    EXPECT_EQ(count("select count(*) from Member_Type"), 3);
}

// The top-up dialog by its other controls: captions, the print box and the account kept at once,
// "打印设置" opening the printer settings, the Enter walk to 确定, no account refused with the focus
// on it, Esc and 退出 storing nothing. The rule dialog: captions, the hint, the empty name refused,
// Enter from the name to the bonus saving, Esc. The rules panel: its columns, a double click
// modifying, the deletion's question.
TEST_F(MemberPagesTest, TheTopUpAndRuleDialogsByTheirOtherControls)
{
    saveOk(Member(QStringLiteral("00001")));
    const QString ini = AppHome::FilePath(QStringLiteral("SysSetup.ini"));
    // Returns the label that stands beside a field. A field put straight into a form is found by
    // getWidgetPosition, which gives row -1 when it is not there. A field that shares its row with
    // others sits in a nested layout, so the rows are then searched for a layout that holds it. An
    // empty string means that no form on the dialog has the field.
    const auto caption = [](QWidget* d, QWidget* field) {
        for (QFormLayout* form : d->findChildren<QFormLayout*>()) {
            int row = -1;
            QFormLayout::ItemRole role;
            form->getWidgetPosition(field, &row, &role);
            if (row < 0)
                for (int r = 0; r < form->rowCount(); ++r)
                    if (auto* item = form->itemAt(r, QFormLayout::FieldRole); item && item->layout() && item->layout()->indexOf(field) >= 0)
                        row = r;
            if (row >= 0)
                if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())) return label->text();
        }
        return QString();
    };
    Nav::WindowRegistry::Instance().Clear();
    // The link opens the printer settings through the registry, so a bare dialog under that class
    // name is enough here. The object name is what the script below recognises it by.
    Nav::RegisterWindow(
        QStringLiteral("TF_Print_Setup"),
        [](QWidget* p) {
            auto* d = new QDialog(p);
            d->setObjectName(QStringLiteral("F_Print_Setup"));
            return d;
        },
        false);
    {
        TF_M_Money d;
        // The balance is handed in by the caller, and 5 must show up as 5.00 in the label checked
        // below.
        d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), Currency::FromInt(5), QString());
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("会员交费"));
        EXPECT_EQ(caption(&d, d.Edit1), QStringLiteral("实收金额："));
        EXPECT_EQ(caption(&d, d.Edit2), QStringLiteral("赠送金额："));
        EXPECT_EQ(caption(&d, d.Edit3), QStringLiteral("实际存入："));
        EXPECT_EQ(caption(&d, d.AdvComboBox1), QStringLiteral("收款账户："));
        EXPECT_EQ(caption(&d, d.Edit4), QStringLiteral("交费备注："));
        EXPECT_EQ(caption(&d, child<QLabel>(&d, "Label4")), QStringLiteral("卡内金额："));
        EXPECT_EQ(child<QLabel>(&d, "Label4")->text(), QStringLiteral("5.00"));
        EXPECT_FALSE(d.Edit3->isEnabled());
        EXPECT_EQ(d.Button1->text(), QStringLiteral("确定(F5)"));
        EXPECT_EQ(d.Button2->text(), QStringLiteral("退出(Esc)"));
        EXPECT_EQ(d.CheckBox1->text(), QStringLiteral("保存后打印小票"));
        EXPECT_FALSE(d.CheckBox1->isChecked());
        // Clicked near the left edge, on the tick itself: a check box reacts on its tick and text
        // only, so the middle of a wide one may miss.
        QTest::mouseClick(d.CheckBox1, Qt::LeftButton, {}, QPoint(5, d.CheckBox1->height() / 2));
        EXPECT_TRUE(IniFile(ini).ReadBool(QStringLiteral("F_M_Money"), QStringLiteral("CheckBox1"), false));
        d.AdvComboBox1->setCurrentIndex(d.AdvComboBox1->findText(QStringLiteral("银行")));
        EXPECT_EQ(IniFile(ini).ReadString(QStringLiteral("F_M_Money"), QStringLiteral("AdvComboBox1"), QString()),
                  QStringLiteral("银行"));
        // 打印设置: the printer settings.
        ModalScript script;
        script.on(QStringLiteral("F_Print_Setup"), [](QWidget* p) { static_cast<QDialog*>(p)->reject(); });
        EXPECT_TRUE(d.Label10->text().contains(QStringLiteral("打印设置")));
        // The signal is emitted directly, so the test need not find the link's place inside the
        // label.
        Q_EMIT d.Label10->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(script.pending(), 0);
        // Enter: amount -> bonus -> account -> remark -> 确定 (the question, answered No).
        QApplication::setActiveWindow(&d);
        d.Edit1->setFocus();
        // Edit3 is missing from the walk because it is disabled, so Enter goes from the bonus
        // straight to the account.
        for (QWidget* next : std::initializer_list<QWidget*>{d.Edit2, d.AdvComboBox1, d.Edit4, d.Button1}) {
            ASSERT_NE(d.focusWidget(), nullptr);
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            EXPECT_EQ(d.focusWidget(), next);
        }
        {
            MsgBoxScript boxes;
            boxes.answer(QMessageBox::No);
            // On the button Enter does start the saving, and the question appears. No leaves the
            // dialog open, which is why Esc is still needed to close it.
            QTest::keyClick(d.Button1, Qt::Key_Return);
            EXPECT_EQ(boxes.shown().size(), 1);
        }
        yytest::press(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        TF_M_Money d;
        d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), Currency(), QString());
        d.show();
        // An amount is typed first, so there is something that leaving could wrongly store.
        type(&d, "Edit1", QStringLiteral("10"));
        click(&d, "Button2"); // 退出
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(count("select count(*) from M_Money"), 0);
    // The accounts are removed before the next dialog is built, so its account box has nothing to
    // choose from.
    exec("delete from Settlement");
    {
        TF_M_Money d;
        d.SetMember(QStringLiteral("00001"), QStringLiteral("张三"), QStringLiteral("普通会员"), Currency(), QString());
        d.show();
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&d, "Button1");
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请先选择收款账户！"));
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
        // Besides the message, the focus must land on the account box and the dialog must stay
        // open for a correction.
        EXPECT_EQ(d.focusWidget(), d.AdvComboBox1);
        EXPECT_TRUE(d.isVisible());
    }
    // Removes the printer settings registration made above before the other windows are tested.
    Nav::WindowRegistry::Instance().Clear();

    // The rule dialog.
    {
        TF_hyczyh r;
        r.show();
        QApplication::setActiveWindow(&r);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("储值优惠"));
        EXPECT_EQ(caption(&r, r.Edit1), QStringLiteral("优惠名称："));
        EXPECT_EQ(caption(&r, r.Edit2), QStringLiteral("储值金额："));
        EXPECT_EQ(caption(&r, r.Edit3), QStringLiteral("赠送金额："));
        QStringList labels;
        for (QLabel* l : r.findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QString& t) { return t.contains(QStringLiteral("自动")); }))
            << "the hint that the bonus is computed at top-up";
        EXPECT_EQ(child<QAbstractButton>(&r, "Button1")->text(), QStringLiteral("保存"));
        EXPECT_EQ(child<QAbstractButton>(&r, "Button2")->text(), QStringLiteral("退出"));
        {
            MsgBoxScript boxes;
            // Nothing has been typed yet, so the empty name is what gets refused.
            boxes.answer(QMessageBox::Ok);
            click(&r, "Button1");
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("优惠名称不能为空！")});
            EXPECT_EQ(boxes.shown().value(0).caption, QStringLiteral("系统信息"));
        }
        type(&r, "Edit1", QStringLiteral("满百"));
        QApplication::setActiveWindow(&r);
        r.Edit1->setFocus();
        QTest::keyClick(r.Edit1, Qt::Key_Return);
        EXPECT_EQ(r.focusWidget(), r.Edit2);
        // The box already holds a value; selecting it makes the typing replace it, where plain
        // typing would add to it.
        r.Edit2->selectAll();
        typeText(r.Edit2, QStringLiteral("100"));
        QTest::keyClick(r.Edit2, Qt::Key_Return);
        EXPECT_EQ(r.focusWidget(), r.Edit3);
        r.Edit3->selectAll();
        typeText(r.Edit3, QStringLiteral("10"));
        // Here Enter in the last box saves at once, unlike in the type editor, where it only moves
        // on to the button.
        QTest::keyClick(r.Edit3, Qt::Key_Return); // saves
        EXPECT_EQ(r.result(), QDialog::Accepted);
    }
    // The remark was not typed: saving composes it from the two amounts, 100 and 10.
    EXPECT_EQ(text("select bz from hyczyh"), QStringLiteral("储值[100]元，赠送[10]元"));
    {
        TF_hyczyh r;
        r.show();
        type(&r, "Edit1", QStringLiteral("不存"));
        yytest::press(&r, Qt::Key_Escape);
        EXPECT_EQ(r.result(), QDialog::Rejected);
    }
    // Only the rule saved by Enter is stored; the name typed before Esc left no row.
    EXPECT_EQ(count("select count(*) from hyczyh"), 1);

    // The rules panel on page 3.
    TF_Member w;
    // Built after the rule was stored, so row 0 of its panel is that rule.
    show(w);
    w.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(w.BonusRules->title(), QStringLiteral("储值优惠设置"));
    QStringList titles;
    for (int c = 0; c < w.BonusRules->Grid->Model()->columnCount(); ++c)
        titles << w.BonusRules->Grid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"优惠名称", "储值金额", "赠送金额", "备注"}));
    QTableView* view = w.BonusRules->Grid->View();
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    ModalScript script;
    QString opened;
    script.on(QStringLiteral("F_hyczyh"), [&opened](QWidget* d) {
        opened = child<QLineEdit>(d, "Edit1")->text() + QLatin1Char('|') + child<QLineEdit>(d, "Edit2")->text();
        static_cast<QDialog*>(d)->reject();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(script.pending(), 0);
    // The amount typed as 100 comes back with two decimals, and the name shows that the dialog was
    // loaded from the row under the mouse.
    EXPECT_EQ(opened, QStringLiteral("满百|100.00"));
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::No);
    click(w.BonusRules, "Button10");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("是否要删除该储值优惠?"));
    EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
    // The answer was No, so the one rule is still stored.
    EXPECT_EQ(count("select count(*) from hyczyh"), 1);
}
