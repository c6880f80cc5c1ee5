#pragma once
// The goods import from a worksheet, without any window: every data row becomes one goods in its
// own transaction (with its opening stock in one warehouse when the quantity is mapped), and a
// log line says how each row went.

#include "platform/sheet/ExcelColumnMapping.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace GoodsImport {

// The fields of the mapping, in the dialog's order: 药品编码, 药品名称, 单位, 药品类型, 规格, 剂型, 条码,
// 成本模式, 计划进价1..3, 批发价格1..3, 零售价格, 最低售价, 会员售价, 生产厂商, 备注, 通用名, 批准文号,
// 库存数量, 成本均价.
const QStringList& FieldCaptions();
inline const QString kCode = QStringLiteral("药品编码");
inline const QString kQuantity = QStringLiteral("库存数量");

struct Result {
    int imported = 0;
    int failed = 0;
    QStringList log; // every line written, in order
};

// Progress of the import: the row just done and the last data row.
using Progress = std::function<void(int row, int lastRow)>;

// Imports rows 2.. up to the first row whose code is empty. The caller has checked that the code is
// mapped, and that a warehouse is given when the quantity is. Every log line also goes to logLine as
// it is written. Code, barcode and name cells are taken as text: a number cell as plain digits, a
// text cell as it stands (leading zeros kept). A failed row rolls back alone and the import goes on with the next one.
Result Run(const Sheet& sheet, const ExcelColumnMapping& mapping, const QString& warehouse,
           const std::function<void(const QString&)>& logLine = {}, const Progress& progress = {});

} // namespace GoodsImport
