#pragma once
// Printing a posted document again by its number, through the kind's template in the home folder's
// "report": the lines as data link "1" (service items of repair orders and quotations as "2") and the
// header as report variables. Archive prints (reversed documents) read Del_StockChange and Del_PJ.

#include "appkit/PrintTargets.h"
#include "platform/report/widgets/ReportOutput.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QWidget;

namespace Printing {

// The template file of a kind ("xsd.rmf").
QString TemplateName(DocKind kind);
// Whether the kind has an archive twin.
bool HasArchiveTwin(DocKind kind);
// Full path of a template of the home folder's "report" folder; a name without extension gets ".rmf".
QString ReportTemplatePath(const QString& name);
// Copies the shipped templates into "report" and "BarCode" of the home folder where a file is missing.
void InstallDefaultTemplates();

// Loads the kind's template and fills the report for the document. False, with the message
// "报表模板文件不存在：..." naming the missing file, when there is no template; nothing is filled then.
// Database errors throw EDatabaseError.
bool BuildDocumentReport(DocKind kind, bool archive, const QString& id, Report& report, QString* error = nullptr);

// Builds and sends the report where the mode says (preview by default), with `values` set over the
// report values the document gives. A missing template is reported by its name and nothing prints.
// Returns whether something went out.
bool PrintDocument(DocKind kind, bool archive, const QString& id,
                   ReportOutput::Mode mode = ReportOutput::Mode::Preview, QWidget* parent = nullptr,
                   const QVariantMap& values = {});

// Prints through TargetOf; false when the key leads to no print or nothing went out.
bool PrintByKey(KeyKind keyKind, const QVariant& key, const QString& id,
                ReportOutput::Mode mode = ReportOutput::Mode::Preview, QWidget* parent = nullptr);

} // namespace Printing

// The nineteen routines, one per kind and archive twin: each previews the document with the given number.
void PrintBYD(const QString& id);
void PrintBYD_HC(const QString& id);
void PrintBSD(const QString& id);
void PrintBSD_HC(const QString& id);
void PrintDBD(const QString& id);
void PrintDBD_HC(const QString& id);
void PrintWXD(const QString& id);
void PrintWXD_HC(const QString& id);
void PrintGJD(const QString& id);
void PrintSKD(const QString& id);
void PrintXSTH(const QString& id);
void PrintXSTH_HC(const QString& id);
void PrintXS(const QString& id);
void PrintXS_HC(const QString& id);
void PrintFKD(const QString& id);
void PrintRK(const QString& id);
void PrintRK_HC(const QString& id);
void PrintTH(const QString& id);
void PrintTH_HC(const QString& id);
