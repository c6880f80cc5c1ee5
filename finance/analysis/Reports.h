#pragma once
// The analysis reports of the program, each a descriptor for AnalysisFrame (AnalysisFrame.h), and
// the registration of their windows.

#include "finance/analysis/AnalysisFrame.h"

namespace analysis {

// "进销存变动情况" (TF_kc_jxcbdqk): per goods the opening stock, every kind of movement in and out,
// and the closing stock of the period; F4 / double click opens the goods' movement detail.
AnalysisDescriptor StockMovementReport();

// "采购汇总报表" (TF_P_cghz): purchases and purchase returns of a period by goods, by goods type and
// by supplier, each with its line detail and chart.
AnalysisDescriptor PurchaseSummary();

// "销售日报" (TF_s_xsrb) and "销售月报" (TF_s_xsyb): one row per calendar day (month) of the period
// with the sales lines' quantity, amount, cost and profit and the sales documents' money and payments,
// optionally of one operator; the row's sales lines underneath; a line chart of amount or profit.
AnalysisDescriptor SalesPeriodReport(bool monthly);
AnalysisDescriptor SalesDailyReport();
AnalysisDescriptor SalesMonthlyReport();
// The row keys of the period: every day "yyyy-MM-dd", or every calendar month "yyyy-MM" it touches;
// none for a reversed period.
QList<QString> SalesPeriodKeys(const QDate& from, const QDate& to, bool monthly);
// The monthly report's period menu, item 0..3 = 本月 (today), 上月 (the same day a month back),
// 本年 (1 January to today), 所有 (from the first day of 所有 to today).
QPair<QDate, QDate> MonthlyPeriodRange(int item, const QDate& today);
// The summary statement (one row per key with both sides) and the copy into the calendar rows. A
// month key sums its whole calendar month, whatever days of it the two dates name.
void PrepareSalesPeriodSummary(TMyADOQuery& q, const QDate& from, const QDate& to, bool monthly,
                               const QString& op);
void CopySalesPeriodRows(TMyADOQuery& result, ResultTable& t, const QDate& from, const QDate& to, bool monthly);

// Registers every analysis report's window.
void RegisterAnalysisWindows();

} // namespace analysis
