#pragma once
// Reading a member's card number. Each read opens the reader anew (the previous read's reader is
// closed first), tells the operator what went wrong (title "系统信息") and returns false, or gives
// the card number. The settings come from "Sys_Setup.ini" at every read (ReadCardSettings), so a
// saved change applies to the next read. Nothing is ever written to a card.

#include "core/cards/CardSettings.h"

#include <QString>

namespace cards {

class CardReader;

// Contact 4442 card: open the reader, check the card, present the password (only while the card
// has more than one try left), read 20 bytes from offset 32; the number is their text up to the
// first zero byte, trimmed.
bool ReadIC4442CardNo(CardReader& reader, const CardSettings& settings, QString* cardNo);
// Contactless M1 card: open the reader, load the sector key, find the card, authenticate the sector,
// read the block; the number is the block's bytes up to the first FF byte, trimmed.
bool ReadM1CardNo(CardReader& reader, const CardSettings& settings, QString* cardNo);

// With reading switched off: false at once, no reader opened. Otherwise the sequence of the
// settings' card kind on the program's reader.
bool ReadCardNo(const CardSettings& settings, QString* cardNo);
bool ReadCardNo(QString* cardNo); // with the settings of the file

// The number's text from the bytes read: up to `stop` (or the end), trimmed of blanks and control
// characters at both ends.
QString CardNumberText(const QByteArray& bytes, char stop);

} // namespace cards
