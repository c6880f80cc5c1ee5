// Keys of the main window: Esc, F1-F9 and F12 go to the work window of the active tab whatever
// control has the focus; on the navigation tab Esc asks to exit and F2, F3, F4, F6, F7 run the
// toolbar, as they do on a work tab whose window and focus leave them.

#include "tests/shell/mainwin/MainWinFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

namespace {

// The toolbar's buttons of F2, F3, F4, F6 and F7 write what they did into `log` (the start-up
// reminders timer stopped: only F6 asks for the reminders here).
class Keys : public yytest::MainWinTest {
protected:
    QWidget* hookToolbarButtons(QStringList& log)
    {
        if (auto* t = form->findChild<QTimer*>(QStringLiteral("Timer2"))) t->stop();
        MainWindowHooks::ShowReminders = [&log](QWidget*) { log << QStringLiteral("reminders"); };
        MainWindowHooks::ShiftHandover = [&log](TForm1*) { log << QStringLiteral("shift"); };
        registerKeyWindow(QStringLiteral("F_KC_Stock"), QStringLiteral("库存状况"));
        registerKeyWindow(QStringLiteral("F_yybb"), QStringLiteral("营业报表"));
        auto* setup = new QWidget;
        auto* customers = new QPushButton(QStringLiteral("客户设置"), setup);
        customers->setObjectName(QStringLiteral("AdvShapeButton4"));
        QObject::connect(customers, &QPushButton::clicked, [&log] { log << QStringLiteral("customers"); });
        form->SetNavigationPage(QStringLiteral("F_Setup1"), setup);
        return setup;
    }
};
using yytest::KeyWindow;

const int kRouted[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5,
                       Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F12};

TEST_F(Keys, OnAWorkTabTheRoutedKeysReachOnlyTheWorkWindowWhereverTheFocusIs)
{
    int reminders = 0, shifts = 0;
    MainWindowHooks::ShowReminders = [&](QWidget*) { ++reminders; };
    MainWindowHooks::ShiftHandover = [&](TForm1*) { ++shifts; };
    registerKeyWindow(QStringLiteral("F_KC_Stock"), QStringLiteral("库存状况"));
    registerKeyWindow(QStringLiteral("F_yybb"), QStringLiteral("营业报表"));
    registerKeyWindow(QStringLiteral("F_A"), QStringLiteral("A"));
    form->UpdateToolbar();
    KeyWindow* a = open(QStringLiteral("F_A"));
    ASSERT_NE(a, nullptr);

    const QList<QWidget*> targets = {a->edit, a->grid->View(), tabs()->tabBar(),
                                     static_cast<QWidget*>(form->AdvShapeButton16)};
    for (QWidget* target : targets) {
        for (int key : kRouted) {
            a->keys.clear();
            a->senders.clear();
            QTest::keyClick(target, Qt::Key(key), Qt::ShiftModifier);
            EXPECT_EQ(a->keys, QList<int>{key}) << target->objectName().toStdString() << " key " << key;
            EXPECT_EQ(a->senders.value(0), target);
        }
        for (int key : {Qt::Key_F10, Qt::Key_F11, Qt::Key_A, Qt::Key_Return}) {
            a->keys.clear();
            QTest::keyClick(target, Qt::Key(key));
            EXPECT_TRUE(a->keys.isEmpty()) << "key " << key;
        }
    }
    // The toolbar's keys did nothing of their own.
    EXPECT_EQ(reminders, 0);
    EXPECT_EQ(shifts, 0);
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_TRUE(made.value(QStringLiteral("F_KC_Stock")) == 0 && made.value(QStringLiteral("F_yybb")) == 0);

    // Esc reaches only the work window (which closes); no exit question.
    QTest::keyClick(a->grid->View(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs()->count(), 1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Keys, AWorkWindowWithoutAKeyHandlerStaysOpenOnTheKeys)
{
    DockRequest r;
    r.formName = QStringLiteral("F_Plain");
    auto* edit = new QLineEdit;
    r.create = [edit] {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->addWidget(edit);
        return w;
    };
    ASSERT_NE(form->OpenDockedForm(r), nullptr);
    for (int key : kRouted)
        QTest::keyClick(edit, Qt::Key(key));
    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Keys, OnTheNavigationTabTheToolbarKeysRunTheirButtons)
{
    QStringList log;
    QWidget* setup = hookToolbarButtons(log);
    ASSERT_EQ(form->NavigationPage(QStringLiteral("F_Setup1")), setup);

    const struct {
        int key;
        const char* effect; // what the key did ("" nothing)
    } cases[] = {
        {Qt::Key_F1, ""}, {Qt::Key_F2, "customers"}, {Qt::Key_F3, "F_KC_Stock"}, {Qt::Key_F4, "F_yybb"},
        {Qt::Key_F5, ""}, {Qt::Key_F6, "reminders"}, {Qt::Key_F7, "shift"},      {Qt::Key_F8, ""},
        {Qt::Key_F9, ""}, {Qt::Key_F10, ""},         {Qt::Key_F11, ""},          {Qt::Key_F12, ""},
    };
    for (const auto& c : cases) {
        log.clear();
        ASSERT_EQ(tabs()->currentIndex(), 0);
        QTest::keyClick(tabs()->tabBar(), Qt::Key(c.key));
        QCoreApplication::processEvents();
        if (QWidget* w = form->ActiveForm()) {
            log << w->objectName();
            w->close();
        }
        EXPECT_EQ(log.join(QLatin1Char(',')), QString::fromUtf8(c.effect)) << "key " << c.key;
        EXPECT_EQ(tabs()->count(), 1);
    }
}

// The status bar offers the toolbar's keys on every tab: on a work tab whose window does not use
// a key (as the lot repair list, which has no F7), the key runs its toolbar button; a key the work
// window or the control with the focus uses (a drop-down's F4, a window's own F7) stays theirs.
TEST_F(Keys, OnAWorkTabTheToolbarKeysTheWindowLeavesRunTheirButtons)
{
    QStringList log;
    hookToolbarButtons(log);
    form->UpdateToolbar();

    QLineEdit* edit = nullptr;
    QComboBox* box = nullptr;
    int ownF7 = 0;
    DockRequest plain;
    plain.formName = QStringLiteral("F_Plain");
    plain.create = [&] {
        auto* w = new TDockForm(QStringLiteral("F_Plain"), QStringLiteral("批号及有效期修复"));
        auto* v = new QVBoxLayout(w);
        edit = new QLineEdit(w);
        box = new QComboBox(w);
        box->addItems({QStringLiteral("总仓"), QStringLiteral("门店")});
        v->addWidget(edit);
        v->addWidget(box);
        return w;
    };
    const struct {
        int key;
        const char* effect; // what the key did ("" nothing)
    } cases[] = {
        {Qt::Key_F1, ""}, {Qt::Key_F2, "customers"}, {Qt::Key_F3, "F_KC_Stock"}, {Qt::Key_F4, "F_yybb"},
        {Qt::Key_F5, ""}, {Qt::Key_F6, "reminders"}, {Qt::Key_F7, "shift"},      {Qt::Key_F8, ""},
        {Qt::Key_F9, ""}, {Qt::Key_F10, ""},         {Qt::Key_F11, ""},          {Qt::Key_F12, ""},
    };
    for (const auto& c : cases) {
        ASSERT_NE(form->OpenDockedForm(plain), nullptr);
        QApplication::setActiveWindow(form.get());
        edit->setFocus();
        log.clear();
        QTest::keyClick(edit, Qt::Key(c.key));
        QCoreApplication::processEvents();
        if (QWidget* w = form->ActiveForm(); w && w->objectName() != QLatin1String("F_Plain")) {
            log << w->objectName();
            w->close();
            settle();
        }
        EXPECT_EQ(log.join(QLatin1Char(',')).toStdString(), c.effect) << "key " << c.key;
        EXPECT_EQ(tabs()->count(), 2) << "key " << c.key;
    }

    // F4 in the drop-down opens its list.
    ASSERT_NE(form->OpenDockedForm(plain), nullptr);
    box->setFocus();
    log.clear();
    QTest::keyClick(box, Qt::Key_F4);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
    EXPECT_EQ(form->ActiveForm()->objectName(), QStringLiteral("F_Plain"));

    // A work window with an F7 of its own keeps it.
    DockRequest own;
    own.formName = QStringLiteral("F_Own");
    QLineEdit* ownEdit = nullptr;
    own.create = [&] {
        auto* w = new TDockForm(QStringLiteral("F_Own"), QStringLiteral("导出"));
        auto* v = new QVBoxLayout(w);
        ownEdit = new QLineEdit(w);
        v->addWidget(ownEdit);
        auto* f7 = new QShortcut(QKeySequence(Qt::Key_F7), w);
        QObject::connect(f7, &QShortcut::activated, [&] { ++ownF7; });
        return w;
    };
    ASSERT_NE(form->OpenDockedForm(own), nullptr);
    QApplication::setActiveWindow(form.get());
    ownEdit->setFocus();
    QTest::keyClick(ownEdit, Qt::Key_F7);
    QCoreApplication::processEvents();
    EXPECT_EQ(ownF7, 1);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(form->ActiveForm()->objectName(), QStringLiteral("F_Own"));
}

TEST_F(Keys, EscOnTheNavigationTabAsksWhetherToExit)
{
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::No);
        QTest::keyClick(tabs()->tabBar(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("是否要退出该系统?"));
        EXPECT_EQ(script.shown()[0].icon, QMessageBox::Question);
        EXPECT_TRUE(form->isVisible());
    }
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        QTest::keyClick(tabs()->tabBar(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(script.shown().size(), 1);
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(Keys, EscInACellEditorCancelsTheEditAndLeavesTheWindowOpen)
{
    DockRequest r;
    r.formName = QStringLiteral("F_Edit");
    QTableView* view = nullptr;
    r.create = [&view] {
        auto* w = new KeyWindow(QString(), QStringLiteral("编辑"));
        auto* model = new QStandardItemModel(2, 2, w);
        view = new QTableView(w);
        view->setModel(model);
        w->layout()->addWidget(view);
        return w;
    };
    auto* w = dynamic_cast<KeyWindow*>(form->OpenDockedForm(r));
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(form.get());
    view->setFocus();
    view->edit(view->model()->index(0, 0));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, view);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_TRUE(w->keys.isEmpty());
    // Outside the editor Esc closes the window again.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(tabs()->count(), 1);
}

} // namespace
