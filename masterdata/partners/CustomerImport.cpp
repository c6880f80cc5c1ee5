/*
 * Turns the rows of a worksheet into customers, one at a time. Run() reads code and name, then has
 * ImportRow() do the rest inside a transaction; any EDatabaseError thrown there, whether by the
 * database or by a check of the row itself, undoes that row and becomes a failure line in the log.
 * The captions below are both what FieldCaptions() offers and the keys by which the mapping is
 * asked for a cell.
 */
#include "masterdata/partners/CustomerImport.h"
#include "platform/ServerMessage.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/TDM.h"
#include "core/util/ShortCode.h"
#include "masterdata/partners/PartyStore.h"

namespace CustomerImport {

namespace {

// Used as lookup keys as well as captions: a changed text changes the key too, and a mapping made
// with the old one no longer matches.
const QString kCode = QStringLiteral("客户编号");
const QString kName = QStringLiteral("客户名称");
const QString kType = QStringLiteral("客户类型");
const QString kLinkman = QStringLiteral("联系人");
const QString kTel = QStringLiteral("联系电话");
const QString kAddress = QStringLiteral("联系地址");
const QString kRemark = QStringLiteral("备注");
const QString kAmount = QStringLiteral("期初金额");
const QString kSalesman = QStringLiteral("业务员");

// Finds the code of a type by its name. An empty or unknown name gives the top type; of several
// types with one name the lowest ID wins.
QString TypeCode(const QString& typeName)
{
    if (typeName.isEmpty()) return CustomerStore::kTopTypeCode;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Child_Num from Customer_Type where NoteName = :v0 order by ID limit 1"));
    q.Param(QStringLiteral("v0"), typeName);
    q.Open();
    return q.IsEmpty() ? CustomerStore::kTopTypeCode : q.FieldByName("Child_Num").AsString().trimmed();
}

// Writes one customer and, where there is an amount, its opening document. It reports failure by
// throwing and must run in a transaction, or a failed document would leave the customer behind.
void ImportRow(const Sheet& sheet, const ExcelColumnMapping& m, int row, const QString& code, const QString& name)
{
    // The amount through the one reading of figures: a word is none, a figure no amount holds (1e308,
    // twenty digits, NaN) fails the row instead of becoming 0.
    const Sheet::Figure figure = m.Figure(sheet, row, kAmount);
    if (figure.kind == Sheet::Figure::Kind::Refused) throw EDatabaseError(Sheet::FigureRefusal(row, kAmount, figure));
    // Keeps a figure apart from no figure: 250 gives a balance of 250 and a document, while a word
    // gives a balance of 0 and no document.
    const bool hasAmount = figure.kind == Sheet::Figure::Kind::Number;
    const Currency amount = hasAmount ? figure.value : Currency();
    // This also catches a code that stands twice in the sheet: the first row is committed by then,
    // so the second one fails here.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select 1 from CustomerBasic where C_ID = :v0"));
    q.Param(QStringLiteral("v0"), code);
    q.Open();
    if (!q.IsEmpty()) throw EDatabaseError(QStringLiteral("该客户编号已经存在"));

    TMyADOQuery ins;
    ins.SQL.Add(QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Linkman,C_Tel,C_Address,C_Money,"
                               "C_BZ,C_Stop,C_Type,C_ZT,C_Birthday,CarNO,Customer_Qcje,xszk,C_Personnel_Name)"
                               " values(:code,:name,:short,:linkman,:tel,:address,:amount,:remark,0,:type,'','','',"
                               ":amount,1,:salesman)"));
    ins.Param(QStringLiteral("code"), code);
    ins.Param(QStringLiteral("name"), name);
    ins.Param(QStringLiteral("short"), MakeShortCode(name));
    ins.Param(QStringLiteral("linkman"), m.Text(sheet, row, kLinkman));
    ins.Param(QStringLiteral("tel"), m.Text(sheet, row, kTel));
    ins.Param(QStringLiteral("address"), m.Text(sheet, row, kAddress));
    ins.Param(QStringLiteral("remark"), m.Text(sheet, row, kRemark));
    ins.Param(QStringLiteral("type"),
              m.IsMapped(kType) ? TypeCode(m.Text(sheet, row, kType).trimmed()) : CustomerStore::kTopTypeCode);
    // Bound once but used for both C_Money and Customer_Qcje, so balance and opening amount start
    // out equal.
    ins.Param(QStringLiteral("amount"), amount);
    ins.Param(QStringLiteral("salesman"), m.Text(sheet, row, kSalesman));
    ins.ExecSQL();
    if (hasAmount) CustomerStore::InsertOpeningDocument(code, name, amount, QStringLiteral("期初建账(导入)"));
}

} // namespace

const QStringList& FieldCaptions()
{
    static const QStringList fields = {kCode, kName, kType, kLinkman, kTel, kAddress, kRemark, kAmount, kSalesman};
    return fields;
}

// Row 1 is taken as the heading. With data in rows 2 to 4 and a code in row 3 that already exists,
// the result is 2 imported and 1 failed.
Result Run(const Sheet& sheet, const ExcelColumnMapping& mapping, const std::function<void(const QString&)>& logLine)
{
    Result r;
    auto write = [&](const QString& line) {
        r.log.append(line);
        if (logLine) logLine(line);
    };
    write(QStringLiteral("开始导入数据"));
    const int last = mapping.LastDataRow(sheet, kCode);
    for (int row = 2; row <= last; ++row) {
        const QString name = mapping.Text(sheet, row, kName);
        const QString code = mapping.Text(sheet, row, kCode).trimmed();
        try {
            // The count goes up after the transaction has ended, so a row whose commit throws is
            // counted as failed.
            InTransaction([&] { ImportRow(sheet, mapping, row, code, name); });
            ++r.imported;
            write(QStringLiteral("导入客户：") + name + QStringLiteral("成功"));
        } catch (const EDatabaseError& e) {
            ++r.failed;
            // The reason in the program's words: never the server's own text.
            write(QStringLiteral("导入客户：") + name + QStringLiteral("失败，失败原因：") + ServerMessage::Readable(e.Message()));
        }
    }
    write(QStringLiteral("导入客户完成；导入成功%1个，导入失败%2个").arg(r.imported).arg(r.failed));
    DM->WriteUseLog(QStringLiteral("导入客户；导入成功%1个，导入失败%2个").arg(r.imported).arg(r.failed));
    return r;
}

} // namespace CustomerImport
