// "查看单据" of the purchase and the sales order lists previews the order through its template: every
// field the template's lines read is in the rows it is given, so the unit prints with each line.

#include "core/dm/Globals.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/widgets/DataGrid.h"
#include "printing/DocumentPrint.h"
#include "purchasing/TF_p_DD.h"
#include "sales/order/TF_S_DD.h"
#include "tests/harness/SessionTest.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture seeds one goods, a supplier, a customer and one order of each kind, and viewPrints
// takes either order window through the same steps: list, select, view. An interceptor receives
// the report in place of the real output, so the checks on its fields and texts run inside the
// click on the view button. SetUp has to install the templates first, because they are both
// rendered and read back as plain text to learn which fields they ask for.
class OrderViewPrint : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        Printing::InstallDefaultTemplates();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        UserWareList = {QStringLiteral("总仓")};
        // The goods' unit 瓶 differs from the 盒 that one line of each order carries, so the printed
        // page shows which of the two sources a unit came from.
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Address, PH_YN, P_Useful_Life,"
                            " Kc_SP, P_StopUse, P_Tm, P_Costing) values"
                            " ('N1', '感冒灵', '瓶', '10袋', '某厂', 0, 0, 0, 0, '6901', '加权平均法')"));
        exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Stop, Provide_Money, mr)"
                            " values ('S01', '供货商', 0, 0, 0)"));
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Stop, C_Money, mr) values ('K01', '老主顾', 0, 0, 0)"));
        // One line in a unit of its own, one that names none (the goods' unit prints).
        exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, W_Name, Provide_id, Provide_Name,"
                            " Date_Time, T_P_Unit) values"
                            " ('CD1', 22, 0, 'N1', 3, 2, 1, '总仓', 'S01', '供货商', :v0, '盒'),"
                            " ('CD1', 22, 0, 'N1', 4, 2, 1, '总仓', 'S01', '供货商', :v0, ''),"
                            " ('XD1', 44, 0, 'N1', 3, 2, 1, '总仓', 'K01', '老主顾', :v0, '盒'),"
                            " ('XD1', 44, 0, 'N1', 4, 2, 1, '总仓', 'K01', '老主顾', :v0, '')"),
             {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    }

    // The line fields ("[1.X]") the template reads.
    static QStringList lineFields(const QString& templateFile)
    {
        QFile f(templateFile);
        // A file that cannot be opened yields an empty list, and the field loop would then check
        // nothing; this expectation is what fails the test in that case.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << templateFile.toStdString();
        QStringList out;
        const QString text = QString::fromUtf8(f.readAll());
        // The capture ends at the first character that is not a word character, so "[1.sl]" gives
        // "sl". A field read in several places is listed once.
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("\\[1\\.(\\w+)")).globalMatch(text))
            if (!out.contains(m.captured(1))) out << m.captured(1);
        return out;
    }

    // Opens the order list, previews its order and checks what the preview laid out.
    template <class W> void viewPrints(const QString& templateName)
    {
        SCOPED_TRACE(templateName.toStdString());
        auto w = yytest::showWindow<W>();
        w->ShowQueryPage();
        w->DateTimePicker3->setDate(QDate(2000, 1, 1));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        // The order has two lines but takes one row in the list, and the order of the other kind,
        // stored under another Zt, does not appear.
        ASSERT_EQ(w->DBGridEh2->RowCount(), 1);
        bool previewed = false;
        // The handler captures locals by reference, so the previous one must be back in place
        // before this method returns. No fatal assertion may stand between the two calls, as it
        // would return early and skip that.
        auto previous = ReportOutput::SetInterceptor([&](Report& r, ReportOutput::Mode, const QString&) {
            previewed = true;
            EXPECT_EQ(QFileInfo(r.FileName()).fileName(), templateName);
            const auto rows = r.Link(QStringLiteral("1"));
            EXPECT_TRUE(rows);
            // A fatal assertion cannot be used in a lambda that returns bool, so missing rows are
            // recorded above and the handler leaves here before using them.
            if (!rows) return true;
            const QStringList given = rows->FieldNames();
            for (const QString& field : lineFields(r.FileName()))
                EXPECT_TRUE(given.contains(field, Qt::CaseInsensitive)) << field.toStdString();
            const QStringList texts = r.Render().PageTexts(0);
            // The list is searched for a whole entry, so the unit has to be a text of its own on
            // the first page; one that is merely part of a longer text does not count.
            EXPECT_TRUE(texts.contains(QStringLiteral("盒"))) << texts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("瓶"))) << texts.join(QLatin1Char('|')).toStdString();
            return true;
        });
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton); // 查看单据
        ReportOutput::SetInterceptor(previous);
        // Without a preview none of the expectations in the handler run, and the test would pass
        // without having checked anything.
        EXPECT_TRUE(previewed);
    }
};

TEST_F(OrderViewPrint, EachLinePrintsItsUnit)
{
    viewPrints<TF_p_DD>(QStringLiteral("cgdd.rmf"));
    viewPrints<TF_S_DD>(QStringLiteral("xsdd.rmf"));
}

} // namespace
