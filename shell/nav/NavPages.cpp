/*
 * Builds the navigation pages as widgets. NavPage turns the rows of the command table that carry
 * its key into tiles and links, while TF_Often makes its buttons from the shortcut and
 * recent-operation rows that OftenStore reads from the database. Both hand their buttons to
 * Navigator::Bind with a command reference, so what a button runs is decided there and not here.
 * TF_Often marks its generated buttons with a Tag property, by which one kind can be deleted and
 * rebuilt without touching the other. NavigationArea is a stack holding all pages that could be
 * created.
 */
#include "shell/nav/NavPages.h"

#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "shell/nav/Navigator.h"
#include "shell/nav/OftenStore.h"
#include "shell/nav/TF_Often_Custom.h"
#include "appkit/WaitCursor.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSqlDatabase>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace Nav {

namespace {

// A tile's picture: a rounded square in the page's colour with one character of the caption.
QPixmap GlyphPixmap(QChar glyph, const QColor& colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    QPainterPath shape;
    // The one-pixel inset keeps the smoothed edge inside the pixmap. At size 64 the square is 62
    // wide with a corner radius of 12.8, and the character below is 35 pixels high.
    shape.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    p.fillPath(shape, fill);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(int(size * 0.55));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(glyph));
    return pm;
}

QColor PageColour(const QString& key)
{
    static const QHash<QString, QRgb> colours = {
        {Key::Purchase, 0x1e88e5}, {Key::Sale, 0x43a047},  {Key::KC, 0xfb8c00},
        {Key::Hygl, 0x8e24aa},     {Key::Money, 0xe53935}, {Key::Setup, 0x546e7a},
        {Key::ReportBB, 0x00897b}, {Key::WX, 0x6d4c41},    {Key::Often, 0x3949ab},
    };
    // A key without an entry gets the colour of the Setup page. The table's values have no alpha
    // part, which is harmless because this QColor constructor ignores it and gives an opaque
    // colour.
    return QColor(colours.value(key, 0x546e7a));
}

// The first character of the caption that no earlier tile of the page shows.
QChar Glyph(const QString& caption, QSet<QChar>& used)
{
    // The caller keeps the set for a whole page. If one tile is captioned 商品销售 and the next 商品调价,
    // the first shows 商 and the second 品. Once all characters of a caption are taken its first one
    // is repeated, and an empty caption gives a dot.
    for (QChar c : caption) {
        if (!used.contains(c)) {
            used.insert(c);
            return c;
        }
    }
    return caption.isEmpty() ? QChar(u'·') : caption.at(0);
}

QLabel* Title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Title"));
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    label->setFont(f);
    return label;
}

QFrame* Panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QPushButton* LinkButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* link = new QPushButton(caption, parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #1a4fa0; text-decoration: underline; border: none;"
                                       " text-align: left; padding: 2px; }"
                                       "QPushButton:disabled { color: #8a8a8a; }"));
    return link;
}

} // namespace

// --- NavPage -------------------------------------------------------------------------------------

NavPage::NavPage(Navigator& nav, const PageDef& page, QWidget* parent) : QWidget(parent), m_nav(nav), m_page(page)
{
    setObjectName(page.instance);

    auto* mainPanel = Panel(QStringLiteral("Panel1"), this);
    auto* tiles = new QGridLayout(mainPanel);
    tiles->setSpacing(16);
    auto* sidePanel = Panel(QStringLiteral("Panel2"), this);
    auto* side = new QVBoxLayout(sidePanel);
    auto* sideTiles = new QGridLayout;
    side->addLayout(sideTiles);
    auto* links = new QVBoxLayout;
    links->setSpacing(2);
    side->addLayout(links);
    side->addStretch();

    int tileCount = 0;
    int sideCount = 0;
    QSet<QChar> glyphs;
    const QColor colour = PageColour(page.key);
    // The order of the table rows is the order on the page, and it also decides which tile gets
    // first choice of a character.
    for (const Command& c : Commands()) {
        // Menu items and toolbar buttons are built elsewhere, even when they carry this page's
        // key.
        if (c.key != page.key || c.widget == Widget::MenuItem || c.widget == Widget::Toolbar) continue;
        QAbstractButton* control = nullptr;
        switch (c.widget) {
        case Widget::Tile:
        case Widget::Panel:
        case Widget::SideTile: {
            auto* tile = new QToolButton(c.widget == Widget::SideTile ? sidePanel : mainPanel);
            tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tile->setIcon(QIcon(GlyphPixmap(Glyph(c.caption, glyphs), colour, 64)));
            tile->setText(c.caption);
            tile->setCursor(Qt::PointingHandCursor);
            if (c.widget == Widget::SideTile) {
                tile->setIconSize(QSize(32, 32));
                tile->setFixedSize(88, 72);
                // Two side tiles to a row: the third, with sideCount 2, goes to row 1, column 0.
                sideTiles->addWidget(tile, sideCount / 2, sideCount % 2);
                ++sideCount;
            } else {
                const bool panel = c.widget == Widget::Panel;
                tile->setIconSize(panel ? QSize(64, 64) : QSize(48, 48));
                tile->setFixedSize(panel ? QSize(180, 140) : QSize(112, 96));
                const int perRow = panel ? 2 : 4;
                // The counter gives the cell: with four to a row, the sixth tile has tileCount 5
                // and lands in row 1, column 1.
                tiles->addWidget(tile, tileCount / perRow, tileCount % perRow);
                ++tileCount;
            }
            control = tile;
            break;
        }
        case Widget::Link:
            control = LinkButton(c.control, c.caption, sidePanel);
            links->addWidget(control);
            break;
        default:
            break;
        }
        if (!control) continue;
        // Control() finds the button by this name, so it has to be the control name of the
        // command.
        control->setObjectName(c.control);
        control->setToolTip(c.caption);
        m_nav.Bind(control, c.Ref());
    }
    // A page with neither side tiles nor links shows no empty frame.
    if (sideCount == 0 && links->isEmpty()) sidePanel->hide();

    auto* body = new QHBoxLayout;
    body->addStretch();
    body->addWidget(mainPanel, 0, Qt::AlignTop);
    body->addSpacing(24);
    body->addWidget(sidePanel, 0, Qt::AlignTop);
    body->addStretch();

    auto* root = new QVBoxLayout(this);
    root->addWidget(Title(page.title, this));
    root->addSpacing(16);
    root->addLayout(body);
    root->addStretch();
}

// Searches through the panels as well, and returns null when the page has no such button.
QAbstractButton* NavPage::Control(const QString& name) const
{
    return findChild<QAbstractButton*>(name);
}

// --- TF_Often ------------------------------------------------------------------------------------

TF_Often::TF_Often(Navigator& nav, const PageDef& page, QWidget* parent) : QWidget(parent), m_nav(nav)
{
    setObjectName(page.instance);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(GlyphPixmap(QChar(u'★'), PageColour(page.key), 64));
    // Never shown: the label only holds the picture that BuildOftenButtons uses as the icon of
    // each shortcut.
    Image1->hide();

    Panel1 = Panel(QStringLiteral("Panel1"), this);
    auto* custom = new QVBoxLayout(Panel1);
    auto* customTitle = new QLabel(QStringLiteral("自定义操作"), Panel1);
    customTitle->setObjectName(QStringLiteral("PanelTitle1"));
    // Each panel's link stands on its title's line: the page fits a 1280x800 screen with all its
    // buttons.
    auto* customHead = new QHBoxLayout;
    customHead->addWidget(customTitle);
    customHead->addStretch(1);
    custom->addLayout(customHead);
    m_area = new QWidget(Panel1);
    m_area->setObjectName(QStringLiteral("ShortcutArea"));
    // The shortcut buttons are placed by coordinates without a layout, so nothing would make the
    // area grow for them. Positions count from 0: the seventh gives the right edge and the
    // fifteenth the bottom, each with a margin added.
    m_area->setFixedSize(OftenStore::ButtonPosition(6).x() + OftenStore::kButtonSize + 28,
                         OftenStore::ButtonPosition(14).y() + OftenStore::kButtonSize + 24);
    custom->addWidget(m_area);
    Label1 = LinkButton(QStringLiteral("Label1"), QStringLiteral("自定义快捷键..."), Panel1);
    customHead->addWidget(Label1);
    connect(Label1, &QPushButton::clicked, this, &TF_Often::Label1Click);

    Panel2 = Panel(QStringLiteral("Panel2"), this);
    auto* recent = new QVBoxLayout(Panel2);
    auto* recentTitle = new QLabel(QStringLiteral("最近操作"), Panel2);
    recentTitle->setObjectName(QStringLiteral("PanelTitle2"));
    auto* recentHead = new QHBoxLayout;
    recentHead->addWidget(recentTitle);
    recentHead->addStretch(1);
    recent->addLayout(recentHead);
    m_recentArea = new QWidget(Panel2);
    m_recentArea->setObjectName(QStringLiteral("RecentArea"));
    auto* recentGrid = new QGridLayout(m_recentArea);
    recentGrid->setContentsMargins(20, 4, 20, 4);
    recentGrid->setHorizontalSpacing(12);
    recent->addWidget(m_recentArea);
    Label2 = LinkButton(QStringLiteral("Label2"), QStringLiteral("清除所有操作"), Panel2);
    recentHead->addWidget(Label2);
    connect(Label2, &QPushButton::clicked, this, &TF_Often::Label2Click);

    // The recent operations grow with use: the page scrolls inside the main window instead of
    // making the window taller than the screen.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("OftenContent"));
    auto* root = new QVBoxLayout(content);
    root->addWidget(Title(page.title, content));
    root->addSpacing(16);
    // Adding the panels to this layout moves them from the page into the scrolled content.
    root->addWidget(Panel1, 0, Qt::AlignHCenter);
    root->addWidget(Panel2, 0, Qt::AlignHCenter);
    root->addStretch();
    // The width is already valid here, before any layout has run, because setFixedSize resized the
    // area at once.
    Panel2->setFixedWidth(m_area->width() + 24);
    // The scroll area takes ownership of the content, whose layout has to be in place before this
    // call.
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The shortcuts of the open account set, as saved.
    if (QSqlDatabase::database(kMainConnection, false).isOpen()) {
        // A failed query must not stop the page from being built; it then appears with whatever
        // buttons were made before the error.
        try {
            BuildOftenButtons();
            BuildRecentButtons();
        } catch (const EDatabaseError& e) {
            qWarning("shortcuts not built: %s", qPrintable(e.Message()));
        }
    }
}

void TF_Often::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Operations opened since the page was last shown.
    if (!QSqlDatabase::database(kMainConnection, false).isOpen()) return;
    // Only the recent operations are read again here; the shortcuts change through
    // RebuildOftenButtons. An error is logged and not shown in a box, since it would come up at
    // every show of the page.
    try {
        BuildRecentButtons();
    } catch (const EDatabaseError& e) {
        qWarning("recent operations not shown: %s", qPrintable(e.Message()));
    }
}

void TF_Often::BuildRecentButtons()
{
    // Read before the old buttons are cleared, so that a failing query leaves the present list
    // standing.
    const QVector<OftenRow> rows = OftenStore::ReadRecentOperations();
    ClearOftenButtons(static_cast<int>(ShortcutKind::Recent));
    // The cast relies on the constructor having given this area a grid layout.
    auto* grid = static_cast<QGridLayout*>(m_recentArea->layout());
    constexpr int kColumns = 5;
    QSet<QString> seen;
    int index = 0;
    for (const OftenRow& row : rows) {
        // Each operation once, at its newest use; rows that reach no control are left out.
        if (!Navigator::ShortcutExists(row.form, row.sender)) continue;
        // The first row of an operation wins. Rows Sale/A, KC/B, Sale/A give two buttons, and the
        // third row is dropped even if its caption differs.
        const QString key = row.form + QLatin1Char('/') + row.sender;
        if (seen.contains(key)) continue;
        seen.insert(key);
        auto* button = new QToolButton(m_recentArea);
        button->setObjectName(QStringLiteral("Sp_r_%1").arg(row.id));
        button->setProperty("Tag", static_cast<int>(ShortcutKind::Recent));
        button->setText(row.caption);
        button->setToolTip(row.caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        // The index counts only buttons really made, so skipped rows leave no holes: index 7 goes
        // to row 1, column 2.
        grid->addWidget(button, index / kColumns, index % kColumns, Qt::AlignLeft);
        ++index;
        m_nav.Bind(button, CommandRef{row.form, row.sender});
    }
}

// Deletes at once, which also frees the cells of the grid for the next build. The list is taken
// beforehand and includes nested widgets, so a tagged widget must not have child widgets of its
// own: they would be gone when the loop reached them.
void TF_Often::ClearOftenButtons(int tag)
{
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QVariant t = w->property("Tag");
        // Untagged widgets have an invalid property that converts to 0; without the validity test
        // they would match a tag of 0.
        if (t.isValid() && t.toInt() == tag) delete w;
    }
}

// Only adds buttons. Use RebuildOftenButtons when some may exist already, or they would lie twice
// on the same places.
void TF_Often::BuildOftenButtons()
{
    const QVector<OftenRow> rows = OftenStore::ReadShortcuts();
    const QIcon glyph(Image1->pixmap());
    int index = 0;
    for (const OftenRow& row : rows) {
        // A row whose control does not exist gets no button.
        if (!Navigator::ShortcutExists(row.form, row.sender)) continue;
        auto* button = new QToolButton(m_area);
        button->setObjectName(QStringLiteral("Sp_b_%1").arg(row.id));
        button->setProperty("Tag", static_cast<int>(ShortcutKind::Shortcut));
        button->setText(row.caption);
        button->setToolTip(row.caption);
        button->setIcon(glyph);
        button->setIconSize(QSize(40, 40));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        // The position advances only for rows that get a button, so the shortcuts close up over
        // skipped rows.
        const QPoint at = OftenStore::ButtonPosition(index++);
        button->setGeometry(at.x(), at.y(), OftenStore::kButtonSize, OftenStore::kButtonSize);
        m_nav.Bind(button, CommandRef{row.form, row.sender});
        // A child made after its parent became visible stays hidden until shown. The recent
        // buttons need no such call because their layout shows them.
        button->show();
    }
}

void TF_Often::RebuildOftenButtons()
{
    ClearOftenButtons(static_cast<int>(ShortcutKind::Shortcut));
    BuildOftenButtons();
}

void TF_Often::Label1Click()
{
    try {
        TF_Often_Custom dialog(this);
        // Leaving the dialog without accepting keeps the buttons as they are. The try block covers
        // the dialog as well as the rebuild, so database errors that escape from either end in the
        // same box.
        if (dialog.exec() == QDialog::Accepted) {
            WaitCursor cursor;
            RebuildOftenButtons();
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

void TF_Often::Label2Click()
{
    if (!MsgBox::YesNo(QStringLiteral("确认要清除掉所有的操作吗?"), QStringLiteral("系统提示"), this)) return;
    try {
        WaitCursor cursor;
        // The stored rows go first: if that fails, the exception skips the next line and the
        // buttons still match the database.
        OftenStore::ClearRecentOperations();
        ClearOftenButtons(static_cast<int>(ShortcutKind::Recent));
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

// --- NavigationArea ------------------------------------------------------------------------------

NavigationArea::NavigationArea(Navigator& nav, QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("NavigationArea"));
    for (const PageDef& p : Pages()) {
        QWidget* page = nav.CreatePage(p, this);
        // A page that could not be created is left out of both the stack and the map, so
        // BringToFront returns false for its name.
        if (!page) continue;
        if (auto* often = qobject_cast<TF_Often*>(page)) m_often = often;
        addWidget(page);
        m_pages.insert(p.instance, page);
    }
    // Needs at least one entry in Pages(), as first() must not be called on an empty list.
    BringToFront(Pages().first().instance);
}

// For an unknown name the current page stays in front and the caller gets false.
bool NavigationArea::BringToFront(const QString& instance)
{
    QWidget* page = m_pages.value(instance);
    if (!page) return false;
    setCurrentWidget(page);
    return true;
}

QString NavigationArea::CurrentInstance() const
{
    // The object name serves as the instance name because the page constructors set it from
    // page.instance; renaming a page widget would break this.
    return currentWidget() ? currentWidget()->objectName() : QString();
}

} // namespace Nav
