// Barcode labels end to end: the label buffer by code mode, the label screen driven like a user
// (counts, clearing, filters, the print question, refused runs), the label and barcode-scale settings,
// and runs rendered to PDF and read back (pdftotext, zbarimg).

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/dialogs/TF_TM_Yn.h"
#include "core/dm/CategoryTreeNodes.h"
#include "core/dm/Globals.h"
#include "core/dm/ReportData.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/report/widgets/ReportDesigner.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/widgets/DataGrid.h"
#include "printing/DocumentPrint.h"
#include "printing/LabelPrint.h"
#include "printing/LabelSettings.h"
#include "printing/PrintRoutines.h"
#include "printing/TF_Set_BarCode.h"
#include "printing/TF_TM_SetReport.h"
#include "printing/TF_tmc.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Keys.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/PdfText.h"
#include "tests/harness/Typing.h"
#include "tests/printing/PrintRoutinesInstalled.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <ctime>

using yytest::click;
using yytest::type;

namespace {

// The last digit is the check digit: with weights 1 and 3 in turn, the first twelve digits sum to
// 26 + 3 × 34 = 128, and 2 brings that to 130, a multiple of ten.
const QString kEan = QStringLiteral("6901234567892"); // a valid EAN-13

// Gives each test seeded goods, its own home directory and a report interceptor that keeps what
// would have gone to the preview, printer or designer. A test drives a window or a Printing
// function, then reads m_modes to see whether output was asked for, and m_report and m_doc to see
// what it held. The label buffer, the code mode, the rights and the interceptor are process-wide,
// so SetUp and TearDown bracket them on both sides.
class LabelsTest : public yytest::DbTest {
protected:
    // The order matters: the base class comes first because the inserts below need its database,
    // and the home path is set before the templates are installed so that they land in the
    // temporary directory.
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        Printing::InstallDefaultTemplates();
        ResetSessionState();
        LabelCodeMode = 0;
        // The lambda captures this, so it may not stay installed after the fixture is gone; the
        // interceptor it replaces is kept for TearDown to put back.
        m_previous = ReportOutput::SetInterceptor([this](Report& r, ReportOutput::Mode mode, const QString&) {
            m_modes << mode;
            m_report = r;
            // A designer request is recorded but not rendered, so m_doc still holds the document
            // of the last preview or print.
            if (mode != ReportOutput::Mode::Design) m_doc = r.Render();
            return true;
        });
        // 所有类型 > 西药, 中药 > 颗粒
        exec("insert into Part_Class (ID, Father_Num, Child_Num, NoteName, Folder, FileType) values "
             "(2, '00000001', '00000002', '西药', 0, 0), (3, '00000001', '00000003', '中药', 0, 0), "
             "(4, '00000003', '00000004', '颗粒', 0, 0)");
        // The three goods cover the three kinds of code: a valid EAN-13, a code that can't be an
        // EAN-13, and none at all. Only YP003 sits in a nested category, 颗粒 below 中药.
        goods("YP001", "阿莫西林胶囊", kEan, "00000002", "8.5", "7.2");
        goods("YP002", "维生素C片", "ABC-123", "00000002", "3", "2.5");
        goods("YP003", "板蓝根颗粒", "", "00000004", "12", "11");
    }
    void TearDown() override
    {
        // Puts the earlier interceptor back while the members its replacement writes to still
        // exist.
        ReportOutput::SetInterceptor(m_previous);
        SetPrintDispatch(nullptr);
        ResetSessionState();
        LabelCodeMode = 0;
        DbTest::TearDown();
    }

    // Inserts a goods that is in use (P_StopUse 0) and has a print count of 0, so a test that
    // needs labels must set the counts itself. The common name is filled in, so an empty one on a
    // label can't come from empty data.
    void goods(const QString& id, const QString& name, const QString& barcode, const QString& category,
               const QString& retail, const QString& member)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Tm, P_Specifications, P_Type, P_Unit, P_Brand, P_Address, "
             "P_RetailPrice, P_Member_Price, TY_Name, P_StopUse, Kc_SP, TM_SL) "
             "values (:v0, :v1, :v2, :v3, '0.25g*24粒', '盒', '胶囊剂', '石家庄', :v4, :v5, '通用', 0, 0, 0)",
             {id, name, barcode, category, retail, member});
    }
    // Sets all print counts in one statement. The else branch gives c to YP003 and also to any
    // other goods a test has added.
    void counts(int a, int b, int c)
    {
        // The casts give the bound values a definite type; as bare parameters in a case expression
        // they would have none of their own.
        exec("update PartBasic set TM_SL = case P_ID when 'YP001' then :v0::integer when 'YP002' then :v1::integer "
             "else :v2::integer end",
             {a, b, c});
    }
    int count(const QString& id) { return scalar("select TM_SL from PartBasic where P_ID = :v0", {id}).toInt(); }
    // Writes the last captured document to a PDF and returns its text. It checks with EXPECT
    // because the ASSERT macros return without a value and so can't be used in a function that
    // returns a string.
    QString pdfText()
    {
        const QString pdf = m_home.filePath("labels.pdf");
        QString error;
        EXPECT_TRUE(m_doc.WritePdf(pdf, &error)) << error.toStdString();
        return yytest::PdfText(pdf);
    }
    // Saves one page of the last captured document as an image and decodes it. Pages count from 0,
    // so the first label is page 0.
    QString barcodeOn(int page)
    {
        const QString png = m_home.filePath(QStringLiteral("label%1.png").arg(page));
        EXPECT_TRUE(m_doc.PageImage(page, 600).save(png));
        return yytest::ReadBarcodes(png).trimmed();
    }
    // The barcode symbologies of the rendered report's label bands, in order.
    QStringList symbologies() const
    {
        QStringList out;
        // Walks the template's bands and not the printed pages, so a run of four labels in two
        // symbologies gives two entries, not four.
        for (const auto& b : m_report.Template().bands)
            for (const auto& o : b.objects)
                if (o.kind == ReportObjectKind::Barcode) out << o.barcodeType;
        return out;
    }
    // Takes one right away and grants the rest. Positions count from 1, so right 18 is the
    // character at index 17. The whole string is rebuilt, so a second call would undo the first;
    // to deny two rights, change the second character directly afterwards.
    void denySetupRight(int position)
    {
        UserRights[1] = QString(30, QLatin1Char('1'));
        UserRights[1][position - 1] = QLatin1Char('0');
    }
    // Reads the query's current record, which shows whether the cursor stayed on the same goods
    // after a refresh.
    QString currentCode(TF_Set_BarCode& w) { return w.Query.FieldByName("P_ID").AsString(); }

    QTemporaryDir m_home;
    ReportOutput::Interceptor m_previous;
    QList<ReportOutput::Mode> m_modes;
    Report m_report;
    ReportDocument m_doc;
};

// Mode 0 prints the barcode and gives no label to a goods without one, mode 1 prints the goods
// code, and mode 2 prints the barcode or, if that is empty, the goods code.
TEST_F(LabelsTest, CodeModeDecidesThePrintedCode)
{
    struct Case {
        int mode;
        QString goods;
        QString printed; // empty: no label
    };
    const Case cases[] = {
        {0, "YP001", kEan}, {0, "YP003", ""},      {1, "YP001", "YP001"},
        {1, "YP003", "YP003"}, {2, "YP001", kEan}, {2, "YP003", "YP003"},
    };
    for (const Case& c : cases) {
        LabelCodeMode = c.mode;
        // Plants a stale entry beyond the two that a case can fill. If filling didn't empty the
        // rest of the buffer, labels of an earlier run could be printed again.
        LabelBuffer[5].P_ID = QStringLiteral("left from the last run");
        const int n = Printing::FillLabelBuffer({{c.goods, 2, std::nullopt}});
        const QString what = QStringLiteral("mode %1 %2").arg(c.mode).arg(c.goods);
        EXPECT_EQ(LabelBuffer[5].P_ID, "") << what.toStdString();
        // Entry 0 is never a label: a run of n labels takes entries 1 to n.
        EXPECT_EQ(LabelBuffer[0].P_ID, "") << what.toStdString();
        if (c.printed.isEmpty()) {
            EXPECT_EQ(n, 0) << what.toStdString();
            continue;
        }
        ASSERT_EQ(n, 2) << what.toStdString();
        // Two copies were asked for, so entry 2 is the second copy and shows that the record is
        // repeated for each one.
        EXPECT_EQ(LabelBuffer[2].P_Tm, c.printed) << what.toStdString();
    }

    // The record: prices "0.00", the category name, no common name; a caller's own category name wins.
    LabelCodeMode = 0;
    // Labels follow the order of the request, so YP002 takes entry 1 and YP001 entry 2. An absent
    // category name is looked up, while an empty one given by the caller counts as a value and
    // stays empty.
    ASSERT_EQ(Printing::FillLabelBuffer({{"YP002", 1, std::nullopt}, {"YP001", 1, QStringLiteral("")}}), 2);
    const TM_Record& r = LabelBuffer[2];
    EXPECT_EQ(r.P_ID, "YP001");
    EXPECT_EQ(r.P_RetailPrice, "8.50");
    EXPECT_EQ(r.P_Member_Price, "7.20");
    EXPECT_EQ(r.NoteName, "");
    EXPECT_EQ(LabelBuffer[1].NoteName, "西药");
    EXPECT_EQ(r.TY_Name, "");
    // The report's row numbers start at 0 and the buffer's entries at 1: row 1 reads entry 2,
    // which is YP001 at 8.50, and not YP002 at 3.00.
    EXPECT_EQ(frxReport4GetValue("单价", 1), "8.50");
    EXPECT_EQ(frxReport4GetValue("通用名", 1), "");
    EXPECT_EQ(frxReport4GetValue("规格", 1), "0.25g*24粒");
}

// Counts 2, 0 and 5 (the third goods without barcode) in mode 0: the question counts 3 goods and 7
// labels, two labels print, from the one label routine.
TEST_F(LabelsTest, LabelScreenSetsCountsAndPrintsTheListedGoods)
{
    TF_Set_BarCode w;
    w.show();
    EXPECT_EQ(w.Edit_Type->text(), "所有类型");
    // Opening the screen runs no query; the list is filled by the first search.
    EXPECT_FALSE(w.HasRun());
    click(w, "Button1");
    ASSERT_EQ(w.Grid->RowCount(), 3);

    // Counts through the count dialog: the toolbar button, and Enter on a row; digits only.
    {
        // Each dialog handler has to be queued before the action that opens the dialog, because
        // that action returns only once the dialog is closed. A pending count of 0 afterwards
        // proves that the dialog did open.
        yytest::ModalScript modal;
        modal.on("F_TM_SL", [](QWidget* d) {
            EXPECT_EQ(yytest::child<QLabel>(d, "Label_Code")->text(), "YP001");
            EXPECT_EQ(yytest::child<QLabel>(d, "Label_Brand")->text(), "胶囊剂");
            type(d, "Edit1", "2");
            QTest::keyClick(yytest::child<QLineEdit>(d, "Edit1"), Qt::Key_Return);
        });
        w.Grid->SetCurrentSourceRow(0);
        click(w, "ToolButton1");
        EXPECT_EQ(modal.pending(), 0);
        modal.on("F_TM_SL", [](QWidget* d) {
            // The letter and the minus sign are dropped as they are typed, which leaves 5.
            type(d, "Edit1", "x5-");
            EXPECT_EQ(yytest::child<QLineEdit>(d, "Edit1")->text(), "5");
            // A shortcut such as F5 is delivered only in the active window, so the dialog is made
            // active first.
            QApplication::setActiveWindow(d);
            QTest::keyClick(d, Qt::Key_F5);
        });
        w.Grid->SetCurrentSourceRow(2);
        QTest::keyClick(w.Grid->View(), Qt::Key_Return);
        EXPECT_EQ(modal.pending(), 0);
        modal.on("F_TM_SL", [](QWidget* d) {
            type(d, "Edit1", "9");
            click(d, "Button2"); // 退出: nothing stored
        });
        w.Grid->SetCurrentSourceRow(1);
        click(w, "ToolButton1");
        EXPECT_EQ(modal.pending(), 0);
    }
    EXPECT_EQ(count("YP001"), 2);
    EXPECT_EQ(count("YP002"), 0);
    EXPECT_EQ(count("YP003"), 5);
    // The footer adds up the listed rows: 2 + 0 + 5.
    EXPECT_EQ(w.Grid->FooterValue("TM_SL").toInt(), 7);

    // "打印条码": No prints nothing; Yes prints entries 1 and 2.
    yytest::MsgBoxScript boxes;
    // Answers are used in the order they are queued: the first click on print is declined, the
    // second accepted.
    boxes.answer(QMessageBox::No).answer(QMessageBox::Yes);
    click(w, "ToolButton4");
    EXPECT_TRUE(m_modes.isEmpty());
    click(w, "ToolButton4");
    const QString question = QStringLiteral("是否要打印条码？共3个商品，7个条码。");
    EXPECT_EQ(boxes.texts(), (QStringList{question, question}));
    // With No as the default button, a stray Enter doesn't start a print run.
    EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
    ASSERT_EQ(m_modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Preview});
    ASSERT_EQ(m_doc.PageCount(), 2);
    EXPECT_EQ(LabelBuffer[2].P_ID, "YP001");
    // The five labels counted for YP003 produce no entries, because mode 0 leaves out a goods
    // without a barcode; the buffer ends after YP001's two.
    EXPECT_EQ(LabelBuffer[3].P_ID, "");
    // Only the symbology that the run needs appears in the report; with no Code 128 label there is
    // no band for it.
    EXPECT_EQ(symbologies(), QStringList{"ean13"});
    const QString text = pdfText();
    EXPECT_TRUE(text.contains("阿莫西林胶囊")) << text.toStdString();
    EXPECT_TRUE(text.contains("8.50")) << text.toStdString();
    // Decoding needs a barcode reader on the machine, so this check is left out where there is
    // none.
    if (yytest::HaveBarcodeReader()) {
        EXPECT_EQ(barcodeOn(1), kEan);
    }
}

// In one run an EAN-13 code prints as EAN-13 and any other code as Code 128; both decode.
TEST_F(LabelsTest, EachLabelTakesTheSymbologyOfItsCode)
{
    // Mode 2 lets YP003, which has no barcode, print its goods code, so the run holds one EAN-13
    // and two different codes that need Code 128.
    LabelCodeMode = 2;
    ASSERT_EQ(Printing::FillLabelBuffer({{"YP001", 1, {}}, {"YP003", 2, {}}, {"YP002", 1, {}}}), 4);
    // Printing takes the template name from this setting, so it has to be written before
    // PrintLabels is called.
    IniFile(AppHome::FilePath("SysSetup.ini")).WriteString("TM_Report", "AdvComboBox1", "货架标签50x25.rmf");
    ASSERT_TRUE(Printing::PrintLabels(4));
    ASSERT_EQ(m_doc.PageCount(), 4);
    EXPECT_EQ(symbologies(), (QStringList{"ean13", "code128"}));
    const QString text = pdfText();
    // The price 12.00 belongs to YP003 and the member price 7.20 to YP001, so the text has to come
    // from different labels of the run.
    for (const char* s : {"阿莫西林胶囊", "板蓝根颗粒", "维生素C片", "￥12.00", "会员价：7.20"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    if (!yytest::HaveBarcodeReader()) return;
    EXPECT_EQ(barcodeOn(0), kEan);
    EXPECT_EQ(barcodeOn(1), "YP003");
    EXPECT_EQ(barcodeOn(2), "YP003");
    EXPECT_EQ(barcodeOn(3), "ABC-123");
    // The first code has a wrong check digit, 1 where 2 is due; the second has only twelve digits.
    EXPECT_FALSE(Printing::IsEan13("6901234567891"));
    EXPECT_FALSE(Printing::IsEan13("690123456789"));
}

// Clears one count through the menu action, then the rest with the list narrowed to goods that
// have a count.
TEST_F(LabelsTest, ClearingOneOrAllCounts)
{
    counts(2, 3, 5);
    TF_Set_BarCode w;
    w.show();
    // Nothing listed: clearing does nothing.
    w.ClearAll();
    EXPECT_EQ(count("YP002"), 3);

    click(w, "Button1");
    w.Grid->SetCurrentSourceRow(1);
    w.N_ClearCurrent->trigger();
    EXPECT_EQ(count("YP002"), 0);
    EXPECT_EQ(count("YP001"), 2);
    // Clearing refreshes the list, and the cursor must stay on the goods that was cleared, or a
    // second command would hit another row.
    EXPECT_EQ(currentCode(w), "YP002");

    // Ticking the box runs the search again by itself. YP002 has just been set to 0, so YP001 and
    // YP003 remain.
    click(w, "CheckBox1"); // only goods with a count
    EXPECT_EQ(w.Grid->RowCount(), 2);
    w.N_ClearAll->trigger();
    EXPECT_EQ(scalar("select count(*) from PartBasic where TM_SL <> 0").toInt(), 0);
    // With the filter still on, no goods has a count any more, so the refreshed list is empty.
    EXPECT_EQ(w.Grid->RowCount(), 0);
}

// The category and the text reach the statement as values: a category lists its descendants, "%" and
// "_" match only themselves.
TEST_F(LabelsTest, CategoryAndTextFilters)
{
    // One goods has a percent sign in its name and the other an underscore in its code, so each
    // wildcard character has exactly one literal match.
    goods("YP004", "葡萄糖50%注射液", "", "00000002", "1", "1");
    goods("YP_05", "甘草片", "", "00000002", "1", "1");
    TF_Set_BarCode w;
    w.show();
    // Picks a category as a user does: open the panel, select the node, confirm. Confirming also
    // runs the search, so the list can be read straight afterwards.
    auto choose = [&](const QString& code) {
        click(w, "SpeedButton_Type");
        EXPECT_TRUE(w.Panel_Tree->isVisible());
        const QStandardItem* node = CategoryTree::FindNode(w.TreeModel, code);
        // A failed ASSERT returns only from this lambda; the test itself goes on with the next
        // statement.
        ASSERT_NE(node, nullptr) << code.toStdString();
        w.RzTreeView1->setCurrentIndex(node->index());
        click(w, "Button_TreeOk");
        EXPECT_FALSE(w.Panel_Tree->isVisible());
    };
    // Collects the goods codes from column 0 in the order shown, so the comparisons below check
    // the order as well.
    auto listed = [&] {
        QStringList ids;
        for (int i = 0; i < w.Grid->RowCount(); ++i) ids << w.Grid->CellText(i, 0);
        return ids;
    };
    choose("00000003"); // 中药, with 颗粒 below it
    EXPECT_EQ(w.Edit_Type->text(), "中药");
    // YP003 is filed under 颗粒, not under 中药 itself, so it appears only if descendants are
    // included.
    EXPECT_EQ(listed(), QStringList{"YP003"});
    choose("00000001"); // the first node: every category
    EXPECT_EQ(w.Edit_Type->text(), "所有类型");
    EXPECT_EQ(listed().size(), 5);
    // Goods without a category, or with one that is gone, are listed too (under no category name).
    goods("YP007", "无类药", "", "", "1", "1");
    goods("YP008", "旧类药", "", "99999999", "1", "1");
    // The rows were added behind the window's back, so the search has to be run again: five goods
    // and the two new ones make seven.
    click(w, "Button1");
    EXPECT_EQ(listed().size(), 7);
    EXPECT_TRUE(listed().contains("YP007"));
    EXPECT_TRUE(listed().contains("YP008"));
    exec("delete from PartBasic where P_ID in ('YP007', 'YP008')");

    // Taken as a wildcard, a lone percent sign would list every goods; taken literally, it finds
    // only the name containing 50%.
    type(w, "SearchEdit", "%");
    QTest::keyClick(yytest::child<QLineEdit>(w, "SearchEdit"), Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList{"YP004"});
    // As a wildcard the underscore would stand for any character, and P_ would match the P0 in
    // YP001 as well.
    type(w, "SearchEdit", "P_");
    QTest::keyClick(yytest::child<QLineEdit>(w, "SearchEdit"), Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList{"YP_05"});
    // A single quote pasted into the statement would end its string early. Passed as a value it is
    // ordinary text, which simply finds nothing.
    type(w, "SearchEdit", "o'[x]");
    QTest::keyClick(yytest::child<QLineEdit>(w, "SearchEdit"), Qt::Key_Return);
    EXPECT_TRUE(listed().isEmpty());

    // A stopped goods is not listed.
    exec("update PartBasic set P_StopUse = 1 where P_ID = 'YP003'");
    // The text has to go first: the last search term matches nothing, so the list would be empty
    // whether or not stopped goods are left out.
    yytest::child<QLineEdit>(w, "SearchEdit")->clear();
    choose("00000003");
    EXPECT_TRUE(listed().isEmpty());
}

// A run above 1,000 labels is refused with the total and the limit; a missing template is named; in
// both cases nothing is printed.
TEST_F(LabelsTest, RefusedRunsPrintNothing)
{
    // 600 + 401 makes 1001, one above the limit, while neither goods exceeds it alone; the limit
    // applies to the run's total.
    counts(600, 401, 0);
    TF_Set_BarCode w;
    w.show();
    click(w, "Button1");
    {
        yytest::MsgBoxScript boxes;
        // The print question comes before the refusal, so Yes answers the first box and Ok closes
        // the second.
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        click(w, "ToolButton4");
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_EQ(boxes.texts()[1], "共1001个条码，一次最多只能打印1000个条码！");
    }
    counts(1, 0, 0);
    // The setting names a template that isn't in the folder, as can happen when a file was removed
    // after it was chosen.
    IniFile(AppHome::FilePath("SysSetup.ini")).WriteString("TM_Report", "AdvComboBox1", "旧标签.fr3");
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        // The counts were changed in the database, so the list is loaded again; the screen would
        // otherwise still hold the refused total.
        click(w, "Button1");
        click(w, "ToolButton4");
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(boxes.texts()[1].contains("旧标签.fr3")) << boxes.texts()[1].toStdString();
    }
    // An unreadable template is named too.
    QFile bad(AppHome::SubFolder("BarCode") + "/坏标签.rmf");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a template\n");
    // Closing writes the text to disk; before that, the print run could find an empty file.
    bad.close();
    IniFile(AppHome::FilePath("SysSetup.ini")).WriteString("TM_Report", "AdvComboBox1", "坏标签.rmf");
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        click(w, "ToolButton4");
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(boxes.texts()[1].contains("坏标签.rmf")) << boxes.texts()[1].toStdString();
    }
    // Covers all three refusals at once: none of them got as far as the report output.
    EXPECT_TRUE(m_modes.isEmpty());
}

// The label settings list the label templates, save for everybody only with right 18 and open the
// designer on the chosen template only with right 14.
TEST_F(LabelsTest, LabelSettingsSaveTemplateAndCodeMode)
{
    yytest::PrintRoutinesInstalled routines;
    IniFile(AppHome::FilePath("SysSetup.ini")).WriteString("TM_Report", "AdvComboBox1", "货架标签50x25.rmf");
    exec("update Sys_Setup set Tm_lx = 0");
    {
        TF_TM_SetReport d;
        d.show();
        QStringList items;
        for (int i = 0; i < d.AdvComboBox1->count(); ++i) items << d.AdvComboBox1->itemText(i);
        EXPECT_EQ(items, (QStringList{"标签40x30.rmf", "货架标签50x25.rmf"}));
        EXPECT_EQ(d.AdvComboBox1->currentText(), "货架标签50x25.rmf");
        // The first radio button stands for mode 0, the second for mode 1 and the third for mode
        // 2.
        EXPECT_TRUE(d.RadioButton1->isChecked());

        // The designer opens on the template selected in the box; the interceptor catches the
        // request, so no designer window appears here.
        click(d, "Label_Design");
        ASSERT_EQ(m_modes, QList<ReportOutput::Mode>{ReportOutput::Mode::Design});
        EXPECT_EQ(m_report.FileName(), AppHome::SubFolder("BarCode") + "/货架标签50x25.rmf");
        EXPECT_EQ(m_report.Template().title, "货架标签");
        {
            // The designer lists the eleven label fields under the labels' data.
            ReportDesigner designer(m_report);
            auto* dictionary = designer.findChild<QTreeWidget*>("Dictionary");
            ASSERT_NE(dictionary, nullptr);
            QStringList fields;
            for (int i = 0; i < dictionary->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* node = dictionary->topLevelItem(i);
                if (node->text(0) != "数据 1") continue;
                for (int k = 0; k < node->childCount(); ++k) fields << node->child(k)->text(0);
            }
            // Compares the order too: the dictionary has to list the fields just as
            // LabelValueNames returns them.
            EXPECT_EQ(fields, LabelValueNames());
        }

        // Both choices now differ from what is stored, so the checks after the save can't pass on
        // the old values.
        d.AdvComboBox1->setCurrentIndex(0);
        d.RadioButton3->setChecked(true);
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QApplication::setActiveWindow(&d);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(boxes.texts(), QStringList{"保存完成！"});
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(scalar("select Tm_lx from Sys_Setup").toInt(), 2);
    // Saving updates the database row and the running session's mode together, so the next print
    // run follows the new mode without a restart.
    EXPECT_EQ(LabelCodeMode, 2);
    EXPECT_EQ(Printing::ChosenLabelTemplate(), "标签40x30.rmf");

    // Without the rights: the permission box, nothing saved, no designer.
    denySetupRight(18);
    // Right 14 is at index 13. It is taken away after right 18 because denySetupRight rebuilds the
    // whole string.
    UserRights[1][13] = QLatin1Char('0');
    // Drops the designer request recorded above, so that an empty list at the end means no new one
    // was made.
    m_modes.clear();
    {
        TF_TM_SetReport d;
        d.show();
        d.RadioButton2->setChecked(true);
        yytest::ModalScript modal;
        // Two permission boxes are expected, one for the refused save and one for the refused
        // design, so two handlers are queued.
        modal.on("F_Popedom", [](QWidget* box) { click(box, "Button1"); });
        modal.on("F_Popedom", [](QWidget* box) { click(box, "Button1"); });
        click(d, "Button1");
        click(d, "Label_Design");
        EXPECT_EQ(modal.pending(), 0);
        // A refused save leaves the dialog open with the operator's choices still in it.
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_TRUE(m_modes.isEmpty());
    EXPECT_EQ(scalar("select Tm_lx from Sys_Setup").toInt(), 2);
    EXPECT_EQ(LabelCodeMode, 2);
}

// Follows one dialog through two refused saves, one for a bad identifier and one for a missing
// right, to a successful one, checking the stored row after each.
TEST_F(LabelsTest, ScaleCodeSettings)
{
    TF_tmc d;
    d.show();
    EXPECT_EQ(d.ComboBox1->currentText(), "重量码");
    EXPECT_EQ(d.Edit1->text(), "99");
    EXPECT_EQ(d.Label_Code->text(), "商品重量码 ");

    // The mode's four texts change as soon as the mode does.
    d.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(d.Label_Explain->text(), "金额码是指“商品重量码”部分显示的是商品的金额(如上图显示)。");
    EXPECT_EQ(d.Label_Code->text(), "商品金额码 ");
    EXPECT_EQ(d.Label_CodeLen->text(), "商品金额码位数：");
    EXPECT_EQ(d.Label_LenText->text(), "商品金额码位数固定5位，其中整数3位，小数2位。");
    // Choosing a mode changes only the texts; the stored mode stays 0 until the save.
    EXPECT_EQ(scalar("select tm_ms from tmc").toInt(), 0);

    // The picture page and back.
    click(d, "Button3");
    EXPECT_EQ(d.PageControl1->currentIndex(), 1);
    click(d, "Button4");
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);

    // The letter is dropped while typing, which leaves one digit, and the save accepts nothing but
    // two.
    type(d, "Edit1", "2a");
    EXPECT_EQ(d.Edit1->text(), "2");
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(d, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{"电子秤标识码只有是两位的数字！"});
    }
    EXPECT_EQ(scalar("select tm_bs from tmc").toString(), "99");

    // Without right 18 nothing is stored.
    type(d, "Edit1", "20");
    denySetupRight(18);
    {
        yytest::ModalScript modal;
        modal.on("F_Popedom", [](QWidget* box) { click(box, "Button1"); });
        click(d, "Button1");
        EXPECT_EQ(modal.pending(), 0);
    }
    EXPECT_EQ(scalar("select tm_bs from tmc").toString(), "99");

    // Clearing the rights string lifts the denial set above, so the same button now saves.
    UserRights[1].clear();
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    click(d, "Button1");
    EXPECT_EQ(boxes.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Saving changes the existing row and adds no second one.
    EXPECT_EQ(scalar("select count(*) from tmc").toInt(), 1);
    // The mode was chosen before both refusals and is stored only now, so a refused save doesn't
    // reset the operator's choice.
    EXPECT_EQ(scalar("select tm_ms from tmc").toInt(), 1);
    EXPECT_EQ(scalar("select tm_bs from tmc").toString(), "20");
}

// The scale settings as the operator sees them: caption, main page texts, the read-only lengths,
// the mode back to 重量码, the refusal's icon and focus; 退出 and Esc store nothing.
TEST_F(LabelsTest, ScaleCodeSettingsPageTextsAndWaysOut)
{
    enum class Way { Exit, Esc };
    // Each way out gets a new dialog. The second pass also relies on the first having stored
    // nothing, since it expects the same starting values.
    for (Way way : {Way::Exit, Way::Esc}) {
        TF_tmc d;
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("条码秤设置"));
        QStringList texts;
        // The search also returns labels on the page that isn't showing, so both pages are covered
        // without switching. Only presence is checked, not order.
        for (QLabel* l : d.findChildren<QLabel*>())
            texts << l->text();
        for (const char* t : {"条码模式：", "电子秤标识码：", "电子秤标识码 ", "商品条码  ", "校验码 ",
                              "电子秤标识码是指电子秤打出的条码的前两位标识。", "商品条码是在商品基本信息中设置的条码，位数固定5位。",
                              "只要以上参数设置正确，本系统可以支持所有品牌的电子条码秤。", "商品条码位数："})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
        for (const char* name : {"Edit2", "Edit3"}) {
            auto* e = yytest::child<QLineEdit>(&d, name);
            EXPECT_EQ(e->text(), QStringLiteral("5")) << name;
            EXPECT_TRUE(e->isReadOnly()) << name;
        }
        EXPECT_EQ(yytest::child<QAbstractButton>(&d, "Button1")->text(), QStringLiteral("保存"));
        EXPECT_EQ(yytest::child<QAbstractButton>(&d, "Button2")->text(), QStringLiteral("退出"));
        EXPECT_EQ(yytest::child<QAbstractButton>(&d, "Button4")->text(), QStringLiteral("返回"));
        // Goes to the other mode and back because setting a combo box to the index it already has
        // sends no change signal, so the texts wouldn't be set again.
        d.ComboBox1->setCurrentIndex(1);
        d.ComboBox1->setCurrentIndex(0);
        EXPECT_EQ(d.Label_Explain->text(), QStringLiteral("重量码是指“商品重量码”部分显示的是商品的重量(如上图显示)。"));
        EXPECT_EQ(d.Label_Code->text(), QStringLiteral("商品重量码 "));
        EXPECT_EQ(d.Label_CodeLen->text(), QStringLiteral("商品重量码位数："));
        EXPECT_EQ(d.Label_LenText->text(), QStringLiteral("商品重量码位数固定5位，其中整数2位，小数3位。"));
        d.Edit1->clear();
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            click(d, "Button1");
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("电子秤标识码只有是两位的数字！"));
            EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
            EXPECT_EQ(boxes.shown()[0].icon, QMessageBox::Information);
        }
        // After the refusal the cursor is back in the field that has to be corrected.
        EXPECT_EQ(d.focusWidget(), d.Edit1);
        // Leaves a valid identifier and another mode unsaved, so that a way out which stored them
        // would show up in the checks below.
        type(d, "Edit1", "21");
        d.ComboBox1->setCurrentIndex(1);
        if (way == Way::Exit)
            click(d, "Button2");
        else
            yytest::press(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(scalar("select tm_bs from tmc").toString(), "99");
        EXPECT_EQ(scalar("select tm_ms from tmc").toInt(), 0);
    }
}

// The menu and the settings hub open the label screen and the scale settings by name.
TEST_F(LabelsTest, WindowsAreRegisteredByName)
{
    yytest::PrintRoutinesInstalled routines;
    for (const char* name : {"TF_Set_BarCode", "TF_tmc"}) {
        const Nav::RegisteredWindow* w = Nav::WindowRegistry::Instance().Find(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->docked);
        // The window is made without a parent, so nothing else would delete it; the smart pointer
        // does.
        std::unique_ptr<QWidget> made(w->factory(nullptr));
        EXPECT_EQ(made->objectName(), Nav::DefaultFormName(QString::fromLatin1(name)));
    }
}

// The shipped label templates read and keep their form (a template read and saved is unchanged).
TEST_F(LabelsTest, ShippedLabelTemplatesAreCanonical)
{
    // Loads each template, turns it back into text and compares that with the file. If they
    // differed, merely opening and saving a template in the designer would change it.
    for (const QString& name : Printing::ShippedLabelTemplates()) {
        const QString path = Printing::LabelTemplatePath(name);
        QString error;
        const auto t = ReportTemplate::Load(path, &error);
        ASSERT_TRUE(t) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(t->ToText(), QString::fromUtf8(f.readAll())) << name.toStdString();
    }
}

// A full run of 1,000 labels, alternating symbologies, laid out and written to PDF.
TEST_F(LabelsTest, ThousandLabelsRenderToPdf)
{
    // Fills entries 1 to 1000 directly, without goods in the database, so the time measured below
    // is that of the report alone.
    for (int i = 1; i <= Printing::kMaxLabels; ++i) {
        TM_Record r;
        // Pads the number to four digits: 1 gives YP0001 and 1000 gives YP1000.
        r.P_ID = QStringLiteral("YP%1").arg(i, 4, 10, QLatin1Char('0'));
        r.P_Name = QStringLiteral("阿莫西林胶囊%1").arg(i);
        // Odd labels carry the EAN-13 and even ones their goods code, such as YP0002, so the
        // symbology changes at every label, the least favourable order for the layout.
        r.P_Tm = i % 2 ? kEan : r.P_ID;
        r.P_RetailPrice = QStringLiteral("8.50");
        LabelBuffer[i] = r;
    }
    // Measured in the processor time this process spends, which other work on a busy machine does
    // not lengthen as it lengthens the time on the clock.
    auto cpuMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        // Whole seconds and nanoseconds are both turned into milliseconds: 2 s and 345,678,901 ns
        // give 2345.
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const qint64 start = cpuMs();
    // Builds the report directly and not through PrintLabels, so the interceptor isn't called and
    // the run is rendered only once.
    Report report;
    QString error;
    ASSERT_TRUE(Printing::BuildLabelReport(Printing::kMaxLabels, report, &error)) << error.toStdString();
    const ReportDocument doc = report.Render();
    ASSERT_TRUE(doc.WritePdf(m_home.filePath("thousand.pdf"), &error)) << error.toStdString();
    const qint64 ms = cpuMs() - start;
    RecordProperty("milliseconds", int(ms));
    std::printf("1000 labels to PDF: %lld ms\n", static_cast<long long>(ms));
    EXPECT_EQ(doc.PageCount(), Printing::kMaxLabels);
    // Pages count from 0, so page 999 is the thousandth label and must carry the name ending in
    // 1000.
    EXPECT_TRUE(doc.PageTexts(999).contains("阿莫西林胶囊1000"));
    EXPECT_LT(ms, 30000); // the aim is under 10 s; this only catches a run gone badly wrong
}

// The label screen and its dialogs by every control the operator has: the bar, the criteria and
// the columns; Enter in the text; a double click and the grid menu's 设置数量 opening the count
// dialog (its captions, Esc leaving the count, an emptied count saving 0); 清除数量's two entries;
// the category panel (取消, a double click on a node); 条码设置 with its captions (Esc saves
// nothing); the count prompt's buttons and Esc; Esc closing the screen.
TEST_F(LabelsTest, TheLabelScreenAndItsDialogsByEveryControl)
{
    counts(4, 0, 1);
    exec("update Sys_Setup set Tm_lx = 0");
    TF_Set_BarCode w;
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("条码打印"));
    QStringList bar;
    for (const char* n : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5"})
        bar << yytest::child<QAbstractButton>(&w, n)->text();
    EXPECT_EQ(bar, (QStringList{"设置数量", "清除数量", "条码设置", "打印条码", "退出"}));
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"药品类型：", "药品编码或名称："})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(w.CheckBox1->text(), QStringLiteral("只显示有数量的记录"));
    QStringList titles;
    for (int c = 0; c < w.Grid->Model()->columnCount(); ++c)
        titles << w.Grid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"药品编码", "药品名称", "药品类型", "零售价", "会员价", "条码", "单位", "剂型", "规格", "打印数量"}));

    auto* text = yytest::child<QLineEdit>(&w, "SearchEdit");
    yytest::typeText(text, QStringLiteral("维生素"));
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_EQ(w.Grid->RowCount(), 1);
    text->clear();
    // Enter on an empty text lists everything again, which the steps below need.
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_EQ(w.Grid->RowCount(), 3);
    EXPECT_EQ(w.Grid->FooterText(0), QStringLiteral("记录数："));
    EXPECT_EQ(w.Grid->FooterValue("TM_SL").toInt(), 5);

    // A double click: the count dialog; Esc leaves the count; an emptied count saves 0.
    yytest::ModalScript modal;
    // Two handlers are queued for the same dialog: the double click uses the first, the menu entry
    // the second.
    modal.on("F_TM_SL", [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("设置条码打印数量"));
        QStringList captions;
        for (QLabel* l : d->findChildren<QLabel*>())
            captions << l->text();
        for (const char* c : {"商品编码：", "商品名称：", "单    位：", "规    格：", "型    号：", "打印数量："})
            EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
        EXPECT_EQ(yytest::child<QAbstractButton>(d, "Button1")->text(), QStringLiteral("保存(F5)"));
        EXPECT_EQ(yytest::child<QAbstractButton>(d, "Button2")->text(), QStringLiteral("退出(Esc)"));
        EXPECT_EQ(yytest::child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("4"));
        // Types a 9 over the stored 4 before leaving with Esc, so a count that was saved by
        // mistake would show.
        type(d, "Edit1", QStringLiteral("9"));
        yytest::press(d, Qt::Key_Escape);
    });
    modal.on("F_TM_SL", [](QWidget* d) {
        auto* edit = yytest::child<QLineEdit>(d, "Edit1");
        edit->clear();
        yytest::press(d, Qt::Key_F5);
    });
    QTableView* view = w.Grid->View();
    // Finds the row by goods code instead of assuming its position; -1 makes the check below stop
    // the test if the goods isn't listed.
    const int first = w.Query.Locate(QStringLiteral("P_ID"), QStringLiteral("YP001")) ? w.Query.CurrentRawRow() : -1;
    ASSERT_GE(first, 0);
    w.Grid->SetCurrentSourceRow(first);
    // The click position is taken only after the row is made current, since it is computed from
    // the current index.
    const QPoint at = view->visualRect(view->currentIndex()).center();
    // An item view receives its mouse events through the viewport, so the click is sent there and
    // not to the view.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(count("YP001"), 4);
    w.Grid->SetCurrentSourceRow(first);
    // Opens the grid's menu, picks 设置数量 and returns the entries it saw; the second count dialog
    // runs within this call.
    const QList<yytest::MenuEntry> entries = yytest::openContextMenu(w.Grid->View(), QPoint(5, 5), QStringLiteral("设置数量"));
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(count("YP001"), 0) << "an emptied count is 0";
    // The screen's own entries and the column chooser; no grid 导出/打印 beside 条码打印.
    EXPECT_EQ(yytest::captions(entries), (QStringList{"设置数量", "清除当前打印数量", "清除所有打印数量", "条码设置", "条码打印",
                                                       "", "设置显示列"}));

    // 清除数量 drops its two entries.
    QStringList drop;
    // Queued before the click because the open menu holds the click until it closes. The timer
    // fires while the menu is up, notes its entries and closes it; if no menu opened, the list
    // stays empty and the comparison fails.
    QTimer::singleShot(0, [&drop] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                drop << a->text();
            menu->close();
        }
    });
    click(w, "ToolButton2");
    EXPECT_EQ(drop, (QStringList{"清除当前打印数量", "清除所有打印数量"}));

    // The category panel: 取消 keeps "所有类型"; a double click on a node takes it.
    click(w, "SpeedButton_Type");
    auto* panel = yytest::child<QWidget>(&w, "Panel_Tree");
    ASSERT_TRUE(panel->isVisible());
    click(w, "Button_TreeCancel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(w.Edit_Type->text(), QStringLiteral("所有类型"));
    click(w, "SpeedButton_Type");
    auto* tree = yytest::child<QTreeView>(&w, "RzTreeView1");
    // 中药 lies below the top node, and a node under a collapsed parent has no rectangle to click
    // on.
    tree->expandAll();
    // Without the recursive flag only top-level nodes would be searched, and 中药 isn't one.
    const auto found = qobject_cast<QStandardItemModel*>(tree->model())->findItems(QStringLiteral("中药"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QRect node = tree->visualRect(found.first()->index());
    // The single click makes the node current first, as the first press of a real double click
    // would.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, node.center());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(w.Edit_Type->text(), QStringLiteral("中药"));
    EXPECT_EQ(w.Grid->RowCount(), 1) << "中药 and its 颗粒";
    // After a category is taken, the focus is in the search text, so the operator can type on at
    // once.
    EXPECT_EQ(w.focusWidget(), text);

    // 条码设置: its captions; Esc saves nothing.
    modal.on("F_TM_SetReport", [](QWidget* d) {
        // The cast isn't checked at run time; it relies on the name F_TM_SetReport belonging to a
        // TF_TM_SetReport.
        auto* set = static_cast<TF_TM_SetReport*>(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("条码设置"));
        QStringList captions;
        for (QLabel* l : d->findChildren<QLabel*>())
            captions << l->text();
        EXPECT_TRUE(captions.contains(QStringLiteral("选择使用的条码类型：")));
        EXPECT_TRUE(captions.contains(QStringLiteral("如果用户使用的条码没有在上面列表中，请与软件销售商联系。")));
        EXPECT_EQ((QStringList{set->RadioButton1->text(), set->RadioButton2->text(), set->RadioButton3->text()}),
                  (QStringList{"打印时只打印条码", "打印时只打印商品编号", "条码为空是打商品编号"}));
        EXPECT_EQ(set->Label_Design->text(), QStringLiteral("设计条码报表"));
        EXPECT_EQ(set->Button1->text(), QStringLiteral("保存(F5)"));
        EXPECT_EQ(set->Button2->text(), QStringLiteral("退出(Esc)"));
        // Selects mode 1 before Esc, so both the stored mode and the session's mode have something
        // to differ from if the dialog saved.
        set->RadioButton2->setChecked(true);
        yytest::press(d, Qt::Key_Escape);
    });
    click(w, "ToolButton3");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(scalar("select Tm_lx from Sys_Setup").toInt(), 0);
    EXPECT_EQ(LabelCodeMode, 0);

    yytest::press(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    // The count prompt: its text and buttons; Esc and 取消(Esc) cancel.
    for (bool byKey : {true, false}) {
        TF_TM_Yn prompt;
        // The prompt is shown without running it modally, so the key or click can be sent from
        // here and the result read afterwards.
        prompt.show();
        EXPECT_EQ(prompt.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                  QStringLiteral("您确认要打印该商品的条码吗？如果要打印请输入打印数量"));
        EXPECT_EQ(prompt.Button1->text(), QStringLiteral("确定(F5)"));
        EXPECT_EQ(prompt.Button2->text(), QStringLiteral("取消(Esc)"));
        if (byKey)
            yytest::press(&prompt, Qt::Key_Escape);
        else
            QTest::mouseClick(prompt.Button2, Qt::LeftButton);
        EXPECT_EQ(prompt.result(), QDialog::Rejected);
        EXPECT_FALSE(prompt.isVisible());
    }
}

} // namespace
