#pragma once
// Goods G1 through every movement kind (1 to 14), one row a kind in the order of the day, and G12,
// whose name holds "G1".

#include "tests/inventory/stockquery/StockQueryFixture.h"

namespace stockquery {

class DetailWindow : public StockQueryTest {
protected:
    void SetUp() override
    {
        StockQueryTest::SetUp();
        // G1 through every kind, in the order of the day; G12's name holds "G1".
        goods("G12", "G1的同名药", "A", "先进先出法", "1");
        const char* times[] = {"08:00:00", "08:10:00", "08:20:00", "08:30:00", "08:40:00", "08:50:00", "09:00:00",
                               "09:10:00", "09:20:00", "09:30:00", "09:40:00", "09:50:00", "10:00:00", "10:10:00"};
        for (int zt = 14; zt >= 1; --zt)
            move(QStringLiteral("D%1").arg(zt).toUtf8().constData(), zt, "G1", kMain, zt == 3 || zt == 5 || zt == 7 || zt == 9 ? "-2" : "2",
                 times[zt - 1]);
        move("CK9", 4, "G12", kBranch, "1", "07:00:00");
        move("CK8", 4, "G2", kForeign, "1", "07:30:00");
    }
};

} // namespace stockquery
