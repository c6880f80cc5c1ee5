#pragma once
// The report template: page, bands, objects and the variable dictionary, and its text file form.
//
// A template file is plain UTF-8 text, one statement per line, readable in a diff:
//
//     yyreport 1
//     report title="销售单"
//     page width=210 height=297 left=10 top=10 right=10 bottom=10
//     font family="WenQuanYi Micro Hei" size=9
//     var name="单位名称" value=""
//     band kind=title height=20
//     text name=Memo1 x=0 y=0 w=190 h=8 align=center size=16 bold=1 text="[单位名称]销售单"
//     band kind=master link=1 height=6
//     text name=Memo2 x=0 y=0 w=30 h=6 frame=1 text="[1.P_Name]"
//
// Lengths are millimetres; an object's x and y are relative to its band. Objects belong to the band
// above them. Values are words or double-quoted texts (\" \\ \n escapes). Lines starting with '#' are
// comments. What a text object shows is literal text with references in brackets (see ReportEngine.h).

#include <QString>
#include <QVector>
#include <optional>

enum class ReportBandKind { Title, PageHeader, GroupHeader, Master, Detail, GroupFooter, Summary, PageFooter };
enum class ReportObjectKind { Text, Line, Frame, Picture, Barcode };

struct ReportObject {
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    double x = 0, y = 0, w = 30, h = 6;
    QString text;             // text and barcode objects: literal text with [references]
    QString align = QStringLiteral("left"); // left, center, right
    double fontSize = 0;      // points; 0 = the report's font size
    bool bold = false;
    bool frame = false;       // a frame around a text object
    bool wrap = false;        // text wraps inside the object
    double lineWidth = 0.2;   // lines and frames, millimetres
    QString barcodeType = QStringLiteral("code128"); // code128, ean13
    bool showBarcodeText = true;

    bool operator==(const ReportObject&) const = default;

    // A text object at x, y (millimetres) of size w × h.
    static ReportObject Text(double x, double y, double w, double h, const QString& text, const char* align = "left",
                             bool frame = false)
    {
        ReportObject o;
        o.x = x;
        o.y = y;
        o.w = w;
        o.h = h;
        o.text = text;
        o.align = QLatin1String(align);
        o.frame = frame;
        return o;
    }
};

struct ReportBand {
    ReportBandKind kind = ReportBandKind::Master;
    QString link;             // master/detail/group bands: the data link ("1", "2", ...)
    QString group;            // group header: the expression whose change starts a new group
    double height = 6;
    QVector<ReportObject> objects;

    bool operator==(const ReportBand&) const = default;
};

struct ReportVariable {
    QString name;
    QString value;            // the default, kept when a print sets nothing
    bool operator==(const ReportVariable&) const = default;
};

class ReportTemplate {
public:
    QString title;
    double pageWidth = 210, pageHeight = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");
    double fontSize = 9;
    // A print of this report that goes to the printer shows the print dialog first ("打印时显示打印
    // 对话框"), where another printer or a PDF file can be chosen.
    bool printDialog = false;
    QVector<ReportVariable> variables;
    QVector<ReportBand> bands;

    bool operator==(const ReportTemplate&) const = default;

    // Parses the text form; nullopt with a message naming the line on a malformed file.
    static std::optional<ReportTemplate> Parse(const QString& text, QString* error = nullptr);
    // The canonical text form (Parse(ToText()) gives the same template).
    QString ToText() const;

    // Reads / writes a template file. False with a message when it cannot.
    static std::optional<ReportTemplate> Load(const QString& fileName, QString* error = nullptr);
    bool Save(const QString& fileName, QString* error = nullptr) const;

    // The dictionary entry of a variable; nullptr when absent.
    const ReportVariable* FindVariable(const QString& name) const;
    void SetDefault(const QString& name, const QString& value);
    // The first band of a kind; nullptr when absent.
    const ReportBand* FindBand(ReportBandKind kind) const;
    ReportBand* FindBand(ReportBandKind kind);
    ReportObject* FindObject(const QString& name);
    // A name "<prefix><n>" not used by any object yet.
    QString NewObjectName(const QString& prefix) const;

    double ContentWidth() const { return pageWidth - marginLeft - marginRight; }
};

QString ReportBandKindName(ReportBandKind kind);     // "title", "pageheader", ...
std::optional<ReportBandKind> ReportBandKindFromName(const QString& name);
QString ReportObjectKindName(ReportObjectKind kind); // "text", "line", ...
