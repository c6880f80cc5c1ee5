#pragma once
// The list of saved quotations, one row per quotation (its number `id`), as the quotation query and
// the open dialog's quotation page show them. A quotation is listed through its part rows: one of
// service lines only is not listed (only "删除所有的估价单" removes it).
//
//     QuotationListFilter f;
//     f.dates = true; f.from = d1; f.to = d2; f.text = "浙A";
//     PrepareQuotationList(q, f);
//     q.Open();
//
// Columns: id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, bz, Personnel_Name, PJ_je, WX_je,
// Other_je, zje (PJ_je + WX_je + Other_je), C_Linkman, C_Tel; newest first.

#include <QDate>
#include <QString>

class TMyADOQuery;

struct QuotationListFilter {
    // The period on the first ten characters of Date_Time, both days included; off: every day.
    bool dates = true;
    QDate from;
    QDate to;
    // The customer code, the customer name or the car number contains it (empty: no condition).
    QString text;
    // The handler is exactly this one (empty: every handler).
    QString handler;
    // The open dialog's filters, each "contains" (empty: no condition): the number, the customer
    // name, the handler.
    QString idContains;
    QString nameContains;
    QString handlerContains;
};

// Puts the statement on the (closed) query; every value is a bound parameter.
void PrepareQuotationList(TMyADOQuery& query, const QuotationListFilter& filter);
