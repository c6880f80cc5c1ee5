#pragma once
// Cash and bank accounts (现金银行): deposits (入款) and withdrawals (出款) of one account and
// transfers (转账) between two, as rows of Xj_Yh_jl found again by their identifier T_ID ("CR" or
// "ZZ" + the saving time; a transfer's two rows share one). Every row stores its account's balance
// after it (dqje).
//
// Each save runs one transaction: the identifier is stamped inside it (a second already taken moves
// on to the next free one), the rows are written with the balances read from the kept balance
// (which locks the accounts until the commit), a deletion writes its log row, and the commit; any
// failure rolls all of it back (EDatabaseError). Amounts are never negative: the movement gives the
// sign.
//
// The window's statements are here too: the summary per account (its opening amount and the
// period's movements) and the statement of every movement with its stored balance.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class TMyADOQuery;

namespace finance {

// TF_Money_Yh_Crk.Tag
enum class CashMove { Withdrawal = 1, Deposit = 2 };

struct CashMovement {
    QString tId;          // empty: a new movement; else the movement being changed
    CashMove move = CashMove::Deposit;
    QString account;
    Currency amount;      // never negative
    QString handler;
    QString remark;
    QDateTime at;         // rq: the chosen date with the time of day at which the dialog opened
};

struct Transfer {
    QString tId;          // empty: a new transfer; else the transfer being changed
    QString from;         // 出款账户
    QString to;           // 入款账户
    Currency amount;      // never negative; 0 is accepted
    QString handler;
    QString remark;
    QDate date;           // the time of day is the clock's at saving
};

enum class CashField { Account, Target, Amount, Handler };
struct CashRefusal {
    QString message;
    CashField field;
};

// The dialog's caption for the movement: "入款" / "出款".
QString MoveCaption(CashMove move);

std::optional<CashRefusal> CheckMovement(const CashMovement& m);
std::optional<CashRefusal> CheckTransfer(const Transfer& t);

// Saves a deposit or withdrawal; returns its identifier. A new one gets "CR" + the time of `now`
// (invalid: the clock). A changed one keeps its identifier and stores its account's balance after
// the change. Refused input or a movement that no longer exists throws and writes nothing.
QString SaveMovement(const CashMovement& m, const QDateTime& now = QDateTime());

// Saves a transfer: the rows of the changed transfer (if any) are deleted and the two new rows
// written under a new identifier "ZZ" + the time of `now`; returns it.
QString SaveTransfer(const Transfer& t, const QDateTime& now = QDateTime());

// Deletes every row of the movement (both rows of a transfer) and writes the log row with the
// account and amount of the row the operator chose. Throws when nothing is left to delete.
void DeleteMovement(const QString& tId, const QString& account, Currency amount);
QString DeleteLogText(const QString& account, Currency amount);

// What the modify dialogs show for a movement, read from its rows.
struct MovementRows {
    bool transfer = false;
    QString from, to;     // a transfer's accounts: the source is its row "转账出款"
    CashMovement movement; // a deposit or withdrawal (amount positive), or the transfer's handler,
                           // remark and time
    Currency amount;      // positive
};
std::optional<MovementRows> ReadMovement(const QString& tId);

// ---- The window's statements: days from..to both included; account empty: every account.
struct CashFilter {
    QDate from, to;
    QString account;
};
void PrepareCashSummary(const CashFilter& f, TMyADOQuery& q);
void PrepareCashStatement(const CashFilter& f, TMyADOQuery& q);

} // namespace finance
