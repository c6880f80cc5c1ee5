// Reading the first worksheet of an .xls workbook (BIFF in an OLE2 compound file) through libfreexl.

#include "platform/sheet/SheetReaders.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace sheetio {

namespace {

QString freexlMessage(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法打开");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("文件头无效");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("文件内容不完整或已损坏");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_CELL_ROW_COL:
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("工作簿数据无效");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有工作簿");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_BIFF_UNSELECTED_SHEET:
        return QStringLiteral("文件中没有工作表");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文件中的文字编码无法识别");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件结构异常");
    default:
        return QStringLiteral("错误代码%1").arg(code);
    }
}

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h) freexl_close(h);
    }
};

} // namespace

bool readXls(const QString& fileName, Sheet& sheet, QString& error)
{
    const QString shortName = QFileInfo(fileName).fileName();
    if (QFileInfo(fileName).size() > kMaxXlsFileBytes) {
        error = QStringLiteral("Excel文件太大，不能导入。");
        return false;
    }
    Handle xls;
    int rc = freexl_open(QFile::encodeName(fileName).constData(), &xls.h);
    if (rc != FREEXL_OK) {
        error = QStringLiteral("Excel文件“%1”已损坏或格式不正确（%2）。").arg(shortName, freexlMessage(rc));
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        error = QStringLiteral("Excel文件“%1”设置了密码，请先取消密码再导入。").arg(shortName);
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        error = QStringLiteral("Excel文件中没有工作表。");
        return false;
    }
    rc = freexl_select_active_worksheet(xls.h, 0);
    if (rc != FREEXL_OK) {
        error = QStringLiteral("Excel文件“%1”已损坏或格式不正确（%2）。").arg(shortName, freexlMessage(rc));
        return false;
    }
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.h, 0, &name) == FREEXL_OK && name) sheet.SetName(QString::fromUtf8(name));

    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.h, &rows, &columns);
    if (rc != FREEXL_OK) {
        error = QStringLiteral("Excel文件“%1”已损坏或格式不正确（%2）。").arg(shortName, freexlMessage(rc));
        return false;
    }
    if (rows > unsigned(Sheet::kMaxRows) || columns > Sheet::kMaxColumns) {
        error = QStringLiteral("Excel文件太大，不能导入。");
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(xls.h, r, c, &v);
            if (rc != FREEXL_OK) {
                error = QStringLiteral("Excel文件“%1”已损坏或格式不正确（%2）。").arg(shortName, freexlMessage(rc));
                return false;
            }
            Sheet::Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.type = Sheet::CellType::Number;
                cell.number = v.value.int_value;
                cell.text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.type = Sheet::CellType::Number;
                cell.number = v.value.double_value;
                cell.text = Sheet::NumberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.type = Sheet::CellType::Text;
                cell.text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                break;
            case FREEXL_CELL_DATE:
                cell.type = Sheet::CellType::Date;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATETIME:
                cell.type = Sheet::CellType::DateTime;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_TIME:
                cell.type = Sheet::CellType::Time;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            default:
                continue;
            }
            if (cell.type == Sheet::CellType::Text && cell.text.isEmpty()) continue;
            sheet.SetCell(int(r) + 1, int(c) + 1, cell);
        }
    }
    if (sheet.CellCount() > Sheet::kMaxCells) {
        error = QStringLiteral("Excel文件太大，不能导入。");
        return false;
    }
    return true;
}

} // namespace sheetio
