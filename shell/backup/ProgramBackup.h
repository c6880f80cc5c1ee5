#pragma once
// The backup windows and the automatic backup in the running program: the open account set of the
// data module, its connection, "SysSetup.ini" of the home folder, and what the main window calls.
//
//   main window creation:  m_autoBackup = StartAutoBackup(this);       // Timer1
//   close request (Yes):   OfferBackupAtExit(this);                    // TF_AutoBf when set
//   menu "数据备份":        TF_Bf dlg(ProgramBackupEnvironment(), this); dlg.exec();
//   menu "数据恢复":        TF_Restore dlg(ProgramBackupEnvironment(), this); dlg.exec();

#include "core/backup/AutoBackup.h"
#include "core/backup/BackupSettings.h"

class QWidget;

// What the backup code needs from the data module (DM, CurrentDBName) and the home folder. After a
// restore the main connection is opened again on the restored database and the operator's login
// mark is taken again; lines for the operation log go to DM->WriteUseLog.
BackupEnvironment ProgramBackupEnvironment();

// Creates the automatic backup owned by `owner` and arms it from the settings.
TAutoBackup* StartAutoBackup(QObject* owner);

// The exit prompt of the program (see TF_AutoBf).
void OfferBackupAtExit(QWidget* parent);
