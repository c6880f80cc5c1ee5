#pragma once
// Barcode labels: entries 1..n of LabelBuffer printed through a label template of the home folder's
// "BarCode" (the one chosen in the label settings), each label's fields answered by frxReport4GetValue.
//
// Every label run of the program goes the same way: FillLabelBuffer (clears the buffer, fills entries
// 1..n in print order) and then PrintLabels(n). The windows reach both through the kit's print dispatch
// (PrintLabels of appkit/PrintDispatch.h); the label screen of this folder calls them directly.
//
// A barcode object of a label template draws each label's code as EAN-13 when the code is a valid
// 13-digit EAN (check digit right), as Code 128 otherwise, whatever type the template names.

#include "platform/report/widgets/ReportOutput.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace Printing {

// At most this many labels go out in one run.
inline constexpr int kMaxLabels = 1000;
// The message a larger run is refused with: the total wanted and the limit.
QString TooManyLabelsMessage(qint64 total);

// The label template of that file name in "BarCode"; without a name the one chosen in "SysSetup.ini"
// [TM_Report] AdvComboBox1, or the shipped default when nothing is chosen. Only a file of "BarCode":
// any folder part of the name is dropped.
QString LabelTemplatePath(const QString& fileName = {});
// The shipped label templates' file names (the default first).
QStringList ShippedLabelTemplates();

// The name under which the kit's OpenReportDesigner opens a label template of "BarCode" ("BarCode/<file>").
inline const QString kLabelDesignPrefix = QStringLiteral("BarCode/");
inline QString LabelDesignName(const QString& fileName) { return kLabelDesignPrefix + fileName; }

// Puts the label fields (the eleven label value names, no rows) on a report as its data link "1", for
// the designer's list of fields.
void AddLabelFields(Report& report);

// True for a code of 13 digits whose last digit is the EAN check digit of the first twelve.
bool IsEan13(const QString& code);

// Fills a report with labels 1..count of LabelBuffer through the template (LabelTemplatePath(fileName)).
// False with a message naming the file for a missing or unreadable template, and for a count above
// kMaxLabels.
bool BuildLabelReport(int count, Report& report, QString* error = nullptr, const QString& fileName = {});

// One goods to label, and how many copies.
struct LabelGoods {
    QString goodsId;
    int copies = 1;
    // The category name printed as "类型" when the caller has it; none: the goods' category.
    std::optional<QString> noteName{};
    // The unit printed as "单位" when the caller has one (a document line's unit); none: the goods' unit.
    std::optional<QString> unit{}; // (a brace list may leave it out)
};
// Clears LabelBuffer and fills entries 1..n with the label records of the goods, each repeated for its
// copies (P_Tm by LabelCodeMode: 0 the barcode, 1 the code, 2 the barcode or else the code; goods
// without that code and unknown goods get no entry; prices "0.00"; TY_Name stays empty). Returns n;
// when the copies add up to more than kMaxLabels nothing is filled, -1 is returned and the message
// gives the total and the limit. Database errors throw EDatabaseError.
int FillLabelBuffer(const QList<LabelGoods>& goods, QString* error = nullptr);

// The one label-print routine: labels 1..count of LabelBuffer, previewed (or sent where mode says),
// through the chosen template (or the template of that file name in "BarCode"). A count above
// kMaxLabels is refused with a message and prints nothing; so is a missing or unreadable template.
bool PrintLabels(int count, ReportOutput::Mode mode = ReportOutput::Mode::Preview, QWidget* parent = nullptr,
                 const QString& fileName = {});

} // namespace Printing
