#pragma once
// Expenses (费用支出) and other income (其它收入): entries in Fy_Sr_jl against item names of their
// kind (Fy_Sr) and a settlement account, each storing the account's balance after it (dqje).
//
// Every save asks nothing: the window checks the input (CheckEntry, CheckItemName) and asks its
// question first; the save then runs one transaction (the statements, the account's balance read
// from the kept balance, which locks the account until the commit, the operation-log row where the
// operation writes one) and commits. Any failure rolls all of it back and is thrown as
// EDatabaseError, so nothing of a failed save remains.
//
// The kind gives the sign: an expense takes money out of its account, an income puts it in; the
// amount itself is never negative. Item names are unique within their kind, and renaming an item
// renames the entries of its own kind only.

#include "core/auth/RightsCatalogue.h"
#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class TMyADOQuery;

namespace finance {

enum class MoneyKind { Expense = 0, Income = 1 }; // Fy_Sr_jl.zt and Fy_Sr.zt

// What differs between the two kinds in the windows, the messages and the log.
struct MoneyKindTexts {
    QString word;            // "费用" / "收入": the item-name dialogs
    QString listClass;       // "TF_Money_Out"
    QString listCaption;     // "费用支出"
    QString addCommand;      // "添加支出"
    QString entryClass;      // "TF_Money_OutAdd"
    QString entryCaption;    // "添加支出费用"
    QString groupBox;        // "支出费用"
    QString itemLabel;       // "费用名称："
    QString amountLabel;     // "付款金额："
    QString accountLabel;    // "付款方式："
    QString itemColumn;      // "费用名称"
    QString amountColumn;    // "付款金额"
    QString accountColumn;   // "付款方式"
    QString summaryTab;      // "费用汇总"
    QString entriesTab;      // "费用明细"
    QString summaryTitle;    // "费用汇总表"
    QString entriesTitle;    // "费用明细表"
    QString modifyCommand;   // "修改支出"
    QString deleteCommand;   // "删除支出"
    QString modifyCaption;   // "修改费用支出", also the log text of a modification
    QString deleteQuestion;  // "是否要删除该费用支出记录?"
    QString missingItem;     // "费用名称不能为空，请选择！"
    QString missingAccount;  // "付款方式不能为空，请选择！"
    QString negativeAmount;  // "付款金额不能小于0，请重新输入！"
    QString namesCaption;    // "费用设置"
    QString status;          // the list window's status line
    RightId modifyRight;
    RightId deleteRight;
};
const MoneyKindTexts& KindTexts(MoneyKind kind);

// ---- Entries.

struct MoneyEntry {
    int id = 0;          // 0: a new entry
    QString item;        // Fy_Sr_jl.mc
    Currency amount;     // never negative
    QDate date;          // the day chosen; the time of day is the clock's at saving
    QString handler;     // Personnel_Name
    QString account;     // Settlement
    QString remark;      // bz
};

enum class EntryField { Item, Amount, Handler, Account };
struct EntryRefusal {
    QString message;
    EntryField field;
};

// The checks before a save, in the order the dialog shows them; nullopt when the entry may be saved.
std::optional<EntryRefusal> CheckEntry(MoneyKind kind, const MoneyEntry& entry);

// Adds (id 0) or modifies the entry; returns its id. The stored time is entry.date with the time of
// day of `now` (invalid: the clock). A new entry stores the account's balance with it; a modified one
// stores its account's balance after the change (the entry may have moved to another account) and
// writes the kind's modification log row. A refused entry (CheckEntry) or one that no longer exists
// throws and writes nothing.
int SaveEntry(MoneyKind kind, const MoneyEntry& entry, const QDateTime& now = QDateTime());

// Deletes the entry and writes the kind's deletion log row with its item and amount as stored.
// Other entries keep their stored balances. Throws (nothing deleted) when there is no such entry.
void DeleteEntry(MoneyKind kind, int id);

// The log text of a deletion.
QString DeleteLogText(MoneyKind kind, const QString& item, Currency amount);

// ---- Item names.

QStringList ItemNames(MoneyKind kind);

struct ItemName {
    int id = 0;      // 0: a new item
    QString name;
    QString remark;
};

// Adds or modifies an item of the kind. Returns the refusal ("费用名称不能为空！", "费用名称已经存在，
// 请重新输入！"), or an empty text after the commit. A modification renames the kind's entries that
// carry the old name in the same transaction.
QString SaveItemName(MoneyKind kind, const ItemName& item);

// The refusal of deleting the item ("费用已经在使用，不能删除！" while entries of the kind carry its
// name); empty when it may go.
QString ItemNameInUse(MoneyKind kind, int id);
// Deletes the item after checking again that it is not in use; returns the refusal or empty.
QString DeleteItemName(MoneyKind kind, int id);

// ---- The list window's statements (the period as days, both included; item empty: all).

struct EntryFilter {
    QDate from, to;
    QString item;
};
void PrepareEntrySummary(MoneyKind kind, const EntryFilter& f, TMyADOQuery& q);
void PrepareEntryList(MoneyKind kind, const EntryFilter& f, TMyADOQuery& q);

} // namespace finance
