// The festival picture: which picture a day shows (the later festival of the list wins), and the
// window that shows it.

#include "shell/mainwin/TF_Image_res.h"
#include "tests/shell/mainwin/MainWinFixture.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

// Checks the festival picture from date to screen. FestivalPictureNumber turns a date into a
// picture number, 0 meaning none; ShowFestivalPicture opens a window for a date, or returns null
// when there is no festival. The main window's timer handler opens the same kind of window for the
// day its replaceable clock gives. The window frees itself on closing, so the second test watches
// it through a QPointer.
TEST(FestivalPicture, EachDayShowsTheLastFestivalThatHolds)
{
    // Where two festivals share a day the later list entry must win: 2020-10-01 matches 3 and 11
    // and expects 11.
    const struct {
        QDate day;
        int picture;
        const char* why;
    } cases[] = {
        {QDate(2024, 6, 10), 1, "lunar 05-05"},
        {QDate(2024, 3, 8), 2, "03-08"},
        {QDate(2024, 10, 1), 3, "10-01"},
        {QDate(2024, 5, 1), 4, "05-01"},
        {QDate(2024, 2, 14), 5, "02-14 (lunar 01-05)"},
        {QDate(2024, 2, 10), 6, "lunar 01-01"},
        {QDate(2024, 4, 1), 7, "04-01"},
        {QDate(2024, 1, 1), 8, "01-01 (lunar 11-20)"},
        {QDate(2024, 2, 24), 9, "lunar 01-15"},
        {QDate(2024, 3, 12), 10, "03-12"},
        {QDate(2024, 9, 17), 11, "lunar 08-15"},
        {QDate(2024, 10, 11), 12, "lunar 09-09"},
        {QDate(2020, 10, 1), 11, "10-01 and lunar 08-15: the later entry"},
        {QDate(2010, 2, 14), 6, "02-14 and lunar 01-01: the later entry"},
        {QDate(2024, 7, 3), 0, "no festival"},
        {QDate(2024, 12, 25), 0, "no festival"},
        {QDate(1800, 1, 2), 0, "no lunar date, no solar festival"},
        {QDate(1800, 1, 1), 8, "no lunar date, solar 01-01"},
        {QDate(), 0, "no date"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FestivalPictureNumber(c.day), c.picture) << c.day.toString(Qt::ISODate).toStdString() << " " << c.why;
}

TEST(FestivalPicture, TheWindowShowsOnePictureInTheCornerAndClosesOnEscOrAClick)
{
    QPointer<TF_Image_res> w = ShowFestivalPicture(QDate(2024, 9, 17));
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->size(), QSize(487, 365));
    EXPECT_EQ(w->VisiblePicture(), 11);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The twelve labels I1 to I12 share the window, so exactly one may be visible.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("I%1").arg(i))->isVisible(), i == 11);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On a 1280 by 800 area at the origin, the 487 by 365 window would start at (793, 435).
    EXPECT_EQ(w->frameGeometry().bottomRight(), area.bottomRight());
    auto* close = w->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->geometry(), QRect(405, 11, 68, 27));

    QTest::keyClick(w, Qt::Key_Escape);
    // Deferred deletes normally wait for the event loop, so without this flush the QPointer would
    // still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "it frees itself when closed";

    // 1 October shows picture 3, so I3 is the visible label and can take the click.
    for (const char* target : {"Label1", "I3"}) {
        w = ShowFestivalPicture(QDate(2024, 10, 1));
        ASSERT_FALSE(w.isNull());
        QTest::mouseClick(w->findChild<QLabel*>(QLatin1String(target)), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << target;
    }

    EXPECT_EQ(ShowFestivalPicture(QDate(2024, 7, 3)), nullptr);
}

using FestivalTimer = yytest::MainWinTest;

TEST_F(FestivalTimer, RunsOnceOnTheMainWindowsDay)
{
    EXPECT_TRUE(form->Timer_jrtx->isActive());
    // Set before the handler runs, because 2024-02-10 is lunar 01-01 and must give picture 6
    // whatever the real date.
    form->Now = [] { return QDateTime(QDate(2024, 2, 10), QTime(8, 0)); };
    form->Timer_jrtxTimer();
    EXPECT_FALSE(form->Timer_jrtx->isActive());
    auto* picture = form->findChild<TF_Image_res*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->VisiblePicture(), 6);
    // It is found as a child of the form, yet must still be a top-level window.
    EXPECT_TRUE(picture->isWindow());
    picture->close();
}

} // namespace
