// The BIFF8 records of an .xls workbook that libfreexl leaves out or reads inexactly: formula cells
// (their cached results), number cells with their exact values (a date far in the future, NaN in a
// crafted file), boolean and error cells, merged ranges. The workbook stream is taken out of the
// OLE2 compound file here; every offset and length read from the file is checked before use, so a
// damaged file gives a message (and this runs in the helper process anyway).

#include "platform/sheet/SheetReaders.h"

#include <QtEndian>
#include <cstring>
#include <vector>

namespace sheetio {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

QString xlsDamaged(const QString& why)
{
    return QStringLiteral("Excel文件已损坏或格式不正确（%1）。").arg(why);
}

quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
double f64(const QByteArray& b, qsizetype at)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + at);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The OLE2 compound file: just enough to take one stream out of it.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file) : m_file(file) {}

    // The stream of that name in the root storage; false with a reason when the file is damaged,
    // true with an empty `found` when there is no such stream.
    bool stream(const QString& name, QByteArray& out, bool& found, QString& why)
    {
        found = false;
        if (!header(why)) return false;
        QByteArray dir;
        if (!chain(m_fat, u32(m_file, 0x30), m_sector, dir, why)) return false;
        QByteArray miniStream;
        bool haveMini = false;
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const int type = quint8(dir[at + 0x42]);
            const int nameBytes = u16(dir, at + 0x40);
            const quint32 start = u32(dir, at + 0x74);
            const quint32 size = u32(dir, at + 0x78);
            if (type == 5 && at == 0) { // the root entry: the mini stream
                if (!chain(m_fat, start, m_sector, miniStream, why)) return false;
                haveMini = true;
                continue;
            }
            if (type != 2 || nameBytes < 2 || nameBytes > 64) continue;
            QString entry;
            for (int i = 0; i + 1 < nameBytes - 1; i += 2)
                entry += QChar(u16(dir, at + i));
            if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
            found = true;
            if (size < u32(m_file, 0x38)) { // in the mini stream
                if (!haveMini) {
                    why = QStringLiteral("缺少迷你流");
                    return false;
                }
                std::vector<quint32> miniFat;
                QByteArray miniFatBytes;
                if (!chain(m_fat, u32(m_file, 0x3C), m_sector, miniFatBytes, why)) return false;
                for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                    miniFat.push_back(u32(miniFatBytes, i));
                if (!chainIn(miniFat, start, 64, miniStream, 0, out, why)) return false;
            } else if (!chain(m_fat, start, m_sector, out, why)) {
                return false;
            }
            if (out.size() < qsizetype(size)) {
                why = QStringLiteral("数据流不完整");
                return false;
            }
            out.truncate(size);
            return true;
        }
        return true;
    }

private:
    bool header(QString& why)
    {
        if (m_file.size() < 512 || !m_file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
            why = QStringLiteral("文件头无效");
            return false;
        }
        const int shift = u16(m_file, 0x1E);
        if (shift != 9 && shift != 12) {
            why = QStringLiteral("文件头无效");
            return false;
        }
        m_sector = 1 << shift;
        // The sectors of the FAT: 109 in the header, the rest in the DIFAT chain.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(m_file, 0x2C);
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(m_file, 0x4C + 4 * i));
        quint32 difat = u32(m_file, 0x44);
        const qint64 sectors = (m_file.size() + m_sector - 1) / m_sector;
        for (qint64 guard = 0; difat < kEndOfChain - 1 && fatSectors.size() < fatCount; ++guard) {
            const qint64 at = qint64(difat + 1) * m_sector;
            if (guard > sectors || at + m_sector > m_file.size()) {
                why = QStringLiteral("文件内容不完整或已损坏");
                return false;
            }
            for (int i = 0; i < m_sector / 4 - 1 && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(m_file, at + 4 * i));
            difat = u32(m_file, at + m_sector - 4);
        }
        if (fatSectors.size() > size_t(sectors)) {
            why = QStringLiteral("文件内容不完整或已损坏");
            return false;
        }
        m_fat.clear();
        for (quint32 s : fatSectors) {
            const qint64 at = qint64(s + 1) * m_sector;
            if (s >= kEndOfChain - 1 || at + m_sector > m_file.size()) {
                why = QStringLiteral("文件内容不完整或已损坏");
                return false;
            }
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(m_file, at + 4 * i));
        }
        return true;
    }

    // The sectors of a chain in the file, one after the other.
    bool chain(const std::vector<quint32>& fat, quint32 start, int size, QByteArray& out, QString& why) const
    {
        return chainIn(fat, start, size, m_file, m_sector, out, why);
    }

    // A chain of sectors of `size` bytes in `space`, whose sector n lies at (n × size + base).
    static bool chainIn(const std::vector<quint32>& fat, quint32 start, int size, const QByteArray& space,
                        qint64 base, QByteArray& out, QString& why)
    {
        out.clear();
        qint64 steps = 0;
        for (quint32 s = start; s != kEndOfChain; s = fat[s]) {
            const qint64 at = base + qint64(s) * size;
            if (s >= fat.size() || at + size > space.size() || ++steps > qint64(fat.size())) {
                why = QStringLiteral("文件内容不完整或已损坏");
                return false;
            }
            out.append(space.constData() + at, size);
        }
        return true;
    }

    const QByteArray& m_file;
    int m_sector = 512;
    std::vector<quint32> m_fat;
};

struct Record {
    quint16 type = 0;
    QByteArray data;
};

// The records of the workbook stream from `at`, each with its CONTINUE records joined to it
// (`continues` holds where each continuation began, for the strings that restart there).
class Records {
public:
    explicit Records(const QByteArray& stream) : m_stream(stream) {}
    void seek(qsizetype at) { m_at = at; }
    // False at the end of the stream; `damaged` when a record runs past it.
    bool next(Record& r, std::vector<qsizetype>& continues, bool& damaged)
    {
        continues.clear();
        damaged = false;
        if (m_at + 4 > m_stream.size()) return false;
        r.type = u16(m_stream, m_at);
        const quint16 len = u16(m_stream, m_at + 2);
        if (m_at + 4 + len > m_stream.size()) {
            damaged = true;
            return false;
        }
        r.data = m_stream.mid(m_at + 4, len);
        m_at += 4 + len;
        while (m_at + 4 <= m_stream.size() && u16(m_stream, m_at) == 0x003C) {
            const quint16 more = u16(m_stream, m_at + 2);
            if (m_at + 4 + more > m_stream.size()) {
                damaged = true;
                return false;
            }
            continues.push_back(r.data.size());
            r.data += m_stream.mid(m_at + 4, more);
            m_at += 4 + more;
        }
        return true;
    }

private:
    const QByteArray& m_stream;
    qsizetype m_at = 0;
};

// An XLUnicodeString (16-bit count) at `at`; a continuation restarts the characters with a new
// flags byte. False when it runs past the record.
bool unicodeString(const QByteArray& d, qsizetype at, const std::vector<qsizetype>& continues, QString& out)
{
    out.clear();
    if (at + 3 > d.size()) return false;
    int left = u16(d, at);
    quint8 flags = quint8(d[at + 2]);
    at += 3;
    while (left > 0) {
        qsizetype end = d.size();
        for (qsizetype c : continues)
            if (c > at) {
                end = c;
                break;
            }
        const int width = (flags & 0x01) ? 2 : 1;
        while (left > 0 && at + width <= end) {
            out += QChar(width == 2 ? u16(d, at) : quint8(d[at]));
            at += width;
            --left;
        }
        if (left == 0) break;
        if (at != end || at >= d.size()) return false;
        flags = quint8(d[at]);
        ++at;
    }
    return true;
}

double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

} // namespace

bool readXlsRecords(const QByteArray& file, Sheet& sheet, QString& error)
{
    CompoundFile ole(file);
    QByteArray stream;
    bool found = false;
    QString why;
    if (!ole.stream(QStringLiteral("Workbook"), stream, found, why)) {
        error = xlsDamaged(why);
        return false;
    }
    if (!found) return true; // an older workbook ("Book"): libfreexl's reading stands

    Records records(stream);
    Record r;
    std::vector<qsizetype> continues;
    bool damaged = false;
    // The globals: BIFF version, date system, number formats, cell formats, the first sheet.
    if (!records.next(r, continues, damaged) || r.type != 0x0809 || r.data.size() < 2) {
        error = xlsDamaged(QStringLiteral("工作簿数据无效"));
        return false;
    }
    if (u16(r.data, 0) != 0x0600) return true; // not BIFF8
    bool date1904 = false;
    QHash<int, QString> formats;
    std::vector<int> xfFormats;
    qint64 sheetAt = -1;
    for (;;) {
        if (!records.next(r, continues, damaged)) {
            error = xlsDamaged(QStringLiteral("工作簿数据不完整"));
            return false;
        }
        if (r.type == 0x000A) break; // EOF of the globals
        if (r.type == 0x002F) return true; // FILEPASS: encrypted, libfreexl has refused it already
        if (r.type == 0x0022 && r.data.size() >= 2) {
            date1904 = u16(r.data, 0) == 1;
        } else if (r.type == 0x041E && r.data.size() >= 2) {
            QString code;
            if (unicodeString(r.data, 2, continues, code)) formats.insert(u16(r.data, 0), code);
        } else if (r.type == 0x00E0 && r.data.size() >= 4) {
            xfFormats.push_back(u16(r.data, 2));
        } else if (r.type == 0x0085 && r.data.size() >= 4 && sheetAt < 0) {
            sheetAt = u32(r.data, 0);
        }
    }
    if (sheetAt < 0) return true; // libfreexl has said what is missing
    std::vector<int> kinds;
    kinds.reserve(xfFormats.size());
    for (int id : xfFormats)
        kinds.push_back(formatKind(id, formats));
    auto kindOf = [&](int xf) { return xf >= 0 && size_t(xf) < kinds.size() ? kinds[size_t(xf)] : 0; };

    if (sheetAt >= stream.size()) {
        error = xlsDamaged(QStringLiteral("工作表位置无效"));
        return false;
    }
    records.seek(sheetAt);
    if (!records.next(r, continues, damaged) || r.type != 0x0809) {
        error = xlsDamaged(QStringLiteral("工作表数据无效"));
        return false;
    }
    auto put = [&](int row, int col, const Sheet::Cell& cell) {
        if (cell.type == Sheet::CellType::Text && cell.text.isEmpty())
            sheet.SetCell(row + 1, col + 1, Sheet::Cell());
        else
            sheet.SetCell(row + 1, col + 1, cell);
        return !sheet.TooBig();
    };
    int depth = 1;     // a chart inside the sheet has BOF..EOF of its own
    int stringAt[2] = {-1, -1}; // the formula cell whose text result the next STRING record holds
    while (depth > 0) {
        if (!records.next(r, continues, damaged)) {
            if (damaged) {
                error = xlsDamaged(QStringLiteral("工作表数据不完整"));
                return false;
            }
            break; // a stream that ends without EOF: what was read stands
        }
        const QByteArray& d = r.data;
        if (r.type == 0x0809) {
            ++depth;
            continue;
        }
        if (r.type == 0x000A) {
            --depth;
            continue;
        }
        if (depth > 1) continue;
        bool ok = true;
        switch (r.type) {
        case 0x0203: // NUMBER
            if (d.size() >= 14) ok = put(u16(d, 0), u16(d, 2), numberCell(f64(d, 6), kindOf(u16(d, 4)), date1904));
            break;
        case 0x027E: // RK
            if (d.size() >= 10) ok = put(u16(d, 0), u16(d, 2), numberCell(rkValue(u32(d, 6)), kindOf(u16(d, 4)), date1904));
            break;
        case 0x00BD: // MULRK
            if (d.size() >= 6) {
                const int row = u16(d, 0), first = u16(d, 2);
                for (qsizetype i = 0; ok && 4 + i * 6 + 6 <= d.size() - 2; ++i)
                    ok = put(row, first + int(i),
                             numberCell(rkValue(u32(d, 4 + i * 6 + 2)), kindOf(u16(d, 4 + i * 6)), date1904));
            }
            break;
        case 0x0205: // BOOLERR
            if (d.size() >= 8) {
                Sheet::Cell cell;
                if (d[7]) {
                    cell.type = Sheet::CellType::Error;
                    cell.text = errorText(quint8(d[6]));
                } else {
                    cell.type = Sheet::CellType::Bool;
                    cell.number = d[6] ? 1 : 0;
                    cell.text = d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                }
                ok = put(u16(d, 0), u16(d, 2), cell);
            }
            break;
        case 0x0006: // FORMULA: the result the file keeps with it
            stringAt[0] = -1;
            if (d.size() >= 14) {
                const int row = u16(d, 0), col = u16(d, 2);
                Sheet::Cell cell;
                if (u16(d, 12) != 0xFFFF) {
                    cell = numberCell(f64(d, 6), kindOf(u16(d, 4)), date1904);
                } else {
                    switch (quint8(d[6])) {
                    case 0: // text: in the STRING record that follows
                        stringAt[0] = row;
                        stringAt[1] = col;
                        continue;
                    case 1:
                        cell.type = Sheet::CellType::Bool;
                        cell.number = d[8] ? 1 : 0;
                        cell.text = d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                        break;
                    case 2:
                        cell.type = Sheet::CellType::Error;
                        cell.text = errorText(quint8(d[8]));
                        break;
                    default: // an empty text
                        cell.type = Sheet::CellType::Text;
                        break;
                    }
                }
                ok = put(row, col, cell);
            }
            break;
        case 0x0207: // STRING: the text result of the formula before it
            if (stringAt[0] >= 0) {
                Sheet::Cell cell;
                cell.type = Sheet::CellType::Text;
                if (!unicodeString(d, 0, continues, cell.text)) {
                    error = xlsDamaged(QStringLiteral("公式结果无效"));
                    return false;
                }
                if (cell.text.size() > Sheet::kMaxCellChars) {
                    error = Sheet::CellTooLongMessage(stringAt[0] + 1, stringAt[1] + 1);
                    return false;
                }
                ok = put(stringAt[0], stringAt[1], cell);
                stringAt[0] = -1;
            }
            break;
        case 0x00E5: // MERGEDCELLS
            if (d.size() >= 2) {
                const int n = u16(d, 0);
                for (int i = 0; i < n && 2 + i * 8 + 8 <= d.size(); ++i) {
                    const qsizetype at = 2 + i * 8;
                    sheet.AddMerged(u16(d, at) + 1, u16(d, at + 4) + 1, u16(d, at + 2) + 1, u16(d, at + 6) + 1);
                }
            }
            break;
        default:
            break;
        }
        if (!ok) {
            error = sheet.LimitMessage();
            return false;
        }
    }
    return sheet.FillMerged(error);
}

} // namespace sheetio
