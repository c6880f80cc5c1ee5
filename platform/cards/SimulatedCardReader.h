#pragma once
// A card reader without hardware, for tests: the test says how many readers the service lists and
// which card lies on them, and reads back every call the program made. Its cards behave as real
// ones do where it matters: a wrong 4442 code uses up a try and a card without tries accepts no
// code; an M1 block reads only after its sector was authenticated with the sector's key A.

#include "platform/cards/CardReader.h"

#include <QMap>
#include <QStringList>
#include <optional>

namespace cards {

struct SimulatedCard {
    // 4442: 256 bytes of main memory, the security code, the tries left (error counter).
    QByteArray memory = QByteArray(256, '\0');
    QByteArray code = QByteArray::fromHex("FFFFFF");
    int triesLeft = 3;
    bool is4442 = true;
    // M1: serial number, key A of each sector (absent: FFFFFFFFFFFF), the blocks (absent: zeros).
    QByteArray serial = QByteArray::fromHex("A1B2C3D4");
    QMap<int, QByteArray> keys;
    QMap<int, QByteArray> blocks;

    static SimulatedCard Contact(const QByteArray& numberAt32, const QByteArray& code = QByteArray::fromHex("FFFFFF"));
    static SimulatedCard Contactless(int block, const QByteArray& data16, int sector = 0,
                                     const QByteArray& key = QByteArray::fromHex("FFFFFFFFFFFF"));
};

class SimulatedCardReader : public CardReader {
public:
    bool service = true;             // false: no card service at all
    int readers = 1;                 // readers the service lists
    std::optional<SimulatedCard> card; // the card on the reader(s)
    bool readFails = false;          // the card's reads fail (4442 main memory, M1 block)
    bool counterUnknown = false;     // the reader cannot read the 4442 error counter
    QStringList calls;               // every call, in order ("Open 0", "Verify4442 FFFFFF", ...)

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

    bool IsOpen() const { return m_open; }
    // The calls whose text starts with `prefix`.
    int Count(const QString& prefix) const;

private:
    bool m_open = false;
    QByteArray m_key;
    int m_keySector = -1;
    int m_authSector = -1;
};

} // namespace cards
