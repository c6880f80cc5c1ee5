// Reading the first worksheet of an .xls workbook (BIFF in an OLE2 compound file) through libfreexl.
//
// libfreexl does not survive every damaged file (invalid reads, reads of uninitialised memory),
// so the program never runs it in its own process: readXls starts the helper program
// "yy-xls-reader", which reads the file with readXlsHere under limits of time and memory and
// sends the cells back. When the helper crashes, runs too long or sends nonsense, the file is
// refused with a message and the program goes on.

#include "platform/sheet/SheetReaders.h"
#include "platform/Reasons.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <freexl.h>
#include <sys/resource.h>

namespace sheetio {

namespace {

// Turns a libfreexl code into the words that stand in brackets in the messages of readXlsHere.
// Codes that mean the same to a user share one text; a code with no case here still shows its
// number, so a report can be traced.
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

// Owns an open libfreexl workbook, so that each early return of readXlsHere closes it. A copy
// would close the same handle twice, so keep it a local that is never copied.
struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h) freexl_close(h);
    }
};

} // namespace

// Works in two passes: libfreexl fills the sheet cell by cell, then readXlsRecords lays the values
// from the raw records over it. On false the sheet may hold a name and some of the cells;
// encodeSheetResult sends no cells for a refusal.
bool readXlsHere(const QString& fileName, Sheet& sheet, QString& error)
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
    // This comes before any cell is read, so a workbook with a password gets a message the user
    // can act on instead of one about damage.
    if (freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        error = QStringLiteral("Excel文件“%1”设置了密码，请先取消密码再导入。").arg(shortName);
        return false;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        error = QStringLiteral("Excel文件中没有工作表。");
        return false;
    }
    // The calls for dimensions and cell values below work on the active worksheet, so the
    // selection has to come first. Index 0 is the first worksheet.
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
    // The loops below visit every position of this rectangle, filled or not, so the size is
    // refused before the first cell is read.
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
                // A missing text becomes an empty one, which the check after the switch then
                // skips.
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
                // Leaves the switch and goes on with the next column: a null cell, or a type not
                // listed above, puts nothing in the sheet.
                continue;
            }
            if (cell.type == Sheet::CellType::Text && cell.text.isEmpty()) continue;
            // libfreexl counts rows and columns from 0, Sheet from 1: r = 0, c = 2 is stored at
            // row 1, column 3.
            sheet.SetCell(int(r) + 1, int(c) + 1, cell);
            if (sheet.TooBig()) {
                error = sheet.LimitMessage();
                return false;
            }
        }
    }
    // What libfreexl leaves out (formula results, merged ranges) or reads inexactly (dates past
    // 2100, NaN), from the records themselves.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件：%1（%2）").arg(fileName, Reasons::File(file, QString()));
        return false;
    }
    // Has to run last, since its values replace those libfreexl gave for the same cells. Its
    // result and message are the result of the whole read.
    return readXlsRecords(file.readAll(), sheet, error);
}

namespace {

constexpr quint32 kMagic = 0x59595843; // "YYXC"

QString formatError(const QString& fileName)
{
    return QStringLiteral("Excel文件“%1”文件格式错误，不能导入。").arg(QFileInfo(fileName).fileName());
}

} // namespace

// Layout: a header of magic, ok, error, name, row count and column count, then row, column, type,
// text and number for each filled cell, then a row of 0 as the end mark. decodeSheetResult reads
// the same fields in the same order, so the two must change together.
QByteArray encodeSheetResult(bool ok, const QString& error, const Sheet& sheet)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // Fixes how QDataStream writes its types. The reading side sets the same version; if they
    // differed, the fields could be misread.
    s.setVersion(QDataStream::Qt_6_4);
    s << kMagic << ok << error << sheet.Name() << qint32(ok ? sheet.RowCount() : 0)
      << qint32(ok ? sheet.ColumnCount() : 0);
    if (ok)
        for (int r = 1; r <= sheet.RowCount(); ++r)
            for (int c = 1; c <= sheet.ColumnCount(); ++c) {
                const Sheet::Cell& cell = sheet.At(r, c);
                if (cell.type == Sheet::CellType::Empty) continue;
                s << qint32(r) << qint32(c) << qint32(cell.type) << cell.text << cell.number;
            }
    // Rows start at 1, so 0 cannot be a cell. Without this mark an answer cut off between two
    // cells would look complete.
    s << qint32(0);
    return out;
}

// Cells go into the sheet as they are read, so it may be partly filled when this returns false or
// sets an error; readXls clears it in both cases.
bool decodeSheetResult(const QByteArray& bytes, Sheet& sheet, QString& error)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    bool ok = false;
    QString name;
    qint32 rows = 0, columns = 0;
    s >> magic >> ok >> error >> name >> rows >> columns;
    // A read past the end leaves the stream's status set, so one test covers all six reads above.
    if (s.status() != QDataStream::Ok || magic != kMagic) return false;
    if (!ok) return true; // the helper's own refusal, in `error`
    sheet.SetName(name);
    for (;;) {
        qint32 r = 0, c = 0, type = 0;
        s >> r;
        if (s.status() != QDataStream::Ok) return false;
        if (r == 0) break;
        Sheet::Cell cell;
        s >> c >> type >> cell.text >> cell.number;
        // Nothing from the helper is stored before it is checked against the header's own counts:
        // with rows = 3, a cell in row 4 makes the answer invalid. The type must lie above Empty
        // and no higher than Error, so a new cell type numbered after Error would be refused here.
        if (s.status() != QDataStream::Ok || r < 1 || c < 1 || r > rows || c > columns ||
            type <= int(Sheet::CellType::Empty) || type > int(Sheet::CellType::Error))
            return false;
        cell.type = Sheet::CellType(type);
        sheet.SetCell(r, c, cell);
        if (sheet.TooBig()) {
            error = sheet.LimitMessage(); // a refusal of ours, not a damaged file
            return true;
        }
    }
    // readXls takes an empty error as success.
    error.clear();
    return true;
}

// The first candidate that is an executable file wins: the configured path, then the application's
// directory, then the path given at build time. A configured path that does not fit is passed over
// without a message. The result is empty when none fits.
QString xlsHelperProgram()
{
    const QString name = QStringLiteral("yy-xls-reader");
    QStringList candidates;
    const QString configured = qEnvironmentVariable("YY_XLS_READER");
    if (!configured.isEmpty()) candidates << configured;
    // applicationDirPath needs an application object, so this candidate is left out when there is
    // none.
    if (QCoreApplication::instance()) candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
#ifdef YY_XLS_READER_BUILT
    candidates << QStringLiteral(YY_XLS_READER_BUILT);
#endif
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile() && QFileInfo(c).isExecutable()) return c;
    return {};
}

bool readXls(const QString& fileName, Sheet& sheet, QString& error)
{
    if (QFileInfo(fileName).size() > kMaxXlsFileBytes) {
        error = Sheet::TooBigMessage();
        return false;
    }
    const QString helper = xlsHelperProgram();
    if (helper.isEmpty()) {
        error = QStringLiteral("没有找到读取Excel文件的程序 yy-xls-reader，不能导入.xls文件。");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    // Limits set between fork and exec carry over to the helper and leave this process's own
    // limits alone.
    p.setChildProcessModifier([] {
        // Runs in the child before the helper starts: memory, processor time, no core file.
        const rlimit mem{kXlsReaderMemoryBytes, kXlsReaderMemoryBytes};
        ::setrlimit(RLIMIT_AS, &mem);
        // Reaching the soft limit of 60 seconds sends SIGXCPU; at the hard limit of 65 the kernel
        // kills the helper.
        const rlimit cpu{kXlsReaderSeconds, kXlsReaderSeconds + 5};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
    });
    // The absolute path does not depend on the working directory. The arguments go as a list
    // without a shell, so spaces and quotes in the name need no escaping.
    p.start(helper, {QStringLiteral("--"), QFileInfo(fileName).absoluteFilePath()});
    if (!p.waitForStarted(30000)) {
        error = QStringLiteral("不能启动读取Excel文件的程序：%1").arg(Reasons::Process(p));
        return false;
    }
    QByteArray out;
    // 60 × 2 × 1000 = 120000 ms of real time. RLIMIT_CPU counts processor time only, so a helper
    // that hangs while waiting is stopped by this deadline.
    const QDeadlineTimer deadline(qint64(kXlsReaderSeconds) * 2 * 1000);
    bool tooMuch = false;
    // Output is taken while the helper runs, so that its size can be checked as it grows. Each
    // wait lasts at most 200 ms, which keeps the deadline test regular.
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
        if (out.size() > kMaxXlsReaderOutput) {
            tooMuch = true;
            break;
        }
    }
    // Still running here means the deadline passed or the output grew too large; tooMuch picks the
    // message.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        error = tooMuch ? Sheet::TooBigMessage() : formatError(fileName);
        return false;
    }
    // Picks up what arrived between the last read in the loop and the exit.
    out += p.readAllStandardOutput();
    // The order matters: the output is decoded only after a normal exit with code 0, so the bytes
    // of a crashed helper never reach the sheet.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !decodeSheetResult(out, sheet, error)) {
        sheet.Clear();
        error = formatError(fileName);
        return false;
    }
    // The answer was complete but is a refusal, by the helper or by the size limit in
    // decodeSheetResult. Its message is kept, unlike the general one above.
    if (!error.isEmpty()) {
        sheet.Clear();
        return false;
    }
    return true;
}

} // namespace sheetio
