#pragma once
// Barcode labels: entries 1..n of LabelBuffer printed through a label template of the home folder's
// "BarCode" (the one chosen in the label settings), each label's fields answered by frxReport4GetValue.

#include "platform/report/widgets/ReportOutput.h"

#include <QList>
#include <QString>

class QWidget;

namespace Printing {

// At most this many labels go out in one run.
inline constexpr int kMaxLabels = 1000;
// The message a larger run is refused with.
QString TooManyLabelsMessage();

// The label template chosen in "SysSetup.ini" [TM_Report] AdvComboBox1 (a file of "BarCode"); the
// shipped default when nothing is chosen.
QString LabelTemplatePath();

// Fills a report with labels 1..count of LabelBuffer. False with a message for a missing template or a
// count above kMaxLabels.
bool BuildLabelReport(int count, Report& report, QString* error = nullptr);

// One goods to label, and how many copies.
struct LabelGoods {
    QString goodsId;
    int copies = 1;
};
// Clears LabelBuffer and fills entries 1..n with the label records of the goods, each repeated for its
// copies (P_Tm by LabelCodeMode: 0 the barcode, 1 the code, 2 the barcode or else the code; goods
// without that code and unknown goods get no entry). Returns n; above kMaxLabels nothing is filled,
// -1 is returned and the message says why. Database errors throw EDatabaseError.
int FillLabelBuffer(const QList<LabelGoods>& goods, QString* error = nullptr);

// The one label-print routine: labels 1..count of LabelBuffer, previewed (or sent where mode says).
// A count above kMaxLabels is refused with a message and prints nothing; so is a missing template.
bool PrintLabels(int count, ReportOutput::Mode mode = ReportOutput::Mode::Preview, QWidget* parent = nullptr);

} // namespace Printing
