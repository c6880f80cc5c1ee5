#pragma once
// A window's picture for the documentation: shown, waited for until the platform has exposed it,
// then grabbed into <dir>/<name>.png.

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace yytest {

inline void SavePicture(QWidget& w, const QString& dir, const QString& name)
{
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace yytest
