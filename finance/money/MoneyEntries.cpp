/*
 * Keeps expense and income entries in Fy_Sr_jl and the list of their item names in fy_sr, with one
 * set of methods for both kinds. The kind picks the wording through KindTexts and the rows through
 * the column zt. Entries store the item's name and not its id, so renaming an item also rewrites
 * its entries, and deleting one is refused while entries use the name. Amounts are stored without
 * a sign; the kind gives the direction when a balance is asked for. The two list builders share
 * one filter and leave opening the query to the caller.
 */
#include "finance/money/MoneyEntries.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/StockLots.h"

namespace finance {

namespace {

// Sets the texts that differ by kind first and then derives the rest from them, so the order
// matters: titles need the tab names, and the refusal messages need the column names.
MoneyKindTexts makeTexts(bool expense)
{
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };
    MoneyKindTexts t;
    if (expense) {
        t.word = T(u"费用");
        t.listClass = T(u"TF_Money_Out");
        t.listCaption = T(u"费用支出");
        t.addCommand = T(u"添加支出");
        t.entryClass = T(u"TF_Money_OutAdd");
        t.entryCaption = T(u"添加支出费用");
        t.groupBox = T(u"支出费用");
        t.itemLabel = T(u"费用名称：");
        t.amountLabel = T(u"付款金额：");
        t.accountLabel = T(u"付款方式：");
        t.modifyCommand = T(u"修改支出");
        t.deleteCommand = T(u"删除支出");
        t.modifyCaption = T(u"修改费用支出");
        t.deleteQuestion = T(u"是否要删除该费用支出记录?");
        t.namesCaption = T(u"费用设置");
        t.status = T(u"  F2-添加支出 F3-导出 F4-打印 Esc-退出");
        t.modifyRight = Right::Money_ExpenseEdit;
        t.deleteRight = Right::Money_ExpenseDelete;
    } else {
        t.word = T(u"收入");
        t.listClass = T(u"TF_Money_In");
        t.listCaption = T(u"其它收入");
        t.addCommand = T(u"添加收入");
        t.entryClass = T(u"TF_Money_InAdd");
        t.entryCaption = T(u"添加其它收入");
        t.groupBox = T(u"其它收入");
        t.itemLabel = T(u"收入名称：");
        t.amountLabel = T(u"收款金额：");
        t.accountLabel = T(u"收款方式：");
        t.modifyCommand = T(u"修改收入");
        t.deleteCommand = T(u"删除收入");
        t.modifyCaption = T(u"修改其它收入");
        t.deleteQuestion = T(u"是否要删除该其它收入记录?");
        t.namesCaption = T(u"收入设置");
        t.status = T(u"  F2-添加收入 F3-导出 F4-打印 Esc-退出");
        t.modifyRight = Right::Money_IncomeEdit;
        t.deleteRight = Right::Money_IncomeDelete;
    }
    // Works on a copy of the label, so the label itself keeps its colon: "费用名称：" stays in
    // itemLabel while itemColumn becomes "费用名称".
    const auto bare = [](QString label) { return label.remove(QChar(0xFF1A)); }; // without "："
    t.itemColumn = bare(t.itemLabel);
    t.amountColumn = bare(t.amountLabel);
    t.accountColumn = bare(t.accountLabel);
    // For expenses the word "费用" gives the tab "费用汇总" and from that the title "费用汇总表".
    t.summaryTab = t.word + T(u"汇总");
    t.entriesTab = t.word + T(u"明细");
    t.summaryTitle = t.summaryTab + T(u"表");
    t.entriesTitle = t.entriesTab + T(u"表");
    t.missingItem = t.itemColumn + T(u"不能为空，请选择！");
    t.missingAccount = t.accountColumn + T(u"不能为空，请选择！");
    t.negativeAmount = t.amountColumn + T(u"不能小于0，请重新输入！");
    return t;
}

int zt(MoneyKind kind)
{
    return int(kind);
}

// What the entry does to its account's balance.
Currency signedAmount(MoneyKind kind, Currency amount)
{
    return kind == MoneyKind::Expense ? -amount : amount;
}

// Joins the chosen day with the time of now, or of the clock when now is invalid: 2024-03-05 saved
// at 09:15:30 gives "2024-03-05 09:15:30". Entries of one day thus sort by the time they were
// saved.
QString stamp(const QDate& date, const QDateTime& now)
{
    const QDateTime clock = now.isValid() ? now : QDateTime::currentDateTime();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + clock.toString(QStringLiteral("HH:mm:ss"));
}

// Item names of a kind change one at a time: the uniqueness check and the write see the same list.
// The entry's own columns, as both the insert and the update write them.
TMyADOQuery& bindEntry(TMyADOQuery& q, const MoneyEntry& e, const QString& rq)
{
    return q.Param(QStringLiteral("mc"), e.item)
        .Param(QStringLiteral("je"), e.amount)
        .Param(QStringLiteral("rq"), rq)
        .Param(QStringLiteral("p"), e.handler)
        .Param(QStringLiteral("s"), e.account)
        .Param(QStringLiteral("bz"), e.remark);
}

// This lock mode conflicts with itself and with ordinary writes to fy_sr but lets plain reads go
// on. It is held until the transaction ends, so it must be taken inside InTransaction and before
// the check it protects.
void lockItemNames()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("lock table fy_sr in share row exclusive mode"));
    q.ExecSQL();
}

} // namespace

// Both sets are built once, on the first call, and live until the program ends, so callers may
// keep the reference.
const MoneyKindTexts& KindTexts(MoneyKind kind)
{
    static const MoneyKindTexts expense = makeTexts(true);
    static const MoneyKindTexts income = makeTexts(false);
    return kind == MoneyKind::Expense ? expense : income;
}

// Stops at the first failure and names its field, in the order item, amount, handler, account. An
// amount of 0 is accepted, and names made of blanks count as empty.
std::optional<EntryRefusal> CheckEntry(MoneyKind kind, const MoneyEntry& e)
{
    const MoneyKindTexts& t = KindTexts(kind);
    if (e.item.trimmed().isEmpty()) return EntryRefusal{t.missingItem, EntryField::Item};
    if (e.amount < Currency()) return EntryRefusal{t.negativeAmount, EntryField::Amount};
    if (e.handler.trimmed().isEmpty()) return EntryRefusal{QStringLiteral("经办人不能为空，请选择！"), EntryField::Handler};
    if (e.account.trimmed().isEmpty()) return EntryRefusal{t.missingAccount, EntryField::Account};
    return std::nullopt;
}

// An id of 0 means a new entry and returns the id the database gave it; any other id changes that
// entry and is returned as it came. Refused input throws before the transaction starts.
int SaveEntry(MoneyKind kind, const MoneyEntry& e, const QDateTime& now)
{
    if (const auto refusal = CheckEntry(kind, e)) throw EDatabaseError(refusal->message);
    const QString rq = stamp(e.date.isValid() ? e.date : QDate::currentDate(), now);
    int id = e.id;
    InTransaction([&] {
        StockLots lots;
        if (e.id == 0) {
            // The balance with this entry in it, read (and the account locked) before the insert.
            const Currency balance = lots.AccountBalance(e.account, signedAmount(kind, e.amount));
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("insert into Fy_Sr_jl (mc, je, rq, Personnel_Name, Settlement, bz, zt, U_Name, dqje)"
                                     " values (:mc, :je, :rq, :p, :s, :bz, :zt, :u, :dq) returning id"));
            bindEntry(q, e, rq)
                .Param(QStringLiteral("zt"), zt(kind))
                .Param(QStringLiteral("u"), CurrentUserName)
                .Param(QStringLiteral("dq"), balance);
            // The insert is opened like a select because its returning clause yields a row with
            // the new id.
            q.Open();
            id = q.FieldByName("id").AsInteger();
            return;
        }
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update Fy_Sr_jl set mc = :mc, je = :je, rq = :rq, Personnel_Name = :p, Settlement = :s,"
                                 " bz = :bz where id = :id and zt = :zt"));
        // U_Name is not among the columns changed, so the entry keeps the user who first saved it.
        bindEntry(u, e, rq)
            .Param(QStringLiteral("id"), e.id)
            .Param(QStringLiteral("zt"), zt(kind));
        // The condition on zt means that an id belonging to the other kind matches nothing and is
        // treated like a deleted entry.
        if (u.ExecSQL() != 1) throw EDatabaseError(QStringLiteral("该记录已经不存在！"));
        // The account's balance as it stands with the changed entry (it may have moved accounts).
        const Currency balance = lots.AccountBalance(e.account, Currency());
        TMyADOQuery d;
        d.SQL.Add(QStringLiteral("update Fy_Sr_jl set dqje = :dq where id = :id"));
        d.Param(QStringLiteral("dq"), balance).Param(QStringLiteral("id"), e.id);
        d.ExecSQL();
        // Written inside the transaction, so the log row stands or falls with the change. Only
        // changes are logged here; a new entry returns earlier.
        WriteUseLog(KindTexts(kind).modifyCaption);
    });
    return id;
}

QString DeleteLogText(MoneyKind kind, const QString& item, Currency amount)
{
    const MoneyKindTexts& t = KindTexts(kind);
    return QStringLiteral("删除") + t.listCaption + QStringLiteral(":[") + t.itemColumn + item + QStringLiteral("];[") +
           t.amountColumn + docs::PlainNumber(amount) + QStringLiteral("元]");
}

// The deleted row itself supplies the item and amount for the log through the returning clause, so
// the log shows what was stored at that moment and not what a window displayed.
void DeleteEntry(MoneyKind kind, int id)
{
    InTransaction([&] {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("delete from Fy_Sr_jl where id = :id and zt = :zt returning mc, je"));
        q.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), zt(kind));
        q.Open();
        if (q.IsEmpty()) throw EDatabaseError(QStringLiteral("该记录已经不存在！"));
        WriteUseLog(DeleteLogText(kind, q.FieldByName("mc").AsString(), q.FieldByName("je").AsCurrency()));
    });
}

QStringList ItemNames(MoneyKind kind)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select mc from fy_sr where zt = :zt order by id"));
    q.Param(QStringLiteral("zt"), zt(kind));
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName("mc").AsString();
    return out;
}

// Returns a message for the operator when the name is empty or already used, and an empty text
// when it was saved. Only a row that has vanished is reported by throwing.
QString SaveItemName(MoneyKind kind, const ItemName& item)
{
    const QString word = KindTexts(kind).word;
    const QString name = item.name.trimmed();
    if (name.isEmpty()) return word + QStringLiteral("名称不能为空！");
    QString refusal;
    InTransaction([&] {
        // Taken before the count, so two programs cannot both find the same name free and both
        // insert it.
        lockItemNames();
        TMyADOQuery c;
        // Leaving out the item's own id lets a change of the remark alone pass without the item
        // colliding with itself. The same name may exist once for each kind.
        c.SQL.Add(QStringLiteral("select count(*) as n from fy_sr where mc = :mc and zt = :zt and id <> :id"));
        c.Param(QStringLiteral("mc"), name).Param(QStringLiteral("zt"), zt(kind)).Param(QStringLiteral("id"), item.id);
        c.Open();
        if (c.FieldByName("n").AsInteger() > 0) {
            // The message leaves through the captured variable; the transaction then ends normally
            // without having written anything.
            refusal = word + QStringLiteral("名称已经存在，请重新输入！");
            return;
        }
        if (item.id == 0) {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("insert into fy_sr (mc, zt, bz) values (:mc, :zt, :bz)"));
            q.Param(QStringLiteral("mc"), name).Param(QStringLiteral("zt"), zt(kind)).Param(QStringLiteral("bz"), item.remark);
            q.ExecSQL();
            return;
        }
        TMyADOQuery old;
        // The old name has to be read before the update overwrites it, because the entries can be
        // found by that name only.
        old.SQL.Add(QStringLiteral("select mc from fy_sr where id = :id and zt = :zt for update"));
        old.Param(QStringLiteral("id"), item.id).Param(QStringLiteral("zt"), zt(kind));
        old.Open();
        if (old.IsEmpty()) throw EDatabaseError(QStringLiteral("该记录已经不存在！"));
        const QString oldName = old.FieldByName("mc").AsString();
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update fy_sr set mc = :mc, bz = :bz where id = :id"));
        u.Param(QStringLiteral("mc"), name).Param(QStringLiteral("bz"), item.remark).Param(QStringLiteral("id"), item.id);
        u.ExecSQL();
        // Entries hold the name as text, so they have to follow the rename: with "房租" changed to
        // "租金", expense entries under "房租" would otherwise drop out of the filter and of the usage
        // check. The zt condition spares entries of the other kind that share the name.
        if (oldName != name) {
            TMyADOQuery r;
            r.SQL.Add(QStringLiteral("update Fy_Sr_jl set mc = :new where mc = :old and zt = :zt"));
            r.Param(QStringLiteral("new"), name).Param(QStringLiteral("old"), oldName).Param(QStringLiteral("zt"), zt(kind));
            r.ExecSQL();
        }
    });
    return refusal;
}

// Matches by name and kind, as entries keep no item id. An empty result means not in use, and it
// is also what an unknown id gives; one matching entry is enough, hence the limit.
QString ItemNameInUse(MoneyKind kind, int id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select 1 from Fy_Sr_jl j join fy_sr f on f.mc = j.mc and f.zt = j.zt"
                             " where f.id = :id and f.zt = :zt limit 1"));
    q.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), zt(kind));
    q.Open();
    return q.IsEmpty() ? QString() : KindTexts(kind).word + QStringLiteral("已经在使用，不能删除！");
}

QString DeleteItemName(MoneyKind kind, int id)
{
    QString refusal;
    InTransaction([&] {
        lockItemNames();
        // Checked under the lock, so the item cannot be renamed between this check and the delete.
        // An id that no longer exists passes and the delete then removes nothing, which counts as
        // success.
        refusal = ItemNameInUse(kind, id);
        if (!refusal.isEmpty()) return;
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("delete from fy_sr where id = :id and zt = :zt"));
        q.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), zt(kind));
        q.ExecSQL();
    });
    return refusal;
}

namespace {

// Adds the where clause as well as its values, so it must be called after the select text and
// before any group or order clause. The last day is included by comparing with the day after it: a
// period ending 2024-03-31 uses rq < 2024-04-01.
void bindFilter(MoneyKind kind, const EntryFilter& f, TMyADOQuery& q)
{
    q.SQL.Add(QStringLiteral(" where zt = :zt and rq >= :d1 and rq < :d2"));
    if (!f.item.isEmpty()) q.SQL.Add(QStringLiteral(" and mc = :mc"));
    q.Param(QStringLiteral("zt"), zt(kind))
        .Param(QStringLiteral("d1"), f.from.toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("d2"), f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    // Bound under the same condition that put :mc into the text; the two tests must stay alike.
    if (!f.item.isEmpty()) q.Param(QStringLiteral("mc"), f.item);
}

} // namespace

// Sums je as stored, without a sign, so the totals of expenses are positive: entries of 30 and 20
// give 50.
void PrepareEntrySummary(MoneyKind kind, const EntryFilter& f, TMyADOQuery& q)
{
    q.SQL.Add(QStringLiteral("select mc, sum(je) as zje from Fy_Sr_jl"));
    bindFilter(kind, f, q);
    q.SQL.Add(QStringLiteral(" group by mc order by mc"));
}

void PrepareEntryList(MoneyKind kind, const EntryFilter& f, TMyADOQuery& q)
{
    q.SQL.Add(QStringLiteral("select id, mc, je, rq, Personnel_Name, Settlement, bz, zt, U_Name, dqje from Fy_Sr_jl"));
    bindFilter(kind, f, q);
    // Newest first; the id decides between entries saved in the same second.
    q.SQL.Add(QStringLiteral(" order by rq desc, id desc"));
}

} // namespace finance
