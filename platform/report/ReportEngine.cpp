/*
 * Turns a template and its data into pages of positioned items, then paints or exports them.
 * Report::Render runs Renderer, which walks the bands, expands bracket references through Report's
 * variables and links, and appends items in millimetres to a ReportDocument. The document holds
 * finished texts and images, so painting and export no longer need the template or the rows.
 * Paint, WritePdf and PageImage share PaintPage and differ in device and dpi, while PageTexts and
 * WriteXlsx go through readingOrder.
 */
#include "platform/report/ReportEngine.h"

#include "platform/Currency.h"
#include "platform/sheet/XlsxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <zint.h>

#include <cmath>

int ReportTable::FieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------------------
// Values and formats

namespace {

// The text that formats, sums and group keys start from. Currency and double get four fixed
// decimals, so 12.5 becomes "12.5000" and a large double does not turn into exponent notation.
QString plainText(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().ToString(4);
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'f', 4);
    return v.toString();
}

QString trimZeros(QString s)
{
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QString groupThousands(const QString& s)
{
    const int dot = int(s.indexOf(QLatin1Char('.')));
    QString whole = dot < 0 ? s : s.left(dot);
    const QString rest = dot < 0 ? QString() : s.mid(dot);
    QString sign;
    // The sign comes off before commas are counted from the right; left on, "-123456" would come
    // out as "-,123,456".
    if (whole.startsWith(QLatin1Char('-'))) { sign = QStringLiteral("-"); whole.remove(0, 1); }
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return sign + whole + rest;
}

} // namespace

QString Report::FormatValue(const QVariant& value, const QString& format) const
{
    const QString text = plainText(value);
    if (format.isEmpty()) return text;
    static const QRegularExpression numeric(QStringLiteral("^(#,##)?0(\\.(0+))?$"));
    if (const auto m = numeric.match(format); m.hasMatch()) {
        const auto amount = Currency::Parse(text);
        if (!amount) return text;
        // For "#,##0.00" the third group holds "00", giving two decimals; for "0" it is empty,
        // giving none. More than four zeros count as four.
        const int decimals = std::min(4, int(m.captured(3).size()));
        const QString s = amount->ToString(decimals);
        return m.capturedLength(1) ? groupThousands(s) : s;
    }
    if (format == QLatin1String("qty")) {
        const auto amount = Currency::Parse(text);
        return amount ? trimZeros(amount->ToString(4)) : text;
    }
    if (format == QLatin1String("rmb")) {
        const auto amount = Currency::Parse(text);
        const QString s = amount ? amount->ToString(2) : text;
        if (s.isEmpty() || !m_capital) return s;
        return m_capital(s);
    }
    if (format == QLatin1String("date") || format.startsWith(QLatin1String("date:"))) {
        if (format.size() <= 5) return text.left(10);
        // "2024-03-05 14:30:00" with "date:HH:mm" prints "14:30". A bare date fails this parse and
        // is read as midnight below; text that is neither prints unchanged.
        QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        return dt.isValid() ? dt.toString(format.mid(5)) : text;
    }
    return text;
}

QString Report::Variable(const QString& name) const
{
    const auto it = m_values.constFind(name);
    if (it != m_values.constEnd()) return *it;
    if (const auto* v = m_template.FindVariable(name)) return v->value;
    return QString();
}

void Report::SetLink(const QString& name, std::shared_ptr<const ReportRowSource> rows)
{
    if (rows) m_links.insert(name, std::move(rows));
    else m_links.remove(name);
}

bool Report::LoadFromFile(const QString& fileName, QString* error)
{
    m_fileName = fileName;
    auto t = ReportTemplate::Load(fileName, error);
    if (!t) {
        m_template = ReportTemplate();
        return false;
    }
    m_template = std::move(*t);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Layout

namespace {

enum class SumScope { All, Group, Page };

// What a band's references are resolved against. The range is half open: from 3, to 5 means rows 3
// and 4. A default context, with no link and row -1, serves title, page header and summary.
struct Context {
    QString link;                 // the band's link
    int row = -1;                 // its current row
    SumScope scope = SumScope::All;
    int from = 0, to = 0;         // the rows a group or page sum covers
};

// Lays out one report once: Run moves the document out, so each pass needs a new renderer. m_y
// runs down the current page in millimetres. Body bands go through put, which may break the page;
// title, page header and page footer are placed directly.
class Renderer {
public:
    Renderer(const Report& report, int pageCount) : r(report), t(report.Template()), m_pageCount(pageCount) {}

    ReportDocument Run()
    {
        doc.pageWidth = t.pageWidth;
        doc.pageHeight = t.pageHeight;
        doc.fontFamily = t.fontFamily;
        const ReportBand* footer = t.FindBand(ReportBandKind::PageFooter);
        // Bottom of the body: a 297 mm page with a 10 mm margin and a 15 mm footer gives 272. The
        // footer's space is reserved now because it is drawn last.
        m_limit = t.pageHeight - t.marginBottom - (footer ? footer->height : 0);
        startPage();
        for (const auto& band : t.bands) {
            if (band.kind == ReportBandKind::Master) dataBand(band, QStringLiteral("1"));
            else if (band.kind == ReportBandKind::Detail) dataBand(band, QStringLiteral("2"));
        }
        if (const auto* summary = t.FindBand(ReportBandKind::Summary)) put(*summary, Context{});
        finishPage();
        return std::move(doc);
    }

    // Makes one pass and does not scan inserted values again, so a bracket inside a value stays
    // text. "[[a]" gives "[a]", and a "[" that is never closed copies the rest as it stands.
    QString Expand(const QString& text, const Context& ctx) const
    {
        QString out;
        out.reserve(text.size());
        const int n = int(text.size());
        int i = 0;
        while (i < n) {
            const QChar c = text[i];
            if (c != QLatin1Char('[')) { out += c; ++i; continue; }
            if (i + 1 < n && text[i + 1] == QLatin1Char('[')) { out += c; i += 2; continue; }
            const int close = int(text.indexOf(QLatin1Char(']'), i + 1));
            if (close < 0) { out += QStringView(text).mid(i); break; }
            out += reference(text.mid(i + 1, close - i - 1), ctx);
            i = close + 1;
        }
        return out;
    }

private:
    QString reference(const QString& ref, const Context& ctx) const
    {
        const int bar = int(ref.indexOf(QLatin1Char('|')));
        const QString name = (bar < 0 ? ref : ref.left(bar)).trimmed();
        const QString format = bar < 0 ? QString() : ref.mid(bar + 1).trimmed();
        return r.FormatValue(value(name, ctx), format);
    }

    // Resolves in a fixed order: "#" names, sums, variables, fields with a link, fields of the
    // band's own link. An earlier hit hides later ones, so a variable named "1.amount" covers that
    // field. An unknown name gives an invalid value, which prints as nothing.
    QVariant value(const QString& name, const Context& ctx) const
    {
        if (name.startsWith(QLatin1Char('#'))) {
            if (name == QLatin1String("#page")) return int(doc.pages.size());
            if (name == QLatin1String("#pages")) return m_pageCount;
            if (name == QLatin1String("#row")) return ctx.row + 1;
            if (name == QLatin1String("#date")) return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            if (name == QLatin1String("#time")) return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
            return QVariant();
        }
        if (name.startsWith(QLatin1String("sum(")) && name.endsWith(QLatin1Char(')')))
            return sum(name.mid(4, name.size() - 5).trimmed(), ctx);
        if (r.HasVariable(name)) return r.Variable(name);
        const int dot = int(name.indexOf(QLatin1Char('.')));
        if (dot > 0) {
            const QString link = name.left(dot);
            if (const auto rows = r.Link(link)) {
                // Only the band's own link follows the current row. Another link is read at its
                // first row, so a title can show fields of a one-row link.
                const int row = link == ctx.link ? ctx.row : 0;
                const int f = rows->FieldIndex(name.mid(dot + 1));
                if (f < 0 || row < 0 || row >= rows->RowCount()) return QVariant();
                return rows->Value(row, f);
            }
        }
        if (const auto rows = r.Link(ctx.link); rows && ctx.row >= 0 && ctx.row < rows->RowCount()) {
            const int f = rows->FieldIndex(name);
            if (f >= 0) return rows->Value(ctx.row, f);
        }
        return QVariant();
    }

    QVariant sum(const QString& ref, const Context& ctx) const
    {
        const int dot = int(ref.indexOf(QLatin1Char('.')));
        const QString link = dot > 0 ? ref.left(dot) : (ctx.link.isEmpty() ? QStringLiteral("1") : ctx.link);
        const QString field = dot > 0 ? ref.mid(dot + 1) : ref;
        const auto rows = r.Link(link);
        if (!rows) return Currency().ToString(4);
        const int f = rows->FieldIndex(field);
        if (f < 0) return Currency().ToString(4);
        int from = 0, to = rows->RowCount();
        // The range counts rows of the link being laid out, so it fits that link only; a footer
        // that sums another link gets all of its rows.
        if (ctx.scope != SumScope::All && link == m_pageLink) { from = ctx.from; to = ctx.to; }
        Currency total;
        for (int i = from; i < to; ++i) total += Currency::FromString(plainText(rows->Value(i, f)));
        return trimZeros(total.ToString(4));
    }

    // Prints one link row by row with its group bands. A group is a run of neighbouring rows with
    // the same expanded key: keys A, A, B, A make three groups, so rows must arrive sorted to get
    // one group per key. An unset link prints nothing.
    void dataBand(const ReportBand& band, const QString& fallbackLink)
    {
        const QString link = band.link.isEmpty() ? fallbackLink : band.link;
        const auto rows = r.Link(link);
        if (!rows) return;
        const ReportBand* header = nullptr;
        const ReportBand* footer = nullptr;
        for (const auto& b : t.bands) {
            const QString bl = b.link.isEmpty() ? QStringLiteral("1") : b.link;
            if (bl != link) continue;
            if (b.kind == ReportBandKind::GroupHeader && !header) header = &b;
            if (b.kind == ReportBandKind::GroupFooter && !footer) footer = &b;
        }
        // Page sums count this link's rows from here on, even on a page that an earlier data band
        // has begun.
        m_pageLink = link;
        m_pageFrom = 0;
        m_placed = 0;
        const int n = rows->RowCount();
        QString groupKey;
        int groupFrom = 0;
        for (int i = 0; i < n; ++i) {
            Context ctx{link, i, SumScope::All, 0, 0};
            if (header) {
                const QString key = Expand(header->group, ctx);
                if (i == 0 || key != groupKey) {
                    // Must go out before groupFrom moves. With rows 0 to 2 in one group and 3 to 4
                    // in the next, this runs at i = 3 with row 2 and the range 0 to 3, end
                    // excluded; the last group is closed after the loop.
                    if (i > 0 && footer) put(*footer, Context{link, i - 1, SumScope::Group, groupFrom, i});
                    groupKey = key;
                    groupFrom = i;
                    put(*header, ctx);
                }
            }
            put(band, ctx, true);
            // Raised only after put: if the row causes a page break, finishPage must still see the
            // count without it, or the old page's sum would include this row.
            m_placed = i + 1;
        }
        if (header && footer && n > 0) put(*footer, Context{link, n - 1, SumScope::Group, groupFrom, n});
    }

    void put(const ReportBand& band, const Context& ctx, bool dataRow = false)
    {
        // With the limit at 272, a 5 mm band at 268 would reach 273 and moves to a new page. A
        // band at the top of the body is placed regardless, since a fresh page would give it no
        // more room. The small tolerance absorbs rounding from repeated additions.
        if (m_y + band.height > m_limit + 1e-6 && m_y > m_contentTop + 1e-6) {
            finishPage();
            startPage();
        }
        if (dataRow && m_firstRowOnPage) { m_pageFrom = ctx.row; m_firstRowOnPage = false; }
        place(band, ctx, m_y);
        m_y += band.height;
    }

    // References are expanded here, after any page break, so "[#page]" names the page the band
    // lands on. Items keep the template's order, which is also the order they are painted in.
    void place(const ReportBand& band, const Context& ctx, double top)
    {
        auto& page = doc.pages.last();
        for (const auto& o : band.objects) {
            ReportItem it;
            it.kind = o.kind;
            it.rect = QRectF(t.marginLeft + o.x, top + o.y, o.w, o.h);
            it.align = o.align;
            it.fontSize = o.fontSize > 0 ? o.fontSize : t.fontSize;
            it.bold = o.bold;
            it.frame = o.frame;
            it.wrap = o.wrap;
            it.lineWidth = o.lineWidth;
            it.barcodeType = o.barcodeType;
            it.showBarcodeText = o.showBarcodeText;
            if (o.kind == ReportObjectKind::Text || o.kind == ReportObjectKind::Barcode) it.text = Expand(o.text, ctx);
            if (o.kind == ReportObjectKind::Picture) {
                it.image = r.Picture(o.name);
                if (it.image.isNull()) continue;
            }
            page.items.append(std::move(it));
        }
    }

    // The title stands above the page header, on the first page only. Both use place, since put
    // could break the page again while it is being opened. m_contentTop then marks where the body
    // begins, so put can recognise a page whose body is empty.
    void startPage()
    {
        doc.pages.append(ReportPage{});
        m_y = t.marginTop;
        m_firstRowOnPage = true;
        m_pageFrom = m_placed;
        if (const auto* title = t.FindBand(ReportBandKind::Title); title && doc.pages.size() == 1) {
            place(*title, Context{}, m_y);
            m_y += title->height;
        }
        if (const auto* header = t.FindBand(ReportBandKind::PageHeader)) {
            place(*header, Context{}, m_y);
            m_y += header->height;
        }
        m_contentTop = m_y;
    }

    void finishPage()
    {
        if (const auto* footer = t.FindBand(ReportBandKind::PageFooter)) {
            // A page without data rows, such as one that holds just the summary, gets an empty
            // range and does not repeat earlier rows in its sum.
            const int from = m_firstRowOnPage ? m_placed : m_pageFrom;
            place(*footer, Context{m_pageLink, m_placed - 1, SumScope::Page, from, m_placed},
                  t.pageHeight - t.marginBottom - footer->height);
        }
    }

    const Report& r;
    const ReportTemplate& t;
    int m_pageCount;
    ReportDocument doc;
    double m_y = 0, m_limit = 0, m_contentTop = 0;
    QString m_pageLink = QStringLiteral("1");
    int m_pageFrom = 0, m_placed = 0;
    bool m_firstRowOnPage = true;
};

bool usesPageCount(const ReportTemplate& t)
{
    for (const auto& b : t.bands)
        for (const auto& o : b.objects)
            if (o.text.contains(QLatin1String("#pages"))) return true;
    return false;
}

} // namespace

ReportDocument Report::Render() const
{
    // The first pass counts pages while "[#pages]" is still 0; the second fills in the count. Band
    // heights come from the template and not from the text, so a longer number pushes nothing
    // down.
    ReportDocument doc = Renderer(*this, 0).Run();
    if (usesPageCount(m_template)) doc = Renderer(*this, doc.PageCount()).Run();
    return doc;
}

// ---------------------------------------------------------------------------------------------------------
// Painting

bool DrawBarcode(QPainter& painter, const QRectF& rect, const QString& type, const QString& text)
{
    if (text.isEmpty()) return false;
    zint_symbol* s = ZBarcode_Create();
    if (!s) return false;
    s->symbology = type == QLatin1String("ean13") ? BARCODE_EANX : BARCODE_CODE128;
    s->show_hrt = 0;
    s->whitespace_width = 10;
    s->input_mode = DATA_MODE;
    const QByteArray data = text.toUtf8();
    if (s->symbology == BARCODE_EANX) {
        // In zint this symbology also covers shorter codes such as EAN-8, so the length is checked
        // here to admit 12 or 13 digits only.
        static const QRegularExpression digits(QStringLiteral("^\\d{12,13}$"));
        if (!digits.match(text).hasMatch()) { ZBarcode_Delete(s); return false; }
    }
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char*>(data.constData()),
                                                     int(data.size()), 0);
    // Results below ZINT_ERROR are warnings and still leave a usable symbol. The painter is
    // untouched so far, so a failure draws nothing.
    if (rc >= ZINT_ERROR || !s->vector || s->vector->width <= 0 || s->vector->height <= 0) {
        ZBarcode_Delete(s);
        return false;
    }
    const double sx = rect.width() / s->vector->width;
    const double sy = rect.height() / s->vector->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (auto* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7) continue;
        painter.fillRect(QRectF(rect.x() + r->x * sx, rect.y() + r->y * sy, r->width * sx, r->height * sy), Qt::black);
    }
    painter.restore();
    ZBarcode_Delete(s);
    return true;
}

namespace {

Qt::Alignment horizontal(const QString& align)
{
    if (align == QLatin1String("center")) return Qt::AlignHCenter;
    if (align == QLatin1String("right")) return Qt::AlignRight;
    return Qt::AlignLeft;
}

} // namespace

// Boxes are scaled by dpi / 25.4, about 23.6 units per millimetre at 600 dpi, but point-sized
// fonts follow the paint device's own resolution. The dpi passed must match it, or text and boxes
// no longer fit together. A page out of range paints nothing.
void ReportDocument::PaintPage(QPainter& p, int page, double dpi) const
{
    if (page < 0 || page >= pages.size()) return;
    const double k = dpi / 25.4;
    auto dev = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const auto& it : pages[page].items) {
        const QRectF r = dev(it.rect);
        QPen pen(Qt::black);
        pen.setWidthF(std::max(1.0, it.lineWidth * k));
        switch (it.kind) {
        case ReportObjectKind::Text: {
            QFont f(fontFamily);
            f.setPointSizeF(it.fontSize);
            f.setBold(it.bold);
            p.setFont(f);
            p.setPen(Qt::black);
            const double pad = 0.5 * k;
            int flags = int(horizontal(it.align)) | Qt::AlignVCenter;
            if (it.wrap) flags |= Qt::TextWordWrap;
            p.drawText(r.adjusted(pad, 0, -pad, 0), flags, it.text);
            if (it.frame) {
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case ReportObjectKind::Line:
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportObjectKind::Frame:
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case ReportObjectKind::Picture: {
            // Keeps the proportions and the top left corner: a 100 by 50 image in a 40 by 40 box
            // is drawn 40 by 20.
            const QSizeF fit = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), fit), it.image);
            break;
        }
        case ReportObjectKind::Barcode: {
            QRectF bars = r;
            QRectF caption;
            if (it.showBarcodeText) {
                bars.setHeight(r.height() * 0.75);
                caption = QRectF(r.x(), bars.bottom(), r.width(), r.height() - bars.height());
            }
            const bool drawn = DrawBarcode(p, bars, it.barcodeType, it.text);
            if (!drawn) {
                p.setPen(pen);
                p.drawRect(bars);
            }
            // Text that could not be encoded is printed even with the caption switched off, so the
            // outlined box still shows its content.
            if (it.showBarcodeText || !drawn) {
                QFont f(fontFamily);
                // Four fifths of the height in millimetres, at 0.3528 mm to a point: a 5 mm
                // caption gives about 11.3 points. Without a caption area the whole box counts.
                f.setPointSizeF(std::max(4.0, (caption.isEmpty() ? r.height() : caption.height()) / k * 0.8 / 0.3528));
                p.setFont(f);
                p.setPen(Qt::black);
                p.drawText(caption.isEmpty() ? r : caption, Qt::AlignCenter, it.text);
            }
            break;
        }
        }
    }
    p.restore();
}

bool ReportDocument::Paint(QPagedPaintDevice& device) const
{
    QPainter p;
    if (!p.begin(&device)) return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            p.end();
            return false;
        }
        PaintPage(p, i, device.logicalDpiY());
    }
    return p.end();
}

bool ReportDocument::WritePdf(const QString& fileName, QString* error) const
{
    QPdfWriter w(fileName);
    w.setResolution(600);
    w.setCreator(QStringLiteral("yy"));
    const bool landscape = pageWidth > pageHeight;
    // QPageSize takes the upright form and the orientation turns it: a 297 by 210 page goes in as
    // 210 by 297 with Landscape. Margins are zero because item positions already include the
    // template's.
    const QPageSize size(QSizeF(std::min(pageWidth, pageHeight), std::max(pageWidth, pageHeight)),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    w.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    {
        QPainter p;
        if (!p.begin(&w)) {
            if (error) *error = QStringLiteral("无法写入文件：") + fileName;
            return false;
        }
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0) w.newPage();
            PaintPage(p, i, w.resolution());
        }
        p.end();
    }
    if (!QFileInfo::exists(fileName)) {
        if (error) *error = QStringLiteral("无法写入文件：") + fileName;
        return false;
    }
    return true;
}

QImage ReportDocument::PageImage(int page, double dpi) const
{
    const double k = dpi / 25.4;
    QImage img(QSize(int(std::ceil(pageWidth * k)), int(std::ceil(pageHeight * k))), QImage::Format_RGB32);
    // Fonts take their scale from these values; without them text would be sized for the default
    // resolution while the boxes follow dpi.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    PaintPage(p, page, dpi);
    return img;
}

namespace {

// Text items of a page in reading order.
QVector<const ReportItem*> readingOrder(const ReportPage& page)
{
    QVector<const ReportItem*> items;
    for (const auto& it : page.items)
        if (it.kind == ReportObjectKind::Text || it.kind == ReportObjectKind::Barcode) items.append(&it);
    std::stable_sort(items.begin(), items.end(), [](const ReportItem* a, const ReportItem* b) {
        if (std::abs(a->rect.y() - b->rect.y()) > 0.5) return a->rect.y() < b->rect.y();
        return a->rect.x() < b->rect.x();
    });
    return items;
}

} // namespace

QStringList ReportDocument::PageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size()) return out;
    for (const auto* it : readingOrder(pages[page])) out << it->text;
    return out;
}

// Matches inside one object's text, so words split over two objects are not found. A negative
// start counts as page 0.
int ReportDocument::FindText(const QString& text, int from) const
{
    if (text.isEmpty()) return -1;
    for (int i = std::max(0, from); i < pages.size(); ++i)
        for (const auto& it : pages[i].items)
            if (it.text.contains(text, Qt::CaseInsensitive)) return i;
    return -1;
}

bool ReportDocument::WriteXlsx(const QString& fileName, QString* error) const
{
    // Columns: the distinct left edges of text items over the whole document.
    QMap<int, int> columns;
    // Keys are left edges in half millimetres: 10.0 and 10.2 both give 20 and share a column, 10.3
    // gives 21. QMap keeps them sorted, so the numbering below runs from left to right.
    for (const auto& page : pages)
        for (const auto& it : page.items)
            if (it.kind == ReportObjectKind::Text) columns.insert(int(std::lround(it.rect.x() * 2)), 0);
    int c = 0;
    for (auto it = columns.begin(); it != columns.end(); ++it) it.value() = c++;
    XlsxWriter w(fileName);
    if (!w.IsOpen()) {
        if (error) *error = QStringLiteral("无法写入文件：") + fileName;
        return false;
    }
    int row = -1;
    for (const auto& page : pages) {
        // Reset for each page, so its first text opens a new sheet row even at the same height as
        // the last text before it.
        double lastY = -1e9;
        for (const auto* it : readingOrder(page)) {
            if (it->kind != ReportObjectKind::Text) continue;
            if (std::abs(it->rect.y() - lastY) > 0.5) { ++row; lastY = it->rect.y(); }
            // An empty text keeps its row and column but writes no cell. The key must be computed
            // as in the first loop, or the lookup would fall back to column 0.
            if (!it->text.isEmpty()) w.WriteText(row, columns.value(int(std::lround(it->rect.x() * 2))), it->text);
        }
    }
    return w.Close(error);
}
