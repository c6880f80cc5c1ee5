#pragma once
// The line dialog of the stock sheets that take goods out of one warehouse (transfer, loss): the
// outgoing line dialog TF_Temp_Sl_1 labelled for the sheet ("调拨单价：", "报损数量：", ...), the
// discount and the price chooser off, and for batch or shelf-life goods the open lots of the
// warehouse, whose chosen lot gives the line its batch, expiry, lot (t_id) and production date.

#include "core/docs/DocumentSheet.h"

#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;
class TMyADOQuery;

namespace inventory {

struct OutgoingDialog {
    QString action;          // "调拨", "报损": the labels are action + "单价：", "数量：", "折扣："
    QString warehouse;       // whose lots are shown
    const char* priceField;  // the goods' price proposed for a new line ("Lately_PurchasePrice")
    bool priceEditable = true;
};

// A new line for the goods row `goods` (p_S_SpTm); nullopt when the operator cancels.
std::optional<docs::DocLine> AskOutgoingLine(QWidget* parent, const TMyADOQuery& goods, const OutgoingDialog& d);

// Changes the current line of the line view `line` through the dialog, standing on the line's lot;
// true when changed. A refused change (quantity, price) is shown and changes nothing.
bool EditOutgoingLine(QWidget* parent, docs::DocumentSheet& sheet, const TMyADOQuery& line, const OutgoingDialog& d);

// The goods picker over the stock of `warehouse`, its basket the lines staged under `sheetId`; `tag`
// tells the picker which sheet asks (1 loss, 3 transfer). True when the operator closed it with OK.
bool PickOutgoingGoods(QWidget* parent, const QString& sheetId, const QString& warehouse, int tag);

// Before a barcode typed into `barcode` is looked up: without a warehouse to take the goods from,
// "请先选择仓库！" (the barcode cleared, the warehouse list focused) and false.
bool OutgoingWarehouseChosen(QWidget* parent, QComboBox* warehouse, QLineEdit* barcode);

} // namespace inventory
