#pragma once
// Posting a stock transfer: per line the source stock goes down and the target stock up by the
// line's base quantity q, the source lots give q (the chosen lot, or first in, first out), and two
// ledger rows are written, kind 7 "调拔出库" in the source and kind 8 "调拔入库" in the target, the
// second a new lot of q in the target. A transfer has no header row and writes no operation log;
// its staged lines are deleted with the posting. Headless: the transfer window checks the header,
// shows the shortage list (TransferShortages) or asks about it, then calls Post().
//
// Inside the transaction the shortage list is read again on the locked source Stock rows: with
// negative stock refused, a shortage that arose since the window's check rolls the posting back.

#include "core/docs/DocumentPosting.h"

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace inventory {

struct TransferHeader {
    QString id;       // the transfer number
    QDate date;       // the sheet date
    QString source;   // 发货仓库
    QString target;   // 收货仓库
    QString handler;  // 经办人
};

class TransferPosting : public docs::DocumentPosting {
public:
    explicit TransferPosting(TransferHeader header);

    const TransferHeader& Header() const { return m_h; }

    // The refusal message of a shortage list with negative stock refused.
    static QString ShortageRefusal(const QString& listText);
    // The question asked about a shortage list with negative stock allowed and the warning on.
    static QString ShortageQuestion(const QString& listText);

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;

private:
    // Takes q of the line out of the source lots by the line's rule; nullopt when its goods
    // consume no lots.
    std::optional<LotConsumption> TakeFromLots(const docs::PostingLine& line, Currency stockBefore);

    TransferHeader m_h;
    bool m_checked = false;  // the shortage list was read again inside the transaction
    // What the lots gave to each out-going row of the posting, recorded in one statement at the end.
    std::vector<std::pair<int, LotConsumption>> m_taken;
};

} // namespace inventory
