// The walks over the open work windows reach every one of them, its tab in front or behind: a switch
// of the account set, the end of the program, a shift change, a restore and the initialisation of
// the set ask each window (an unsaved receipt in a tab behind is asked about, and its No keeps
// everything as it was), and after a switch no window of the old set is left open, none showing its
// stock or holding its sheet.

#include "app/AllWindows.h"
#include "appkit/DocumentWindow.h"
#include "appkit/WindowRegistry.h"
#include "appkit/WorkWindow.h"
#include "appkit/server/TF_Account.h"
#include "core/db/ScriptRunner.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/upgrade/AccountSetSchema.h"
#include "finance/TF_jb.h"
#include "shell/acctsets/AccountSetSwitch.h"
#include "shell/mainwin/MainWindowHooks.h"
#include "shell/mainwin/TForm1.h"
#include "tests/app/ProgramWindow.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/TestCluster.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString ReceiptQuestion = QStringLiteral("有商品正在入库是否确认要退出?");

// A shop of the old set with two warehouses and goods in stock; the program's window with the
// windows an operator has open at the end of a day: the stock query, the business report, the goods
// movements, the sales query and a purchase receipt with a line not yet posted, in a tab behind.
// A registry lists the old set and a new, empty one.
class OpenWorkWindows : public yytest::ProgramWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        exec("insert into WareBasic (id, W_Name) values ('1', '主仓'), ('2', '分仓')");
        UserWareList = {QStringLiteral("主仓"), QStringLiteral("分仓")};
        exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Costing, Kc_SP, P_RetailPrice)"
             " values ('10001', '阿莫西林胶囊', 'AMXL', '盒', '加权平均法', 0, 12.34)");
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('分仓', '10001', 100, 9.87)");
        ASSERT_NO_FATAL_FAILURE(registerSets());
        ASSERT_NO_FATAL_FAILURE(yytest::ShowMainWindow(*form));
        settle();
    }
    void TearDown() override
    {
        AccountSetHooks::EndProgram = {};
        ProgramWindowTest::TearDown();
        for (const QString& name : {m_newSet, m_registry})
            if (!name.isEmpty()) yytest::TestCluster::Instance().DropDatabase(name);
    }

    void registerSets()
    {
        auto& cluster = yytest::TestCluster::Instance();
        const yytest::ClusterInfo& info = cluster.Info();
        m_dm->Server.host = info.host;
        m_dm->Server.port = info.port;
        m_dm->Server.user = info.user;
        m_newSet = cluster.CreateDatabase();
        m_registry = cluster.CreateDatabase();
        m_dm->RegistryDBName = m_registry;
        QString error;
        ASSERT_TRUE(m_dm->ConnectDatabase(m_dm->ADObasicDB, m_registry, &error)) << error.toStdString();
        QStringList errors;
        ASSERT_TRUE(RunScriptMemo(m_dm->ADObasicDB, SchemaFileText(QStringLiteral("registry/DBSet.sql")), &errors))
            << errors.join('\n').toStdString();
        QSqlQuery q(m_dm->ADObasicDB);
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values"
                                             " ('老账套', '2026-01-01', '', ?, 1), ('新账套', '2026-12-18', '', ?, 0)")));
        q.addBindValue(dbName());
        q.addBindValue(m_newSet);
        ASSERT_TRUE(q.exec());
        CurrentDBName = dbName();
        CurrentAccountSetName = QStringLiteral("老账套");
        AccountSetHooks::EndProgram = [](int code) { ADD_FAILURE() << "the program was ended with code " << code; };
    }

    QPointer<QWidget> open(const QString& cls)
    {
        DockRequest r;
        r.formName = Nav::DefaultFormName(cls);
        r.placement = Nav::Placement::Designed;
        QPointer<QWidget> w = form->OpenDockedForm(r);
        settle();
        EXPECT_NE(w, nullptr) << cls.toStdString();
        return w;
    }

    // The day's windows, the receipt with its line in the second tab (behind the others).
    void openTheDaysWindows()
    {
        windows << open(QStringLiteral("TF_KC_Stock"));
        QPointer<QWidget> r = open(QStringLiteral("TF_P_Purchase"));
        receipt = qobject_cast<TDocumentWindow*>(r.data());
        ASSERT_NE(receipt, nullptr);
        windows << r;
        docs::DocLine l;
        l.P_ID = QStringLiteral("10001");
        l.sl = Currency::FromInt(5);
        l.dj = Currency::FromInt(65);
        receipt->Sheet().AddLine(l);
        receipt->OpenLines(-1);
        number = receipt->Sheet().Number();
        for (const char* cls : {"TF_yybb", "TF_KC_MX", "TF_S_XS_TH"})
            windows << open(QLatin1String(cls));
        ASSERT_EQ(form->AdvPageControl1->count(), 6);
        ASSERT_NE(form->ActiveForm(), receipt.data());
        ASSERT_FALSE(receipt->isVisible()) << "the receipt's tab is behind";
        ASSERT_EQ(stagedLines(db()), 1);
    }

    // The lines staged under the receipt's number in the set of that connection.
    int stagedLines(QSqlDatabase on)
    {
        QSqlQuery q(on);
        q.prepare(QStringLiteral("select count(*) from T_Table where id = ?"));
        q.addBindValue(number);
        EXPECT_TRUE(q.exec() && q.next()) << "T_Table";
        return q.value(0).toInt();
    }

    // Every window still there, each in its tab (and the handover's, when it is open).
    void expectAllOpen(int others = 0)
    {
        for (const QPointer<QWidget>& w : windows)
            EXPECT_TRUE(w && w->property("yyDocked").toBool()) << (w ? w->objectName().toStdString() : "a window closed");
        EXPECT_EQ(form->AdvPageControl1->count(), 1 + windows.size() + others);
    }

    // The switch from the status bar's link, the new set chosen.
    void switchToTheNewSet()
    {
        yytest::ModalScript modals(yytest::ModalScript::DialogsOnly);
        modals.then([](QDialog* d) {
            auto* c = qobject_cast<TF_Account*>(d);
            ASSERT_NE(c, nullptr);
            c->StringGrid1->selectRow(1);
            QTest::mouseClick(c->Button1, Qt::LeftButton);
        });
        ASSERT_TRUE(MainWindowHooks::SwitchAccountSet);
        emit form->Label1->linkActivated(QStringLiteral("switch"));
        settle();
    }

    QList<QPointer<QWidget>> windows;
    QPointer<TDocumentWindow> receipt;
    QString number;
    QString m_newSet, m_registry;
};

// The work windows alive, docked or not.
QStringList workWindows()
{
    QStringList out;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<TDockForm*>(w)) out << w->objectName();
    return out;
}

TEST_F(OpenWorkWindows, ASwitchAsksTheSheetBehindAndLeavesNoWindowOfTheOldSet)
{
    ASSERT_NO_FATAL_FAILURE(openTheDaysWindows());
    {
        // The receipt behind is asked about; its No keeps the set, the windows and the line.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        ASSERT_NO_FATAL_FAILURE(switchToTheNewSet());
        EXPECT_EQ(boxes.texts(), QStringList{ReceiptQuestion});
        EXPECT_EQ(boxes.pending(), 0);
    }
    EXPECT_EQ(CurrentDBName, dbName());
    expectAllOpen();
    EXPECT_EQ(form->ActiveForm(), receipt.data()) << "the sheet asked about is in front";
    EXPECT_EQ(stagedLines(db()), 1);

    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        ASSERT_NO_FATAL_FAILURE(switchToTheNewSet());
        EXPECT_EQ(boxes.texts(), QStringList{ReceiptQuestion});
    }
    ASSERT_EQ(CurrentDBName, m_newSet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(form->AdvPageControl1->count(), 1) << "only the navigation tab";
    EXPECT_EQ(workWindows(), QStringList()) << "windows of the old set";
    for (const QPointer<QWidget>& w : windows)
        EXPECT_FALSE(w);
    // The line was dropped in the old set, as its Yes said; the new set never saw it.
    EXPECT_EQ(stagedLines(secondConnection()), 0);
    EXPECT_EQ(stagedLines(db()), 0);
}

TEST_F(OpenWorkWindows, TheEndShiftChangeRestoreAndInitialisationAskTheSheetBehind)
{
    ASSERT_NO_FATAL_FAILURE(openTheDaysWindows());
    // The end of the program: the receipt's No keeps the program open (no exit question).
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        EXPECT_FALSE(form->close());
        EXPECT_EQ(boxes.texts(), QStringList{ReceiptQuestion});
    }
    EXPECT_TRUE(form->isVisible());
    expectAllOpen();

    // The shift change from the handover window: the next operator does not log in.
    QPointer<QWidget> handover = open(QStringLiteral("TF_jb"));
    ASSERT_NE(handover, nullptr);
    int logins = 0;
    const auto oldLogin = TF_jb::ShiftLogin;
    TF_jb::ShiftLogin = [&](QWidget*) {
        ++logins;
        return true;
    };
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        yytest::trigger(*handover, "Button3");
        settle();
        EXPECT_EQ(boxes.texts(), QStringList{ReceiptQuestion});
    }
    EXPECT_EQ(logins, 0);
    expectAllOpen(1);
    EXPECT_EQ(stagedLines(db()), 1);

    // A restore over the open set: nothing is restored while the sheet holds its line.
    {
        std::unique_ptr<QDialog> frame;
        QPointer<QWidget> restore = yytest::ShowRegisteredWindow(*form, QStringLiteral("TF_Restore"), frame);
        ASSERT_NE(restore, nullptr);
        auto* file = restore->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
        ASSERT_NE(file, nullptr);
        file->setText(QStringLiteral("/nonexistent/2026_12_18_9_0.Dat"));
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::No);
        for (QPushButton* b : restore->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("开始恢复")) b->click();
        settle();
        ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.texts()[1], ReceiptQuestion);
        delete restore.data();
    }
    expectAllOpen(1);
    EXPECT_EQ(stagedLines(db()), 1);

    // The initialisation of the open set: nothing is wiped while the sheet holds its line.
    {
        std::unique_ptr<QDialog> frame;
        QPointer<QWidget> init = yytest::ShowRegisteredWindow(*form, QStringLiteral("TF_Set_Initialization"), frame);
        ASSERT_NE(init, nullptr);
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::No);
        yytest::trigger(*init, "Button1");
        settle();
        ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.texts()[1], ReceiptQuestion);
        delete init.data();
    }
    expectAllOpen(1);
    EXPECT_EQ(stagedLines(db()), 1);
    EXPECT_EQ(scalar("select count(*) from PartBasic").toInt(), 1) << "the goods were kept";

    // The shift change with the line dropped: the next operator logs in, and the windows opened
    // under the last operator's rights close.
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        yytest::trigger(*handover, "Button3");
        settle();
        EXPECT_EQ(boxes.texts(), QStringList{ReceiptQuestion});
    }
    TF_jb::ShiftLogin = oldLogin;
    EXPECT_EQ(logins, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(form->AdvPageControl1->count(), 1);
    EXPECT_EQ(workWindows(), QStringList());
    EXPECT_EQ(stagedLines(db()), 0);
}

} // namespace
