// Qt's own words (the edit context menu, the standard buttons, the file dialog) are Chinese once
// the program has loaded Qt's translations.

#include "platform/QtTranslations.h"

#include <QAction>
#include <QApplication>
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

} // namespace
