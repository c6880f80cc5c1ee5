/*
 * Logic behind the SMS windows: gateway login and password, stored settings and templates, and
 * bulk sending with its number lists and records. Login opens the gateway session that balance,
 * password change, content check and sending depend on. Settings live in the table SMS_SYS and
 * partly in program-wide globals, and the writers here update the table first and the global
 * afterwards, so a failed statement leaves the global unchanged. Most functions return a result
 * struct with a message, and some also say which field needs attention. The Open... functions
 * instead fill a query owned by the caller.
 */
#include "core/sms/SmsCenter.h"
#include "platform/Reasons.h"

#include "core/auth/Rights.h"
#include "core/dm/Globals.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetReaders.h"
#include "platform/sms/SmsGateway.h"

#include <QFile>
#include <QStringDecoder>

namespace SmsCenter {

namespace {

// The sink is a local static, so it exists from the first call on, whatever the order in which
// other static objects are set up.
StatusSink& Sink()
{
    static StatusSink sink;
    return sink;
}

// An empty path means Sys_Setup.ini in the program's home; another path can be passed to work on a
// different file.
QString IniPath(const QString& path)
{
    return path.isEmpty() ? AppHome::FilePath(QStringLiteral("Sys_Setup.ini")) : path;
}

// The stored gateway password in the clear; empty when none is stored or it cannot be recovered.
QString StoredPassword()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select SMS_Pass from SMS_SYS"));
    q.Open();
    if (q.IsEmpty()) return {};
    const QString stored = q.FieldByName("SMS_Pass").AsString();
    bool ok = true;
    const QString plain = ProtectedSecret::Unprotect(stored, &ok);
    return ok ? plain : QString();
}

// Pairs a template's column in SMS_SYS with the global that mirrors it, so that SaveTemplate
// cannot update one and miss the other.
struct TemplateColumn {
    const char* column;
    QString* copy;
};

TemplateColumn ColumnOf(Template which)
{
    switch (which) {
    case Template::Birthday:
        return {"hysr_nr", &SmsBirthdayText};
    case Template::TopUp:
        return {"hyjf_nr", &SmsTopUpText};
    case Template::MemberSpend:
        return {"hyxf_nr", &SmsMemberSpendText};
    case Template::CustomerSpend:
        break;
    }
    // CustomerSpend leaves the switch and ends here, which gives the function a return value on
    // every path without a default case.
    return {"khxf_nr", &SmsCustomerSpendText};
}

} // namespace

void SetStatusSink(StatusSink sink)
{
    Sink() = std::move(sink);
}

void ShowStatus(const QString& text)
{
    // Without a sink the text is dropped, so status messages may be sent before any window has
    // registered.
    if (Sink()) Sink()(text);
}

QString ServerList(int netIndex, const QString& sysSetupIni)
{
    const IniFile ini(IniPath(sysSetupIni));
    QString list;
    // List1 is read only for index 1. If it is blank, List0 is tried, and after that the built-in
    // default, so the result is empty only if that default is.
    if (netIndex == 1) list = ini.ReadString(QStringLiteral("SMS"), QStringLiteral("List1")).trimmed();
    if (list.isEmpty()) list = ini.ReadString(QStringLiteral("SMS"), QStringLiteral("List0")).trimmed();
    return list.isEmpty() ? kDefaultServerList : list;
}

Settings ReadSettings()
{
    Settings s;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from SMS_SYS"));
    q.Open();
    // Without a settings row the caller gets the struct's initial values.
    if (q.IsEmpty()) return s;
    s.account = q.FieldByName("SMS_Name").AsString();
    s.net = q.FieldByName("net").AsInteger();
    s.autoLogin = q.FieldByName("Auto_dl").AsBoolean();
    s.birthdayOn = q.FieldByName("hysr").AsBoolean();
    s.topUpOn = q.FieldByName("hyjf").AsBoolean();
    s.memberSpendOn = q.FieldByName("hyxf").AsBoolean();
    s.customerSpendOn = q.FieldByName("khxf").AsBoolean();
    s.birthdayText = q.FieldByName("hysr_nr").AsString();
    s.topUpText = q.FieldByName("hyjf_nr").AsString();
    s.memberSpendText = q.FieldByName("hyxf_nr").AsString();
    s.customerSpendText = q.FieldByName("khxf_nr").AsString();
    // Only the fact that a password is stored leaves this function, not the password. The flag
    // does not tell whether the stored value can still be decrypted.
    s.passwordStored = !q.FieldByName("SMS_Pass").AsString().isEmpty();
    return s;
}

// Checks the input, logs in at the gateway, and only then stores the account in the table, the
// globals and the ini file. Every early return leaves all three as they were, so a failed attempt
// does not replace working credentials.
LoginResult Login(const QString& account, const QString& typedPassword, int netIndex, const QString& sysSetupIni)
{
    LoginResult r;
    const QString name = account.trimmed();
    if (name.isEmpty()) {
        r.message = QStringLiteral("用户名称不能为空,请重新输入！");
        r.focus = Focus::Account;
        return r;
    }
    QString password = typedPassword.trimmed();
    // A blank password field means "use the stored one". The field is asked for again only when
    // nothing is stored or it cannot be decrypted.
    if (password.isEmpty()) password = StoredPassword();
    if (password.isEmpty()) {
        r.message = QStringLiteral("用户密码不能为空,请重新输入！");
        r.focus = Focus::Password;
        return r;
    }
    // Any index other than 1 counts as 0, so the list used and the value stored in net agree.
    const int net = netIndex == 1 ? 1 : 0;
    const QString servers = ServerList(net, sysSetupIni);
    r.code = TheSmsGateway().SkInit(servers, name, password);
    switch (r.code) {
    case sms::Ok:
        break;
    case sms::AccountNotFound:
        r.message = QStringLiteral("用户名不存在或错误，请重新输入！");
        r.focus = Focus::Account;
        return r;
    case sms::WrongPassword:
        r.message = QStringLiteral("密码错误，请重新输入！");
        r.focus = Focus::Password;
        return r;
    default:
        // No login holds: nothing is stored as if it did.
        r.message = QStringLiteral("短信用户登录失败，错误代码：%1").arg(r.code);
        return r;
    }

    // Encryption comes before the update, so that an empty result ends the login without
    // overwriting the stored password.
    const QString protectedPassword = ProtectedSecret::Protect(password);
    if (protectedPassword.isEmpty()) {
        r.message = QStringLiteral("登录成功，但密码无法加密保存，请检查程序目录的权限！");
        return r;
    }
    TMyADOQuery q;
    // There is no where clause: SMS_SYS is treated as a table with a single settings row.
    q.SQL.Add(QStringLiteral("update SMS_SYS set SMS_Name=:v0,SMS_Pass=:v1,net=:v2"));
    q.Param(QStringLiteral("v0"), name);
    q.Param(QStringLiteral("v1"), protectedPassword);
    q.Param(QStringLiteral("v2"), net);
    q.ExecSQL();
    // The globals follow the update, so an exception from it leaves them unchanged. SmsPassword
    // holds the clear text, which ChangePassword later compares with the typed old password.
    SmsUser = name;
    SmsPassword = password;
    SmsNetIndex = net;
    IniFile ini(IniPath(sysSetupIni));
    // Net receives the server list that was actually used, not the index; the index goes to the
    // table.
    ini.WriteString(QStringLiteral("SMS"), QStringLiteral("Net"), servers);
    r.ok = true;
    r.message = QStringLiteral("登录成功！");
    return r;
}

BalanceResult QueryBalance()
{
    BalanceResult r;
    int balance = 0;
    r.code = TheSmsGateway().SkQueryAccu(&balance);
    if (r.code == sms::Ok) {
        // The gateway's figure is divided by 10 as an integer, so a remainder is dropped: 1234
        // gives 123 messages, and 9 gives 0.
        r.messagesLeft = balance / 10;
        r.label = QStringLiteral("%1条").arg(r.messagesLeft);
        ShowStatus(QStringLiteral("短信用户登录成功;剩余条数:%1条").arg(r.messagesLeft));
    } else if (r.code == sms::NotLoggedIn) {
        r.message = QStringLiteral("用户未登录，请先登录！");
    } else {
        r.message = QStringLiteral("出现错误：请查询网络！");
    }
    return r;
}

PasswordResult ChangePassword(const QString& oldPassword, const QString& newPassword, const QString& confirm)
{
    PasswordResult r;
    const QString oldText = oldPassword.trimmed();
    const QString newText = newPassword.trimmed();
    const QString confirmText = confirm.trimmed();
    if (oldText.isEmpty()) {
        r.message = QStringLiteral("原始密码不能为空！");
        r.focus = Focus::OldPassword;
        return r;
    }
    // Only when both fields are blank is the new password reported as missing. If just one is
    // blank, the comparison below reports a mismatch.
    if (newText.isEmpty() && confirmText.isEmpty()) {
        r.message = QStringLiteral("新密码不能为空，请重新输入！");
        r.focus = Focus::NewPassword;
        return r;
    }
    if (newText != confirmText) {
        r.message = QStringLiteral("两次输入的密码不相同，请重新输入！");
        r.focus = Focus::NewPassword;
        return r;
    }
    // SmsPassword is the clear password of the login; the stored one is protected.
    if (oldText != SmsPassword) {
        r.message = QStringLiteral("原始密码不能正确，请重新输入！");
        r.focus = Focus::OldPassword;
        return r;
    }
    // Set before the gateway is asked, so every gateway answer carries it, success or not. The
    // input errors above return without it.
    r.close = true;
    const int code = TheSmsGateway().SkModifyPwd(newText);
    if (code == sms::Ok) {
        r.message = QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！");
        const QString protectedPassword = ProtectedSecret::Protect(newText);
        if (!protectedPassword.isEmpty()) {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("update SMS_SYS set SMS_Pass=:v1"));
            q.Param(QStringLiteral("v1"), protectedPassword);
            q.ExecSQL();
        }
        // The global must follow the gateway at once, since the next password change is checked
        // against it.
        SmsPassword = newText;
        r.changed = true;
    } else if (code == sms::NotLoggedIn) {
        r.message = QStringLiteral("用户还未登录，请先登录！");
    } else {
        r.message = QStringLiteral("出现异常！请查询网络！");
    }
    return r;
}

TemplateResult SaveTemplate(Template which, const QString& text)
{
    TemplateResult r;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        r.message = QStringLiteral("短信内容不能为空,请重新输入！");
        return r;
    }
    if (which != Template::CustomerSpend) {
        // Searches the untrimmed text so that selectFrom fits the caller's edit box: in "  a#b"
        // the position is 3, while the trimmed text would give 1. Customer purchase templates skip
        // this check.
        const QChar refused = AutoSms::RefusedCharacter(text);
        if (!refused.isNull()) {
            r.message = QStringLiteral("短信内容中存在非法字符“%1”，请修改后再保存！").arg(refused);
            r.selectFrom = int(text.indexOf(refused));
            return r;
        }
    }
    const TemplateColumn c = ColumnOf(which);
    TMyADOQuery q;
    // A column name cannot be bound as a parameter, so it is inserted into the statement. It comes
    // from the fixed names in ColumnOf, while the typed text is bound as :v0.
    q.SQL.Add(QStringLiteral("update SMS_SYS set %1=:v0").arg(QLatin1String(c.column)));
    q.Param(QStringLiteral("v0"), trimmed);
    q.ExecSQL();
    *c.copy = trimmed;
    r.saved = true;
    r.message = QStringLiteral("保存成功！");
    return r;
}

void SetSwitch(Switch which, bool on)
{
    const char* column = "Auto_dl";
    // Stays null for AutoLogin, which has a column but no global to keep in step.
    bool* copy = nullptr;
    switch (which) {
    case Switch::Birthday:
        column = "hysr";
        copy = &SmsBirthdayOn;
        break;
    case Switch::TopUp:
        column = "hyjf";
        copy = &SmsTopUpOn;
        break;
    case Switch::MemberSpend:
        column = "hyxf";
        copy = &SmsMemberSpendOn;
        break;
    case Switch::CustomerSpend:
        column = "khxf";
        copy = &SmsCustomerSpendOn;
        break;
    case Switch::AutoLogin:
        break;
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update SMS_SYS set %1=:v0").arg(QLatin1String(column)));
    q.Param(QStringLiteral("v0"), on ? 1 : 0);
    q.ExecSQL();
    if (copy) *copy = on;
}

ContentResult CheckContent(const QString& text)
{
    ContentResult r;
    QString explanation;
    const int code = TheSmsGateway().SkCheckContent(text.trimmed(), &explanation);
    if (code == sms::Ok) {
        r.ok = true;
        r.message = QStringLiteral("检查完成，输入内容全部合法！");
        return r;
    }
    if (code == sms::NotLoggedIn) {
        r.message = QStringLiteral("用户未登录，请先登录！");
        return r;
    }
    r.message = explanation.trimmed();
    if (r.message.isEmpty()) r.message = AutoSms::ContentRefusal(text); // never an empty refusal
    // Takes the refused word from the first pair of brackets: in "内容含(abc)" open is 3 and close is
    // 7, so three characters from position 4 give "abc". Without an opening bracket followed by
    // the closing one, refusedWord is not set. Only ASCII brackets are recognised.
    const qsizetype open = r.message.indexOf(QLatin1Char('('));
    const qsizetype close = r.message.indexOf(QLatin1Char(')'));
    if (open >= 0 && close > open) r.refusedWord = r.message.mid(open + 1, close - open - 1);
    return r;
}

int GbkLength(const QString& text)
{
    const QString t = text.trimmed();
    QByteArray bytes;
    // The normal case: the length is that of the encoded bytes, so "12号" counts 1 + 1 + 2 = 4.
    if (sheetio::encodeGbk(t, bytes)) return int(bytes.size());
    // A character without a GBK form: counted as the phone would show its replacement, two bytes.
    int n = 0;
    for (const QChar c : t) n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

bool TooLong(const QString& text)
{
    // The limit is in bytes: 60 Chinese characters make 120 and pass, 61 make 122 and do not.
    // AutoSms::CounterText counts characters instead, so for Latin text the two differ.
    return GbkLength(text) > 120;
}

// Goes straight to the gateway without the blank and content checks of AutoSms::Send, so the
// caller has to run CheckNumbers and CheckContent beforehand.
BulkResult BulkSend(const QString& numbers, const QString& text, const QString& previousResult, const QString& user,
                    const QDateTime& now)
{
    BulkResult r;
    const QString phones = numbers.trimmed();
    const QString message = text.trimmed();
    QString refused;
    r.code = TheSmsGateway().SkMultiSend(sms::kMessageKind, phones, message, &refused);
    const QString known = AutoSms::ResultText(r.code);
    // For a code without a text the previous result stays on display, and it is also what gets
    // recorded.
    r.resultText = known.isEmpty() ? previousResult : known;
    r.refused = refused.trimmed();
    if (!r.refused.isEmpty()) {
        // Puts the refused numbers on a line of their own, without adding a second line break or
        // starting with one when the text is empty.
        if (!r.resultText.isEmpty() && !r.resultText.endsWith(QLatin1Char('\n'))) r.resultText += QLatin1Char('\n');
        r.resultText += QStringLiteral("发送失败的手机号：") + r.refused;
    }
    // One row covers the whole batch, with all numbers in the phone field and no name. It is
    // written whatever the gateway answered.
    r.recorded = AutoSms::Record({phones, message, QString(), QStringLiteral("自定义发送"), user}, r.resultText.trimmed(),
                                 now);
    return r;
}

// Tests only the length and the first character. Trimming also removes a carriage return left at
// the end of a line, and blank lines pass so that gaps in a pasted list do no harm.
bool NumberLinePasses(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty()) return true;
    return (t.size() == 11 || t.size() == 12) && (t.startsWith(QLatin1Char('1')) || t.startsWith(QLatin1Char('0')));
}

NumberCheck CheckNumbers(const QString& numbers)
{
    NumberCheck r;
    if (numbers.trimmed().isEmpty()) {
        r.message = QStringLiteral("请输入发送短信手机号码！");
        return r;
    }
    const QStringList lines = numbers.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (NumberLinePasses(lines[i])) continue;
        // The index starts at 0 and counts blank lines too, so it matches the line in the edit
        // box: a valid number, a blank line and "123" give 2.
        r.badLine = i;
        r.message = QStringLiteral("有非法的手机号[%1]，请修改后再发送短信！").arg(lines[i].trimmed());
        return r;
    }
    r.ok = true;
    r.message = QStringLiteral("检查完成，所有手机号全部合法！");
    return r;
}

QStringList MemberTypeChoices()
{
    // The entry for all types comes first. OpenMembers recognises this same constant and then
    // applies no type filter.
    QStringList list{kAllMemberTypes};
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select M_T_Name from Member_Type order by id"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) list << q.FieldByName("M_T_Name").AsString();
    return list;
}

void OpenMembers(TMyADOQuery& q, const QString& search, const QString& type)
{
    // The query object is reused between searches, so the old result and statement must go before
    // new text is added.
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select * from Member where M_State=0"));
    const QString s = search.trimmed();
    if (!s.isEmpty()) {
        // A typed % or _ matches itself, as in the customer search.
        q.SQL.Add(QStringLiteral(" and (M_ID ilike f_ContainsPattern(:v0) or M_Name ilike f_ContainsPattern(:v0)"
                                 " or M_NameShort ilike f_ContainsPattern(:v0) or M_Tel ilike f_ContainsPattern(:v0))"));
    }
    const bool byType = !type.isEmpty() && type != kAllMemberTypes;
    if (byType) q.SQL.Add(QStringLiteral(" and M_Type=:v4"));
    q.SQL.Add(QStringLiteral(" order by M_ID"));
    // Parameters are bound under the same conditions that added their placeholders. The single
    // value v0 serves all four comparisons.
    if (!s.isEmpty()) q.Param(QStringLiteral("v0"), s);
    if (byType) q.Param(QStringLiteral("v4"), type);
    q.Open();
}

void OpenCustomers(TMyADOQuery& q, const QString& search, const QString& typeCode)
{
    q.Close();
    q.SQL.Clear();
    const QString code = typeCode.trimmed();
    // The recursive part has to open the statement, so it is added before the select. The later
    // filter on types tests the same code, because without this part the name types would not
    // exist.
    if (!code.isEmpty()) {
        // The chosen type and every type below it.
        q.SQL.Add(QStringLiteral("with recursive types(code) as (select cast(:t as varchar) union "
                                 "select c.Child_Num from Customer_Type c join types on c.Father_Num = types.code) "));
    }
    // A customer whose C_Stop is null counts as active. The inner join leaves out customers whose
    // type has no row in Customer_Type.
    q.SQL.Add(QStringLiteral("select t.NoteName, c.C_ID, c.C_Name, c.C_NameShort, c.C_Type, c.C_Linkman, c.C_Tel, "
                             "c.C_Address, c.C_ZT, c.C_Stop, c.C_Money, c.C_Birthday, c.C_BZ, c.Customer_Qcje, c.xszk "
                             "from CustomerBasic c join Customer_Type t on c.C_Type = t.Child_Num "
                             "where coalesce(c.C_Stop, 0) = 0"));
    const QString s = search.trimmed();
    if (!s.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (c.C_ID ilike f_ContainsPattern(:s) or c.C_Name ilike f_ContainsPattern(:s) "
                                 "or c.C_NameShort ilike f_ContainsPattern(:s) or c.C_Tel ilike f_ContainsPattern(:s))"));
        q.Param(QStringLiteral("s"), s);
    }
    if (!code.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and c.C_Type in (select code from types)"));
        q.Param(QStringLiteral("t"), code);
    }
    q.SQL.Add(QStringLiteral(" order by c.C_ID"));
    q.Open();
}

QStringList BulkNumbers(const QStringList& phones)
{
    QStringList out;
    // Numbers that fail the test are dropped without a message; the rest keep their order, and
    // duplicates stay.
    for (const QString& p : phones)
        if (BulkNumberPasses(p)) out << p.trimmed();
    return out;
}

void OpenRecords(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& search)
{
    q.Close();
    q.SQL.Clear();
    // The upper bound is exclusive and taken from f_NextDay because Date_Time carries a time of
    // day: a message sent at 14:30 on the last day lies after that bare date.
    q.SQL.Add(QStringLiteral("select * from SMS_Record where Date_Time>=:v0 and Date_Time<f_NextDay(:v1)"));
    const QString s = search.trimmed();
    if (!s.isEmpty()) q.SQL.Add(QStringLiteral(" and (Tel ilike f_ContainsPattern(:v2) or nr ilike f_ContainsPattern(:v2))"));
    q.SQL.Add(QStringLiteral(" order by id desc"));
    q.Param(QStringLiteral("v0"), from.toString(QStringLiteral("yyyy-MM-dd")));
    q.Param(QStringLiteral("v1"), to.toString(QStringLiteral("yyyy-MM-dd")));
    if (!s.isEmpty()) q.Param(QStringLiteral("v2"), s);
    q.Open();
}

bool ClearRecords()
{
    // The right is checked before anything else. False means that it is missing and no row was
    // touched; with it, the whole table is emptied, not just the rows on display.
    if (!HasRight(Right::Setup_LogDelete)) return false;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from SMS_Record "));
    q.ExecSQL();
    return true;
}

int LineCount(const QString& boxText)
{
    if (boxText.isEmpty()) return 0;
    // "a\nb\n" splits into three parts, and dropping the empty last one gives 2. Blank lines in
    // the middle are counted.
    QStringList lines = boxText.split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast(); // a closing line break starts no line
    return int(lines.size());
}

QString CountText(const QString& boxText)
{
    return QStringLiteral("共有%1个电话").arg(LineCount(boxText));
}

bool ReadNumberFile(const QString& fileName, QString& text, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开文件：") + Reasons::File(f, fileName);
        return false;
    }
    // A list of phone numbers; anything far beyond that is not one.
    constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (f.size() > kMaxBytes) {
        if (error) *error = QStringLiteral("文件太大，不是手机号列表！");
        return false;
    }
    QByteArray bytes = f.readAll();
    // The byte order mark is removed first so that it cannot end up in front of the first number.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QString decoded;
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded = utf8.decode(bytes);
    // UTF-8 is tried first because its errors can be detected; GBK is the fallback. Plain digits
    // read the same either way.
    if (utf8.hasError() && !sheetio::decodeGbk(bytes, decoded)) {
        if (error) *error = QStringLiteral("文件不是文本文件！");
        return false;
    }
    // Pairs are replaced before single carriage returns; the other order would turn each "\r\n"
    // into two line breaks.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The output is assigned only here, so after a failure the caller still has its previous text.
    text = decoded.trimmed();
    return true;
}

QString SplitNumbers(const QString& loaded, const QString& separator)
{
    // An empty separator must return early, since QString::replace would match it between all
    // characters and put each digit on its own line.
    if (separator.isEmpty() || separator == QLatin1String("\n")) return loaded;
    QString out = loaded;
    // Two separators in a row leave a blank line, which NumberLinePasses accepts.
    out.replace(separator, QStringLiteral("\n"));
    return out;
}

QString ColumnNumbers(const Sheet& sheet, int column)
{
    // Columns are numbered from 1, so zero or less means that none was chosen.
    if (column <= 0) return {};
    QStringList lines;
    for (int row = 1; row <= 65535; ++row) {
        const QString cell = sheet.Text(row, column).trimmed();
        // The first blank cell ends the list, so numbers below a gap are not read.
        if (cell.isEmpty()) break;
        lines << cell;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace SmsCenter
