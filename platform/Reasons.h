#pragma once
// Why a file, a device, a printer, a card reader or an archive refused, in the operator's words.
//
// The system, CUPS, PC/SC and libzip tell their errors in English ("Permission denied", "The
// printer or class does not exist.", "SCARD_E_NO_SMARTCARD", "Not a zip archive"). The operator
// reads the reason these give instead; the library's own text goes to the debug log
// (ErrorClass::LogRaw), never into a message.

#include <QString>

class QFileDevice;
class QProcess;

namespace Reasons {

// A system error number (errno) of an operation on `path` (a file, folder or device; may be empty).
QString System(int err, const QString& path = QString());
// A failed operation of a Qt file (QFile, QSaveFile) on `path`: found by the system error its text
// tells, else by the kind of the failure.
QString File(const QFileDevice& file, const QString& path);
// A failed operation on `path` whose reason came as the system's text only (QFileDevice::errorString,
// strerror): the system error it tells, else the plain fact that the file could not be used.
QString FromSystemText(const QString& text, const QString& path = QString());
// A program the operator's work runs (a database tool, a helper) that could not be run.
QString Process(const QProcess& process);
// A CUPS printing status (ipp_status_t) for the printer `printer`.
QString Printer(int ippStatus, const QString& printer);
// A PC/SC result code (SCARD_E_..., SCARD_W_...).
QString Card(long scardCode);
// A libzip error code (ZIP_ER_...) for the archive `path`.
QString Archive(int zipError, const QString& path);

} // namespace Reasons
