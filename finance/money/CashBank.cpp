/*
 * Writes, changes, deletes and reads the rows of Xj_Yh_jl, and builds the SQL of two reports over
 * the tables that move money on an account. A save is checked first and then runs as one
 * InTransaction body: deposits and withdrawals are written with SQL from here, transfers by the
 * server function p_SaveTransfer. The sign of je carries the direction and the prefix ZZ marks a
 * transfer; ReadMovement relies on both to turn stored rows back into dialog input. The report
 * builders only add text and parameters to the caller's query and leave opening it to the caller.
 */
#include "finance/money/CashBank.h"

#include "core/db/CommitOutcome.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/StockLots.h"

namespace finance {

namespace {

// These two texts are data as well as captions: SaveTransfer stores them in sm, and ReadMovement
// tells the two rows of a transfer apart by comparing sm with them. With a changed text, transfers
// stored earlier would be read back without accounts.
const QString kTransferOut = QStringLiteral("转账出款");
const QString kTransferIn = QStringLiteral("转账入款");

// Identifiers of cash-and-bank movements are stamped one save at a time, so that two programs
// saving in the same second get different ones.
QString stampIdentifier(const QString& prefix, const QDateTime& now)
{
    // The advisory lock lasts until the surrounding transaction ends, so this has to be called
    // inside InTransaction; in a transaction of its own the lock would be gone before the row is
    // inserted. The key is only a hash of the text, so whoever stamps these identifiers must use
    // the same text.
    TMyADOQuery lock;
    lock.SQL.Add(QStringLiteral("select pg_advisory_xact_lock(hashtext('Xj_Yh_jl.T_ID'))"));
    lock.Open();
    return StampDocumentNumber(prefix, now);
}

// Takes je already signed and the balance already worked out; the caller fetches the balance
// before the row exists. U_Name is set here only: the update in SaveMovement leaves it alone, so a
// changed row keeps the user who entered it.
void insertRow(const QString& account, Currency je, const QString& rq, const QString& handler, const QString& remark,
               const QString& sm, const QString& tId, Currency balance)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into Xj_Yh_jl (mc, je, rq, Personnel_Name, bz, U_Name, sm, T_ID, dqje)"
                             " values (:mc, :je, :rq, :p, :bz, :u, :sm, :t, :dq)"));
    q.Param(QStringLiteral("mc"), account)
        .Param(QStringLiteral("je"), je)
        .Param(QStringLiteral("rq"), rq)
        .Param(QStringLiteral("p"), handler)
        .Param(QStringLiteral("bz"), remark)
        .Param(QStringLiteral("u"), CurrentUserName)
        .Param(QStringLiteral("sm"), sm)
        .Param(QStringLiteral("t"), tId)
        .Param(QStringLiteral("dq"), balance);
    q.ExecSQL();
}

// Year first and zero-padded, so the text sorts in date order. SaveTransfer builds rq from it and
// the reports use it for their period limits.
QString sqlDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString MoveCaption(CashMove move)
{
    return move == CashMove::Deposit ? QStringLiteral("入款") : QStringLiteral("出款");
}

// Reports the first failure only, together with the field it belongs to. Names made of blanks
// count as empty, and an amount of 0 passes.
std::optional<CashRefusal> CheckMovement(const CashMovement& m)
{
    if (m.account.trimmed().isEmpty()) return CashRefusal{QStringLiteral("账户名称不能为空，请选择！"), CashField::Account};
    if (m.amount < Currency())
        return CashRefusal{MoveCaption(m.move) + QStringLiteral("金额不能小于0，请重新输入！"), CashField::Amount};
    if (m.handler.trimmed().isEmpty()) return CashRefusal{QStringLiteral("经办人不能为空，请选择！"), CashField::Handler};
    return std::nullopt;
}

// Both accounts are tested for emptiness before they are compared, so two empty fields are
// reported as a missing source account and not as equal accounts.
std::optional<CashRefusal> CheckTransfer(const Transfer& t)
{
    if (t.from.trimmed().isEmpty()) return CashRefusal{QStringLiteral("出款账户不能为空，请选择！"), CashField::Account};
    if (t.to.trimmed().isEmpty()) return CashRefusal{QStringLiteral("入款账户不能为空，请选择！"), CashField::Target};
    if (t.from == t.to) return CashRefusal{QStringLiteral("出款账户与入款账户不能相同，请选择！"), CashField::Account};
    if (t.amount < Currency()) return CashRefusal{QStringLiteral("出款金额不能小于0，请重新输入！"), CashField::Amount};
    if (t.handler.trimmed().isEmpty()) return CashRefusal{QStringLiteral("经办人不能为空，请选择！"), CashField::Handler};
    return std::nullopt;
}

QString SaveMovement(const CashMovement& m, const QDateTime& now)
{
    // Checked again here whether or not the caller has done so, before any transaction is opened.
    // The rest of the method can therefore rely on an amount of 0 or more.
    if (const auto refusal = CheckMovement(m)) throw EDatabaseError(refusal->message);
    // The direction is kept in the sign alone: a deposit of 50 is stored as 50, a withdrawal of 50
    // as -50.
    const Currency je = m.move == CashMove::Deposit ? m.amount : -m.amount;
    // ReadMovement leaves the time invalid when the stored rq does not match its format; such a
    // movement gets the current time on saving.
    const QDateTime at = m.at.isValid() ? m.at : QDateTime::currentDateTime();
    const QString rq = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString sm = m.account + MoveCaption(m.move);
    QString tId = m.tId;
    // The lambda captures by reference, so an identifier stamped inside it is still in tId when
    // the method returns it.
    InTransaction([&] {
        StockLots lots;
        if (tId.isEmpty()) {
            tId = stampIdentifier(QStringLiteral("CR"), now);
            // The argument is evaluated before insertRow runs, so the balance is read while the
            // row is not there yet, and je is passed along to be counted in: with 100 on the
            // account, a withdrawal of 30 stores 70. The return leaves the transaction body only,
            // not SaveMovement.
            insertRow(m.account, je, rq, m.handler, m.remark, sm, tId, lots.AccountBalance(m.account, je));
            return;
        }
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update Xj_Yh_jl set mc = :mc, je = :je, rq = :rq, Personnel_Name = :p, bz = :bz,"
                                 " sm = :sm where T_ID = :t"));
        u.Param(QStringLiteral("mc"), m.account)
            .Param(QStringLiteral("je"), je)
            .Param(QStringLiteral("rq"), rq)
            .Param(QStringLiteral("p"), m.handler)
            .Param(QStringLiteral("bz"), m.remark)
            .Param(QStringLiteral("sm"), sm)
            .Param(QStringLiteral("t"), tId);
        // No row matched means the movement was deleted after the dialog read it. Throwing here
        // keeps the change from being reported as saved.
        if (u.ExecSQL() < 1) throw EDatabaseError(QStringLiteral("该出入款记录已经不存在！"));
        // The balance of the account the movement is in now, with the movement as changed.
        TMyADOQuery d;
        d.SQL.Add(QStringLiteral("update Xj_Yh_jl set dqje = :dq where T_ID = :t"));
        // The amount passed is zero because the update above has already put the new je in place;
        // passing je again would count it twice. This is why the balance is read after the update
        // here, but before the insert for a new movement.
        d.Param(QStringLiteral("dq"), lots.AccountBalance(m.account, Currency())).Param(QStringLiteral("t"), tId);
        d.ExecSQL();
    });
    return tId;
}

QString SaveTransfer(const Transfer& t, const QDateTime& now)
{
    if (const auto refusal = CheckTransfer(t)) throw EDatabaseError(refusal->message);
    const QDateTime clock = now.isValid() ? now : QDateTime::currentDateTime();
    // Joins the chosen day with the time of saving: date 2024-03-05 saved on 2024-03-09 at
    // 14:20:00 gives "2024-03-05 14:20:00". The identifier is made from now and not from this
    // text.
    const QString rq = sqlDay(t.date.isValid() ? t.date : clock.date()) + QLatin1Char(' ') +
                       clock.toString(QStringLiteral("HH:mm:ss"));
    QString tId;
    InTransaction([&] {
        // A transfer being changed must still have a row. Without this test, one that was deleted
        // meanwhile would come back as a new transfer.
        if (!t.tId.isEmpty()) {
            TMyADOQuery old;
            old.SQL.Add(QStringLiteral("select 1 from Xj_Yh_jl where T_ID = :t limit 1"));
            old.Param(QStringLiteral("t"), t.tId);
            old.Open();
            if (old.IsEmpty()) throw EDatabaseError(QStringLiteral("该出入款记录已经不存在！"));
        }
        // The server takes the identifiers' lock and the accounts' balances, and writes both rows
        // unless the identifier tried is in use already; then another one is stamped under the lock
        // the first call left held, and the save is tried again with it.
        auto save = [&](const QString& id) {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("select taken, xid from p_SaveTransfer(:t, :old, :from, :to, :je, :rq, :p, :bz, :u,"
                                     " :smOut, :smIn)"));
            q.Param(QStringLiteral("t"), id)
                .Param(QStringLiteral("old"), t.tId)
                .Param(QStringLiteral("from"), t.from)
                .Param(QStringLiteral("to"), t.to)
                .Param(QStringLiteral("je"), t.amount)
                .Param(QStringLiteral("rq"), rq)
                .Param(QStringLiteral("p"), t.handler)
                .Param(QStringLiteral("bz"), t.remark)
                .Param(QStringLiteral("u"), CurrentUserName)
                .Param(QStringLiteral("smOut"), kTransferOut)
                .Param(QStringLiteral("smIn"), kTransferIn);
            q.Open();
            if (q.FieldByName("taken").AsBoolean()) return false;
            // The transaction id arrives in the same result row as taken, so noting it costs no
            // further query. It is noted only after a successful write.
            if (InOwnLocalTransaction()) NoteOpenTransactionId(q.FieldByName("xid").AsString());
            return true;
        };
        tId = FirstDocumentNumber(QStringLiteral("ZZ"), now);
        if (save(tId)) return;
        // StampDocumentNumber is called directly and not through stampIdentifier, because the lock
        // is already held from the first try. If this number is refused too, the save gives up
        // with an error instead of looping.
        tId = StampDocumentNumber(QStringLiteral("ZZ"), now);
        if (!save(tId)) throw EDatabaseError(QStringLiteral("单据号[%1]已经存在，单据没有保存！").arg(tId));
    });
    return tId;
}

QString DeleteLogText(const QString& account, Currency amount)
{
    return QStringLiteral("删除出入款:[账户名称") + account + QStringLiteral("];[金额") + docs::PlainNumber(amount) +
           QStringLiteral("元]");
}

void DeleteMovement(const QString& tId, const QString& account, Currency amount)
{
    // An empty identifier names no single movement, so it is refused before a transaction is
    // opened.
    if (tId.isEmpty()) throw EDatabaseError(QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！"));
    InTransaction([&] {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("delete from Xj_Yh_jl where T_ID = :t"));
        q.Param(QStringLiteral("t"), tId);
        // The throw comes before the log row is written, so a deletion that found nothing leaves
        // no entry in the log.
        if (q.ExecSQL() < 1) throw EDatabaseError(QStringLiteral("该出入款记录已经不存在！"));
        // Account and amount are the caller's, not read from the deleted rows. For a transfer, two
        // rows go but one log row is written, for the row the operator picked.
        WriteUseLog(DeleteLogText(account, amount));
    });
}

// Returns nullopt both for an empty identifier and for one without rows. For a transfer only the
// handler, remark, time and identifier of the inner movement are filled; its accounts and amount
// are in from, to and amount.
std::optional<MovementRows> ReadMovement(const QString& tId)
{
    if (tId.isEmpty()) return std::nullopt;
    TMyADOQuery q;
    // Ordering by je puts the negative row of a transfer first, so the handler, remark and time
    // below come from the outgoing row.
    q.SQL.Add(QStringLiteral("select mc, je, rq, Personnel_Name, bz, sm from Xj_Yh_jl where T_ID = :t order by je"));
    q.Param(QStringLiteral("t"), tId);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    MovementRows r;
    r.transfer = tId.startsWith(QStringLiteral("ZZ"));
    r.movement.tId = tId;
    r.movement.handler = q.FieldByName("Personnel_Name").AsString();
    r.movement.remark = q.FieldByName("bz").AsString();
    r.movement.at = QDateTime::fromString(q.FieldByName("rq").AsString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (r.transfer) {
        // Rows are recognised by sm and not by position. The amount is taken from the outgoing row
        // with its sign turned: a stored -200 gives 200.
        for (q.First(); !q.Eof(); q.Next()) {
            const QString sm = q.FieldByName("sm").AsString();
            if (sm == kTransferOut) {
                r.from = q.FieldByName("mc").AsString();
                r.amount = -q.FieldByName("je").AsCurrency();
            } else if (sm == kTransferIn) {
                r.to = q.FieldByName("mc").AsString();
            }
        }
        // An outgoing row stored with a positive je would come out negative above; this turns it
        // back, so the amount handed out is not below zero.
        if (r.amount < Currency()) r.amount = -r.amount;
        return r;
    }
    const Currency je = q.FieldByName("je").AsCurrency();
    // The sign gives the direction back: -50 becomes a withdrawal of 50, and a stored 0 counts as
    // a deposit.
    r.movement.move = je >= Currency() ? CashMove::Deposit : CashMove::Withdrawal;
    r.movement.account = q.FieldByName("mc").AsString();
    r.amount = je >= Currency() ? je : -je;
    r.movement.amount = r.amount;
    return r;
}

namespace {

// One source of the window's statements: its account column, its date column and its rows.
void addPeriod(TMyADOQuery& q, const QString& accountColumn, const QString& dateColumn, const CashFilter& f)
{
    // The single arg call fills both places of %1. The text starts with "and", so each source must
    // already have a where clause, which is why some of them say "where true". The upper limit is
    // exclusive to go with the extra day added in bind.
    q.SQL.Add(QStringLiteral(" and %1 >= :d1 and %1 < :d2").arg(dateColumn));
    if (!f.account.isEmpty()) q.SQL.Add(QStringLiteral(" and %1 = :acct").arg(accountColumn));
}

void bind(TMyADOQuery& q, const CashFilter& f)
{
    // The day after the last one is the exclusive limit: for 1 to 31 March, d2 is 2024-04-01, and
    // a row at 2024-03-31 23:59:59 is still included. The account is bound under the same
    // condition under which addPeriod puts :acct into the text; the two must change together.
    q.Param(QStringLiteral("d1"), sqlDay(f.from)).Param(QStringLiteral("d2"), sqlDay(f.to.addDays(1)));
    if (!f.account.isEmpty()) q.Param(QStringLiteral("acct"), f.account);
}

} // namespace

// Adds up signed amounts per account. PJ_RK and expenses (zt 0) count as negative, the other
// sources with the sign they are stored with, so opening 1000, expense 200 and income 50 give 850.
// Rows without an account are left out.
void PrepareCashSummary(const CashFilter& f, TMyADOQuery& q)
{
    q.SQL.Add(QStringLiteral("select Settlement, sum(je) as je from ("));
    // The opening amount gets the account condition but no period: it is counted in full whichever
    // days are chosen. The column names of this first select are the ones the outer query sees.
    q.SQL.Add(QStringLiteral(" select Settlement, coalesce(S_Money, 0) as je from Settlement where true"));
    if (!f.account.isEmpty()) q.SQL.Add(QStringLiteral(" and Settlement = :acct"));
    q.SQL.Add(QStringLiteral(" union all select Settlement, -coalesce(SF, 0) from PJ_RK where Settlement is not null"));
    addPeriod(q, QStringLiteral("Settlement"), QStringLiteral("Date_Time"), f);
    q.SQL.Add(QStringLiteral(" union all select Settlement, coalesce(SS, 0) from PJ_CK where Settlement is not null"));
    addPeriod(q, QStringLiteral("Settlement"), QStringLiteral("Date_Time"), f);
    q.SQL.Add(QStringLiteral(" union all select mc, coalesce(je, 0) from Xj_Yh_jl where mc is not null"));
    addPeriod(q, QStringLiteral("mc"), QStringLiteral("rq"), f);
    q.SQL.Add(QStringLiteral(" union all select Settlement, case zt when 0 then -coalesce(je, 0) else coalesce(je, 0) end"
                             " from Fy_Sr_jl where zt in (0, 1) and Settlement is not null"));
    addPeriod(q, QStringLiteral("Settlement"), QStringLiteral("rq"), f);
    q.SQL.Add(QStringLiteral(" union all select Settlement, coalesce(M_M_Money, 0) from M_Money where Settlement is not null"));
    addPeriod(q, QStringLiteral("Settlement"), QStringLiteral("M_DataTime"), f);
    q.SQL.Add(QStringLiteral(") t group by Settlement order by Settlement"));
    bind(q, f);
}

void PrepareCashStatement(const CashFilter& f, TMyADOQuery& q)
{
    // Lists single rows instead of sums, each with the dqje stored in it. Every branch of the
    // union must deliver the same columns in the same order, with ord in front.
    q.SQL.Add(QStringLiteral("select Settlement, rq, je, dqje, Personnel_Name, sm, bz, T_ID from ("));
    q.SQL.Add(QStringLiteral(" select 0 as ord, Settlement, '' as rq, S_Money as je, dqje, '' as Personnel_Name,"
                             " '期初建账' as sm, '' as bz, '' as T_ID from Settlement where true"));
    if (!f.account.isEmpty()) q.SQL.Add(QStringLiteral(" and Settlement = :acct"));
    q.SQL.Add(QStringLiteral(" union all select 1, mc, rq, je, dqje, Personnel_Name, sm, bz, T_ID from Xj_Yh_jl where true"));
    addPeriod(q, QStringLiteral("mc"), QStringLiteral("rq"), f);
    // The documents and entries that moved money on an account: their rows, and the date column.
    struct Source {
        const char* select;
        const char* date;
    };
    // Expenses and income come from one table but are two sources here, because each needs its own
    // sign, caption and ord. A new source needs its own ord and the name of the column its period
    // applies to.
    static const Source sources[] = {
        {" union all select 2, Settlement, Date_Time, -SF, dqje, Personnel_Name, Sm, bz, '' from PJ_RK where true",
         "Date_Time"},
        {" union all select 3, Settlement, Date_Time, SS, dqje, Personnel_Name, sm, bz, '' from PJ_CK where true",
         "Date_Time"},
        {" union all select 4, Settlement, rq, -je, dqje, Personnel_Name, '费用支出', bz, '' from Fy_Sr_jl where zt = 0",
         "rq"},
        {" union all select 5, Settlement, rq, je, dqje, Personnel_Name, '其它收入', bz, '' from Fy_Sr_jl where zt = 1",
         "rq"},
        {" union all select 6, Settlement, M_DataTime, M_M_Money, dqje, '', '会员交费', M_M_bz, '' from M_Money where true",
         "M_DataTime"},
    };
    for (const Source& s : sources) {
        // The select texts contain Chinese captions and have to be decoded as UTF-8; the date
        // columns are plain ASCII.
        q.SQL.Add(QString::fromUtf8(s.select));
        addPeriod(q, QStringLiteral("Settlement"), QString::fromLatin1(s.date), f);
    }
    // Rows are ordered by time first; ord settles the order of different sources at the same time,
    // and the remaining columns keep rows with equal times in a stable order.
    q.SQL.Add(QStringLiteral(") s order by rq, ord, T_ID, je, Settlement"));
    // Bound once after all the text is in place, since each source repeats the same parameter
    // names.
    bind(q, f);
}

} // namespace finance
