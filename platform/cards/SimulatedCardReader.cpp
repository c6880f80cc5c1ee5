/*
 * Plays card and reader in memory, so the read sequences can run without hardware. Each step is
 * first written to the call list and then judged against the public settings and the scripted
 * card, so refused steps are recorded too. Contactless reads need the real order: Open, load a
 * key, authenticate the same sector, then read a block of it.
 */
#include "platform/cards/SimulatedCardReader.h"


namespace cards {

namespace {

QString hexText(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex().toUpper());
}

// The reverse of M1FirstBlock: block 127 gives 31, block 128 gives 32 and block 144 gives 33.
int sectorOf(int block)
{
    return block < 128 ? block / 4 : 32 + (block - 128) / 16;
}

} // namespace

SimulatedCard SimulatedCard::Contact(const QByteArray& numberAt32, const QByteArray& code)
{
    SimulatedCard c;
    // At most 224 bytes fit from offset 32 to the end, and as many are replaced as are put in, so
    // the memory stays at 256 bytes.
    c.memory.replace(32, qMin<qsizetype>(numberAt32.size(), 224), numberAt32.left(224));
    c.code = code;
    return c;
}

SimulatedCard SimulatedCard::Contactless(int block, const QByteArray& data16, int sector, const QByteArray& key)
{
    SimulatedCard c;
    c.is4442 = false;
    // Shorter data is padded with zeros and longer data is cut, because a block read must give
    // exactly 16 bytes.
    c.blocks[block] = data16.leftJustified(16, '\0', true);
    c.keys[sector] = key;
    return c;
}

bool SimulatedCardReader::Open(int readerIndex)
{
    Close();
    calls << QStringLiteral("Open %1").arg(readerIndex);
    m_open = service && readerIndex >= 0 && readerIndex < readers;
    return m_open;
}

void SimulatedCardReader::Close()
{
    // Logged only when a reader was open, so the first Open leaves no "Close" in the list, while
    // reopening logs "Close" before "Open".
    if (m_open) calls << QStringLiteral("Close");
    m_open = false;
    m_key.clear();
    m_keySector = m_authSector = -1;
}

bool SimulatedCardReader::Present4442()
{
    calls << QStringLiteral("Present4442");
    return m_open && card && card->is4442;
}

int SimulatedCardReader::TriesLeft4442()
{
    calls << QStringLiteral("TriesLeft4442");
    if (!m_open || !card || counterUnknown) return -1;
    return card->triesLeft;
}

bool SimulatedCardReader::Verify4442(const QByteArray& code)
{
    calls << QStringLiteral("Verify4442 %1").arg(hexText(code));
    if (!m_open || !card || !card->is4442 || card->triesLeft <= 0) return false;
    if (code == card->code) {
        // The right code restores all three tries, but once the count has reached 0 the check
        // above refuses even the right code.
        card->triesLeft = 3;
        return true;
    }
    --card->triesLeft;
    return false;
}

bool SimulatedCardReader::Read4442(int offset, int length, QByteArray* data)
{
    calls << QStringLiteral("Read4442 %1 %2").arg(offset).arg(length);
    if (!m_open || !card || !card->is4442 || readFails || offset < 0 || length <= 0 || offset + length > 256)
        return false;
    *data = card->memory.mid(offset, length);
    return true;
}

void SimulatedCardReader::LoadKeyM1(int sector, const QByteArray& key)
{
    calls << QStringLiteral("LoadKeyM1 %1 %2").arg(sector).arg(hexText(key));
    m_key = key;
    m_keySector = sector;
}

bool SimulatedCardReader::PresentM1(QByteArray* serial)
{
    calls << QStringLiteral("PresentM1");
    if (!m_open || !card || card->is4442) return false;
    if (serial) *serial = card->serial;
    return true;
}

bool SimulatedCardReader::AuthenticateM1(int sector)
{
    calls << QStringLiteral("AuthenticateM1 %1").arg(sector);
    // Cleared first, so a failed attempt also ends the access gained by an earlier one.
    m_authSector = -1;
    // The key must have been loaded under this very sector number; this is stricter than
    // PcscCardReader, which ignores the sector when loading.
    if (!m_open || !card || card->is4442 || sector != m_keySector) return false;
    const QByteArray key = card->keys.value(sector, QByteArray::fromHex("FFFFFFFFFFFF"));
    if (m_key != key) return false;
    m_authSector = sector;
    return true;
}

bool SimulatedCardReader::ReadM1(int block, QByteArray* data)
{
    calls << QStringLiteral("ReadM1 %1").arg(block);
    if (!m_open || !card || card->is4442 || readFails || block < 0 || block > 255) return false;
    if (m_authSector < 0 || sectorOf(block) != m_authSector) return false;
    *data = card->blocks.value(block, QByteArray(16, '\0'));
    return true;
}

void SimulatedCardReader::HaltM1()
{
    calls << QStringLiteral("HaltM1");
    // The loaded key survives a halt, but blocks need a new authentication.
    m_authSector = -1;
}

void SimulatedCardReader::Beep()
{
    calls << QStringLiteral("Beep");
}

// A prefix can cover several kinds of call: "Read" counts memory and block reads alike, "ReadM1 4"
// also matches block 40.
int SimulatedCardReader::Count(const QString& prefix) const
{
    int n = 0;
    for (const QString& c : calls)
        if (c.startsWith(prefix)) ++n;
    return n;
}

} // namespace cards
