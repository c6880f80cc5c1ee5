// Every registered window as an operator meets it at 1280x800: every button, tool button, menu entry
// and action does something, every method that handles an operator's action is reached from a
// control or key, no input box is narrower than what it holds, and no footer or figure of a grid is
// cut. The windows open over a set with long names and large figures; each list is queried once.
// The checks themselves are shown to find a disconnected button, a handler nothing calls, a 50 px
// box and a cut footer made on purpose.

#include "ControlChecks.h"
#include "HandlerReach.h"

#include "app/AllWindows.h"
#include "appkit/WindowRegistry.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "tests/app/ProgramWindow.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// ---- The checks find what they are for

TEST(ControlChecks, FindADisconnectedButtonANarrowBoxAndACutFooter)
{
    QWidget w;
    auto* row = new QHBoxLayout(&w);
    auto* dead = new QPushButton(QStringLiteral("保存"), &w);
    dead->setObjectName(QStringLiteral("Button1"));
    auto* live = new QPushButton(QStringLiteral("退出"), &w);
    QObject::connect(live, &QPushButton::clicked, &w, &QWidget::close);
    auto* withMenu = new QPushButton(QStringLiteral("更多"), &w);
    withMenu->setMenu(new QMenu(withMenu));
    auto* menu = new QMenu(&w);
    QAction* deadEntry = menu->addAction(QStringLiteral("设置显示列"));
    deadEntry->setObjectName(QStringLiteral("N1"));
    menu->addAction(QStringLiteral("导    出"), &w, [] {});
    auto* box = new QComboBox(&w);
    box->setObjectName(QStringLiteral("AdvComboBox1"));
    box->addItems({QStringLiteral("中心药房总仓"), QStringLiteral("总仓")});
    box->setFixedWidth(50);
    auto* edit = new QLineEdit(QStringLiteral("DB20261216001-0001"), &w);
    edit->setObjectName(QStringLiteral("AdvEdit1"));
    edit->setFixedWidth(60);
    auto* grid = new DataGrid(&w);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->AddColumn(QStringLiteral("n"), QStringLiteral("名称"), 100).FooterText(QStringLiteral("记录数："));
    grid->AddColumn(QStringLiteral("je"), QStringLiteral("金额"), 40, ColumnKind::Money).FooterSum();
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("n"), QStringLiteral("je")});
    model.setData(model.index(0, 0), QStringLiteral("甲"));
    model.setData(model.index(0, 1), 1000.0);
    model.setData(model.index(1, 0), QStringLiteral("乙"));
    model.setData(model.index(1, 1), 34.5);
    grid->SetDataModel(&model);
    for (QWidget* c : std::initializer_list<QWidget*>{dead, live, withMenu, box, edit, grid})
        row->addWidget(c);
    w.resize(900, 300);
    w.show();
    QApplication::processEvents();

    EXPECT_EQ(yytest::DeadControls(&w),
              (QStringList{QStringLiteral("button Button1 \"保存\""), QStringLiteral("action N1 \"设置显示列\"")}))
        << yytest::DeadControls(&w).join(u'\n').toStdString();
    const QStringList narrow = yytest::NarrowBoxes(&w);
    ASSERT_EQ(narrow.size(), 2) << narrow.join(u'\n').toStdString();
    EXPECT_TRUE(narrow[0].startsWith(QStringLiteral("drop-down AdvComboBox1"))) << narrow[0].toStdString();
    EXPECT_TRUE(narrow[1].startsWith(QStringLiteral("edit AdvEdit1"))) << narrow[1].toStdString();
    const QStringList cut = yytest::CutFigures(&w);
    EXPECT_TRUE(cut.contains(QStringLiteral("footer DBGridEh1.je \"金额\": \"1034.50\" in 34 px"))) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(cut.contains(QStringLiteral("cell DBGridEh1.je \"金额\" row 0: \"1000.00\" in 34 px"))) << cut.join(u'\n').toStdString();

    // Put right, nothing is found.
    QObject::connect(dead, &QPushButton::clicked, &w, [] {});
    QObject::connect(deadEntry, &QAction::triggered, &w, [] {});
    box->setFixedWidth(yytest::ComboWidthFor(box, box->fontMetrics().horizontalAdvance(QStringLiteral("中心药房总仓"))));
    edit->setFixedWidth(300);
    grid->SetColumnWidth(1, 90);
    QApplication::processEvents();
    EXPECT_EQ(yytest::DeadControls(&w), QStringList());
    EXPECT_EQ(yytest::NarrowBoxes(&w), QStringList());
    EXPECT_EQ(yytest::CutFigures(&w), QStringList());
}

// The program's sources, read once for the handler checks.
const QMap<QString, QString>& ProgramSources()
{
    static const QMap<QString, QString> sources = yytest::HandlerIndex::ReadSources(QStringLiteral(YY_SOURCE_DIR));
    return sources;
}

TEST(ControlChecks, FindAHandlerThatNothingCalls)
{
    // The shift-change window as it stands: its three buttons reach its three handlers.
    QMap<QString, QString> sources = ProgramSources();
    const QString file = QStringLiteral("finance/TF_jb.cpp");
    ASSERT_TRUE(sources.contains(file));
    EXPECT_EQ(yytest::HandlerIndex(sources).Unreached(QStringLiteral("TF_jb")), QStringList());

    // Its "开始交班" button wired to nothing: the handler is found, with where it is declared.
    const QString wired = QStringLiteral("[this] { ShiftClick(); }");
    ASSERT_TRUE(sources[file].contains(wired));
    sources[file].replace(wired, QStringLiteral("[] {}"));
    const QStringList found = yytest::HandlerIndex(sources).Unreached(QStringLiteral("TF_jb"));
    ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("TF_jb::ShiftClick (finance/TF_jb.h:"))) << found[0].toStdString();

    // A call in a comment or a text is no call; a key handler calling it, a member pointer given to
    // a signal, or a derived window calling its base's handler is.
    QMap<QString, QString> other = sources;
    other[file] += QStringLiteral("\n// ShiftClick();\nstatic const char* t = \"ShiftClick()\";\n");
    EXPECT_EQ(yytest::HandlerIndex(other).Unreached(QStringLiteral("TF_jb")), found);
    for (const QString& call : {QStringLiteral("void TF_jb::keyPressEvent(QKeyEvent* e) { if (e) ShiftClick(); }"),
                                QStringLiteral("void TF_jb::Wire() { connect(b, &QPushButton::clicked, this, &TF_jb::ShiftClick); }")}) {
        other = sources;
        other[file] += call;
        EXPECT_EQ(yytest::HandlerIndex(other).Unreached(QStringLiteral("TF_jb")), QStringList()) << call.toStdString();
    }
    other = sources;
    other[QStringLiteral("finance/TF_jb_more.h")] =
        QStringLiteral("class TF_jb_more : public TF_jb { void Wire() { connect(b, &QPushButton::clicked, this, [this] { ShiftClick(); }); } };");
    EXPECT_EQ(yytest::HandlerIndex(other).Unreached(QStringLiteral("TF_jb")), QStringList());
}

// ---- Every registered window

class EveryWindow : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        IniFile(AppHome::FilePath(QLatin1String(AppHome::SysSetupIni)))
            .WriteBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), false);
        ASSERT_NO_FATAL_FAILURE(yytest::LogInToMainWindow(form, *m_dm));
        // Long names and the figures of a busy shop, of today.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓'), ('2', '中心药房总仓')");
        UserWareList = {QStringLiteral("总仓"), QStringLiteral("中心药房总仓")};
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('01', '欧阳小明', 0)");
        exec("update Settlement set S_Money = 1000");
        exec("insert into Settlement (Settlement, S_Money) values ('中国工商银行', 1234567.89)");
        exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Costing, Kc_SP, P_RetailPrice,"
             " Lately_PurchasePrice, P_StockUp, P_StockDown) values"
             " ('10001', '阿莫西林胶囊', 'AMXL', '盒', '0.25g*24粒', '加权平均法', 0, 12.34, 9.87, 10, 0)");
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', '10001', 10350.5, 9.87),"
             " ('中心药房总仓', '10001', 12345.25, 9.87)");
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, T_SL, Cb, Date_Time, DW_Name,"
             " U_Name, T_P_Unit) values ('CK2026121601-0001', 4, '销售出库', '10001', '中心药房总仓', 12.34, 1,"
             " 1035, 1035, 0, 9.87, :v0 || ' 10:00:00', '中心药房总仓', 'admin', '盒')",
             {today});
        exec("insert into PJ_CK (id, dj_zt, C_Name, YS_je, SS_je, YH_je, yfk_je, SS, FK_xj, Date_Time, U_Name,"
             " Settlement) values ('CK2026121601-0001', 1, '中心药房总仓', 12771.90, 12771.90, 0, 0, 12771.90,"
             " 12771.90, :v0 || ' 10:00:00', 'admin', '现金')",
             {today});
        ASSERT_NO_FATAL_FAILURE(yytest::ShowMainWindow(*form));
        settle();
    }
    void TearDown() override
    {
        form.reset();
        QApplication::processEvents();
        SessionTest::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    static const yytest::HandlerIndex& index()
    {
        static const yytest::HandlerIndex i(ProgramSources());
        return i;
    }
    std::unique_ptr<TForm1> form;
};

TEST_F(EveryWindow, EveryControlActsAndNothingIsCutAt1280x800)
{
    form->resize(1280, 800);
    settle();
    QStringList findings;
    int windows = 0;
    for (const QString& cls : Nav::WindowRegistry::Instance().ClassNames()) {
        const Nav::RegisteredWindow* reg = Nav::WindowRegistry::Instance().Find(cls);
        if (!reg || !reg->factory) continue;
        // Whatever a window asks or opens while it is made or queried is answered and closed.
        yytest::MsgBoxScript boxes;
        for (int i = 0; i < 20; ++i)
            boxes.answer(QMessageBox::Ok);
        yytest::ModalScript modals(yytest::ModalScript::CloseAll);
        QPointer<QWidget> w;
        std::unique_ptr<QDialog> frames;
        if (reg->docked) {
            DockRequest r;
            r.formName = Nav::DefaultFormName(cls);
            r.placement = Nav::Placement::Designed;
            w = form->OpenDockedForm(r);
        } else {
            // Shown as the navigation shows it (a work window in a dialog of its own, at the size
            // it asks for), without a modal loop.
            w = reg->factory(form.get());
            if (w && !qobject_cast<QDialog*>(w.data())) {
                auto* frame = new QDialog(form.get());
                auto* layout = new QVBoxLayout(frame);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(w);
                frames.reset(frame);
            }
            if (w) {
                w->window()->setWindowModality(Qt::NonModal);
                w->window()->show();
            }
        }
        if (!w) continue;
        ++windows;
        settle();
        if (!w) continue;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("查询") && b->isVisible() && b->isEnabled()) {
                b->click();
                break;
            }
        settle();
        if (!w) continue;
        const auto note = [&](const QStringList& found) {
            for (const QString& f : found)
                findings << cls + QStringLiteral(": ") + f;
        };
        note(yytest::DeadControls(w));
        note(yytest::NarrowBoxes(w));
        note(yytest::CutFigures(w));
        // The handler check reads the window's class from the sources.
        if (!index().Knows(yytest::ClassOf(w)))
            findings << cls + QStringLiteral(": its class ") + yytest::ClassOf(w) + QStringLiteral(" is not found in the sources");
        if (w) {
            if (reg->docked)
                w->close();
            else if (!frames)
                delete w.data();
        }
        frames.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(windows, 100);
    // Every handler of the windows, their parts and the dialogs they open is reached.
    for (const QString& c : index().WithHandlers())
        findings << index().Unreached(c);
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

} // namespace
