#pragma once
// Raw printing: bytes sent to a printer exactly as given (ESC/POS for receipt printers), through
// one of three channels:
//   - a CUPS queue, as a raw job (libcups; the queue's filters are bypassed);
//   - a device file ("/dev/usb/lp0", a serial port), written directly;
//   - the test channel, which keeps what it was given.
// The printer is named by one text: a path beginning with "/" is a device file, any other text is
// a CUPS queue. Only character devices and FIFOs are written, never a regular file, and nothing is
// created.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace rawprint {

// Sends one job; false with the reason (in the operator's words) when it could not be delivered.
bool SendRaw(const QString& printer, const QString& jobName, const QByteArray& bytes, QString* error = nullptr);

// The CUPS queues of the machine (the default server, or $CUPS_SERVER); empty without a server.
QStringList CupsQueues();

// The test channel: while a capture is installed every job goes to it instead, with the printer
// it named; it answers with the error it wants to report (empty: delivered).
using Capture = std::function<QString(const QString& printer, const QString& jobName, const QByteArray& bytes)>;
Capture SetCapture(Capture capture); // returns the previous one

} // namespace rawprint
