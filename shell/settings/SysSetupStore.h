#pragma once
// The one Sys_Setup row: reading it, writing the parameters that the parameter dialog
// edits, and copying it into the program-wide settings (core/dm/Globals.h).
//
//     QString error;
//     if (!LoadSysSetup(db, &error)) { show error; end }     // start of the main window
//
//     SysSetupRow row = ReadSysSetup();                      // the parameter dialog
//     row.Fkc = true; ...
//     SaveSysSetup(row);                                     // throws EDatabaseError
//     ApplySysSetup(row);                                    // takes effect at once

#include "core/db/Currency.h"

#include <QSqlDatabase>
#include <QString>

struct SysSetupRow {
    QString CarID;                  // written as empty text by every save
    Currency PurchasePrice_TS;      // purchase-price alarm threshold (yuan); 0 = off
    bool P_MinimumPrice_TS = false; // ask before a sale below the minimum price
    bool Fkc = false;               // outgoing documents may take more than the stock
    bool CK_TS = false;             // ask before an outgoing quantity above stock
    bool SelectMH = false;          // counter program: partial-match goods search
    int POSws = 2;                  // counter program rounding: 0 yuan, 1 jiao, 2 fen
    bool SPid = false;              // new goods get the next five-digit code
    int SPidws = 5;                 // digits of an automatic goods code
    bool MemberID = false;          // new members are numbered automatically
    bool SMS_TX = true;             // show the SMS dialog before sending
    bool POSws_zt = false;          // counter program truncates instead of rounding
    bool set_xscb = false;          // refuse a sale below cost price
    int htxsw = 2;                  // decimals of the unit price in line entry
    // Read only here (kept by other windows).
    int Tm_lx = 0;   // label code mode
    bool IC = false; // card reader on
    int IC_LX = 0;   // card reader kind
    int IC_DK = 0;   // card reader port
    QString IC_MM;   // card password (enciphered)
};

// "select * from Sys_Setup": the first row, or the defaults above when the table is
// empty. Throws EDatabaseError.
SysSetupRow ReadSysSetup(QSqlDatabase db = QSqlDatabase::database(QStringLiteral("ADOConnection1"), false));

// Writes the fourteen parameter columns (CarID empty, SPidws 5) to the row on the main
// connection; an empty table gets its row. Throws EDatabaseError.
void SaveSysSetup(const SysSetupRow& row);

// The program-wide copies of the parameters the dialog edits: PurchasePriceAlert,
// WarnBelowMinimumPrice, AutoMemberCode, WarnStockShortage, AllowNegativeStock,
// ShowSmsDialog, ForbidSaleBelowCost, AmountDecimals and AutoGoodsCode (5 or 0).
void ApplySysSetup(const SysSetupRow& row);

// Start of the program: reads the row and fills every copy (the above, SysCarID and
// LabelCodeMode). On failure returns false with the database's message in *error and
// changes no copy. *row (when given) receives the row, e.g. for the card-reader settings.
bool LoadSysSetup(QSqlDatabase db, QString* error, SysSetupRow* row = nullptr);
