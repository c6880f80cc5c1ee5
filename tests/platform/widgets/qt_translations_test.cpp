// Qt's own words (the edit context menu, the standard buttons, the file dialog) are Chinese once
// the program has loaded Qt's translations, and the program's start-up makes the calendars speak
// Chinese on a machine whose locale is not Chinese.

#include "platform/QtTranslations.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QProcess>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(QtTranslations, QtsOwnWordsAreChinese)
{
    ASSERT_TRUE(QtTranslations::Install(*qApp)) << "qt6-translations-l10n is in scripts/install-deps";

    QLineEdit edit;
    edit.setText(QStringLiteral("阿莫西林"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("复制"))) << qPrintable(texts.join('|'));
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Copy"))) << qPrintable(texts.join('|'));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("取消"));

    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
}

// Run by ChineseWhateverTheSystemLocale in a program of its own under the C locale (a default
// locale, once set, stays for the rest of a process).
TEST(QtTranslations, StartUpUnderTheCLocale)
{
    if (qEnvironmentVariable("YY_LOCALE_CHILD") != QLatin1String("1")) GTEST_SKIP() << "run in a program of its own";
    ASSERT_NE(QLocale::system().language(), QLocale::Chinese) << "the machine's locale is Chinese already";

    ASSERT_TRUE(QtTranslations::UseChinese(*qApp));

    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(QLocale().toString(12345), QStringLiteral("12345")) << "numbers as they were";

    // A date picker's calendar, as the operator opens it.
    QDateEdit edit(QDate(2026, 12, 15));
    edit.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit.setCalendarPopup(true);
    QCalendarWidget* calendar = edit.calendarWidget();
    ASSERT_TRUE(calendar);
    calendar->setSelectedDate(QDate(2026, 12, 15));
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    EXPECT_FALSE(month->text().contains(QStringLiteral("December")));
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    EXPECT_EQ(edit.text(), QStringLiteral("2026-12-15"));

    // The file dialog's words.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
}

TEST(QtTranslations, ChineseWhateverTheSystemLocale)
{
    if (qEnvironmentVariable("YY_LOCALE_CHILD") == QLatin1String("1")) GTEST_SKIP();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("YY_LOCALE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QtTranslations.StartUpUnderTheCLocale")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("SKIPPED"))) << qPrintable(out);
}

} // namespace
