/*
 * Copies counted quantities from a spreadsheet into the existing lines of a count sheet. The
 * headings in row 1 lead to proposed columns, CountImportRefusal checks the final choice, and
 * ImportCounts then works down the rows. ImportCounts does not check the columns again, so the
 * refusal must have come back empty first.
 */
#include "inventory/CountImport.h"

#include "core/db/TMyADOQuery.h"
#include "inventory/CountSheet.h"
#include "platform/ServerMessage.h"
#include "platform/TypedNumber.h"
#include "platform/sheet/Sheet.h"

namespace inventory {

QStringList CountImportHeadings(const Sheet& sheet)
{
    QStringList out;
    for (int c = 1; c <= kCountImportColumns; ++c) {
        const QString h = sheet.Text(1, c).trimmed();
        // Stopping at the first blank keeps list index + 1 equal to the sheet column.
        if (h.isEmpty()) break;
        out << h;
    }
    return out;
}

CountImportColumns ProposeCountImportColumns(const QStringList& headings)
{
    CountImportColumns c;
    // A heading that is missing gives -1 + 1 = 0, which CountImportRefusal treats as not chosen;
    // one found at index 1 is column 2.
    c.code = int(headings.indexOf(QStringLiteral("商品编码"))) + 1;
    c.quantity = int(headings.indexOf(QStringLiteral("数量"))) + 1;
    c.batch = int(headings.indexOf(QStringLiteral("批号"))) + 1;
    return c;
}

QString CountImportRefusal(const QString& wName, const CountImportColumns& c)
{
    if (wName.trimmed().isEmpty()) return QStringLiteral("请选择盘点仓库！");
    if (c.code <= 0) return QStringLiteral("请选药品编码对应字段！");
    if (c.quantity <= 0) return QStringLiteral("请选择盘点数量对应字段！");
    if (c.batchMode && c.batch <= 0) return QStringLiteral("请选择批号对应字段！");
    return QString();
}

CountImportResult ImportCounts(const Sheet& sheet, const CountImportColumns& c, CountLinesModel& lines)
{
    CountImportResult r;
    for (int row = 2; row <= kCountImportLastRow; ++row) {
        const QString code = sheet.Text(row, c.code).trimmed();
        // The first blank code ends the import, even if rows follow it.
        if (code.isEmpty()) break;
        std::optional<QString> batch;
        if (c.batchMode) {
            batch = sheet.Text(row, c.batch).trimmed();
            // Unlike a blank code, a blank batch skips just this row, with no log entry.
            if (batch->isEmpty()) continue;
        }
        const int line = lines.Find(code, batch);
        // No line is added for goods that are not on the count sheet.
        if (line < 0) continue;
        QString text = sheet.Text(row, c.quantity).trimmed();
        // An empty quantity is entered as a count of zero.
        if (text.isEmpty()) text = QStringLiteral("0");
        QString error;
        // Read as a typed count is, except that more than four decimals (a spreadsheet's binary
        // fractions) round.
        TypedNumber::Rule rule;
        const std::optional<Currency> qty = TypedNumber::Read(text, rule);
        if (!qty) {
            error = QStringLiteral("'%1'不是有效的数字").arg(Sheet::Excerpt(text));
        } else {
            // A database error is logged against its own row, and the loop goes on.
            try {
                error = lines.SetCount(line, *qty);
            } catch (const EDatabaseError& e) {
                error = ServerMessage::Readable(e.Message());
            }
        }
        if (error.isEmpty()) {
            ++r.imported;
            r.log << QStringLiteral("导入商品：") + code + QStringLiteral("成功");
        } else {
            ++r.failed;
            r.log << QStringLiteral("导入商品：") + code + QStringLiteral("失败，失败原因：") + error;
        }
    }
    // Skipped rows are in neither number: 7 set, 1 failed and 2 not found reports 7 and 1.
    r.log << QStringLiteral("导入商品完成；导入成功%1个，导入失败%2个").arg(r.imported).arg(r.failed);
    return r;
}

} // namespace inventory
