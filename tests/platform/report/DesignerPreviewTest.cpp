// The designer (place, move, size, edit, save; a template survives save and load unchanged) and the
// preview (pages, find, page setup, exports), driven as a user would.

#include "platform/report/widgets/ReportDesigner.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/report/widgets/ReportPreview.h"
#include "tests/harness/MsgBoxScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Both tests below build on this text. It must stay in exactly the form the template writer
// yields, since the designer test compares the saved file with it byte for byte. Band 0 is the
// title and band 1 the master band over link 1; these indexes, the names Memo1 and Memo2 and the 6
// mm row height all enter the expected values.
const char* kTemplate = R"(yyreport 1
report title="入库单"
page width=210 height=297 left=10 top=10 right=10 bottom=10
font family="WenQuanYi Micro Hei" size=9
var name="单号" value=""
band kind=title height=20
text name=Memo1 x=0 y=0 w=190 h=10 align=center size=16 bold=1 text="入库单 [单号]"
band kind=master link=1 height=6
text name=Memo2 x=0 y=0 w=60 h=6 frame=1 text="[1.P_Name]"
)";

// Opened without the Text flag, so line ends come back as they are on disk, which the byte for
// byte comparison needs.
QString readFile(const QString& f)
{
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Delivers the event directly and returns once it is handled, so the next statement can check the
// result. The buttons argument is what is still held after the event: the left button for a press
// or a drag, none for a release.
void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(ReportDesigner, SaveWithoutChangesKeepsTheFileAndEditsSurviveReload)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("rkd.rmf");
    {
        // The block closes the file, and so flushes it, before the report loads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kTemplate));
    }
    Report report;
    ASSERT_TRUE(report.LoadFromFile(file));
    auto rows = std::make_shared<ReportTable>(QStringList{"P_Name", "sl"});
    report.SetLink("1", rows);

    {
        ReportDesigner d(report);
        d.show();
        QTest::mouseClick(d.findChild<QPushButton*>("SaveButton"), Qt::LeftButton);
        EXPECT_TRUE(d.Saved());
        EXPECT_EQ(readFile(file).toStdString(), std::string(kTemplate));   // canonical form: byte for byte
        // The dictionary lists the variables and the link's fields.
        auto* tree = d.findChild<QTreeWidget*>("Dictionary");
        EXPECT_FALSE(tree->findItems("单号", Qt::MatchRecursive).isEmpty());
        EXPECT_FALSE(tree->findItems("sl", Qt::MatchRecursive).isEmpty());
    }

    ReportDesigner d(report);
    d.show();
    auto* canvas = d.Canvas();
    // Select the master band by its caption, add a text object, type its text, insert a field reference.
    const QRectF band = canvas->BandRect(1);
    // The caption lies outside BandRect: the point is 5 pixels above its top edge. The band is
    // selected first because the new text is expected in it, as object 1 after Memo2.
    mouse(canvas, QEvent::MouseButtonPress, band.topLeft() + QPointF(5, -5), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, band.topLeft() + QPointF(5, -5), Qt::NoButton);
    ASSERT_EQ(canvas->SelectedBand(), 1);
    QTest::mouseClick(d.findChild<QPushButton*>("AddText"), Qt::LeftButton);
    ASSERT_EQ(canvas->SelectedObject(), 1);
    auto* text = d.findChild<QLineEdit*>("ObjText");
    // With everything selected, the insert replaces the initial text. This has to come before the
    // double-click below, as the field reference is expected behind it: "数量：[1.sl]".
    text->selectAll();
    text->insert("数量：");
    Q_EMIT text->textEdited(text->text());
    auto* tree = d.findChild<QTreeWidget*>("Dictionary");
    auto* sl = tree->findItems("sl", Qt::MatchRecursive).value(0);
    ASSERT_TRUE(sl);
    // Emitting the signal needs no tree item on screen, so it works for a nested field whether or
    // not its branch is open.
    Q_EMIT tree->itemDoubleClicked(sl, 0);
    d.findChild<QCheckBox*>("ObjFrame")->setChecked(true);
    // Drag it 20 mm right and 1 mm down; then widen it by 10 mm with its corner handle.
    QRectF r = canvas->ObjectRect(1, 1);
    // The canvas shows 4 pixels to the millimetre here: 80 by 4 pixels make 20 by 1 mm.
    mouse(canvas, QEvent::MouseButtonPress, r.center(), Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, r.center() + QPointF(80, 4), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, r.center() + QPointF(80, 4), Qt::NoButton);
    // The object has moved, so its rectangle is read again; the old one would miss the corner
    // handle.
    r = canvas->ObjectRect(1, 1);
    mouse(canvas, QEvent::MouseButtonPress, r.bottomRight() - QPointF(1, 1), Qt::LeftButton);
    // From 1 pixel inside the corner to 39 beyond it is 40 pixels, or 10 mm; the height stays, as
    // both points are 1 pixel above the bottom edge.
    mouse(canvas, QEvent::MouseMove, r.bottomRight() + QPointF(39, -1), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, r.bottomRight() + QPointF(39, -1), Qt::NoButton);
    // Arrow keys move by half a millimetre.
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(d.findChild<QDoubleSpinBox*>("ObjX")->value(), 19.5);
    // The band gets taller through its property.
    auto* height = d.findChild<QDoubleSpinBox*>("BandHeight");
    height->setValue(8);
    QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(d.Saved());

    auto saved = ReportTemplate::Load(file);
    ASSERT_TRUE(saved);
    // The saved template is read afresh from disk, so the values checked below have been through
    // the text form and back.
    EXPECT_EQ(*saved, d.Template());
    const ReportObject& o = saved->bands[1].objects[1];
    // Second in its band but third by name, since Memo1 in the title band counts too.
    EXPECT_EQ(o.name, "Memo3");
    EXPECT_EQ(o.text, "数量：[1.sl]");
    EXPECT_TRUE(o.frame);
    EXPECT_DOUBLE_EQ(o.x, 19.5);
    EXPECT_DOUBLE_EQ(o.y, 1);
    EXPECT_DOUBLE_EQ(o.w, 40);
    EXPECT_DOUBLE_EQ(saved->bands[1].height, 8);

    // Delete removes the selected object.
    QTest::keyClick(canvas, Qt::Key_Delete);
    // The object is still selected after the save. Only the template in memory is checked; the
    // file is not saved again.
    EXPECT_EQ(d.Template().bands[1].objects.size(), 1);
}

TEST(ReportPreview, PagesFindPageSetupAndExports)
{
    auto t = ReportTemplate::Parse(QString::fromUtf8(kTemplate));
    ASSERT_TRUE(t);
    Report report(*t);
    auto rows = std::make_shared<ReportTable>(QStringList{"P_Name"});
    // 277 mm between the margins hold at most 46 rows of 6 mm, so 120 rows need a third page, and
    // row 100 cannot be on the first two, which hold 92 at most.
    for (int i = 1; i <= 120; ++i) rows->AddRow({QStringLiteral("商品%1").arg(i)});
    report.SetLink("1", rows);
    ReportPreview p(report);
    p.show();
    const int pages = p.Document().PageCount();
    ASSERT_EQ(pages, 3);
    QTest::mouseClick(p.findChild<QToolButton*>("NextButton"), Qt::LeftButton);
    // CurrentPage counts from 0 while the label counts from 1, so the last page is 2 here and 3 in
    // the label.
    EXPECT_EQ(p.CurrentPage(), 1);
    QTest::mouseClick(p.findChild<QToolButton*>("LastButton"), Qt::LeftButton);
    EXPECT_EQ(p.CurrentPage(), 2);
    EXPECT_EQ(p.findChild<QLabel*>("PageLabel")->text(), "第 3/3 页");
    QTest::keyClick(&p, Qt::Key_Home);
    EXPECT_EQ(p.CurrentPage(), 0);
    auto* find = p.findChild<QLineEdit*>("FindEdit");
    // Only row 100 contains this text. The search starts from the first page, so reaching page 2
    // shows that it moved the view.
    find->setText("商品100");
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(p.CurrentPage(), 2);
    {
        yytest::MsgBoxScript script;
        // The answer is queued before the key press, because the box opens while that key is being
        // handled.
        script.answer(QMessageBox::Ok);
        find->setText("没有的");
        QTest::keyClick(find, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{"没有找到：没有的"});
    }
    const int width = p.findChild<QLabel*>("PageImage")->pixmap().width();
    p.SetZoom(2.0);
    EXPECT_NEAR(p.findChild<QLabel*>("PageImage")->pixmap().width(), width * 2, 2);
    // A landscape page holds fewer lines: more pages.
    p.SetPage(297, 210, 10, 10, 10, 10);
    EXPECT_GT(p.Document().PageCount(), pages);

    QTemporaryDir dir;
    EXPECT_TRUE(p.SavePdf(dir.filePath("a.pdf")));
    // Made after the PDF export, so its list holds just what the workbook export shows.
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    EXPECT_TRUE(p.SaveXlsx(dir.filePath("a.xlsx")));
    EXPECT_EQ(script.texts(), QStringList{"导出完成！"});
}

TEST(ReportOutput, EveryShowGoesThroughTheInterceptor)
{
    Report r;
    QList<ReportOutput::Mode> seen;
    auto old = ReportOutput::SetInterceptor([&](Report&, ReportOutput::Mode m, const QString&) {
        seen << m;
        return true;
    });
    // These checks must not end the test early: the interceptor holds a reference to seen and has
    // to be taken out before seen goes away.
    EXPECT_TRUE(ReportOutput::Show(r, ReportOutput::Mode::Preview));
    EXPECT_TRUE(ReportOutput::Show(r, ReportOutput::Mode::Print));
    ReportOutput::SetInterceptor(old);
    EXPECT_EQ(seen, (QList<ReportOutput::Mode>{ReportOutput::Mode::Preview, ReportOutput::Mode::Print}));
}
