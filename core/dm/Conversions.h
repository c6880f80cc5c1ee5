#pragma once
// Conversions the data module offers to every screen.

#include "core/db/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

// A text that is not the value it should be (a date, an amount).
class EConvertError : public std::invalid_argument {
public:
    explicit EConvertError(const QString& message)
        : std::invalid_argument(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" to a date-time, whatever the machine's settings;
// malformed text throws EConvertError.
QDateTime ChangeDateTime(const QString& text);

// Null, empty text and 0 give 0; anything else through its text, exactly.
Currency VariantToFloat(const QVariant& value);
// Null gives false; else the value as a Boolean.
bool VariantToBoolean(const QVariant& value);

// An amount in Chinese capital money words: "1200.5" -> "壹仟贰佰元伍角", "0" -> "零元整",
// "10.05" -> "壹拾元零伍分", "-3.00" -> "负叁元整". Digits after the second decimal are
// ignored. A character that is not a digit throws EConvertError.
QString DXRmb(const QString& amount);
