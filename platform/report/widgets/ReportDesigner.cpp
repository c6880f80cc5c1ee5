/*
 * Provides an interactive editor for a report template: a canvas that draws bands and objects to
 * scale, and a dialog around it with buttons, a dictionary of references and property boxes. Both
 * work on the same m_t, which the canvas reaches through a pointer. Mouse and keys change it on
 * the canvas, whose signals make the dialog reload its boxes; edits in the boxes go through
 * storeProperties, which writes the template and lays out the canvas again. m_loading keeps the
 * two directions from feeding each other. Code that adds or removes parts changes the template
 * first, then calls Relayout, then Select.
 */
#include "platform/report/widgets/ReportDesigner.h"

#include "platform/MsgBox.h"
#include "platform/report/widgets/ReportOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Indexed by the value of ReportBandKind, both for the captions on the canvas and for the band box
// of the dialog, so the order has to follow the enum.
const char* const kBandCaptions[] = {"报表标题", "页头", "分组头", "主项数据", "明细数据", "分组尾", "报表汇总", "页脚"};

// Rounds to the nearest half millimetre: 12.3 doubles to 24.6, rounds to 25 and gives 12.5, while
// 12.2 gives 12.
double snap(double mm) { return std::round(mm * 2) / 2; }

} // namespace

// ---------------------------------------------------------------------------------------------------------

ReportDesignCanvas::ReportDesignCanvas(ReportTemplate* t, QWidget* parent) : QWidget(parent), m_t(t)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    // Arrow keys and Delete reach the canvas only while it has the focus, which it can take by
    // click or by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    Relayout();
}

// To be called after each change to the page width, the band heights or the number of bands, since
// the size is derived from them. The update is needed as well, because a change that leaves the
// size alone would otherwise not be painted.
void ReportDesignCanvas::Relayout()
{
    resize(sizeHint());
    setMinimumSize(sizeHint());
    update();
}

// The bands are stacked, each with a caption strip of kCaption pixels above its body. Bands of 20
// and 6 mm need 2 * kCaption + 26 * kScale pixels in height. The 40 pixels added below them are an
// empty strip where a click clears the selection.
QSize ReportDesignCanvas::sizeHint() const
{
    double h = 0;
    for (const auto& b : m_t->bands) h += kCaption + b.height * kScale;
    return QSize(int(m_t->pageWidth * kScale) + 1, int(h) + 40);
}

// Gives the body of a band in pixels, without its caption, which lies directly above. The position
// is summed up from the bands before it: after a first band of 20 mm, the second body starts at 2
// * kCaption + 20 * kScale. An index outside the list gives an empty rectangle.
QRectF ReportDesignCanvas::BandRect(int band) const
{
    double y = 0;
    for (int i = 0; i < m_t->bands.size(); ++i) {
        const double h = m_t->bands[i].height * kScale;
        if (i == band) return QRectF(0, y + kCaption, m_t->pageWidth * kScale, h);
        y += kCaption + h;
    }
    return QRectF();
}

// Converts millimetres relative to the band into canvas pixels; the left margin is added because x
// counts from the content area, not from the paper edge. Both sides are at least 3 pixels, so a
// line of height 0 can still be hit with the mouse. Both indexes must be valid.
QRectF ReportDesignCanvas::ObjectRect(int band, int object) const
{
    const QRectF b = BandRect(band);
    const auto& o = m_t->bands[band].objects[object];
    return QRectF(b.x() + (m_t->marginLeft + o.x) * kScale, b.y() + o.y * kScale, std::max(o.w * kScale, 3.0),
                  std::max(o.h * kScale, 3.0));
}

// An object of -1 selects the band itself, and -1 for both selects nothing. The signal goes out
// even if the selection stays the same, so callers can use this to have the property boxes
// reloaded after a change to the template.
void ReportDesignCanvas::Select(int band, int object)
{
    m_band = band;
    m_object = object;
    update();
    Q_EMIT selectionChanged();
}

// Paints the bands from top to bottom and the objects in list order, so later ones cover earlier
// ones. An object that reaches below its band is covered by the next band. mousePressEvent
// searches in the opposite order and so finds what is visible on top.
void ReportDesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
    QFont captionFont = font();
    captionFont.setPointSizeF(8);
    for (int i = 0; i < m_t->bands.size(); ++i) {
        const auto& band = m_t->bands[i];
        const QRectF body = BandRect(i);
        const QRectF caption(body.x(), body.y() - kCaption, body.width(), kCaption);
        p.fillRect(caption, i == m_band && m_object < 0 ? QColor(0xB0, 0xC8, 0xF0) : QColor(0xC8, 0xD0, 0xDC));
        p.setPen(Qt::black);
        // Set again for each band, because the object loop below leaves the painter with the font
        // of the last object.
        p.setFont(captionFont);
        QString label = QString::fromUtf8(kBandCaptions[int(band.kind)]);
        if (!band.link.isEmpty()) label += QStringLiteral(" [%1]").arg(band.link);
        if (!band.group.isEmpty()) label += QStringLiteral("  分组：") + band.group;
        p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        p.fillRect(body, Qt::white);
        p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DotLine));
        const double left = m_t->marginLeft * kScale, right = (m_t->pageWidth - m_t->marginRight) * kScale;
        p.drawLine(QPointF(left, body.top()), QPointF(left, body.bottom()));
        p.drawLine(QPointF(right, body.top()), QPointF(right, body.bottom()));
        for (int j = 0; j < band.objects.size(); ++j) {
            const auto& o = band.objects[j];
            const QRectF r = ObjectRect(i, j);
            QFont f(m_t->fontFamily);
            // One point is 25.4 / 72 = 0.3528 mm, so 9 points are about 3.18 mm, which kScale
            // turns into pixels. An object size of 0 takes the font size of the report, and 6
            // pixels is the least so that small text still shows.
            f.setPixelSize(std::max(6, int((o.fontSize > 0 ? o.fontSize : m_t->fontSize) * 0.3528 * kScale)));
            f.setBold(o.bold);
            p.setFont(f);
            switch (o.kind) {
            case ReportObjectKind::Line:
                p.setPen(QPen(Qt::black, std::max(1.0, o.lineWidth * kScale)));
                // Uses the stored values instead of r, whose sides are at least 3 pixels: a line
                // of height 0 would otherwise be drawn slanted.
                p.drawLine(QPointF(r.left(), body.y() + o.y * kScale),
                           QPointF(r.left() + o.w * kScale, body.y() + (o.y + o.h) * kScale));
                break;
            case ReportObjectKind::Frame:
                p.setPen(QPen(Qt::black, std::max(1.0, o.lineWidth * kScale)));
                p.drawRect(r);
                break;
            case ReportObjectKind::Picture:
                p.fillRect(r, QColor(0xF0, 0xF0, 0xD0));
                p.setPen(Qt::darkGray);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, o.name);
                break;
            case ReportObjectKind::Barcode:
                p.fillRect(r, QColor(0xF4, 0xF4, 0xF4));
                p.setPen(Qt::darkGray);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, QStringLiteral("||| ") + o.text);
                break;
            case ReportObjectKind::Text: {
                // A text without a frame still gets a pale dotted outline, so that its extent can
                // be seen while editing.
                p.setPen(o.frame ? QPen(Qt::black) : QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
                p.drawRect(r);
                p.setPen(Qt::black);
                int flags = Qt::AlignVCenter
                    | (o.align == QLatin1String("center") ? Qt::AlignHCenter
                                                          : o.align == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft);
                if (o.wrap) flags |= Qt::TextWordWrap;
                p.drawText(r.adjusted(2, 0, -2, 0), flags, o.text);
                break;
            }
            }
            if (i == m_band && j == m_object) {
                p.setPen(QPen(QColor(0x20, 0x60, 0xE0), 2));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                // The resize handle, 8 pixels square and centred on the lower right corner.
                p.fillRect(QRectF(r.right() - 4, r.bottom() - 4, 8, 8), QColor(0x20, 0x60, 0xE0));
            }
        }
    }
}

// Selects what lies under the mouse and prepares a drag. Bands and objects are searched from last
// to first, the reverse of the painting order, and the objects of a band come before the band
// itself.
void ReportDesignCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    const QPointF pos = e->position();
    m_drag = Drag::None;
    for (int i = int(m_t->bands.size()) - 1; i >= 0; --i) {
        for (int j = int(m_t->bands[i].objects.size()) - 1; j >= 0; --j) {
            const QRectF r = ObjectRect(i, j);
            // The area that reacts is 12 pixels square, larger than the painted handle, and
            // reaches 6 pixels beyond the object, so even a tiny object can be resized.
            const QRectF handle(r.right() - 6, r.bottom() - 6, 12, 12);
            if (r.adjusted(-2, -2, 2, 2).contains(pos) || handle.contains(pos)) {
                Select(i, j);
                const auto& o = m_t->bands[i].objects[j];
                // Where the handle overlaps the object, resizing wins over moving.
                m_drag = handle.contains(pos) ? Drag::Resize : Drag::Move;
                m_pressPos = pos;
                // Kept in millimetres, unlike m_pressPos, which is in pixels; mouseMoveEvent
                // converts the distance between them.
                m_startRect = QRectF(o.x, o.y, o.w, o.h);
                return;
            }
        }
        const QRectF body = BandRect(i);
        // The top edge is moved up by kCaption so that a click on the caption also selects the
        // band.
        if (body.adjusted(0, -kCaption, 0, 0).contains(pos)) {
            Select(i, -1);
            return;
        }
    }
    Select(-1, -1);
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    // Deleting the object during a drag clears the selection, and this check then ends the effect
    // of the drag before the indexes are used.
    if (m_drag == Drag::None || m_band < 0 || m_object < 0) return;
    auto& o = m_t->bands[m_band].objects[m_object];
    // Measured from the press position and applied to the starting rectangle, not to the previous
    // step, so the rounding in snap does not add up. An object that starts at 10 mm and is dragged
    // by 3.3 mm lands on 13.5, however many events arrive on the way.
    const QPointF d = (e->position() - m_pressPos) / kScale;
    if (m_drag == Drag::Move) {
        // x may go below 0, which places the object in the left margin; y stops at the top of the
        // band.
        o.x = snap(m_startRect.x() + d.x());
        o.y = std::max(0.0, snap(m_startRect.y() + d.y()));
    } else {
        o.w = std::max(0.0, snap(m_startRect.width() + d.x()));
        o.h = std::max(0.0, snap(m_startRect.height() + d.y()));
    }
    update();
    Q_EMIT changed();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent*) { m_drag = Drag::None; }

// Arrow keys move the selected object, and with Shift they change its size. Steps are added
// without snapping, so an object at 10.2 mm goes to 10.7 and keeps its offset from the
// half-millimetre grid.
void ReportDesignCanvas::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete) {
        // Sent whatever is selected; DeleteSelected does nothing if no band is.
        Q_EMIT deleteRequested();
        return;
    }
    // Keys not used here go to the base class, which ignores them so that they travel on to the
    // dialog. That is how Ctrl+S works while the canvas has the focus.
    if (m_band < 0 || m_object < 0) return QWidget::keyPressEvent(e);
    auto& o = m_t->bands[m_band].objects[m_object];
    const double step = 0.5;
    const bool size = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left: (size ? o.w : o.x) -= step; break;
    case Qt::Key_Right: (size ? o.w : o.x) += step; break;
    case Qt::Key_Up: (size ? o.h : o.y) -= step; break;
    case Qt::Key_Down: (size ? o.h : o.y) += step; break;
    default: return QWidget::keyPressEvent(e);
    }
    // Applied after the step, so width, height and y stop at 0 when the key is held down. x has no
    // lower limit, as with the mouse.
    o.w = std::max(0.0, o.w);
    o.h = std::max(0.0, o.h);
    o.y = std::max(0.0, o.y);
    update();
    Q_EMIT changed();
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// The range is symmetric because positions may be negative. Values that must not be negative have
// to be limited where they are stored, as storeProperties does for the band height.
QDoubleSpinBox* spin(QWidget* parent, const QString& name, double max = 2000)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(-max, max);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    return s;
}

QPushButton* pushButton(QWidget* parent, QLayout* layout, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in one of the edit boxes
    // would then press a button.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

// Builds the whole dialog in code. The order matters in two places: the property boxes are filled
// only after all of them exist, and the dictionary is filled after m_varValue exists, because its
// selection handler uses that box. Edits change m_t and reach the file only through Save.
ReportDesigner::ReportDesigner(const Report& report, QWidget* parent)
    : QDialog(parent), m_t(report.Template()), m_source(report), m_fileName(report.FileName())
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - ") + (m_fileName.isEmpty() ? QStringLiteral("新报表") : m_fileName));
    // Its designed size, with its frame on the screen.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Width and height are limited separately to nine tenths of the available area: with 1366 x
    // 768 available the limit is 1229 x 691, and the dialog opens at 1200 x 691.
    resize(screen ? QSize(1200, 800).boundedTo(screen->availableGeometry().size() * 9 / 10) : QSize(1200, 800));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    connect(pushButton(this, bar, QStringLiteral("SaveButton"), QStringLiteral("保存")), &QPushButton::clicked, this,
            &ReportDesigner::Save);
    connect(pushButton(this, bar, QStringLiteral("PreviewButton"), QStringLiteral("预览")), &QPushButton::clicked, this, [this] {
        // The preview gets a report of its own that carries the current m_t, so it shows edits
        // that have not been saved.
        Report r = m_source;
        r.SetTemplate(m_t);
        ReportOutput::Show(r, ReportOutput::Mode::Preview, this);
    });
    bar->addSpacing(12);
    const struct { const char* name; const char* text; ReportObjectKind kind; } adds[] = {
        {"AddText", "文本", ReportObjectKind::Text},     {"AddLine", "线条", ReportObjectKind::Line},
        {"AddFrame", "方框", ReportObjectKind::Frame},   {"AddPicture", "图片", ReportObjectKind::Picture},
        {"AddBarcode", "条码", ReportObjectKind::Barcode}};
    for (const auto& a : adds) {
        // Copied out of the loop variable, since the lambda runs long after the array is gone.
        const auto kind = a.kind;
        connect(pushButton(this, bar, QString::fromLatin1(a.name), QString::fromUtf8(a.text)), &QPushButton::clicked, this,
                [this, kind] { AddObject(kind); });
    }
    connect(pushButton(this, bar, QStringLiteral("DeleteButton"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &ReportDesigner::DeleteSelected);
    bar->addSpacing(12);
    m_bandKind = new QComboBox(this);
    m_bandKind->setObjectName(QStringLiteral("BandKindBox"));
    // The item data is the enum value, which the add button converts back to a ReportBandKind. The
    // count must match kBandCaptions and the enum.
    for (int i = 0; i < 8; ++i) m_bandKind->addItem(QString::fromUtf8(kBandCaptions[i]), i);
    bar->addWidget(m_bandKind);
    connect(pushButton(this, bar, QStringLiteral("AddBandButton"), QStringLiteral("添加区域")), &QPushButton::clicked, this,
            [this] { AddBand(ReportBandKind(m_bandKind->currentData().toInt())); });
    bar->addStretch();
    connect(pushButton(this, bar, QStringLiteral("CloseButton"), QStringLiteral("关闭")), &QPushButton::clicked, this,
            &QDialog::reject);

    auto* split = new QSplitter(this);
    top->addWidget(split, 1);

    m_dictionary = new QTreeWidget(split);
    m_dictionary->setObjectName(QStringLiteral("Dictionary"));
    m_dictionary->setHeaderLabel(QStringLiteral("变量和字段"));
    // Dictionary items keep the reference text in UserRole. Group headings have none, so a double
    // click on them inserts nothing.
    connect(m_dictionary, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString ref = item->data(0, Qt::UserRole).toString();
        if (!ref.isEmpty()) InsertReference(ref);
    });
    // UserRole + 1 holds a variable name and is set on variable items only. For the other items
    // the lookup gets an empty name, and the default value box is disabled if nothing is found.
    // The item is null when the tree has no current one, for instance after clear().
    connect(m_dictionary, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_loading = true;
        const QString var = item ? item->data(0, Qt::UserRole + 1).toString() : QString();
        const auto* v = m_t.FindVariable(var);
        m_varValue->setEnabled(v != nullptr);
        m_varValue->setText(v ? v->value : QString());
        m_loading = false;
    });

    auto* scroll = new QScrollArea(split);
    // The canvas keeps this pointer and edits m_t in place, so the bands it draws are those the
    // property boxes write to.
    m_canvas = new ReportDesignCanvas(&m_t, scroll);
    scroll->setWidget(m_canvas);
    connect(m_canvas, &ReportDesignCanvas::selectionChanged, this, &ReportDesigner::loadProperties);
    // The canvas has already written the new values when this signal arrives, so the boxes only
    // need to follow.
    connect(m_canvas, &ReportDesignCanvas::changed, this, &ReportDesigner::loadProperties);
    connect(m_canvas, &ReportDesignCanvas::deleteRequested, this, &ReportDesigner::DeleteSelected);

    // The properties scroll where the screen is shorter than they are.
    auto* sideScroll = new QScrollArea(split);
    sideScroll->setObjectName(QStringLiteral("Properties"));
    sideScroll->setWidgetResizable(true);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll->setFrameShape(QFrame::NoFrame);
    auto* side = new QWidget(sideScroll);
    sideScroll->setWidget(side);
    auto* sideLayout = new QVBoxLayout(side);
    auto* objBox = new QGroupBox(QStringLiteral("对象"), side);
    auto* form = new QFormLayout(objBox);
    m_name = new QLineEdit(objBox);
    m_name->setObjectName(QStringLiteral("ObjName"));
    m_name->setReadOnly(true);
    form->addRow(QStringLiteral("名称"), m_name);
    m_x = spin(objBox, QStringLiteral("ObjX"));
    m_y = spin(objBox, QStringLiteral("ObjY"));
    m_w = spin(objBox, QStringLiteral("ObjW"));
    m_h = spin(objBox, QStringLiteral("ObjH"));
    form->addRow(QStringLiteral("左 (mm)"), m_x);
    form->addRow(QStringLiteral("上 (mm)"), m_y);
    form->addRow(QStringLiteral("宽 (mm)"), m_w);
    form->addRow(QStringLiteral("高 (mm)"), m_h);
    m_text = new QLineEdit(objBox);
    m_text->setObjectName(QStringLiteral("ObjText"));
    form->addRow(QStringLiteral("内容"), m_text);
    m_align = new QComboBox(objBox);
    m_align->setObjectName(QStringLiteral("ObjAlign"));
    m_align->addItem(QStringLiteral("左对齐"), QStringLiteral("left"));
    m_align->addItem(QStringLiteral("居中"), QStringLiteral("center"));
    m_align->addItem(QStringLiteral("右对齐"), QStringLiteral("right"));
    form->addRow(QStringLiteral("对齐"), m_align);
    m_size = spin(objBox, QStringLiteral("ObjSize"), 200);
    form->addRow(QStringLiteral("字号 (0=默认)"), m_size);
    m_bold = new QCheckBox(QStringLiteral("粗体"), objBox);
    m_bold->setObjectName(QStringLiteral("ObjBold"));
    m_frame = new QCheckBox(QStringLiteral("边框"), objBox);
    m_frame->setObjectName(QStringLiteral("ObjFrame"));
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), objBox);
    m_wrap->setObjectName(QStringLiteral("ObjWrap"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_bold);
    checks->addWidget(m_frame);
    checks->addWidget(m_wrap);
    form->addRow(checks);
    m_barcodeType = new QComboBox(objBox);
    m_barcodeType->setObjectName(QStringLiteral("ObjBarcodeType"));
    m_barcodeType->addItem(QStringLiteral("Code 128"), QStringLiteral("code128"));
    m_barcodeType->addItem(QStringLiteral("EAN-13"), QStringLiteral("ean13"));
    form->addRow(QStringLiteral("条码类型"), m_barcodeType);
    form->addRow(new QLabel(QStringLiteral("格式：[字段|0.00] [字段|qty] [日期|date] [金额|rmb]"), objBox));
    sideLayout->addWidget(objBox);

    auto* bandBox = new QGroupBox(QStringLiteral("区域"), side);
    auto* bandForm = new QFormLayout(bandBox);
    m_bandHeight = spin(bandBox, QStringLiteral("BandHeight"));
    bandForm->addRow(QStringLiteral("高度 (mm)"), m_bandHeight);
    m_bandLink = new QLineEdit(bandBox);
    m_bandLink->setObjectName(QStringLiteral("BandLink"));
    bandForm->addRow(QStringLiteral("数据"), m_bandLink);
    m_bandGroup = new QLineEdit(bandBox);
    m_bandGroup->setObjectName(QStringLiteral("BandGroup"));
    bandForm->addRow(QStringLiteral("分组条件"), m_bandGroup);
    sideLayout->addWidget(bandBox);

    auto* pageBox = new QGroupBox(QStringLiteral("页面"), side);
    auto* pageForm = new QFormLayout(pageBox);
    // First in its box, so that it stands in sight on a small screen without scrolling the panel.
    m_printDialog = new QCheckBox(QStringLiteral("打印时显示打印对话框"), pageBox);
    m_printDialog->setObjectName(QStringLiteral("PrintDialogBox"));
    pageForm->addRow(m_printDialog);
    m_pageW = spin(pageBox, QStringLiteral("PageWidth"));
    m_pageH = spin(pageBox, QStringLiteral("PageHeight"));
    m_ml = spin(pageBox, QStringLiteral("MarginLeft"));
    m_mt = spin(pageBox, QStringLiteral("MarginTop"));
    m_mr = spin(pageBox, QStringLiteral("MarginRight"));
    m_mb = spin(pageBox, QStringLiteral("MarginBottom"));
    pageForm->addRow(QStringLiteral("纸张宽度"), m_pageW);
    pageForm->addRow(QStringLiteral("纸张高度"), m_pageH);
    pageForm->addRow(QStringLiteral("左边距"), m_ml);
    pageForm->addRow(QStringLiteral("上边距"), m_mt);
    pageForm->addRow(QStringLiteral("右边距"), m_mr);
    pageForm->addRow(QStringLiteral("下边距"), m_mb);
    sideLayout->addWidget(pageBox);

    auto* varBox = new QGroupBox(QStringLiteral("变量默认值"), side);
    auto* varLayout = new QVBoxLayout(varBox);
    m_varValue = new QLineEdit(varBox);
    m_varValue->setObjectName(QStringLiteral("VarValue"));
    m_varValue->setEnabled(false);
    varLayout->addWidget(m_varValue);
    sideLayout->addWidget(varBox);
    sideLayout->addStretch();
    // With the horizontal scroll bar switched off, anything too wide would be out of reach. The
    // minimum therefore leaves room for the contents plus the vertical scroll bar, and is computed
    // after all boxes are in place.
    sideScroll->setMinimumWidth(side->sizeHint().width() + sideScroll->verticalScrollBar()->sizeHint().width());
    split->setSizes({220, 760, 300});

    // valueChanged also fires when loadProperties sets a value, which is why storeProperties has
    // to check m_loading. The same goes for toggled on the check boxes below.
    for (auto* s : {m_x, m_y, m_w, m_h, m_size, m_bandHeight, m_pageW, m_pageH, m_ml, m_mt, m_mr, m_mb})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::storeProperties);
    // textEdited is not raised by setText, so loading a text does not store it again.
    for (auto* e : {m_text, m_bandLink, m_bandGroup})
        connect(e, &QLineEdit::textEdited, this, &ReportDesigner::storeProperties);
    // activated is raised by a choice of the user, not by setCurrentIndex.
    for (auto* c : {m_align, m_barcodeType})
        connect(c, &QComboBox::activated, this, &ReportDesigner::storeProperties);
    for (auto* c : {m_bold, m_frame, m_wrap, m_printDialog})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::storeProperties);
    connect(m_varValue, &QLineEdit::textEdited, this, [this](const QString& value) {
        // Without a current item there is no variable to write to.
        if (m_loading || !m_dictionary->currentItem()) return;
        m_t.SetDefault(m_dictionary->currentItem()->data(0, Qt::UserRole + 1).toString(), value);
    });

    // Both calls need the finished dialog: loadProperties touches each property box and asks the
    // canvas for its selection.
    fillDictionary();
    loadProperties();
}

// Rebuilds the tree with the variables of the template, the fixed system references and the fields
// of each data link. UserRole gets the text that goes between the brackets.
void ReportDesigner::fillDictionary()
{
    m_dictionary->clear();
    auto* vars = new QTreeWidgetItem(m_dictionary, {QStringLiteral("变量")});
    QStringList names;
    for (const auto& v : m_t.variables) names << v.name;
    for (const auto& n : names) {
        auto* item = new QTreeWidgetItem(vars, {n});
        item->setData(0, Qt::UserRole, n);
        item->setData(0, Qt::UserRole + 1, n);
    }
    auto* system = new QTreeWidgetItem(m_dictionary, {QStringLiteral("系统")});
    const struct { const char* ref; const char* text; } sys[] = {
        {"#page", "页码"}, {"#pages", "总页数"}, {"#row", "行号"}, {"#date", "今天"}, {"#time", "现在"}};
    for (const auto& s : sys) {
        auto* item = new QTreeWidgetItem(system, {QString::fromUtf8(s.text) + QStringLiteral(" (") + QLatin1String(s.ref) + QLatin1Char(')')});
        // No name is stored in UserRole + 1 here, so a system reference is not treated as a
        // variable with an editable default.
        item->setData(0, Qt::UserRole, QString::fromLatin1(s.ref));
    }
    QStringList links = m_source.LinkNames();
    // Sorted as text, so a link "10" comes before "2".
    links.sort();
    for (const auto& link : links) {
        auto* node = new QTreeWidgetItem(m_dictionary, {QStringLiteral("数据 %1").arg(link)});
        for (const auto& f : m_source.Link(link)->FieldNames()) {
            auto* item = new QTreeWidgetItem(node, {f});
            // A field is referred to by link and name: field P_Name of link 1 becomes 1.P_Name.
            item->setData(0, Qt::UserRole, QString(link + QLatin1Char('.') + f));
        }
    }
    m_dictionary->expandAll();
}

// Checks the selection of the canvas against the current lists, because a deletion shortens them
// before the selection is cleared. Returns null for a selected band or for no selection. The
// pointer must not be kept across a change to the lists.
ReportObject* ReportDesigner::selected()
{
    const int b = m_canvas->SelectedBand(), o = m_canvas->SelectedObject();
    if (b < 0 || b >= m_t.bands.size() || o < 0 || o >= m_t.bands[b].objects.size()) return nullptr;
    return &m_t.bands[b].objects[o];
}

// Copies the selected object, its band and the page settings into the boxes. m_loading is set
// throughout: without it the first setValue would run storeProperties, which would write the
// values still shown for the previous object into the newly selected one.
void ReportDesigner::loadProperties()
{
    m_loading = true;
    const ReportObject* o = selected();
    // The list type is spelled out because the boxes are of different classes, from which no
    // common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_x, m_y, m_w, m_h, m_text, m_align, m_size, m_bold, m_frame,
                                                      m_wrap, m_barcodeType})
        w->setEnabled(o != nullptr);
    if (o) {
        m_name->setText(o->name);
        m_x->setValue(o->x);
        m_y->setValue(o->y);
        m_w->setValue(o->w);
        m_h->setValue(o->h);
        // Setting the text moves the cursor to the end, so a text that is already right is left
        // alone.
        if (m_text->text() != o->text) m_text->setText(o->text);
        // findData gives -1 for a value that is not in the list; the box then shows its first
        // entry.
        m_align->setCurrentIndex(std::max(0, m_align->findData(o->align)));
        m_size->setValue(o->fontSize);
        m_bold->setChecked(o->bold);
        m_frame->setChecked(o->frame);
        m_wrap->setChecked(o->wrap);
        m_barcodeType->setCurrentIndex(std::max(0, m_barcodeType->findData(o->barcodeType)));
        // Narrows the general enabling above and so has to come after it: only texts and barcodes
        // have content, and only barcodes have a type.
        m_text->setEnabled(o->kind == ReportObjectKind::Text || o->kind == ReportObjectKind::Barcode);
        m_barcodeType->setEnabled(o->kind == ReportObjectKind::Barcode);
    } else {
        m_name->clear();
        m_text->clear();
    }
    const int b = m_canvas->SelectedBand();
    const bool hasBand = b >= 0 && b < m_t.bands.size();
    // With an object selected its band counts as selected too, so the object and the band can both
    // be edited.
    for (QWidget* w : std::initializer_list<QWidget*>{m_bandHeight, m_bandLink, m_bandGroup}) w->setEnabled(hasBand);
    if (hasBand) {
        m_bandHeight->setValue(m_t.bands[b].height);
        m_bandLink->setText(m_t.bands[b].link);
        m_bandGroup->setText(m_t.bands[b].group);
    }
    m_pageW->setValue(m_t.pageWidth);
    m_pageH->setValue(m_t.pageHeight);
    m_ml->setValue(m_t.marginLeft);
    m_mt->setValue(m_t.marginTop);
    m_mr->setValue(m_t.marginRight);
    m_mb->setValue(m_t.marginBottom);
    m_printDialog->setChecked(m_t.printDialog);
    m_loading = false;
}

// Writes all boxes at once, whichever one changed. It relies on loadProperties having filled them
// for the current selection. lineWidth and showBarcodeText have no box and keep their values.
void ReportDesigner::storeProperties()
{
    if (m_loading) return;
    if (ReportObject* o = selected()) {
        o->x = m_x->value();
        o->y = m_y->value();
        o->w = m_w->value();
        o->h = m_h->value();
        o->text = m_text->text();
        o->align = m_align->currentData().toString();
        o->fontSize = m_size->value();
        o->bold = m_bold->isChecked();
        o->frame = m_frame->isChecked();
        o->wrap = m_wrap->isChecked();
        // For other kinds the type box is disabled, and the stored type stays as it was.
        if (o->kind == ReportObjectKind::Barcode) o->barcodeType = m_barcodeType->currentData().toString();
    }
    const int b = m_canvas->SelectedBand();
    if (b >= 0 && b < m_t.bands.size()) {
        // The box accepts negative numbers, so -3 is stored as 0; a negative height would pull the
        // following bands upwards.
        m_t.bands[b].height = std::max(0.0, m_bandHeight->value());
        m_t.bands[b].link = m_bandLink->text().trimmed();
        m_t.bands[b].group = m_bandGroup->text();
    }
    // Width and height are taken over only together and only if both are positive, the same
    // condition Parse sets for a page. While one of them is 0 during typing, the template keeps
    // its previous size.
    if (m_pageW->value() > 0 && m_pageH->value() > 0) {
        m_t.pageWidth = m_pageW->value();
        m_t.pageHeight = m_pageH->value();
    }
    m_t.marginLeft = m_ml->value();
    m_t.marginTop = m_mt->value();
    m_t.marginRight = m_mr->value();
    m_t.marginBottom = m_mb->value();
    m_t.printDialog = m_printDialog->isChecked();
    // Band heights and page width may have changed. Relayout does not emit changed, so the boxes
    // are not reloaded while the user is typing in them.
    m_canvas->Relayout();
}

// Puts the new object at the upper left of the selected band's content area and selects it.
void ReportDesigner::AddObject(ReportObjectKind kind)
{
    int b = m_canvas->SelectedBand();
    // Without a selected band the first one is used. A template without bands first gets a title
    // band, which then stands at index 0.
    if (b < 0 || b >= m_t.bands.size()) {
        if (m_t.bands.isEmpty()) AddBand(ReportBandKind::Title);
        b = 0;
    }
    // In the order of ReportObjectKind. NewObjectName adds the number, as in Memo1.
    static const char* const prefixes[] = {"Memo", "Line", "Frame", "Picture", "Barcode"};
    ReportObject o;
    o.kind = kind;
    o.name = m_t.NewObjectName(QString::fromLatin1(prefixes[int(kind)]));
    o.w = kind == ReportObjectKind::Barcode ? 50 : 30;
    o.h = kind == ReportObjectKind::Line ? 0 : kind == ReportObjectKind::Barcode ? 15 : 6;
    if (kind == ReportObjectKind::Picture) o.h = 20;
    // The band grows to hold the object but never shrinks here: a barcode of 15 mm raises a band
    // of 10 mm to 15, while a band of 20 mm stays.
    m_t.bands[b].height = std::max(m_t.bands[b].height, o.h);
    m_t.bands[b].objects.append(o);
    m_canvas->Relayout();
    // The object has to be in the list by now, since Select makes loadProperties read it.
    m_canvas->Select(b, int(m_t.bands[b].objects.size()) - 1);
}

void ReportDesigner::AddBand(ReportBandKind kind)
{
    ReportBand band;
    band.kind = kind;
    band.height = 10;
    // Starting values for the data link, which can be changed in the band box: master and group
    // bands begin with link 1, a detail band with link 2. Other kinds start without one.
    if (kind == ReportBandKind::Master || kind == ReportBandKind::GroupHeader || kind == ReportBandKind::GroupFooter)
        band.link = QStringLiteral("1");
    if (kind == ReportBandKind::Detail) band.link = QStringLiteral("2");
    // Bands stay in print order: insert after the last band whose kind comes before.
    int at = 0;
    while (at < m_t.bands.size() && int(m_t.bands[at].kind) <= int(kind)) ++at;
    // A band of a kind already present goes after the existing ones. With title (0), master (3)
    // and summary (6) in the list, a detail band (4) passes the first two and is inserted at index
    // 2.
    m_t.bands.insert(at, band);
    m_canvas->Relayout();
    m_canvas->Select(at, -1);
}

// Removes the selected object or, if only a band is selected, that band with all its objects.
void ReportDesigner::DeleteSelected()
{
    const int b = m_canvas->SelectedBand(), o = m_canvas->SelectedObject();
    if (b < 0 || b >= m_t.bands.size()) return;
    if (o >= 0) m_t.bands[b].objects.removeAt(o);
    else m_t.bands.removeAt(b);
    m_canvas->Relayout();
    // Clearing the selection comes last and is required: the old indexes may now point past the
    // end or at the next item. The signal also makes the dialog empty and disable the object
    // boxes.
    m_canvas->Select(-1, -1);
}

// Does nothing unless a text or a barcode is selected, the two kinds that have content.
void ReportDesigner::InsertReference(const QString& ref)
{
    ReportObject* o = selected();
    if (!o || !(o->kind == ReportObjectKind::Text || o->kind == ReportObjectKind::Barcode)) return;
    // The reference goes in at the cursor and replaces marked text: #page becomes [#page].
    m_text->insert(QLatin1Char('[') + ref + QLatin1Char(']'));
    // Stored in the object directly, without relying on a signal of the box.
    o->text = m_text->text();
    m_canvas->update();
}

// Returns true only when the file was written. Without a file name it returns false and shows no
// message; a failed write shows the text that ReportTemplate::Save supplies.
bool ReportDesigner::Save()
{
    if (m_fileName.isEmpty()) return false;
    QString error;
    if (!m_t.Save(m_fileName, &error)) {
        MsgBox::Error(error, QStringLiteral("系统信息"), this);
        return false;
    }
    // Stays set after the first successful save, even if a later one fails.
    m_saved = true;
    return true;
}

// Ctrl+S arrives here when the widget with the focus has not used it. Other keys go on to QDialog,
// which closes the dialog on Escape.
void ReportDesigner::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier)) {
        Save();
        return;
    }
    QDialog::keyPressEvent(e);
}
