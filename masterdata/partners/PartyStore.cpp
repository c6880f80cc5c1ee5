/*
 * Checks, saves, renames and deletes customers and suppliers with one set of SQL templates, filled
 * from a Side record that names the tables, columns and messages of the kind. The functions of the
 * two namespaces mostly choose Customers() or Suppliers() and pass on their own statements and
 * rename list. A save runs in one transaction through SaveParty: refusals first, then the row, the
 * opening balance with its document, and the new name in other tables. Validate is not called from
 * there, so the caller runs it before Save. Deleting locks the row and repeats the check that
 * DeleteRefusal offers beforehand.
 */
#include "masterdata/partners/PartyStore.h"
#include "platform/CodeText.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/util/ShortCode.h"

#include <QDateTime>
#include <functional>

namespace {

// OpeningRow spells out the same text in its condition. Both must stay equal, or the documents
// written here are no longer recognised as opening documents.
const QString kOpeningText = QStringLiteral("期初建账");

// What differs between the two kinds of party.
struct Side {
    // The party's own table: its code column, the opening balance (qcjeCol) and the running
    // balance (moneyCol).
    QString table, codeCol, qcjeCol, moneyCol;
    // The document table of this side; prefix is the start of an opening document's number, dueCol
    // the amount owed and paidCol the amount paid ahead.
    QString docTable, docCodeCol, prefix, dueCol, paidCol;
    // Messages for the user. The first three are returned as refusals, while the last one is
    // thrown as an EDatabaseError.
    QString codeExists, defaultExists, inUse, missing;
    QString usedSql; // one row, column "used"; parameter :code
};

// The party's opening-balance document among the rows of its code in the document table.
QString OpeningRow(const Side& s)
{
    // The coalesce matters where the condition is negated. For a row whose sm is null the
    // comparison gives null, and "not null" is null again, so a real document would be overlooked
    // in the usage check; with false the negation is true and the row counts.
    return QStringLiteral("coalesce(starts_with(id, '%1') and sm = '期初建账' and dj_zt = 3, false)").arg(s.prefix);
}

// The strings follow the field order of Side, so a new field needs its value at the same place
// here and in Suppliers(). usedSql is filled afterwards because OpeningRow needs the prefix. The %
// in 'LS%' is followed by a quote and not a digit, so arg() leaves it alone. The record is built
// once and its address stays the same, which InsertOpening relies on.
const Side& Customers()
{
    static const Side s = [] {
        Side c{QStringLiteral("CustomerBasic"),
               QStringLiteral("C_ID"),
               QStringLiteral("Customer_Qcje"),
               QStringLiteral("C_Money"),
               QStringLiteral("PJ_CK"),
               QStringLiteral("C_id"),
               QStringLiteral("SK"),
               QStringLiteral("YS_je"),
               QStringLiteral("SS_je"),
               QStringLiteral("该客户编号已经存在，请重新输入！"),
               QStringLiteral("默认客户已经存在，请重新输入！"),
               QStringLiteral("该客户已经有往来账务，不能删除！"),
               QStringLiteral("该客户已不存在！"),
               QString()};
        // Sales, returns, exchanges, receipts and repair orders (not counter receipts, whose party
        // code is a member number), receipt lines, quotations, pending sale-side sheets and sales
        // orders, and any movement carrying the code.
        c.usedSql =
            QStringLiteral("select (exists(select 1 from StockChange where DW_ID = :code)"
                           " or exists(select 1 from PJ_CK where C_id = :code and coalesce(id,'') not like 'LS%'"
                           " and not %1)"
                           " or exists(select 1 from KhFk where C_id = :code)"
                           " or exists(select 1 from Quotations where C_ID = :code)"
                           " or exists(select 1 from TempSheet where Provide_id = :code and Zt in (4,5,6,44))) as used")
                .arg(OpeningRow(c));
        return c;
    }();
    return s;
}

// Built like Customers(). The party's own opening document is left out of the usage check: a
// supplier with nothing but that one FK row in PJ_RK counts as unused, and DeleteParty removes the
// row along with the supplier.
const Side& Suppliers()
{
    static const Side s = [] {
        Side c{QStringLiteral("ProvideBasic"),
               QStringLiteral("Provide_id"),
               QStringLiteral("Provide_Qcje"),
               QStringLiteral("Provide_Money"),
               QStringLiteral("PJ_RK"),
               QStringLiteral("Provide_id"),
               QStringLiteral("FK"),
               QStringLiteral("YF_je"),
               QStringLiteral("SF_je"),
               QStringLiteral("该供货商编号已经存在，请重新输入！"),
               QStringLiteral("默认供货商已经存在，请重新输入！"),
               QStringLiteral("该供货商已经有往来账务，不能删除！"),
               QStringLiteral("该供货商已不存在！"),
               QString()};
        // Receipts, returns and payments, payment lines, pending purchase-side sheets and purchase
        // orders, and any movement carrying the code, whatever its kind.
        c.usedSql = QStringLiteral("select (exists(select 1 from StockChange where DW_ID = :code)"
                                   " or exists(select 1 from PJ_RK where Provide_id = :code and not %1)"
                                   " or exists(select 1 from GhsFk where Provide_id = :code)"
                                   " or exists(select 1 from TempSheet where Provide_id = :code and Zt in (2,3,22)))"
                                   " as used")
                        .arg(OpeningRow(c));
        return c;
    }();
    return s;
}

// Table and column names cannot be bound as parameters, so they are put into the text, while the
// code itself is bound. The comparison is exact; SaveParty passes the code already trimmed.
bool CodeExists(const Side& s, const QString& code)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select 1 from %1 where %2 = :code").arg(s.table, s.codeCol));
    q.Param(QStringLiteral("code"), code);
    q.Open();
    return !q.IsEmpty();
}

// Another party (any when code is empty) is the default one.
bool OtherDefault(const Side& s, const QString& code)
{
    TMyADOQuery q;
    // "is distinct from" treats null as an ordinary value, so an empty code excludes no party,
    // whether it is bound as null or as ''. With "00002" as the default, saving "00002" finds no
    // other one, while saving "00005" as default does.
    q.Prepare(QStringLiteral("select 1 from %1 where coalesce(mr,0) <> 0 and %2 is distinct from :code limit 1")
                   .arg(s.table, s.codeCol));
    q.Param(QStringLiteral("code"), code);
    q.Open();
    return !q.IsEmpty();
}

// Locks the party's row; true while its opening balance equals its running balance.
bool LockOpening(const Side& s, const QString& code)
{
    // Needs an open transaction, since the row lock lasts until that ends. Null counts as 0. An
    // opening of 500 with a running balance of 500 gives true; after a posting of 200 has brought
    // the latter to 300 the result is false.
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select coalesce(%1,0) = coalesce(%2,0) as same from %3 where %4 = :code for update")
                   .arg(s.qcjeCol, s.moneyCol, s.table, s.codeCol));
    q.Param(QStringLiteral("code"), code);
    q.Open();
    // A party deleted in the meantime ends the save with an exception, before its update has run.
    if (q.IsEmpty()) throw EDatabaseError(s.missing);
    return q.FieldByName("same").AsBoolean();
}

// The same comparison as LockOpening but without a lock, so the answer can be out of date by the
// time of saving; SaveParty therefore asks again. An unknown code gives false.
bool ReadOpeningEditable(const Side& s, const QString& code)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select coalesce(%1,0) = coalesce(%2,0) as same from %3 where %4 = :code")
                   .arg(s.qcjeCol, s.moneyCol, s.table, s.codeCol));
    q.Param(QStringLiteral("code"), code);
    q.Open();
    return !q.IsEmpty() && q.FieldByName("same").AsBoolean();
}

// Sets both columns to one value, so they are equal afterwards and the opening balance stays
// editable. Call it only while they are equal beforehand: otherwise the postings contained in the
// running balance would be overwritten.
void SetBalance(const Side& s, const QString& code, Currency balance)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("update %1 set %2 = :v, %3 = :v where %4 = :code")
                   .arg(s.table, s.moneyCol, s.qcjeCol, s.codeCol));
    q.Param(QStringLiteral("v"), balance);
    q.Param(QStringLiteral("code"), code);
    q.ExecSQL();
}

// Owed amount and amount paid ahead of an opening balance.
std::pair<Currency, Currency> DueAndPaid(Currency balance)
{
    // Splits a signed balance into two amounts that are not negative: 300 gives 300 owed and 0
    // paid, -120 gives 0 owed and 120 paid, and 0 gives 0 for both.
    return balance > Currency() ? std::pair{balance, Currency()} : std::pair{Currency(), -balance};
}

void InsertOpening(const Side& s, const QString& code, const QString& name, Currency balance, const QString& remark)
{
    const auto [due, paid] = DueAndPaid(balance);
    // Compares addresses, which works because Customers() returns the same static object on each
    // call. A copied Side would be taken for a supplier.
    const bool customer = &s == &Customers();
    TMyADOQuery q;
    q.Prepare(
        customer
            ? QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,"
                             "HK_Date_Time,YS_je,SS_je,YH_je,SS,YH,yfk_je,bz,sm,dj_zt,U_Name) values(:id,:dt,:code,"
                             ":name,'','','','','',:due,:paid,0,0,0,0,:bz,:sm,3,:user)")
            : QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,"
                             "YH_je,bz,Dj_zt,Settlement,SF,Sm,YH,yfk_je,U_Name) values(:id,:dt,:code,:name,'','',"
                             ":due,:paid,0,:bz,3,'',0,:sm,0,0,:user)"));
    // Both statements use the same parameter names, so one block binds either of them. The number
    // is made with s.prefix because OpeningRow looks for that prefix at the start of id.
    q.Param(QStringLiteral("id"), StampDocumentNumber(s.prefix));
    q.Param(QStringLiteral("dt"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.Param(QStringLiteral("code"), code);
    q.Param(QStringLiteral("name"), name);
    q.Param(QStringLiteral("due"), due);
    q.Param(QStringLiteral("paid"), paid);
    // The caller's remark goes into bz only. sm keeps the fixed text whatever the remark says,
    // since OpeningRow recognises the document by it.
    q.Param(QStringLiteral("bz"), remark);
    q.Param(QStringLiteral("sm"), kOpeningText);
    q.Param(QStringLiteral("user"), CurrentUserName);
    q.ExecSQL();
}

// Writes the opening balance: the balance columns and the opening document (made when missing,
// also for a balance of 0; else its amounts follow the balance).
void WriteOpening(const Side& s, const QString& code, const QString& name, Currency balance)
{
    // The caller must hold the row's lock and have found the two balances equal, as SaveParty does
    // through LockOpening.
    SetBalance(s, code, balance);
    TMyADOQuery q;
    // If several opening documents match, the one with the lowest id is taken and the others keep
    // their amounts.
    q.Prepare(QStringLiteral("select id from %1 where %2 = :code and %3 order by id limit 1")
                   .arg(s.docTable, s.docCodeCol, OpeningRow(s)));
    q.Param(QStringLiteral("code"), code);
    q.Open();
    if (q.IsEmpty()) {
        InsertOpening(s, code, name, balance, kOpeningText);
        return;
    }
    const QString id = q.FieldByName("id").AsString();
    const auto [due, paid] = DueAndPaid(balance);
    TMyADOQuery u;
    // Both amounts are written each time, so a change of sign leaves nothing behind: going from
    // 300 to -120 sets the owed amount to 0 and the paid one to 120. yfk_je is reset only for a
    // balance above 0; otherwise it keeps its value.
    u.Prepare(QStringLiteral("update %1 set %2 = :due, %3 = :paid%4 where id = :id")
                   .arg(s.docTable, s.dueCol, s.paidCol,
                        balance > Currency() ? QStringLiteral(", yfk_je = 0") : QString()));
    u.Param(QStringLiteral("due"), due);
    u.Param(QStringLiteral("paid"), paid);
    u.Param(QStringLiteral("id"), id);
    u.ExecSQL();
}

std::optional<QString> Refusal(const Side& s, const QString& code)
{
    TMyADOQuery q;
    q.Prepare(s.usedSql);
    q.Param(QStringLiteral("code"), code);
    q.Open();
    // The query is a bare select of one expression, so it returns exactly one row and needs no
    // check for an empty result.
    if (q.FieldByName("used").AsBoolean()) return s.inUse;
    return std::nullopt;
}

std::optional<QString> DeleteParty(const Side& s, const QString& code)
{
    std::optional<QString> refusal;
    InTransaction([&] {
        TMyADOQuery q;
        // Locks the party's row first, so that two deletions, or a deletion and a save of the same
        // party, wait for each other.
        q.Prepare(QStringLiteral("select 1 from %1 where %2 = :code for update").arg(s.table, s.codeCol));
        q.Param(QStringLiteral("code"), code);
        q.Open();
        // A party that is already gone is no refusal: the caller gets nullopt, just as after a
        // deletion.
        if (q.IsEmpty()) return;
        refusal = Refusal(s, code);
        if (refusal) return;
        // The check above found no other use, so only the opening document has to go before the
        // party itself.
        q.Prepare(QStringLiteral("delete from %1 where %2 = :code and %3").arg(s.docTable, s.docCodeCol, OpeningRow(s)));
        q.Param(QStringLiteral("code"), code);
        q.ExecSQL();
        q.Prepare(QStringLiteral("delete from %1 where %2 = :code").arg(s.table, s.codeCol));
        q.Param(QStringLiteral("code"), code);
        q.ExecSQL();
    });
    return refusal;
}


// Adds or updates a party: the checks, the row (common columns bound here, the kind's own by
// `bind`), the opening-balance document and, on a new name, the rename cascade.
std::optional<QString> SaveParty(const Side& s, const PartyInput& in, const QString& insertSql,
                                 const QString& updateSql, const QList<RenameStep>& renameSteps,
                                 const std::function<void(TMyADOQuery&)>& bind)
{
    // The trimmed values serve the checks as well as the row: " 00001 " is looked up and stored as
    // "00001".
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    // A returned text is a refusal and undoes the transaction; nullopt lets it commit.
    return InRefusableTransaction([&]() -> std::optional<QString> {
        TMyADOQuery q;
        if (in.isNew) {
            if (CodeExists(s, code)) return s.codeExists;
            // A new party has no row of its own to exclude, so the empty code makes any existing
            // default count.
            if (in.isDefault && OtherDefault(s, QString())) return s.defaultExists;
            q.Prepare(insertSql);
            // Bound for the insert only. The update statements have no such parameter; on editing,
            // the balance changes through WriteOpening alone.
            q.Param(QStringLiteral("opening"), in.opening);
        } else {
            if (in.isDefault && OtherDefault(s, code)) return s.defaultExists;
            q.Prepare(updateSql);
        }
        q.Param(QStringLiteral("code"), code);
        q.Param(QStringLiteral("name"), name);
        q.Param(QStringLiteral("short"), MakeShortCode(name));
        q.Param(QStringLiteral("linkman"), in.linkman);
        q.Param(QStringLiteral("tel"), in.tel);
        q.Param(QStringLiteral("address"), in.address);
        q.Param(QStringLiteral("remark"), in.remark);
        q.Param(QStringLiteral("stop"), in.stopped ? 1 : 0);
        q.Param(QStringLiteral("mr"), in.isDefault ? 1 : 0);
        // Adds the parameters that just one kind has. It must come before either ExecSQL, when the
        // statement needs all its values.
        bind(q);
        if (in.isNew) {
            q.ExecSQL();
            // A new party with an opening balance of 0 gets no document; WriteOpening creates one
            // if a later edit reaches it.
            if (in.opening != Currency()) InsertOpening(s, code, name, in.opening, kOpeningText);
            return std::nullopt;
        }
        // The balance is checked again under the row's lock: a posting since the editor opened
        // leaves the opening balance as it is.
        const bool opening = LockOpening(s, code) && in.openingEditable;
        // LockOpening stands on the left of the && above, so the row is locked, and a vanished
        // party noticed, even when openingEditable is false. Keep that order and keep it ahead of
        // this update.
        q.ExecSQL();
        if (opening) WriteOpening(s, code, name, in.opening);
        // oldName is compared as loaded, without trimming, so a stored name with blanks around it
        // also starts the cascade. The code cannot change on an edit, which is why it can select
        // the rows to rename.
        if (name != in.oldName) RenameEverywhere(renameSteps, name, in.oldName, code);
        return std::nullopt;
    });
}

} // namespace

// Customers ---------------------------------------------------------------------------------------

namespace CustomerStore {

QString NextCode()
{
    return NextRecordCode(QStringLiteral("CustomerBasic"), QStringLiteral("C_ID"));
}

Currency EffectiveDiscount(Currency discount)
{
    // Examples: 0 and 1.2 both become 1, while 0.85 and 1 stay as they are.
    return discount <= Currency() || discount > Currency::FromInt(1) ? Currency::FromInt(1) : discount;
}

// Stops at the first problem, so the order of the checks decides which field the user is sent to.
std::optional<PartyProblem> Validate(const CustomerInput& in)
{
    if (in.code.trimmed().isEmpty())
        return PartyProblem{PartyField::Code, QStringLiteral("客户编号不能为空，请重新输入！")};
    // The form of the code is checked for new customers only. An edit does not write the code, so
    // a customer whose code would not pass today can still be changed.
    if (in.isNew) {
        const QString refusal = CodeText::Refusal(in.code.trimmed(), QStringLiteral("客户编号"));
        if (!refusal.isEmpty()) return PartyProblem{PartyField::Code, refusal};
    }
    if (in.name.trimmed().isEmpty())
        return PartyProblem{PartyField::Name, QStringLiteral("客户名称不能为空，请重新输入！")};
    // Both parts are needed: a type name without a code behind it is refused as well.
    if (in.typeCode.trimmed().isEmpty() || in.typeName.trimmed().isEmpty())
        return PartyProblem{PartyField::Type, QStringLiteral("客户类型不能为空，请重新输入！")};
    return std::nullopt;
}

std::optional<QString> Save(const CustomerInput& in)
{
    // The insert puts :opening into C_Money and Customer_Qcje alike, so a new customer starts with
    // an editable opening balance. The update leaves both columns out, because writing them there
    // would bypass the check under the lock.
    return SaveParty(Customers(), in,
                     QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Linkman,C_Tel,C_Address,"
                                    "C_Money,C_BZ,C_Stop,C_Type,C_ZT,C_Birthday,CarNO,Customer_Qcje,xszk,"
                                    "C_Personnel_Name,mr,mrsj) values(:code,:name,:short,:linkman,:tel,:address,"
                                    ":opening,:remark,:stop,:type,'','','',:opening,:discount,:salesman,:mr,:mrsj)"),
                     QStringLiteral("update CustomerBasic set C_Name=:name,C_NameShort=:short,C_Linkman=:linkman,"
                                    "C_Tel=:tel,C_Address=:address,C_BZ=:remark,C_Stop=:stop,C_Type=:type,C_ZT='',"
                                    "C_Birthday='',CarNO='',xszk=:discount,C_Personnel_Name=:salesman,mr=:mr,"
                                    "mrsj=:mrsj where C_ID=:code"),
                     RenameSteps(), [&](TMyADOQuery& q) {
                         q.Param(QStringLiteral("type"), in.typeCode);
                         q.Param(QStringLiteral("discount"), EffectiveDiscount(in.discount));
                         q.Param(QStringLiteral("salesman"), in.salesman);
                         q.Param(QStringLiteral("mrsj"), in.priceKind);
                     });
}

// Writes the document only. The balance columns of the customer are left alone, so the caller has
// to set them to the same balance.
void InsertOpeningDocument(const QString& code, const QString& name, Currency balance, const QString& remark)
{
    InsertOpening(Customers(), code, name, balance, remark);
}

bool OpeningEditable(const QString& code)
{
    return ReadOpeningEditable(Customers(), code);
}

std::optional<QString> DeleteRefusal(const QString& code)
{
    return Refusal(Customers(), code);
}

std::optional<QString> Delete(const QString& code)
{
    return DeleteParty(Customers(), code);
}

// Each step names a table, its name column and the rows to change. Shared tables need the extra
// conditions because a supplier may have the same code: renaming customer "00001" touches
// TempSheet rows with Zt 4, 5, 6 or 44, not the supplier's 2, 3 or 22. The coalesce on id keeps
// rows without a document number in the rename, which a plain "not like" would skip.
const QList<RenameStep>& RenameSteps()
{
    // Counter receipts ("LS") carry a member number as party code and stay out.
    static const QList<RenameStep> steps = {
        {QStringLiteral("Del_pj"), QStringLiteral("Dw_Name"),
         QStringLiteral("Dw_id = :code and left(id,2) in ('CK','XT','HH','SK','WX')")},
        {QStringLiteral("Del_StockChange"), QStringLiteral("Dw_Name"),
         QStringLiteral("Dw_id = :code and Zt in (4,5,6) and coalesce(id,'') not like 'LS%'")},
        {QStringLiteral("KhFk"), QStringLiteral("C_Name"), QStringLiteral("C_id = :code")},
        {QStringLiteral("PJ_CK"), QStringLiteral("C_Name"),
         QStringLiteral("C_id = :code and coalesce(id,'') not like 'LS%'")},
        {QStringLiteral("Quotations"), QStringLiteral("C_Name"), QStringLiteral("C_ID = :code")},
        {QStringLiteral("StockChange"), QStringLiteral("Dw_Name"),
         QStringLiteral("Dw_id = :code and Zt in (4,5,6) and coalesce(id,'') not like 'LS%'")},
        {QStringLiteral("TempSheet"), QStringLiteral("Provide_Name"),
         QStringLiteral("Provide_id = :code and Zt in (4,5,6,44)")},
    };
    return steps;
}

} // namespace CustomerStore

// Suppliers ---------------------------------------------------------------------------------------

namespace SupplierStore {

QString ListSQL(bool withSearch, bool showStopped)
{
    QString sql = QStringLiteral("select * from ProvideBasic where coalesce(Provide_id,'') <> ''");
    // The :pat parameter exists only with a search, so the caller binds it in just that case. One
    // pattern serves code, name, short name and telephone, and ilike ignores case.
    if (withSearch)
        sql += QStringLiteral(" and (Provide_id ilike :pat or Provide_Name ilike :pat or Provide_NameShort ilike :pat"
                              " or Provide_Tel ilike :pat)");
    // A null in Provide_Stop counts as not disabled, so such suppliers stay in the list.
    if (!showStopped) sql += QStringLiteral(" and coalesce(Provide_Stop,0) = 0");
    return sql + QStringLiteral(" order by Provide_id");
}

QString NextCode()
{
    return NextRecordCode(QStringLiteral("ProvideBasic"), QStringLiteral("Provide_id"));
}

std::optional<PartyProblem> Validate(const SupplierInput& in)
{
    if (in.code.trimmed().isEmpty())
        return PartyProblem{PartyField::Code, QStringLiteral("供货商编号不能为空，请重新输入！")};
    // As for customers, an existing code is not tested again, since the update does not write it.
    if (in.isNew) {
        const QString refusal = CodeText::Refusal(in.code.trimmed(), QStringLiteral("供货商编号"));
        if (!refusal.isEmpty()) return PartyProblem{PartyField::Code, refusal};
    }
    if (in.name.trimmed().isEmpty())
        return PartyProblem{PartyField::Name, QStringLiteral("供货商名称不能为空，请重新输入！")};
    return std::nullopt;
}

std::optional<QString> Save(const SupplierInput& in)
{
    // The supplier's statements use just the parameters that SaveParty binds itself, so the bind
    // function is empty. A new column with its own parameter would have to be bound there. As with
    // customers, :opening fills both balance columns on insert, and the update leaves them out.
    return SaveParty(Suppliers(), in,
                     QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,"
                                    "Provide_Linkman,Provide_Tel,Provide_Address,Provide_Money,Provide_Qcje,"
                                    "Provide_BZ,Provide_Stop,mr) values(:code,:name,:short,:linkman,:tel,:address,"
                                    ":opening,:opening,:remark,:stop,:mr)"),
                     QStringLiteral("update ProvideBasic set Provide_Name=:name,Provide_NameShort=:short,"
                                    "Provide_Linkman=:linkman,Provide_Tel=:tel,Provide_Address=:address,"
                                    "Provide_BZ=:remark,Provide_Stop=:stop,mr=:mr where Provide_id=:code"),
                     RenameSteps(), [](TMyADOQuery&) {});
}

void InsertOpeningDocument(const QString& code, const QString& name, Currency debt)
{
    InsertOpening(Suppliers(), code, name, debt, kOpeningText);
}

bool OpeningEditable(const QString& code)
{
    return ReadOpeningEditable(Suppliers(), code);
}

std::optional<QString> DeleteRefusal(const QString& code)
{
    return Refusal(Suppliers(), code);
}

std::optional<QString> Delete(const QString& code)
{
    return DeleteParty(Suppliers(), code);
}

// The counterpart of the customer list. In the tables both lists share, the document prefixes and
// Zt values do not overlap, so a rename on one side cannot reach the other's rows; a new prefix or
// Zt value belongs in one list only. GhsFk and PJ_RK appear in this list alone and are selected by
// code.
const QList<RenameStep>& RenameSteps()
{
    static const QList<RenameStep> steps = {
        {QStringLiteral("Del_pj"), QStringLiteral("Dw_Name"),
         QStringLiteral("Dw_id = :code and left(id,2) in ('RK','CT','FK')")},
        {QStringLiteral("Del_StockChange"), QStringLiteral("Dw_Name"), QStringLiteral("Dw_id = :code and Zt in (2,3)")},
        {QStringLiteral("GhsFk"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_id = :code")},
        {QStringLiteral("PJ_RK"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_id = :code")},
        {QStringLiteral("StockChange"), QStringLiteral("Dw_Name"), QStringLiteral("Dw_id = :code and Zt in (2,3)")},
        {QStringLiteral("TempSheet"), QStringLiteral("Provide_Name"),
         QStringLiteral("Provide_id = :code and Zt in (2,3,22)")},
    };
    return steps;
}

} // namespace SupplierStore
