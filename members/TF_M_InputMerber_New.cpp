/*
 * Fits the member import into the shared sheet import dialog: it supplies the field captions,
 * hands the mapped sheet to MemberImport::Run and announces the changed members afterwards.
 */
#include "members/TF_M_InputMerber_New.h"

#include "core/dm/DataChange.h"
#include "members/MemberImport.h"

TF_M_InputMerber_New::TF_M_InputMerber_New(QWidget* parent)
    : TSheetImportDialog(QStringLiteral("F_M_InputMerber_New"), QStringLiteral("导入会员信息"),
                         MemberImport::FieldCaptions(), QStringLiteral("会员编号"), parent)
{
    resize(560, 520);
}

void TF_M_InputMerber_New::Import(const Sheet& sheet, const ExcelColumnMapping& map, const LogLine& log)
{
    MemberImport::Run(sheet, map, log);
}

void TF_M_InputMerber_New::Imported()
{
    AnnounceDataChange(DataKind::Members);
}
