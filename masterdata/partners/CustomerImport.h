#pragma once
// The customer import from a worksheet, without any window: one transaction per row, a log line
// per row, the totals in the operation log.

#include "platform/sheet/ExcelColumnMapping.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace CustomerImport {

// The fields offered in the mapping, in the dialog's order.
const QStringList& FieldCaptions(); // 客户编号, 客户名称, 客户类型, 联系人, 联系电话, 联系地址, 备注, 期初金额, 业务员

struct Result {
    int imported = 0;
    int failed = 0;
    QStringList log; // every line written, in order
};

// Imports the data rows of the sheet (row 2 up to the first row whose code is empty) with the
// mapping; every line of the log also goes to `logLine` as it is written. The mapping must map
// the code ("请选客户编号对应字段！" is the caller's). A row of an unknown or unmapped type is filed
// under the top type; an opening amount that is not a number imports the customer with balance 0
// and no opening-balance document. A failed row rolls back alone and the import goes on.
Result Run(const Sheet& sheet, const ExcelColumnMapping& mapping,
           const std::function<void(const QString&)>& logLine = {});

} // namespace CustomerImport
