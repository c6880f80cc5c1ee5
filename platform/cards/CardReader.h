#pragma once
// Member card readers. The program reads a card number from two kinds of card: contact memory cards
// of type 4442 (SLE4442: 256 bytes of main memory behind a 3-byte programmable security code with an
// error counter of three tries) and contactless M1 cards (MIFARE Classic: sectors of blocks of 16
// bytes behind 6-byte sector keys). It only reads; it never writes to a card.
//
// CardReader has one call for each step the read sequences take (core/cards/CardRead.h). The
// program's reader is PC/SC (PcscCardReader); tests install a SimulatedCardReader whose cards they
// script. A reader object lives as long as the program: Open() closes what the previous Open()
// opened, so the reader of the last read stays open until the next one.

#include <QByteArray>
#include <QString>
#include <memory>

namespace cards {

class CardReader {
public:
    virtual ~CardReader() = default;

    // Opens the n-th reader the card service lists (0-based), after closing what the previous Open
    // opened. False at once when there is no card service, no reader or no n-th reader.
    virtual bool Open(int readerIndex) = 0;
    virtual void Close() = 0;

    // --- contact memory cards (4442) ---
    // True when a 4442 card sits in the reader.
    virtual bool Present4442() = 0;
    // The presentations of the security code the card still allows (0..3, from its error counter);
    // -1 when the reader cannot tell.
    virtual int TriesLeft4442() = 0;
    // Presents the 3-byte security code; true when the card accepted it. A wrong code uses up one try.
    virtual bool Verify4442(const QByteArray& code) = 0;
    // `length` bytes of main memory from `offset`; false when the read failed.
    virtual bool Read4442(int offset, int length, QByteArray* data) = 0;

    // --- contactless cards (M1) ---
    // Remembers key A of the sector for the next authentication.
    virtual void LoadKeyM1(int sector, const QByteArray& key) = 0;
    // True when a card is in the field; `serial` gets its serial number (UID).
    virtual bool PresentM1(QByteArray* serial) = 0;
    // Authenticates the sector with the loaded key A; true when the card accepted it.
    virtual bool AuthenticateM1(int sector) = 0;
    // The 16 bytes of a block (absolute block number) of an authenticated sector.
    virtual bool ReadM1(int block, QByteArray* data) = 0;
    // Halts the card and resets the field; the next call starts from a fresh selection.
    virtual void HaltM1() = 0;

    // A short beep where the reader has a buzzer; nothing otherwise.
    virtual void Beep() = 0;
};

// The program's reader (PC/SC until another is installed).
CardReader& CurrentReader();
// Installs the reader the program uses from now on (tests: a simulated one) and hands back the
// previous one; null puts a PC/SC reader back.
std::unique_ptr<CardReader> SetCurrentReader(std::unique_ptr<CardReader> reader);

} // namespace cards
