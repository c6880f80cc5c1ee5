#pragma once
// The print routines behind the window kit's print calls (appkit/PrintDispatch.h): documents by the
// prefix of their numbers or the movement kind of a ledger row, sheets through a template of the
// "report" folder, goods labels, the top-up ticket and the report designer. The program entry
// installs them once.

class PrintDispatch;

namespace Printing {

// The routines (one instance for the whole program).
PrintDispatch& Routines();
// Installs Routines() as the kit's print dispatch and registers the printing windows by name
// ("TF_Report", the document templates' designer list; "TF_Set_BarCode", the label screen; "TF_tmc",
// the barcode-scale code settings).
void InstallPrintRoutines();

} // namespace Printing
