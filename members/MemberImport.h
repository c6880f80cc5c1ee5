#pragma once
// The member import from a worksheet, without any window: one transaction per row, a log line per
// row, the totals in the operation log.

#include "platform/sheet/ExcelColumnMapping.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace MemberImport {

// The fourteen fields offered in the mapping, in the dialog's order: 会员编号, 会员姓名, 会员类型,
// 会员积分, 卡内金额, 累计消费, 加入日期, 性别, 会员生日, 到期日期, 联系电话, 证件号码, 联系地址, 备注.
const QStringList& FieldCaptions();

struct Result {
    int imported = 0;
    int failed = 0;
    QStringList log; // every line written, in order
};

// Imports the data rows of the sheet (row 2 up to the first row whose number is empty) with the
// mapping; every log line also goes to `logLine` as it is written. The mapping must map the number
// ("请选会员编号对应字段！" is the caller's).
//
// A row's type must be a member type (an empty one takes the first type); points must be whole;
// amounts that are not numbers count as 0 and write no journal row. The opening stored value is
// recorded as a deposit without an account (it was not received today), so no account balance
// moves. A failed row rolls back alone and the import goes on.
Result Run(const Sheet& sheet, const ExcelColumnMapping& mapping,
           const std::function<void(const QString&)>& logLine = {});

} // namespace MemberImport
