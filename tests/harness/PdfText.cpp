/*
 * Runs the command-line tools pdftotext and zbarimg and hands their standard output back as text.
 */
#include "tests/harness/PdfText.h"

#include <QProcess>
#include <QStandardPaths>

namespace yytest {

QString PdfText(const QString& pdfFile)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile,
                                          QStringLiteral("-")});
    // The limit is 30 seconds. A tool that cannot be started also ends up here, since
    // waitForFinished then returns false.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HaveBarcodeReader() { return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(); }

QString ReadBarcodes(const QString& imageFile)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), imageFile});
    // The exit code is not looked at, so an image in which no symbol is found simply gives an
    // empty string.
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace yytest
