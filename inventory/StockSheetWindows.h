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

// After Build: no invoice, "单据设置" shown, no price chooser in the grid menu.
void ShowStockSheetParts(TDocumentWindow& window);

// Runs the posting with the save button off and the wait cursor; a failure is shown under its
// title. True when posted; the stock and the documents are then announced as changed.
bool PostStockSheet(TDocumentWindow& window, docs::DocumentPosting& posting);

} // namespace inventory
