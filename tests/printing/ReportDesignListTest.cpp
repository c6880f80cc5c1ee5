// "报表设计": the right check of every designer entry, the buttons' templates and a missing template.

#include "core/auth/Rights.h"
#include "core/dm/Globals.h"
#include "platform/AppHome.h"
#include "printing/DocumentPrint.h"
#include "printing/TF_Report.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Keys.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the list of report templates by clicking its buttons and checks which template each one
// opens in the designer. The interceptor takes the place of the designer window: it notes the mode
// and keeps a copy of the report, so the tests can read the file name, the bands and the linked
// fields. Templates are installed into a temporary home before each test, which lets one of them
// be deleted. The last test takes the design right away from the current user and expects the
// entries to stop at the rights dialog.
class ReportDesignListTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        Printing::InstallDefaultTemplates();
        // Nothing is rendered here, as the tests look at the template and its fields. Returning
        // true reports the call as handled.
        m_previous = ReportOutput::SetInterceptor([this](Report& r, ReportOutput::Mode mode, const QString&) {
            m_modes << mode;
            m_report = r;
            return true;
        });
    }
    void TearDown() override
    {
        ReportOutput::SetInterceptor(m_previous);
        // Rights and user name are globals, so a denial left in place would reach the suites that
        // run next.
        for (auto& r : UserRights) r.clear();
        CurrentUserName.clear();
        DbTest::TearDown();
    }
    void denyReportDesign()
    {
        CurrentUserName = QStringLiteral("张三");
        const RightId right = Right::Setup_ReportDesign;
        // A group's rights are a string of flags, "1" for granted, and positions count from 1:
        // position 5, say, is index 4. All 40 flags start granted, so the design right is the one
        // refused in its group.
        UserRights[right.Group()] = QString(40, QLatin1Char('1'));
        UserRights[right.Group()][right.position - 1] = QLatin1Char('0');
    }

    QTemporaryDir m_home;
    ReportOutput::Interceptor m_previous;
    QList<ReportOutput::Mode> m_modes;
    Report m_report;
};

} // namespace

TEST_F(ReportDesignListTest, ButtonsOpenTheDesignerOnTheirTemplate)
{
    TF_Report dialog;
    dialog.show();
    const struct { int button; const char* caption; const char* file; } buttons[] = {
        {1, "入库单", "rkd.rmf"}, {3, "销售单", "xsd.rmf"}, {11, "收款单", "skd.rmf"}, {12, "销售订单", "xsdd.rmf"}};
    for (const auto& b : buttons) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button%1").arg(b.button));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        // Cleared for each click, so the check below proves that one click opens the designer
        // exactly once.
        m_modes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(m_modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Design});
        EXPECT_EQ(m_report.FileName(), Printing::ReportTemplatePath(QString::fromLatin1(b.file)));
        // Bands are present only if the file was really read; the name alone would also match for
        // a missing template.
        EXPECT_FALSE(m_report.Template().bands.isEmpty());
    }
    // The sale's designer lists the fields its print hands over.
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    ASSERT_TRUE(m_report.Link("1"));
    EXPECT_GE(m_report.Link("1")->FieldIndex("P_Name"), 0);
    // The designer needs the field names but no document, so the link has its columns and zero
    // rows.
    EXPECT_EQ(m_report.Link("1")->RowCount(), 0);
}

// All twelve buttons, each with its caption and its template; Esc closes the list.
TEST_F(ReportDesignListTest, EveryButtonHasItsCaptionAndTemplateAndEscCloses)
{
    TF_Report dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("报表设计"));
    // The order of this table is the numbering of the buttons: entry 0 belongs to Button1 and
    // entry 11 to Button12.
    const struct {
        const char* caption;
        const char* file;
    } buttons[] = {{"入库单", "rkd.rmf"},   {"采购退货单", "thd.rmf"}, {"销售单", "xsd.rmf"},  {"销售退货单", "xsthd.rmf"},
                   {"销售换货单", "xshhd.rmf"}, {"采购订单", "cgdd.rmf"}, {"调拔单", "dbd.rmf"},  {"报损单", "bsd.rmf"},
                   {"报溢单", "byd.rmf"},   {"付款单", "fkd.rmf"},     {"收款单", "skd.rmf"}, {"销售订单", "xsdd.rmf"}};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(buttons[i].caption);
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button%1").arg(i + 1));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromUtf8(buttons[i].caption));
        m_modes.clear();
        yytest::MsgBoxScript boxes; // every template is there: no box
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(m_modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Design});
        EXPECT_EQ(m_report.FileName(), Printing::ReportTemplatePath(QString::fromLatin1(buttons[i].file)));
    }
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Button13")), nullptr) << "twelve buttons";
    yytest::press(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ReportDesignListTest, AMissingTemplateIsReportedAndAnEmptyOneOpensUnderItsName)
{
    // xshhd.rmf is the template behind Button5, the one clicked below.
    const QString file = Printing::ReportTemplatePath("xshhd.rmf");
    ASSERT_TRUE(QFile::remove(file));
    TF_Report dialog;
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button5"), Qt::LeftButton);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(file));
    // The message does not end the action: after it the designer still opens, with an empty
    // template that keeps the missing file's name.
    ASSERT_EQ(m_modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Design});
    EXPECT_EQ(m_report.FileName(), file);
    EXPECT_TRUE(m_report.Template().bands.isEmpty());
}

TEST_F(ReportDesignListTest, EveryDesignerEntryNeedsTheReportDesignRight)
{
    denyReportDesign();
    {
        // Each entry point gets a script in its own block, so seen() lists the dialogs of that
        // call alone and must hold the rights dialog once. Rejecting it stands for a user who
        // gives up, and the call then returns false.
        yytest::ModalScript script;
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
        EXPECT_FALSE(ShowReportDesignList());
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Popedom")});
    }
    {
        yytest::ModalScript script;
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
        EXPECT_FALSE(Printing::DesignTemplate(QStringLiteral("skd")));
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Popedom")});
    }
    // Neither refused call may have got as far as opening the designer.
    EXPECT_TRUE(m_modes.isEmpty());
}

