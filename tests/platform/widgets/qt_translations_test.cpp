// Qt's own words (the edit context menu, the standard buttons, the file dialog) are Chinese once
// the program has loaded Qt's translations, and the program's start-up makes the calendars, the
// file dialogs' type column and dates, and the print, colour and progress dialogs speak Chinese on
// a machine whose locale is not Chinese.

#include "platform/QtTranslations.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <clocale>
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
// The words of a dialog as it shows them (window title, labels, buttons, group and tab titles,
// actions) that hold Latin letters, but for the names of formats.
QStringList latinWords(QWidget* dialog)
{
    QStringList texts{dialog->windowTitle()};
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
    }
    for (QAction* a : dialog->findChildren<QAction*>())
        texts << a->text();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]+"));
    static const QRegularExpression mnemonic(QStringLiteral("\\(&[A-Za-z]\\)"));
    QStringList out;
    for (const QString& t : texts)
        for (const QRegularExpressionMatch& m : latin.globalMatch(QString(t).remove(mnemonic)))
            if (!QStringList{"PDF", "HTML"}.contains(m.captured())) out << t;
    out.removeDuplicates();
    return out;
}

TEST(QtTranslations, StartUpUnderTheCLocale)
{
    if (qEnvironmentVariable("YY_LOCALE_CHILD") != QLatin1String("1")) GTEST_SKIP() << "run in a program of its own";
    ASSERT_EQ(qEnvironmentVariable("LANG"), QStringLiteral("C.UTF-8"));

    ASSERT_TRUE(QtTranslations::UseChinese(*qApp));

    // What Qt reads as the system's locale is Chinese; the environment the programs started from
    // here inherit, and the C library's locale, are the machine's.
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(qEnvironmentVariable("LC_ALL"), QStringLiteral("C.UTF-8"));
    EXPECT_EQ(qEnvironmentVariable("LANG"), QStringLiteral("C.UTF-8"));
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");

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

    // The backup's folder dialog over a folder with a folder in it: its type and date in Chinese.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    {
        QFileDialog folders(nullptr, QStringLiteral("请选择备份的路径："), dir.path());
        folders.setOption(QFileDialog::DontUseNativeDialog, true);
        folders.setFileMode(QFileDialog::Directory);
        auto* model = folders.findChild<QFileSystemModel*>();
        ASSERT_TRUE(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        folders.show();
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(10000));
        }
        const QModelIndex folder = model->index(QDir(dir.path()).filePath(QStringLiteral("备份")));
        ASSERT_TRUE(folder.isValid());
        EXPECT_EQ(folder.siblingAtColumn(2).data().toString(), QStringLiteral("文件夹"));
        const QString date = folder.siblingAtColumn(3).data().toString();
        EXPECT_FALSE(date.isEmpty());
        EXPECT_FALSE(date.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << qPrintable(date);
        EXPECT_TRUE(date.startsWith(QString::number(QDate::currentDate().year()))) << qPrintable(date);
        EXPECT_EQ(latinWords(&folders), QStringList());
    }

    // The other dialogs Qt provides, as the program shows them.
    QPrinter printer;
    QPrintDialog print(&printer);
    print.show();
    EXPECT_EQ(latinWords(&print), QStringList());
    print.hide();
    QPrintPreviewDialog preview(&printer);
    preview.show();
    EXPECT_EQ(latinWords(&preview), QStringList());
    preview.hide();
    QColorDialog colour;
    colour.setOption(QColorDialog::DontUseNativeDialog, true);
    colour.show();
    EXPECT_EQ(latinWords(&colour), QStringList());
    colour.hide();
    QProgressDialog progress(QStringLiteral("正在备份..."), QStringLiteral("取消"), 0, 10);
    progress.show();
    EXPECT_EQ(latinWords(&progress), QStringList());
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
