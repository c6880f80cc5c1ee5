// yy-xls-reader FILE: reads the first worksheet of an .xls file and writes the cells to standard
// output for the program that started it. libfreexl runs here, in a process of its own under
// limits of time and memory, so that a damaged file can only end this helper.

#include "platform/sheet/SheetReaders.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3 || QByteArray(argv[1]) != "--") {
        std::fprintf(stderr, "usage: yy-xls-reader -- FILE\n");
        return 2;
    }
    Sheet sheet;
    QString error;
    const bool ok = sheetio::readXlsHere(QFile::decodeName(argv[2]), sheet, error);
    const QByteArray out = sheetio::encodeSheetResult(ok, error, sheet);
    QFile stdOut;
    if (!stdOut.open(stdout, QIODevice::WriteOnly)) return 3;
    return stdOut.write(out) == out.size() && stdOut.flush() ? 0 : 3;
}
