#pragma once
// The price settings that the counter program applies (retail discount, special prices, the member
// discount scheme and the rates per member type), their change log, and the price preview that
// shows what those settings make a buyer pay. No window: the promotion window and its dialogs
// gather the input and call these; tests call them directly.
//
// Every save runs in one transaction of RmoHelper with its Part_Money_mx row; an error rolls all of
// it back and reaches the caller as EDatabaseError.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TMyADOQuery;

namespace Promo {

// When a special price applies (Part_Money.rq_zt).
enum class SpecialPricePeriod { NoLimit = 0, DateRange = 1, Weekdays = 2 };
// How a member's final price is found (Part_Money.zsz_zt).
enum class MemberDiscountScheme { LowestRate = 0, Compound = 1 };

inline const QString kStartAfterEnd = QStringLiteral("特价开始日期大于截止日期，请重新设置！");
inline const QString kNoWeekday = QStringLiteral("请选择特价商品的星期！");

// A rate as typed: empty (or not a number) is 1, above 1 is 1.
Currency NormalRate(const QString& text);
// Seven characters "1"/"0", Sunday first.
QString WeekdayMask(const std::array<bool, 7>& sundayFirst);
// Money as the fields show it ("12.50") and rates ("0.900").
QString MoneyText(Currency value);
QString RateText(Currency value);

// What a save writes into the period columns.
struct SpecialPeriodInput {
    bool special = false; // 启用特价商品
    SpecialPricePeriod period = SpecialPricePeriod::NoLimit;
    QDate from, to;       // the date range
    std::array<bool, 7> weekdays{}; // Sunday first
};
// The refusal of a period, in the window's words; none when it may be saved. The weekday check
// applies to both dialogs: a special price on no weekday at all never applies.
std::optional<QString> CheckPeriod(const SpecialPeriodInput& input);
// rq_zt, rq1, rq2, rq3 of a save.
struct PeriodColumns {
    int rq_zt = 0;
    QString rq1, rq2, rq3;
};
PeriodColumns PeriodColumnsOf(const SpecialPeriodInput& input);

// The category codes of a category filter (",'a','b'") as a list, in order.
QStringList CategoryCodes(const QString& typeFilter);
// The codes as one bound array value: a PostgreSQL array literal, every element quoted.
QString ArrayValue(const QStringList& codes);

// " and (col1 ilike ... or col2 ilike ...)": rows where one of the columns (fixed names of the caller)
// contains the trimmed search text as it is; nothing for a blank text.
void AddContainsSearch(TMyADOQuery& q, const QString& search, const QStringList& columns);

// The price list: goods in use with their settings (defaults where a goods has none); codes: only
// goods of these categories (empty: all); search: id, name, short code, 规格, 剂型 or barcode contains it.
void PreparePriceList(TMyADOQuery& q, const QStringList& codes, const QString& search);
// The change log of the days from..to (whole days), the goods searched as in the price list.
void PrepareChangeLog(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& search);

// One member type's row of the single-goods dialog.
struct MemberTypeRate {
    QString type;                 // Member_Type.M_T_Name
    Currency typeRate;            // Member_Type.Dzl
    std::optional<Currency> rate; // the Member_dzl rate of this goods, none without one
};
// Every member type in id order with its rate for the goods.
QList<MemberTypeRate> MemberTypeRates(const QString& goodsId);

// The single-goods save (the dialog's input, rates already made normal).
struct SingleSave {
    QString goodsId;
    QString categoryCode;      // the goods' category, for the two category boxes
    Currency retailPrice;      // 零售价格
    Currency memberPrice;      // 会员售价
    Currency discount;         // 零售折扣
    bool discountToCategory = false;
    Currency specialPrice;       // 普通特价
    Currency memberSpecialPrice; // 会员特价
    SpecialPeriodInput period;
    MemberDiscountScheme scheme = MemberDiscountScheme::LowestRate;
    bool memberRatesOn = false; // 启用会员等级分类优惠方案
    bool ratesToCategory = false;
    QList<QPair<QString, Currency>> memberRates; // type and 优惠折扣 (not below 0), in grid order
};
QString SingleLogText(const SingleSave& s);
// One transaction: the goods' prices, its settings row (updated or inserted), the category's
// discount, the member-type rates and the log row. Refuses (EDatabaseError) a period that
// CheckPeriod refuses and a goods that no longer exists.
void SaveSingle(const SingleSave& s, const QDateTime& now = QDateTime::currentDateTime());

// The batch save: the same settings for several goods; the special prices are the two rates times
// each goods' retail price. The member scheme, prices and member-type rates stay as they are.
struct BatchSave {
    QStringList goodsIds;
    Currency discount;       // 零售折扣
    Currency specialRate;    // 普通折扣
    Currency memberRate;     // 会员折扣
    SpecialPeriodInput period;
};
QString BatchLogText(const BatchSave& s);
void SaveBatch(const BatchSave& s, const QDateTime& now = QDateTime::currentDateTime());

// True when a special price of that period is in force on the day: no limit; a date range that holds
// the day (both ends included; a bound that is not a date leaves that side open); weekdays whose
// mask (Sunday first) has "1" for the day's weekday.
bool SpecialInForce(const PeriodColumns& period, const QDate& day);

// The price preview: what each kind of buyer pays for a goods under its settings on a day. A special
// price outside its period does not apply: the buyer pays as without it.
struct PreviewGoods {
    QString name;
    Currency retailPrice, memberPrice;
    Currency discount = Currency::FromInt(1); // dzl
    bool special = false;                     // sptj
    Currency specialPrice, memberSpecialPrice; // tjje, hytjje
    MemberDiscountScheme scheme = MemberDiscountScheme::LowestRate;
    PeriodColumns period; // when the special price applies (rq_zt, rq1, rq2, rq3)
};
struct PreviewRow {
    QString buyer;                // "非会员" or the member type
    Currency memberDiscount;      // 会员折扣
    QString schemeText;           // "无", "按折扣率最低方式", "按折上折方式"
    std::optional<Currency> rate; // 优惠折扣
    Currency finalRate, finalPrice;
};
QList<PreviewRow> PricePreview(const PreviewGoods& goods, const QList<MemberTypeRate>& types,
                               const QDate& day = QDate::currentDate());
// The preview's columns (field names) and one row's texts in that order.
const QStringList& PreviewFields();
QStringList PreviewTexts(const PreviewGoods& goods, const PreviewRow& row);

} // namespace Promo
