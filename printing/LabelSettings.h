#pragma once
// What the label windows read and write: the label counts of the goods (PartBasic.TM_SL), the label
// template and code mode (SysSetup.ini [TM_Report], Sys_Setup.Tm_lx), the barcode-scale code layout
// (table tmc), and the label screen's goods list. Every value is a bound parameter; database errors
// throw EDatabaseError and leave the rows as they were.

#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace Printing {

// A PostgreSQL array literal of the texts ({"a","b"}), bound as one value and cast to varchar[].
QString SqlTextArray(const QStringList& values);

// The label screen's goods list: goods in use with their category, code order. Filters, each only when
// given: the category codes (the chosen one and its descendants), the text as a literal substring
// (without regard to case) of code, name, short code, pack size (规格) or dosage form, and only goods with
// a label count.
struct LabelListFilter {
    QStringList categories;
    QString text;
    bool onlyCounted = false;
};
void PrepareLabelList(TMyADOQuery& query, const LabelListFilter& filter);

// The label count of one goods; of every goods set to 0.
void SetLabelCount(const QString& goodsId, int count);
void ClearAllLabelCounts();

// The label template chosen in "SysSetup.ini" [TM_Report] AdvComboBox1 (empty: none chosen).
QString ChosenLabelTemplate();
// The file names of the label templates in "BarCode" (files only), by name.
QStringList LabelTemplateNames();
// Saves the label settings: Sys_Setup.Tm_lx first, then the template name and LabelCodeMode (a
// failed update changes neither).
void SaveLabelSettings(const QString& templateName, int codeMode);

// The barcode-scale code layout (the one row of tmc).
struct ScaleCode {
    int mode = 0;   // 0 weight, 1 amount
    QString prefix; // two digits
};
ScaleCode ReadScaleCode();
// Writes the row (adds it when the table has none).
void SaveScaleCode(const ScaleCode& code);

} // namespace Printing
