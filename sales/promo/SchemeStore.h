#pragma once
// The buy-and-get schemes of the counter program: whoever buys a quantity of one goods (within an
// optional validity period) gets stated quantities of gift goods. No window: the promotion window's
// scheme tab and its dialog call these; tests call them directly.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TMyADOQuery;

namespace Promo {

struct GiftLine {
    QString goodsId; // the goods picked
    QString name;
    QString unit;
    Currency price;  // retail price
    Currency quantity;
    QString remark;
};

struct Scheme {
    QString id;         // empty: a new scheme
    QString buyGoodsId; // the goods to buy
    Currency buyQuantity = Currency::FromInt(1);
    bool limited = false; // 有效日期: the dates count only when set
    QDate from, to;
    bool enabled = true;
    QString remark;
    QList<GiftLine> gifts;
};

// A number in its shortest decimal form: 2, 1.5, 0.125.
QString ShortNumber(Currency value);
// "买" + the quantity to buy + "送" + the total gift quantity ("买2送1.5").
QString GiftText(const Scheme& s);
// The refusal of a gift line's quantity: 0 or below ("请输入正确的赠送数量！"); none when it is taken.
std::optional<QString> GiftQuantityRefusal(Currency quantity);
// The refusal of a scheme in the dialog's words (none when it may be saved); a gift line's
// quantity as GiftQuantityRefusal refuses it.
std::optional<QString> CheckScheme(const Scheme& s);

// One transaction: the scheme row (a new one gets the id "yyyyMMddhhmmss" of now, so two schemes
// added in one second collide on the key and the second fails) and its gift lines, an edit
// replacing all of them. Returns the scheme's id. Refuses (EDatabaseError) what CheckScheme refuses.
QString SaveScheme(const Scheme& s, const QDateTime& now = QDateTime::currentDateTime());
// The scheme and its gift lines, in one transaction.
void DeleteScheme(const QString& id);
void SetSchemeEnabled(const QString& id, bool enabled);

// The scheme list: schemes with their goods; search on the goods' id, name, short code or barcode;
// disabled ones only with showDisabled; with both days given, only the schemes last saved (rq) on the
// days from..to.
void PrepareSchemeList(TMyADOQuery& q, const QString& search, bool showDisabled, const QDate& from = {},
                       const QDate& to = {});
// The gift lines of a scheme with their goods.
void PrepareGiftLines(TMyADOQuery& q, const QString& schemeId);
// The goods in use for the dialog's pick list; search on id, name, short code or barcode (blank: all).
void PreparePickList(TMyADOQuery& q, const QString& search);

} // namespace Promo
