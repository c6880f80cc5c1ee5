#pragma once
// A document saved once, however often its sheet is saved.
//
// A document with a number of its own before it is saved (a sale, a receipt, a transfer, ...) is
// refused a second posting by that number (DocumentPosting). A sheet whose document gets no number
// before it is saved (a payment, a member's top-up) carries an identity of its own from the moment
// its window shows it (NewSheetIdentity). Its save claims that identity in its own transaction,
// naming what it books (`booked`, "单据 SK..."): when the answer of the commit was lost and the
// operator saves the same sheet again, the claim finds the first save and refuses the second with a
// message naming what the first booked. An empty identity claims nothing.

#include <QString>
#include <optional>

namespace docs {

QString NewSheetIdentity();
// Inside the save's transaction: nullopt when the claim holds, else the refusal (the caller rolls
// back).
std::optional<QString> ClaimSheet(const QString& sheet, const QString& booked);
// The refusal of a second save of what booked `booked` already.
QString SavedAlreadyMessage(const QString& booked);

} // namespace docs
