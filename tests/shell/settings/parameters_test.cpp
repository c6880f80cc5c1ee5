// System parameters: every switch written, read back and applied at once; the amount, the
// counter rounding and the decimals; what a failed save leaves; the start-up read.

#include "SettingsTest.h"

#include "core/dm/Globals.h"
#include "shell/settings/SysSetupStore.h"
#include "shell/settings/TF_Set_Parameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using settingstest::SettingsTest;

// Fixture for tests that drive the parameter dialog through its widgets and compare three places:
// the single Sys_Setup row, the program-wide copies and a freshly built dialog. Tests put the row
// in a known state first, then build the dialog, click, save and compare. The copies are globals,
// so a test that checks one sets it or reloads it beforehand.
class Parameters : public SettingsTest {
protected:
    // Saves the open dialog with the save button and answers "保存成功！".
    void save(TF_Set_Parameter& dialog)
    {
        // The script has to exist with its answer queued before the click, because the box is
        // raised and answered inside click().
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        dialog.findChild<QPushButton*>("Button1")->click();
        // A failed ASSERT here returns only from save(), so the calling test runs on and reports
        // its own checks as well.
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功！")});
        EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("系统信息"));
        EXPECT_EQ(boxes.shown().first().icon, QMessageBox::Information);
    }
    QVariant column(const char* name)
    {
        // A column name cannot be a bound parameter, so it is spliced into the SQL text; callers
        // pass fixed names only.
        return scalar(QStringLiteral("select %1 from Sys_Setup").arg(QLatin1String(name)));
    }
};

// Ties a check box to the column it is stored in and to the global it drives. The copy is a
// function, so it reads the global at the moment of the check, before or after the save.
struct SwitchCase {
    const char* checkBox;
    const char* column;
    std::function<int()> copy; // the program-wide value as 0/1; null: counter program only
};

// SPid is the one switch whose copy is not a plain flag: stored 1 means AutoGoodsCode 5 and stored
// 0 means 0. Its lambda returns -1 for anything else, which matches neither expected value and so
// fails the test.
const SwitchCase kSwitches[] = {
    {"CheckBox2", "P_MinimumPrice_TS", [] { return int(WarnBelowMinimumPrice); }},
    {"CheckBox3", "Fkc", [] { return int(AllowNegativeStock); }},
    {"CheckBox4", "CK_TS", [] { return int(WarnStockShortage); }},
    {"CheckBox5", "SelectMH", nullptr},
    {"CheckBox6", "SPid", [] { return AutoGoodsCode == 5   ? 1
                                      : AutoGoodsCode == 0 ? 0
                                                           : -1; }},
    {"CheckBox7", "MemberID", [] { return int(AutoMemberCode); }},
    {"CheckBox8", "SMS_TX", [] { return int(ShowSmsDialog); }},
    {"CheckBox9", "POSws_zt", nullptr},
    {"CheckBox10", "set_xscb", [] { return int(ForbidSaleBelowCost); }},
};

TEST_F(Parameters, EachSwitchIsWrittenReadBackAndAppliedAtOnce)
{
    for (const SwitchCase& c : kSwitches) {
        // For value 1 the row starts at 0, the box opens unchecked and one click must store 1; for
        // value 0 the row starts at 1 and the click must store 0.
        for (int value : {1, 0}) {
            SCOPED_TRACE(std::string(c.column) + " = " + std::to_string(value));
            // Every switch starts at the opposite value, in the table and in the copies.
            exec(QStringLiteral("update Sys_Setup set P_MinimumPrice_TS=:v0,Fkc=:v0,CK_TS=:v0,SelectMH=:v0,SPid=:v0,"
                                "MemberID=:v0,SMS_TX=:v0,POSws_zt=:v0,set_xscb=:v0"),
                 {1 - value});
            QString error;
            // Reloading brings the globals to the opposite value too, so a match after the save
            // can only come from the save itself.
            ASSERT_TRUE(LoadSysSetup(db(), &error)) << error.toStdString();
            if (c.copy) {
                ASSERT_EQ(c.copy(), 1 - value);
            }

            TF_Set_Parameter dialog;
            auto* box = dialog.findChild<QCheckBox*>(c.checkBox);
            ASSERT_TRUE(box);
            // The box shows the starting value, 1 - value, so it is checked exactly when the
            // target is 0.
            EXPECT_EQ(box->isChecked(), value == 0);
            box->click();
            save(dialog);

            EXPECT_EQ(column(c.column).toInt(), value);
            // The other columns must still hold 1 - value, which catches a box wired to the wrong
            // column or a save that overwrites its neighbours.
            for (const SwitchCase& other : kSwitches) {
                if (&other != &c) {
                    EXPECT_EQ(column(other.column).toInt(), 1 - value) << other.column;
                }
            }
            if (c.copy) {
                EXPECT_EQ(c.copy(), value);
            }

            // A second dialog built after the save shows what was stored, not the state left in
            // the first one's widgets.
            TF_Set_Parameter again;
            EXPECT_EQ(again.findChild<QCheckBox*>(c.checkBox)->isChecked(), value == 1);
        }
    }
}

// Three dialogs run in turn, each in its own block so it is gone before the next reads the row:
// alarm on with 12.35, alarm off again, then alarm on with an amount that is no number.
TEST_F(Parameters, PurchasePriceAlarmAmountAndItsSwitch)
{
    {
        TF_Set_Parameter dialog;
        auto* alarm = dialog.findChild<QCheckBox*>("CheckBox1");
        auto* amount = dialog.findChild<QLineEdit*>("AdvEdit1");
        EXPECT_FALSE(alarm->isChecked()); // the new account set's 0
        EXPECT_FALSE(amount->isEnabled());
        alarm->click();
        EXPECT_TRUE(amount->isEnabled());
        amount->setText(QStringLiteral("12.35"));
        save(dialog);
    }
    // Compared as text, which also pins the four decimals of the column; the dialog shows the same
    // amount as 12.35.
    EXPECT_EQ(column("PurchasePrice_TS").toString(), QStringLiteral("12.3500"));
    EXPECT_EQ(PurchasePriceAlert, Currency::FromString("12.35"));
    {
        TF_Set_Parameter dialog;
        auto* alarm = dialog.findChild<QCheckBox*>("CheckBox1");
        auto* amount = dialog.findChild<QLineEdit*>("AdvEdit1");
        EXPECT_TRUE(alarm->isChecked());
        EXPECT_EQ(amount->text(), QStringLiteral("12.35"));
        alarm->click(); // off: the amount becomes 0 and is locked
        EXPECT_FALSE(amount->isEnabled());
        EXPECT_EQ(Currency::FromString(amount->text()), Currency());
        save(dialog);
    }
    EXPECT_EQ(Currency::FromVariant(column("PurchasePrice_TS")), Currency());
    EXPECT_TRUE(PurchasePriceAlert.IsZero());
    // A lone "." (all the amount box takes of a number) is an amount of 0, saved without a word.
    {
        TF_Set_Parameter dialog;
        // The previous block stored 0, so this click switches the alarm on and the lone point is
        // saved with the switch set.
        dialog.findChild<QCheckBox*>("CheckBox1")->click();
        dialog.findChild<QLineEdit*>("AdvEdit1")->setText(QStringLiteral("."));
        save(dialog);
    }
    EXPECT_EQ(Currency::FromVariant(column("PurchasePrice_TS")), Currency());
}

TEST_F(Parameters, CounterRoundingDecimalsAndTheFixedColumns)
{
    // CarID and SPidws start at values the save must replace: each save writes an empty CarID and
    // 5 for SPidws, whatever was there. POSws and htxsw start away from the first case's 1 and 3.
    exec("update Sys_Setup set CarID='ABC', SPidws=9, POSws=0, htxsw=2");
    struct Case {
        int posws;
        QString decimals;
        int stored;
    };
    // The label says 0 to 4; a larger number is stored as entered.
    const Case cases[] = {{1, "3", 3}, {2, "0", 0}, {0, "4", 4}, {1, "7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals.toStdString());
        TF_Set_Parameter dialog;
        dialog.findChild<QComboBox*>("AdvComboBox1")->setCurrentIndex(c.posws);
        auto* decimals = dialog.findChild<QLineEdit*>("AdvEdit2");
        decimals->clear();
        // Typed key by key so the edit's own input filter applies; the clear() before it keeps the
        // digits from being appended to the loaded text.
        QTest::keyClicks(decimals, c.decimals);
        save(dialog);
        EXPECT_EQ(column("POSws").toInt(), c.posws);
        EXPECT_EQ(column("htxsw").toInt(), c.stored);
        EXPECT_EQ(AmountDecimals, c.stored);
        // QString treats null and empty as equal, so a NULL column would pass here as well.
        EXPECT_EQ(column("CarID").toString(), QString());
        EXPECT_EQ(column("SPidws").toInt(), 5);
        TF_Set_Parameter again;
        EXPECT_EQ(again.findChild<QComboBox*>("AdvComboBox1")->currentIndex(), c.posws);
        EXPECT_EQ(again.findChild<QLineEdit*>("AdvEdit2")->text(), c.decimals);
    }
}

// Of the keys "-", "x" and "1" only the last gets through, so no sign can be entered. setText
// would not exercise this filtering of keys.
TEST_F(Parameters, DecimalsEditTakesDigitsOnly)
{
    TF_Set_Parameter dialog;
    auto* decimals = dialog.findChild<QLineEdit*>("AdvEdit2");
    decimals->clear();
    QTest::keyClicks(decimals, "-x1");
    EXPECT_EQ(decimals->text(), QStringLiteral("1"));
}

TEST_F(Parameters, AutomaticGoodsCodeTakesEffectWithoutRestart)
{
    // Set by hand so that the 5 at the end must come from the save, with no LoadSysSetup call in
    // the test.
    AutoGoodsCode = 0;
    TF_Set_Parameter dialog;
    dialog.findChild<QCheckBox*>("CheckBox6")->click();
    save(dialog);
    EXPECT_EQ(AutoGoodsCode, 5);
}

TEST_F(Parameters, FailedSaveKeepsTheCopiesAndTheRow)
{
    exec("update Sys_Setup set Fkc=0");
    AllowNegativeStock = false;
    exec(
        "create function t_refuse() returns trigger language plpgsql as $$ begin raise exception '参数表只读'; end $$");
    // A row trigger fires only when an update reaches a row, so loading the dialog still works and
    // just the save fails.
    exec("create trigger t_refuse before update on Sys_Setup for each row execute function t_refuse()");
    TF_Set_Parameter dialog;
    dialog.findChild<QCheckBox*>("CheckBox3")->click();
    // save() is not used because it insists on the success message; here the single box must carry
    // the database's error text.
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    dialog.findChild<QPushButton*>("Button1")->click();
    // ASSERT, since first() on an empty list would be invalid.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().first().text.contains(QStringLiteral("参数表只读")));
    EXPECT_FALSE(AllowNegativeStock);
    EXPECT_EQ(column("Fkc").toInt(), 0);
}

TEST_F(Parameters, SaveOnAnEmptyTableCreatesTheRow)
{
    // With no row an update would change nothing and still succeed, so the count of 1 below shows
    // that the save inserts one.
    exec("delete from Sys_Setup");
    TF_Set_Parameter dialog;
    dialog.findChild<QCheckBox*>("CheckBox3")->click();
    save(dialog);
    EXPECT_EQ(count("Sys_Setup"), 1);
    EXPECT_EQ(column("Fkc").toInt(), 1);
}

// Esc is the dialog's only key: F5 (which the save button's caption names) saves nothing.
TEST_F(Parameters, OnlyEscIsAKey)
{
    TF_Set_Parameter dialog;
    dialog.show();
    // Key events need a window that is really on screen, hence the wait before any key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    dialog.findChild<QCheckBox*>("CheckBox3")->click();
    {
        // The block ends this script before save() sets up its own.
        yytest::MsgBoxScript boxes;
        QTest::keyClick(&dialog, Qt::Key_F5);
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    // The box is already clicked, so a 0 here shows that neither the click nor F5 wrote anything.
    EXPECT_EQ(column("Fkc").toInt(), 0);
    save(dialog);
    EXPECT_TRUE(dialog.isVisible()); // stays open after a save
    EXPECT_EQ(column("Fkc").toInt(), 1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Parameters, StartUpReadFillsEveryCopy)
{
    // Flags are mixed, with CK_TS and SMS_TX at 0 and the rest at 1, so a reader that sets them
    // all alike fails. SPid 1 must arrive as AutoGoodsCode 5.
    exec("update Sys_Setup set CarID='C1', PurchasePrice_TS=3.5, P_MinimumPrice_TS=1, Fkc=1, CK_TS=0, SPid=1, "
         "MemberID=1, SMS_TX=0, set_xscb=1, htxsw=3, Tm_lx=2");
    QString error;
    SysSetupRow row;
    // The optional third argument hands back the row itself, for fields such as IC_MM that are
    // checked there.
    ASSERT_TRUE(LoadSysSetup(db(), &error, &row));
    EXPECT_EQ(SysCarID, QStringLiteral("C1"));
    EXPECT_EQ(PurchasePriceAlert, Currency::FromString("3.5"));
    EXPECT_TRUE(WarnBelowMinimumPrice);
    EXPECT_TRUE(AllowNegativeStock);
    EXPECT_FALSE(WarnStockShortage);
    EXPECT_EQ(AutoGoodsCode, 5);
    EXPECT_TRUE(AutoMemberCode);
    EXPECT_FALSE(ShowSmsDialog);
    EXPECT_TRUE(ForbidSaleBelowCost);
    EXPECT_EQ(AmountDecimals, 3);
    EXPECT_EQ(LabelCodeMode, 2);
    EXPECT_EQ(row.IC_MM, QString());
}

TEST_F(Parameters, StartUpReadFailureIsReportedAndChangesNothing)
{
    // Known values set before the failing read; both must survive it, so the copies may be
    // assigned only once the read has succeeded.
    AllowNegativeStock = true;
    AmountDecimals = 4;
    exec("drop table Sys_Setup");
    QString error;
    EXPECT_FALSE(LoadSysSetup(db(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(AllowNegativeStock);
    EXPECT_EQ(AmountDecimals, 4);
}

TEST_F(Parameters, DialogOverUnreadableTableCannotSave)
{
    exec("drop table Sys_Setup");
    // The script comes before the dialog because the constructor itself reads the table and raises
    // the error box.
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    TF_Set_Parameter dialog;
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(dialog.Loaded());
    // With the button disabled, values that were never loaded cannot be written back.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("Button1")->isEnabled());
}

} // namespace
