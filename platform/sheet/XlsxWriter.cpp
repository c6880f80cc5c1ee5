/*
 * Builds a one-sheet workbook in memory through libxlsxwriter and puts it on disk when it is
 * closed. The constructor opens book and sheet, AddFormat hands out shared cell formats, and the
 * write calls fill cells in whatever order the caller likes. Failures on the way are not returned
 * to the caller: a missing book makes the calls do nothing, and the first library error is
 * remembered. Close reports both, so its result has to be checked.
 */
#include "platform/sheet/XlsxWriter.h"
#include "platform/Reasons.h"

#include "platform/ErrorClass.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

#include <cerrno>

namespace {
constexpr int kMaxCellText = 32767; // Excel's limit for one cell

// Longer text is cut because the library refuses a string over the limit, and that refusal would
// make Close fail for the whole export.
QByteArray cellText(const QString& text)
{
    return (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
}
} // namespace

// Two styles with equal keys share one format. Bold, no border, right aligned and "0.00" gives
// "1\|0\|3\|0.00". numFormat is filled in last, so a percent sign in it is not taken for a place
// marker by a later arg().
QString XlsxWriter::CellStyle::key() const
{
    return QStringLiteral("%1|%2|%3|%4").arg(int(bold)).arg(int(border)).arg(align).arg(numFormat);
}

// On failure m_book stays null and IsOpen() is false; the caller hears of it from Close.
XlsxWriter::XlsxWriter(const QString& fileName, const QString& sheetName) : m_fileName(fileName)
{
    lxw_workbook_options options{};
    // Constant-memory mode would need the cells row by row; with it off, callers may write them in
    // any order.
    options.constant_memory = LXW_FALSE;
    options.use_zip64 = LXW_FALSE;
    // The folder must be there: the library would only find out (and complain) when closing.
    const QFileInfo target(fileName);
    if (!target.absoluteDir().exists() || target.isDir()) return;
    m_book = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (m_book) {
        // A worksheet name may not hold []:*?/\ and has at most 31 characters.
        QString name = sheetName;
        // "a/b:c" becomes "abc". Characters are removed before the cut to 31, so that removed ones
        // do not use up the length.
        for (QChar bad : QStringLiteral("[]:*?/\\"))
            name.remove(bad);
        name = name.left(31);
        if (name.isEmpty()) name = QStringLiteral("Sheet1");
        m_sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
        // A name may still be refused, for instance one that begins with an apostrophe. With
        // nullptr the library picks a default name.
        if (!m_sheet) m_sheet = workbook_add_worksheet(m_book, nullptr);
    }
}

XlsxWriter::~XlsxWriter()
{
    // Close sets m_book to null, so a book the caller has closed is not closed twice. An error
    // found here reaches only the log.
    if (m_book) Close(nullptr);
}

// Keeps the first error, since later ones may merely follow from it. The parameter is an int
// because the header does not include the library's own header.
void XlsxWriter::note(int rc)
{
    if (rc != LXW_NO_ERROR && m_firstError == LXW_NO_ERROR) m_firstError = rc;
}

// The book owns the formats and frees them when it closes, so a returned pointer must not be used
// after Close or with another writer.
XlsxWriter::Format XlsxWriter::AddFormat(const CellStyle& style)
{
    if (!m_book) return nullptr;
    const QString k = style.key();
    if (auto it = m_formats.constFind(k); it != m_formats.constEnd()) return *it;
    lxw_format* f = workbook_add_format(m_book);
    if (!f) return nullptr;
    if (style.bold) format_set_bold(f);
    if (style.border) format_set_border(f, LXW_BORDER_THIN);
    switch (style.align) {
    case 1:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
    case 2:
        format_set_align(f, LXW_ALIGN_CENTER);
        // Horizontal and vertical alignment are kept apart in the library, so this call adds to
        // the one before instead of replacing it.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        break;
    case 3:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
    default:
        break;
    }
    if (!style.numFormat.isEmpty()) format_set_num_format(f, style.numFormat.toUtf8().constData());
    m_formats.insert(k, f);
    return f;
}

void XlsxWriter::WriteText(int row, int col, const QString& text, Format f)
{
    if (!IsOpen()) return;
    if (text.isEmpty()) {
        // An empty cell with a format is still written, so that its border or alignment shows;
        // without a format there is nothing to store.
        if (f) note(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), f));
        return;
    }
    note(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), cellText(text).constData(), f));
}

void XlsxWriter::WriteNumber(int row, int col, double value, Format f)
{
    if (!IsOpen()) return;
    note(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, f));
}

void XlsxWriter::WriteBool(int row, int col, bool value, Format f)
{
    if (!IsOpen()) return;
    note(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, f));
}

void XlsxWriter::WriteBlank(int row, int col, Format f)
{
    if (!IsOpen()) return;
    note(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), f));
}

void XlsxWriter::Merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, Format f)
{
    if (!IsOpen()) return;
    // The library rejects a merge of a single cell, which would make Close fail, so that case is
    // written as plain text.
    if (firstRow == lastRow && firstCol == lastCol) {
        WriteText(firstRow, firstCol, text, f);
        return;
    }
    note(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
                               lxw_col_t(lastCol), cellText(text).constData(), f));
}

void XlsxWriter::SetColumnWidth(int col, double characters)
{
    if (!IsOpen()) return;
    note(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), characters, nullptr));
}

void XlsxWriter::FreezeRows(int rows)
{
    if (!IsOpen() || rows <= 0) return;
    // With rows = 1, row 0 stays in view while the rest scrolls. This call gives no result to
    // note.
    worksheet_freeze_panes(m_sheet, lxw_row_t(rows), 0);
}

bool XlsxWriter::Close(QString* error)
{
    // A call after the book has been closed also ends here and returns false.
    if (!m_book) {
        if (error) *error = QStringLiteral("无法创建文件：%1").arg(m_fileName);
        return false;
    }
    // Taken before the library touches the file, to tell afterwards whether a failed close changed
    // it.
    const QFileInfo before(m_fileName);
    const bool existed = before.exists();
    const QDateTime modified = existed ? before.lastModified() : QDateTime();
    errno = 0;
    const lxw_error rc = workbook_close(m_book);
    // Saved at once, because the Qt calls below may change errno.
    const int err = errno;
    // workbook_close frees the book, its sheet and its formats even when it fails, so all pointers
    // to them are dropped before the result is looked at.
    m_book = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    if (rc != LXW_NO_ERROR) {
        // Nothing half-written stays. A full disk or a folder without rights is said as such,
        // the folder named (the library's own words are the developer's).
        const QFileInfo after(m_fileName);
        // A file that was there before and kept its modification time counts as untouched and
        // stays.
        if (after.exists() && (!existed || after.lastModified() != modified)) QFile::remove(m_fileName);
        const QString folder = QFileInfo(m_fileName).absolutePath();
        QString why = ErrorClass::ForErrno(err, m_fileName);
        // When errno yields no explanation, the folder is probed for one.
        if (why.isEmpty()) why = ErrorClass::ForErrno(ErrorClass::ProbeWrite(folder), m_fileName);
        ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(m_fileName, QString::fromLocal8Bit(lxw_strerror(rc))));
        if (error)
            *error = why.isEmpty() ? QStringLiteral("无法写入文件：%1（%2）").arg(m_fileName, Reasons::System(err != 0 ? err : EIO))
                                   : QStringLiteral("无法写入文件：%1\n%2").arg(m_fileName, why);
        return false;
    }
    // The file itself was written and stays on disk; false says that some call before Close was
    // refused.
    if (m_firstError != LXW_NO_ERROR) {
        ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(m_fileName, QString::fromLocal8Bit(lxw_strerror(lxw_error(m_firstError)))));
        if (error) *error = QStringLiteral("写入文件时出错：%1（表格内容不能写入，错误代码 %2）").arg(m_fileName).arg(m_firstError);
        return false;
    }
    return true;
}
