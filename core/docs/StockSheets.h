#pragma once
// The rules shared by the stock sheets without a header (transfer, loss, overflow, and what else
// moves stock of one warehouse by staged lines): the lines they refuse, the shortage list of a
// warehouse in base units, and how a line takes its quantity from the warehouse's lots.
//
// Every routine runs on the main connection, inside the caller's transaction when there is one.
// Quantities are the lines' base quantities (docs::BaseUnitValues::q); see DocumentPosting.h.

#include "core/db/Currency.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/StockLots.h"

#include <QList>
#include <QSet>
#include <QString>

namespace docs {

// Why a sheet's lines cannot be posted, empty when they can: a quantity of 0 or below, a price
// below 0 (when `priceChecked`; a sheet without prices passes false), or a line in the split-off
// unit of goods whose unit factor is 0 (it would move nothing). `action` names what the sheet does
// ("调拨", "报损", "报溢"); the message names the goods.
QString StockLineRefusal(const QList<PostingLine>& lines, const QString& action, bool priceChecked);

// The price of a line per base unit, without discount: dj, or dj × Unit_Connec for a line in the
// split-off unit (0 when the factor is 0).
Currency BasePrice(const PostingLine& line);

// A goods whose base quantity on the sheet exceeds what the warehouse holds.
struct StockShortage {
    QString P_ID;
    Currency onHand; // Part_SL of the warehouse's Stock row, 0 when there is none
    Currency out;    // the sum of the goods' base quantities on the sheet
    bool hasRow = false;
};

// The shortage list: per goods of the sheet (in the order of its first line; goods in `skipped`
// left out), the sum of its base quantities against Part_SL in `warehouse`; goods without a Stock
// row there hold 0. lockRows: the Stock rows read stay locked for the rest of the caller's
// transaction (locked in goods order).
QList<StockShortage> StockShortages(const QList<PostingLine>& lines, const QString& warehouse, bool lockRows,
                                    const QSet<QString>& skipped = {});

// The list as the operator reads it: per goods "商品编码：" + P_ID + "  库存数量：" + Part_SL + "  " +
// `quantityCaption` ("调出数量", "报损数量") + "：" + quantity, one goods a line.
QString StockShortageText(const QList<StockShortage>& shortages, const QString& quantityCaption);

// The goods of the lines that keep no stock (PartBasic.Kc_SP = 1).
QSet<QString> GoodsKeepingNoStock(const QList<PostingLine>& lines);

// How a line takes its quantity out of the warehouse's lots.
enum class SheetLotRule {
    None,      // the goods' lots are not consumed
    ChosenLot, // the chosen lot (batch goods always; other goods when the line names a lot)
    Fifo,      // first in, first out over the goods' lots in the warehouse
};
SheetLotRule SheetLotRuleOf(const PostingLine& line);

// Takes a line's base quantity out of the lots of `warehouse` by its rule; nullopt for goods whose
// lots are not consumed. A chosen lot must be a lot of the goods in the warehouse holding the whole
// quantity, whatever negative stock allows: otherwise EDatabaseError "药品批号[ph]的库存数量小于" +
// `quantityCaption` + "\n库存数量：[T_SL]；" + `quantityCaption` + "：[q]" (T_SL empty when the
// line names no lot of the goods in the warehouse: there is no lot to show a figure of).
// First-in-first-out goods follow `allowNegativeStock`.
// stockBefore: what the line's stock row held before the line moved it (StockLots.h, "Stock beyond
// the lots").
std::optional<LotConsumption> TakeFromSheetLots(StockLots& lots, const PostingLine& line, const QString& warehouse,
                                                bool allowNegativeStock, const QString& quantityCaption,
                                                std::optional<Currency> stockBefore = std::nullopt);

// What a line that takes goods out of a stock row moved of the stock's worth, per unit of the line
// (the movement's Cb): goods costed first in, first out at what the lots it took cost (the stock
// movement summary values their stock by its lots); others at the stock cost `stockCost` (per base
// unit) of the row, which held `stockBefore` before the line.
Currency OutgoingWorthPerLine(const PostingLine& line, const std::optional<LotConsumption>& taken,
                              Currency stockBefore, Currency stockCost);

// The same for a line that brings goods in without changing the stock cost (an overflow): a new
// lot of first-in-first-out goods is worth its price `dj` (per unit of the line); other goods come
// in at the stock cost `stockCost` (per base unit).
Currency IncomingWorthPerLine(const PostingLine& line, Currency stockCost);

} // namespace docs
