/*
 * Turns a top-up into printer bytes and sends them to the receipt printer. PrintTopUpSlip reads
 * the settings afresh for each ticket, takes the time from the replaceable clock, has
 * ReceiptPrinterOutput build the whole job in memory and hands it over in one call. The layout
 * counts columns in encoded bytes, so text and padding must go through the same GBK encoding.
 * Reading and writing the settings share one ini section and its key names.
 */
#include "printing/TopUpSlip.h"

#include "platform/AppHome.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/rawprint/RawPrint.h"

namespace Printing {

namespace {

// The replaceable clock, created on first use. An empty function means the system time.
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}

QString iniPath()
{
    return AppHome::FilePath(QLatin1String(AppHome::SysSetupIni));
}

const QString kTopUpSection = QLatin1String(kSlipSection);

// Collects the job as bytes. Text is encoded as it is added, while raw passes printer commands
// through untouched.
class Ticket {
public:
    // The length is explicit because commands may contain zero bytes, at which a plain C string
    // would end.
    void raw(const char* bytes, int n) { m_out.append(bytes, n); }
    void text(const QString& t) { m_out += Gbk::EncodeOrQuestionMarks(t); }
    void line(const QString& t = {})
    {
        text(t);
        m_out += '\n';
    }
    void spaces(qsizetype n)
    {
        // A title wider than the paper gives a zero or negative count, which adds no padding.
        if (n > 0) m_out += QByteArray(n, ' ');
    }
    void separator() { line(QString(32, QLatin1Char('*'))); }
    QByteArray& bytes() { return m_out; }

private:
    QByteArray m_out;
};

// Width in columns, not characters: a Chinese character takes two bytes in GBK and prints two
// columns wide, so four of them count as 8.
qsizetype gbkLength(const QString& t)
{
    return Gbk::EncodeOrQuestionMarks(t).size();
}

} // namespace

SlipSettings ReadSlipSettings()
{
    IniFile ini(iniPath());
    SlipSettings s;
    s.Print_Name = ini.ReadString(kTopUpSection, QStringLiteral("Print_Name"));
    s.bt1 = ini.ReadString(kTopUpSection, QStringLiteral("bt1"));
    s.bt2 = ini.ReadString(kTopUpSection, QStringLiteral("bt2"));
    s.jz1 = ini.ReadString(kTopUpSection, QStringLiteral("jz1"));
    s.jz2 = ini.ReadString(kTopUpSection, QStringLiteral("jz2"));
    s.kh = ini.ReadInteger(kTopUpSection, QStringLiteral("kh"), 10);
    s.qx = ini.ReadBool(kTopUpSection, QStringLiteral("qx"), false);
    s.fs = ini.ReadInteger(kTopUpSection, QStringLiteral("fs"), 1);
    // Blank entries are dropped and the rest trimmed: "a; ;b" gives a and b.
    for (const QString& d : ini.ReadString(kTopUpSection, QStringLiteral("Devices")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!d.trimmed().isEmpty()) s.Devices << d.trimmed();
    return s;
}

bool WriteSlipSettings(const SlipSettings& s, QString* error)
{
    IniFile ini(iniPath());
    IniFile::Batch batch(ini);
    bool ok = ini.WriteString(kTopUpSection, QStringLiteral("Print_Name"), s.Print_Name);
    // The write stands before "&& ok" so that it still runs after an earlier one has failed; the
    // other way round, the first failure would skip the remaining keys.
    ok = ini.WriteString(kTopUpSection, QStringLiteral("bt1"), s.bt1) && ok;
    ok = ini.WriteString(kTopUpSection, QStringLiteral("bt2"), s.bt2) && ok;
    ok = ini.WriteString(kTopUpSection, QStringLiteral("jz1"), s.jz1) && ok;
    ok = ini.WriteString(kTopUpSection, QStringLiteral("jz2"), s.jz2) && ok;
    ok = ini.WriteBool(kTopUpSection, QStringLiteral("qx"), s.qx) && ok;
    ok = ini.WriteInteger(kTopUpSection, QStringLiteral("kh"), s.kh) && ok;
    ok = ini.WriteInteger(kTopUpSection, QStringLiteral("fs"), s.fs) && ok;
    ok = batch.Commit() && ok;
    if (!ok && error) *error = ini.LastError();
    return ok;
}

// Strips trailing zeros from the four-decimal text: 12.5000 becomes 12.5, and 100.0000 becomes
// "100." and then 100. The decimal point stops the loop, which protects the zeros of whole
// numbers.
QString SlipAmount(Currency amount)
{
    QString t = amount.ToString(4);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    // A bare minus zero is shown as plain 0.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// Builds the job without touching the printer or the settings file, so the same input gives the
// same bytes. With fs at 0 or below no ticket is added.
QByteArray ReceiptPrinterOutput(const TPrint_Hycz& slip, const SlipSettings& s, const QDateTime& printTime)
{
    Ticket t;
    // Drawer kick on pin 2: 60 x 2 ms on, 255 x 2 ms off.
    if (s.qx) t.raw("\x1B\x70\x00\x3C\xFF", 5);
    const QString printed = printTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (int copy = 0; copy < s.fs; ++copy) {
        if (!s.bt1.isEmpty()) {
            t.raw("\x1B\x21\x30", 3); // double height and width: 16 columns
            // Centres on 16 columns, since the characters are double width: a title of 10 bytes
            // gets 8 - 5 = 3 spaces. The spaces are doubled as well, so they must follow the size
            // command.
            t.spaces(8 - gbkLength(s.bt1) / 2);
            t.line(s.bt1);
            // Back to normal size; otherwise the rest of the ticket would print large and break
            // the 32-column layout.
            t.raw("\x1B\x21\x00", 3);
        }
        if (!s.bt2.isEmpty()) {
            t.spaces(16 - gbkLength(s.bt2) / 2);
            t.line(s.bt2);
        }
        t.separator();
        t.spaces(9);
        t.line(QStringLiteral("会员充值"));
        t.separator();
        t.line(QStringLiteral("充值时间：") + slip.TopUpTime);
        t.line(QStringLiteral("会员编号：") + slip.MemberId);
        t.line(QStringLiteral("会员名称：") + slip.MemberName);
        t.line(QStringLiteral("卡内余额：") + SlipAmount(slip.Balance));
        t.separator();
        t.line(QStringLiteral("交费金额：") + SlipAmount(slip.Paid));
        t.line(QStringLiteral("赠送金额：") + SlipAmount(slip.Bonus));
        // Added up here from paid and bonus: 100 paid with 20 bonus prints 120.
        t.line(QStringLiteral("实际存入：") + SlipAmount(slip.Paid + slip.Bonus));
        t.line(QStringLiteral("付款方式：") + slip.PayAccount);
        t.separator();
        t.line(QStringLiteral("操作员：") + slip.Operator);
        t.line(QStringLiteral("打印时间：") + printed);
        t.line(QStringLiteral("备注：") + slip.Remark);
        t.separator();
        // Unlike the titles, an empty footer line still takes up a blank line.
        t.line(s.jz1);
        t.line(s.jz2);
        for (int i = 0; i < s.kh; ++i)
            t.line();
    }
    return t.bytes();
}

// A missing printer name and a failed send both fill error and end in the same message, so the
// operator hears of either case in one place.
bool PrintTopUpSlip(const TPrint_Hycz& slip, QWidget* parent)
{
    const SlipSettings s = ReadSlipSettings();
    QString error;
    if (s.Print_Name.trimmed().isEmpty()) {
        error = QStringLiteral("没有设置小票打印机");
    } else {
        const QDateTime now = clock() ? clock()() : QDateTime::currentDateTime();
        if (rawprint::SendRaw(s.Print_Name, QStringLiteral("POS_Print"), ReceiptPrinterOutput(slip, s, now), &error))
            return true;
    }
    MsgBox::Info(QStringLiteral("小票没有打印：%1。").arg(error), QStringLiteral("系统信息"), parent);
    return false;
}

void SetSlipClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace Printing
