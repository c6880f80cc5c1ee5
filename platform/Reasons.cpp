/*
 * Translates error codes from the system, Qt, CUPS, PC/SC and libzip into Chinese sentences that
 * can be shown as they are. Control runs the same way throughout: the library's raw text goes to
 * the log first, then a switch groups related codes under one sentence, and a default covers the
 * rest. The file and archive functions first try to recover an errno and hand it to System,
 * because that gives a more exact reason than their own categories. Nothing is kept between calls,
 * but several functions read error state held by the caller's object or by errno, so they have to
 * run before that state changes.
 */
#include "platform/Reasons.h"

#include "platform/ErrorClass.h"

#include <QFileDevice>
#include <QProcess>

#include <PCSC/pcsclite.h>
#include <cerrno>
#include <cstring>
#include <cups/ipp.h>
#include <zip.h>

namespace Reasons {

namespace {
// Puts the path in full-width brackets after a sentence, so "/a/b" gives "（/a/b）". An empty path
// gives an empty string, which lets callers append the result without testing for one.
QString named(const QString& path)
{
    return path.isEmpty() ? QString() : QStringLiteral("（%1）").arg(path);
}

// The system errors whose text a file or device operation may give.
const int kKnownErrors[] = {ENOENT, ENOTDIR, EISDIR,  EEXIST,  EACCES, EPERM,  EROFS,  ENOSPC, EDQUOT,
                            ENOMEM, EBUSY,   ETXTBSY, EIO,     ENXIO,  ENODEV, EAGAIN, EPIPE,  ETIMEDOUT,
                            ECONNREFUSED,    EHOSTUNREACH,     ENETUNREACH,    EINVAL, ENAMETOOLONG,
                            EMFILE, ENFILE,  EFBIG,   ENOTEMPTY, ELOOP, EXDEV,  ECONNRESET};
} // namespace

// ErrorClass::ForErrno has first say, and the switch sees only the codes for which it returns an
// empty string. EACCES, EPERM, EROFS, ENOSPC, EDQUOT and ENOMEM have no case here, so if ForErrno
// gave nothing for them they would end in the default with their number.
QString System(int err, const QString& path)
{
    // The two-argument form of arg fills both places in one pass, so a path that itself contains
    // "%2" is not expanded again.
    ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
    const QString classed = ErrorClass::ForErrno(err, path);
    if (!classed.isEmpty()) return classed;
    switch (err) {
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在") + named(path);
    case ENOTDIR:
        return QStringLiteral("路径中有一段不是文件夹") + named(path);
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件") + named(path);
    case EEXIST:
        return QStringLiteral("已经有同名的文件") + named(path);
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件或设备正被其它程序占用") + named(path);
    case EIO:
        return QStringLiteral("读写磁盘或设备出错，请检查磁盘或设备") + named(path);
    case ENXIO:
    case ENODEV:
        return QStringLiteral("设备不存在或没有连接") + named(path);
    case EAGAIN:
        return QStringLiteral("设备暂时不能使用，请稍后再试") + named(path);
    case EPIPE:
    case ECONNRESET:
        return QStringLiteral("连接已经中断") + named(path);
    case ETIMEDOUT:
        return QStringLiteral("等待应答超时") + named(path);
    case ECONNREFUSED:
        return QStringLiteral("对方拒绝连接（服务没有开着）") + named(path);
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("网络不通") + named(path);
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径太长") + named(path);
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多，请关闭一些窗口后再试") + named(path);
    case EFBIG:
        return QStringLiteral("文件太大") + named(path);
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的") + named(path);
    case ELOOP:
        return QStringLiteral("路径中的链接太多或循环") + named(path);
    case EXDEV:
        return QStringLiteral("不能跨磁盘移动文件") + named(path);
    case EINVAL:
        return QStringLiteral("文件或设备不支持这样的操作") + named(path);
    default:
        return QStringLiteral("系统错误（代码 %1）").arg(err) + named(path);
    }
}

// Works backwards from text to errno by comparing it with what Qt would say for each known code.
// The whole text has to match, apart from case and surrounding blanks: "No such file or directory"
// leads to ENOENT, while the same words behind a prefix get the general sentence.
QString FromSystemText(const QString& text, const QString& path)
{
    const QString t = text.trimmed();
    for (int err : kKnownErrors)
        if (!t.isEmpty() && t.compare(qt_error_string(err), Qt::CaseInsensitive) == 0) return System(err, path);
    // Reached only without a match. On a match System writes the log entry itself, so logging
    // earlier would record the error twice.
    ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(path, text));
    return QStringLiteral("文件不能使用") + named(path);
}

// The error text is tried before file.error() because it is more precise. A write to a full disk
// reports only WriteError, but its text can match ENOSPC and so name the real cause.
QString File(const QFileDevice& file, const QString& path)
{
    const QString text = file.errorString();
    for (int err : kKnownErrors)
        if (text.compare(qt_error_string(err), Qt::CaseInsensitive) == 0) return System(err, path);
    ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(path, text));
    // No known errno matched, so only the kind of operation that failed is left to tell. The
    // default also takes NoError, so call this only after a failure.
    switch (file.error()) {
    case QFileDevice::OpenError:
        return QStringLiteral("文件不能打开") + named(path);
    case QFileDevice::ReadError:
        return QStringLiteral("文件不能读取") + named(path);
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return QStringLiteral("文件不能写入") + named(path);
    case QFileDevice::RemoveError:
        return QStringLiteral("文件不能删除") + named(path);
    case QFileDevice::RenameError:
    case QFileDevice::CopyError:
        return QStringLiteral("文件不能改名或复制") + named(path);
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有使用这个文件的权限") + named(path);
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘空间或系统资源不足") + named(path);
    default:
        return QStringLiteral("文件不能使用") + named(path);
    }
}

// Reads the last error stored in the process object, so call it before that object is started
// again. A program that ran and returned a nonzero exit code has not set a QProcess error by doing
// so; callers have to check exit codes themselves.
QString Process(const QProcess& p)
{
    ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(p.program(), p.errorString()));
    switch (p.error()) {
    case QProcess::FailedToStart:
        return QStringLiteral("程序%1不能启动（没有找到或没有运行权限）").arg(p.program());
    case QProcess::Crashed:
        return QStringLiteral("程序%1意外结束").arg(p.program());
    case QProcess::Timedout:
        return QStringLiteral("程序%1没有按时应答").arg(p.program());
    default:
        return QStringLiteral("程序%1运行出错").arg(p.program());
    }
}

// Meant for a status that already signals failure: a success code would fall to the default and be
// reported as a refused job.
QString Printer(int status, const QString& printer)
{
    // The status is logged in hexadecimal, the form in which IPP lists its codes: 1030 appears as
    // 406, which is "not found".
    ErrorClass::LogRaw(QStringLiteral("CUPS %1 (%2): %3")
                           .arg(printer)
                           .arg(status, 0, 16)
                           .arg(QString::fromUtf8(ippErrorString(ipp_status_t(status)))));
    switch (ipp_status_t(status)) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("没有找到打印机%1，请检查打印机设置").arg(printer);
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("没有使用打印机%1的权限").arg(printer);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
        return QStringLiteral("打印机%1现在不接收打印任务（已停用或暂停）").arg(printer);
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TEMPORARY:
        return QStringLiteral("打印机%1正忙，请稍后再试").arg(printer);
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_DOCUMENT_UNPRINTABLE:
        return QStringLiteral("打印机%1不能打印这种格式的内容").arg(printer);
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return QStringLiteral("打印内容太大，打印机%1不能接收").arg(printer);
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_DEVICE:
        return QStringLiteral("打印机%1出错，请检查打印机（纸、墨、连接）").arg(printer);
    // The only sentence here without the printer's name, since a cancelled job says nothing about
    // the printer.
    case IPP_STATUS_ERROR_JOB_CANCELED:
        return QStringLiteral("打印任务已被取消");
    default:
        return QStringLiteral("打印服务连接不上或拒绝了打印任务（打印机%1）").arg(printer);
    }
}

QString Card(long code)
{
    // The cut to 32 bits keeps the code at eight digits where long has 64 bits. A negative
    // -2146435043 is shown as 8010001d instead of with eight leading f digits.
    ErrorClass::LogRaw(QStringLiteral("PC/SC: %1 (0x%2)")
                           .arg(QString::fromUtf8(pcsc_stringify_error(LONG(code))))
                           .arg(quint32(code), 8, 16, QLatin1Char('0')));
    // The code and the constants all pass through LONG, so they are compared in the PC/SC
    // library's own type, whose width differs between platforms.
    switch (LONG(code)) {
    case LONG(SCARD_E_NO_SERVICE):
    case LONG(SCARD_E_SERVICE_STOPPED):
        return QStringLiteral("读卡服务没有运行，请启动读卡服务后再试");
    case LONG(SCARD_E_NO_READERS_AVAILABLE):
    case LONG(SCARD_E_UNKNOWN_READER):
    case LONG(SCARD_E_READER_UNAVAILABLE):
        return QStringLiteral("没有找到读卡器，请检查读卡器的连接");
    case LONG(SCARD_E_NO_SMARTCARD):
    case LONG(SCARD_W_REMOVED_CARD):
        return QStringLiteral("读卡器上没有卡，请放上会员卡");
    case LONG(SCARD_W_UNRESPONSIVE_CARD):
    case LONG(SCARD_W_UNPOWERED_CARD):
    case LONG(SCARD_W_UNSUPPORTED_CARD):
    case LONG(SCARD_E_CARD_UNSUPPORTED):
        return QStringLiteral("读不了这张卡，请检查卡的类型或换一张卡");
    case LONG(SCARD_E_SHARING_VIOLATION):
        return QStringLiteral("读卡器正被其它程序使用");
    case LONG(SCARD_E_TIMEOUT):
        return QStringLiteral("读卡器没有按时应答");
    case LONG(SCARD_W_RESET_CARD):
        return QStringLiteral("卡被重置了，请重新读卡");
    default:
        return QStringLiteral("读卡出错（代码 0x%1）").arg(quint32(code), 8, 16, QLatin1Char('0'));
    }
}

// For error kinds that carry a system error, libzip takes the current errno when the zip_error_t
// is set up. Call this directly after the failed archive operation, because any call in between
// may overwrite errno.
QString Archive(int zipError, const QString& path)
{
    zip_error_t e;
    zip_error_init_with_code(&e, zipError);
    ErrorClass::LogRaw(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(zip_error_strerror(&e))));
    // Both values, like the message text above, must be taken before zip_error_fini, which
    // releases what the error object holds.
    const int sys = zip_error_code_system(&e);
    const int kind = zip_error_system_type(&e);
    zip_error_fini(&e);
    switch (zipError) {
    case ZIP_ER_NOENT:
        return QStringLiteral("压缩文件不存在") + named(path);
    case ZIP_ER_EXISTS:
        return QStringLiteral("压缩文件已经存在") + named(path);
    case ZIP_ER_NOZIP:
        return QStringLiteral("不是压缩文件，或文件已损坏") + named(path);
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF:
        return QStringLiteral("压缩文件已损坏") + named(path);
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("压缩文件有密码保护") + named(path);
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("不支持这种压缩或加密方式") + named(path);
    case ZIP_ER_MEMORY:
        return QStringLiteral("内存不足") + named(path);
    case ZIP_ER_OPEN:
        // A recorded errno tells why the open failed, for example EACCES, so System words it. With
        // sys at 0 there is no such cause, and the sentence lists the likely ones instead.
        if (kind == ZIP_ET_SYS && sys != 0) return System(sys, path);
        return QStringLiteral("文件不能打开（不存在、正被占用或没有权限）") + named(path);
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_SEEK:
        // Same preference as for opening: the system's cause if there is one, otherwise one
        // general sentence for all these steps.
        if (kind == ZIP_ET_SYS && sys != 0) return System(sys, path);
        return QStringLiteral("压缩文件不能读写") + named(path);
    case ZIP_ER_RDONLY:
        return QStringLiteral("压缩文件是只读的") + named(path);
    default:
        return QStringLiteral("压缩文件不能使用（代码 %1）").arg(zipError) + named(path);
    }
}

} // namespace Reasons
