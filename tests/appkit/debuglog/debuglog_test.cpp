// The debug log window: start lines, its two keys, the line limit, saving at the end.

#include "core/debuglog/DebugLog.h"
#include "appkit/debuglog/TBaseDebug.h"
#include "platform/AppHome.h"
#include "tests/harness/MsgBoxScript.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary home folder, so log files of one test are never counted in
// another, and a second window that stands for the rest of the program when keys are pressed.
class DebugWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before SetPath replaces it, so that TearDown can put it back.
        m_savedHome = AppHome::Path();
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        m_other = new QWidget;
        m_other->setObjectName("SomeWindow");
        m_other->show();
        m_other->activateWindow();
    }
    void TearDown() override
    {
        delete m_other;
        if (!m_savedHome.isEmpty()) AppHome::SetPath(m_savedHome);
    }
    // A folder that does not exist lists as empty, so "no log file" holds whether or not DebugLog
    // was ever created.
    QStringList logFiles() const { return QDir(m_home.filePath("DebugLog")).entryList({"*LogFile.log"}, QDir::Files); }
    QTemporaryDir m_home;
    QString m_savedHome;
    QWidget* m_other = nullptr;
};

// Checks that a line starts with a stamp such as "2026-03-10 09:05:00 " and returns the rest, so
// tests can compare the text without knowing the time. A line without a stamp is reported and
// comes back whole.
QString stripStamp(const QString& line)
{
    static const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ");
    EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    return QString(line).remove(stamp);
}

// The window exists from the start but stays hidden while it already collects lines.
TEST_F(DebugWindow, StartsHiddenWithTheStartLines)
{
    TBaseDebug dbg;
    ASSERT_EQ(TBaseDebug::Instance(), &dbg);
    EXPECT_FALSE(dbg.Form()->isVisible());
    EXPECT_EQ(dbg.Form()->windowTitle(), "Debug模块");
    EXPECT_EQ(dbg.Form()->size(), QSize(430, 300));
    const QStringList lines = dbg.Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(stripStamp(lines[0]), "程序启动...");
    EXPECT_TRUE(stripStamp(lines[1]).startsWith("程序标题("));
    EXPECT_EQ(stripStamp(lines[2]), "程序名(" + QCoreApplication::applicationFilePath() + ")");
    // The free function is not given dbg: it finds the living object by itself, and the line shows
    // up both in Lines() and in the memo.
    DebugLog("一行");
    EXPECT_EQ(stripStamp(dbg.Lines().last()), "一行");
    auto* memo = dbg.Form()->findChild<QPlainTextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->toPlainText().endsWith("一行"));
}

TEST_F(DebugWindow, AltOShowsAndHidesFromAnyWindow)
{
    TBaseDebug dbg;
    const int before = dbg.Lines().size();
    // The key goes to a window that has nothing to do with the log, so the shortcut has to work
    // across the program.
    QTest::keyClick(m_other, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(dbg.Form()->isVisible());
    // The second press goes to the memo inside the log window, which must not swallow the key as
    // text.
    QTest::keyClick(dbg.Form()->findChild<QPlainTextEdit*>("Memo1"), Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(dbg.Form()->isVisible());
    EXPECT_EQ(dbg.Lines().size(), before); // nothing else changes
    EXPECT_FALSE(dbg.AutoSave());
}

TEST_F(DebugWindow, WithoutAltPNothingIsSaved)
{
    {
        TBaseDebug dbg;
        EXPECT_TRUE(dbg.Finish());
        // The first seven characters are the fixed part up to the bracket; the time after it
        // varies.
        EXPECT_EQ(stripStamp(dbg.Lines().last()).left(7), "程序结束时间(");
    }
    // Looked at after the block, so that a file written by the destructor would be noticed too.
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(DebugWindow, AltPSavesTheLinesAtTheEnd)
{
    QString saved;
    {
        TBaseDebug dbg;
        QTest::keyClick(m_other, Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(dbg.AutoSave());
        EXPECT_EQ(stripStamp(dbg.Lines().at(3)), "当前自动保存的状态改为： ");
        EXPECT_EQ(stripStamp(dbg.Lines().at(4)), "True");
        QString error;
        ASSERT_TRUE(dbg.Finish(&saved, &error)) << error.toStdString();
    }
    ASSERT_EQ(logFiles().size(), 1);
    // The name begins with fourteen digits, followed by the fixed ending.
    EXPECT_TRUE(QRegularExpression("^\\d{14}LogFile\\.log$").match(logFiles().at(0)).hasMatch());
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Three start lines, two from Alt+P and the closing line make six.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(stripStamp(lines.first()), "程序启动...");
    EXPECT_TRUE(stripStamp(lines.last()).startsWith("程序结束时间("));
}

TEST_F(DebugWindow, ALogFileThatCannotBeWrittenIsToldOnce)
{
    {
        // A file where the folder "DebugLog" should be: no log file can be made there.
        QFile blocker(m_home.filePath("DebugLog"));
        // Opening for writing creates the file; it stays on disk when blocker goes out of scope,
        // so it is in the way of both runs below.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    {
        TBaseDebug dbg;
        QTest::keyClick(m_other, Qt::Key_P, Qt::AltModifier);
        QString saved, error;
        // With somewhere to put the error, the failure goes back to the caller as text.
        EXPECT_FALSE(dbg.Finish(&saved, &error));
        EXPECT_EQ(error, "保存Debug日志失败");
        EXPECT_TRUE(saved.isEmpty());
        // The second call does not try to save again, so it reports success although the first one
        // failed.
        EXPECT_TRUE(dbg.Finish(&saved, &error)) << "the end runs once";
    }
    // The program's own end reports nothing itself: the box tells the operator.
    yytest::MsgBoxScript boxes;
    // The answer is prepared before the box can come up, because Finish waits in it.
    boxes.answer(QMessageBox::Ok);
    {
        TBaseDebug dbg;
        QTest::keyClick(m_other, Qt::Key_P, Qt::AltModifier);
        EXPECT_FALSE(dbg.Finish());
    }
    // Counted after dbg is gone: the destructor must not show the message a second time.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "保存Debug日志失败");
    EXPECT_EQ(boxes.shown()[0].caption, "系统信息");
    EXPECT_EQ(boxes.shown()[0].icon, QMessageBox::Information);
}

TEST_F(DebugWindow, AltPTwiceSwitchesSavingOffAgain)
{
    {
        TBaseDebug dbg;
        QTest::keyClick(m_other, Qt::Key_P, Qt::AltModifier);
        QTest::keyClick(m_other, Qt::Key_P, Qt::AltModifier);
        EXPECT_FALSE(dbg.AutoSave());
        // The later of the two lines that each press adds.
        EXPECT_EQ(stripStamp(dbg.Lines().last()), "False");
    }
    EXPECT_TRUE(logFiles().isEmpty());
}

// Works on the writer alone, without the window. Both flags false give bare lines, without stamp
// or separator.
TEST(DebuglogWriter, LimitSeparatorAndStamp)
{
    QPlainTextEdit memo;
    TDebuglog log(&memo, 4, false, false);
    log.Write("a");
    log.Write("b");
    log.Write("c");
    EXPECT_EQ(log.Lines(), (QStringList{"a", "b", "c"}));
    // The line that reaches the limit is cleared together with the others, so "d" is not kept
    // either.
    log.Write("d"); // the fourth line reaches the limit: the memo starts over
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    log.Write("e");
    EXPECT_EQ(memo.toPlainText(), "e");

    // Without a memo the lines are still kept, and the last flag adds a row of 63 equals signs
    // after each text.
    TDebuglog sep(nullptr, 100, false, true);
    sep.Write("x");
    EXPECT_EQ(sep.Lines(), (QStringList{"x", QString(63, '=')}));
}

} // namespace
