#pragma once
// The statements of the repair query window, without a window: the posted repair orders, the service
// lines performed, the parts used and the mechanics' performance, each with its own filter, and the
// names its filter lists offer. Every value the operator gives is a bound parameter.
//
//     repair::OrderFilter f;
//     f.from = f.to = QDate::currentDate();
//     f.carNo = "浙A";
//     repair::PrepareOrders(q, f); // then q.Open()
//
// Text filters ("contains") apply whenever their trimmed text is not empty, each on its own; list
// filters ("equals") apply whenever they are not empty (the window passes nothing for its "all"
// entry). Periods are whole days on the first ten characters of Date_Time, both ends included.
//
// The lines of the service page are the repair orders' service lines (kind 6, line kind 1) whose
// code is a service item; those of the parts page the repair orders' part lines (kind 6, line kind
// 0 or none) whose code is a goods: a sale's lines or a goods code equal to a service code never
// cross over.

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace repair {

// The posted repair orders (PJ_CK kind 4), newest first: id, Date_Time, C_id, C_Name, W_Name,
// InvoiceNO, CType, CarNO, pj_je, wx_je, Other_je, YS_je, SS_je, YH_je, qk (YS_je − SS_je − YH_je),
// HK_Date_Time, Personnel_Name, Settlement, bz, Dj_zt, lr (YS_je − XS_CB − YH_je), XS_CB.
struct OrderFilter {
    QDate from, to;
    QString customer; // contained in C_id or C_Name
    QString carNo;    // contained in CarNO
    QString number;   // contained in InvoiceNO or id
    QString handler;  // Personnel_Name equals
    QString carType;  // CType equals
    bool owingOnly = false; // orders still owing, whatever their date
};
void PrepareOrders(TMyADOQuery& q, const OrderFilter& f);

// The service lines, newest first: id, zt, P_ID, dj, sl, ze, Date_Time, U_Name, W_Name, DW_ID,
// DW_Name, Personnel_Name, Personnel_Name_wx, Settlement, wx_zt, CarNO, CType, R_Name.
struct ServiceLineFilter {
    QDate from, to;
    QString mechanic; // Personnel_Name_wx equals
    bool withoutMechanic = false; // only the lines without a mechanic (then `mechanic` is not used)
    QString carType;  // CType equals
    QString customer; // contained in DW_Name
    QString carNo;    // contained in CarNO
    QString number;   // contained in the order's number
    QString item;     // contained in the code, name or short code of the service item
};
void PrepareServiceLines(TMyADOQuery& q, const ServiceLineFilter& f);

// The part lines, newest first: id, Zt, Ztsm, P_ID, P_Name, P_Unit, CarNO, CType, Dj, sl, cb,
// zje (Dj × sl), lr ((Dj − cb) × sl), Date_Time, U_Name, W_Name, DW_Name, Personnel_Name.
struct PartLineFilter {
    QDate from, to;
    QString customer; // contained in DW_Name
    QString carNo;    // contained in CarNO
    QString number;   // contained in the order's number
    QString part;     // contained in the code, name or short code of the goods
    QString handler;  // Personnel_Name equals
    QString carType;  // CType equals
};
void PrepareParts(TMyADOQuery& q, const PartLineFilter& f);

// The mechanics' performance over the service lines of the period, one row per mechanic (lines
// without one under an empty name), by name: Personnel_Name_wx, cs (lines), zsl (Σ hours),
// zje (Σ fees), tcje (Σ commissions).
struct StaffFilter {
    QDate from, to;
    QString mechanic; // Personnel_Name_wx equals
};
void PrepareStaff(TMyADOQuery& q, const StaffFilter& f);

// ---- The filter lists (after the window's own "all" entry).
// The active employees.
QStringList HandlerNames();
// The active employees who repair.
QStringList MechanicNames();
// The active customers' names.
QStringList CustomerNames();
// The car types the documents name, distinct and sorted.
QStringList CarTypes();

} // namespace repair
