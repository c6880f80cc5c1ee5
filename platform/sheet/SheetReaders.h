#pragma once
// The format readers behind Sheet::Read (internal to platform/sheet).

#include "platform/sheet/Sheet.h"

#include <QByteArray>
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
// kind: 1 date only, 2 date and time, 3 time only, 0 chosen from the value.
QString serialToText(double serial, bool date1904, int kind, Sheet::CellType* type);

} // namespace sheetio
