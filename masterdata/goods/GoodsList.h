#pragma once
// The goods list of the goods window: p_SelectSpxx by category list and search text, the stock of
// one goods per warehouse, and the category list of a chosen node.

#include "core/db/TMyADOQuery.h"

class QStandardItem;

namespace Goods {

// Opens the goods list: every goods (stopUse: disabled ones too) of the categories (a list of quoted
// codes as CategoryList gives it; empty = every category) whose code, name, short code,
// pack size (规格), dosage form or barcode contains the text (empty = no text filter); goods without
// stock are included.
void OpenGoodsList(TMyADOQuery& q, bool stopUse, const QString& categories, const QString& text);
// The same statement and values on a closed, cleared query (a list window opens it).
void PrepareGoodsList(TMyADOQuery& q, bool stopUse, const QString& categories, const QString& text);
// "'c1','c2',...,'node'": the codes of the node's descendants and then its own, each quoted.
QString CategoryList(const QStandardItem* node);
// Stock rows of the goods: W_Name, P_ID, Part_SL, Part_CB, Part_ZJE (what the row is worth,
// fifocost::StockWorthSql).
void OpenGoodsStock(TMyADOQuery& q, const QString& code);

} // namespace Goods
