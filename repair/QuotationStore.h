#pragma once
// The quotation without a window: its number, its save, its deletion and what a repair order takes
// from it.
//
// A quotation is stored in Quotations, one row per line (part rows WX_ZT 0, service rows WX_ZT 1),
// the header repeated on every row and the estimates of the whole quotation (PJ_je parts, WX_je
// labour) on the part rows; it is known by its number `id`, and listed and opened through its part
// rows. Its lines are staged in T_Table under the number while it
// is edited, as a repair order's are (repair/RepairEntry.h).
//
//     repair::QuotationHeader h; h.id = repair::NextQuotationNumber(QDate::currentDate()); ...
//     repair::SaveQuotation(h);                   // the rows replace the number's; staged lines gone
//     repair::SaveQuotation(h, order.Number());   // the staged lines move to the repair order
//
// Numbers: "GJ" + the date "yyyyMMdd" + the hour "hh" + "-" + the day's sequence (0001, ...), the
// repair order's rule on a counter of its own (p_Getid kind 16, over every operator, after the
// quotations saved that day): two windows never hold one number, and a number is never handed out
// twice. Every function runs on the main connection and throws EDatabaseError on a failure.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace repair {

// p_Getid's counter kind of the quotation numbers.
inline constexpr int kQuotationNumberKind = 16;

// The next quotation number for a quotation dated `day`; `now` gives the hour (the clock when
// invalid).
QString NextQuotationNumber(const QDate& day, const QDateTime& now = QDateTime());

struct QuotationHeader {
    QString id;
    QDate date;
    QString time; // "hh:mm:ss" of the save; empty: the clock when the save starts
    QString customerId;
    QString customerName;
    QString linkman;
    QString tel;
    QString carNo;
    QString carType;
    QString fault;
    Currency other;
    QString handler;
    QString remark;
};

// What the save checks first (in this order); the window shows the message ("系统信息") and
// moves the focus to the field named.
enum class QuotationField { PartList, CustomerName, Handler };
struct QuotationRefusal {
    QString message;
    QuotationField field;
};
std::optional<QuotationRefusal> CheckQuotation(const QuotationHeader& h, int partLines, int serviceLines);

struct QuotationEstimates {
    Currency parts;  // Σ price × quantity of the part lines (to the cent)
    Currency labour; // Σ fee of the service lines
};

// Saves quotation h.id from the lines staged under it, in one transaction: the rows of that number
// saved before are replaced; each listed part line (a goods code) and then each service line (a
// service item code) becomes a row, in staging order, with the header (a part row also with the
// estimates). The staged
// lines are deleted, or, with `moveLinesTo`, staged under that number (a repair order) instead.
// Refuses ("请选择待换配件或维修项目！") when nothing is staged. Returns the estimates written.
QuotationEstimates SaveQuotation(const QuotationHeader& h, const QString& moveLinesTo = QString());

// A saved quotation's header (from its first row); nullopt when no row has that number.
struct SavedQuotation {
    QuotationHeader header;
    QuotationEstimates estimates;
    int partRows = 0;
    int serviceRows = 0;
};
std::optional<SavedQuotation> ReadQuotation(const QString& id);

// Deletes the quotations of those numbers (every row of each) in one transaction, writing one
// operation-log row per quotation deleted; returns how many had rows. A repair order made from one
// is not touched.
int DeleteQuotations(const QStringList& ids);
// Every quotation, likewise (one log row per quotation).
int DeleteAllQuotations();
// The number of quotations saved (distinct numbers).
int QuotationCount();

} // namespace repair
