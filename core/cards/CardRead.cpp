/*
 * Gets a member's card number out of the card in the reader. ReadCardNo picks the sequence by the
 * settings' card kind; each sequence chains its steps with &&, so the first one that fails has
 * told the operator and stops the rest. The password must be accepted before the data is read, and
 * the caller's cardNo is written only on success. Once the M1 sequence has looked for a card, each
 * way out halts it.
 */
#include "core/cards/CardRead.h"

#include "platform/Gbk.h"
#include "platform/Notice.h"
#include "platform/cards/CardReader.h"

namespace cards {

namespace {

const QString kOpenFailed = QStringLiteral("打开读卡器失败！");
const QString kWrongPassword = QStringLiteral("卡片密码错误！");

void tell(const QString& text)
{
    Notice::Info(text, QStringLiteral("系统信息"));
}

// The password as bytes: `digits` hex digits exactly, else empty.
QByteArray passwordBytes(const QString& password, int digits)
{
    static const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    // Length and digits are tested first because QByteArray::fromHex skips characters that are not
    // hex and would give a shorter code. With 6 digits, "FFFFFF" becomes the three bytes FF FF FF.
    if (password.size() != digits) return {};
    for (const QChar c : password)
        if (!hexDigits.contains(c)) return {};
    return QByteArray::fromHex(password.toLatin1());
}

QString passwordOf(const CardSettings& s, const char* initial)
{
    // A password of blanks only counts as none, and the factory code is used instead.
    return s.password.trimmed().isEmpty() ? QString::fromLatin1(initial) : s.password.trimmed();
}

bool OpenIC4442Reader(CardReader& reader, const CardSettings& s)
{
    if (reader.Open(s.port)) return true;
    tell(kOpenFailed);
    return false;
}

bool CheckIC4442Card(CardReader& reader)
{
    if (reader.Present4442()) return true;
    tell(QStringLiteral("没找到卡片，请插入4442卡！"));
    return false;
}

// A wrong code costs the card one of its three tries and the last one locks it for good: the code
// is presented only while more than one try is left.
bool VerifyIC4442Password(CardReader& reader, const CardSettings& s)
{
    // A stored password that could not be deciphered gives an empty code, not the factory code,
    // which would waste a try on a card that has its own password.
    const QByteArray code = s.passwordLost ? QByteArray() : passwordBytes(passwordOf(s, kInitial4442Password), 6);
    // The order matters: Verify4442 comes last, so an unusable password or a card down to its last
    // try ends here without a code being presented. The operator sees the same text in all three
    // cases.
    if (code.isEmpty() || reader.TriesLeft4442() <= 1 || !reader.Verify4442(code)) {
        tell(kWrongPassword);
        return false;
    }
    return true;
}

bool OpenM1Reader(CardReader& reader, const CardSettings& s)
{
    if (reader.Open(s.port)) return true;
    tell(kOpenFailed);
    return false;
}

bool AuthenticateM1Card(CardReader& reader, const CardSettings& s)
{
    const QByteArray key = s.passwordLost ? QByteArray() : passwordBytes(passwordOf(s, kInitialM1Key), 12);
    // An empty key is not reported yet: the card is looked for first, so a missing card is named
    // before a wrong password.
    if (!key.isEmpty()) reader.LoadKeyM1(s.sector, key);
    if (!reader.PresentM1(nullptr)) {
        tell(QStringLiteral("没有发现IC卡或读卡器关闭！"));
        reader.HaltM1();
        return false;
    }
    if (key.isEmpty() || !reader.AuthenticateM1(s.sector)) {
        reader.HaltM1();
        tell(kWrongPassword);
        return false;
    }
    return true;
}

bool isBlankOrControl(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

QString CardNumberText(const QByteArray& bytes, char stop)
{
    // Without a stop byte the whole block counts. For example, 20 31 32 33 00 39 with stop 00 is
    // cut to 20 31 32 33 and trimmed to "123".
    const qsizetype end = bytes.indexOf(stop);
    const QByteArray used = end < 0 ? bytes : bytes.left(end);
    QString text;
    // Bytes that are not valid GBK are still shown, one character per byte, rather than dropped.
    if (!Gbk::Decode(used, &text)) text = QString::fromLatin1(used);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlankOrControl(text[first]))
        ++first;
    while (last > first && isBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

bool ReadIC4442CardNo(CardReader& reader, const CardSettings& s, QString* cardNo)
{
    if (!OpenIC4442Reader(reader, s) || !CheckIC4442Card(reader) || !VerifyIC4442Password(reader, s)) return false;
    QByteArray data;
    if (!reader.Read4442(32, 20, &data)) {
        tell(QStringLiteral("读IC卡数据失败！"));
        return false;
    }
    *cardNo = CardNumberText(data, '\0');
    reader.Beep();
    return true;
}

bool ReadM1CardNo(CardReader& reader, const CardSettings& s, QString* cardNo)
{
    if (!OpenM1Reader(reader, s) || !AuthenticateM1Card(reader, s)) return false;
    QByteArray data;
    if (!reader.ReadM1(s.block, &data)) {
        tell(QStringLiteral("读IC卡失败！"));
        reader.HaltM1();
        return false;
    }
    reader.HaltM1();
    reader.Beep();
    *cardNo = CardNumberText(data.left(16), char(0xFF));
    return true;
}

bool ReadCardNo(const CardSettings& settings, QString* cardNo)
{
    // Switched off is not an error, so nothing is told to the operator.
    if (!settings.enabled) return false;
    if (settings.kind == CardM1) return ReadM1CardNo(CurrentReader(), settings, cardNo);
    if (settings.kind == Card4442) return ReadIC4442CardNo(CurrentReader(), settings, cardNo);
    return false;
}

bool ReadCardNo(QString* cardNo)
{
    return ReadCardNo(ReadCardSettings(), cardNo);
}

} // namespace cards
