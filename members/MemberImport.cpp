/*
 * Imports members from a sheet, one transaction per row, so a failing row leaves the earlier ones
 * stored. Run loads the member types once and then hands each row to ImportRow, which checks the
 * cells and inserts the member with its opening journal rows. Each refusal is thrown as
 * EDatabaseError, the same type as a database failure; Run catches it, counts the row as failed,
 * logs the reason and goes on.
 */
#include "members/MemberImport.h"
#include "platform/CodeText.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Conversions.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/util/ShortCode.h"
#include "members/MemberStore.h"
#include "members/MemberTypeStore.h"
#include "platform/ServerMessage.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

namespace MemberImport {

namespace {

// These captions are the keys by which the mapping finds a cell, and FieldCaptions hands the same
// strings out, so the two cannot drift apart.
const QString kId = QStringLiteral("会员编号");
const QString kName = QStringLiteral("会员姓名");
const QString kType = QStringLiteral("会员类型");
const QString kPoints = QStringLiteral("会员积分");
const QString kMoney = QStringLiteral("卡内金额");
const QString kConsume = QStringLiteral("累计消费");
const QString kJoined = QStringLiteral("加入日期");
const QString kSex = QStringLiteral("性别");
const QString kBirthday = QStringLiteral("会员生日");
const QString kExpiry = QStringLiteral("到期日期");
const QString kTel = QStringLiteral("联系电话");
const QString kCredentials = QStringLiteral("证件号码");
const QString kAddress = QStringLiteral("联系地址");
const QString kRemark = QStringLiteral("备注");

// A date cell as "yyyy-MM-dd" text (or in the given format); empty when it is not a date. A cell the
// file itself marks as a date but that holds no day ("########": NaN, a negative or zero serial)
// fails the row instead of becoming a nearby day or nothing.
QString DateText(const ExcelColumnMapping& m, const Sheet& sheet, int row, const QString& field, const QString& format)
{
    // Must be tested before the text is read, because further down an unreadable date quietly
    // becomes empty.
    if (m.At(sheet, row, field).type == Sheet::CellType::Error)
        throw EDatabaseError(QStringLiteral("第%1行：%2[%3]不是有效的日期！")
                                 .arg(row)
                                 .arg(field, Sheet::Excerpt(m.Text(sheet, row, field))));
    QString text = m.Text(sheet, row, field).trimmed();
    if (text.isEmpty()) return QString();
    // Brings both separators to one form before the conversion: "2024/3/5" becomes "2024-3-5".
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    try {
        return ChangeDateTime(text).date().toString(format);
    } catch (const EConvertError&) {
        return QString();
    }
}

// The type names to check against, and the one given to a row whose type cell is blank.
struct Types {
    QSet<QString> names;
    QString first;
};

// Inserts one member or throws; it returns normally only when the row was added. The caller
// supplies the transaction.
void ImportRow(const Sheet& sheet, const ExcelColumnMapping& m, const Types& types, int row, const QString& id,
               const QString& name)
{
    const QString refusal = CodeText::Refusal(id, QStringLiteral("会员编号"));
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    QString type = m.Text(sheet, row, kType).trimmed();
    if (type.isEmpty()) type = types.first;
    if (!types.names.contains(type)) throw EDatabaseError(QStringLiteral("会员类型“%1”不存在").arg(type));
    // The figures through the one reading of figures: a word is none (0, no journal row), a figure no
    // field holds (twenty digits, 1e308, NaN) or an error value fails the row.
    auto figure = [&](const QString& field) -> std::optional<Currency> {
        const Sheet::Figure f = m.Figure(sheet, row, field);
        if (f.kind == Sheet::Figure::Kind::Refused) throw EDatabaseError(Sheet::FigureRefusal(row, field, f));
        if (f.kind == Sheet::Figure::Kind::Number) return f.value;
        return std::nullopt;
    };
    // Units() holds the amount times kScale, so a remainder means a fraction: 12.5 is refused.
    // Whole figures are accepted from -2,000,000,000 to 2,000,000,000, which fits a signed 32-bit
    // integer; anything beyond gets the same message.
    const std::optional<Currency> pointsFigure = figure(kPoints);
    if (pointsFigure && (pointsFigure->Units() % Currency::kScale != 0 ||
                         pointsFigure->Units() / Currency::kScale > 2'000'000'000LL ||
                         pointsFigure->Units() / Currency::kScale < -2'000'000'000LL))
        throw EDatabaseError(QStringLiteral("会员积分必须是整数"));
    const qint64 points = pointsFigure ? pointsFigure->Units() / Currency::kScale : 0;
    // Stays optional: a missing amount is stored as 0 further down, while a negative one is
    // refused.
    const std::optional<Currency> money = figure(kMoney);
    if (money && *money < Currency()) throw EDatabaseError(QStringLiteral("卡内金额不能小于0"));
    const Currency consume = figure(kConsume).value_or(Currency());

    // The member and its opening journal rows in one statement (one round trip a row); a number in
    // use inserts nothing.
    TMyADOQuery q;
    // The first part returns the new M_ID, or no row on a conflict. The deposit and opening parts
    // select from it, so they add nothing for a number in use. PostgreSQL runs inserting parts of
    // a WITH even when the final select does not read them.
    q.SQL.Add(QStringLiteral(
        "with m as (insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_Integral,M_Money,M_Consume,M_Pass,Add_RQ,"
        "M_State,End_Data,M_Sex,BirState,M_Birthday,M_Tel,M_Credentials,M_Address,M_Bz,U_Name)"
        " values(:id,:name,:short,:type,:points,:money,:consume,'',:joined,0,:expiry,:sex,'0',:birthday,:tel,"
        ":credentials,:address,:remark,:user) on conflict (M_ID) do nothing returning M_ID),"
        " deposit as (insert into M_Money(M_ID,M_DataTime,M_M_Money,M_Yh_Money,U_Name,M_M_bz,Settlement,Chain_ID,dqje)"
        " select M_ID,:now,:money,0,:user,'导入会员时交费',null,:chain,0 from m where :withMoney),"
        " opening as (insert into M_Integral(M_id,Date_Time,Integral,U_Name,Integral_bz)"
        " select M_ID,:minute,:points,:user,'导入会员时增加积分' from m where :withPoints)"
        " select count(*) as added from m"));
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    // Read once, so that both journal rows carry the same moment, one to the second and the other
    // to the minute.
    const QDateTime now = QDateTime::currentDateTime();
    q.Param(QStringLiteral("id"), id);
    q.Param(QStringLiteral("name"), name);
    q.Param(QStringLiteral("short"), MakeShortCode(name));
    q.Param(QStringLiteral("type"), type);
    q.Param(QStringLiteral("points"), points);
    q.Param(QStringLiteral("money"), money.value_or(Currency()));
    q.Param(QStringLiteral("consume"), consume);
    q.Param(QStringLiteral("joined"), DateText(m, sheet, row, kJoined, dateFormat));
    q.Param(QStringLiteral("expiry"), DateText(m, sheet, row, kExpiry, dateFormat));
    q.Param(QStringLiteral("sex"), m.Text(sheet, row, kSex));
    // Month and day only: 1990-05-17 is stored as "05-17".
    q.Param(QStringLiteral("birthday"), DateText(m, sheet, row, kBirthday, QStringLiteral("MM-dd")));
    q.Param(QStringLiteral("tel"), m.Text(sheet, row, kTel));
    q.Param(QStringLiteral("credentials"), m.Text(sheet, row, kCredentials));
    q.Param(QStringLiteral("address"), m.Text(sheet, row, kAddress));
    q.Param(QStringLiteral("remark"), m.Text(sheet, row, kRemark));
    q.Param(QStringLiteral("user"), CurrentUserName);
    q.Param(QStringLiteral("now"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.Param(QStringLiteral("minute"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    q.Param(QStringLiteral("chain"), CurrentChainID);
    // An absent or zero figure gets no journal row, though the member itself still stores 0.
    q.Param(QStringLiteral("withMoney"), money && !money->IsZero());
    q.Param(QStringLiteral("withPoints"), points != 0);
    q.Open();
    // The conflict raises no error in the database, so the count is the one sign of it; throwing
    // makes the row count as failed.
    if (q.FieldByName("added").AsInteger() == 0) throw EDatabaseError(QStringLiteral("该会员编号已经存在"));
}

} // namespace

const QStringList& FieldCaptions()
{
    // Built on the first call, when the caption constants it copies have been initialised.
    static const QStringList fields = {kId,   kName,    kType,   kPoints, kMoney,       kConsume, kJoined,
                                       kSex,  kBirthday, kExpiry, kTel,    kCredentials, kAddress, kRemark};
    return fields;
}

Result Run(const Sheet& sheet, const ExcelColumnMapping& mapping, const std::function<void(const QString&)>& logLine)
{
    Result r;
    auto write = [&](const QString& line) {
        r.log.append(line);
        if (logLine) logLine(line);
    };
    write(QStringLiteral("开始导入数据"));
    Types types;
    const QStringList names = MemberTypeStore::Names();
    types.names = QSet<QString>(names.begin(), names.end());
    // Taken from the list, as the set keeps no order; empty when there are no types.
    types.first = names.value(0);
    const int last = mapping.LastDataRow(sheet, kId);
    // Starts below the first row. The same number goes into the messages, so a logged row can be
    // found in the sheet.
    for (int row = 2; row <= last; ++row) {
        const QString name = mapping.Text(sheet, row, kName);
        const QString id = mapping.Text(sheet, row, kId).trimmed();
        try {
            // The count and success line come after the transaction has returned, so a failure
            // inside it never logs the member as imported.
            InTransaction([&] { ImportRow(sheet, mapping, types, row, id, name); });
            ++r.imported;
            write(QStringLiteral("导入会员：") + name + QStringLiteral("成功"));
        } catch (const EDatabaseError& e) {
            ++r.failed;
            // The reason in the program's words, naming the row: never the server's own text.
            QString reason = ServerMessage::Readable(e.Message());
            const QString rowText = QStringLiteral("第%1行：").arg(row);
            // The date refusal already begins with the row, "第7行：" for row 7, and must not get it
            // twice.
            if (!reason.startsWith(rowText)) reason.prepend(rowText);
            write(QStringLiteral("导入会员：") + Sheet::Excerpt(name, 100) + QStringLiteral("失败，失败原因：") + reason);
        }
    }
    write(QStringLiteral("导入会员完成；导入成功%1个，导入失败%2个").arg(r.imported).arg(r.failed));
    WriteUseLog(QStringLiteral("导入会员；导入成功%1个，导入失败%2个").arg(r.imported).arg(r.failed));
    return r;
}

} // namespace MemberImport
