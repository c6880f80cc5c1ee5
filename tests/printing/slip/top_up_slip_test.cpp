// The top-up ticket: its bytes against golden tickets (titles and their centring, copies and the
// drawer kick, footers, amounts), the job on the test channel with the fixed clock, tickets that
// cannot be sent, and the settings box.

#include "appkit/WindowRegistry.h"
#include "platform/AppHome.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"
#include "platform/rawprint/RawPrint.h"
#include "printing/PrintRoutines.h"
#include "printing/TF_Print_Setup.h"
#include "printing/TopUpSlip.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/printing/PrintRoutinesInstalled.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Printing;
using yytest::MsgBoxScript;

namespace {

// Turns the UTF-8 source text into the GBK bytes the ticket carries. A failed encoding is reported
// with the text but does not stop the test, so the byte comparison that follows may fail as well.
QByteArray G(const char* utf8)
{
    QByteArray out;
    EXPECT_TRUE(Gbk::Encode(QString::fromUtf8(utf8), &out)) << utf8;
    return out;
}

// Differs from the slip's own 09:00:00 top-up time, so a ticket that mixed up the two times would
// not match.
const QDateTime kPrintTime(QDate(2026, 3, 4), QTime(9, 8, 7));

TPrint_Hycz Slip(Currency paid = Currency::FromInt(100), Currency bonus = Currency::FromInt(20))
{
    TPrint_Hycz s;
    s.MemberId = QStringLiteral("00012");
    s.MemberName = QStringLiteral("张三");
    s.TopUpTime = QStringLiteral("2026-03-04 09:00:00");
    s.Balance = Currency::FromString(QStringLiteral("320.5"));
    s.Paid = paid;
    s.Bonus = bonus;
    s.Operator = QStringLiteral("admin");
    s.PayAccount = QStringLiteral("现金");
    s.Remark = QStringLiteral("春节");
    return s;
}

// One separator line: 32 stars and its line end. Titles are centred against this same width of 32
// bytes.
const QByteArray kSep = QByteArray(32, '*') + '\n';

// The body of one copy after its titles, for the slip above with these amounts.
QByteArray Body(const char* paid, const char* bonus, const char* total)
{
    // The three amounts come in as finished text, so the expected total is never computed by the
    // code being tested. Labels go through G, while the digits and Latin text are the same bytes
    // in GBK and can be joined as they are.
    return kSep + QByteArray(9, ' ') + G("会员充值") + '\n' + kSep                      //
           + G("充值时间：") + "2026-03-04 09:00:00\n" + G("会员编号：") + "00012\n"     //
           + G("会员名称：张三") + '\n' + G("卡内余额：") + "320.5\n" + kSep             //
           + G("交费金额：") + paid + '\n' + G("赠送金额：") + bonus + '\n'              //
           + G("实际存入：") + total + '\n' + G("付款方式：现金") + '\n' + kSep          //
           + G("操作员：") + "admin\n" + G("打印时间：") + "2026-03-04 09:08:07\n"      //
           + G("备注：春节") + '\n' + kSep;
}

TEST(TopUpSlip, GoldenTickets)
{
    // The lengths are given because two of these sequences contain a zero byte. Built from the
    // bare literal, normal and kick would both end after two bytes.
    const QByteArray big("\x1B\x21\x30", 3);
    const QByteArray normal("\x1B\x21\x00", 3);
    const QByteArray kick("\x1B\x70\x00\x3C\xFF", 5);
    const QByteArray body = Body("100", "20", "120");

    // Each case changes a default SlipSettings, so its set function names just what differs from
    // the defaults. The two line ends after the body are the two empty footers, and the kh blank
    // lines follow them.
    struct Case {
        const char* name;
        std::function<void(SlipSettings&)> set;
        QByteArray expected;
    };
    const Case cases[] = {
        {"defaults: no titles, empty footers, ten blank lines", [](SlipSettings&) {},
         body + "\n\n" + QByteArray(10, '\n')},
        {"bt1 of 8 bytes after four spaces, large",
         [](SlipSettings& s) { s.bt1 = QStringLiteral("康民药房"); },
         big + "    " + G("康民药房") + '\n' + normal + body + "\n\n" + QByteArray(10, '\n')},
        {"bt1 empty is nothing, bt2 of 8 bytes after twelve spaces",
         [](SlipSettings& s) { s.bt2 = QStringLiteral("康民药房"); },
         QByteArray(12, ' ') + G("康民药房") + '\n' + body + "\n\n" + QByteArray(10, '\n')},
        {"bt1 of 16 bytes or more starts at the margin",
         [](SlipSettings& s) {
             // Nine characters of two bytes make 18, more than the 16 columns a large line holds,
             // so no spaces are put in front. With kh at 0 just the line ends of the two footers
             // remain after the body.
             s.bt1 = QStringLiteral("康民大药房连锁总店");
             s.kh = 0;
         },
         big + G("康民大药房连锁总店") + '\n' + normal + body + "\n\n"},
        {"bt1 of 1 byte after eight spaces",
         [](SlipSettings& s) {
             // The large title is indented by 8 less half its bytes, rounded down: 1 byte gives 8
             // - 0 = 8 spaces, and the 8-byte title above gives 8 - 4 = 4.
             s.bt1 = QStringLiteral("A");
             s.kh = 1;
         },
         big + "        A\n" + normal + body + "\n\n\n"},
        {"two copies and one drawer kick",
         [](SlipSettings& s) {
             // The kick is expected once, ahead of the first copy, however many copies follow.
             // Footers and blank lines are repeated with each copy.
             s.qx = true;
             s.fs = 2;
             s.jz1 = QStringLiteral("谢谢惠顾");
             s.jz2 = QStringLiteral("Tel 1");
             s.kh = 2;
         },
         kick + body + G("谢谢惠顾") + "\nTel 1\n\n\n" + body + G("谢谢惠顾") + "\nTel 1\n\n\n"},
        {"no copy still opens the drawer",
         [](SlipSettings& s) {
             // The drawer does not depend on the copies: with fs at 0 the output is the kick
             // alone, without a body or blank lines.
             s.qx = true;
             s.fs = 0;
         },
         kick},
        {"no copy, no drawer: nothing", [](SlipSettings& s) { s.fs = -1; }, QByteArray()},
    };
    for (const Case& c : cases) {
        SlipSettings s;
        c.set(s);
        // Compared as spaced hex so that a mismatch shows readable bytes instead of control codes
        // and GBK.
        EXPECT_EQ(ReceiptPrinterOutput(Slip(), s, kPrintTime).toHex(' ').toStdString(), c.expected.toHex(' ').toStdString())
            << c.name;
    }
}

TEST(TopUpSlip, AmountsAsTheirShortestText)
{
    // The totals cover a dropped trailing zero (0.05 + 0.05 is 0.1, not 0.10), a sum that loses
    // its decimals (99.99 + 0.01 is 100) and a negative amount.
    const struct {
        const char* paid;
        const char* bonus;
        const char* total;
    } cases[] = {
        {"100", "20", "120"}, {"12.5", "0", "12.5"}, {"0.05", "0.05", "0.1"}, {"99.99", "0.01", "100"}, {"-3.5", "0", "-3.5"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes =
            ReceiptPrinterOutput(Slip(Currency::FromString(c.paid), Currency::FromString(c.bonus)), SlipSettings{}, kPrintTime);
        // Default settings print no title and no kick, so the ticket begins with the body. The
        // footers and blank lines after it are left out of the comparison.
        EXPECT_TRUE(bytes.startsWith(Body(c.paid, c.bonus, c.total))) << c.paid << " + " << c.bonus;
    }
}

// Gives each test its own home directory, the fixed clock and a capture that records jobs instead
// of printing them. Clock and capture are global, so TearDown has to put them back.
class SlipPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        SetSlipClock([] { return kPrintTime; });
        // The capture holds this fixture's pointer and must be replaced before the fixture is
        // destroyed. The text it returns is the reason for refusing the job.
        m_previous = rawprint::SetCapture([this](const QString& printer, const QString& name, const QByteArray& bytes) {
            m_jobs << Job{printer, name, bytes};
            return m_refusal;
        });
    }
    void TearDown() override
    {
        rawprint::SetCapture(std::move(m_previous));
        SetSlipClock(nullptr);
    }
    // Opens the file anew on each call. The path comes from AppHome, so call it after SetUp has
    // set the home.
    IniFile settings() { return IniFile(AppHome::FilePath(QStringLiteral("SysSetup.ini"))); }

    struct Job {
        QString printer, name;
        QByteArray bytes;
    };
    QList<Job> m_jobs;
    QString m_refusal;
    QTemporaryDir m_home;
    rawprint::Capture m_previous;
};

TEST_F(SlipPrintTest, OneJobNamedPosPrintWithTheFileSettings)
{
    IniFile ini = settings();
    ini.WriteString(QStringLiteral("F_Print_Setup"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
    ini.WriteString(QStringLiteral("F_Print_Setup"), QStringLiteral("fs"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("F_Print_Setup"), QStringLiteral("kh"), QStringLiteral("3"));
    EXPECT_TRUE(PrintTopUpSlip(Slip()));
    ASSERT_EQ(m_jobs.size(), 1);
    EXPECT_EQ(m_jobs[0].printer, "POS58");
    EXPECT_EQ(m_jobs[0].name, "POS_Print");
    // Two line ends for the empty footers and three for kh. Both copies travel in the same job.
    const QByteArray one = Body("100", "20", "120") + "\n\n\n\n\n";
    EXPECT_EQ(m_jobs[0].bytes, one + one);
}

TEST_F(SlipPrintTest, ATicketThatCannotBeSentIsReported)
{
    MsgBoxScript script;
    // One answer for each of the two failing calls, queued before the boxes appear.
    script.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    EXPECT_FALSE(PrintTopUpSlip(Slip())); // no printer set
    EXPECT_TRUE(m_jobs.isEmpty());
    // With a printer named, the second call gets past the first check and reaches the capture,
    // which refuses it with m_refusal. The message wraps that text between its own opening words
    // and a full stop.
    settings().WriteString(QStringLiteral("F_Print_Setup"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
    m_refusal = QStringLiteral("打印机POS58拒绝了打印任务：无法连接");
    EXPECT_FALSE(PrintTopUpSlip(Slip()));
    EXPECT_EQ(script.texts(), (QStringList{"小票没有打印：没有设置小票打印机。",
                                           "小票没有打印：打印机POS58拒绝了打印任务：无法连接。"}));
    EXPECT_EQ(script.shown()[0].caption, "系统信息");
}

TEST_F(SlipPrintTest, SettingsBoxSavesThePrinterAsListed)
{
    IniFile ini = settings();
    // The list is split at the semicolon, so the second entry, spaces included, is one printer.
    ini.WriteString(QStringLiteral("F_Print_Setup"), QStringLiteral("Devices"),
                    QStringLiteral("/dev/usb/lp0;EPSON on USB001"));
    TF_Print_Setup box;
    box.show();
    // Qt gives keyboard focus within the active window, and the hasFocus checks below rely on it.
    QApplication::setActiveWindow(&box);
    EXPECT_EQ(box.windowTitle(), "小票设置");
    EXPECT_EQ(box.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(box.SpinEdit1->value(), 10);
    EXPECT_EQ(box.SpinEdit2->value(), 1);
    {
        // Nothing chosen: refused, the focus on the list, nothing written.
        MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        box.Edit4->setFocus();
        // Return in Edit4, the last field, saves; in the earlier fields it moves on, as the step
        // from Edit1 to Edit2 shows.
        QTest::keyClick(box.Edit4, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{"请选择打印机！"});
        EXPECT_TRUE(box.ComboBox1->hasFocus());
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("F_Print_Setup"), QStringLiteral("Print_Name")));
    }
    // findText gives -1 for an entry that is not listed, which would leave nothing chosen and the
    // save refused again.
    box.ComboBox1->setCurrentIndex(box.ComboBox1->findText(QStringLiteral("EPSON on USB001")));
    box.Edit1->setFocus();
    yytest::typeText(box.Edit1, QStringLiteral("康民药房"));
    QTest::keyClick(box.Edit1, Qt::Key_Return);
    EXPECT_TRUE(box.Edit2->hasFocus());
    QTest::keyClick(box.Edit2, Qt::Key_Return);
    QTest::keyClick(box.Edit3, Qt::Key_Return);
    yytest::typeText(box.Edit4, QStringLiteral("Tel 1"));
    box.CheckBox1->setChecked(true);
    box.SpinEdit1->setValue(4);
    box.SpinEdit2->setValue(2);
    MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    QTest::keyClick(box.Edit4, Qt::Key_Return);
    EXPECT_EQ(script.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(box.result(), QDialog::Accepted);
    // Read back from the file rather than from the box, which also shows which control feeds which
    // setting: SpinEdit1 is kh, SpinEdit2 is fs and CheckBox1 is qx.
    const SlipSettings s = ReadSlipSettings();
    EXPECT_EQ(s.Print_Name, "EPSON on USB001");
    EXPECT_EQ(s.bt1, "康民药房");
    EXPECT_EQ(s.jz2, "Tel 1");
    EXPECT_TRUE(s.qx);
    EXPECT_EQ(s.kh, 4);
    EXPECT_EQ(s.fs, 2);
    // Opened again, the saved printer is chosen.
    TF_Print_Setup again;
    EXPECT_EQ(again.ComboBox1->currentText(), "EPSON on USB001");
    EXPECT_EQ(again.Edit1->text(), "康民药房");
    // Esc closes without saving.
    again.show();
    QApplication::setActiveWindow(&again);
    again.Edit1->setText(QStringLiteral("改"));
    QTest::keyClick(again.Edit1, Qt::Key_Escape);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    // The changed title was in the edit when Esc came, so the old one in the file shows that
    // nothing was written.
    EXPECT_EQ(ReadSlipSettings().bt1, "康民药房");
}

TEST(TopUpSlipWindows, SettingsBoxIsRegistered)
{
    // Checked first so that the lookup below proves that installing the routines registers the
    // window. An earlier registration left in the same process would stop the test here.
    ASSERT_FALSE(Nav::IsWindowRegistered(QStringLiteral("TF_Print_Setup")));
    yytest::PrintRoutinesInstalled routines;
    const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_Print_Setup"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->docked);
}

} // namespace
