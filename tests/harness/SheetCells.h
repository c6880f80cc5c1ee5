#pragma once
// What a sheet read back must hold, cell by cell (rows and columns from 0), and the check of it.

#include "platform/sheet/Sheet.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace fixtures {

struct Expect {
    int row, col;
    Sheet::CellType type;
    QString text;
};

inline void checkCells(const Sheet& sheet, const std::vector<Expect>& expected)
{
    for (const auto& e : expected) {
        SCOPED_TRACE(QStringLiteral("row %1 col %2").arg(e.row).arg(e.col).toStdString());
        EXPECT_EQ(int(sheet.Type(e.row, e.col)), int(e.type));
        EXPECT_EQ(sheet.Text(e.row, e.col).toStdString(), e.text.toStdString());
    }
}

} // namespace fixtures
