#pragma once
// The two sides of the ledger as the reversals, the payment sheets and the accounts statements
// (core/accounts) name their tables and columns: the supplier side (purchase receipts and returns,
// supplier payments) and the customer side (sales, returns, exchanges, counter sales, customer
// receipts, repair orders).

#include <QString>

namespace docs {

// The tables and columns of one side of the ledger: its document headers, its allocation rows and
// its partners' running balance. The names are the program's own identifiers, never input.
struct PartySide {
    QString header;      // PJ_RK / PJ_CK
    QString partyId;     // Provide_id / C_id, in the header and the allocation rows
    QString partyName;   // Provide_Name / C_Name
    QString due;         // YF_je / YS_je
    QString paid;        // SF_je / SS_je
    QString paidTotal;   // SF / SS: the whole amount a payment document received or paid
    QString allocations; // GhsFk / KhFk
    QString partyTable;  // ProvideBasic / CustomerBasic
    QString partyKey;    // Provide_id / C_ID
    QString balance;     // Provide_Money / C_Money
    QString cash;        // empty / FK_xj: the cash part, raised by a payment's share as well
    QString openKinds;   // the kinds a payment settles: "1" / "1, 4"

    QString paymentPrefix; // FK / SK

    // How the side's payment sheet words its checks, its confirmation, its document and its log.
    QString choosePartyText;   // "请选择供货商！" / "请选择客户！"
    QString paymentCaption;    // "付款金额" / "收款金额"
    QString paymentWord;       // "付款" / "收款"
    QString partyPreposition;  // "付款给" / "收款于"
    QString logWord;           // "采购付款" / "销售收款"
    QString choosePartyAgain;  // "供货商" / "客户"
    bool restRowForDiscount = true; // a rest of discount alone gets its own allocation row too

    // The accounts statements: the statement's sum of due (YF / YS; the sum of paid is named as
    // paidTotal), the StockChange kinds of the side's goods movements (2 and 3 / 4 and 5), and
    // whether the partners are customers (types, repair orders, discount rates).
    QString statementDue;
    int movementOut = 0;
    int movementBack = 0;
    bool customers = false;

    // The print kinds of a document by its kind (1, 2, 3, 4) and of a movement by its kind; empty:
    // nothing to show.
    QString DocumentPrint(int documentKind) const;
    QString MovementPrint(int movementKind) const;

    static const PartySide& Supplier();
    static const PartySide& Customer();
};

} // namespace docs
