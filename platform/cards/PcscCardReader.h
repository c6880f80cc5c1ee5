#pragma once
// The card reader on PC/SC (pcsclite). "Reader n" is the n-th reader the PC/SC service lists.
//
// The reader talks to the card through the pseudo-APDUs (class FF) that PC/SC readers answer
// themselves; every command it sends is one entry of PcscCommands() below:
//   - M1 cards: the storage-card commands every PC/SC reader answers: get the serial number, load
//     a key into the reader, general authenticate with key A, read binary.
//   - 4442 cards: the memory-card commands of readers that have them (the ACS ACR38/ACR39 family):
//     select the card type, read the presentation error counter, present the security code, read
//     the main memory.
//   - the beep: the buzzer command of readers that have one (ACS); others refuse it, which is ignored.
// With no PC/SC service running or no such reader, Open() fails at once.

#include "platform/cards/CardReader.h"

#include <QList>
#include <QStringList>

namespace cards {

// One command of the table: its name and its fixed leading bytes (the variable bytes follow).
struct PcscCommand {
    const char* name;
    QByteArray bytes;
};
const QList<PcscCommand>& PcscCommands();
// The command of that name with `tail` appended.
QByteArray PcscApdu(const char* name, const QByteArray& tail = {});
// The first block of a MIFARE Classic sector (1K and 4K layouts).
int M1FirstBlock(int sector);

class PcscCardReader : public CardReader {
public:
    PcscCardReader();
    ~PcscCardReader() override;

    bool Open(int readerIndex) override;
    void Close() override;
    bool Present4442() override;
    int TriesLeft4442() override;
    bool Verify4442(const QByteArray& code) override;
    bool Read4442(int offset, int length, QByteArray* data) override;
    void LoadKeyM1(int sector, const QByteArray& key) override;
    bool PresentM1(QByteArray* serial) override;
    bool AuthenticateM1(int sector) override;
    bool ReadM1(int block, QByteArray* data) override;
    void HaltM1() override;
    void Beep() override;

    // The names of the readers the service lists; empty without a service.
    static QStringList ReaderNames();

private:
    struct State;
    bool connect();
    void disconnect(bool reset);
    // Sends an APDU; the response without its status word, and the status word.
    bool transmit(const QByteArray& apdu, QByteArray* response, quint16* status);
    std::unique_ptr<State> d;
};

} // namespace cards
