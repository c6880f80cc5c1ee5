#pragma once
// The format readers behind Sheet::Read (internal to platform/sheet).

#include "platform/sheet/Sheet.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <sys/resource.h>

namespace sheetio {

constexpr qint64 kMaxTextFileBytes = 512LL * 1024 * 1024; // .csv files
constexpr qint64 kMaxXmlPartBytes = 256LL * 1024 * 1024; // one part of an .xlsx archive, unpacked
constexpr qint64 kMaxXlsFileBytes = 512LL * 1024 * 1024;

bool readXlsx(const QString& fileName, Sheet& sheet, QString& error);
// Through the helper program (see XlsReader.cpp); readXlsHere reads in this process (the helper).
bool readXls(const QString& fileName, Sheet& sheet, QString& error);
bool readXlsHere(const QString& fileName, Sheet& sheet, QString& error);
// The helper program: where it is (beside the executable, or $YY_XLS_READER), and the limits it
// runs under.
QString xlsHelperProgram();
constexpr rlim_t kXlsReaderMemoryBytes = 2048ULL * 1024 * 1024;
constexpr rlim_t kXlsReaderSeconds = 60;
constexpr qint64 kMaxXlsReaderOutput = 512LL * 1024 * 1024;
// What the helper sends back: the result of readXlsHere.
QByteArray encodeSheetResult(bool ok, const QString& error, const Sheet& sheet);
// False when the bytes are not a complete answer; true with `error` set when the helper refused.
bool decodeSheetResult(const QByteArray& bytes, Sheet& sheet, QString& error);
bool parseCsv(const QByteArray& bytes, Sheet& sheet, QString& error);

// Text in GBK (GB18030) to Unicode through iconv; false when the bytes are not valid GBK.
bool decodeGbk(const QByteArray& bytes, QString& out);
// Unicode to GBK (GB18030) through iconv; false when a character has no GBK form.
bool encodeGbk(const QString& text, QByteArray& out);

// Excel's serial day number (1900 or 1904 date system) as a date, date-time or time text.
// kind: 1 date only, 2 date and time, 3 time only, 0 chosen from the value. A serial that is no
// day a sheet can show (NaN, below 1 for a date, below 0 for a time, past 9999-12-31) gives the
// error cell "########", as the spreadsheet shows it, never a nearby day.
QString serialToText(double serial, bool date1904, int kind, Sheet::CellType* type);
// The text Excel shows for a date cell whose value is no date.
inline const char* const kNoDateText = "########";

// Kind of a number format by its id and the workbook's own format codes: 0 not a date, 1 date,
// 2 date and time, 3 time.
int formatKind(int id, const QHash<int, QString>& custom);

// A number cell of a worksheet: by the kind of its format a date, date-time or time, else a
// number; a value that is no number (NaN, an infinity) is the error cell "#NUM!".
Sheet::Cell numberCell(double value, int kind, bool date1904);

// What the BIFF8 records of an .xls file's first worksheet hold beyond what libfreexl reads: the
// exact values of its number cells (dates as the spreadsheet counts them), the cached results of
// its formula cells, its boolean and error cells and its merged ranges, laid over `sheet`. False
// with a message when a BIFF8 workbook's records are damaged; true without a change for a
// workbook of an older BIFF version (libfreexl's reading stands).
bool readXlsRecords(const QByteArray& file, Sheet& sheet, QString& error);

} // namespace sheetio
