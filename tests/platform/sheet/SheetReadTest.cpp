// Reading .xlsx, .xls and .csv files through the one Sheet API, and refusing damaged ones.

#include "tests/harness/SheetFiles.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetReaders.h"
#include "tests/harness/SheetCells.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

using fixtures::XlsCell;
using CT = Sheet::CellType;

namespace {

using fixtures::Expect;
using fixtures::checkCells;

class SheetFiles : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(fixtures::writeFile(path, bytes));
        return path;
    }
    QTemporaryDir m_dir;
};

QByteArray sampleXlsx()
{
    fixtures::XlsxParts p;
    p.sheetName = QStringLiteral("药品");
    p.sharedStrings =
        R"(<si><t>药品编码</t></si>)"
        R"(<si><t>药品名称</t></si>)"
        R"(<si><r><t>阿莫西林</t></r><r><rPr><b/></rPr><t xml:space="preserve">胶囊 </t></r><rPh sb="0" eb="1"><t>アモ</t></rPh></si>)"
        R"(<si><t>line_x000D_
two</t></si>)"
        R"(<si><t>零售价</t></si>)";
    p.numFmts = R"(<numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
                R"(<numFmt numFmtId="165" formatCode="#,##0.00&quot;元&quot;"/>)"
                R"(<numFmt numFmtId="166" formatCode="[$-804]yyyy/m/d h:mm"/>)";
    p.cellXfs = R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="22"/>)"
                R"(<xf numFmtId="166"/><xf numFmtId="21"/>)";
    p.sheetData =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="s"><v>4</v></c></row>)"
        // Number code, rich text with a phonetic run, a gap at C, a money-formatted number.
        R"(<row r="2"><c r="A2"><v>6901234567890</v></c><c r="B2" t="s"><v>2</v></c><c r="D2" s="3"><v>12.50</v></c></row>)"
        // Inline strings (plain and rich), a boolean, an error, a formula string.
        R"(<row r="3"><c r="A3" t="inlineStr"><is><t>00017</t></is></c>)"
        R"(<c r="B3" t="inlineStr"><is><r><t>维生素</t></r><r><t>C片</t></r></is></c>)"
        R"(<c r="C3" t="b"><v>1</v></c><c r="D3" t="e"><v>#DIV/0!</v></c><c r="E3" t="str"><f>A1</f><v>药品编码</v></c></row>)"
        // Dates: built-in 14, Chinese custom, date-time 22, custom date-time, time 21.
        R"(<row r="5"><c r="A5" s="1"><v>45419</v></c><c r="B5" s="2"><v>45419</v></c><c r="C5" s="4"><v>45419.5</v></c>)"
        R"(<c r="D5" s="5"><v>45419.75</v></c><c r="E5" s="6"><v>0.25</v></c></row>)"
        // Cells without a reference follow each other; rows without a number follow the last.
        R"(<row><c><v>1</v></c><c t="s"><v>3</v></c><c><v>-0.25</v></c><c><v>1.5E-3</v></c></row>)"
        // Empty cells: no value, empty inline string.
        R"(<row r="8"><c r="A8" s="1"/><c r="B8" t="inlineStr"><is><t></t></is></c><c r="C8"><v>0</v></c></row>)";
    return fixtures::makeXlsx(p);
}

} // namespace

TEST_F(SheetFiles, XlsxCellsOfEveryKind)
{
    Sheet sheet;
    QString error;
    ASSERT_TRUE(Sheet::Read(file(QStringLiteral("goods.xlsx"), sampleXlsx()), sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.Name(), QStringLiteral("药品"));
    EXPECT_EQ(sheet.SourceFormat(), Sheet::Format::Xlsx);
    EXPECT_EQ(sheet.RowCount(), 8);
    EXPECT_EQ(sheet.ColumnCount(), 5);
    checkCells(sheet, {
                          {1, 1, CT::Text, QStringLiteral("药品编码")},
                          {1, 3, CT::Empty, QString()},
                          {1, 4, CT::Text, QStringLiteral("零售价")},
                          {2, 1, CT::Number, QStringLiteral("6901234567890")},
                          {2, 2, CT::Text, QStringLiteral("阿莫西林胶囊 ")},
                          {2, 4, CT::Number, QStringLiteral("12.5")},
                          {3, 1, CT::Text, QStringLiteral("00017")},
                          {3, 2, CT::Text, QStringLiteral("维生素C片")},
                          {3, 3, CT::Bool, QStringLiteral("TRUE")},
                          {3, 4, CT::Error, QStringLiteral("#DIV/0!")},
                          {3, 5, CT::Text, QStringLiteral("药品编码")},
                          {4, 1, CT::Empty, QString()},
                          {5, 1, CT::Date, QStringLiteral("2024-05-07")},
                          {5, 2, CT::Date, QStringLiteral("2024-05-07")},
                          {5, 3, CT::DateTime, QStringLiteral("2024-05-07 12:00:00")},
                          {5, 4, CT::DateTime, QStringLiteral("2024-05-07 18:00:00")},
                          {5, 5, CT::Time, QStringLiteral("06:00:00")},
                          {6, 1, CT::Number, QStringLiteral("1")},
                          {6, 2, CT::Text, QStringLiteral("line\r\ntwo")},
                          {6, 3, CT::Number, QStringLiteral("-0.25")},
                          {6, 4, CT::Number, QStringLiteral("0.0015")},
                          {8, 1, CT::Empty, QString()},
                          {8, 2, CT::Empty, QString()},
                          {8, 3, CT::Number, QStringLiteral("0")},
                          {100, 100, CT::Empty, QString()},
                          {0, 0, CT::Empty, QString()},
                          {-1, 3, CT::Empty, QString()},
                      });
    EXPECT_EQ(sheet.Number(2, 4).value_or(-1), 12.5);
    EXPECT_EQ(sheet.Money(2, 4)->Units(), 125000);
    EXPECT_FALSE(sheet.Number(2, 2).has_value());
}

TEST_F(SheetFiles, Xlsx1904DateSystem)
{
    fixtures::XlsxParts p;
    p.date1904 = true;
    p.cellXfs = R"(<xf numFmtId="0"/><xf numFmtId="14"/>)";
    p.sheetData = R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>43957</v></c></row>)";
    Sheet sheet;
    QString error;
    ASSERT_TRUE(Sheet::Read(file(QStringLiteral("d.xlsx"), fixtures::makeXlsx(p)), sheet, &error))
        << error.toStdString();
    EXPECT_EQ(sheet.Text(1, 1), QStringLiteral("1904-01-01"));
    EXPECT_EQ(sheet.Text(1, 2), QStringLiteral("2024-05-07"));
}

TEST(SheetSerialDates, ExcelsPhantomLeapDay)
{
    struct Case {
        double serial;
        const char* text;
    } cases[] = {
        {1, "1900-01-01"}, {59, "1900-02-28"}, {60, "1900-02-28"}, {61, "1900-03-01"}, {45419, "2024-05-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheetio::serialToText(c.serial, false, 1, nullptr).toStdString(), c.text) << c.serial;
}

TEST_F(SheetFiles, XlsCellsOfEveryKind)
{
    const std::vector<XlsCell> cells{
        {0, 0, XlsCell::Text, QStringLiteral("药品编码")},
        {0, 1, XlsCell::Text, QStringLiteral("药品名称")},
        {0, 2, XlsCell::Text, QStringLiteral("零售价")},
        {1, 0, XlsCell::Rk, {}, 17},
        {1, 1, XlsCell::Text, QStringLiteral("阿莫西林胶囊")},
        {1, 2, XlsCell::Number, {}, 12.5},
        {2, 0, XlsCell::Number, {}, 6901234567890.0},
        {2, 1, XlsCell::Blank, {}, 0},
        {2, 2, XlsCell::Date, {}, 45419},
        {4, 1, XlsCell::Text, QStringLiteral("药品名称")},
    };
    Sheet sheet;
    QString error;
    ASSERT_TRUE(
        Sheet::Read(file(QStringLiteral("goods.xls"), fixtures::makeXls(cells, QStringLiteral("库存"))), sheet, &error))
        << error.toStdString();
    EXPECT_EQ(sheet.SourceFormat(), Sheet::Format::Xls);
    EXPECT_EQ(sheet.Name(), QStringLiteral("库存"));
    EXPECT_EQ(sheet.RowCount(), 5);
    EXPECT_EQ(sheet.ColumnCount(), 3);
    checkCells(sheet, {
                          {1, 1, CT::Text, QStringLiteral("药品编码")},
                          {1, 3, CT::Text, QStringLiteral("零售价")},
                          {2, 1, CT::Number, QStringLiteral("17")},
                          {2, 2, CT::Text, QStringLiteral("阿莫西林胶囊")},
                          {2, 3, CT::Number, QStringLiteral("12.5")},
                          {3, 1, CT::Number, QStringLiteral("6901234567890")},
                          {3, 2, CT::Empty, QString()},
                          {3, 3, CT::Date, QStringLiteral("2024-05-07")},
                          {4, 1, CT::Empty, QString()},
                          {5, 2, CT::Text, QStringLiteral("药品名称")},
                      });
}

TEST(SheetCsv, EncodingsQuotesAndSeparators)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<Expect> cells;
        int rows;
    };
    const QByteArray gbk(
        "\xD2\xA9\xC6\xB7\xB1\xE0\xC2\xEB,\xC3\xFB\xB3\xC6\r\n001,\xD6\xD0\xCE\xC4\r\n"); // 药品编码,名称 / 001,中文
    const std::vector<Case> cases{
        {"utf8",
         QByteArray("药品编码,药品名称\n001,阿莫西林\n"),
         {{1, 1, CT::Text, QStringLiteral("药品编码")}, {2, 2, CT::Text, QStringLiteral("阿莫西林")}},
         2},
        {"utf8 bom crlf",
         QByteArray("\xEF\xBB\xBF"
                    "a,b\r\n1,2\r\n"),
         {{1, 1, CT::Text, QStringLiteral("a")}, {2, 2, CT::Text, QStringLiteral("2")}},
         2},
        {"gbk",
         gbk,
         {{1, 1, CT::Text, QStringLiteral("药品编码")},
          {1, 2, CT::Text, QStringLiteral("名称")},
          {2, 1, CT::Text, QStringLiteral("001")},
          {2, 2, CT::Text, QStringLiteral("中文")}},
         2},
        {"quotes",
         QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n,,x\n"),
         {{1, 1, CT::Text, QStringLiteral("a,b")},
          {1, 2, CT::Text, QStringLiteral("say \"hi\"")},
          {1, 3, CT::Text, QStringLiteral("two\nlines")},
          {2, 1, CT::Empty, QString()},
          {2, 3, CT::Text, QStringLiteral("x")}},
         2},
        {"tabs",
         QByteArray("编码\t名称\n1\t维生素C片"),
         {{1, 2, CT::Text, QStringLiteral("名称")}, {2, 2, CT::Text, QStringLiteral("维生素C片")}},
         2},
        {"empty line in the middle",
         QByteArray("a\n\nb\n"),
         {{1, 1, CT::Text, QStringLiteral("a")}, {2, 1, CT::Empty, QString()}, {3, 1, CT::Text, QStringLiteral("b")}},
         3},
        {"utf16 bom",
         QByteArray("\xFF\xFE"
                    "a\0,\0\x2D\x4E\n\0",
                    10),
         {{1, 1, CT::Text, QStringLiteral("a")}, {1, 2, CT::Text, QStringLiteral("中")}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        QString error;
        ASSERT_TRUE(Sheet::ParseCsv(c.bytes, sheet, &error)) << error.toStdString();
        EXPECT_EQ(sheet.RowCount(), c.rows);
        checkCells(sheet, c.cells);
    }
}

TEST(SheetCsv, NumbersFromText)
{
    Sheet sheet;
    ASSERT_TRUE(Sheet::ParseCsv(QByteArray("12.5,面议, 7 ,-0.5,1e3,,12.34567\n"), sheet));
    EXPECT_EQ(sheet.Number(1, 1).value_or(-1), 12.5);
    EXPECT_FALSE(sheet.Number(1, 2).has_value());
    EXPECT_EQ(sheet.Number(1, 3).value_or(-1), 7);
    EXPECT_EQ(sheet.Number(1, 4).value_or(-1), -0.5);
    EXPECT_FALSE(sheet.Number(1, 5).has_value());
    EXPECT_FALSE(sheet.Number(1, 6).has_value());
    EXPECT_EQ(sheet.Money(1, 7)->Units(), 123457);
}

// Damaged files of every format: a clear message, an empty sheet, no crash.
TEST_F(SheetFiles, DamagedFilesGiveAMessage)
{
    const QByteArray xlsx = sampleXlsx();
    const QByteArray xls =
        fixtures::makeXls({{0, 0, XlsCell::Text, QStringLiteral("药品编码")}, {1, 0, XlsCell::Number, {}, 1}});

    fixtures::XlsxParts badXml;
    badXml.sheetData = R"(<row r="1"><c r="A1"><v>1</v></c>)"; // unclosed row
    fixtures::XlsxParts badIndex;
    badIndex.sharedStrings = R"(<si><t>a</t></si>)";
    badIndex.sheetData = R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)";
    fixtures::XlsxParts badRef;
    badRef.sheetData = R"(<row r="1"><c r="1A"><v>1</v></c></row>)";
    fixtures::XlsxParts hugeRow;
    hugeRow.sheetData = R"(<row r="99999999"><c><v>1</v></c></row>)";
    fixtures::XlsxParts badNumber;
    badNumber.sheetData = R"(<row r="1"><c r="A1"><v>abc</v></c></row>)";
    QByteArray noWorkbook = fixtures::makeZip({{QStringLiteral("hello.txt"), QByteArray("hi")}});
    QByteArray flipped = xlsx;
    // Damage the packed data of the worksheet (the last local file) without touching the directory.
    const qsizetype lastLocal = flipped.lastIndexOf(QByteArray("PK\x03\x04", 4));
    for (qsizetype i = lastLocal + 80; i < lastLocal + 120 && i < flipped.size(); ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);

    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
    };
    std::vector<Case> cases{
        {"empty xlsx", QStringLiteral("e.xlsx"), QByteArray()},
        {"text named xlsx", QStringLiteral("t.xlsx"), QByteArray("药品编码,名称\n")},
        {"xlsx without workbook", QStringLiteral("n.xlsx"), noWorkbook},
        {"xlsx unclosed xml", QStringLiteral("x.xlsx"), fixtures::makeXlsx(badXml)},
        {"xlsx string index", QStringLiteral("i.xlsx"), fixtures::makeXlsx(badIndex)},
        {"xlsx bad reference", QStringLiteral("r.xlsx"), fixtures::makeXlsx(badRef)},
        {"xlsx row out of range", QStringLiteral("h.xlsx"), fixtures::makeXlsx(hugeRow)},
        {"xlsx bad number", QStringLiteral("b.xlsx"), fixtures::makeXlsx(badNumber)},
        {"xlsx damaged data", QStringLiteral("f.xlsx"), flipped},
        {"xls header only", QStringLiteral("h.xls"), xls.left(512)},
        {"xls signature only", QStringLiteral("s.xls"), xls.left(8)},
        {"csv open quote", QStringLiteral("q.csv"), QByteArray("a,\"b\nc,d\n")},
        {"csv binary", QStringLiteral("z.csv"), QByteArray("a,b\0c", 5)},
        {"csv bad encoding", QStringLiteral("g.csv"), QByteArray("a,\xFF\xFF\xFF\n")},
    };
    // Truncations of every size class of both workbooks.
    for (int cut : {30, 100, 200, 400, 600, 1000}) {
        if (cut < xlsx.size()) cases.push_back({"xlsx truncated", QStringLiteral("t%1.xlsx").arg(cut), xlsx.left(cut)});
    }
    for (qsizetype cut : {qsizetype(513), xls.size() / 2, xls.size() - 600, xls.size() - 100})
        cases.push_back({"xls truncated", QStringLiteral("t%1.xls").arg(cut), xls.left(cut)});
    cases.push_back({"xlsx cut near the end", QStringLiteral("end.xlsx"), xlsx.left(xlsx.size() - 10)});

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.file.toStdString());
        Sheet sheet;
        sheet.SetCell(1, 1, {CT::Text, QStringLiteral("old"), 0});
        QString error;
        EXPECT_FALSE(Sheet::Read(file(c.file, c.bytes), sheet, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(sheet.RowCount(), 0);
        EXPECT_EQ(sheet.CellCount(), 0);
    }

    Sheet sheet;
    QString error;
    EXPECT_FALSE(Sheet::Read(m_dir.filePath(QStringLiteral("missing.xlsx")), sheet, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不存在"))) << error.toStdString();
}

TEST(SheetNumberText, PlainDecimalNotation)
{
    EXPECT_EQ(Sheet::NumberText(6901234567890.0), QStringLiteral("6901234567890"));
    EXPECT_EQ(Sheet::NumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(Sheet::NumberText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(Sheet::NumberText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(Sheet::NumberText(1.5e-7), QStringLiteral("0.00000015"));
}

// Damaged copies of each workbook in the fuzz test: 100, the same ones every run (the seed is fixed);
// its long form, `make fuzz`, sets SHEET_FUZZ_ROUNDS higher.
namespace {
int fuzzRounds()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("SHEET_FUZZ_ROUNDS", &ok);
    return ok && n > 0 ? n : 100;
}
} // namespace

namespace {

// The .xls reader helper started once for many files: its "--each" entry reads every file named on
// its input in a child process of its own, as the program's helper started for that file alone,
// under the program's limits of memory and processor time and its wait. A file that ends its
// reader (a crash, a limit, past the wait) has no answer.
struct XlsAnswer {
    bool answered = false;
    QString error; // the helper's refusal; empty when it read the file
    int cells = 0;
};

std::vector<XlsAnswer> readXlsEach(const QStringList& files)
{
    std::vector<XlsAnswer> answers(size_t(files.size()));
    const QString helper = sheetio::xlsHelperProgram();
    EXPECT_FALSE(helper.isEmpty()) << "no yy-xls-reader";
    if (helper.isEmpty()) return answers;
    qsizetype next = 0;
    while (next < files.size()) {
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.setChildProcessModifier([] {
            const rlimit mem{sheetio::kXlsReaderMemoryBytes, sheetio::kXlsReaderMemoryBytes};
            ::setrlimit(RLIMIT_AS, &mem);
            const rlimit cpu{sheetio::kXlsReaderSeconds, sheetio::kXlsReaderSeconds + 5};
            ::setrlimit(RLIMIT_CPU, &cpu);
            const rlimit core{0, 0};
            ::setrlimit(RLIMIT_CORE, &core);
        });
        p.start(helper, {QStringLiteral("--each")});
        if (!p.waitForStarted(30000)) {
            ADD_FAILURE() << "yy-xls-reader does not start: " << qPrintable(p.errorString());
            return answers;
        }
        QByteArray names;
        for (qsizetype i = next; i < files.size(); ++i)
            names += QFileInfo(files[i]).absoluteFilePath().toUtf8() + '\n';
        p.write(names);
        p.closeWriteChannel();
        QByteArray buffer;
        // A child of the helper is ended at the program's wait; the helper itself gets a little more.
        const qint64 wait = (qint64(sheetio::kXlsReaderSeconds) * 2 + 10) * 1000;
        QDeadlineTimer deadline(wait);
        for (;;) {
            const bool ended = p.state() == QProcess::NotRunning;
            buffer += p.readAllStandardOutput();
            while (buffer.size() >= 4 && next < files.size()) {
                const quint32 size = qFromBigEndian<quint32>(buffer.constData());
                if (quint64(buffer.size()) < 4 + quint64(size)) break;
                Sheet sheet;
                XlsAnswer& a = answers[size_t(next)];
                a.answered = size > 0 && buffer[4] == 'A' && sheetio::decodeSheetResult(buffer.mid(5, size - 1), sheet, a.error);
                a.cells = a.answered && a.error.isEmpty() ? int(sheet.CellCount()) : 0;
                buffer.remove(0, 4 + qsizetype(size));
                ++next;
                deadline = QDeadlineTimer(wait);
            }
            if (next == files.size()) break;
            if (ended || deadline.hasExpired()) {
                // The helper itself ended on this file, or read it past the wait: no answer.
                ++next;
                break;
            }
            p.waitForReadyRead(200);
        }
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    return answers;
}

// Every twentieth file the helper answered is read again through the program's own path (a helper
// started for it alone), and every file it did not answer: the program reads it or refuses it with
// a message, and agrees with the helper's answer.
constexpr size_t kReadAgainEvery = 20;

void expectTheProgramReadsOrRefuses(const QStringList& files, const std::vector<XlsAnswer>& answers, int* refused)
{
    for (size_t i = 0; i < answers.size(); ++i) {
        const XlsAnswer& a = answers[i];
        SCOPED_TRACE(files[qsizetype(i)].toStdString());
        if (a.answered && a.error.isEmpty() && i % kReadAgainEvery != 0) continue;
        if (a.answered && !a.error.isEmpty()) {
            if (refused) ++*refused;
            if (i % kReadAgainEvery != 0) continue;
        }
        Sheet sheet;
        QString error;
        const bool ok = Sheet::Read(files[qsizetype(i)], sheet, &error);
        EXPECT_TRUE(ok || !error.isEmpty());
        if (!a.answered) {
            if (refused && !ok) ++*refused;
        } else if (!a.error.isEmpty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.toStdString(), a.error.toStdString());
        } else if (ok) {
            EXPECT_EQ(sheet.CellCount(), a.cells);
        }
    }
}

} // namespace

// Bytes changed at random places: the readers either read the file or refuse it, never crash. The
// .xlsx and .csv readers run in this process; the damaged .xls files are read by one helper for all
// of them, and the program's own path reads again every twentieth and each one that ended its reader.
TEST_F(SheetFiles, ScrambledFilesNeverCrash)
{
    const QByteArray xlsx = sampleXlsx();
    const QByteArray xls = fixtures::makeXls({{0, 0, XlsCell::Text, QStringLiteral("药品编码")},
                                              {1, 0, XlsCell::Number, {}, 1},
                                              {1, 1, XlsCell::Text, QStringLiteral("中文")},
                                              {2, 2, XlsCell::Date, {}, 45419}});
    quint32 seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    QStringList xlsFiles;
    for (const QByteArray* original : {&xlsx, &xls}) {
        for (int round = 0; round < fuzzRounds(); ++round) {
            QByteArray bytes = *original;
            const int flips = 1 + int(next() % 4);
            for (int i = 0; i < flips; ++i)
                bytes[qsizetype(next() % quint32(bytes.size()))] = char(next() & 0xFF);
            const QString path = file(original == &xlsx ? QStringLiteral("s.xlsx")
                                                        : QStringLiteral("s%1.xls").arg(round),
                                      bytes);
            if (original == &xls && Sheet::DetectFormat(path) == Sheet::Format::Xls) {
                xlsFiles << path;
                continue;
            }
            Sheet sheet;
            QString error;
            const bool ok = Sheet::Read(path, sheet, &error);
            EXPECT_TRUE(ok || !error.isEmpty());
        }
    }
    ASSERT_GT(xlsFiles.size(), fuzzRounds() / 2);
    expectTheProgramReadsOrRefuses(xlsFiles, readXlsEach(xlsFiles), nullptr);
}

namespace {

// The BIFF records of a workbook made by the fixture: offset of each record header.
std::vector<qsizetype> recordOffsets(const QByteArray& xls)
{
    std::vector<qsizetype> out;
    // The workbook stream starts with a BIFF8 BOF record (0x0809, 16 bytes, version 0x0600).
    qsizetype pos = xls.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06", 6), 512);
    while (pos >= 0 && pos + 4 <= xls.size()) {
        const int type = quint8(xls[pos]) | (quint8(xls[pos + 1]) << 8);
        const int len = quint8(xls[pos + 2]) | (quint8(xls[pos + 3]) << 8);
        if (type == 0 && len == 0) break; // the padding after the stream
        out.push_back(pos);
        pos += 4 + len;
    }
    return out;
}

} // namespace

// libfreexl does not survive every damaged file; it runs in a helper process, so a file that
// kills the reader is refused with a message and the program goes on. The mutations are those a
// damaged or crafted workbook has: every record's type changed to another cell or structure
// record and its length cut or stretched (a blank cell turned into a short dimensions record
// once killed the program).
TEST_F(SheetFiles, MutatedXlsRecordsGiveAMessageAndNeverEndTheProgram)
{
    const QByteArray xls = fixtures::makeXls({{0, 0, XlsCell::Text, QStringLiteral("药品编码")},
                                              {0, 1, XlsCell::Text, QStringLiteral("药品名称")},
                                              {1, 0, XlsCell::Number, {}, 1},
                                              {1, 1, XlsCell::Blank},
                                              {1, 2, XlsCell::Rk, {}, 7},
                                              {2, 2, XlsCell::Date, {}, 45419},
                                              {3, 1, XlsCell::Blank}});
    const std::vector<qsizetype> records = recordOffsets(xls);
    ASSERT_GT(records.size(), 8u);
    const int types[] = {0x0200, 0x0201, 0x0203, 0x00FD, 0x027E, 0x00FC, 0x0809, 0x000A, 0x0085, 0x00BD};
    QStringList files;
    auto keep = [&](const QByteArray& bytes) { files << file(QStringLiteral("m%1.xls").arg(files.size()), bytes); };
    for (qsizetype at : records) {
        const int len = quint8(xls[at + 2]) | (quint8(xls[at + 3]) << 8);
        for (int type : types) {
            QByteArray bytes = xls;
            bytes[at] = char(type & 0xFF);
            bytes[at + 1] = char(type >> 8);
            keep(bytes);
        }
        for (int newLen : {0, 1, 2, len - 1, len + 1, 0xFFFF}) {
            if (newLen < 0 || newLen == len) continue;
            QByteArray bytes = xls;
            bytes[at + 2] = char(newLen & 0xFF);
            bytes[at + 3] = char(newLen >> 8);
            keep(bytes);
        }
    }
    // One helper reads them all; the program's own path reads again every twentieth and each one
    // that ended its reader.
    int refused = 0;
    expectTheProgramReadsOrRefuses(files, readXlsEach(files), &refused);
    EXPECT_GT(refused, 0);
    SCOPED_TRACE(files.size());

    // The mutation that killed the program: a blank cell turned into a short dimensions record.
    const qsizetype blank = xls.indexOf(QByteArray("\x01\x02\x06\x00", 4));
    ASSERT_GT(blank, 0);
    QByteArray killer = xls;
    killer[blank] = char(0x00);
    Sheet sheet;
    QString error;
    EXPECT_FALSE(Sheet::Read(file(QStringLiteral("k.xls"), killer), sheet, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sheet.CellCount(), 0);
}

// Whatever becomes of the helper (killed by a signal, out of time, nonsense on its output), the
// file is refused with "文件格式错误" and the sheet stays empty.
TEST_F(SheetFiles, AHelperThatDiesOrTalksNonsenseGivesAFormatError)
{
    const QByteArray xls = fixtures::makeXls({{0, 0, XlsCell::Text, QStringLiteral("药品编码")}});
    const QString good = file(QStringLiteral("g.xls"), xls);
    struct Case {
        const char* name;
        QByteArray script;
    };
    for (const Case& c : {Case{"killed by a signal", "#!/bin/sh\nkill -SEGV $$\n"},
                          Case{"nonsense", "#!/bin/sh\necho nonsense\n"},
                          // a helper that asks for 3 GB at once hits its memory limit (2 GB of address
                          // space) and ends; no gigabytes are filled on the way
                          Case{"memory limit", "#!/bin/sh\nexec dd if=/dev/zero of=/dev/null bs=3000000000 count=1\n"}}) {
        SCOPED_TRACE(c.name);
        const QString helper = file(QStringLiteral("helper.sh"), c.script);
        QFile::setPermissions(helper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("YY_XLS_READER", QFile::encodeName(helper));
        Sheet sheet;
        QString error;
        const bool ok = Sheet::Read(good, sheet, &error);
        qunsetenv("YY_XLS_READER");
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QStringLiteral("文件格式错误"))) << qPrintable(error);
        EXPECT_EQ(sheet.CellCount(), 0);
    }
    // The real helper reads it.
    Sheet sheet;
    QString error;
    ASSERT_TRUE(Sheet::Read(good, sheet, &error)) << qPrintable(error);
    EXPECT_EQ(sheet.Text(1, 1), QStringLiteral("药品编码"));
}

// A small file declaring millions of cells is refused quickly, before it takes gigabytes.
TEST_F(SheetFiles, HugeDeclaredSheetsAreRefusedEarly)
{
    struct Case {
        const char* name;
        QByteArray row; // repeated
        int times;
    };
    for (const Case& c : {Case{"cells with values", "<c><v>1</v></c>", Sheet::kMaxCells + 10},
                          Case{"empty cells", "<c/>", Sheet::kMaxCells * 2 + 10},
                          Case{"long texts", "<c t=\"inlineStr\"><is><t>" + QByteArray(4000, 'x') + "</t></is></c>",
                               int(Sheet::kMaxTextChars / 4000) + 10}}) {
        SCOPED_TRACE(c.name);
        // Rows of a thousand cells, written into the archive as they are deflated.
        const int perRow = 1000;
        const QByteArray row = "<row>" + c.row.repeated(perRow) + "</row>";
        const QString path = m_dir.filePath(QStringLiteral("huge.xlsx"));
        ASSERT_TRUE(fixtures::writeRepeatedXlsx(path, {}, row, (c.times + perRow - 1) / perRow, {}));
        Sheet sheet;
        QString error;
        EXPECT_FALSE(Sheet::Read(path, sheet, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("文件太大"))) << qPrintable(error);
        EXPECT_EQ(sheet.CellCount(), 0);
    }
    // CSV the same.
    const QByteArray csv = QByteArray(QByteArray("1,").repeated(100) + "\n").repeated(Sheet::kMaxCells / 100 + 10);
    Sheet sheet;
    QString error;
    EXPECT_FALSE(Sheet::ParseCsv(csv, sheet, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("文件太大"))) << qPrintable(error);
}

// A NUL character cannot be stored: a cell holding one is named in the refusal.
TEST_F(SheetFiles, CellsWithANulCharacterAreRefused)
{
    fixtures::XlsxParts p;
    p.sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>编码</t></is></c></row>)"
                  R"(<row r="3"><c r="B3" t="inlineStr"><is><t>a_x0000_b</t></is></c></row>)";
    Sheet sheet;
    QString error;
    EXPECT_FALSE(Sheet::Read(file(QStringLiteral("nul.xlsx"), fixtures::makeXlsx(p)), sheet, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("第3行第2列"))) << qPrintable(error);
    // A text file with a NUL byte is no text file.
    EXPECT_FALSE(Sheet::ParseCsv(QByteArray("a,b\nc,d\0e\n", 11), sheet, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是文本文件"))) << qPrintable(error);
}

// A cell holds at most Excel's 32,767 characters: a crafted file whose cell holds millions of digits
// is refused at once, without building the text, and no message quotes more than a few dozen
// characters of a cell.
TEST_F(SheetFiles, OverlongCellsAreRefusedQuicklyAndQuotedShort)
{
    const QByteArray longest(Sheet::kMaxCellChars, '7');
    const QByteArray tooLong(Sheet::kMaxCellChars + 1, '7');
    struct Case {
        const char* name;
        fixtures::XlsxParts parts;
        const char* named; // the cell the refusal names, or nullptr when it names the part
    };
    auto sheetOf = [](const QByteArray& data, const QByteArray& shared = {}) {
        fixtures::XlsxParts p;
        p.sheetData = data;
        p.sharedStrings = shared;
        return p;
    };
    const Case cases[] = {
        {"a number of twenty million digits",
         sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"B2\"><v>" + QByteArray(20'000'000, '9') +
                 "</v></c></row>"),
         nullptr},
        {"a number one digit too long", sheetOf("<row r=\"2\"><c r=\"C2\"><v>" + tooLong + "</v></c></row>"), "第2行第3列"},
        {"an inline text one character too long",
         sheetOf("<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>" + tooLong + "</t></is></c></row>"), "第4行第1列"},
        {"a shared string one character too long",
         sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>" + tooLong + "</t></si>"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("long.xlsx"), fixtures::makeXlsx(c.parts));
        Sheet sheet;
        QString error;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Sheet::Read(path, sheet, &error));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(error.contains(QStringLiteral("内容太长"))) << qPrintable(error);
        if (c.named) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.named))) << qPrintable(error);
        }
        EXPECT_LT(error.size(), 120);
        EXPECT_EQ(sheet.CellCount(), 0);
    }

    // A bad number is quoted in a few dozen characters.
    {
        Sheet sheet;
        QString error;
        const QString path = file(QStringLiteral("bad.xlsx"),
                                  fixtures::makeXlsx(sheetOf("<row r=\"1\"><c r=\"A1\"><v>12abc" + QByteArray(5000, '1') +
                                                             "</v></c></row>")));
        EXPECT_FALSE(Sheet::Read(path, sheet, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("12abc111"))) << qPrintable(error);
        EXPECT_LT(error.size(), 150) << qPrintable(error);
    }

    // Exactly the limit is read, as a number and as a text; CSV has the same limit.
    {
        Sheet sheet;
        QString error;
        const QString path = file(QStringLiteral("limit.xlsx"),
                                  fixtures::makeXlsx(sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longest +
                                                             "</t></is></c></row>")));
        ASSERT_TRUE(Sheet::Read(path, sheet, &error)) << qPrintable(error);
        EXPECT_EQ(sheet.Text(1, 1).size(), Sheet::kMaxCellChars);
        EXPECT_TRUE(Sheet::ParseCsv("a," + longest + "\n", sheet, &error)) << qPrintable(error);
        EXPECT_FALSE(Sheet::ParseCsv("a," + tooLong + "\n", sheet, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("第1行第2列的内容太长"))) << qPrintable(error);
        EXPECT_FALSE(Sheet::ParseCsv("a,\"" + tooLong + "\"\n", sheet, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("第1行第2列的内容太长"))) << qPrintable(error);
    }
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(key).append(':')))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A cell is bounded while it is read, however the file cuts it into short runs: a number of 250
// million digits split by empty comments every 300,000 digits is refused after its first runs, the
// reader never holding more than a few hundred megabytes, and every other way of cutting a cell's
// text is refused as well.
TEST_F(SheetFiles, ACellIsBoundedWhileItIsRead)
{
    {
        // Written as it is made: the cell never lies whole in this process's memory either.
        const QString path = m_dir.filePath(QStringLiteral("split.xlsx"));
        fixtures::XlsxParts p;
        p.sheetData = R"(<row r="1"><c r="A1"><v>)";
        ASSERT_TRUE(fixtures::writeRepeatedXlsx(path, p, QByteArray(300'000, '9') + "<!---->", 250'000'000 / 300'000,
                                                "</v></c></row>"));
        // The peak of resident memory starts again from the present size.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
        clear.close();
        const qint64 before = statusKb("VmRSS");
        Sheet sheet;
        QString error;
        EXPECT_FALSE(Sheet::Read(path, sheet, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("第1行第1列的内容太长"))) << qPrintable(error);
        EXPECT_LT(statusKb("VmHWM") - before, 200 * 1024) << "kB more at the peak";
    }
    const QByteArray piece(30'000, '7');
    auto times = [](const QByteArray& b, int n) { return b.repeated(n); };
    struct Case {
        const char* name;
        QByteArray sheetData, sharedStrings;
    };
    const Case cases[] = {
        {"a number split by comments",
         "<row r=\"1\"><c r=\"A1\"><v>" + times(piece + "<!---->", 40) + "</v></c></row>", {}},
        {"a number in many CDATA sections",
         "<row r=\"1\"><c r=\"A1\"><v>" + times("<![CDATA[" + piece + "]]>", 40) + "</v></c></row>", {}},
        {"an inline text in many runs",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + times("<r><t>" + piece + "</t></r>", 40) + "</is></c></row>",
         {}},
        {"an inline text split by comments",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + times(piece + "<!---->", 40) + "</t></is></c></row>", {}},
        {"a shared string in many runs", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
         "<si>" + times("<r><t>" + piece + "</t></r>", 40) + "</si>"},
        {"a shared string split by comments", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
         "<si><t>" + times(piece + "<!---->", 40) + "</t></si>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::XlsxParts p;
        p.sheetData = c.sheetData;
        p.sharedStrings = c.sharedStrings;
        Sheet sheet;
        QString error;
        EXPECT_FALSE(Sheet::Read(file(QStringLiteral("cut.xlsx"), fixtures::makeXlsx(p)), sheet, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("内容太长"))) << qPrintable(error);
        EXPECT_EQ(sheet.CellCount(), 0);
    }
}

// Cells a careless or hostile file holds, read the same from .xlsx and .xls: a number that is no
// number is the error "#NUM!", a date cell holding no day is "########" as the spreadsheet shows
// it, dates are exact to 9999-12-31, formula cells give their cached result, merged cells read as
// their top-left cell. Each is then read as a figure of an import.
TEST_F(SheetFiles, HostileCellsReadAsTheSpreadsheetShowsThemInXlsxAndXls)
{
    using FK = Sheet::Figure::Kind;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QByteArray xlsx; // attributes and content of the <c> element
        XlsCell xls;     // row and column set below
        CT type;
        QString text;
        FK figure;
    };
    const QString noDay = QStringLiteral("########");
    const std::vector<Case> cases{
        {"NaN", R"(><v>NaN</v>)", {0, 0, XlsCell::Number, {}, nan}, CT::Error, QStringLiteral("#NUM!"), FK::Refused},
        {"+infinity", R"(><v>INF</v>)", {0, 0, XlsCell::Number, {}, inf}, CT::Error, QStringLiteral("#NUM!"), FK::Refused},
        {"-infinity", R"(><v>-INF</v>)", {0, 0, XlsCell::Number, {}, -inf}, CT::Error, QStringLiteral("#NUM!"), FK::Refused},
        {"1e308", R"(><v>1E+308</v>)", {0, 0, XlsCell::Number, {}, 1e308}, CT::Number, Sheet::NumberText(1e308), FK::Refused},
        {"12.5", R"(><v>12.5</v>)", {0, 0, XlsCell::Number, {}, 12.5}, CT::Number, QStringLiteral("12.5"), FK::Number},
        {"date 1", R"( s="1"><v>1</v>)", {0, 0, XlsCell::Date, {}, 1}, CT::Date, QStringLiteral("1900-01-01"), FK::Text},
        {"date 2100-03-01", R"( s="1"><v>73110</v>)", {0, 0, XlsCell::Date, {}, 73110}, CT::Date,
         QStringLiteral("2100-03-01"), FK::Text},
        {"date 3000-01-01", R"( s="1"><v>401769</v>)", {0, 0, XlsCell::Date, {}, 401769}, CT::Date,
         QStringLiteral("3000-01-01"), FK::Text},
        {"date 9999-12-31", R"( s="1"><v>2958465</v>)", {0, 0, XlsCell::Date, {}, 2958465}, CT::Date,
         QStringLiteral("9999-12-31"), FK::Text},
        {"date past 9999", R"( s="1"><v>2958466</v>)", {0, 0, XlsCell::Date, {}, 2958466}, CT::Error, noDay, FK::Refused},
        {"date NaN", R"( s="1"><v>NaN</v>)", {0, 0, XlsCell::Date, {}, nan}, CT::Error, noDay, FK::Refused},
        {"date -1", R"( s="1"><v>-1</v>)", {0, 0, XlsCell::Date, {}, -1}, CT::Error, noDay, FK::Refused},
        {"date 0", R"( s="1"><v>0</v>)", {0, 0, XlsCell::Date, {}, 0}, CT::Error, noDay, FK::Refused},
        {"formula number", R"(><f>4.4*2</f><v>8.8</v>)", {0, 0, XlsCell::FormulaNumber, {}, 8.8}, CT::Number,
         QStringLiteral("8.8"), FK::Number},
        {"formula text", R"( t="str"><f>"F"&amp;1</f><v>F1</v>)", {0, 0, XlsCell::FormulaText, QStringLiteral("F1")},
         CT::Text, QStringLiteral("F1"), FK::Text},
        {"formula date", R"( s="1"><f>A1</f><v>401769</v>)", {0, 0, XlsCell::FormulaDate, {}, 401769}, CT::Date,
         QStringLiteral("3000-01-01"), FK::Text},
        {"error value", R"( t="e"><f>1/0</f><v>#DIV/0!</v>)", {0, 0, XlsCell::Error, {}, 0x07}, CT::Error,
         QStringLiteral("#DIV/0!"), FK::Refused},
    };
    // Each case in row i + 1 of column A; B holds a name merged over the first two rows, C a code
    // merged likewise with an empty top-left cell.
    fixtures::XlsxParts p;
    p.cellXfs = R"(<xf numFmtId="0"/><xf numFmtId="14"/>)";
    std::vector<XlsCell> xls;
    for (size_t i = 0; i < cases.size(); ++i) {
        const QByteArray r = QByteArray::number(qulonglong(i + 1));
        p.sheetData += "<row r=\"" + r + "\"><c r=\"A" + r + "\"" + cases[i].xlsx + "</c>";
        if (i == 0) p.sheetData += R"(<c r="B1" t="inlineStr"><is><t>合并名</t></is></c>)";
        if (i == 1) p.sheetData += R"(<c r="B2" t="inlineStr"><is><t>不显示</t></is></c><c r="C2"><v>7</v></c>)";
        p.sheetData += "</row>";
        XlsCell c = cases[i].xls;
        c.row = int(i);
        xls.push_back(c);
    }
    p.afterSheetData = R"(<mergeCells count="2"><mergeCell ref="B1:B2"/><mergeCell ref="C1:C2"/></mergeCells>)";
    xls.push_back({0, 1, XlsCell::Text, QStringLiteral("合并名")});
    xls.push_back({1, 1, XlsCell::Text, QStringLiteral("不显示")});
    xls.push_back({1, 2, XlsCell::Number, {}, 7});
    const std::vector<fixtures::XlsMerge> merges{{0, 1, 1, 1}, {0, 1, 2, 2}};

    for (const auto& [name, bytes] : {std::pair{QStringLiteral("hostile.xlsx"), fixtures::makeXlsx(p)},
                                      std::pair{QStringLiteral("hostile.xls"), fixtures::makeXls(xls, "Sheet1", merges)}}) {
        SCOPED_TRACE(name.toStdString());
        Sheet sheet;
        QString error;
        ASSERT_TRUE(Sheet::Read(file(name, bytes), sheet, &error)) << error.toStdString();
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            const int row = int(i) + 1;
            EXPECT_EQ(int(sheet.Type(row, 1)), int(c.type));
            EXPECT_EQ(sheet.Text(row, 1).toStdString(), c.text.toStdString());
            EXPECT_EQ(int(sheet.ReadFigure(row, 1).kind), int(c.figure));
        }
        EXPECT_EQ(sheet.Text(2, 2), QStringLiteral("合并名")) << "a merged cell reads as its top-left cell";
        EXPECT_EQ(sheet.Type(2, 3), CT::Empty) << "a merged range with an empty top-left cell shows nothing";
        EXPECT_EQ(sheet.ReadFigure(5, 1).value, Currency::FromString(QStringLiteral("12.5")));
    }
}

// Figures typed into a worksheet as text: a plain figure is read exactly, a word is no figure, and a
// text meant as a figure that the program cannot take is refused, never read as 0 or as another figure.
TEST(SheetFigures, TextCellsReadAsFigures)
{
    using FK = Sheet::Figure::Kind;
    const struct {
        const char* text;
        FK kind;
        const char* value;
    } cases[] = {
        {"12.5", FK::Number, "12.5"}, {" -3 ", FK::Number, "-3"}, {"0.00001", FK::Number, "0"},
        {"面议", FK::Text, ""},        {"12元", FK::Text, ""},      {"1,5", FK::Refused, ""},
        {"1e308", FK::Refused, ""},    {"12345678901234567890", FK::Refused, ""}, {"NaN", FK::Refused, ""},
        {"-inf", FK::Refused, ""},     {"1.2.3", FK::Refused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Sheet s;
        s.SetCell(1, 1, {CT::Text, QString::fromUtf8(c.text), 0});
        const Sheet::Figure f = s.ReadFigure(1, 1);
        EXPECT_EQ(int(f.kind), int(c.kind));
        if (c.kind == FK::Number) {
            EXPECT_EQ(f.value, Currency::FromString(QLatin1String(c.value)));
        }
        if (c.kind == FK::Refused) {
            EXPECT_EQ(Sheet::FigureRefusal(3, QStringLiteral("零售价格"), f),
                      QStringLiteral("第3行：零售价格[%1]不是有效的数值！").arg(QString::fromUtf8(c.text).trimmed()));
        }
    }
}

// The cell bound is sized for a goods list of 100,000 rows of 20 columns with its header row: such a
// list stays within every limit (the refusal of larger sheets is shown above).
TEST(SheetLimits, AGoodsListOf100000RowsOf20ColumnsIsWithinTheBound)
{
    Sheet sheet;
    const Sheet::Cell cell{CT::Number, QStringLiteral("1"), 1};
    for (int r = 1; r <= 100'001; ++r)
        for (int c = 1; c <= 20; ++c)
            sheet.SetCell(r, c, cell);
    EXPECT_EQ(sheet.CellCount(), 2'000'020);
    EXPECT_FALSE(sheet.TooBig());
}
