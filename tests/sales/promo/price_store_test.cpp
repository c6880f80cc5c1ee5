// The price settings without a window: the preview's rules, the single and batch saves (one row
// per goods, the category's discount, the member-type rates, the log row), the period checks, the
// price list's filters and the step that merges duplicate rows.

#include "core/upgrade/SchemaUpgrade.h"
#include "sales/promo/PromoStore.h"
#include "tests/sales/promo/PromoFixture.h"
#include "tests/harness/Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace Promo;

namespace {

using yytest::C;

// Checks the price rules at two levels: direct calls that turn settings into rates, period columns
// and preview rows, and PriceStore tests that save into the database and read the tables back with
// SQL. The preview tests fill a PreviewGoods, pass it with a member type built by this helper and
// compare display texts by column index. The database tests adjust a SingleSave or BatchSave, so
// their figures rest on the goods that addShop sets up, such as a retail price of 20 for 00001.
// The helper's rate is the goods' own rate for the type; nullopt means none is set.
MemberTypeRate Type(const char* name, const char* typeRate, std::optional<Currency> rate = std::nullopt)
{
    return {QString::fromUtf8(name), C(typeRate), rate};
}

TEST(PricePreview, FinalRateAndPriceOfEachBuyer)
{
    struct Case {
        const char* what;
        bool special;
        MemberDiscountScheme scheme;
        std::optional<Currency> rate;
        const char* nonMemberRate;
        const char* nonMemberPrice;
        const char* memberRate;
        const char* memberPrice;
    };
    // Retail 20, member price 18, retail discount 0.9, special prices 15 / 14, member type rate 0.95.
    const Case cases[] = {
        {"special price: every buyer pays it, whatever the rates", true, MemberDiscountScheme::Compound, C("0.5"),
         "1.000", "15.00", "1.000", "14.00"},
        {"lowest rate: the retail discount is lower than the type's", false, MemberDiscountScheme::LowestRate,
         std::nullopt, "0.900", "18.00", "0.900", "16.20"},
        {"compound: type rate times retail discount", false, MemberDiscountScheme::Compound, std::nullopt, "0.900",
         "18.00", "0.855", "15.39"},
        {"a member-type rate of the goods goes on the retail price", false, MemberDiscountScheme::Compound, C("0.8"),
         "0.900", "18.00", "0.800", "16.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewGoods g;
        g.name = QStringLiteral("阿莫西林");
        g.retailPrice = C("20");
        g.memberPrice = C("18");
        g.discount = C("0.9");
        g.special = c.special;
        g.specialPrice = C("15");
        g.memberSpecialPrice = C("14");
        g.scheme = c.scheme;
        const QList<PreviewRow> rows = PricePreview(g, {Type("金卡", "0.95", c.rate)});
        ASSERT_EQ(rows.size(), 2);
        // The texts are addressed by position: 0 is the buyer, 7 the goods' own rate, 11 the final
        // rate and 12 the final price. Moving a preview column means changing these indexes.
        const QStringList first = PreviewTexts(g, rows[0]);
        const QStringList member = PreviewTexts(g, rows[1]);
        EXPECT_EQ(first[0], QStringLiteral("非会员"));
        EXPECT_EQ(first[11], QLatin1String(c.nonMemberRate));
        EXPECT_EQ(first[12], QLatin1String(c.nonMemberPrice));
        EXPECT_EQ(member[0], QStringLiteral("金卡"));
        EXPECT_EQ(member[11], QLatin1String(c.memberRate));
        EXPECT_EQ(member[12], QLatin1String(c.memberPrice));
        EXPECT_EQ(member[7], c.rate ? RateText(*c.rate) : QStringLiteral("无"));
    }
}

// The reverse of the lowest-rate case above: the type's 0.9 is below the retail discount of 0.95,
// so the member pays 18 × 0.9 = 16.20. The goods is given no scheme, so the test also fixes the
// lowest rate as the default.
TEST(PricePreview, LowestRateTakesTheTypeRateWhenItIsLower)
{
    PreviewGoods g;
    g.retailPrice = C("20");
    g.memberPrice = C("18");
    g.discount = C("0.95");
    const QList<PreviewRow> rows = PricePreview(g, {Type("金卡", "0.9")});
    EXPECT_EQ(RateText(rows[1].finalRate), QStringLiteral("0.900"));
    EXPECT_EQ(MoneyText(rows[1].finalPrice), QStringLiteral("16.20"));
    EXPECT_EQ(rows[1].schemeText, QStringLiteral("按折扣率最低方式"));
    EXPECT_EQ(rows[0].schemeText, QStringLiteral("无"));
}

// A special price counts only within its period: outside it every buyer pays as without it.
TEST(PricePreview, TheSpecialPriceCountsWithinItsPeriod)
{
    // These must stay a Monday and a Sunday, because the weekday cases use them too.
    const QDate monday(2026, 3, 2), sunday(2026, 3, 8);
    struct Case {
        const char* what;
        // 0 is no limit, 1 the dates rq1 to rq2 with both ends included, 2 the weekday mask in
        // rq3.
        int rq_zt;
        const char* rq1;
        const char* rq2;
        const char* rq3;
        QDate day;
        bool inForce;
    };
    // The mask has Sunday at position 0, so 0100010 is Monday and Friday. Qt numbers Sunday 7, so
    // it is the day a direct index would miss. An empty mask allows no day and must not read as no
    // limit.
    const Case cases[] = {
        {"no limit", 0, "", "", "", monday, true},
        {"first day of the range", 1, "2026-03-02", "2026-03-08", "", monday, true},
        {"last day of the range", 1, "2026-03-02", "2026-03-08", "", sunday, true},
        {"the day before the range", 1, "2026-03-03", "2026-03-08", "", monday, false},
        {"the day after the range", 1, "2026-03-02", "2026-03-07", "", sunday, false},
        {"Monday in the mask", 2, "", "", "0100010", monday, true},
        {"Sunday not in the mask", 2, "", "", "0100010", sunday, false},
        {"Sunday first in the mask", 2, "", "", "1000000", sunday, true},
        {"an empty mask", 2, "", "", "", monday, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewGoods g;
        g.retailPrice = C("20");
        g.memberPrice = C("18");
        g.discount = C("0.9");
        g.special = true;
        g.specialPrice = C("15");
        g.memberSpecialPrice = C("14");
        g.period = {c.rq_zt, QLatin1String(c.rq1), QLatin1String(c.rq2), QLatin1String(c.rq3)};
        EXPECT_EQ(SpecialInForce(g.period, c.day), c.inForce);
        // The day is passed in, so the result does not depend on when the test runs. Out of force,
        // the ordinary prices return: 20 × 0.9 = 18.00, and 18 × 0.9 = 16.20 for the member, whose
        // 0.95 is above the retail discount.
        const QList<PreviewRow> rows = PricePreview(g, {Type("金卡", "0.95")}, c.day);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(MoneyText(rows[0].finalPrice), c.inForce ? QStringLiteral("15.00") : QStringLiteral("18.00"));
        EXPECT_EQ(MoneyText(rows[1].finalPrice), c.inForce ? QStringLiteral("14.00") : QStringLiteral("16.20"));
        // Column 8 shows the stored setting, not the day's result, so it stays 是 when the special
        // price is out of force.
        EXPECT_EQ(PreviewTexts(g, rows[0])[8], QStringLiteral("是"));
    }
}

TEST(PeriodInput, RatesMasksAndRefusals)
{
    // A rate is held to at most 1: empty input means no discount and 1.2 is cut to 1, while 0.85
    // passes unchanged.
    EXPECT_EQ(NormalRate(QString()), C("1"));
    EXPECT_EQ(NormalRate(QStringLiteral("1.2")), C("1"));
    EXPECT_EQ(NormalRate(QStringLiteral("0.85")), C("0.85"));

    SpecialPeriodInput p;
    p.special = true;
    p.period = SpecialPricePeriod::Weekdays;
    // Index 0 is Sunday, so the flags at 1 and 5 become 0100010, the form that SpecialInForce
    // reads.
    p.weekdays = {false, true, false, false, false, true, false};
    EXPECT_EQ(PeriodColumnsOf(p).rq3, QStringLiteral("0100010"));
    EXPECT_FALSE(CheckPeriod(p));
    p.weekdays = {};
    EXPECT_EQ(CheckPeriod(p), kNoWeekday);
    p.special = false; // the period does not count without the special price
    EXPECT_FALSE(CheckPeriod(p));
    EXPECT_EQ(PeriodColumnsOf(p).rq3, QString());

    p.special = true;
    p.period = SpecialPricePeriod::DateRange;
    p.from = p.to = QDate(2026, 5, 1);
    EXPECT_FALSE(CheckPeriod(p)) << "one day is a range";
    p.to = QDate(2026, 4, 30);
    EXPECT_EQ(CheckPeriod(p), kStartAfterEnd);
}

// Gives each test the shop's goods, a filled SingleSave and a one-line view of a Part_Money row.
// The goods start without Part_Money rows, which the tests that expect a count of 0 depend on.
class PriceStore : public yytest::PromoTest {
protected:
    void SetUp() override
    {
        PromoTest::SetUp();
        addShop();
    }
    // The retail price differs from the stored 20, so an unwanted write shows up. Member rates are
    // filled in, but memberRatesOn stays at its default, off; a test that wants them saved must
    // turn it on.
    SingleSave single(const QString& goods = QStringLiteral("00001"))
    {
        SingleSave s;
        s.goodsId = goods;
        s.categoryCode = text(QStringLiteral("select P_Specifications from PartBasic where P_ID=:v0"), {goods});
        s.retailPrice = C("22");
        s.memberPrice = C("19");
        s.discount = C("0.9");
        s.memberRates = {{QStringLiteral("金卡"), C("0.8")}, {QStringLiteral("银卡"), C("0.85")}};
        return s;
    }
    // Joins the columns in a fixed order, so one comparison covers the row. In PostgreSQL a null
    // operand makes the whole || result null, hence the coalesce: a null shows as -, an empty
    // string as nothing between two bars.
    QString row(const QString& goods)
    {
        return text(QStringLiteral("select P_ID||'|'||dzl||'|'||sptj||'|'||tjje||'|'||hytjje||'|'||rq_zt||'|'||"
                                   "coalesce(rq1,'-')||'|'||coalesce(rq2,'-')||'|'||coalesce(rq3,'-')||'|'||zsz_zt"
                                   " from Part_Money where P_ID=:v0"),
                    {goods});
    }
};

TEST_F(PriceStore, SingleSaveWritesPricesSettingsAndLogInOneGo)
{
    SingleSave s = single();
    s.period.special = true;
    s.specialPrice = C("15");
    s.memberSpecialPrice = C("14");
    s.period.period = SpecialPricePeriod::DateRange;
    s.period.from = QDate(2026, 12, 1);
    s.period.to = QDate(2026, 12, 31);
    s.scheme = MemberDiscountScheme::Compound;
    SaveSingle(s, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));

    EXPECT_EQ(text(QStringLiteral("select P_RetailPrice||'/'||P_Member_Price from PartBasic where P_ID='00001'")),
              QStringLiteral("22.0000/19.0000"));
    EXPECT_EQ(row(QStringLiteral("00001")),
              QStringLiteral("00001|0.9000|1|15.0000|14.0000|1|2026-12-01|2026-12-31||1"));
    EXPECT_EQ(count(QStringLiteral("Member_dzl"), QStringLiteral("P_ID='00001'")), 0) << "the rates are off";
    auto log = open(QStringLiteral("select bz, rq, u_name, p_id from Part_Money_mx"));
    ASSERT_EQ(log->RecordCount(), 1);
    EXPECT_EQ(log->FieldByName("bz").AsString(),
              QStringLiteral("[零售价格:22.00];[会员售价:19.00];[零售折扣:0.900];启用特价.[普通特价:15.00];[会员特价:14.00]"));
    EXPECT_EQ(log->FieldByName("rq").AsString(), QStringLiteral("2026-12-14 09:30:05"));
    EXPECT_EQ(log->FieldByName("u_name").AsString(), QStringLiteral("张三"));

    // A second save of the goods changes its one row.
    s.period.special = false;
    // Weekdays with no day ticked; this is accepted because the special price is off.
    s.period.period = SpecialPricePeriod::Weekdays;
    s.discount = C("0.95");
    SaveSingle(s);
    EXPECT_EQ(count(QStringLiteral("Part_Money"), QStringLiteral("P_ID='00001'")), 1);
    // Switching the special price off keeps its amounts: sptj turns 0 while 15 and 14 remain. The
    // period kind is still stored, as 2, but the earlier dates are emptied.
    EXPECT_EQ(row(QStringLiteral("00001")), QStringLiteral("00001|0.9500|0|15.0000|14.0000|2||||1"));
    EXPECT_EQ(text(QStringLiteral("select bz from Part_Money_mx order by id desc limit 1")),
              QStringLiteral("[零售价格:22.00];[会员售价:19.00];[零售折扣:0.950];未启用特价."));
}

TEST_F(PriceStore, CategoryDiscountReachesEveryGoodsOfTheCategoryStoppedOnesIncluded)
{
    // 00002 already has a row and 00004 has none, so the save must update the one and insert the
    // other.
    exec(QStringLiteral("insert into Part_Money(P_ID,dzl,sptj,tjje) values('00002',0.7,1,9)"));
    SingleSave s = single(QStringLiteral("00002"));
    s.discount = C("0.88");
    s.discountToCategory = true;
    SaveSingle(s);
    // 00002 and the stopped 00004 are of 西药; 00001 (抗生素, below it) and 00003 are not.
    EXPECT_EQ(text(QStringLiteral("select dzl from Part_Money where P_ID='00004'")), QStringLiteral("0.8800"));
    EXPECT_EQ(row(QStringLiteral("00004")), QStringLiteral("00004|0.8800|0|0.0000|0.0000|0||||0"));
    EXPECT_EQ(text(QStringLiteral("select dzl from Part_Money where P_ID='00002'")), QStringLiteral("0.8800"));
    EXPECT_EQ(count(QStringLiteral("Part_Money"), QStringLiteral("P_ID in ('00001','00003')")), 0);
    EXPECT_EQ(count(QStringLiteral("Part_Money_mx")), 1) << "one log row for the goods saved";
}

TEST_F(PriceStore, MemberTypeRatesAreSetAndUntickingDeletesThem)
{
    SingleSave s = single();
    s.memberRatesOn = true;
    SaveSingle(s);
    // The second save must replace the rates, not add to them.
    SaveSingle(s);
    EXPECT_EQ(text(QStringLiteral("select string_agg(hylx||'='||dzl, ',' order by hylx) from Member_dzl")),
              QStringLiteral("金卡=0.8000,银卡=0.8500"))
        << "one row per type and goods";
    const QList<MemberTypeRate> rates = MemberTypeRates(QStringLiteral("00001"));
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates[0].type, QStringLiteral("金卡"));
    EXPECT_EQ(rates[0].rate, C("0.8"));
    // A goods without rates still gets an entry for the member type, with an empty rate, so it
    // can't be mistaken for a stored one.
    EXPECT_FALSE(MemberTypeRates(QStringLiteral("00002"))[0].rate);

    // For the whole category: every goods of 西药 gets the rates; unticking deletes them all again.
    SingleSave c = single(QStringLiteral("00002"));
    c.memberRatesOn = true;
    c.ratesToCategory = true;
    SaveSingle(c);
    EXPECT_EQ(count(QStringLiteral("Member_dzl"), QStringLiteral("P_ID in ('00002','00004')")), 4);
    // ratesToCategory is still on, so the deletion reaches 00004 too and not just the goods being
    // saved.
    c.memberRatesOn = false;
    SaveSingle(c);
    EXPECT_EQ(count(QStringLiteral("Member_dzl"), QStringLiteral("P_ID in ('00002','00004')")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_dzl"), QStringLiteral("P_ID='00001'")), 2) << "another category";
    s.memberRatesOn = false;
    SaveSingle(s);
    EXPECT_EQ(count(QStringLiteral("Member_dzl")), 0);
}

TEST_F(PriceStore, BatchComputesSpecialPricesFromEachRetailPrice)
{
    // This row has the compound scheme stored. The batch carries no scheme, so it must leave that
    // column alone.
    exec(QStringLiteral("insert into Part_Money(P_ID,dzl,zsz_zt) values('00002',0.5,1)"));
    BatchSave b;
    b.goodsIds = {QStringLiteral("00001"), QStringLiteral("00002")};
    b.discount = C("0.95");
    // Both rates multiply the retail price, the member one too: 20 gives 18 and 16 for 00001, 10
    // gives 9 and 8 for 00002.
    b.specialRate = C("0.9");
    b.memberRate = C("0.8");
    b.period.special = true;
    b.period.period = SpecialPricePeriod::Weekdays;
    b.period.weekdays = {true, false, false, false, false, false, true};
    SaveBatch(b);
    EXPECT_EQ(row(QStringLiteral("00001")), QStringLiteral("00001|0.9500|1|18.0000|16.0000|2|||1000001|0"));
    EXPECT_EQ(row(QStringLiteral("00002")), QStringLiteral("00002|0.9500|1|9.0000|8.0000|2|||1000001|1"))
        << "the member scheme stays as it was";
    EXPECT_EQ(text(QStringLiteral("select P_RetailPrice from PartBasic where P_ID='00001'")), QStringLiteral("20.0000"));
    // One log row for each goods, both with the same text, since it records the rates and not the
    // computed prices.
    EXPECT_EQ(count(QStringLiteral("Part_Money_mx"),
                    QStringLiteral("bz='批量调价,[零售折扣:0.950];启用特价,[普通折扣:0.900],[会员折扣:0.800]'")),
              2);
}

TEST_F(PriceStore, FailedOrRefusedSavesLeaveNothing)
{
    // A goods deleted meanwhile, an empty weekday mask and a server error each leave the data as it was.
    BatchSave b;
    // The existing goods stands first, so anything written for it before the second one fails has
    // to be rolled back.
    b.goodsIds = {QStringLiteral("00001"), QStringLiteral("gone")};
    b.discount = C("0.5");
    EXPECT_THROW(SaveBatch(b), EDatabaseError);
    SingleSave s = single();
    s.period.special = true;
    s.period.period = SpecialPricePeriod::Weekdays;
    // The store checks the period itself, so a caller that skips CheckPeriod is refused too.
    EXPECT_THROW(SaveSingle(s), EDatabaseError);
    // The raising trigger makes the log insert fail inside the database, which gives a failing
    // save although its input is valid.
    exec(QStringLiteral("create function refuse_log() returns trigger language plpgsql as "
                        "$$ begin raise exception 'log refused'; end $$"));
    exec(QStringLiteral("create trigger refuse_log before insert on Part_Money_mx for each row execute function refuse_log()"));
    // Starts again from valid input; the member rates and the category discount then give the
    // failing save more tables and goods to leave untouched.
    s = single();
    s.memberRatesOn = true;
    s.discountToCategory = true;
    EXPECT_THROW(SaveSingle(s), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("Part_Money")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_dzl")), 0);
    // single() asks for 22, so 20 shows that the goods' own price was not changed either.
    EXPECT_EQ(text(QStringLiteral("select P_RetailPrice from PartBasic where P_ID='00001'")), QStringLiteral("20.0000"));
}

TEST_F(PriceStore, PriceListFiltersByBoundCategoryCodesAndSearch)
{
    exec(QStringLiteral("insert into Part_Money(P_ID,dzl,sptj,tjje) values('00001',0.9,1,15)"));
    // A code with quotes and a comma would break a filter that pastes codes into the SQL or splits
    // them at each comma.
    addGoods(QStringLiteral("00005"), QStringLiteral("怪码药"), QStringLiteral("a','b\"c,d"), QStringLiteral("1"));
    struct Case {
        const char* what;
        QStringList codes;
        QString search;
        QStringList expected;
    };
    // An empty code list means no category filter; 00004 is absent because it is stopped.
    // CategoryCodes takes the quoted list that the window keeps in TypeFilter. As a LIKE wildcard,
    // % would match every goods, so an empty result proves it is taken literally.
    const Case cases[] = {
        {"all goods in use", {}, {}, {"00001", "00002", "00003", "00005"}},
        {"a category and its descendant", CategoryCodes(QStringLiteral(",'00000003','00000002'")), {},
         {"00001", "00002"}},
        {"a code with quotes and a comma is one code", {QStringLiteral("a','b\"c,d")}, {}, {"00005"}},
        {"search by name, trimmed", {}, QStringLiteral(" 当归 "), {"00003"}},
        {"a wildcard in the search is plain text", {}, QStringLiteral("%"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMyADOQuery q;
        PreparePriceList(q, c.codes, c.search);
        q.Open();
        QStringList got;
        for (q.First(); !q.Eof(); q.Next())
            got << q.FieldByName("P_ID").AsString();
        EXPECT_EQ(got, c.expected);
    }
    TMyADOQuery q;
    PreparePriceList(q, {}, QStringLiteral("00002"));
    q.Open();
    EXPECT_EQ(q.FieldByName("dzl").AsCurrency(), C("1")) << "a goods without a row: discount 1";
    EXPECT_EQ(q.FieldByName("sptj").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("tjje").AsCurrency(), Currency());
}

TEST_F(PriceStore, ChangeLogByWholeDaysAndGoods)
{
    exec(QStringLiteral("insert into Part_Money_mx(bz,rq,u_name,p_id) values('a','2026-12-13 23:59:59','x','00001'),"
                        "('b','2026-12-14 00:00:00','x','00001'),('c','2026-12-14 18:00:00','x','00003'),"
                        "('d','2026-12-15 00:00:00','x','00001')"));
    TMyADOQuery q;
    // From and to are the same day, which runs from midnight up to the next midnight: b and c
    // count, while a, one second before, and d, at the next midnight, do not.
    PrepareChangeLog(q, QDate(2026, 12, 14), QDate(2026, 12, 14), QString());
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    TMyADOQuery s;
    // The text matches part of the goods name: a, b and d belong to 00001, c to 00003.
    PrepareChangeLog(s, QDate(2026, 12, 13), QDate(2026, 12, 15), QStringLiteral("阿莫"));
    s.Open();
    EXPECT_EQ(s.RecordCount(), 3);
}

TEST_F(PriceStore, UpgradeStepKeepsTheFirstRowOfEachGoods)
{
    // The unique index has to go first, or the duplicate rows could not be inserted.
    exec(QStringLiteral("drop index Part_Money_P_ID"));
    exec(QStringLiteral("insert into Part_Money(id,P_ID,dzl) values(10,'00001',0.8),(11,'00001',0.7),(12,'00002',0.6),"
                        "(13,'00001',0.5)"));
    UpgradeRun run;
    run.db = db();
    ASSERT_TRUE(UpgradeDatabaseStep(59, run)) << qPrintable(run.errors.join('\n'));
    // Of the rows 10, 11 and 13 for 00001, the one with the lowest id stays; 00002 had a single
    // row and keeps it.
    EXPECT_EQ(text(QStringLiteral("select string_agg(id||':'||P_ID, ',' order by id) from Part_Money")),
              QStringLiteral("10:00001,12:00002"));
    ASSERT_TRUE(UpgradeDatabaseStep(59, run)) << "a second run changes nothing";
    // QSqlQuery::exec returns false on a refused insert, which shows that the step has put the
    // uniqueness rule back.
    QSqlQuery dup(db());
    EXPECT_FALSE(dup.exec(QStringLiteral("insert into Part_Money(P_ID) values('00002')"))) << "one row per goods";
}

} // namespace
