/*
 * Builds spreadsheet files for tests from literals and plain structs, without a spreadsheet
 * library. For .xlsx, xlsxParts assembles the XML parts and leaves the worksheet open at its end,
 * so that makeXlsx can close it in memory while writeRepeatedXlsx lets libzip pull it from a
 * generator. For .xls, biff writes the record stream and makeXls wraps it in a compound file of
 * 512-byte sectors. The put helpers append little-endian fields, and the offsets and sector
 * numbers are computed from array lengths, so a field of the wrong width shifts everything after
 * it.
 */
#include "tests/harness/SheetFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <zip.h>

namespace fixtures {

// The archive is written to a path in a temporary folder and read back, and the folder goes away
// on return. An empty array means that libzip could not create or finish the archive.
QByteArray makeZip(const QList<QPair<QString, QByteArray>>& parts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.zip"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    std::vector<QByteArray> keep; // the buffers must live until zip_close
    keep.reserve(size_t(parts.size()));
    for (const auto& p : parts) {
        keep.push_back(p.second);
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it, and reads it only in zip_close.
        zip_source_t* src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        zip_file_add(z, p.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    // The parts are read, deflated and written here, so this is where a bad source or a full disk
    // shows. A failed zip_close leaves the handle open, hence the discard.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    // Declared after dir, so the file is closed before the folder is removed.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

namespace {

// The parts of makeXlsx, the worksheet last, which ends with its <sheetData> content.
QList<QPair<QString, QByteArray>> xlsxParts(const XlsxParts& p)
{
    QList<QPair<QString, QByteArray>> parts;
    parts << qMakePair(QStringLiteral("[Content_Types].xml"),
                       QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                  R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                                  R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"));
    QByteArray wb = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
    if (p.date1904) wb += R"(<workbookPr date1904="1"/>)";
    // The sheet name goes in as it is, so characters special to XML must come already escaped. The
    // id rId7 must match the worksheet relationship below; a reader has to follow it to data.xml
    // and cannot assume a usual part name.
    wb += R"(<sheets><sheet name=")" + p.sheetName.toUtf8() + R"(" sheetId="1" r:id="rId7"/></sheets></workbook>)";
    parts << qMakePair(QStringLiteral("xl/workbook.xml"), wb);
    QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/>)"
        R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    // The test is isNull, not isEmpty: a default-made array leaves the part out, while an empty
    // but non-null one gives a part with no strings in it. The same test below must agree, or the
    // relationship would point to nothing.
    if (!p.sharedStrings.isNull())
        rels +=
            R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/>)";
    rels += "</Relationships>";
    parts << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    // A cell's style index counts in cellXfs. The one cellStyleXfs entry carries the date format
    // 14, so a reader that looked in the wrong list would take plain numbers for dates.
    parts << qMakePair(QStringLiteral("xl/styles.xml"),
                       QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                  R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)") +
                           "<numFmts>" + p.numFmts + "</numFmts>" +
                           R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)" + "<cellXfs>" + p.cellXfs +
                           "</cellXfs></styleSheet>");
    if (!p.sharedStrings.isNull())
        parts << qMakePair(QStringLiteral("xl/strings.xml"),
                           QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)") +
                               p.sharedStrings + "</sst>");
    // Must stay the last part and stay unclosed: both callers take parts.last() and add the rest
    // of the worksheet to it.
    parts << qMakePair(
        QStringLiteral("xl/worksheets/data.xml"),
        QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                   R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
            p.sheetData);
    return parts;
}

// Fixed closing tags for the generated worksheet; afterSheetData is used by makeXlsx only.
const QByteArray kSheetEnd = "</sheetData></worksheet>";

// The worksheet's remaining bytes, made as libzip asks for them.
struct Repeated {
    QByteArray head, body, tail;
    qint64 times = 0;
    qint64 done = 0;   // whole bodies given
    int piece = 0;     // 0 head, 1 body, 2 tail, 3 end
    qsizetype at = 0;  // within the piece

    // The libzip source callback, with self pointing to the Repeated that writeRepeatedXlsx keeps
    // on its stack.
    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t cmd)
    {
        auto* r = static_cast<Repeated*>(self);
        switch (cmd) {
        // Opening rewinds to the start of head, so the source gives the same bytes each time it is
        // opened.
        case ZIP_SOURCE_OPEN:
            r->done = r->at = 0;
            r->piece = 0;
            return 0;
        case ZIP_SOURCE_READ: return r->Read(static_cast<char*>(data), length);
        // The stat is left with no valid field, so the size is not announced and libzip reads
        // until Read returns 0. The return value has to be the size of the struct.
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            return sizeof(*st);
        }
        // Nothing to release, as the struct belongs to the caller.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default: return -1;
        }
    }

    // Fills out across piece borders and keeps its place for the next call. With a head of 3
    // bytes, a body of 4 given 2 times, a tail of 2 and reads of 5, the calls return 5 (head and 2
    // of the body), 5, 3 and then 0, which ends the data.
    zip_int64_t Read(char* out, zip_uint64_t length)
    {
        zip_uint64_t given = 0;
        while (given < length && piece < 3) {
            const QByteArray& from = piece == 0 ? head : piece == 1 ? body : tail;
            // Checked before copying, so a times of 0 or less goes from head straight to tail.
            if (piece == 1 && done >= times) {
                piece = 2;
                at = 0;
                continue;
            }
            const qsizetype n = qsizetype(qMin<zip_uint64_t>(length - given, zip_uint64_t(from.size() - at)));
            std::memcpy(out + given, from.constData() + at, size_t(n));
            given += zip_uint64_t(n);
            at += n;
            // The piece is not used up, so the output is full and the loop ends; at stays where
            // the next call resumes.
            if (at < from.size()) continue;
            at = 0;
            if (piece == 1)
                ++done;
            else
                ++piece;
        }
        return zip_int64_t(given);
    }
};

} // namespace

QByteArray makeXlsx(const XlsxParts& p)
{
    QList<QPair<QString, QByteArray>> parts = xlsxParts(p);
    parts.last().second += "</sheetData>" + p.afterSheetData + "</worksheet>";
    return makeZip(parts);
}

bool writeRepeatedXlsx(const QString& path, const XlsxParts& p, const QByteArray& body, qint64 times,
                       const QByteArray& tail)
{
    // Both parts and sheet must outlive zip_close, since libzip holds only pointers into them.
    const QList<QPair<QString, QByteArray>> parts = xlsxParts(p);
    Repeated sheet;
    sheet.head = parts.last().second;
    sheet.body = body;
    sheet.times = times;
    sheet.tail = tail + kSheetEnd;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    // Stops before the last part, the worksheet, which is added from the generator instead.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        zip_file_add(z, parts[i].first.toUtf8().constData(),
                     zip_source_buffer(z, parts[i].second.constData(), zip_uint64_t(parts[i].second.size()), 0),
                     ZIP_FL_ENC_UTF_8);
    const zip_int64_t index = zip_file_add(z, parts.last().first.toUtf8().constData(),
                                           zip_source_function(z, &Repeated::Callback, &sheet), ZIP_FL_ENC_UTF_8);
    // The fastest deflate: the body repeats, and a test waits for each megabyte of it.
    if (index >= 0) zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return true;
}

namespace {

void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void putDouble(QByteArray& b, double d)
{
    quint64 u;
    std::memcpy(&u, &d, 8);
    char c[8];
    qToLittleEndian(u, c);
    b.append(c, 8);
}
// One BIFF record: type, data length, data. The length has 16 bits and nothing is split over
// further records, so the data must stay below 65536 bytes.
void record(QByteArray& b, quint16 type, const QByteArray& data)
{
    put16(b, type);
    put16(b, quint16(data.size()));
    b += data;
}
// Writes UTF-16 code units without a terminator, so the size() of the string is the right count
// for the length fields written before it.
QByteArray utf16(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        put16(out, c.unicode());
    return out;
}
void set32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// The BIFF8 workbook stream.
QByteArray biff(const std::vector<XlsCell>& cells, const QString& sheetName, const std::vector<XlsMerge>& merges)
{
    // Each distinct text once, in order of first use; text cells store their index in this list.
    QStringList sst;
    for (const auto& c : cells)
        if (c.kind == XlsCell::Text && !sst.contains(c.text)) sst << c.text;

    QByteArray s;
    QByteArray bof;
    put16(bof, 0x0600);
    put16(bof, 0x0005);
    put16(bof, 0x0DBB);
    put16(bof, 0x07CC);
    put32(bof, 0);
    put32(bof, 6);
    record(s, 0x0809, bof);
    QByteArray cp;
    put16(cp, 1200);
    record(s, 0x0042, cp);
    QByteArray dm;
    put16(dm, 0);
    record(s, 0x0022, dm);
    QByteArray font;
    put16(font, 200);
    put16(font, 0);
    put16(font, 0x7FFF);
    put16(font, 400);
    put16(font, 0);
    font.append(char(0));
    font.append(char(0));
    font.append(char(0));
    font.append(char(0));
    font.append(char(5));
    font.append(char(1));
    font += utf16(QStringLiteral("Arial"));
    for (int i = 0; i < 5; ++i)
        record(s, 0x0031, font);
    auto xf = [&](quint16 fmt, quint16 flags) {
        QByteArray x;
        put16(x, 0);
        put16(x, fmt);
        put16(x, flags);
        x.append(QByteArray(14, '\0'));
        record(s, 0x00E0, x);
    };
    // Cells name a format by its position among these records, so exactly 15 must come before the
    // two that the cells use as 15 and 16.
    for (int i = 0; i < 15; ++i)
        xf(0, 0xFFF5); // style records
    xf(0, 0x0001);     // 15: default cell format
    xf(14, 0x0001);    // 16: a date
    // Where the sheet's stream offset will lie: after the 4 bytes of record type and length, as
    // the first field of the data. It is written as 0 and patched once the position of the sheet
    // is known.
    const int boundsheetAt = int(s.size()) + 4;
    QByteArray bs;
    put32(bs, 0);
    bs.append(char(0));
    bs.append(char(0));
    bs.append(char(sheetName.size()));
    bs.append(char(1));
    bs += utf16(sheetName);
    record(s, 0x0085, bs);
    QByteArray sstRec;
    put32(sstRec, quint32(sst.size()));
    put32(sstRec, quint32(sst.size()));
    for (const QString& t : sst) {
        put16(sstRec, quint16(t.size()));
        sstRec.append(char(1));
        sstRec += utf16(t);
    }
    record(s, 0x00FC, sstRec);
    record(s, 0x000A, {});

    set32(s, boundsheetAt, quint32(s.size())); // the sheet's BOF follows
    QByteArray sbof;
    put16(sbof, 0x0600);
    put16(sbof, 0x0010);
    put16(sbof, 0x0DBB);
    put16(sbof, 0x07CC);
    put32(sbof, 0);
    put32(sbof, 6);
    record(s, 0x0809, sbof);
    int lastRow = 0, lastCol = 0;
    for (const auto& c : cells) {
        lastRow = std::max(lastRow, c.row);
        lastCol = std::max(lastCol, c.col);
    }
    // The bounds are one past the last row and column: a single cell at row 2, column 3 gives 3
    // and 4, and no cells give 0 and 0.
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(cells.empty() ? 0 : lastRow + 1));
    put16(dim, 0);
    put16(dim, quint16(cells.empty() ? 0 : lastCol + 1));
    put16(dim, 0);
    record(s, 0x0200, dim);
    for (const auto& c : cells) {
        QByteArray d;
        put16(d, quint16(c.row));
        put16(d, quint16(c.col));
        switch (c.kind) {
        case XlsCell::Text:
            put16(d, 15);
            put32(d, quint32(sst.indexOf(c.text)));
            record(s, 0x00FD, d);
            break;
        case XlsCell::Number:
            put16(d, 15);
            putDouble(d, c.number);
            record(s, 0x0203, d);
            break;
        case XlsCell::Rk:
            put16(d, 15);
            // The value sits above two flag bits, of which 0x02 marks an integer: 5 becomes 22. A
            // fraction is cut off, and the integer must fit 30 signed bits.
            put32(d, (quint32(qint32(c.number)) << 2) | 0x02);
            record(s, 0x027E, d);
            break;
        case XlsCell::Date:
            put16(d, 16);
            putDouble(d, c.number);
            record(s, 0x0203, d);
            break;
        case XlsCell::Blank:
            put16(d, 15);
            record(s, 0x0201, d);
            break;
        case XlsCell::FormulaNumber:
        case XlsCell::FormulaDate:
        case XlsCell::FormulaText: {
            put16(d, c.kind == XlsCell::FormulaDate ? 16 : 15);
            // The cached result takes 8 bytes either way: a double, or for a text 1 + 5 zero bytes
            // and the marker 0xFFFF.
            if (c.kind == XlsCell::FormulaText) {
                d.append(char(0)); // a text result, in the STRING record that follows
                d.append(QByteArray(5, '\0'));
                put16(d, 0xFFFF);
            } else {
                putDouble(d, c.number);
            }
            put16(d, 0);      // grbit
            put32(d, 0);      // chn
            put16(d, 3);      // cce: one token
            // The formula is the constant 1 whatever the cached result, so a test can tell whether
            // a reader uses the cache.
            d.append(char(0x1E)); // ptgInt
            put16(d, 1);
            record(s, 0x0006, d);
            if (c.kind == XlsCell::FormulaText) {
                QByteArray str;
                put16(str, quint16(c.text.size()));
                str.append(char(1));
                str += utf16(c.text);
                record(s, 0x0207, str);
            }
            break;
        }
        case XlsCell::Error:
            put16(d, 15);
            d.append(char(int(c.number)));
            // Marks the byte before it as an error code rather than a boolean.
            d.append(char(1));
            record(s, 0x0205, d);
            break;
        }
    }
    if (!merges.empty()) {
        QByteArray m;
        put16(m, quint16(merges.size()));
        for (const XlsMerge& r : merges) {
            put16(m, quint16(r.row1));
            put16(m, quint16(r.row2));
            put16(m, quint16(r.col1));
            put16(m, quint16(r.col2));
        }
        record(s, 0x00E5, m);
    }
    record(s, 0x000A, {});
    return s;
}

} // namespace

QByteArray makeXls(const std::vector<XlsCell>& cells, const QString& sheetName, const std::vector<XlsMerge>& merges)
{
    QByteArray stream = biff(cells, sheetName, merges);
    const quint32 streamSize = quint32(stream.size());
    // Streams under 4096 bytes would live in the mini stream; keep it in ordinary sectors.
    QByteArray padded = stream;
    // The zeros lie after the closing record of the sheet, and the declared size counts them.
    if (padded.size() < 4096) padded.append(QByteArray(4096 - padded.size(), '\0'));
    const quint32 declaredSize = quint32(padded.size());
    Q_UNUSED(streamSize);
    // Fills the last sector; the outer modulo adds nothing when the size already fits. 5000 bytes
    // get 120 more, which makes 10 sectors.
    padded.append(QByteArray((512 - padded.size() % 512) % 512, '\0'));
    const quint32 n = quint32(padded.size() / 512);
    const quint32 end = 0xFFFFFFFE, freeSect = 0xFFFFFFFF, none = 0xFFFFFFFF;

    // The header fills exactly 512 bytes, and sectors are counted after it: 0 is the FAT, 1 to n
    // the stream, n + 1 the directory. The first of the 109 FAT locations at the end is therefore
    // 0 and the others are free.
    QByteArray header;
    header += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header += QByteArray(6, '\0');
    put32(header, 0);
    put32(header, 1);
    put32(header, n + 1);
    put32(header, 0);
    put32(header, 4096);
    put32(header, end);
    put32(header, 0);
    put32(header, end);
    put32(header, 0);
    put32(header, 0);
    for (int i = 1; i < 109; ++i)
        put32(header, freeSect);

    // Each entry names the sector that follows in its chain. For n = 8, entries 1 to 7 hold 2 to
    // 8, and entries 8 and 9 end the stream and the directory. One sector has room for 128
    // entries, which bounds the stream to 126 sectors.
    QByteArray fat;
    put32(fat, 0xFFFFFFFD);
    for (quint32 i = 1; i <= n; ++i)
        put32(fat, i == n ? end : i + 1);
    put32(fat, end);
    while (fat.size() < 512)
        put32(fat, freeSect);

    // One directory entry of 128 bytes; four of them fill the directory's sector. The name length
    // is in bytes and includes the terminator, so "Workbook" gives 18; an unused entry has length
    // 0.
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        QByteArray nm = utf16(name);
        if (!name.isEmpty()) put16(nm, 0);
        e += nm;
        e += QByteArray(64 - nm.size(), '\0');
        put16(e, quint16(name.isEmpty() ? 0 : nm.size()));
        e.append(char(type));
        e.append(char(type ? 1 : 0));
        put32(e, none);
        put32(e, none);
        put32(e, child);
        e += QByteArray(16 + 4 + 16, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    // The root's child is entry 1, the workbook stream, which starts in sector 1, right after the
    // FAT.
    dir += entry(QStringLiteral("Root Entry"), 5, 1, end, 0);
    dir += entry(QStringLiteral("Workbook"), 2, none, 1, declaredSize);
    dir += entry(QString(), 0, none, 0, 0);
    dir += entry(QString(), 0, none, 0, 0);
    return header + fat + padded + dir;
}

// Replaces what the file held; a write that takes fewer bytes than given counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

} // namespace fixtures
