#pragma once
// The commit of a transaction whose answer never came back.
//
// A connection can break while COMMIT is under way: the server process is killed, the server ends
// the session, the network drops. Then the program cannot tell from the broken connection whether
// the server committed: it may have done so just before its answer was lost. Telling the operator
// "not done, do it again" in that case books the work twice. So every commit on a server connection
// runs through CommitKnowingOutcome:
//   1. before COMMIT, the transaction's id is read (pg_current_xact_id_if_assigned; a transaction
//      that wrote nothing has none, and nothing of it can be booked);
//   2. COMMIT is sent and its answer read;
//   3. when the answer is lost, the connection is brought back (the data module's handler, see
//      OnConnectionLost) or, when that fails, a connection of its own is opened to the same server,
//      and the server is asked pg_xact_status of that id. "in progress" means the old session is
//      still there (it has not noticed yet that the program is gone): it is ended, waiting for its
//      end, and the server asked again, so that the answer is final.
// The outcome:
//   committed -> returns as after a normal commit; the operator is told that the work was done
//                (Notice), and the caller goes on as after a normal save;
//   aborted   -> LostConnectionMessage (ReconnectFailedMessage when the connection is not back yet):
//                nothing of it was kept, as for any other loss in the middle of a transaction;
//   unknown   -> CommitUnknownMessage(subject): the outcome cannot be learned now; the message never
//                says "not done", and tells what to look for before doing it again.

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The points of a commit a test can break the connection at (CommitFaultHook).
enum class CommitStep {
    BeforeSend, // the transaction id is known, COMMIT not sent yet
    Sent,       // COMMIT is sent, its answer not read yet
};

// For tests: called at each step of every commit that CommitKnowingOutcome runs, with the
// connection; null in the program.
extern std::function<void(QSqlDatabase db, CommitStep step)> CommitFaultHook;

// The message when the outcome of a commit cannot be learned. `subject` names what the work booked
// ("单据 CK2026121601001"); empty: the operation log is named as the place to look.
QString CommitUnknownMessage(const QString& subject);
// The notice when the answer of a commit was lost and the server says it committed.
QString CommitDoneNoticeText(const QString& subject);

// Commits the open (outermost) transaction on db. Returns when the server committed it (also when
// the answer was lost and the server says so afterwards). Throws EDatabaseError: the server's text
// when it refused the commit (the transaction is then over, rolled back); LostConnectionMessage or
// ReconnectFailedMessage when the connection was lost and the transaction did not commit;
// CommitUnknownMessage(subject) when its outcome cannot be learned.
void CommitKnowingOutcome(QSqlDatabase db, const QString& subject);

// The id of the open transaction on db as one of its own statements returned it
// (pg_current_xact_id()::text, asked with a statement the transaction sends anyway, once it has
// written): its commit then uses it instead of asking for it first. Holds for that transaction
// only: the program's transaction object forgets it when a transaction begins or rolls back, and
// the commit checks that it was noted by the same server session.
void NoteTransactionId(const QSqlDatabase& db, const QString& xid);
void ForgetTransactionId(const QSqlDatabase& db);
// The expression a writing statement of the transaction returns for NoteTransactionId.
QString TransactionIdColumn();
// Whether a statement on the main connection runs in the program's own open transaction on the
// server (not remote): its writing statements may then return the transaction's id
// (TransactionIdColumn) for NoteOpenTransactionId.
bool InOwnLocalTransaction();
// Notes the id such a statement returned for the commit of the program's open transaction.
void NoteOpenTransactionId(const QString& xid);

// True for the messages of a lost connection (LostConnectionMessage, ReconnectFailedMessage,
// CommitUnknownMessage): whatever step of an action it hit, it is told as a failure of the action,
// never as a refusal of its input.
bool IsConnectionLossMessage(const QString& message);

// What the open transaction of the program's transaction object (RmoHelper) books, as the operator
// looks for it ("单据 CK2026121601001"): named by CommitUnknownMessage when the answer of its commit
// is lost and its outcome cannot be learned. Holds until the outermost transaction ends (commit or
// rollback); set inside the transaction.
void SetCommitSubject(const QString& subject);
QString CommitSubject();

// The connection was found lost at a point where the caller has still to ask the server something
// (the outcome of a commit): like ThrowConnectionLost (TMyADOQuery.h) without ending the action. The
// transaction on db is over and the connection is brought back; true when it works again.
bool ReconnectAfterLoss(const QSqlDatabase& db);
