/*
 * Splits a document's due amount into discount, money paid, prepayment used and debt, and keeps
 * the lines of the document being edited as rows of T_Table under its number. Lines arrive singly
 * through AddLine or by a take-over: PrepareTakeOver fills the user's working copy in
 * T_OpenTempSP, the tick and quantity functions adjust it, and TakeOverPosted stages the ticked
 * rows of a posted document. The sheet remembers the pending sheet, order or document it came
 * from. Park uses the first two to reuse a pending number and to lower the order, and NextSheet
 * forgets them all.
 */
#include "core/docs/DocumentSheet.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Conversions.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/docs/DocumentNumbers.h"

#include <QDateTime>

namespace docs {

// ---- Amounts ---------------------------------------------------------------------------------

void AmountRules::SetDue(Currency due)
{
    // The paid amount must be settled before R3, which treats it as given and fits only deduction
    // and debt around it.
    m_v.due = due;
    if (m_options.paidFollowsDue) m_v.paid = due;
    R3();
    if (m_v.DeductionOn()) {
        // The prepayment is used before money: what R3 left to pay goes to the deduction first.
        const Currency open = m_v.due - m_v.discount - m_v.paid;
        // With due 100, no discount, nothing paid and prepaid 30, the open amount is 100, so 30 is
        // deducted and paid becomes 70.
        if (m_v.prepaid < open) {
            m_v.deduction = m_v.prepaid;
            m_v.paid = m_v.due - m_v.prepaid - m_v.discount;
        } else {
            m_v.deduction = open;
            m_v.paid = Currency();
        }
        // The first R3 worked with the old paid amount. In the example it left 70 owed; this
        // second pass sees 70 paid, keeps the deduction at 30 and brings the debt to 0.
        R3();
    }
}

void AmountRules::SetPaid(Currency paid)
{
    // The typed amount stands as it is. Whatever it leaves open goes to the prepayment first and
    // then to the debt, so with no deduction a due of 100 and 80 paid leave 20 owed.
    m_v.paid = paid;
    R3();
}

void AmountRules::SetDiscount(Currency discount)
{
    m_v.discount = discount;
    R3();
}

// Unlike R3, this overwrites the paid amount: ticking or unticking assumes the document is settled
// in full, so a partial payment entered before is lost and the debt comes out as 0 in each branch.
void AmountRules::SetDeductionTicked(bool on)
{
    m_v.deductionTicked = on;
    if (m_v.DeductionOn()) {
        const Currency open = m_v.due - m_v.discount;
        // With due 100, discount 10 and prepaid 30, the open amount is 90: 30 is deducted and 60
        // paid. With prepaid 200, only 90 is deducted and nothing is paid.
        if (m_v.prepaid <= open) {
            m_v.deduction = m_v.prepaid;
            m_v.paid = open - m_v.prepaid;
        } else {
            m_v.deduction = open;
            m_v.paid = Currency();
        }
        m_v.owed = m_v.due - m_v.deduction - m_v.paid - m_v.discount;
    } else {
        // Also reached when the box is ticked but DeductionOn() says no. With due 100 and discount
        // 10, paid becomes 90.
        m_v.deduction = Currency();
        m_v.paid = m_v.due - m_v.discount;
        m_v.owed = m_v.due - m_v.paid - m_v.discount;
    }
}

void AmountRules::SetPartyBalance(Currency balance)
{
    // A balance of zero or above holds no prepayment. The tick is left alone here, while
    // ClearParty resets it too.
    if (!m_options.deduction || balance >= Currency()) {
        m_v.prepaid = Currency();
        m_v.deductionAvailable = false;
        m_v.deduction = Currency();
        R3();
        return;
    }
    // A negative balance is money the partner has with us: -30 gives a prepayment of 30. It has to
    // be stored before SetDeductionTicked or R3 runs, as both read it.
    m_v.prepaid = -balance;
    m_v.deductionAvailable = true;
    // The box is ticked automatically only when it is not ticked yet. If it already is, R3 runs
    // instead, so the paid amount is not recalculated.
    if (!m_v.deductionTicked && m_options.tickOnPrepayment)
        SetDeductionTicked(true);
    else
        R3();
}

void AmountRules::ClearParty()
{
    m_v.prepaid = Currency();
    m_v.deductionAvailable = false;
    m_v.deductionTicked = false;
    m_v.deduction = Currency();
    R3();
}

// Fits deduction and debt to the current due, discount and paid amounts without changing those
// three. Afterwards due equals discount + paid + deduction + owed, which callers rely on after
// each change.
void AmountRules::R3()
{
    if (m_v.DeductionOn()) {
        const Currency open = m_v.due - m_v.discount - m_v.paid;
        // With due 100, discount 10 and paid 50, the open amount is 40: prepaid 30 is used up and
        // leaves 10 owed, while prepaid 60 gives only 40 and leaves nothing owed.
        if (m_v.prepaid <= open) {
            m_v.deduction = m_v.prepaid;
            m_v.owed = open - m_v.prepaid;
        } else {
            m_v.deduction = open;
            m_v.owed = Currency();
        }
    } else {
        m_v.deduction = Currency();
        m_v.owed = m_v.due - m_v.paid - m_v.discount;
    }
}

// ---- The sheet -------------------------------------------------------------------------------

namespace {

const QString kQuantityRefused = QStringLiteral("数量必须大于0！");

void RefuseQuantity(Currency sl)
{
    // Zero is refused as well as negative numbers. Callers pass the quantity before any sign for a
    // taken-back line is applied, so the check suits both directions.
    if (sl <= Currency()) throw EDatabaseError(kQuantityRefused);
}

void RefusePrice(const SheetKind& kind, Currency dj)
{
    // A price of 0 passes for each kind; a negative one is refused only where the kind asks for
    // it.
    if (kind.priceNotNegative && dj < Currency()) throw EDatabaseError(QStringLiteral("单价不能小于0！"));
}

void Exec(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (const auto& [name, value] : params)
        q.Param(QString::fromLatin1(name), value);
    q.ExecSQL();
}

} // namespace

// The user's name and code are read from the globals once, at construction, and the sheet goes on
// using them. The chain, by contrast, is read at the time of parking.
DocumentSheet::DocumentSheet(SheetKind kind) : DocumentSheet(std::move(kind), CurrentUserName, CurrentUserCode) {}

DocumentSheet::DocumentSheet(SheetKind kind, QString userName, QString userCode)
    : m_kind(std::move(kind)), m_user(std::move(userName)), m_userCode(std::move(userCode))
{
}

QString DocumentSheet::NewNumber(const QDate& day) const
{
    // A numbering function of the kind's own takes precedence; prefix, number kind and user matter
    // only without one.
    if (m_kind.numbering) return m_kind.numbering(day);
    return DailyDocumentNumber(m_kind.prefix, day, m_kind.numberKind, m_user, m_userCode);
}

// Changes only the members, not the rows staged under the former number, so those must be
// discarded first, as NextSheet does. The source document's number is not reset here either.
void DocumentSheet::Start(const QDate& day)
{
    m_number = NewNumber(day);
    m_date = day;
    m_tempId.clear();
    m_orderId.clear();
}

void DocumentSheet::ChangeDate(const QDate& day)
{
    QString number;
    // Staged lines are found by the sheet's number alone, so they must move to the new one. The
    // members change only after the transaction; if it throws, they still name the number the
    // lines are under.
    InTransaction([&] {
        number = NewNumber(day);
        Exec(QStringLiteral("update T_Table set id = :new where id = :old"),
             {{"new", number}, {"old", m_number}});
    });
    m_number = number;
    m_date = day;
}

// Continues under a number that already exists instead of drawing a new one. Lines staged under it
// become this sheet's lines, while the links to any earlier origin are dropped.
void DocumentSheet::Adopt(const QString& number, const QDate& day)
{
    m_number = number;
    m_date = day;
    m_tempId.clear();
    m_orderId.clear();
    m_sourceId.clear();
}

void DocumentSheet::OpenLines(TMyADOQuery& q) const
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select * from p_OpenSpxx(:id)"));
    q.Param(QStringLiteral("id"), m_number);
    q.Open();
}

// The side of a line is told by the sign of its stored quantity, below 0 meaning taken back. A
// line of quantity 0 appears on the other side.
void DocumentSheet::OpenLines(TMyADOQuery& q, LineSide side) const
{
    if (side == LineSide::All) {
        OpenLines(q);
        return;
    }
    // The columns of p_OpenSpxx, quantity and amount of a line taken back shown as positive numbers.
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral(
        "select Auto_ID, P_ID, P_Name, T_P_Unit, T_P_Tm, P_Type, P_Unit, P_Tm, P_Tm1, Tc, Tc_Money, P_RetailPrice, zhj,"
        " Part_SL, P_Specifications, P_Brand, P_Address, dj, abs(sl) as sl, dzl, abs(zje) as zje, bz,"
        " Lately_PurchasePrice, P_TradePrice1, P_TradePrice2, P_TradePrice3, Unit_Connec, P_A_Unit, Unit_Connec_BZ,"
        " P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, P_Costing, P_Useful_Life, Useful_Life, P_Pzyh, PH_YN,"
        " TY_Name, ph, SC_Date, t_id, Kc_SP, sptj, P_Member_Price, p_jf, p_jf_zt"
        " from p_OpenSpxx(:id) where ") +
              (side == LineSide::TakenBack ? QStringLiteral("sl < 0") : QStringLiteral("sl >= 0")));
    q.Param(QStringLiteral("id"), m_number);
    q.Open();
}

int DocumentSheet::LineCount() const
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select count(*) as n from T_Table where id = :id"));
    q.Param(QStringLiteral("id"), m_number);
    q.Open();
    return q.FieldByName("n").AsInteger();
}

Currency DocumentSheet::LineTotal() const
{
    TMyADOQuery q;
    // Each line is rounded before summing, so the total agrees with the line amounts: two lines of
    // 1.24 at rate 0.1 give 0.12 + 0.12 = 0.24, not 0.25. A missing rate counts as 1, taken-back
    // lines subtract, and a sheet without lines gives 0.
    q.SQL.Add(QStringLiteral("select coalesce(sum(round(dj * sl * coalesce(dzl, 1), 2)), 0) as zje"
                             " from T_Table where id = :id"));
    q.Param(QStringLiteral("id"), m_number);
    q.Open();
    return q.FieldByName("zje").AsCurrency();
}

// To be told the line count after lines change. Once the sheet is empty its origin no longer
// applies; otherwise Park would overwrite the old pending number or lower an order for unrelated
// lines.
void DocumentSheet::LinesChanged(int lineCount)
{
    if (lineCount > 0) return;
    m_tempId.clear();
    m_orderId.clear();
    m_sourceId.clear();
}

// The caller gives a positive quantity in both directions. The checks run on it before the sign is
// turned, so 3 pieces taken back are stored as -3.
void DocumentSheet::AddLine(const DocLine& line, bool takenBack)
{
    RefuseQuantity(line.sl);
    RefusePrice(m_kind, line.dj);
    if (!takenBack) {
        StageLine(m_number, m_user, line);
        return;
    }
    DocLine back = line;
    back.sl = -line.sl;
    StageLine(m_number, m_user, back);
}

// Rewrites price, quantity and remark in any case, but the other fields only when the change
// carries them, so an unset field keeps its stored value.
void DocumentSheet::ChangeLine(int autoId, const LineChange& c)
{
    RefuseQuantity(c.sl);
    RefusePrice(m_kind, c.dj);
    TMyADOQuery q;
    // A line taken back (below 0) stays one.
    QString sql = QStringLiteral("update T_Table set dj = :dj, sl = case when sl < 0 then -cast(:sl as numeric)"
                                 " else cast(:sl as numeric) end, bz = :bz");
    // Each clause added here needs its parameter bound under the same condition further down; the
    // two lists must stay in step.
    if (c.usefulLife) sql += QStringLiteral(", Useful_Life = :life");
    if (c.ph) sql += QStringLiteral(", ph = :ph");
    if (c.lotId) sql += QStringLiteral(", t_id = :tid");
    if (c.scDate) sql += QStringLiteral(", SC_Date = :scd");
    q.SQL.Add(sql + QStringLiteral(" where Auto_ID = :aid and id = :id"));
    // A null QString would be bound as SQL NULL, so the remark and the other text fields are
    // turned into empty strings first.
    q.Param(QStringLiteral("dj"), c.dj)
        .Param(QStringLiteral("sl"), c.sl)
        .Param(QStringLiteral("bz"), c.bz.isNull() ? QStringLiteral("") : c.bz)
        .Param(QStringLiteral("aid"), autoId)
        .Param(QStringLiteral("id"), m_number);
    if (c.usefulLife) q.Param(QStringLiteral("life"), c.usefulLife->isNull() ? QStringLiteral("") : *c.usefulLife);
    if (c.ph) q.Param(QStringLiteral("ph"), c.ph->isNull() ? QStringLiteral("") : *c.ph);
    if (c.lotId) q.Param(QStringLiteral("tid"), *c.lotId);
    if (c.scDate) q.Param(QStringLiteral("scd"), c.scDate->isNull() ? QStringLiteral("") : *c.scDate);
    q.ExecSQL();
}

// Writes one edited cell. Price and quantity pass the same checks as in AddLine and ChangeLine,
// before anything is written.
void DocumentSheet::SetLineValue(int autoId, LineField field, const QVariant& value)
{
    switch (field) {
    case LineField::Price: {
        const Currency dj = VariantToFloat(value);
        RefusePrice(m_kind, dj);
        Exec(QStringLiteral("update T_Table set dj = :v where Auto_ID = :aid and id = :id"),
             {{"v", dj.ToVariant()}, {"aid", autoId}, {"id", m_number}});
        break;
    }
    case LineField::Quantity: {
        const Currency sl = VariantToFloat(value);
        RefuseQuantity(sl);
        // The case looks at the stored quantity, so the direction survives the edit: 5 entered on
        // a line of -3 is stored as -5.
        Exec(QStringLiteral("update T_Table set sl = case when sl < 0 then -cast(:v as numeric) else cast(:v as numeric) end"
                            " where Auto_ID = :aid and id = :id"),
             {{"v", sl.ToVariant()}, {"aid", autoId}, {"id", m_number}});
        break;
    }
    case LineField::Discount:
        Exec(QStringLiteral("update T_Table set dzl = :v where Auto_ID = :aid and id = :id"),
             {{"v", VariantToFloat(value).ToVariant()}, {"aid", autoId}, {"id", m_number}});
        break;
    case LineField::Remark:
        Exec(QStringLiteral("update T_Table set bz = :v where Auto_ID = :aid and id = :id"),
             {{"v", value.toString().isNull() ? QStringLiteral("") : value.toString()}, {"aid", autoId},
              {"id", m_number}});
        break;
    }
}

// The sheet number in the condition keeps a stray Auto_ID from removing another sheet's line. The
// origin links stay until LinesChanged hears that no line is left.
void DocumentSheet::DeleteLine(int autoId)
{
    Exec(QStringLiteral("delete from T_Table where Auto_ID = :aid and id = :id"), {{"aid", autoId}, {"id", m_number}});
}

// The rate is a factor, not a percentage: 0.9 passes and 90 is refused, while 0 and 1 themselves
// are allowed. An empty result means no refusal.
QString WholeSheetRateRefusal(Currency rate)
{
    if (rate > Currency::FromInt(1)) return QStringLiteral("折扣率不能大于1！");
    if (rate < Currency()) return QStringLiteral("折扣率不能小于0！");
    return {};
}

// Replaces the rate of each line, including rates set singly before.
void DocumentSheet::SetAllDiscounts(Currency rate)
{
    const QString refusal = WholeSheetRateRefusal(rate);
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    Exec(QStringLiteral("update T_Table set dzl = :v where id = :id"), {{"v", rate.ToVariant()}, {"id", m_number}});
}

void DocumentSheet::DiscardLines()
{
    ClearStagedLines(m_number);
}

void DocumentSheet::TakeOverSheet(const QString& sheetId)
{
    InTransaction([&] { docs::TakeOverSheet(m_user, m_number, sheetId); });
    // Set only once the lines are in. From now on Park writes back under this pending number
    // instead of drawing another.
    m_tempId = sheetId;
}

void DocumentSheet::TakeOverOrder(const QString& orderId, bool nothingLeftToo)
{
    // Both steps share one transaction, so a failure in the second also undoes the lines staged by
    // the first.
    InTransaction([&] {
        docs::TakeOverSheet(m_user, m_number, orderId);
        if (nothingLeftToo) docs::StageEveryTickedLine(m_user, m_number, orderId);
    });
    // Remembered so that Park can lower the order by what this sheet takes from it.
    m_orderId = orderId;
}

void DocumentSheet::TakeOverPosted(const QString& docId)
{
    InTransaction([&] {
        // The take-over replaces the lines staged so far. It needs PrepareTakeOver to have run for
        // the same user and document, since it reads only that working copy.
        Exec(QStringLiteral("delete from T_Table where id = :id"), {{"id", m_number}});
        // The quantity is stored positive and never exceeds the document's own: a row of -5 with 3
        // chosen gives 3. Only ticked rows with a quantity other than 0 are taken. The source
        // number is added to the remark, and t_id receives the Auto_ID of the movement row, which
        // PrepareTakeOver put in Lot_ID.
        Exec(QStringLiteral(
                 "insert into T_Table (id, P_ID, sl, dj, U_Name, bz, T_P_Unit, T_P_Tm, Useful_Life, dzl, SC_Date, ph,"
                 " t_id)"
                 " select :id, o.P_ID, least(abs(o.T_SL), abs(o.SL)), o.DJ, :u, coalesce(o.bz, '') || :src || ';',"
                 " o.T_P_Unit, o.T_P_Tm, o.Useful_Life, coalesce(o.dzl, 1), o.SC_Date, o.Ph, coalesce(o.Lot_ID, 0)"
                 " from T_OpenTempSP o where o.id = :src and o.U_Name = :u and o.Select_zt = 1"
                 " and coalesce(o.T_SL, 0) <> 0 order by o.Auto_ID"),
             {{"id", m_number}, {"u", m_user}, {"src", docId}});
    });
    m_sourceId = docId;
}

QString DocumentSheet::Park(const SheetHeader& h, const QDateTime& at, const QString& useLog)
{
    ParkedSheet s;
    s.docId = m_number;
    s.W_Name = h.warehouse;
    s.GhsID = h.partyId;
    s.GhsName = h.partyName;
    s.rq = m_date.toString(QStringLiteral("yyyy-MM-dd"));
    s.InvoiceNO = h.invoice;
    s.Personnel_Name = h.employee;
    s.kind = m_kind.sheetKind;
    s.Chain_ID = CurrentChainID;
    s.Settlement = h.settlement;
    const QDateTime when = at.isValid() ? at : QDateTime::currentDateTime();
    // A sheet that came from a pending one keeps that number. Otherwise the number combines the
    // sheet's own date with only the time of `at`, or of now when `at` is invalid, so a back-dated
    // sheet is numbered under its own day.
    s.Temp_ID = !m_tempId.isEmpty() ? m_tempId : PendingSheetNumber(QDateTime(m_date, when.time()));
    s.dj_bz = h.remark;
    QString parked;
    // Lowering the order, writing the pending sheet and logging succeed or fail together, so an
    // order never loses quantities to a sheet that was not saved.
    InTransaction([&] {
        if (!m_orderId.isEmpty()) {
            // The order gives up what this sheet takes from it and stays open with the rest.
            TakeOrderForParking(m_orderId, m_number);
        }
        parked = ParkDocument(s);
        if (!useLog.isEmpty()) WriteUseLog(useLog);
    });
    return parked;
}

void DocumentSheet::NextSheet(const QDate& today, bool numberUsed)
{
    // Must come before Start, because the lines are deleted by the current number and Start
    // replaces it.
    DiscardLines();
    m_tempId.clear();
    m_orderId.clear();
    m_sourceId.clear();
    // An unused number is kept for the next sheet on the same day. A new one is drawn when the
    // number was used, the day has changed or there was none yet.
    if (numberUsed || today != m_date || m_number.isEmpty())
        Start(today);
}

// ---- Take-over copy --------------------------------------------------------------------------

void PrepareTakeOver(const QString& user, const QString& id, TakeOverSource source)
{
    InTransaction([&] {
        // Clears all of the user's working rows, whatever document they belong to, so a user has
        // one take-over in progress at a time.
        Exec(QStringLiteral("delete from T_OpenTempSP where U_Name = :u"), {{"u", user}});
        QString sql;
        switch (source) {
        case TakeOverSource::PendingSheet:
        case TakeOverSource::Order:
        case TakeOverSource::WholeOrder: {
            // Pending sheets may hold negative quantities, which are shown as positive. Orders
            // keep their sign, and a missing quantity counts as 0.
            const QString qty = source == TakeOverSource::PendingSheet ? QStringLiteral("abs(s.sl)")
                                                                       : QStringLiteral("coalesce(s.sl, 0)");
            // Lines with nothing left are skipped, except for a whole order, which brings them
            // along with quantity 0.
            const QString which = source == TakeOverSource::WholeOrder ? QString()
                                                                       : QStringLiteral(" and coalesce(s.sl, 0) <> 0");
            // The quantity goes into both SL, the upper limit, and T_SL, the part to take, and
            // each line starts ticked, so an untouched copy takes everything. The rows are sorted
            // by ctid, PostgreSQL's physical row position.
            sql = QStringLiteral(
                      "insert into T_OpenTempSP (id, P_ID, T_P_Unit, T_P_Tm, SL, DJ, dzl, ZE, W_Name, WX_ZT,"
                      " Personnel_Name, Provide_id, Provide_Name, Date_Time, InvoiceNO, zt, SaveZT, bz, U_Name,"
                      " Useful_Life, Chain_ID, JhRQ, YFJE, Settlement, T_SL, dj_bz, Select_zt, SC_Date, Ph, Lot_ID)"
                      " select s.id, s.P_ID, s.T_P_Unit, s.T_P_Tm, %1, s.dj, coalesce(s.dzl, 1), s.ze, s.W_Name,"
                      " s.WX_ZT, s.Personnel_Name, s.Provide_id, s.Provide_Name, s.Date_Time, s.InvoiceNO, s.Zt,"
                      " s.SaveZT, s.bz, :u, s.Useful_Life, s.Chain_ID, s.JhRQ, s.YFJE, s.Settlement, %1, s.dj_bz,"
                      " 1, s.sc_date, s.ph, s.t_id from TempSheet s where s.id = :id%2"
                      " order by s.ctid")
                      .arg(qty, which);
            break;
        }
        case TakeOverSource::PostedDocument:
            // Quantities keep the sign of the movement row here; SetTakeOverQuantity and
            // TakeOverPosted use absolute values for that reason. Lot_ID carries the row's
            // Auto_ID, which ties a line taken over to the exact row it came from.
            sql = QStringLiteral(
                "insert into T_OpenTempSP (id, P_ID, T_P_Unit, T_P_Tm, SL, DJ, dzl, W_Name, WX_ZT,"
                " Personnel_Name, Provide_id, Provide_Name, Date_Time, InvoiceNO, zt, SaveZT, bz, U_Name,"
                " Useful_Life, Chain_ID, JhRQ, YFJE, Settlement, T_SL, dj_bz, Select_zt, SC_Date, Ph, Lot_ID)"
                " select m.id, m.P_ID, m.T_P_Unit, m.T_P_Tm, m.Sl, m.Dj, coalesce(m.dzl, 1), m.W_Name, m.wx_zt,"
                " m.Personnel_Name, m.DW_ID, m.DW_Name, m.Date_Time, m.InvoiceNO, m.Zt, 0, m.bz, :u,"
                " m.Useful_Life, m.Chain_ID, '', 0, m.Settlement, m.Sl, '', 1, m.SC_Date, m.ph, m.Auto_ID"
                " from StockChange m where m.id = :id order by m.Auto_ID");
            break;
        }
        Exec(sql, {{"u", user}, {"id", id}});
    });
}

namespace {

// The operator's working copy of one pending sheet, read by the given statement.
void OpenWorkingCopy(TMyADOQuery& q, const QString& sql, const QString& user, const QString& id)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    q.Param(QStringLiteral("u"), user).Param(QStringLiteral("id"), id);
    q.Open();
}

} // namespace

void OpenTakeOverLines(TMyADOQuery& q, const QString& user, const QString& id)
{
    // The amount follows the chosen quantity t_sl, not the full SL. The inner join leaves out
    // lines whose goods are no longer in PartBasic.
    OpenWorkingCopy(q, QStringLiteral(
        "select o.Auto_ID, o.id, o.P_ID, g.P_Name, o.T_P_Unit, g.P_Unit, o.T_P_Tm, o.SL, o.DJ, o.dzl,"
        " (o.Select_zt = 1) as Select_zt, o.U_Name, o.t_sl, round(o.DJ * o.t_sl * coalesce(o.dzl, 1), 2) as zje,"
        " g.P_Type, o.SC_Date, o.Ph as ph, g.P_Address, o.Useful_Life"
        " from T_OpenTempSP o join PartBasic g on g.P_ID = o.P_ID"
        " where o.U_Name = :u and o.id = :id order by o.Auto_ID"),
                    user, id);
}

void OpenRepairTakeOverLines(TMyADOQuery& q, const QString& user, const QString& id)
{
    // WX_ZT decides which table names the line, so a service and a part with the same id are not
    // mixed up. A service taken whole shows its stored amount: with SL 3, DJ 33.33 and ZE 100 it
    // shows 100, but 66.66 when only 2 are taken. Parts are listed before services.
    OpenWorkingCopy(q, QStringLiteral(
        "select o.Auto_ID, o.id, case when o.WX_ZT = 1 then '维修项目' else '配件' end as kind,"
        " coalesce(o.WX_ZT, 0) as WX_ZT, o.P_ID, coalesce(g.P_Name, r.R_Name) as P_Name, g.P_Unit, o.SL, o.DJ,"
        " (o.Select_zt = 1) as Select_zt, o.t_sl,"
        " case when o.WX_ZT = 1 and o.t_sl = o.SL then o.ZE else round(o.DJ * o.t_sl, 2) end as zje, o.bz"
        " from T_OpenTempSP o left join PartBasic g on g.P_ID = o.P_ID and coalesce(o.WX_ZT, 0) = 0"
        " left join RepairBasic r on r.R_ID = o.P_ID and o.WX_ZT = 1"
        " where o.U_Name = :u and o.id = :id and (g.P_ID is not null or r.R_ID is not null)"
        " order by coalesce(o.WX_ZT, 0), o.Auto_ID"),
                    user, id);
}

// Unticking also restores the full quantity, so a line ticked again later starts from the whole
// amount, not from an earlier partial one.
void TickTakeOverLine(int autoId, bool ticked)
{
    if (ticked)
        Exec(QStringLiteral("update T_OpenTempSP set Select_zt = 1 where Auto_ID = :aid"), {{"aid", autoId}});
    else
        Exec(QStringLiteral("update T_OpenTempSP set Select_zt = 0, t_sl = sl where Auto_ID = :aid"),
             {{"aid", autoId}});
}

void TickAllTakeOverLines(const QString& user, const QString& id, bool ticked)
{
    if (ticked)
        Exec(QStringLiteral("update T_OpenTempSP set Select_zt = 1 where U_Name = :u and id = :id"),
             {{"u", user}, {"id", id}});
    else
        Exec(QStringLiteral("update T_OpenTempSP set Select_zt = 0, t_sl = sl where U_Name = :u and id = :id"),
             {{"u", user}, {"id", id}});
}

void SetTakeOverQuantity(int autoId, Currency quantity)
{
    // 0 leaves the line behind (only quantities other than 0 are taken); a negative one would turn
    // the line around.
    if (quantity < Currency()) throw EDatabaseError(QStringLiteral("数量不能小于0！"));
    TMyADOQuery q;
    // The limit is the absolute quantity, because rows copied from a posted document may be
    // negative: for -5, 5 is accepted and 6 refused.
    q.SQL.Add(QStringLiteral("select abs(sl) as sl from T_OpenTempSP where Auto_ID = :aid"));
    q.Param(QStringLiteral("aid"), autoId);
    q.Open();
    // A line that is no longer in the working copy is passed over without an error.
    if (q.IsEmpty()) return;
    if (quantity > q.FieldByName("sl").AsCurrency())
        throw EDatabaseError(QStringLiteral("数量不能大于单据中的数量！"));
    Exec(QStringLiteral("update T_OpenTempSP set t_sl = :v where Auto_ID = :aid"),
         {{"v", quantity.ToVariant()}, {"aid", autoId}});
}

} // namespace docs
