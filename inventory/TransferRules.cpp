/*
 * Gives the transfer its number, lines, checks and texts, mostly by passing the transfer's own
 * wording to the shared stock-sheet functions. TransferLines fills in the base-unit values of the
 * staged lines, the unit in which shortages are counted. SetStagedLineLot changes a staged row in
 * place, so lines read before it still hold the old lot.
 */
#include "inventory/TransferRules.h"

#include "core/db/TMyADOQuery.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/StockSheets.h"
#include "core/stock/StockLots.h"


namespace inventory {

QString NextTransferNo(const QDate& day)
{
    return NextDocumentNumber(DocumentSeries::Transfer, day);
}

QList<docs::PostingLine> TransferLines(const QString& sheetId)
{
    QList<docs::PostingLine> lines = docs::StagedPostingLines(sheetId);
    for (docs::PostingLine& l : lines)
        l.base = docs::ToBaseUnits(l.sl, l.dj, l.dzl, l.T_P_Unit, l.P_Unit, l.P_A_Unit, l.Unit_Connec, l.P_Name);
    return lines;
}

Currency TransferBasePrice(const docs::PostingLine& line)
{
    return docs::BasePrice(line);
}

QString TransferLineRefusal(const QList<docs::PostingLine>& lines)
{
    return docs::StockLineRefusal(lines, QStringLiteral("调拨"), false);
}

QList<TransferShortage> TransferShortages(const QList<docs::PostingLine>& lines, const QString& source,
                                          bool lockRows)
{
    return docs::StockShortages(lines, source, lockRows);
}

QString TransferShortageText(const QList<TransferShortage>& shortages)
{
    return docs::StockShortageText(shortages, QStringLiteral("调出数量"));
}

void SetStagedLineLot(int autoId, int tId, const QString& scDate)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update T_Table set t_id = :t, SC_Date = :d where Auto_ID = :id"));
    // A null QString would bind NULL, so a missing production date is written as empty text.
    q.Param(QStringLiteral("t"), tId).Param(QStringLiteral("d"), scDate.isNull() ? QStringLiteral("") : scDate);
    q.Param(QStringLiteral("id"), autoId);
    q.ExecSQL();
}

TransferLotRule LotRuleOf(const docs::PostingLine& line)
{
    return docs::SheetLotRuleOf(line);
}

} // namespace inventory
