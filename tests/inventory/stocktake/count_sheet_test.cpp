// Count sheets without a window: building, counting, saving and reopening, the import.

#include "core/docs/DocumentNumbers.h"
#include "inventory/CountImport.h"
#include "platform/sheet/Sheet.h"
#include "tests/inventory/stocktake/StocktakeFixture.h"

#include <QSet>
#include <tuple>

using namespace inventory;
using namespace stocktaketest;

namespace {

class CountSheetTest : public StocktakeTest {
protected:
    // G1 plain 10 @2 (西药), G2 plain 5 @8 (中药), G3 batch in 西药 with lots 5 @1, 12 @3, 13 @9,
    // G4 plain without a category 4 @3, G5 shelf-life with a lot in the other warehouse only, G6
    // counted by set, G7 plain 0 @1; a used-up lot and a loss row of G3 that are no lines.
    void shop()
    {
        goods("G1");
        stock("G1", "10", "2");
        goods("G2", CountedKind::Plain, QStringLiteral("00000003"));
        stock("G2", "5", "8");
        goods("G3", CountedKind::Batch);
        // The stock row agrees with the lots in quantity, 5 + 12 + 13 = 30, but its cost 4 is none
        // of the lot costs, so a lot line priced from the stock row would show up in the tests.
        stock("G3", "30", "4");
        // A braced list is evaluated left to right, so the lots are inserted in batch order and
        // m_lots[i] is the lot of batch B(i+1).
        m_lots = {lot("G3", "5", "1", "B1"), lot("G3", "12", "3", "B2"), lot("G3", "13", "9", "B3")};
        lot("G3", "0", "3", "B4");
        exec("insert into StockChange (id, Zt, P_ID, W_Name, T_SL, Cb) values ('BS-1', 9, 'G3', :v0, -2, 1)", {kWare});
        goods("G4", CountedKind::Plain, QString());
        stock("G4", "4", "3");
        goods("G5", CountedKind::ShelfLife);
        lot("G5", "6", "2", QString(), kOther);
        goods("G6");
        // goods() writes Kc_SP as 0, so the flag is set afterwards. G6 has 9 in stock and a
        // category, which leaves this flag as the reason it is missing from the sheets.
        exec("update PartBasic set Kc_SP = 1 where P_ID = 'G6'");
        stock("G6", "9", "1");
        goods("G7");
        stock("G7", "0", "1");
    }
    // Names a goods line by its goods number and a lot line as goods/batch, for example G3/B2. A
    // set hides order and duplicates, so BuildTable checks those separately.
    static QSet<QString> keys(const QList<CountLine>& lines)
    {
        QSet<QString> out;
        for (const CountLine& l : lines)
            out << (l.t_id ? QStringLiteral("%1/%2").arg(l.spid, l.ph) : l.spid);
        return out;
    }
    // Auto_IDs of the G3 lots B1, B2 and B3; empty until shop() has run.
    QList<int> m_lots;
};

TEST_F(CountSheetTest, BuildTable)
{
    shop();
    // An operator left empty means no condition, and the figure beside it is then ignored: "every
    // goods" has quantity 0 and still expects G1 with 10.
    struct Case {
        const char* name;
        QString category;
        std::optional<QString> qtyOp;
        const char* qty;
        std::optional<QString> costOp;
        const char* cost;
        QSet<QString> expected;
    };
    const QString root = kRootCategory;
    // Conditions on batch goods are held against each lot, not against the stock row of 30 @4.
    // "quantity and cost" asks for more than 4 at less than 3: G1 (10 @2) and B1 (5 @1) pass,
    // while B2 (12 @3) fails on cost. G4 has no category, so it appears under the root but under
    // neither of the two categories.
    const Case cases[] = {
        {"every goods", root, {}, "0", {}, "0", {"G1", "G2", "G4", "G7", "G3/B1", "G3/B2", "G3/B3"}},
        {"no category chosen", QString(), {}, "0", {}, "0", {"G1", "G2", "G4", "G7", "G3/B1", "G3/B2", "G3/B3"}},
        {"category 西药", "00000002", {}, "0", {}, "0", {"G1", "G7", "G3/B1", "G3/B2", "G3/B3"}},
        {"category 中药", "00000003", {}, "0", {}, "0", {"G2"}},
        {"quantity = 5", root, "=", "5", {}, "0", {"G2", "G3/B1"}},
        {"quantity > 5", root, ">", "5", {}, "0", {"G1", "G3/B2", "G3/B3"}},
        {"quantity < 5", root, "<", "5", {}, "0", {"G4", "G7"}},
        {"quantity <> 5", root, "<>", "5", {}, "0", {"G1", "G4", "G7", "G3/B2", "G3/B3"}},
        {"quantity >= 12", root, ">=", "12", {}, "0", {"G3/B2", "G3/B3"}},
        {"quantity <= 4", root, "<=", "4", {}, "0", {"G4", "G7"}},
        {"cost >= 3", root, {}, "0", ">=", "3", {"G2", "G4", "G3/B2", "G3/B3"}},
        {"quantity and cost", root, ">", "4", "<", "3", {"G1", "G3/B1"}},
        {"category and cost", "00000002", {}, "0", "=", "9", {"G3/B3"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CountFilter f = all();
        f.category = k.category;
        f.quantityOp = k.qtyOp;
        f.quantity = C(k.qty);
        f.costOp = k.costOp;
        f.cost = C(k.cost);
        const QList<CountLine> lines = BuildCountLines(f);
        EXPECT_EQ(keys(lines), k.expected);
        // Goods lines first in goods order, then lot lines in goods and lot order.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const CountLine& a = lines[i - 1];
            const CountLine& b = lines[i];
            // The flag t_id != 0 comes first in the tuple, and false sorts before true, which puts
            // goods lines ahead of lot lines. The comparison is strict, so a line listed twice
            // fails here as well.
            EXPECT_TRUE(std::make_tuple(a.t_id != 0, a.spid, a.t_id) < std::make_tuple(b.t_id != 0, b.spid, b.t_id))
                << qPrintable(a.spid) << " before " << qPrintable(b.spid);
        }
    }

    CountFilter bad = all();
    // Text that goes on past a comparison sign must end in an exception, not in a list filtered by
    // some other condition.
    bad.quantityOp = QStringLiteral("> 0 or 1 =");
    EXPECT_THROW(BuildCountLines(bad), EDatabaseError);
}

// The book figure of a count sheet is the stock of the goods, for every costing method and kind of
// goods. A goods whose lots carry its stock (by batch; with a shelf life and first in, first out) is
// counted lot by lot, its lots summing to the stock; any other goods is one line at its stock row,
// whatever its lots hold: weighted-average goods with a shelf life, bought 40 + 20, 10 transferred
// out of the first lot and 5 sold (a sale of them takes no lot), hold 45 in stock and 30 + 20 in lots.
// A goods without a costing method is one of those. Counting what the stock holds posts no difference.
TEST_F(CountSheetTest, TheBookFigureIsTheStockForEveryCostingMethod)
{
    // Four costing methods by three kinds give twelve goods, K1 to K12. Five of them are counted
    // by lot: batch goods under each method, and shelf-life goods under first in, first out.
    const QString methods[] = {QStringLiteral("先进先出法"), QStringLiteral("加权平均法"), QStringLiteral("手工指定法"),
                               QString()};
    int n = 0;
    for (const QString& costing : methods)
        for (CountedKind kind : {CountedKind::Plain, CountedKind::ShelfLife, CountedKind::Batch}) {
            const QString g = QStringLiteral("K%1").arg(++n);
            const bool byLot = kind == CountedKind::Batch || (kind == CountedKind::ShelfLife && costing == QStringLiteral("先进先出法"));
            SCOPED_TRACE(QStringLiteral("%1, kind %2").arg(costing).arg(int(kind)).toStdString());
            goods(g, kind, QStringLiteral("00000002"), costing);
            // Makes sure the column holds SQL null, since goods() binds the costing as a string
            // and turns only a null category into null.
            if (costing.isNull()) exec("update PartBasic set P_Costing = null where P_ID = :v0", {g});
            stock(g, "45", "2");
            // Lots that carry the stock hold it; the others hold what no sale took.
            const QString ph = kind == CountedKind::Batch ? QStringLiteral("P1") : QString();
            // Lots that carry the stock add up to it, 25 + 20 = 45. The others add up to 30 + 20 =
            // 50, so a book figure taken from the lots by mistake would miss the expected 45.
            lot(g, byLot ? "25" : "30", "2", ph);
            lot(g, "20", "2", ph);

            CountLinesModel m;
            m.SetWarehouse(kWare);
            QList<CountLine> lines;
            // Goods of the earlier rounds stay in the database and come back in each new sheet, so
            // only the lines of this round's goods are kept.
            for (const CountLine& l : BuildCountLines(all()))
                if (l.spid == g) lines << l;
            m.SetLines(lines);
            ASSERT_EQ(m.Count(), byLot ? 2 : 1);
            Currency book;
            for (int i = 0; i < m.Count(); ++i) {
                EXPECT_EQ(m.Line(i).IsLotLine(), byLot);
                book += m.Line(i).kcsl;
                // The count entered reads the book again: the same figure.
                ASSERT_EQ(m.SetCount(i, m.Line(i).kcsl), QString());
                EXPECT_TRUE(m.Line(i).yksl.IsZero());
            }
            EXPECT_EQ(book, C("45"));
        }
}

TEST_F(CountSheetTest, LinesCarryTheGoodsAndTheirLotAndTheDefaultCount)
{
    shop();
    for (bool asBook : {true, false}) {
        SCOPED_TRACE(asBook ? "count = book" : "count = 0");
        const QList<CountLine> lines = BuildCountLines(all(asBook));
        // The default count does not mark a line as counted: zt stays false even where the count
        // equals the book. With a default of 0, G1 shows 0 - 10 = -10, and at cost 2 an amount of
        // -20.
        for (const CountLine& l : lines) {
            EXPECT_FALSE(l.zt);
            EXPECT_EQ(l.pdsl, asBook ? l.kcsl : Currency());
            EXPECT_EQ(l.yksl, asBook ? Currency() : -l.kcsl);
            EXPECT_EQ(l.ykje, l.yksl * l.dj);
        }
        const CountLine& g1 = lines[find(lines, "G1")];
        EXPECT_EQ(g1.spmc, QStringLiteral("药品G1"));
        EXPECT_EQ(g1.dw, QStringLiteral("盒"));
        EXPECT_EQ(g1.lx, QStringLiteral("西药"));
        EXPECT_EQ(g1.jm, QStringLiteral("YPG1"));
        EXPECT_EQ(g1.tm, QStringLiteral("69G1"));
        EXPECT_EQ(g1.sccs, QStringLiteral("北京"));
        EXPECT_EQ(g1.kcsl, C("10"));
        EXPECT_EQ(g1.dj, C("2"));
        // A goods line is known by t_id 0 and has neither batch nor expiry.
        EXPECT_TRUE(g1.ph.isEmpty() && g1.yxq.isEmpty() && g1.t_id == 0);
        EXPECT_EQ(lines[find(lines, "G4")].lx, QString());
        // The batch goods: three lot lines, each with its own batch, expiry, cost and lot.
        for (int i = 0; i < 3; ++i) {
            // The lot's Auto_ID is needed to tell the three lines apart; the goods number alone
            // would find B1 each time.
            const CountLine& l = lines[find(lines, "G3", m_lots[i])];
            EXPECT_EQ(l.ph, QStringLiteral("B%1").arg(i + 1));
            EXPECT_EQ(l.yxq, QStringLiteral("2027-06-30"));
        }
        EXPECT_EQ(lines[find(lines, "G3", m_lots[1])].kcsl, C("12"));
        // The lot's own cost, not the 4 of the stock row.
        EXPECT_EQ(lines[find(lines, "G3", m_lots[2])].dj, C("9"));
    }
}

TEST_F(CountSheetTest, ACountReplacesTheLastOneAndTakesTheBookOfItsMoment)
{
    shop();
    CountLinesModel m;
    m.SetWarehouse(kWare);
    m.SetLines(BuildCountLines(all()));
    // Row numbers taken once stay good for the whole test, because SetCount changes a line in
    // place.
    const int g1 = find(m.Lines(), "G1");
    const int b2 = find(m.Lines(), "G3", m_lots[1]);

    // Sold since the sheet was built: 3 of G1, 2 of the lot B2, and the stock cost changed.
    exec("update Stock set Part_SL = 7, Part_CB = 2.5 where P_ID = 'G1'");
    exec("update StockChange set T_SL = 10 where Auto_ID = :v0", {m_lots[1]});

    EXPECT_EQ(m.SetCount(g1, C("9")), QString());
    // SetCount reads quantity and cost again before it works out the difference: 9 - 7 = 2, at 2.5
    // an amount of 5. With the book of the built sheet it would have been 9 - 10 = -1.
    EXPECT_EQ(m.Line(g1).kcsl, C("7"));
    EXPECT_EQ(m.Line(g1).dj, C("2.5"));
    EXPECT_EQ(m.Line(g1).yksl, C("2"));
    EXPECT_EQ(m.Line(g1).ykje, C("5"));
    EXPECT_TRUE(m.Line(g1).zt);
    EXPECT_EQ(m.SetCount(g1, C("8")), QString());
    EXPECT_EQ(m.Line(g1).pdsl, C("8"));
    // The second count replaces the first and is not added to it: 8 - 7 = 1.
    EXPECT_EQ(m.Line(g1).yksl, C("1"));

    EXPECT_EQ(m.SetCount(b2, C("10")), QString());
    // A lot line reads its book from the lot, now 10, so counting 10 leaves no difference; against
    // the old 12 it would be -2.
    EXPECT_EQ(m.Line(b2).kcsl, C("10"));
    EXPECT_EQ(m.Line(b2).yksl, Currency());

    // Below zero: refused, the line as it was. The grid's cell does the same.
    EXPECT_EQ(m.SetCount(g1, C("-1")), QStringLiteral("盘点数量不能小于0！"));
    EXPECT_EQ(m.Line(g1).pdsl, C("8"));
    // setData can only answer true or false, so the reason for a refusal is fetched from
    // LastRefusal afterwards.
    EXPECT_FALSE(m.setData(m.index(g1, CountLinesModel::pdsl), QStringLiteral("-2")));
    EXPECT_EQ(m.LastRefusal(), QStringLiteral("盘点数量不能小于0！"));
    EXPECT_FALSE(m.setData(m.index(g1, CountLinesModel::pdsl), QStringLiteral("abc")));
    EXPECT_TRUE(m.setData(m.index(g1, CountLinesModel::pdsl), QStringLiteral("6.5")));
    EXPECT_EQ(m.Line(g1).pdsl, C("6.5"));
    // The book figure cannot be typed over; in the grid the count is the way to change a
    // difference.
    EXPECT_FALSE(m.setData(m.index(g1, CountLinesModel::kcsl), QStringLiteral("1")));
}

TEST_F(CountSheetTest, TheViewsSearchAndSplitCountedFromUncounted)
{
    shop();
    CountLinesModel m;
    m.SetWarehouse(kWare);
    m.SetLines(BuildCountLines(all()));
    // Three views share one model, so a count entered through the model moves a line between them
    // without the views being filled again.
    CountLinesView page1(CountLinesView::Show::All), uncounted(CountLinesView::Show::Uncounted),
        counted(CountLinesView::Show::Counted);
    for (CountLinesView* v : {&page1, &uncounted, &counted})
        v->setSourceModel(&m);
    EXPECT_EQ(page1.rowCount(), 7);
    EXPECT_EQ(uncounted.rowCount(), 7);
    EXPECT_EQ(counted.rowCount(), 0);
    struct Case {
        const char* text;
        int rows;
    };
    // The search looks at several columns: "G3" finds its three lots, "69G2" a barcode, "B2" a
    // batch, and "ypg4" finds the short code YPG4 whatever the case. Text that matches nothing
    // leaves an empty view.
    for (const Case& k : {Case{"G3", 3}, Case{"药品G1", 1}, Case{"69G2", 1}, Case{"B2", 1}, Case{"ypg4", 1}, Case{"无", 0}}) {
        page1.SetSearch(QString::fromUtf8(k.text));
        EXPECT_EQ(page1.rowCount(), k.rows) << k.text;
    }
    page1.SetSearch(QString());
    // G2 has 5 on the books, so this count makes no difference, yet the line moves to the counted
    // view: the split follows zt, not yksl.
    m.SetCount(find(m.Lines(), "G2"), C("5"));
    EXPECT_EQ(uncounted.rowCount(), 6);
    EXPECT_EQ(counted.rowCount(), 1);
}

TEST_F(CountSheetTest, SaveReopenAndDelete)
{
    shop();
    CountLinesModel m;
    m.SetWarehouse(kWare);
    // Uncounted lines start at 0 here, which is why G2 comes back below with a difference of minus
    // its whole stock.
    m.SetLines(BuildCountLines(all(false)));
    m.SetCount(find(m.Lines(), "G1"), C("9"));
    m.SetCount(find(m.Lines(), "G3", m_lots[0]), C("4"));
    const CountHeader h{kWare, QStringLiteral("2026-12-14"), QStringLiteral("PD20261214100000"), QStringLiteral("李四")};
    SaveCountSheet(h, m.Lines(), QDateTime(QDate(2026, 12, 14), QTime(10, 5)));
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0 and PDZT = 0", {h.pd_id}), 7);
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0 and Date_Time = '2026-12-14 10:05'"
                    " and Personnel_Name = '李四' and U_Name = '张三' and P_Type = ''",
                    {h.pd_id}),
              7);
    // Saving again replaces the rows: one set, the new time.
    SaveCountSheet(h, m.Lines(), QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    // Seven rows after two saves of seven lines: the second save removed the rows of the first
    // under the same number.
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0", {h.pd_id}), 7);
    EXPECT_EQ(count("select count(distinct Date_Time) from StockPD where PD_ID = :v0", {h.pd_id}), 1);

    // A second sheet of another operator and another day, for the list.
    CurrentUserName = QStringLiteral("王五");
    // U_Name is taken from the global CurrentUserName at the time of the save, so the operator is
    // switched before this call and put back after it.
    SaveCountSheet({kWare, "2026-12-10", "PD20261210090000", "李四"}, m.Lines().mid(0, 1),
                   QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    CurrentUserName = QStringLiteral("张三");
    // The list has one entry per sheet, not per stored row: seven rows and one row give two
    // entries.
    EXPECT_EQ(ListCountSheets({}).size(), 2);
    EXPECT_EQ(ListCountSheets({QString(), QStringLiteral("王五"), {}, {}}).size(), 1);
    EXPECT_EQ(ListCountSheets({kOther, QString(), {}, {}}).size(), 0);
    // Both ends of the date range count: from the 14th to the 14th still finds the sheet saved at
    // 11:00 that day. An empty warehouse, operator or date sets no condition.
    const QList<SavedSheet> day = ListCountSheets({QString(), QString(), QDate(2026, 12, 14), QDate(2026, 12, 14)});
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].pd_id, h.pd_id);
    EXPECT_EQ(day[0].Date_Time, QStringLiteral("2026-12-14 11:00"));
    EXPECT_EQ(day[0].Personnel_Name, QStringLiteral("李四"));
    EXPECT_EQ(day[0].U_Name, QStringLiteral("张三"));
    // The sheet's number is in use: a new sheet stamped in the same second gets the next one.
    EXPECT_EQ(StampDocumentNumber(QStringLiteral("PD"), QDateTime(QDate(2026, 12, 14), QTime(10, 0))),
              QStringLiteral("PD20261214100001"));

    // Since the save: G1 and G2 sold, the lot B1 reversed away, the lot B2 used up.
    exec("update Stock set Part_SL = 6 where P_ID = 'G1'");
    exec("update Stock set Part_SL = 2, Part_CB = 7 where P_ID = 'G2'");
    // The lot row itself goes, so reopening must manage without it; B2 below keeps its row with
    // nothing left.
    exec("delete from StockChange where Auto_ID = :v0", {m_lots[0]});
    exec("update StockChange set T_SL = 0 where Auto_ID = :v0", {m_lots[1]});
    const QList<CountLine> lines = OpenCountSheet(day[0]);
    ASSERT_EQ(lines.size(), 7);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].spid, m.Line(i).spid) << "saved order";
    const CountLine& g1 = lines[find(lines, "G1")];  // counted: keeps its book
    EXPECT_TRUE(g1.zt);
    // Stock is 6 by now, but a counted line keeps the 10 it was counted against: 9 - 10 = -1.
    EXPECT_EQ(g1.kcsl, C("10"));
    EXPECT_EQ(g1.yksl, C("-1"));
    const CountLine& g2 = lines[find(lines, "G2")];  // uncounted: reads it again
    EXPECT_FALSE(g2.zt);
    EXPECT_EQ(g2.kcsl, C("2"));
    EXPECT_EQ(g2.dj, C("7"));
    // The default count 0 was saved with the line and is held against the stock read again: 0 - 2
    // = -2.
    EXPECT_EQ(g2.yksl, C("-2"));
    const CountLine& b1 = lines[find(lines, "G3", m_lots[0])];  // counted, its lot gone: kept
    EXPECT_EQ(b1.kcsl, C("5"));
    EXPECT_EQ(b1.pdsl, C("4"));
    // Batch and expiry survive although the lot row is deleted, so they have to be stored with the
    // sheet.
    EXPECT_EQ(b1.ph, QStringLiteral("B1"));
    EXPECT_EQ(b1.yxq, QStringLiteral("2027-06-30"));
    EXPECT_EQ(lines[find(lines, "G3", m_lots[1])].kcsl, Currency());  // uncounted, used up
    EXPECT_EQ(lines[find(lines, "G3", m_lots[2])].kcsl, C("13"));

    DeleteCountSheet(h.pd_id);
    // Deleting goes by sheet number, so the other operator's sheet stays in the list.
    EXPECT_EQ(ListCountSheets({}).size(), 1);
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0", {h.pd_id}), 0);
}

TEST_F(CountSheetTest, AFailedSaveLeavesTheStoredSheetAsItWas)
{
    shop();
    CountLinesModel m;
    m.SetWarehouse(kWare);
    m.SetLines(BuildCountLines(all()));
    const CountHeader h{kWare, QStringLiteral("2026-12-14"), QStringLiteral("PD20261214100000"), QStringLiteral("李四")};
    SaveCountSheet(h, m.Lines(), QDateTime(QDate(2026, 12, 14), QTime(10, 5)));
    // G7 is the fourth of seven lines, after G1, G2 and G4, so a save that writes line by line
    // fails with rows already written. The trigger is created after the first save, which has to
    // succeed.
    exec("create function refuse_g7() returns trigger language plpgsql as $$ begin"
         " if new.P_ID = 'G7' then raise exception 'G7 refused'; end if; return new; end $$");
    exec("create trigger refuse_g7 before insert on StockPD for each row execute function refuse_g7()");
    // Changes the sheet, so the failing save differs from the stored one in a count as well as in
    // its time.
    m.SetCount(0, C("1"));
    EXPECT_THROW(SaveCountSheet(h, m.Lines(), QDateTime(QDate(2026, 12, 14), QTime(11, 0))), EDatabaseError);
    // Seven rows still at 10:05 show that the old rows were not lost; seven rows in all, checked
    // next, show that none of the 11:00 save stayed behind. Replacing a sheet must therefore be
    // all or nothing.
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0 and Date_Time = '2026-12-14 10:05'", {h.pd_id}), 7);
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0", {h.pd_id}), 7);
}

TEST_F(CountSheetTest, ImportTable)
{
    shop();
    struct Case {
        const char* name;
        const char* csv;
        bool batchMode;
        QStringList log;
        // Lists the lines that must end up counted; a line not named here has to stay uncounted.
        QMap<QString, QString> counts;  // spid or spid/ph -> pdsl
    };
    // A row that finds no line is passed over in silence: ZZ has no log entry and is in neither
    // total. The same holds in batch mode for the unknown batch B9 and for rows without a batch,
    // so four rows give one success and no failure. A bad quantity, in contrast, is logged,
    // counted as a failure and leaves its line uncounted.
    const Case cases[] = {
        {"counts by code, unknown code skipped, empty quantity 0",
         "商品编码,名称,数量\nG1,a,9\nZZ,b,4\nG2,c,\nG4,d,3.5\n", false,
         {"导入商品：G1成功", "导入商品：G2成功", "导入商品：G4成功", "导入商品完成；导入成功3个，导入失败0个"},
         {{"G1", "9"}, {"G2", "0"}, {"G4", "3.5"}}},
        {"stops at the first empty code", "商品编码,数量\nG1,9\n,5\nG2,1\n", false,
         {"导入商品：G1成功", "导入商品完成；导入成功1个，导入失败0个"}, {{"G1", "9"}}},
        {"a bad quantity is logged and the import goes on", "商品编码,数量\nG1,abc\nG2,-1\nG4,2\n", false,
         {"导入商品：G1失败，失败原因：'abc'不是有效的数字", "导入商品：G2失败，失败原因：盘点数量不能小于0！",
          "导入商品：G4成功", "导入商品完成；导入成功1个，导入失败2个"},
         {{"G4", "2"}}},
        {"batch mode: by code and batch, an empty batch skipped", "商品编码,批号,数量\nG3,B2,11\nG3,,4\nG3,B9,1\nG1,,2\n",
         true, {"导入商品：G3成功", "导入商品完成；导入成功1个，导入失败0个"}, {{"G3/B2", "11"}}},
        {"without batches the first line of the goods", "商品编码,数量\nG3,7\n", false,
         {"导入商品：G3成功", "导入商品完成；导入成功1个，导入失败0个"}, {{"G3/B1", "7"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CountLinesModel m;
        m.SetWarehouse(kWare);
        m.SetLines(BuildCountLines(all()));
        Sheet sheet;
        ASSERT_TRUE(Sheet::ParseCsv(QByteArray(k.csv), sheet));
        const QStringList headings = CountImportHeadings(sheet);
        CountImportColumns cols = ProposeCountImportColumns(headings);
        // Columns are numbered from 1 and 0 means none was found, hence the minus 1 when the
        // heading is looked up.
        EXPECT_GT(cols.code, 0);
        EXPECT_GT(cols.quantity, 0);
        EXPECT_EQ(headings.value(cols.quantity - 1), QStringLiteral("数量"));
        // Set by hand, as the mode is the user's choice. The refusal check that follows passes in
        // this mode only if the batch column was proposed from its heading.
        cols.batchMode = k.batchMode;
        EXPECT_EQ(CountImportRefusal(kWare, cols), QString());
        const CountImportResult r = ImportCounts(sheet, cols, m);
        EXPECT_EQ(r.log, k.log);
        for (const CountLine& l : m.Lines()) {
            // Same form as keys(): the goods number alone, or goods/batch for a lot line.
            const QString key = l.t_id ? l.spid + QLatin1Char('/') + l.ph : l.spid;
            if (k.counts.contains(key)) {
                EXPECT_TRUE(l.zt) << qPrintable(key);
                EXPECT_EQ(l.pdsl, C(k.counts[key].toLatin1().constData())) << qPrintable(key);
                // An import has to leave the difference worked out just as a typed count does: G1
                // imported as 9 against 10 gives -1.
                EXPECT_EQ(l.yksl, l.pdsl - l.kcsl);
            } else {
                EXPECT_FALSE(l.zt) << qPrintable(key);
            }
        }
    }
}

TEST_F(CountSheetTest, ImportHeadingsAndRefusals)
{
    Sheet sheet;
    QByteArray csv;
    // Builds a heading row h1 to h32, two more than the 30 headings that are taken.
    for (int c = 1; c <= 32; ++c)
        csv += (c > 1 ? "," : "") + QByteArray("h") + QByteArray::number(c);
    ASSERT_TRUE(Sheet::ParseCsv(csv, sheet));
    EXPECT_EQ(CountImportHeadings(sheet).size(), 30);
    ASSERT_TRUE(Sheet::ParseCsv(QByteArray("编码,,数量\n"), sheet));
    // Headings end at the first empty cell, so the third column is not offered although it has a
    // name.
    EXPECT_EQ(CountImportHeadings(sheet), QStringList{QStringLiteral("编码")});
    const CountImportColumns none = ProposeCountImportColumns({QStringLiteral("编码")});
    // The heading 编码 alone is not taken for the code column, while 商品编码 is in the import cases.
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.quantity, 0);

    // The fields are the code, quantity and batch columns, then the batch mode. Here the batch
    // column is missing, yet the first check expects the warehouse message: the warehouse is asked
    // for first.
    CountImportColumns c{1, 2, 0, true};
    EXPECT_EQ(CountImportRefusal(QString(), c), QStringLiteral("请选择盘点仓库！"));
    EXPECT_EQ(CountImportRefusal(kWare, {0, 2, 3, false}), QStringLiteral("请选药品编码对应字段！"));
    EXPECT_EQ(CountImportRefusal(kWare, {1, 0, 3, false}), QStringLiteral("请选择盘点数量对应字段！"));
    EXPECT_EQ(CountImportRefusal(kWare, c), QStringLiteral("请选择批号对应字段！"));
    // Outside batch mode a missing batch column is no reason to refuse.
    c.batchMode = false;
    EXPECT_EQ(CountImportRefusal(kWare, c), QString());
}

} // namespace
