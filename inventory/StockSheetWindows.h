#pragma once
// What the priced stock sheets of one warehouse (loss, overflow) share on the document window:
// their options, their line columns, the parts they show, and the posting call of their save.

#include "appkit/DocumentWindow.h"

class DataGrid;
namespace docs {
class DocumentPosting;
}

namespace inventory {

// A sheet that is never parked (F5 posts after the checks), without party, settlement, amounts or
// labels, the handler as "经办人：", the date behind right 17 of U_Kc, prices not below 0 in any
// edit, and the print after posting through the print dialog.
TDocumentWindow::Options StockSheetOptions();

// 药品编码, 药品名称, 单位 (the goods' unit), 规格, 批号, 有效期, 单价 (editable), 数量 (editable),
// 总金额, 生产厂商, 备注 (editable).
void AddPricedLineColumns(DataGrid* grid);

// After Build: no invoice, "单据设置" shown, the grid menu of SetStockSheetMenu with "单据设置".
void ShowStockSheetParts(TDocumentWindow& window);

// The line grid's menu of a stock sheet, in this order: "设置显示列", "添加" / "修改" / "删除" +
// `goods` (the line commands F8, F9, F10), "打印单据", "单据设置" (with `design`), "保    存" (the
// save button, so that nothing happens while a posting runs); and the hints of the line buttons,
// "快捷键F8", "快捷键F9", "快捷键F10". The sheet has no "更多查询" button.
void SetStockSheetMenu(TDocumentWindow& window, const QString& goods, bool design);

// Runs the posting with the save button off and the wait cursor; a failure is shown under its
// title. True when posted; the stock and the documents are then announced as changed.
bool PostStockSheet(TDocumentWindow& window, docs::DocumentPosting& posting);

} // namespace inventory
