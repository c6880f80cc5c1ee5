#pragma once
// "报表设计": one button per document template; each opens the designer on that template.

#include <QDialog>
#include <QString>

#include <functional>

class QWidget;
class Report;

// Opens the designer on a template of the home folder's "report" ("xsd" or "xsd.rmf"). The operator
// needs right 14 of U_Setup (report design); a missing file is reported by its name and the designer
// opens an empty template that saves under that name. Returns whether the template was saved.
namespace Printing {
bool DesignTemplate(const QString& templateName, QWidget* parent = nullptr);
// The same for a template file of any folder of the home folder (a label template of "BarCode"). The
// designer lists the fields its print hands over: those that `fields` puts on the report when given,
// else those of the document print of that template.
bool DesignTemplateFile(const QString& path, QWidget* parent = nullptr,
                        const std::function<void(Report&)>& fields = {});
}

class TF_Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_Report(QWidget* parent = nullptr);

    // Button number (1..12) -> template file.
    static QString TemplateOf(int button);
};

// Opens TF_Report modally after the right check (the menu's and the settings hub's entry).
bool ShowReportDesignList(QWidget* parent = nullptr);
