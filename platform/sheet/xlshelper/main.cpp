// yy-xls-reader -- FILE: reads the first worksheet of an .xls file and writes the cells to standard
// output for the program that started it. libfreexl runs here, in a process of its own under
// limits of time and memory, so that a damaged file can only end this helper.
//
// yy-xls-reader --each: the same for every file named on standard input (one absolute path a
// line, UTF-8). Each file is read in a child process of its own, forked from this one as it
// stands before reading anything, under the limits this process was given and the same wait of
// processor and clock time as the program gives the helper: a file that kills its reader, or
// reads on past the wait, ends that child only. Each file's answer is written as soon as it is
// known: its length (4 bytes, big-endian), then 'A' and what the helper started for that file
// alone writes, or 'E' alone when its child did not end normally. The tests read thousands of
// damaged files this way in one start; the program always starts the helper for one file.

#include "platform/sheet/SheetReaders.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iconv.h>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray answerFor(const QString& fileName)
{
    Sheet sheet;
    QString error;
    const bool ok = sheetio::readXlsHere(fileName, sheet, error);
    return sheetio::encodeSheetResult(ok, error, sheet);
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// The answer for one file from a child of this process; false when the child did not end normally.
bool answerInChild(const QString& fileName, QByteArray& answer)
{
    answer.clear();
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The clock bound of the program's wait; the processor bound is this process's own limit,
        // counted afresh in the child.
        ::alarm(unsigned(sheetio::kXlsReaderSeconds) * 2);
        const QByteArray out = answerFor(fileName);
        ::_exit(writeAll(fds[1], out.constData(), out.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    char buffer[65536];
    bool tooMuch = false;
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, n);
        if (answer.size() > sheetio::kMaxXlsReaderOutput) {
            tooMuch = true;
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return !tooMuch && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int readEach()
{
    // libfreexl reads the texts of a workbook through iconv: the conversion it loads for them is
    // loaded here once and kept, so that no child loads it again.
    const iconv_t utf16 = ::iconv_open("UTF-8", "UTF-16LE");
    (void)utf16;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        QByteArray answer;
        const bool ended = !answerInChild(QString::fromStdString(line), answer);
        const QByteArray body = ended ? QByteArray("E") : QByteArray("A") + answer;
        uchar size[4];
        qToBigEndian(quint32(body.size()), size);
        if (!writeAll(STDOUT_FILENO, reinterpret_cast<const char*>(size), 4) ||
            !writeAll(STDOUT_FILENO, body.constData(), body.size()))
            return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--each") return readEach();
    if (argc != 3 || QByteArray(argv[1]) != "--") {
        std::fprintf(stderr, "usage: yy-xls-reader -- FILE\n       yy-xls-reader --each < FILES\n");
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
