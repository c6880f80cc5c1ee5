/*
 * Delivers one byte buffer to a device file, a CUPS queue or an installed capture. SendRaw makes
 * the choice: a capture comes before everything else, then a blank name is refused, then a leading
 * "/" picks sendToDevice and other text sendToQueue. Failures pass through fail, which fills the
 * optional error text and returns false. The capture held by capture() is the state that calls
 * share, and SetCapture exchanges it.
 */
#include "platform/rawprint/RawPrint.h"

#include "platform/Reasons.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rawprint {

namespace {

Capture& capture()
{
    static Capture c;
    return c;
}

bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// The path is opened without O_CREAT, so a missing device is an error and not a new file. The kind
// is checked on the open descriptor, so the thing checked is the thing written.
bool sendToDevice(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK only for the open (a FIFO without a reader, a port waiting for a carrier).
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(error, QStringLiteral("打印设备%1无法打开：%2").arg(path, Reasons::System(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        ::close(fd);
        return fail(error, QStringLiteral("%1不是打印设备").arg(path));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode must be back before the loop: a busy printer would otherwise end the job with
    // EAGAIN instead of making write wait.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The reason is taken before close, which may change errno.
            const QString why = Reasons::System(n < 0 ? errno : EIO);
            ::close(fd);
            return fail(error, QStringLiteral("写入打印设备%1失败：%2").arg(path, why));
        }
        // A write may take only part of the bytes; the next one continues from there.
        done += n;
    }
    if (::close(fd) != 0) return fail(error, QStringLiteral("写入打印设备%1失败：%2").arg(path, Reasons::System(errno)));
    return true;
}

// Why CUPS refused the job on `queue`, in the operator's words (its own text to the debug log).
QString cupsError(const QString& queue)
{
    return Reasons::Printer(int(cupsLastError()), queue);
}

bool sendToQueue(const QString& queue, const QString& jobName, const QByteArray& bytes, QString* error)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray title = jobName.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job <= 0) return fail(error, QStringLiteral("打印机%1拒绝了打印任务：%2").arg(queue, cupsError(queue)));
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // The job already exists on the server at this point, so it is cancelled and does not
        // linger without a document.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return fail(error, QStringLiteral("打印机%1拒绝了打印任务：%2").arg(queue, cupsError(queue)));
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size()))
                         == HTTP_STATUS_CONTINUE;
    // Called even after a failed write, because it ends the request that cupsStartDocument opened.
    // Status values up to IPP_STATUS_OK_CONFLICTING are the successful ones.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        if (!written) cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return fail(error, QStringLiteral("打印机%1拒绝了打印任务：%2").arg(queue, cupsError(queue)));
    }
    return true;
}

} // namespace

bool SendRaw(const QString& printer, const QString& jobName, const QByteArray& bytes, QString* error)
{
    if (capture()) {
        const QString refused = capture()(printer, jobName, bytes);
        if (!refused.isEmpty()) return fail(error, refused);
        return true;
    }
    if (printer.trimmed().isEmpty()) return fail(error, QStringLiteral("没有选择打印机"));
    if (printer.startsWith(QLatin1Char('/'))) return sendToDevice(printer, bytes, error);
    return sendToQueue(printer, jobName, bytes, error);
}

QStringList CupsQueues()
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        // An instance ("queue/instance") prints on its queue; the list names queues only.
        if (dests[i].instance) continue;
        names << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(n, dests);
    names.removeDuplicates();
    return names;
}

// The previous capture is handed back so that a caller can reinstall it later; an empty one
// restores real printing.
Capture SetCapture(Capture c)
{
    Capture previous = std::move(capture());
    capture() = std::move(c);
    return previous;
}

} // namespace rawprint
