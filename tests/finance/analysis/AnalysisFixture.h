/*
 * Fills a test database with a small shop and gives the report tests short ways to add data and
 * read results. SetUp prepares the session, the operator's globals and the master rows; a test
 * then adds ledger lines with line(), picks filters with choose() and reads figures from a query
 * or a grid footer. Both readers return text in the same form, so their results can be compared
 * directly.
 */
#pragma once
// A small shop for the analysis reports: two warehouses of the operator, a category tree (西药 >
// 抗生素, 中药, and one whose code holds a quote), goods in them, one whose category row is gone,
// suppliers, and helpers that write ledger lines.

#include "core/dm/Globals.h"
#include "finance/analysis/AnalysisFrame.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/SessionTest.h"

#include <QComboBox>
#include <QDate>

namespace analysistest {

using yytest::column;

inline const QString kMain = QStringLiteral("主仓");
inline const QString kBranch = QStringLiteral("分仓");

class AnalysisTest : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only leaves that function, so this check is needed to
        // stop here before the inserts run.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentChainID = QStringLiteral("C1");
        UserWareList = {kMain, kBranch};
        exec("insert into WareBasic (id, W_Name) values ('1', '主仓'), ('2', '分仓')");
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values"
             " ('00000001', 'A', '西药'), ('A', 'A1', '抗生素'), ('00000001', 'Z', '中药'),"
             " ('00000001', 'Q''1', '引号类')");
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, Provide_Stop) values"
             " ('S1', '华东医药', 'hdyy', 0), ('S2', '华北医药', 'hbyy', 0), ('S3', '康美', 'km', 0)");
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values ('001', '李娜', 0)");
        goods("G1", "阿莫西林", "A1");
        goods("G2", "板蓝根", "Z");
        // GONE matches no Child_Num, so this item has no category row. The quote in G4's code is
        // passed as a bound value and needs no doubling, unlike Q''1 in the SQL text above.
        goods("G3", "无类药", "GONE");
        goods("G4", "引号药", "Q'1");
        goods("G5", "阿莫西林胶囊", "A1");
    }
    // The type goes into P_Specifications and must equal a Child_Num to find its category. The id
    // also serves as P_NameShort.
    void goods(const char* id, const char* name, const char* type, const char* unit = "盒")
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_Costing, P_NameShort)"
             " values (:v0, :v1, :v2, :v3, '加权平均法', :v0)",
             {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(unit), QString::fromUtf8(type)});
    }
    struct Line {
        const char* doc;
        int zt;
        const char* goods;
        const char* sl;
        const char* dj;
        const char* day;        // "yyyy-mm-dd hh:mm:ss"; empty: today 09:00
        const char* dzl = "1";  // nullptr: no rate stored
        const char* unitSl = nullptr; // nullptr: as sl
        const char* unit = "盒";
        const char* supplier = "S1";
        QString ware = kMain;
    };
    void line(const Line& l)
    {
        // Only the first character is tested, so day may be empty but not null.
        const QString day = *l.day ? QString::fromUtf8(l.day)
                                   : QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:00:00"));
        const QString supplier = QString::fromUtf8(l.supplier);
        // The figures travel as text and are cast to numeric by the database, so 0.1 arrives
        // exactly, without a detour through double. An unknown supplier id leaves DW_Name null.
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, Cb, Date_Time, DW_ID, DW_Name,"
             " Personnel_Name, T_P_Unit, U_Name, Chain_ID)"
             " values (:v0, :v1, 'x', :v2, :v3, cast(:v4 as numeric), cast(:v5 as numeric), cast(:v6 as numeric),"
             " cast(:v7 as numeric), 1, :v8, :v9, (select Provide_Name from ProvideBasic where Provide_id = :v9),"
             " '李娜', :v10, 'admin', 'C1')",
             {QString::fromUtf8(l.doc), l.zt, QString::fromUtf8(l.goods), l.ware, QString::fromUtf8(l.dj),
              l.dzl ? QVariant(QString::fromUtf8(l.dzl)) : QVariant(), QString::fromUtf8(l.sl),
              QString::fromUtf8(l.unitSl ? l.unitSl : l.sl), day, supplier, QString::fromUtf8(l.unit)});
    }
    static QString value(TMyADOQuery& q, const char* key, const QString& id, const char* field)
    {
        // Locate moves q to the row found. The text "(none)" keeps an absent row apart from one
        // whose figure is zero.
        if (!q.Locate(QLatin1String(key), id)) return QStringLiteral("(none)");
        return q.FieldByName(field).AsCurrency().ToString(2);
    }
    static QString footer(DataGrid* g, const char* field)
    {
        return Currency::FromVariant(g->FooterValue(QString::fromLatin1(field))).ToString(2);
    }
    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand for the slots connected to it.
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
};

} // namespace analysistest
