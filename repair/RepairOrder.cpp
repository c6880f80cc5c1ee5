/*
 * Keeps the amounts of a repair order in balance, checks its header before a save, and moves its
 * lines between T_Table, where they are staged, and the pending orders in TempSheet, or copies
 * them in from Quotations. Parking turns the staged rows into pending ones; opening a pending
 * order or copying a quotation first clears the rows staged under both numbers involved, then
 * stages the new ones. Each move runs as one InTransaction block, because its deletes and inserts
 * are only right together. The amounts live in memory and touch no table.
 */
#include "repair/RepairOrder.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/docs/DocumentNumbers.h"

namespace repair {

// The day and the hour are independent: an order dated back to the 5th but entered at 09:20 today
// is counted on the 5th and carries the hour "09".
QString NextRepairOrderNumber(const QDate& day, const QDateTime& now)
{
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTime();
    // The hour stands where other series carry the operator's code; the counter is the day's,
    // over every operator.
    return DailyDocumentNumber(DocPrefix::RepairOrder, day, int(SheetKind::PendingRepairOrder), QString(),
                                     at.toString(QStringLiteral("HH")));
}

// ---- Amounts

void RepairAmounts::SetParts(Currency v)
{
    m_v.parts = v;
    Total();
}

void RepairAmounts::SetLabour(Currency v)
{
    m_v.labour = v;
    Total();
}

// Both sums are stored before the total is compared. With parts going from 100 to 150 and labour
// from 50 to 0, the total stays 150 and a typed received amount survives; setting them one by one
// would pass through 200 and overwrite it.
void RepairAmounts::SetLines(Currency parts, Currency labour)
{
    m_v.parts = parts;
    m_v.labour = labour;
    Total();
}

void RepairAmounts::SetOther(Currency v)
{
    m_v.other = v;
    Total();
}

void RepairAmounts::Total()
{
    // Only a total that changed is copied into the money received: the lines read again with the
    // same total (a mechanic chosen, a remark typed) leave what the operator typed there.
    const Currency total = m_v.parts + m_v.labour + m_v.other;
    if (total == m_v.total) return;
    // Must be stored before SetReceived, which works out the owed amount from it.
    m_v.total = total;
    SetReceived(m_v.total);
}

void RepairAmounts::SetReceived(Currency v)
{
    m_v.received = v;
    m_v.owed = m_v.total - m_v.received - m_v.discount;
}

// The received amount stays and the debt absorbs the discount: total 300, received 250, discount
// 20 leaves 30 owed.
void RepairAmounts::SetDiscount(Currency v)
{
    m_v.discount = v;
    m_v.owed = m_v.total - m_v.received - m_v.discount;
}

// Solves the same balance for the received amount: total 300, discount 20, owed 80 gives 200
// received.
void RepairAmounts::SetOwed(Currency v)
{
    m_v.owed = v;
    m_v.received = m_v.total - m_v.discount - m_v.owed;
}

void RepairAmounts::Reset()
{
    // A new order: the received amount is the total again, whatever it was typed as.
    m_v.other = Currency();
    m_v.discount = Currency();
    // Does not go through Total(), which returns early on an unchanged sum and would keep the
    // previous received amount. The discount is already cleared, so the owed amount ends at zero.
    m_v.total = m_v.parts + m_v.labour;
    SetReceived(m_v.total);
}

// ---- Checks

std::optional<HeaderRefusal> CheckHeader(const RepairOrderHeader& h, int partLines, int serviceLines)
{
    // One list is enough, so an order with labour alone passes; it still needs a warehouse below.
    if (partLines == 0 && serviceLines == 0)
        return HeaderRefusal{QStringLiteral("请选择待换配件或维修项目！"), HeaderField::PartList};
    if (h.customerId.isEmpty()) return HeaderRefusal{QStringLiteral("请选择客户！"), HeaderField::CustomerName};
    if (h.warehouse.isEmpty()) return HeaderRefusal{QStringLiteral("请选择出货仓库！"), HeaderField::Warehouse};
    if (h.employee.isEmpty()) return HeaderRefusal{QStringLiteral("请选择经办人！"), HeaderField::Employee};
    if (h.settlement.isEmpty()) return HeaderRefusal{QStringLiteral("请选择付款方式！"), HeaderField::Settlement};
    // Zero is accepted. Total 300, received 300 and discount 20 make −20, which is refused.
    if (h.amounts.owed < Currency())
        return HeaderRefusal{QStringLiteral("欠款金额不能为负数，请调整后再保存！"), HeaderField::Received};
    return std::nullopt;
}

// ---- Pending orders

void SaveRepairOrderTemp(const RepairOrderHeader& h)
{
    InTransaction([&] {
        TMyADOQuery del;
        // Without this, parking the same number again would double its lines.
        del.SQL.Add(QStringLiteral("delete from TempSheet where id = :id"));
        del.Param(QStringLiteral("id"), h.id);
        del.ExecSQL();
        TMyADOQuery ins;
        // Each line's row repeats the header values, which lets OpenPendingRepairOrder read the
        // header from a single row.
        ins.SQL.Add(QStringLiteral(
            "insert into TempSheet (id, P_ID, sl, dj, W_Name, Provide_id, Zt, Provide_Name, Date_Time, InvoiceNO, bz,"
            " SaveZT, Personnel_Name, ze, wx_zt, CarNO)"
            " select t.id, t.P_ID, t.sl, t.dj, :w, :c, :zt, :cname, :day, :inv, t.bz, 0, :emp, t.ze,"
            " coalesce(t.wx_zt, 0), :car from T_Table t where t.id = :id order by t.Auto_ID"));
        ins.Param(QStringLiteral("w"), h.warehouse)
            .Param(QStringLiteral("c"), h.customerId)
            .Param(QStringLiteral("zt"), int(SheetKind::PendingRepairOrder))
            .Param(QStringLiteral("cname"), h.customerName)
            .Param(QStringLiteral("day"), h.date.toString(QStringLiteral("yyyy-MM-dd")))
            .Param(QStringLiteral("inv"), h.invoice)
            .Param(QStringLiteral("emp"), h.employee)
            .Param(QStringLiteral("car"), h.carNo)
            .Param(QStringLiteral("id"), h.id);
        ins.ExecSQL();
        TMyADOQuery lines;
        // Has to follow the insert, which reads these rows.
        lines.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
        lines.Param(QStringLiteral("id"), h.id);
        lines.ExecSQL();
    });
}

namespace {
// Removes the rows of a number whoever staged them; a number without rows is no error. Runs within
// the caller's transaction.
void DeleteStaged(const QString& number)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    q.Param(QStringLiteral("id"), number);
    q.ExecSQL();
}
} // namespace

OpenedSheet OpenPendingRepairOrder(const QString& currentNumber, const QString& sheetId, const QString& userName)
{
    OpenedSheet out;
    InTransaction([&] {
        DeleteStaged(currentNumber);
        // Rows left under the sheet's own number would otherwise mix with the lines inserted next.
        DeleteStaged(sheetId);
        // The lines ticked in the operator's working copy, with the quantity or hours to take; a
        // service line whose hours were changed costs its rate times the new hours.
        TMyADOQuery ins;
        // At a rate of 80, a service parked with 2 hours for 150 costs 240 once 3 hours are taken,
        // but keeps its 150 while the hours stay at 2. Ticked lines with an empty or zero quantity
        // are left out.
        ins.SQL.Add(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, bz, ze, wx_zt, U_Name)"
                                   " select id, P_ID, t_sl, dj, bz,"
                                   " case when coalesce(WX_ZT, 0) = 1 and t_sl <> SL then round(DJ * t_sl, 2) else ZE end,"
                                   " coalesce(WX_ZT, 0), :u from T_OpenTempSP"
                                   " where id = :id and U_Name = :u and Select_zt = 1 and coalesce(t_sl, 0) <> 0"
                                   " order by Auto_ID"));
        ins.Param(QStringLiteral("u"), userName).Param(QStringLiteral("id"), sheetId);
        ins.ExecSQL();
        TMyADOQuery h;
        h.SQL.Add(QStringLiteral("select Provide_id, Date_Time, W_Name, Personnel_Name, InvoiceNO from TempSheet"
                                 " where id = :id and Zt = :zt limit 1"));
        h.Param(QStringLiteral("id"), sheetId).Param(QStringLiteral("zt"), int(SheetKind::PendingRepairOrder));
        h.Open();
        // Thrown inside the transaction, so the deletes and the insert above do not stand without
        // a header.
        if (h.IsEmpty()) throw EDatabaseError(QStringLiteral("单据[%1]不存在！").arg(sheetId));
        out.id = sheetId;
        out.customerId = h.FieldByName("Provide_id").AsString();
        // The first ten characters are the date; a time behind them would make the parse fail.
        // Unreadable text gives an invalid QDate.
        out.date = QDate::fromString(h.FieldByName("Date_Time").AsString().left(10), QStringLiteral("yyyy-MM-dd"));
        out.warehouse = h.FieldByName("W_Name").AsString();
        out.employee = h.FieldByName("Personnel_Name").AsString();
        out.invoice = h.FieldByName("InvoiceNO").AsString();
    });
    return out;
}

OpenedSheet CopyQuotationLines(const QString& currentNumber, const QString& newNumber, const QString& quotationId,
                               const QString& userName)
{
    OpenedSheet out;
    InTransaction([&] {
        DeleteStaged(currentNumber);
        DeleteStaged(newNumber);
        TMyADOQuery ins;
        // Amounts are taken over as quoted, without recalculation. The ctid order is the physical
        // position of the rows in the PostgreSQL table.
        ins.SQL.Add(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, bz, ze, wx_zt, U_Name)"
                                   " select :n, P_ID, sl, dj, P_bz, zje, coalesce(WX_ZT, 0), :u from Quotations"
                                   " where id = :id order by ctid"));
        ins.Param(QStringLiteral("n"), newNumber).Param(QStringLiteral("u"), userName).Param(QStringLiteral("id"), quotationId);
        ins.ExecSQL();
        TMyADOQuery h;
        h.SQL.Add(QStringLiteral("select C_ID from Quotations where id = :id limit 1"));
        h.Param(QStringLiteral("id"), quotationId);
        h.Open();
        if (h.IsEmpty()) throw EDatabaseError(QStringLiteral("单据[%1]不存在！").arg(quotationId));
        // Only the customer is filled; the other fields stay empty, so the caller must not copy
        // them over its own header.
        out.customerId = h.FieldByName("C_ID").AsString();
    });
    return out;
}

} // namespace repair
