#pragma once
// The top-up ticket on the receipt printer: a raw ESC/POS job of 32 columns, in GBK, sent to the
// printer of the settings (a CUPS queue or a device file, platform/rawprint/RawPrint.h). The
// settings are section [F_Print_Setup] of "SysSetup.ini", edited in TF_Print_Setup:
//     Print_Name  the printer (empty: none)       bt1, bt2  title lines (bt1 printed large)
//     jz1, jz2    footer lines                    kh        blank lines at the end (10)
//     qx          open the cash drawer first      fs        copies (1)
//     Devices     device files offered besides the CUPS queues, separated by ';'
// The ticket's data, Printing::TPrint_Hycz, is the window kit's (appkit/PrintDispatch.h): members/
// hands it over through the kit's PrintTopUpTicket.

#include "appkit/PrintDispatch.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Printing {

inline constexpr const char* kSlipSection = "F_Print_Setup";

struct SlipSettings {
    QString Print_Name;
    QString bt1, bt2, jz1, jz2;
    int kh = 10;
    bool qx = false;
    int fs = 1;
    QStringList Devices;
};

// The section of "<home>/SysSetup.ini" as it is now; WriteSlipSettings writes it back (Devices
// is not written: no screen edits it). False with the reason when the file cannot be written.
SlipSettings ReadSlipSettings();
bool WriteSlipSettings(const SlipSettings& settings, QString* error = nullptr);

// The bytes of the job: the drawer kick (qx) once, then fs copies of the ticket. `printTime` is
// the "打印时间：" of every copy.
QByteArray ReceiptPrinterOutput(const TPrint_Hycz& slip, const SlipSettings& settings, const QDateTime& printTime);

// The amount as its shortest decimal text: 100, 12.5, 0.05.
QString SlipAmount(Currency amount);

// Prints the ticket with the settings of the file, as the job "POS_Print". A ticket that cannot be
// sent (no printer set, the queue refuses, the device is missing) is reported to the operator; the
// caller's work is done by then and stands. True when the job was delivered.
bool PrintTopUpSlip(const TPrint_Hycz& slip, QWidget* parent = nullptr);

// The clock of "打印时间：" (tests fix it); null restores the real one.
void SetSlipClock(std::function<QDateTime()> clock);

} // namespace Printing
