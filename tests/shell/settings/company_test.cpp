// Company information: the logo's round trip (JPEG kept as it is, a bitmap stored as JPEG,
// other files refused), removing the logo, the program-wide copies, and a failed save.

#include "SettingsTest.h"

#include "core/dm/Globals.h"
#include "shell/settings/CompanyStore.h"
#include "shell/settings/TF_Company.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using settingstest::SettingsTest;

// Fixture for the company dialog. The file chooser is a replaceable static function of TF_Company,
// so tests can hand the dialog a file from a temporary directory instead of opening a real
// chooser.
class Company : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        previousChooser = TF_Company::ChoosePictureFile;
    }
    void TearDown() override
    {
        // The chooser is static and outlives the dialog, so a test's replacement would otherwise
        // stay in force for the next test.
        TF_Company::ChoosePictureFile = previousChooser;
        SettingsTest::TearDown();
    }

    // A small picture in the given format.
    QString picture(const QString& name, const char* format, QSize size = QSize(40, 24))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // The left half is red and the right half white: at 40 pixels wide, columns 0 to 19 are
        // red. Later checks read the pixel at 0,0 and expect red.
        p.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
        // Painting has to be finished before the image is saved.
        p.end();
        const QString path = dir.filePath(name);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // "打开图片" with the file chooser answering the given file.
    void openPicture(TF_Company& dialog, const QString& path)
    {
        // The path is captured by copy, since the chooser stays installed after this function has
        // returned.
        TF_Company::ChoosePictureFile = [path](QWidget*) { return path; };
        dialog.findChild<QAction*>("N1")->trigger();
    }
    // Saves and expects exactly one message, the success one, after which the dialog has closed as
    // accepted. The script comes before the click because the message box is modal.
    void saveAndClose(TF_Company& dialog)
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        dialog.findChild<QPushButton*>("Button1")->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功！")});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    QByteArray storedImage() { return scalar("select C_Image from Company").toByteArray(); }

    // Removes itself and its files when the fixture object is destroyed.
    QTemporaryDir dir;
    std::function<QString(QWidget*)> previousChooser;
};

TEST_F(Company, JpegLogoRoundTrip)
{
    const QString path = picture("logo.jpg", "JPEG");
    {
        TF_Company dialog;
        dialog.findChild<QLineEdit*>("AdvEdit1")->setText(QStringLiteral("康宁大药房"));
        dialog.findChild<QLineEdit*>("AdvEdit4")->setText(QStringLiteral("0571-88886666"));
        openPicture(dialog, path);
        saveAndClose(dialog);
    }
    // The new values take the place of the row that was there, so the count stays at one.
    EXPECT_EQ(count("Company"), 1);
    EXPECT_EQ(storedImage(), bytesOf(path)); // the file's own bytes
    EXPECT_EQ(CompanyName, QStringLiteral("康宁大药房"));
    EXPECT_EQ(CompanyTel, QStringLiteral("0571-88886666"));
    // The program-wide copy holds the same bytes as the file, and CompanyLogo is the picture
    // decoded from them.
    EXPECT_EQ(CompanyLogoStream, bytesOf(path));
    EXPECT_EQ(CompanyLogo.size(), QSize(40, 24));

    // The next start reads the same logo.
    CompanyLogo = QImage();
    // The copies are emptied first, so the values checked below can come from LoadCompany alone.
    CompanyName.clear();
    QString error;
    ASSERT_TRUE(LoadCompany(db(), &error)) << error.toStdString();
    EXPECT_EQ(CompanyName, QStringLiteral("康宁大药房"));
    EXPECT_EQ(CompanyLogo.size(), QSize(40, 24));

    // A second dialog reads the logo from the table, which shows that the first one stored it and
    // did not just keep it in memory.
    TF_Company again;
    EXPECT_EQ(again.Picture(), bytesOf(path));
    EXPECT_EQ(again.findChild<QLineEdit*>("AdvEdit1")->text(), QStringLiteral("康宁大药房"));
}

// Every format the picker offers is accepted and stored as JPEG.
TEST_F(Company, OtherPictureFormatsAreStoredAsJpeg)
{
    // Qt reads GIF but does not write it: a one-pixel red GIF, written by hand.
    const QString gif = dir.filePath("logo.gif");
    {
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the data contains zero bytes; without it QByteArray would
        // stop at the first one.
        f.write(QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                           "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                           35));
    }
    // Each file is paired with the size it must still have after the conversion, down to the 1 by
    // 1 GIF.
    const struct {
        QString path;
        QSize size;
    } files[] = {{picture("logo.bmp", "BMP", QSize(30, 20)), QSize(30, 20)},
                 {picture("logo.png", "PNG", QSize(30, 20)), QSize(30, 20)},
                 {gif, QSize(1, 1)}};
    for (const auto& file : files) {
        SCOPED_TRACE(qPrintable(file.path));
        // The suffix doubles as Qt's format name, so logo.bmp is looked up as bmp. If Qt cannot
        // read that format here, the test stops with a clear reason.
        const QByteArray format = QFileInfo(file.path).suffix().toLatin1();
        ASSERT_TRUE(QImageReader::supportedImageFormats().contains(format)) << "the picker offers it";
        {
            TF_Company dialog;
            // No answer is queued, because opening a valid picture must not show a message.
            yytest::MsgBoxScript none;
            openPicture(dialog, file.path);
            EXPECT_TRUE(none.shown().isEmpty());
            saveAndClose(dialog);
        }
        const QByteArray stored = storedImage();
        ASSERT_GE(stored.size(), 3);
        EXPECT_EQ(stored.left(3), QByteArray("\xFF\xD8\xFF", 3)); // JPEG
        QImage back;
        // Naming the format makes Qt read the bytes as JPEG and not guess from their content.
        ASSERT_TRUE(back.loadFromData(stored, "JPEG"));
        EXPECT_EQ(back.size(), file.size);
        // JPEG is lossy, so pure red with 255 red and 0 green may come back slightly changed; the
        // limits of 200 and 80 leave room for that.
        EXPECT_GT(qRed(back.pixel(0, 0)), 200); // the red part stays red
        EXPECT_LT(qGreen(back.pixel(0, 0)), 80);
        QString error;
        ASSERT_TRUE(LoadCompany(db(), &error));
        EXPECT_EQ(CompanyLogo.size(), file.size);
    }
    // A transparent PNG: the transparent part becomes white, not black.
    QImage clear(QSize(20, 20), QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so simply dropping the alpha channel would give a
    // black picture.
    clear.fill(Qt::transparent);
    const QString path = dir.filePath("clear.png");
    ASSERT_TRUE(clear.save(path, "PNG"));
    QByteArray jpeg;
    QString error;
    ASSERT_TRUE(PictureFileToJpeg(path, &jpeg, &error)) << qPrintable(error);
    QImage back;
    ASSERT_TRUE(back.loadFromData(jpeg, "JPEG"));
    // White is 255 and black 0, so a grey value above 240 means white with a little JPEG loss.
    EXPECT_GT(qGray(back.pixel(10, 10)), 240);
}

// Covers two ways of looking like a picture: plain text with a .jpg suffix, and a PNG signature
// followed by 20 zero bytes. Neither the name nor the first bytes may be enough.
TEST_F(Company, FilesThatAreNoPictureAreRefusedAndThePictureStays)
{
    const QString jpeg = picture("logo.jpg", "JPEG");
    const QString text = dir.filePath("notes.jpg");
    const QString broken = dir.filePath("broken.png");
    {
        // The inner block closes both files, so their content is on disk before the dialog reads
        // them.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        QFile b(broken);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20, '\0'));
    }
    TF_Company dialog;
    // A valid picture is opened first, so there is something that a refused file could wrongly
    // replace.
    openPicture(dialog, jpeg);
    for (const QString& refused : {text, broken}) {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        openPicture(dialog, refused);
        EXPECT_EQ(boxes.shown().size(), 1) << refused.toStdString();
        EXPECT_EQ(dialog.Picture(), bytesOf(jpeg));
    }
    // A cancelled chooser changes nothing either.
    TF_Company::ChoosePictureFile = [](QWidget*) { return QString(); };
    // An empty path is how the chooser reports a cancel. No message script is set up, as no box is
    // expected.
    dialog.findChild<QAction*>("N1")->trigger();
    EXPECT_EQ(dialog.Picture(), bytesOf(jpeg));
}

TEST_F(Company, RemovedLogoIsStoredAsNull)
{
    {
        TF_Company dialog;
        openPicture(dialog, picture("logo.jpg", "JPEG"));
        saveAndClose(dialog);
    }
    // Makes sure there is a logo to remove; otherwise the null checks at the end would prove
    // nothing.
    ASSERT_FALSE(CompanyLogo.isNull());
    {
        TF_Company dialog;
        ASSERT_FALSE(dialog.Picture().isEmpty());
        // N2 clears the picture in the dialog; the row and the program-wide copies change with the
        // save below.
        dialog.findChild<QAction*>("N2")->trigger();
        EXPECT_TRUE(dialog.Picture().isEmpty());
        // Only the save changes the stored logo.
        EXPECT_FALSE(storedImage().isEmpty());
        saveAndClose(dialog);
    }
    // Asked in SQL, because storedImage returns an empty array both for NULL and for an empty
    // value.
    EXPECT_EQ(scalar("select count(*) from Company where C_Image is null").toInt(), 1);
    EXPECT_TRUE(CompanyLogo.isNull());
    EXPECT_TRUE(CompanyLogoStream.isEmpty());
}

TEST_F(Company, EmptyTableOpensEmptyAndSavingCreatesTheRow)
{
    // A test starts with one company row, so it has to be deleted to reach the empty state.
    exec("delete from Company");
    TF_Company dialog;
    for (const char* name : {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5", "AdvEdit6"})
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(name)->text().isEmpty()) << name;
    EXPECT_TRUE(dialog.Picture().isEmpty());
    dialog.findChild<QLineEdit*>("AdvEdit6")->setText(QStringLiteral("www.example.cn"));
    saveAndClose(dialog);
    EXPECT_EQ(count("Company"), 1);
    EXPECT_EQ(scalar("select C_Net from Company").toString(), QStringLiteral("www.example.cn"));
    EXPECT_EQ(CompanyWeb, QStringLiteral("www.example.cn"));
}

TEST_F(Company, EverySaveLeavesOneRow)
{
    // Together with the row already there this makes two, a state the save must reduce to one.
    exec("insert into Company(C_Name) values ('旧名称二')");
    ASSERT_EQ(count("Company"), 2);
    TF_Company dialog;
    dialog.findChild<QLineEdit*>("AdvEdit1")->setText(QStringLiteral("新名称"));
    saveAndClose(dialog);
    EXPECT_EQ(count("Company"), 1);
    EXPECT_EQ(scalar("select C_Name from Company").toString(), QStringLiteral("新名称"));
}

TEST_F(Company, FailedSaveRollsBackAndKeepsTheCopies)
{
    exec("update Company set C_Name='老店', C_Address='中山路1号'");
    QString error;
    // Fills the program-wide copies with the old values, so the end of the test can tell whether
    // the failed save touched them.
    ASSERT_TRUE(LoadCompany(db(), &error));
    exec("create function t_refuse() returns trigger language plpgsql as $$ begin raise exception '单位信息只读'; end "
         "$$");
    // The save deletes the old row and then inserts the new one. A trigger on insert lets the
    // delete pass and fails right after it, at the point where the table would be empty.
    exec("create trigger t_refuse before insert on Company for each row execute function t_refuse()");

    TF_Company dialog;
    dialog.findChild<QLineEdit*>("AdvEdit1")->setText(QStringLiteral("新店"));
    openPicture(dialog, picture("logo.jpg", "JPEG"));
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    dialog.findChild<QPushButton*>("Button1")->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(boxes.shown().first().text.contains(QStringLiteral("单位信息只读")));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The delete before the failed insert is rolled back with it.
    EXPECT_EQ(count("Company"), 1);
    EXPECT_EQ(scalar("select C_Name from Company").toString(), QStringLiteral("老店"));
    // The address was not edited in the dialog, so name and address together show that the old row
    // is back.
    EXPECT_EQ(scalar("select C_Address from Company").toString(), QStringLiteral("中山路1号"));
    EXPECT_EQ(CompanyName, QStringLiteral("老店"));
    // The dialog had a new logo picked, but the copies are renewed by a successful save and not by
    // picking.
    EXPECT_TRUE(CompanyLogo.isNull());
}

TEST_F(Company, KeysEnterMovesOnAndF5Saves)
{
    TF_Company dialog;
    dialog.show();
    // QApplication::focusWidget reports a widget of the active window, so the dialog must be on
    // the screen and activated before any key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    const char* order[] = {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5", "AdvEdit6"};
    auto* first = dialog.findChild<QLineEdit*>(order[0]);
    first->setFocus();
    QTest::keyClicks(first, "Shop 1");
    // Five steps lead through the six edits, from index 0 to index 5; the Enter after the loop
    // leaves the last edit for the save button.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QLineEdit*>(order[i + 1])) << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QPushButton*>("Button1"));

    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    // The focus is on the save button by now, but F5 is sent to the dialog, which shows that the
    // key works without the button.
    QTest::keyClick(&dialog, Qt::Key_F5);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(scalar("select C_Name from Company").toString(), QStringLiteral("Shop 1"));
}

// A very long name or address keeps the dialog on the screen with its save button in sight; the
// edit shows as much as the screen allows and scrolls the rest. Made short again, the dialog is as
// narrow as before.
TEST_F(Company, VeryLongTextsKeepTheDialogAndItsButtonsOnTheScreen)
{
    TF_Company dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The available area leaves out task bars and the like, so a button hidden behind one would
    // fail as well.
    const QRect screen = dialog.screen()->availableGeometry();
    // The normal width, to which the dialog must return after each long text.
    const int width = dialog.width();
    auto* name = dialog.findChild<QLineEdit*>("AdvEdit1");
    auto* address = dialog.findChild<QLineEdit*>("AdvEdit2");
    auto* save = dialog.findChild<QPushButton*>("Button1");
    for (QLineEdit* e : {name, address}) {
        SCOPED_TRACE(qPrintable(e->objectName()));
        // The same Chinese character 200 times, far wider than the edit needs for a normal name.
        e->setText(QString(200, QChar(0x5E97)));
        // The layout reacts to the new text through events, so they must be handled before
        // anything is measured.
        QApplication::processEvents();
        EXPECT_LE(dialog.frameGeometry().width(), screen.width());
        // The button's rectangle is turned into screen coordinates, and all of it must lie inside
        // the screen, not just a corner.
        EXPECT_TRUE(screen.contains(QRect(save->mapToGlobal(QPoint(0, 0)), save->size())))
            << save->mapToGlobal(QPoint(0, 0)).x() << " in " << screen.width();
        // Shortening the text also brings the dialog back to its starting width before the second
        // edit is tried.
        e->setText(QStringLiteral("中山路1号"));
        QApplication::processEvents();
        EXPECT_EQ(dialog.width(), width) << "narrow again";
    }
}

} // namespace
