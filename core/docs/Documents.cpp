/*
 * Carries a document's data between C++ structs and the database: lines are staged as T_Table rows
 * under the document number, read back, parked, replaced from a working copy or cleared, and
 * document headers are handed to stored procedures. Those rows are the state the functions share;
 * nothing is cached here, so StagedLines sees what StageLine or a take-over last wrote. No
 * function here opens or commits a transaction, so callers that combine several calls group them
 * themselves. ClaimSheet stands apart: it lets one sheet identity be booked once and gives later
 * tries a message to show.
 */
#include "core/docs/Documents.h"
#include "core/docs/SheetClaim.h"

#include "core/db/CommitOutcome.h"
#include "core/db/TMyADOQuery.h"

#include <QDateTime>
#include <QUuid>

namespace docs {

// Hands the header over as it stands, without checking or computing amounts, so the caller has to
// fill in consistent values first.
void SaveCK(const CkDoc& d)
{
    TMyADOQuery q;
    // The placeholders are positional arguments of p_SaveCK, so their order in this text decides
    // which argument gets which value. Swapping two would store amounts in the wrong place without
    // an error where the types agree.
    q.SQL.Add(QStringLiteral("select * from p_SaveCK(:id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,"
                             ":YH_je,:Personnel_Name,:bz,:dj_zt,:Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,"
                             ":FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,:th_id,:YFK_JE,:Temp_ID,:XSDD_ID)"));
    // SS_je, SS and FK_xj are bound separately. Received(100) sets all three to 100, but assigning
    // SS_je alone leaves the other two as they were. YH_je and YH are likewise two values, and no
    // helper in CkDoc keeps them equal.
    q.Param(QStringLiteral("id"), d.id)
        .Param(QStringLiteral("Date_Time"), d.Date_Time)
        .Param(QStringLiteral("C_id"), d.C_id)
        .Param(QStringLiteral("C_Name"), d.C_Name)
        .Param(QStringLiteral("W_Name"), d.W_Name)
        .Param(QStringLiteral("InvoiceNO"), d.InvoiceNO)
        .Param(QStringLiteral("YS_je"), d.YS_je)
        .Param(QStringLiteral("SS_je"), d.SS_je)
        .Param(QStringLiteral("YH_je"), d.YH_je)
        .Param(QStringLiteral("Personnel_Name"), d.Personnel_Name)
        .Param(QStringLiteral("bz"), d.bz)
        .Param(QStringLiteral("dj_zt"), d.dj_zt)
        .Param(QStringLiteral("Settlement"), d.Settlement)
        .Param(QStringLiteral("SS"), d.SS)
        .Param(QStringLiteral("sm"), d.sm)
        .Param(QStringLiteral("HK_Date_Time"), d.HK_Date_Time)
        .Param(QStringLiteral("YH"), d.YH)
        .Param(QStringLiteral("FK_xj"), d.FK_xj)
        .Param(QStringLiteral("FK_czk"), d.FK_czk)
        .Param(QStringLiteral("FK_xyk"), d.FK_xyk)
        .Param(QStringLiteral("FK_djq"), d.FK_djq)
        .Param(QStringLiteral("U_Name"), d.U_Name)
        .Param(QStringLiteral("XS_CB"), d.XS_CB)
        .Param(QStringLiteral("Chain_ID"), d.Chain_ID)
        .Param(QStringLiteral("th_id"), d.th_id)
        .Param(QStringLiteral("YFK_JE"), d.YFK_JE)
        .Param(QStringLiteral("Temp_ID"), d.Temp_ID)
        .Param(QStringLiteral("XSDD_ID"), d.XSDD_ID);
    q.ExecSQL();
}

// The supplier-side counterpart of SaveCK, working the same way but without the split by means of
// payment and the cost of sales.
void SaveRK(const RkDoc& d)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from p_SaveRK(:id,:Date_Time,:Provide_id,:Provide_Name,:W_Name,:InvoiceNO,"
                             ":YF_je,:SF_je,:YH_je,:Personnel_Name,:bz,:dj_zt,:Settlement,:SF,:Sm,:YH,:U_Name,"
                             ":Chain_ID,:th_id,:YFK_JE,:Temp_ID,:CGDD_ID)"));
    // Paid(80) puts 80 into both SF_je and SF; YH_je and YH are not touched by it and have to be
    // set on their own.
    q.Param(QStringLiteral("id"), d.id)
        .Param(QStringLiteral("Date_Time"), d.Date_Time)
        .Param(QStringLiteral("Provide_id"), d.Provide_id)
        .Param(QStringLiteral("Provide_Name"), d.Provide_Name)
        .Param(QStringLiteral("W_Name"), d.W_Name)
        .Param(QStringLiteral("InvoiceNO"), d.InvoiceNO)
        .Param(QStringLiteral("YF_je"), d.YF_je)
        .Param(QStringLiteral("SF_je"), d.SF_je)
        .Param(QStringLiteral("YH_je"), d.YH_je)
        .Param(QStringLiteral("Personnel_Name"), d.Personnel_Name)
        .Param(QStringLiteral("bz"), d.bz)
        .Param(QStringLiteral("dj_zt"), d.dj_zt)
        .Param(QStringLiteral("Settlement"), d.Settlement)
        .Param(QStringLiteral("SF"), d.SF)
        .Param(QStringLiteral("Sm"), d.Sm)
        .Param(QStringLiteral("YH"), d.YH)
        .Param(QStringLiteral("U_Name"), d.U_Name)
        .Param(QStringLiteral("Chain_ID"), d.Chain_ID)
        .Param(QStringLiteral("th_id"), d.th_id)
        .Param(QStringLiteral("YFK_JE"), d.YFK_JE)
        .Param(QStringLiteral("Temp_ID"), d.Temp_ID)
        .Param(QStringLiteral("CGDD_ID"), d.CGDD_ID);
    q.ExecSQL();
}

// A random UUID as text, so identities can be made without asking the database and still not
// collide in practice.
QString NewSheetIdentity()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Builds the refusal text from the number the sheet was booked under; an empty number leaves just
// the sentence.
QString SavedAlreadyMessage(const QString& booked)
{
    // A number ending in an ASCII character, such as "RK12", gets a space before the Chinese text;
    // one ending in a Chinese character gets none.
    const bool spaced = !booked.isEmpty() && booked.back().unicode() < 128;
    return booked + (spaced ? QStringLiteral(" ") : QString()) + QStringLiteral("已经保存过了，不能再保存一次。");
}

// Returns nullopt when the claim succeeded and the message when the sheet was claimed before.
// Inside a transaction the claim row shares its fate: a rollback removes it and the same sheet can
// be claimed again.
std::optional<QString> ClaimSheet(const QString& sheet, const QString& booked)
{
    // A sheet without an identity is not tracked: it passes with no row written, so repeats of it
    // are not noticed.
    if (sheet.isEmpty()) return std::nullopt;
    TMyADOQuery q;
    // The insert is test and claim in one statement, which leaves no gap between looking and
    // writing. If another transaction has inserted the same Sheet but not yet ended, this one
    // waits for it, then conflicts if that one committed or inserts if it rolled back. The
    // conflict clause depends on a unique index on Sheet.
    q.SQL.Add(QStringLiteral("insert into Sheet_Saved (Sheet, Booked, Date_Time) values (:s, :b, :t)"
                             " on conflict (Sheet) do nothing returning Sheet"));
    q.Param(QStringLiteral("s"), sheet)
        .Param(QStringLiteral("b"), booked)
        .Param(QStringLiteral("t"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    q.Open();
    // "returning" yields a row only when the insert took place, so an empty result means the
    // identity was already there.
    if (!q.IsEmpty()) return std::nullopt;
    TMyADOQuery first;
    first.SQL.Add(QStringLiteral("select Booked from Sheet_Saved where Sheet = :s"));
    first.Param(QStringLiteral("s"), sheet);
    first.Open();
    // The message names the number of the first booking, which can differ from the one tried now;
    // the tried number stands in if the row cannot be read back.
    return SavedAlreadyMessage(first.IsEmpty() ? booked : first.FieldByName("Booked").AsString());
}

void StageLine(const QString& docId, const QString& user, const DocLine& l)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from p_Insert_Table(:id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,"
                             ":Useful_Life,:dzl,:sc_date,:ph,:t_id)"));
    // The line's Auto_ID is not sent. The descriptive texts pass through NonNullText, while the
    // document number, goods code and user are bound as given.
    q.Param(QStringLiteral("id"), docId)
        .Param(QStringLiteral("P_ID"), l.P_ID)
        .Param(QStringLiteral("SL"), l.sl)
        .Param(QStringLiteral("DJ"), l.dj)
        .Param(QStringLiteral("U_Name"), user)
        .Param(QStringLiteral("bz"), NonNullText(l.bz))
        .Param(QStringLiteral("T_P_Unit"), NonNullText(l.T_P_Unit))
        .Param(QStringLiteral("T_P_Tm"), NonNullText(l.T_P_Tm))
        .Param(QStringLiteral("Useful_Life"), NonNullText(l.Useful_Life))
        .Param(QStringLiteral("dzl"), l.dzl)
        .Param(QStringLiteral("sc_date"), NonNullText(l.SC_Date))
        .Param(QStringLiteral("ph"), NonNullText(l.ph))
        .Param(QStringLiteral("t_id"), l.t_id);
    q.ExecSQL();
}

// Gives an empty list when nothing is staged under the number. Auto_ID is filled in so that a
// caller can address a single row afterwards.
QList<DocLine> StagedLines(const QString& docId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Auto_ID, P_ID, sl, dj, dzl, bz, T_P_Unit, T_P_Tm, Useful_Life, SC_Date, ph, t_id"
                             " from T_Table where id = :id order by Auto_ID"));
    q.Param(QStringLiteral("id"), docId);
    q.Open();
    QList<DocLine> out;
    for (q.First(); !q.Eof(); q.Next()) {
        DocLine l;
        l.Auto_ID = q.FieldByName("Auto_ID").AsInteger();
        l.P_ID = q.FieldByName("P_ID").AsString();
        l.sl = q.FieldByName("sl").AsCurrency();
        l.dj = q.FieldByName("dj").AsCurrency();
        // A row without a rate counts as undiscounted: 2 pieces at 10 stay 20, where a rate of 0
        // would make the line worth nothing.
        l.dzl = q.FieldByName("dzl").IsNull() ? Currency::FromInt(1) : q.FieldByName("dzl").AsCurrency();
        l.bz = q.FieldByName("bz").AsString();
        l.T_P_Unit = q.FieldByName("T_P_Unit").AsString();
        l.T_P_Tm = q.FieldByName("T_P_Tm").AsString();
        l.Useful_Life = q.FieldByName("Useful_Life").AsString();
        l.SC_Date = q.FieldByName("SC_Date").AsString();
        l.ph = q.FieldByName("ph").AsString();
        l.t_id = q.FieldByName("t_id").AsInteger();
        out << l;
    }
    return out;
}

void ClearStagedLines(const QString& docId)
{
    // Inside the program's own transaction (a posting's), the statement also returns the
    // transaction's id, which its commit needs.
    if (InOwnLocalTransaction()) {
        TMyADOQuery q;
        // Only the column expression is spliced into the text by arg; the document number stays a
        // bound parameter.
        q.SQL.Add(QStringLiteral("select %1 as xid from p_Delete_T_Table(:id)").arg(TransactionIdColumn()));
        q.Param(QStringLiteral("id"), docId);
        q.Open();
        NoteOpenTransactionId(q.FieldByName("xid").AsString());
        return;
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from p_Delete_T_Table(:id)"));
    q.Param(QStringLiteral("id"), docId);
    q.ExecSQL();
}

QString ParkDocument(const ParkedSheet& s)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Temp_ID from p_SaveTemp(:id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,"
                             ":Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_ID,:dj_bz)"));
    q.Param(QStringLiteral("id"), s.docId)
        .Param(QStringLiteral("W_Name"), NonNullText(s.W_Name))
        .Param(QStringLiteral("GhsID"), NonNullText(s.GhsID))
        .Param(QStringLiteral("GhsName"), NonNullText(s.GhsName))
        .Param(QStringLiteral("rq"), NonNullText(s.rq))
        .Param(QStringLiteral("InvoiceNO"), NonNullText(s.InvoiceNO))
        .Param(QStringLiteral("Personnel_Name"), NonNullText(s.Personnel_Name))
        .Param(QStringLiteral("zt"), s.kind)
        .Param(QStringLiteral("Chain_ID"), NonNullText(s.Chain_ID))
        .Param(QStringLiteral("JhRQ"), NonNullText(s.JhRQ))
        .Param(QStringLiteral("YFJE"), s.YFJE)
        .Param(QStringLiteral("Settlement"), NonNullText(s.Settlement))
        .Param(QStringLiteral("Temp_ID"), s.Temp_ID)
        .Param(QStringLiteral("dj_bz"), NonNullText(s.dj_bz));
    // Opened rather than executed because the number in the result may differ from the one
    // offered. Callers have to go on with the returned number, not with s.Temp_ID.
    q.Open();
    return q.FieldByName("Temp_ID").AsString();
}

void TakeOrderForParking(const QString& sheetId, const QString& docId)
{
    // An empty id means the lines came from no order, so there is nothing to lower.
    if (sheetId.isEmpty()) return;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select f_TakeOverSheet(:sheet, :doc, 4)"));
    q.Param(QStringLiteral("sheet"), sheetId).Param(QStringLiteral("doc"), docId);
    q.ExecSQL();
}

// The user is passed along because working copies are kept per operator: two operators can have
// the same sheet open with different ticks.
void TakeOverSheet(const QString& user, const QString& docId, const QString& sheetId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from p_S_OpenTemp(:U_Name,:id,:S_id)"));
    q.Param(QStringLiteral("U_Name"), user).Param(QStringLiteral("id"), docId).Param(QStringLiteral("S_id"), sheetId);
    q.ExecSQL();
}

void StageEveryTickedLine(const QString& user, const QString& docId, const QString& sheetId)
{
    // TakeOverSheet has already staged lines under this number, so without the delete they would
    // appear twice. Outside a transaction, a failing insert after it would leave the document with
    // no lines.
    TMyADOQuery clear;
    clear.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    clear.Param(QStringLiteral("id"), docId);
    clear.ExecSQL();
    TMyADOQuery q;
    // Ticked lines taking 5 and 0 are both staged, an unticked one is not. Missing values become
    // the defaults DocLine uses: rate 1 and lot 0 for none, with a missing quantity as 0. The
    // ordering makes the new rows follow the copy, which StagedLines relies on when it sorts by
    // Auto_ID.
    q.SQL.Add(QStringLiteral(
        "insert into T_Table (id, P_ID, sl, dj, U_Name, bz, T_P_Unit, T_P_Tm, Useful_Life, dzl, SC_Date, ph, t_id)"
        " select :id, o.P_ID, coalesce(o.T_SL, 0), o.DJ, :u, o.bz, o.T_P_Unit, o.T_P_Tm, o.Useful_Life,"
        " coalesce(o.dzl, 1), o.SC_Date, o.Ph, coalesce(o.Lot_ID, 0) from T_OpenTempSP o"
        " where o.id = :s and o.U_Name = :u and o.Select_zt::int = 1 order by o.Auto_ID"));
    q.Param(QStringLiteral("id"), docId).Param(QStringLiteral("u"), user).Param(QStringLiteral("s"), sheetId);
    q.ExecSQL();
}

} // namespace docs
