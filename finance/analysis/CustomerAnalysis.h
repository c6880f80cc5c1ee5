#pragma once
// The customer analyses.
//
// CustomerTracking: every customer (stopped ones too) with its type, contacts, the date of its last
// sale, what it bought in total and what it owes, read afresh on every query and then narrowed in
// memory by one of three conditions (no purchase for some days or never; the total compared with an
// amount; the debt compared with an amount, or none).
//   - The last sale is the latest sale line (movement kind 4) of the customer, whatever the
//     document's number (sales and exchanges alike); counter sales ("LS") are left out.
//   - The total ("累计消费") sums the amount due of the customer's sales, returns and repair orders
//     (document kinds 1, 2, 4); receipts and the opening balance are not purchases.
//   - The debt sums due - paid - discount - deduction over every document kind, the opening
//     balance included. Counter sales ("POS销售") count in neither.
//
// The customer ranking: the customers' (and the customer types') sales and returns of a period,
// grouped by key and kind for the fold, and the lines behind them. Counter sales ("LS" numbers) and
// lines of no customer are left out.

#include "core/db/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class TMyADOQuery;

namespace finance {

struct TrackedCustomer {
    QString c_id, c_name, khlx, lxr, lxdh, ywy;
    QString xsrq; // "yyyy-mm-dd hh:mm:ss" of the last sale; empty: never
    Currency xsje, qkje;
    QString lxdz;
};

enum class Comparison { Equal = 0, Greater = 1, Less = 2, NotEqual = 3 }; // "=", ">", "<", "<>"
bool Compare(Currency value, Comparison op, Currency amount);

struct TrackingCondition {
    enum Page { Time = 0, Total = 1, Debt = 2 } page = Time;
    // Time: false = no purchase within the last `days` days (the last sale not later than
    // today - days, as text, or never); true = "从未消费过的客户".
    bool never = false;
    int days = 0;
    // Total and Debt (first choice): the figure compared with the amount.
    Comparison op = Comparison::Equal;
    Currency amount;
    // Debt: true = "无欠款的客户" (debt not above 0).
    bool noDebt = false;
};

class CustomerTracking {
public:
    // The statement of the three reads in one: one row per customer, ordered by code, with the
    // columns c_id, c_name, khlx, lxr, lxdh, ywy, xsrq, xsje, qkje, lxdz.
    static void Prepare(TMyADOQuery& query);
    // Reads every customer again (database errors reach the caller; the rows held stay then).
    void Read();
    bool Loaded() const { return m_loaded; }
    const QVector<TrackedCustomer>& Rows() const { return m_rows; }

    static bool Matches(const TrackedCustomer& row, const TrackingCondition& condition, const QDate& today);
    // The rows held that meet the condition, in their order.
    QVector<TrackedCustomer> Filter(const TrackingCondition& condition, const QDate& today) const;

private:
    QVector<TrackedCustomer> m_rows;
    bool m_loaded = false;
};

// The telephone numbers to hand to the SMS screen: the given ones in order, blank ones left out.
QStringList PhonesToSend(const QStringList& phones);

// The filter of the customer ranking: the period, the customer's name (DW_Name, exact; empty: all)
// and the customer-type codes (the type and its descendants; empty: all).
struct RankingFilter {
    QDate from, to;
    QString customer;
    QStringList types;
};

enum class RankingPage { Customers = 0, CustomerTypes = 1, Lines = 2 };

// Customers: khid (C_ID), khmc (the customer's name), zt, sl (stock units), je, cb per customer and
// kind. Customer types: khlx (the type's name; one row per name), zt, sl, je, cb. Lines: id,
// Date_Time, DW_Name, W_Name, P_ID, P_Name, T_P_Unit, dj, dzl, sl, zje, lr, bz, newest first.
void PrepareRanking(TMyADOQuery& query, RankingPage page, const RankingFilter& filter);

} // namespace finance
