/*
 * Converts a ReportTemplate to and from its line-based text form and offers lookups on a template
 * held in memory. Load reads a file and hands its text to Parse, which cuts each statement apart
 * with splitLine and copies the known keys into the template; Save writes what ToText builds. Both
 * directions share the name tables and must agree on keys, quoting and defaults, because ToText
 * leaves out some values that Parse then takes from the struct defaults. Failures come back as an
 * empty optional or false, with a message if the caller passed an error pointer.
 */
#include "platform/report/ReportTemplate.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace {

// Indexed by the value of ReportBandKind in both directions, so the order has to follow the enum:
// "master" stands at index 3, as Master does.
const QStringList kBandNames = {QStringLiteral("title"),       QStringLiteral("pageheader"),
                                QStringLiteral("groupheader"), QStringLiteral("master"),
                                QStringLiteral("detail"),      QStringLiteral("groupfooter"),
                                QStringLiteral("summary"),     QStringLiteral("pagefooter")};
// The same rule holds for ReportObjectKind. These words are also the object keywords in Parse, so
// a new one must differ from report, page, font, var and band, which are tested first.
const QStringList kObjectNames = {QStringLiteral("text"), QStringLiteral("line"), QStringLiteral("frame"),
                                  QStringLiteral("picture"), QStringLiteral("barcode")};

// Ten significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3, and 297 stays
// 297 without trailing zeros.
QString num(double v) { return QString::number(v, 'g', 10); }

// The reverse of the quoted branch in splitLine. Line feeds must be escaped because Parse splits
// the text at them before it looks at quotes. Carriage returns are dropped, so a CR LF pair comes
// back as a single line feed.
QString quote(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        if (c == QLatin1Char('"')) out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) continue;
        else out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// A name or link as a bare word when it can be one.
QString word(const QString& s)
{
    // An empty string is written as a pair of quotes rather than as nothing after the '='.
    if (s.isEmpty()) return quote(s);
    // splitLine ends a bare value at the first white space, so anything with a space in it must be
    // quoted. isSpace also catches line breaks, which quote then escapes.
    for (QChar c : s)
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('=')) return quote(s);
    return s;
}

// One statement: the keyword and its key=value pairs, in order.
struct Statement {
    QString keyword;
    QHash<QString, QString> values;
};

// Walks the line once with i: the first run of non-space characters is the keyword, the rest are
// pairs. For example, text name=Memo1 bold=1 gives the keyword "text" and two values. A key
// without '=' gets an empty value, and a repeated key keeps its last one. Only an unclosed quote
// fails.
std::optional<Statement> splitLine(const QString& line, QString* error)
{
    Statement st;
    int i = 0;
    const int n = int(line.size());
    auto skipSpace = [&] { while (i < n && line[i].isSpace()) ++i; };
    skipSpace();
    while (i < n && !line[i].isSpace()) st.keyword += line[i++];
    while (true) {
        skipSpace();
        if (i >= n) break;
        QString key;
        while (i < n && line[i] != QLatin1Char('=') && !line[i].isSpace()) key += line[i++];
        QString value;
        if (i < n && line[i] == QLatin1Char('=')) {
            ++i;
            if (i < n && line[i] == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = line[i++];
                    if (c == QLatin1Char('"')) { closed = true; break; }
                    // A backslash takes the next character literally, so an escaped quote does not
                    // end the value; only n is special and becomes a line feed. A backslash at the
                    // very end of the line has nothing to escape and is kept, and the value then
                    // counts as unclosed.
                    if (c == QLatin1Char('\\') && i < n) {
                        const QChar e = line[i++];
                        value += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e;
                    } else {
                        value += c;
                    }
                }
                if (!closed) {
                    if (error) *error = QStringLiteral("引号没有结束");
                    return std::nullopt;
                }
            } else {
                while (i < n && !line[i].isSpace()) value += line[i++];
            }
        }
        st.values.insert(key, value);
    }
    return st;
}

// An absent key is a success that leaves *out alone, which is how defaults survive a statement
// that names only some keys. A key that is present must hold a number, so an empty value such as
// "width=" fails.
bool toDouble(const Statement& st, const char* key, double* out, QString* error)
{
    const auto it = st.values.constFind(QLatin1String(key));
    if (it == st.values.constEnd()) return true;
    bool ok = false;
    const double v = it->toDouble(&ok);
    if (!ok) {
        if (error) *error = QStringLiteral("%1 不是数字：%2").arg(QLatin1String(key), *it);
        return false;
    }
    *out = v;
    return true;
}

// The fallback counts only when the key is missing. A value that is present but neither "1" nor
// "true" means false, so hrt=0 turns off a flag whose fallback is true.
bool flag(const Statement& st, const char* key, bool fallback)
{
    const auto it = st.values.constFind(QLatin1String(key));
    if (it == st.values.constEnd()) return fallback;
    return *it == QLatin1String("1") || *it == QLatin1String("true");
}

} // namespace

QString ReportBandKindName(ReportBandKind kind) { return kBandNames.value(int(kind)); }

// The match is exact, including case: "title" is found, "Title" is not.
std::optional<ReportBandKind> ReportBandKindFromName(const QString& name)
{
    const int i = int(kBandNames.indexOf(name));
    if (i < 0) return std::nullopt;
    return ReportBandKind(i);
}

QString ReportObjectKindName(ReportObjectKind kind) { return kObjectNames.value(int(kind)); }

// Stops at the first bad line and returns nothing of what was read before it. Statements may leave
// out keys; those fields keep the defaults of the template, band or object.
std::optional<ReportTemplate> ReportTemplate::Parse(const QString& text, QString* error)
{
    ReportTemplate t;
    t.pageWidth = 210;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool sawHeader = false;
    for (int ln = 0; ln < lines.size(); ++ln) {
        // Trimming also removes the '\r' that a file with CR LF line ends leaves on each line
        // after the split.
        const QString line = lines[ln].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QString why;
        // Blank and comment lines count too, and ln starts at 0, so ln + 1 is the line number a
        // text editor shows. The lambda returns nullopt so that a caller can report and leave in
        // one statement.
        auto fail = [&](const QString& reason) {
            if (error) *error = QStringLiteral("报表模板第%1行有误：%2").arg(ln + 1).arg(reason);
            return std::nullopt;
        };
        const auto st = splitLine(line, &why);
        if (!st) return fail(why);
        const QString& kw = st->keyword;
        // The first line that is neither blank nor a comment must be the yyreport header, so a
        // file of another sort is turned away before any of its content is interpreted.
        if (!sawHeader) {
            if (kw != QLatin1String("yyreport")) return fail(QStringLiteral("不是报表模板"));
            sawHeader = true;
            continue;
        }
        if (kw == QLatin1String("report")) {
            t.title = st->values.value(QStringLiteral("title"));
            t.printDialog = st->values.value(QStringLiteral("printdialog")) == QLatin1String("yes");
        } else if (kw == QLatin1String("page")) {
            // The chain stops at the first value that is not a number, so the message in why names
            // that key.
            if (!toDouble(*st, "width", &t.pageWidth, &why) || !toDouble(*st, "height", &t.pageHeight, &why)
                || !toDouble(*st, "left", &t.marginLeft, &why) || !toDouble(*st, "top", &t.marginTop, &why)
                || !toDouble(*st, "right", &t.marginRight, &why)
                || !toDouble(*st, "bottom", &t.marginBottom, &why))
                return fail(why);
            if (t.pageWidth <= 0 || t.pageHeight <= 0) return fail(QStringLiteral("纸张大小无效"));
        } else if (kw == QLatin1String("font")) {
            t.fontFamily = st->values.value(QStringLiteral("family"), t.fontFamily);
            if (!toDouble(*st, "size", &t.fontSize, &why)) return fail(why);
        } else if (kw == QLatin1String("var")) {
            t.variables.append({st->values.value(QStringLiteral("name")), st->values.value(QStringLiteral("value"))});
        } else if (kw == QLatin1String("band")) {
            const auto kind = ReportBandKindFromName(st->values.value(QStringLiteral("kind")));
            if (!kind) return fail(QStringLiteral("未知的区域：") + st->values.value(QStringLiteral("kind")));
            ReportBand b;
            b.kind = *kind;
            b.link = st->values.value(QStringLiteral("link"));
            b.group = st->values.value(QStringLiteral("group"));
            if (!toDouble(*st, "height", &b.height, &why)) return fail(why);
            t.bands.append(b);
        } else if (const int ok = int(kObjectNames.indexOf(kw)); ok >= 0) {
            // An object joins the band read last, so at least one band statement has to come
            // before it.
            if (t.bands.isEmpty()) return fail(QStringLiteral("对象不在任何区域中"));
            ReportObject o;
            o.kind = ReportObjectKind(ok);
            o.name = st->values.value(QStringLiteral("name"));
            if (!toDouble(*st, "x", &o.x, &why) || !toDouble(*st, "y", &o.y, &why) || !toDouble(*st, "w", &o.w, &why)
                || !toDouble(*st, "h", &o.h, &why) || !toDouble(*st, "size", &o.fontSize, &why)
                || !toDouble(*st, "width", &o.lineWidth, &why))
                return fail(why);
            o.text = st->values.value(QStringLiteral("text"));
            o.align = st->values.value(QStringLiteral("align"), o.align);
            o.bold = flag(*st, "bold", false);
            o.frame = flag(*st, "frame", false);
            o.wrap = flag(*st, "wrap", false);
            o.barcodeType = st->values.value(QStringLiteral("type"), o.barcodeType);
            o.showBarcodeText = flag(*st, "hrt", true);
            t.bands.last().objects.append(o);
        } else {
            return fail(QStringLiteral("未知的语句：") + kw);
        }
    }
    // Reached when the text is empty or holds only blank lines and comments, since the loop then
    // never gets to its header check.
    if (!sawHeader) {
        if (error) *error = QStringLiteral("不是报表模板");
        return std::nullopt;
    }
    return t;
}

// Each band is written directly before its own objects, because Parse assigns objects by position
// alone. Values equal to a default are partly left out, so changing a default in the structs
// changes what such files mean when read again.
QString ReportTemplate::ToText() const
{
    QStringList out;
    out << QStringLiteral("yyreport 1");
    out << QStringLiteral("report title=") + quote(title) + (printDialog ? QStringLiteral(" printdialog=yes") : QString());
    out << QStringLiteral("page width=%1 height=%2 left=%3 top=%4 right=%5 bottom=%6")
               .arg(num(pageWidth), num(pageHeight), num(marginLeft), num(marginTop), num(marginRight),
                    num(marginBottom));
    out << QStringLiteral("font family=%1 size=%2").arg(quote(fontFamily), num(fontSize));
    for (const auto& v : variables)
        out << QStringLiteral("var name=%1 value=%2").arg(quote(v.name), quote(v.value));
    for (const auto& b : bands) {
        QString line = QStringLiteral("band kind=") + ReportBandKindName(b.kind);
        if (!b.link.isEmpty()) line += QStringLiteral(" link=") + word(b.link);
        if (!b.group.isEmpty()) line += QStringLiteral(" group=") + word(b.group);
        line += QStringLiteral(" height=") + num(b.height);
        out << line;
        for (const auto& o : b.objects) {
            QString s = ReportObjectKindName(o.kind) + QStringLiteral(" name=") + word(o.name)
                + QStringLiteral(" x=%1 y=%2 w=%3 h=%4").arg(num(o.x), num(o.y), num(o.w), num(o.h));
            switch (o.kind) {
            case ReportObjectKind::Text:
                if (o.align != QLatin1String("left")) s += QStringLiteral(" align=") + o.align;
                if (o.fontSize > 0) s += QStringLiteral(" size=") + num(o.fontSize);
                if (o.bold) s += QStringLiteral(" bold=1");
                if (o.frame) s += QStringLiteral(" frame=1");
                if (o.wrap) s += QStringLiteral(" wrap=1");
                // "w" is the width of the object and "width" the thickness of its line. For a
                // framed text the thickness is written only when it differs from the struct
                // default: 0.5 gives width=0.5, while 0.2 gives nothing.
                if (o.frame && o.lineWidth != 0.2) s += QStringLiteral(" width=") + num(o.lineWidth);
                s += QStringLiteral(" text=") + quote(o.text);
                break;
            case ReportObjectKind::Line:
            case ReportObjectKind::Frame:
                s += QStringLiteral(" width=") + num(o.lineWidth);
                break;
            case ReportObjectKind::Picture:
                break;
            case ReportObjectKind::Barcode:
                s += QStringLiteral(" type=") + o.barcodeType;
                if (!o.showBarcodeText) s += QStringLiteral(" hrt=0");
                s += QStringLiteral(" text=") + quote(o.text);
                break;
            }
            out << s;
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<ReportTemplate> ReportTemplate::Load(const QString& fileName, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("报表模板文件不存在：") + fileName;
        return std::nullopt;
    }
    return Parse(QString::fromUtf8(f.readAll()), error);
}

bool ReportTemplate::Save(const QString& fileName, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the earlier template in place. The chain stops at the first step that fails.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(ToText().toUtf8()) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("无法保存报表模板：") + fileName;
        return false;
    }
    return true;
}

// The pointer leads into the variables list and must not be kept across a change to that list.
const ReportVariable* ReportTemplate::FindVariable(const QString& name) const
{
    for (const auto& v : variables)
        if (v.name == name) return &v;
    return nullptr;
}

// Overwrites the first entry of that name or appends a new one, so calls to this method alone
// never give a name two entries.
void ReportTemplate::SetDefault(const QString& name, const QString& value)
{
    for (auto& v : variables)
        if (v.name == name) { v.value = value; return; }
    variables.append({name, value});
}

const ReportBand* ReportTemplate::FindBand(ReportBandKind kind) const
{
    for (const auto& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

ReportBand* ReportTemplate::FindBand(ReportBandKind kind)
{
    for (auto& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

// Searches the bands in order and returns the first match; Parse does not insist on unique names.
// The pointer is good until the bands or their object lists change.
ReportObject* ReportTemplate::FindObject(const QString& name)
{
    for (auto& b : bands)
        for (auto& o : b.objects)
            if (o.name == name) return &o;
    return nullptr;
}

// Takes the lowest free number: with Memo1 and Memo3 in use, the prefix "Memo" gives Memo2. The
// name of a deleted object can therefore come back. The loop ends because the template holds a
// finite number of objects.
QString ReportTemplate::NewObjectName(const QString& prefix) const
{
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        bool used = false;
        for (const auto& b : bands)
            for (const auto& o : b.objects)
                if (o.name == candidate) used = true;
        if (!used) return candidate;
    }
}
