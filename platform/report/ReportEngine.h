#pragma once
// The report engine: a template, its variables, pictures and data links, laid out into pages and painted
// with QPainter (preview, printer, PDF) or written to .xlsx. No widgets here.
//
// References inside a text object's text, each in brackets:
//   [name]              a report variable; when the dictionary has no such name, the field of the band's
//                       own link in the current row (label templates use this)
//   [link.field]        a field of the current row of a data link ("1" master band, "2" second band)
//   [sum(link.field)]   the sum of a field over the group (group footer), the page (page footer) or all
//                       rows (anywhere else)
//   [#page] [#pages] [#row] [#date] [#time]
//                       page number, page count, line number within the band's link, today, now
//   [ref|format]        formats: "0.00" (any count of decimals), "#,##0.00", "qty" (trailing zeros
//                       dropped), "date" or "date:yyyy年MM月dd日", "rmb" (Chinese capital amount)
//   [[                  a literal '['
// Values (variables, fields) are data: whatever they hold prints as it is and is never read as a reference.

#include "platform/report/ReportTemplate.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;

// The rows a data link shows.
class ReportRowSource {
public:
    virtual ~ReportRowSource() = default;
    virtual int RowCount() const = 0;
    virtual QStringList FieldNames() const = 0;
    virtual int FieldIndex(const QString& name) const = 0; // -1 when absent; without regard to case
    virtual QVariant Value(int row, int field) const = 0;
};

// Rows held in memory.
class ReportTable : public ReportRowSource {
public:
    explicit ReportTable(QStringList fields = {}) : m_fields(std::move(fields)) {}
    void AddRow(QVector<QVariant> values) { m_rows.append(std::move(values)); }
    int RowCount() const override { return int(m_rows.size()); }
    QStringList FieldNames() const override { return m_fields; }
    int FieldIndex(const QString& name) const override;
    QVariant Value(int row, int field) const override { return m_rows.value(row).value(field); }

private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
};

// One thing drawn on a page; rectangles in millimetres from the page's top left corner.
struct ReportItem {
    ReportObjectKind kind = ReportObjectKind::Text;
    QRectF rect;
    QString text;
    QString align;
    double fontSize = 9;
    bool bold = false;
    bool frame = false;
    bool wrap = false;
    double lineWidth = 0.2;
    QImage image;
    QString barcodeType;
    bool showBarcodeText = true;
};

struct ReportPage {
    QVector<ReportItem> items;
};

// A laid-out report.
class ReportDocument {
public:
    double pageWidth = 210, pageHeight = 297; // millimetres
    QString fontFamily;
    QVector<ReportPage> pages;

    int PageCount() const { return int(pages.size()); }
    // Paints one page; dpi is the device's resolution (pixels per inch of the painter's coordinates).
    void PaintPage(QPainter& painter, int page, double dpi) const;
    // Paints every page on a printer or PDF writer, starting a new device page per page. False when
    // the device would not take the pages (no printer behind it, a page refused).
    bool Paint(QPagedPaintDevice& device) const;
    bool WritePdf(const QString& fileName, QString* error = nullptr) const;
    // The texts of every page as rows and columns of one sheet.
    bool WriteXlsx(const QString& fileName, QString* error = nullptr) const;
    // A page image at the given resolution (preview, tests, pictures).
    QImage PageImage(int page, double dpi) const;
    // All texts of a page, top to bottom, left to right (find, tests).
    QStringList PageTexts(int page) const;
    // The first page at or after `from` holding the text; -1 when none.
    int FindText(const QString& text, int from = 0) const;
};

// Draws a barcode into a rectangle (painter coordinates). False, with nothing drawn, when the text cannot
// be encoded in that symbology ("code128" or "ean13").
bool DrawBarcode(QPainter& painter, const QRectF& rect, const QString& type, const QString& text);

// The report object: a template plus what one print supplies.
class Report {
public:
    using Formatter = std::function<QString(const QString&)>;

    Report() = default;
    explicit Report(ReportTemplate t) : m_template(std::move(t)) {}

    // Loads a template file; on failure the report keeps no template (an empty one) and the message says why.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    void SetTemplate(ReportTemplate t) { m_template = std::move(t); }
    const ReportTemplate& Template() const { return m_template; }
    ReportTemplate& Template() { return m_template; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& f) { m_fileName = f; }

    // Variables: a value set here wins; otherwise the template's default; otherwise empty.
    void SetVariable(const QString& name, const QString& value) { m_values.insert(name, value); }
    QString Variable(const QString& name) const;
    bool HasVariable(const QString& name) const { return m_values.contains(name) || m_template.FindVariable(name); }
    void ClearVariables() { m_values.clear(); }

    // Data links by name ("1", "2", ...).
    void SetLink(const QString& name, std::shared_ptr<const ReportRowSource> rows);
    std::shared_ptr<const ReportRowSource> Link(const QString& name) const { return m_links.value(name); }
    QStringList LinkNames() const { return m_links.keys(); }
    void ClearLinks() { m_links.clear(); }

    // Picture objects by name ("Picture1"); a null image draws nothing.
    void SetPicture(const QString& name, const QImage& image) { m_pictures.insert(name, image); }
    QImage Picture(const QString& name) const { return m_pictures.value(name); }

    // Turns an amount text into Chinese capital words (format "rmb"). Unset: the amount as it is.
    void SetCapitalFormatter(Formatter f) { m_capital = std::move(f); }
    const Formatter& CapitalFormatter() const { return m_capital; }

    ReportDocument Render() const;

    // Formats one value as a reference's format part says (exposed for tests and the designer).
    QString FormatValue(const QVariant& value, const QString& format) const;

private:
    ReportTemplate m_template;
    QString m_fileName;
    QHash<QString, QString> m_values;
    QHash<QString, std::shared_ptr<const ReportRowSource>> m_links;
    QHash<QString, QImage> m_pictures;
    Formatter m_capital;
};
