// A switch of the account set asks the open work windows first: one holding unsaved work refuses,
// and the set, the operator's one-login mark and the window stay as they were.

#include "AcctFixture.h"

#include "appkit/WorkWindow.h"
#include "appkit/server/TF_Account.h"
#include "core/dm/Globals.h"
#include "shell/acctsets/AccountSetSwitch.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace acctsettest {
namespace {

// A document being typed: it refuses to close while it holds a line not yet posted.
class TypingWindow : public TDockForm {
public:
    TypingWindow() : TDockForm(QStringLiteral("F_Typing"), QStringLiteral("销售单"))
    {
        line = new QLineEdit(this);
        line->setObjectName(QStringLiteral("LineEdit"));
        (new QVBoxLayout(this))->addWidget(line);
    }
    QLineEdit* line;
    int asked = 0;

protected:
    bool FormCloseQuery() override
    {
        ++asked;
        return line->text().isEmpty();
    }
};

using UnsavedWork = AcctTest;

TEST_F(UnsavedWork, ARefusingWindowKeepsTheSetTheMarkAndItself)
{
    const QString b = createSet("乙");
    loginAs("admin");
    const QString pid = scalar("select pg_backend_pid()").toString();
    const QStringList marks = markHolders("admin");
    ASSERT_EQ(marks, QStringList{dbName() + ":" + pid});

    QPointer<TypingWindow> w = new TypingWindow;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::keyClicks(w->line, "6901234 x2");

    auto chooseSecondSet = [](QDialog* d) {
        auto* c = qobject_cast<TF_Account*>(d);
        ASSERT_TRUE(c);
        c->StringGrid1->selectRow(1);
        QTest::mouseClick(c->Button1, Qt::LeftButton);
    };
    {
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then(chooseSecondSet);
        EXPECT_FALSE(RunAccountSetSwitch());
        EXPECT_EQ(modals.pending(), 0);
    }
    EXPECT_EQ(w->asked, 1);
    EXPECT_EQ(CurrentDBName, dbName());
    EXPECT_EQ(CurrentAccountSetName, QStringLiteral("账套甲"));
    EXPECT_EQ(scalar("select current_database()").toString(), dbName());
    EXPECT_EQ(scalar("select pg_backend_pid()").toString(), pid);
    EXPECT_EQ(settledMarkHolders("admin", 1), marks);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->line->text(), QStringLiteral("6901234 x2"));

    // The work put away: the switch goes through and the old set's window closes.
    w->line->clear();
    {
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then(chooseSecondSet);
        EXPECT_TRUE(RunAccountSetSwitch());
    }
    EXPECT_EQ(CurrentDBName, b);
    EXPECT_EQ(scalar("select current_database()").toString(), b);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

} // namespace
} // namespace acctsettest
