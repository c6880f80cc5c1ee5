/*
 * Turns each card step into one pseudo-APDU and sends it through pcsclite. Open only obtains a
 * service context and a reader name; the card connection is made by transmit at the first command,
 * and made anew after a halt or a removed card. The step methods take their leading bytes from the
 * command table, and those that report success compare the status word with the expected one. All
 * of them share State, so Open must have succeeded before a command can reach a card. The reader
 * the program uses is held in one static pointer at the end.
 */
#include "platform/cards/PcscCardReader.h"

#include "platform/ErrorClass.h"
#include "platform/Reasons.h"

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

namespace cards {

namespace {

// Each value keeps only its low eight bits, so 256 becomes 0x00; Read4442 depends on this for a
// full read.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// SW1 SW2 of a command that went through.
constexpr quint16 kOk = 0x9000;
// Answer of "present the security code" when the card accepted it: 90, then the error counter
// with all three tries back.
constexpr quint16 kCodeAccepted = 0x9007;
// The card type byte of "select card type" for SLE4432/4442/5532/5542.
constexpr char kCardType4442 = 0x06;

// Looks at the low three bits alone, one for each try: 0x07 gives 3, 0x03 gives 2, 0x00 gives 0.
// Higher bits are ignored, which keeps the result within 0..3.
int bitsSet(quint8 v)
{
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (v & (1 << i)) ++n;
    return n;
}

} // namespace

const QList<PcscCommand>& PcscCommands()
{
    static const QList<PcscCommand> table{
        // storage cards (M1), answered by every PC/SC reader
        {"GetUid", hex("FFCA000000")},           // -> serial number
        {"LoadKey", hex("FF82000006")},          // + 6 key bytes: volatile card key, key number 0
        {"Authenticate", hex("FF860000050100")}, // + block, 60 (key A), 00 (key number)
        {"ReadBinary", hex("FFB000")},           // + block, 10: 16 bytes
        // memory cards (ACS ACR38/ACR39 command set)
        {"SelectCardType", hex("FFA4000001")},   // + card type 06 (SLE4432/4442)
        {"ReadErrorCounter", hex("FFB1000004")}, // -> error counter, 3 more bytes
        {"PresentCode", hex("FF20000003")},      // + 3 code bytes -> SW 90 <error counter>
        {"ReadMemory", hex("FFB000")},           // + offset, length
        // buzzer (ACS readers): 100 ms once
        {"Beep", hex("FF00400004")},             // + 01 00 01 01
    };
    return table;
}

// The tail must hold as many bytes as the entry's fixed part announces. An unknown name gives an
// empty array, which transmit refuses before it connects.
QByteArray PcscApdu(const char* name, const QByteArray& tail)
{
    for (const PcscCommand& c : PcscCommands())
        if (qstrcmp(c.name, name) == 0) return c.bytes + tail;
    return {};
}

// Sectors 0 to 31 have 4 blocks, the later ones 16: sector 31 starts at block 124, sector 32 at
// 128 and sector 39 at 240.
int M1FirstBlock(int sector)
{
    return sector < 32 ? sector * 4 : 128 + (sector - 32) * 16;
}

// The context is valid only while hasContext is set, the card handle only while connected is set.
// The flags decide what gets released, not the handle values.
struct PcscCardReader::State {
    SCARDCONTEXT context = 0;
    bool hasContext = false;
    QByteArray reader;
    SCARDHANDLE card = 0;
    bool connected = false;
    DWORD protocol = 0;
    bool selected4442 = false;
};

PcscCardReader::PcscCardReader() : d(std::make_unique<State>()) {}

PcscCardReader::~PcscCardReader()
{
    Close();
}

namespace {

// Asks twice: the first call yields the size needed, the second fills a buffer of that size. A
// failure of either gives an empty list.
QList<QByteArray> listReaders(SCARDCONTEXT context)
{
    DWORD size = 0;
    if (SCardListReaders(context, nullptr, nullptr, &size) != SCARD_S_SUCCESS || size == 0) return {};
    QByteArray buffer(qsizetype(size), '\0');
    if (SCardListReaders(context, nullptr, buffer.data(), &size) != SCARD_S_SUCCESS) return {};
    QList<QByteArray> names;
    // The names come as one block separated by NULs with an extra NUL at the end. "A\0B\0\0" also
    // splits into empty pieces, which must be dropped so that a reader index counts real names
    // only.
    for (const QByteArray& name : buffer.left(qsizetype(size)).split('\0'))
        if (!name.isEmpty()) names << name;
    return names;
}

} // namespace

// Uses a short-lived context of its own, so a reader that is already open is not disturbed.
QStringList PcscCardReader::ReaderNames()
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return {};
    QStringList names;
    for (const QByteArray& n : listReaders(context))
        names << QString::fromUtf8(n);
    SCardReleaseContext(context);
    return names;
}

// Success means that the n-th name exists; whether a card lies on the reader shows only when a
// command connects.
bool PcscCardReader::Open(int readerIndex)
{
    Close();
    if (readerIndex < 0) return false;
    if (const LONG rc = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &d->context); rc != SCARD_S_SUCCESS) {
        // The operator is told the card could not be read; why goes to the debug log.
        ErrorClass::LogRaw(QStringLiteral("读卡器：") + Reasons::Card(rc));
        return false;
    }
    d->hasContext = true;
    const QList<QByteArray> names = listReaders(d->context);
    if (readerIndex >= names.size()) {
        // Releases the context established above, so a failed Open holds nothing.
        Close();
        return false;
    }
    d->reader = names[readerIndex];
    return true;
}

void PcscCardReader::Close()
{
    // The card handle was obtained through the context, so it is given up before the context is
    // released.
    disconnect(false);
    if (d->hasContext) SCardReleaseContext(d->context);
    d->hasContext = false;
    d->context = 0;
    d->reader.clear();
}

// Does nothing when already connected, which lets transmit call it before each command.
bool PcscCardReader::connect()
{
    if (d->connected) return true;
    if (!d->hasContext) return false;
    LONG rc = SCardConnect(d->context, d->reader.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                           &d->card, &d->protocol);
    if (rc != SCARD_S_SUCCESS) {
        // Memory cards answer no protocol on some readers: talk to the reader directly.
        rc = SCardConnect(d->context, d->reader.constData(), SCARD_SHARE_DIRECT, 0, &d->card, &d->protocol);
        if (rc != SCARD_S_SUCCESS) {
            ErrorClass::LogRaw(QStringLiteral("读卡器：") + Reasons::Card(rc));
            return false;
        }
        // A direct connection negotiates no protocol; T0 is entered here so that transmit has a
        // defined choice of protocol header.
        d->protocol = SCARD_PROTOCOL_T0;
    }
    d->connected = true;
    d->selected4442 = false;
    return true;
}

void PcscCardReader::disconnect(bool reset)
{
    if (d->connected) SCardDisconnect(d->card, reset ? SCARD_RESET_CARD : SCARD_LEAVE_CARD);
    d->connected = false;
    d->selected4442 = false;
}

bool PcscCardReader::transmit(const QByteArray& apdu, QByteArray* response, quint16* status)
{
    if (apdu.isEmpty() || !connect()) return false;
    const SCARD_IO_REQUEST* pci = d->protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    // Large enough for the longest answer asked for: 256 data bytes plus the 2 status bytes make
    // 258.
    unsigned char buffer[260];
    DWORD length = sizeof buffer;
    const LONG rc = SCardTransmit(d->card, pci, reinterpret_cast<const unsigned char*>(apdu.constData()),
                                  DWORD(apdu.size()), nullptr, buffer, &length);
    if (rc != SCARD_S_SUCCESS || length < 2) {
        // A card taken out or swapped: the next command connects again.
        if (rc == SCARD_W_REMOVED_CARD || rc == SCARD_W_RESET_CARD || rc == SCARD_E_NO_SMARTCARD) disconnect(false);
        return false;
    }
    // The last two bytes are the status word, high byte first: 90 07 becomes 0x9007. Both outputs
    // may be null when the caller does not need them.
    if (status) *status = quint16(buffer[length - 2] << 8 | buffer[length - 1]);
    if (response) *response = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(length - 2));
    return true;
}

bool PcscCardReader::Present4442()
{
    quint16 sw = 0;
    d->selected4442 = transmit(PcscApdu("SelectCardType", QByteArray(1, kCardType4442)), nullptr, &sw) && sw == kOk;
    return d->selected4442;
}

int PcscCardReader::TriesLeft4442()
{
    QByteArray r;
    quint16 sw = 0;
    if (!transmit(PcscApdu("ReadErrorCounter"), &r, &sw) || sw != kOk || r.isEmpty()) return -1;
    return bitsSet(quint8(r[0]));
}

bool PcscCardReader::Verify4442(const QByteArray& code)
{
    // The command announces exactly three code bytes, so another length is refused before anything
    // is sent and costs no try.
    if (code.size() != 3) return false;
    quint16 sw = 0;
    return transmit(PcscApdu("PresentCode", code), nullptr, &sw) && sw == kCodeAccepted;
}

bool PcscCardReader::Read4442(int offset, int length, QByteArray* data)
{
    if (offset < 0 || length <= 0 || offset + length > 256) return false;
    QByteArray r;
    quint16 sw = 0;
    // A length of 256 goes out as 0x00, which a short APDU reads as 256. The size check below then
    // rejects an answer of any other length.
    const QByteArray tail = bytesOf({offset, length});
    if (!transmit(PcscApdu("ReadMemory", tail), &r, &sw) || sw != kOk || r.size() != length) return false;
    *data = r;
    return true;
}

void PcscCardReader::LoadKeyM1(int sector, const QByteArray& key)
{
    Q_UNUSED(sector); // the reader keeps one volatile key; the sector comes with the authentication
    // The fixed part of the command announces six key bytes, so a key of another length is not
    // sent.
    if (key.size() != 6) return;
    transmit(PcscApdu("LoadKey", key), nullptr, nullptr);
}

bool PcscCardReader::PresentM1(QByteArray* serial)
{
    QByteArray r;
    quint16 sw = 0;
    if (!transmit(PcscApdu("GetUid"), &r, &sw) || sw != kOk || r.isEmpty()) return false;
    if (serial) *serial = r;
    return true;
}

bool PcscCardReader::AuthenticateM1(int sector)
{
    if (sector < 0 || sector > 39) return false;
    // The command names a block, not a sector, so the sector's first block stands for it: sector
    // 33 sends block 144.
    const QByteArray tail = bytesOf({M1FirstBlock(sector), 0x60, 0x00});
    quint16 sw = 0;
    return transmit(PcscApdu("Authenticate", tail), nullptr, &sw) && sw == kOk;
}

bool PcscCardReader::ReadM1(int block, QByteArray* data)
{
    if (block < 0 || block > 255) return false;
    QByteArray r;
    quint16 sw = 0;
    if (!transmit(PcscApdu("ReadBinary", bytesOf({block, 0x10})), &r, &sw) || sw != kOk || r.size() != 16)
        return false;
    *data = r;
    return true;
}

// Drops the connection with a card reset; the next transmit connects again by itself.
void PcscCardReader::HaltM1()
{
    disconnect(true);
}

void PcscCardReader::Beep()
{
    transmit(PcscApdu("Beep", hex("01000101")), nullptr, nullptr);
}

namespace {

std::unique_ptr<CardReader>& current()
{
    static std::unique_ptr<CardReader> reader;
    return reader;
}

} // namespace

// Creates the PC/SC reader on first use, and again after a null was installed. The reference stays
// owned by the static pointer, so do not keep it across SetCurrentReader.
CardReader& CurrentReader()
{
    if (!current()) current() = std::make_unique<PcscCardReader>();
    return *current();
}

// The caller becomes the owner of the previous reader. It gets null when none was installed and
// CurrentReader had not yet created one.
std::unique_ptr<CardReader> SetCurrentReader(std::unique_ptr<CardReader> reader)
{
    std::unique_ptr<CardReader> previous = std::move(current());
    current() = std::move(reader);
    return previous;
}

} // namespace cards
