/*
 * Builds the customer import dialog from the captions CustomerImport supplies, then passes the
 * chosen sheet, the column mapping and the log callback to CustomerImport::Run.
 */
#include "masterdata/partners/TF_InputCustomer.h"

#include "masterdata/partners/CustomerImport.h"

TF_InputCustomer::TF_InputCustomer(QWidget* parent)
    : TSheetImportDialog(QStringLiteral("F_InputCustomer"), QStringLiteral("导入客户信息"),
                         CustomerImport::FieldCaptions(), QStringLiteral("客户编号"), parent)
{
    resize(560, 460);
}

void TF_InputCustomer::Import(const Sheet& sheet, const ExcelColumnMapping& map, const LogLine& log)
{
    CustomerImport::Run(sheet, map, log);
}
