#pragma once
// Documents being edited and posted: the typed header of a customer-side (sale, sales return,
// exchange) and a supplier-side (purchase receipt, purchase return) document, the staged lines a
// document window keeps in T_Table under the document number, and the calls that stage, park,
// take over and post them.
//
// Every call runs on the main connection, so inside the caller's transaction (a posting runs
// begin / stock rows / SaveCK or SaveRK / operation log / commit, see InTransaction). A failed
// call throws EDatabaseError and leaves the rolling back to the caller; none of them commits.
// Every value reaches the server as a bound parameter.

#include "core/db/Currency.h"

#include <QList>
#include <QString>

namespace docs {

// Header of a posted customer-side document, as p_SaveCK takes it. Kind (dj_zt): 1 sale (also an
// exchange "HH", whose lines carry both directions), 2 sales return. Dates are "yyyy-MM-dd hh:mm:ss"
// texts as the ledger keeps them.
struct CkDoc {
    QString id;
    QString Date_Time;
    QString C_id;
    QString C_Name;
    QString W_Name;
    QString InvoiceNO;
    Currency YS_je;          // due
    Currency SS_je;          // received
    Currency YH_je;          // discount
    QString Personnel_Name;
    QString bz;
    int dj_zt = 1;
    QString Settlement;      // the account the money goes to
    Currency SS;
    QString sm;
    QString HK_Date_Time;
    Currency YH;
    Currency FK_xj;          // paid in cash
    Currency FK_czk;         // paid by stored-value card
    Currency FK_xyk;         // paid by bank card
    Currency FK_djq;         // paid by voucher
    QString U_Name;
    Currency XS_CB;          // cost of sales (recomputed from the lines by the server)
    QString Chain_ID;
    QString th_id;           // the sale a return refers to
    Currency YFK_JE;         // prepayment used
    QString Temp_ID;         // the pending sheet the lines were taken from
    QString XSDD_ID;         // the sales order the lines were taken from

    // Money received at the counter: the sale window passes it as SS_je, SS and FK_xj alike.
    CkDoc& Received(Currency amount)
    {
        SS_je = SS = FK_xj = amount;
        return *this;
    }
};

// Header of a posted supplier-side document, as p_SaveRK takes it. Kind (dj_zt): 1 receipt,
// 2 purchase return.
struct RkDoc {
    QString id;
    QString Date_Time;
    QString Provide_id;
    QString Provide_Name;
    QString W_Name;
    QString InvoiceNO;
    Currency YF_je;          // due
    Currency SF_je;          // paid
    Currency YH_je;          // discount
    QString Personnel_Name;
    QString bz;
    int dj_zt = 1;
    QString Settlement;
    Currency SF;
    QString Sm;
    Currency YH;
    QString U_Name;
    QString Chain_ID;
    QString th_id;           // the receipt a return refers to
    Currency YFK_JE;
    QString Temp_ID;
    QString CGDD_ID;         // the purchase order the lines were taken from

    // Money paid out: passed as SF_je and SF alike.
    RkDoc& Paid(Currency amount)
    {
        SF_je = SF = amount;
        return *this;
    }
};

// Writes the header of a posted document and settles what hangs on it (balances, accounts, the
// pending sheet or order the lines came from, the staged lines). Runs after the stock rows of the
// lines are written, inside the posting's transaction.
void SaveCK(const CkDoc& doc);
void SaveRK(const RkDoc& doc);

// One line of a document being edited (a T_Table row). Quantities and prices are exact.
struct DocLine {
    QString P_ID;
    Currency sl;
    Currency dj;
    Currency dzl = Currency::FromInt(1);   // discount rate, 1 = none
    QString bz;
    QString T_P_Unit;
    QString T_P_Tm;
    QString Useful_Life;                    // "yyyy-MM-dd" or empty
    QString SC_Date;                        // production date or empty
    QString ph;                             // batch or empty
    int t_id = 0;                           // the stock lot chosen, 0 = none
    int Auto_ID = 0;                        // set when read back; ignored when staging
};

// Stages one line of document `docId` for operator `user` (p_Insert_Table).
void StageLine(const QString& docId, const QString& user, const DocLine& line);
// The staged lines of a document, in the order they were staged.
QList<DocLine> StagedLines(const QString& docId);
// Deletes every staged line of a document (p_Delete_T_Table).
void ClearStagedLines(const QString& docId);
// (The pickers' basket, T_Table1, is moved into the staged lines by GoodsPicking::MoveBasket.)

// What a parked sheet remembers of its document's header (p_SaveTemp). `kind` is the sheet kind
// (Zt) of the window that parks it; GhsID/GhsName hold the customer or the supplier.
struct ParkedSheet {
    QString docId;
    QString W_Name;
    QString GhsID;
    QString GhsName;
    QString rq;
    QString InvoiceNO;
    QString Personnel_Name;
    int kind = 0;
    QString Chain_ID;
    QString JhRQ;
    Currency YFJE;
    QString Settlement;
    QString Temp_ID;        // the sheet number offered (PendingSheetNumber)
    QString dj_bz;
};

// Parks the staged lines of the document as a pending sheet, replacing the sheet's old lines when
// this document parked or took it over before. Returns the sheet number used: the one offered, or
// the offered one with "-2", "-3", ... when another document's sheet has that number.
QString ParkDocument(const ParkedSheet& sheet);

// Lowers the order (or pending sheet) `sheetId` by the quantities staged under `docId`, goods by
// goods and batch by batch, as posting does, and marks it done only when nothing is left; what was
// taken is recorded (Doc_SourceTaken kind 4). A document whose lines came from an order calls it
// when it parks, in the parking's transaction and before ParkDocument moves the lines away: the
// order keeps the quantities not taken and stays open for them. Nothing happens for an empty id.
void TakeOrderForParking(const QString& sheetId, const QString& docId);

// Replaces the staged lines of `docId` by the ticked lines of `user`'s working copy of sheet
// `sheetId` (p_S_OpenTemp).
void TakeOverSheet(const QString& user, const QString& docId, const QString& sheetId);

// Replaces the staged lines of `docId` by every ticked line of `user`'s working copy of sheet
// `sheetId`, those taking 0 too, in the copy's order. After TakeOverSheet, in its transaction,
// when the document is to show the lines with nothing left as well.
void StageEveryTickedLine(const QString& user, const QString& docId, const QString& sheetId);

} // namespace docs
