#pragma once
// The business report (营业报表) without its window: one summary row per day (or month) of a period
// over the stock movements, the customer-side documents and the member top-ups, the breakdown of a
// row for the detail panel, the text sent to the owner, the owner's phones and the send itself.
//
// The figures are the shift handover's (TradeSums.h), grouped by the day's ("yyyy-MM-dd") or the
// month's ("yyyy-MM") key:
//   rk_je  入库金额   Σ Dj×Sl of kinds 1, 2, 3, 8, 10 (purchase returns lower it)
//   ck_je  出库金额   Σ Dj×dzl×|Sl| of kinds 4, 7, 9 + Σ Dj×Sl×dzl of kind 5
//   xs_je  销售金额   Σ YS_je − Σ YH_je        of every document but a customer's opening balance
//   xs_cb  销售成本   Σ XS_CB                  (an opening balance is a debt brought in, no sale)
//   qk_je  销售欠款   Σ YS_je − SS_je − YH_je − yfk_je (a customer receipt lowers it)
//   lr_je  当日利润   xs_je − xs_cb + bs_je (a loss, negative) + by_je (an overflow)
//   jfje   会员交费   Σ M_M_Money of the top-ups (never narrowed to a warehouse)
//   yyzz   当日营业额 jfje + the payments of every document in cash, by bank card, by voucher, in
//                    points and by medical-insurance card (stored-value card payments are not)
// The panel of a row runs the same statement over the row's key with the breakdown (qcjz, jhrk, cgth,
// dbrk, xsck, xsth, dbck, bsck and the payments xj, xyk, djq, czk, jfsf, ybk), so it shows the
// figures of its row; the summary itself reads only what its grid shows.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace finance {

struct BusinessFilter {
    QDate from, to;
    bool monthly = false; // month keys; only year and month of the dates count
    QString warehouse;    // empty: every warehouse
};

// One summary row with its breakdown.
struct BusinessRow {
    QString rq;
    Currency rk_je, ck_je, xs_je, xs_cb, yh_je, qk_je, lr_je, bs_je, by_je, jfje, yyzz;
    Currency qcjz, jhrk, cgth, dbrk, xsck, xsth, dbck, bsck; // cgth, xsth as positive amounts
    Currency xj, xyk, djq, czk, jfsf, ybk;

    // The current row of a query prepared by BusinessReport::PrepareSummary (the breakdown stays 0)
    // or PrepareDetail.
    static BusinessRow Read(const TMyADOQuery& q);
};

class BusinessReport {
public:
    // The key of a date: "yyyy-MM-dd" or "yyyy-MM".
    static QString Key(const QDate& day, bool monthly);

    // The summary statement of the period, one row per key that occurs in any source, in key order;
    // every value bound. A period whose second date lies before the first has no rows.
    static void PrepareSummary(TMyADOQuery& q, const BusinessFilter& filter);
    // The one row of a key ("yyyy-MM-dd" / "yyyy-MM") with the panel's breakdown; no row when nothing
    // occurred on it (an invalid key has none).
    static void PrepareDetail(TMyADOQuery& q, const QString& key, bool monthly, const QString& warehouse);

    // The summary grid's columns (field, daily caption, monthly caption) in the grid's order.
    struct SummaryColumn {
        const char* field;
        QString daily, monthly;
    };
    static QList<SummaryColumn> SummaryColumns();

    // The detail panel: (caption, "0.00") in the panel's order; the first two lines are the key
    // ("查询日期：") and the warehouse ("仓库名称：", "所有仓库" for every warehouse).
    static QList<QPair<QString, QString>> Panel(const BusinessRow& row, bool monthly, const QString& warehouse);
    // The blue formula texts of the panel.
    static QStringList FormulaTexts(bool monthly);

    // The text sent to the owner for a row (amounts "0.00", the parts joined without separator).
    static QString SmsText(const BusinessRow& row, bool monthly);

    // The owner's phones, Sys_Setup.Tel (one number per line).
    static QString ReadOwnerPhones();
    static void SaveOwnerPhones(const QString& text); // the trimmed text

    // Why the owner SMS cannot be offered: the phones are blank, the summary has no rows; empty
    // when it can.
    static QString OwnerSmsRefusal(const QString& phones, bool hasRows);
    static inline const QString kNoPhones = QStringLiteral("请先输入发送手机号！");
    static inline const QString kNoRow = QStringLiteral("请选择要发送短信的记录！");
    static inline const QString kSmsKind = QStringLiteral("给老板发短信");

    // "发送": the send (TDM.SMS_Send) of the trimmed content to the trimmed phones, then its
    // SMS_Record row, also when the send was refused.
    struct SmsOutcome {
        bool sent = false;
        QString status; // the send's status text
        bool recorded = false;
        QString recordError; // the server's text when the row could not be written
        // What the operator is told: the status, then a failed record on its own line.
        QString Message() const;
    };
    static SmsOutcome SendOwnerSms(const QString& phones, const QString& content, const QString& user,
                                   const QDateTime& now = QDateTime::currentDateTime());
};

} // namespace finance
