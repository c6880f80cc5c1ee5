#pragma once
// Member points without any window: the manual increase and decrease with their journal rows, the
// points journal, the one-row points scheme (Member_JF) that the counter program applies, the
// yuan-per-point of the goods categories, the special goods points and the clearing of every
// member's points or spending.
//
// The counter program adds and spends points at any time, so a change is a relative update of
// Member.M_Integral, and a decrease is guarded in its statement: it never takes the points below 0,
// whatever the dialog showed when it opened.

#include "core/db/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace Points {

// ---- Increase and decrease. `count` is the whole number typed, `shown` the points the dialog showed.
// Refusals: a negative count, a decrease beyond the points shown or beyond the points the member
// holds now ("会员积分小于要减少的积分，请重新输入！"). A count of 0 writes nothing. One transaction:
// the relative update and the journal row (stamped to the minute), no operation log.
inline const QString kNotEnough = QStringLiteral("会员积分小于要减少的积分，请重新输入！");
inline const QString kNegative = QStringLiteral("积分不能小于0，请重新输入！");
std::optional<QString> Increase(const QString& memberId, int count, const QString& remark);
std::optional<QString> Decrease(const QString& memberId, int count, int shown, const QString& remark);

// The ready-made remarks of the increase (true) or decrease dialog, one per line of
// Sys_Setup.jfbz_add / jfbz_dec; SaveRemarks stores the trimmed text.
QStringList Remarks(bool increase);
void SaveRemarks(bool increase, const QString& text);

// ---- The journal: the manual changes, the points counter sales earned ("销售积分") and spent
// ("积分消费扣除", negative), of a period (:d1 first day's start, :d2 the start of the day after) and
// with the search (:pat) in the member's number, name or short code.
QString JournalSQL(bool withSearch);

// ---- The scheme.
struct Scheme {
    int earning = 1;         // jf_zt: 0 by amount, 1 by member type, 2 by goods category
    Currency perAmount;      // jf_je
    Currency pointsPerStep;  // jf_jf
    bool specialPriceOut = false; // jf_tjsp
    int doubleMode = 0;      // jf_Double_zt: 0 off, 1 dates, 2 weekdays
    QDate from, to;          // rq1, rq2 (invalid: unreadable)
    std::array<bool, 7> weekdays{}; // Sunday first, as rq3 keeps them
    bool birthday = false;   // jf_Double_sr
    int multiple = 2;        // jf_Double_sl
    int pointsPerYuan = 0;   // jfxf: points worth one yuan at the counter; 0 = not spendable
};
Scheme LoadScheme();
// Each saves only its own columns of the one row.
void SaveEarning(const Scheme& scheme);
void SaveMultiple(const Scheme& scheme);
void SaveSpending(const Scheme& scheme);
// rq3 of the weekday boxes: "1"/"0" per day, Sunday first.
QString WeekText(const std::array<bool, 7>& weekdays);

// ---- Categories: Part_Class.jf is a whole number of yuan per point. Sets the category and, with
// `children`, its direct sub-categories (one level down).
void SetCategoryPoints(const QString& code, int yuanPerPoint, bool children);
// The category rows for the tree: Child_Num, Father_Num, NoteName, jf, ordered by ID.
QString CategoriesSQL();

// ---- Special goods: the goods in use with their category name; with `search` (:pat) in code,
// name, short code, pack description, dosage form and (without a category) barcode; with `category`
// (:code) only goods of that category or any below it.
QString GoodsSQL(bool search, bool category);
// P_jf_zt = on, P_jf = count when on, else 0.
void SetGoodsPoints(const QString& goodsId, bool on, int count);

// ---- Clearing every member's points and/or spending: only for an operator with the right to
// initialise the system; one transaction with its operation-log rows. Refusal: the right.
inline const QString kClearRefused = QStringLiteral("该功能只能由有“系统初始化”权限的用户操作！");
std::optional<QString> Clear(bool points, bool spending);

} // namespace Points
