#include "shell/mainwin/TForm1.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/FormServices.h"
#include "appkit/KeyPreview.h"
#include "appkit/TypedField.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/CategoryTreeRows.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/DataChange.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/SingleCopyGuard.h"
#include "core/sms/SmsCenter.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "shell/backup/ProgramBackup.h"
#include "shell/mainwin/BirthdaySms.h"
#include "shell/mainwin/HelperPrograms.h"
#include "shell/mainwin/MainWindowHooks.h"
#include "shell/mainwin/StartSettings.h"
#include "shell/mainwin/TF_Image_res.h"
#include "shell/rights/OperatorEvents.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

TForm1* Form1 = nullptr;

namespace {

const char* const kDockedProperty = "yyDocked";

QString gridIni()
{
    return AppHome::FilePath(QStringLiteral("Grid.ini"));
}

QString sysSetupIni()
{
    return AppHome::FilePath(QLatin1String(AppHome::SysSetupIni));
}

void closeQueries(std::initializer_list<TDMDataset*> queries)
{
    for (TDMDataset* q : queries)
        if (q->Created()) (*q)->Close();
}

// A picture button's picture: a rounded tile with one character.
QIcon tileIcon(QChar glyph, const QColor& colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    p.fillPath(path, g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(int(size * 0.55));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(glyph));
    return QIcon(pm);
}

struct NavPage {
    const char* page;
    const char* title;
};
const NavPage kPages[] = {
    {"F_Purchase1", "商品进货"}, {"F_Sale1", "商品销售"},  {"F_KC1", "库存管理"},
    {"F_Money1", "钱流管理"},    {"F_Setup1", "基本设置"}, {"F_ReportBB1", "统计报表"},
    {"F_hygl1", "会员管理"},     {"F_wx1", "维修服务"},    {"F_Often1", "常用功能"},
};

struct NavButton {
    const char* name;
    const char* page;
    const char* caption;
    QChar glyph;
    QRgb colour;
};
const NavButton kNavButtons[] = {
    {"AdvShapeButton10", "F_Purchase1", "商品进货", QChar(0x8FDB), 0x1e88e5},
    {"AdvShapeButton11", "F_Sale1", "商品销售", QChar(0x9500), 0x43a047},
    {"AdvShapeButton13", "F_KC1", "库存管理", QChar(0x5E93), 0xfb8c00},
    {"Advhy", "F_hygl1", "会员管理", QChar(0x4F1A), 0x8e24aa},
    {"AdvShapeButton14", "F_Money1", "钱流管理", QChar(0x94B1), 0xe53935},
    {"AdvShapeButton15", "F_Setup1", "基本设置", QChar(0x8BBE), 0x546e7a},
};

// The look without a skin file.
const char* const kDefaultLook = R"(
#Panel_Top { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b5f9e, stop:1 #1d4275); }
#Panel_Top QToolButton { color: white; border: 1px solid transparent; border-radius: 6px; padding: 2px; }
#Panel_Top QToolButton:hover { background: rgba(255,255,255,40); border-color: rgba(255,255,255,90); }
#Panel_Top QToolButton:disabled { color: rgba(255,255,255,110); }
#Label_Title { color: white; }
#Label_SubTitle { color: #c9dcf2; }
#Panel_Nav { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #e9f0f8, stop:1 #d7e3f1); border-right: 1px solid #b7c7db; }
#Panel_Nav QToolButton { border: 1px solid transparent; border-radius: 6px; padding: 4px; color: #1d3557; }
#Panel_Nav QToolButton:hover { background: rgba(255,255,255,160); border-color: #9fb6d3; }
#Panel_Nav QToolButton:checked { background: white; border-color: #2b5f9e; }
#Panel_Pages > QWidget { background: #f7f9fc; }
)";

} // namespace

TForm1::TForm1(QWidget* parent, bool bindResponder) : QMainWindow(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);
    // Every box of a figure shows the figure it is read as: no group separator typed into one.
    TypedField::RefuseGroupingKeysEverywhere(this);

    // Series colours of the analysis charts, used in turn.
    ChartColors = {QColor(Qt::red),  QColor(0x80, 0, 0), QColor(0, 0x80, 0), QColor(Qt::magenta), QColor(0x80, 0, 0x80),
                   QColor(Qt::blue), QColor(Qt::green),  QColor(Qt::yellow), QColor(Qt::cyan)};

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel_Main"));
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    setCentralWidget(central);
    buildTop();
    buildNavigationTab();
    buildStatusBar();

    // Category trees that forms copy (filled at login); never shown.
    RzTreeView1 = new QTreeView(central);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->hide();
    RzTreeView2 = new QTreeView(central);
    RzTreeView2->setObjectName(QStringLiteral("RzTreeView2"));
    RzTreeView2->hide();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(7000);
    connect(Timer5, &QTimer::timeout, this, &TForm1::Timer5Timer);
    Timer_jrtx = new QTimer(this);
    Timer_jrtx->setObjectName(QStringLiteral("Timer_jrtx"));
    Timer_jrtx->setInterval(5000);
    connect(Timer_jrtx, &QTimer::timeout, this, &TForm1::Timer_jrtxTimer);

    loadSkin();

    IdUDPServer1 = new SingleCopyResponder(this);
    IdUDPServer1->setObjectName(QStringLiteral("IdUDPServer1"));
    if (bindResponder) IdUDPServer1->Bind(SingleCopy::Port());

    Companion = new MobileCompanion(this);

    m_keyPreview = new KeyPreview(this, [this](QObject* sender, QKeyEvent* e) { return FormKeyDown(sender, e); });
    // Another account set, or this one initialised: the open set in the status line and the trees
    // of what is open now.
    connect(&DataChanges::Instance(), &DataChanges::Changed, this, [this](DataKind kind, const QString&) {
        // A category editor changed a tree: the cached copy follows.
        if ((kind == DataKind::GoodsCategories || kind == DataKind::CustomerTypes) && DM) {
            const bool goods = kind == DataKind::GoodsCategories;
            try {
                LoadTree(goods ? RzTreeView1 : RzTreeView2,
                         CategoryTree::LoadSql(goods ? CategoryTree::GoodsCategoryTable : CategoryTree::CustomerTypeTable));
            } catch (const EDatabaseError& e) {
                DebugLog(QStringLiteral("读取分类失败：%1").arg(e.Message()));
            }
            return;
        }
        if (kind != DataKind::AccountSet) return;
        ShowLoginState();
        try {
            ReloadCategoryTrees();
        } catch (const EDatabaseError& e) {
            DebugLog(QStringLiteral("读取分类失败：%1").arg(e.Message()));
        }
    });
    // The SMS screen's balance reaches the status pane of key hints, as the start-up login does.
    SmsCenter::SetStatusSink([this](const QString& text) { SetSmsStatus(text); });
    resize(1280, 800);
}

TForm1::TForm1(SingleCopyResponder* responder, QWidget* parent) : TForm1(parent, false)
{
    if (!responder) return;
    delete IdUDPServer1;
    IdUDPServer1 = responder;
    responder->setParent(this);
    responder->setObjectName(QStringLiteral("IdUDPServer1"));
}

TForm1::~TForm1()
{
    m_destroying = true;
    for (const Docked& d : std::as_const(m_docked)) {
        if (d.form) {
            d.form->removeEventFilter(this);
            disconnect(d.form, nullptr, this, nullptr);
        }
    }
    if (Form1 == this) {
        Form1 = nullptr;
        SmsCenter::SetStatusSink({});
    }
}

void TForm1::ReloadCategoryTrees()
{
    if (!DM) return;
    // Siblings in the order they were added.
    LoadTree(RzTreeView1, CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
    LoadTree(RzTreeView2, CategoryTree::LoadSql(CategoryTree::CustomerTypeTable));
}

// --- building --------------------------------------------------------------------------------

QToolButton* TForm1::toolButton(const QString& name, const QString& caption, const QString& hint, const QString& help,
                                QChar glyph, const QColor& colour)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(tileIcon(glyph, colour, 48));
    b->setIconSize(QSize(48, 48));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(76);
    b->setProperty("Tag", 98);
    b->setProperty("Hint", hint);
    QString tip = hint;
    if (!help.isEmpty()) tip = tip.isEmpty() ? help : tip + QLatin1Char('\n') + help;
    b->setToolTip(tip);
    return b;
}

void TForm1::buildTop()
{
    auto* top = new QWidget(centralWidget());
    top->setObjectName(QStringLiteral("Panel_Top"));
    top->setAttribute(Qt::WA_StyledBackground);
    top->setFixedHeight(106);
    auto* h = new QHBoxLayout(top);
    h->setContentsMargins(16, 6, 12, 6);
    h->setSpacing(4);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(ApplicationTitle, top);
    title->setObjectName(QStringLiteral("Label_Title"));
    QFont tf = title->font();
    tf.setPixelSize(26);
    tf.setBold(true);
    title->setFont(tf);
    auto* sub = new QLabel(QStringLiteral("药店管理系统 v6.3"), top);
    sub->setObjectName(QStringLiteral("Label_SubTitle"));
    titles->addStretch();
    titles->addWidget(title);
    titles->addWidget(sub);
    titles->addStretch();
    h->addLayout(titles);
    h->addStretch(1);

    AdvShapeButton2 =
        toolButton(QStringLiteral("AdvShapeButton2"), QStringLiteral("客户管理"), QStringLiteral("快捷键是F2"),
                   QStringLiteral("客户管理"), QChar(0x5BA2), QColor(0x1e88e5));
    AdvShapeButton3 = toolButton(QStringLiteral("AdvShapeButton3"), QStringLiteral("库存状况"),
                                 QStringLiteral("快捷键是F3"), {}, QChar(0x5E93), QColor(0xfb8c00));
    AdvShapeButton4 = toolButton(QStringLiteral("AdvShapeButton4"), QStringLiteral("营业报表"),
                                 QStringLiteral("快捷键是F4"), {}, QChar(0x8868), QColor(0x43a047));
    Advpos = toolButton(QStringLiteral("Advpos"), QStringLiteral("前台POS"), QStringLiteral("打开前台POS端。"), {},
                        QChar(0x6536), QColor(0x00897b));
    AdvShapeButton6 = toolButton(QStringLiteral("AdvShapeButton6"), QStringLiteral("提醒查询"),
                                 QStringLiteral("快捷键是F6"), {}, QChar(0x9192), QColor(0xf4511e));
    AdvShapeButton7 =
        toolButton(QStringLiteral("AdvShapeButton7"), QStringLiteral("换班操作"), QStringLiteral("快捷键是F7"),
                   QStringLiteral("更换其它的操作员。"), QChar(0x73ED), QColor(0x5e35b1));
    AdvShapeButton8 = toolButton(QStringLiteral("AdvShapeButton8"), QStringLiteral("访问网站"), {}, {}, QChar(0x7F51),
                                 QColor(0x039be5));
    AdvShapeButton9 = toolButton(QStringLiteral("AdvShapeButton9"), QStringLiteral("短信群发"), {}, {}, QChar(0x4FE1),
                                 QColor(0xd81b60));
    AdvShapeButton16 =
        toolButton(QStringLiteral("AdvShapeButton16"), QStringLiteral("退出系统"), QStringLiteral("快捷键是Esc"),
                   QStringLiteral("退出本系统。"), QChar(0x9000), QColor(0xc62828));
    for (QToolButton* b : {AdvShapeButton2, AdvShapeButton3, AdvShapeButton4, Advpos, AdvShapeButton6, AdvShapeButton7,
                           AdvShapeButton8, AdvShapeButton9, AdvShapeButton16}) {
        b->setParent(top);
        h->addWidget(b);
    }
    connect(AdvShapeButton2, &QToolButton::clicked, this, &TForm1::AdvShapeButton2Click);
    connect(AdvShapeButton3, &QToolButton::clicked, this, &TForm1::AdvShapeButton3Click);
    connect(AdvShapeButton4, &QToolButton::clicked, this, &TForm1::AdvShapeButton4Click);
    connect(Advpos, &QToolButton::clicked, this, &TForm1::AdvposClick);
    connect(AdvShapeButton6, &QToolButton::clicked, this, &TForm1::AdvShapeButton6Click);
    connect(AdvShapeButton7, &QToolButton::clicked, this, &TForm1::AdvShapeButton7Click);
    connect(AdvShapeButton8, &QToolButton::clicked, this, &TForm1::AdvShapeButton8Click);
    connect(AdvShapeButton9, &QToolButton::clicked, this, &TForm1::AdvShapeButton9Click);
    connect(AdvShapeButton16, &QToolButton::clicked, this, &TForm1::AdvShapeButton16Click);

    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(top);
}

void TForm1::buildNavigationTab()
{
    AdvPageControl1 = new QTabWidget(centralWidget());
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setTabsClosable(true);
    AdvPageControl1->setMovable(false);
    AdvPageControl1->setDocumentMode(true);
    AdvPageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 24px; }"));
    AdvPageControl1->tabBar()->installEventFilter(this);
    connect(AdvPageControl1, &QTabWidget::tabCloseRequested, this, &TForm1::TabClose);

    AdvTabSheet1 = new QWidget;
    AdvTabSheet1->setObjectName(QStringLiteral("AdvTabSheet1"));
    auto* h = new QHBoxLayout(AdvTabSheet1);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto* bar = new QWidget(AdvTabSheet1);
    bar->setObjectName(QStringLiteral("Panel_Nav"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedWidth(183);
    auto* bv = new QVBoxLayout(bar);
    bv->setContentsMargins(12, 16, 12, 16);
    bv->setSpacing(10);
    m_navGroup = new QButtonGroup(this);
    m_navGroup->setExclusive(true);
    for (const NavButton& nb : kNavButtons) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(nb.name));
        b->setText(QString::fromUtf8(nb.caption));
        b->setIcon(tileIcon(nb.glyph, QColor(nb.colour), 40));
        b->setIconSize(QSize(40, 40));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(56);
        QFont f = b->font();
        f.setPixelSize(15);
        b->setFont(f);
        const QString page = QLatin1String(nb.page);
        connect(b, &QToolButton::clicked, this, [this, page] { ShowNavigationPage(page); });
        m_navGroup->addButton(b);
        m_navButtons.insert(page, b);
        bv->addWidget(b);
    }
    bv->addStretch(1);
    h->addWidget(bar);

    NavigationStack = new QStackedWidget(AdvTabSheet1);
    NavigationStack->setObjectName(QStringLiteral("Panel_Pages"));
    for (const NavPage& np : kPages) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(np.page));
        page->setProperty("yyPlaceholder", true);
        page->setAttribute(Qt::WA_StyledBackground);
        auto* pv = new QVBoxLayout(page);
        auto* label = new QLabel(QString::fromUtf8(np.title), page);
        label->setObjectName(QStringLiteral("Label_PageTitle"));
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setPixelSize(28);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: #8da2bd;"));
        pv->addWidget(label);
        NavigationStack->addWidget(page);
    }
    h->addWidget(NavigationStack, 1);

    AdvPageControl1->addTab(AdvTabSheet1, NavigationTabCaption);
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);

    // With more windows open than the tab row shows, the row scrolls; the list beside it reaches
    // every open tab, the navigation tab first, in one click.
    OpenTabs = new QToolButton(AdvPageControl1);
    OpenTabs->setObjectName(QStringLiteral("OpenTabs"));
    OpenTabs->setText(QStringLiteral("窗口列表 ▾"));
    OpenTabs->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    OpenTabs->setToolTip(QStringLiteral("已打开的窗口"));
    OpenTabs->setAutoRaise(true);
    OpenTabs->setFocusPolicy(Qt::NoFocus);
    OpenTabs->setPopupMode(QToolButton::InstantPopup);
    auto* list = new QMenu(OpenTabs);
    list->setObjectName(QStringLiteral("OpenTabsMenu"));
    connect(list, &QMenu::aboutToShow, this, [this, list] {
        list->clear();
        for (int i = 0; i < AdvPageControl1->count(); ++i) {
            QAction* a = list->addAction(AdvPageControl1->tabText(i), this, [this, i] {
                if (i < AdvPageControl1->count()) AdvPageControl1->setCurrentIndex(i);
            });
            a->setCheckable(true);
            a->setChecked(i == AdvPageControl1->currentIndex());
        }
    });
    OpenTabs->setMenu(list);
    AdvPageControl1->setCornerWidget(OpenTabs, Qt::TopRightCorner);
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(AdvPageControl1, 1);
}

void TForm1::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("RzStatusBar1"));
    auto pane = [&](const QString& name, int minWidth) {
        auto* l = new QLabel(sb);
        l->setObjectName(name);
        l->setMinimumWidth(minWidth);
        l->setContentsMargins(6, 0, 6, 0);
        sb->addWidget(l);
        return l;
    };
    RzClockStatus1 = pane(QStringLiteral("RzClockStatus1"), 150);
    RzStatusPane1 = pane(QStringLiteral("RzStatusPane1"), 160);
    RzStatusPane2 = pane(QStringLiteral("RzStatusPane2"), 200);
    RzStatusPane3 = pane(QStringLiteral("RzStatusPane3"), 360);
    RzStatusPane1->setText(QStringLiteral("当前操作员："));
    RzStatusPane2->setText(QStringLiteral("当前账套："));
    RzStatusPane3->setText(QStringLiteral("F2-客户管理 F3-库存状况 F4-营业报表 F6-提醒查询 F7-换班操作"));
    // The operator list renames the logged-in operator in place.
    connect(OperatorEvents::Instance(), &OperatorEvents::CurrentOperatorRenamed, this,
            [this](const QString& name) { RzStatusPane1->setText(QStringLiteral("当前操作员：") + name); });
    Label1 = new QLabel(sb);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("<a href=\"switch\">点击更换账套</a>"));
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Label1->setContentsMargins(6, 0, 6, 0);
    connect(Label1, &QLabel::linkActivated, this, [this] {
        if (MainWindowHooks::SwitchAccountSet) MainWindowHooks::SwitchAccountSet(this);
    });
    sb->addPermanentWidget(Label1);

    auto* clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("ClockTimer"));
    auto tick = [this] {
        RzClockStatus1->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    connect(clock, &QTimer::timeout, this, tick);
    tick();
    clock->start(1000);
}

void TForm1::loadSkin()
{
    QFile skin(AppHome::FilePath(QStringLiteral("Skins.skn")));
    if (!AppHome::Path().isEmpty() && skin.exists() && skin.open(QIODevice::ReadOnly)) {
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
        DebugLog(QStringLiteral("皮肤文件 %1").arg(skin.fileName()));
        return;
    }
    setStyleSheet(QString::fromUtf8(kDefaultLook));
}

// --- start-up --------------------------------------------------------------------------------

void TForm1::ShowLoginState()
{
    RzStatusPane1->setText(QStringLiteral("当前操作员：") + CurrentUserName);
    RzStatusPane2->setText(QStringLiteral("当前账套：") + CurrentAccountSetName);
}

bool TForm1::AfterLogin()
{
    if (DM) DM->SetADOChain(this);
    ShowLoginState();
    if (!StartSettings::Load(this)) return false;

    if (SmsBirthdayOn) Timer5->start();
    if (!Timer1) Timer1 = StartAutoBackup(this);
    UpdateToolbar();
    return true;
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TForm1::FormShow()
{
    if (auto* b = m_navButtons.value(QStringLiteral("F_Purchase1"))) b->click();
    UpdateToolbar();
    IniFile ini(sysSetupIni());
    if (ini.ReadBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), true)) Timer2->start();
    if (HelperPrograms::CompanionAutoStart() && DM) {
        QString error;
        if (!Companion->Start(DM->SetLoginParams(), CurrentDBName, &error)) DebugLog(error);
    }
    Timer_jrtx->start();
}

void TForm1::UpdateToolbar()
{
    QWidget* setup = NavigationPage(QStringLiteral("F_Setup1"));
    // The settings page's customer tile is disabled while its window is not available.
    const auto* customers = setup ? setup->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton4")) : nullptr;
    AdvShapeButton2->setEnabled(customers && customers->isEnabled());
    AdvShapeButton3->setEnabled(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_KC_Stock")));
    AdvShapeButton4->setEnabled(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_yybb")));
    AdvShapeButton6->setEnabled(bool(MainWindowHooks::ShowReminders));
    AdvShapeButton7->setEnabled(bool(MainWindowHooks::ShiftHandover));
    AdvShapeButton8->setEnabled(
        !IniFile(sysSetupIni()).ReadString(QStringLiteral("Vendor"), QStringLiteral("Web")).trimmed().isEmpty());
    AdvShapeButton9->setEnabled(bool(MainWindowHooks::BulkSms));
}

// --- closing ---------------------------------------------------------------------------------

bool TForm1::FormCloseQuery()
{
    MsgBox::Request r;
    r.caption = QStringLiteral("系统提示");
    r.text = QStringLiteral("是否要退出该系统?");
    r.icon = QMessageBox::Question;
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    r.defaultButton = QMessageBox::No;
    r.parent = this;
    if (MsgBox::Show(r) != QMessageBox::Yes) return false;
    if (Companion->IsRunning()) Companion->Stop(0);
    OfferBackupAtExit(this);
    return true;
}

void TForm1::FormClose()
{
    // The open work windows keep their grid layouts.
    for (const Docked& d : std::as_const(m_docked))
        if (d.form) SaveGridLayouts(d.form, gridIni());
    if (DM) {
        try {
            DM->WriteUseLog(QStringLiteral("退出程序"));
        } catch (const EDatabaseError& e) {
            DebugLog(QStringLiteral("写入操作日志失败：%1").arg(e.Message()));
        }
    }
    CompanyLogo = QImage();
    CompanyLogoStream.clear();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_exitConfirmed) {
        // A work window holding unsaved work keeps the program open.
        if (!AskWorkWindowsToClose() || !FormCloseQuery()) {
            event->ignore();
            return;
        }
        m_exitConfirmed = true;
        FormClose();
    }
    Timer2->stop();
    Timer5->stop();
    Timer_jrtx->stop();
    event->accept();
}

// --- work windows ----------------------------------------------------------------------------

namespace {
// What a docked window's tab scrolls: it holds the window, filling it, and asks for no less than the
// window's minimum. The tab's height never follows the window's preferred height for its width (a
// wrapped label would otherwise make every tab taller than it is, and scroll).
class TabFill : public QWidget {
public:
    explicit TabFill(QWidget* form) : m_form(form)
    {
        setObjectName(QStringLiteral("TabFill"));
        form->setParent(this, Qt::Widget);
    }
    QSize minimumSizeHint() const override
    {
        if (!m_form) return {};
        const QSize set = m_form->minimumSize();
        const QSize hint = m_form->minimumSizeHint();
        return {set.width() > 0 ? set.width() : hint.width(), set.height() > 0 ? set.height() : hint.height()};
    }
    QSize sizeHint() const override { return m_form ? m_form->sizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_form) m_form->setGeometry(rect());
    }
    bool event(QEvent* event) override
    {
        // The window's parts asked for another size: the tab reads this box's again.
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return QWidget::event(event);
    }

private:
    QPointer<QWidget> m_form;
};
} // namespace

TForm1::Docked* TForm1::findDocked(const QWidget* form)
{
    for (Docked& d : m_docked)
        if (d.form == form) return &d;
    return nullptr;
}

int TForm1::tabIndexOf(const QWidget* form) const
{
    for (const Docked& d : m_docked)
        if (d.form == form && d.page) return AdvPageControl1->indexOf(d.page);
    return -1;
}

QWidget* TForm1::DockedForm(const QString& formName) const
{
    for (const Docked& d : m_docked)
        if (d.form && d.page && d.form->objectName() == formName) return d.form;
    return nullptr;
}

QWidget* TForm1::FormOfTab(int index) const
{
    if (index <= 0) return nullptr;
    QWidget* page = AdvPageControl1->widget(index);
    for (const Docked& d : m_docked)
        if (d.page == page) return d.form;
    return nullptr;
}

QWidget* TForm1::ActiveForm() const
{
    return FormOfTab(AdvPageControl1->currentIndex());
}

QWidget* TForm1::OpenDockedForm(const DockRequest& request)
{
    if (request.right && !CheckRight(*request.right, this)) return nullptr;
    if (request.before) request.before();
    WaitCursor wait;
    if (request.recent && DM)
        DM->AddRecentOperation(request.recent->form, request.recent->sender, request.recent->caption);

    if (QWidget* open = DockedForm(request.formName)) {
        AdvPageControl1->setCurrentIndex(tabIndexOf(open));
        return open;
    }

    std::function<QWidget*()> factory = request.create;
    if (!factory) {
        if (const Nav::RegisteredWindow* w = Nav::WindowRegistry::Instance().FindDocked(request.formName))
            factory = [make = w->factory] { return make(nullptr); };
    }
    if (!factory) {
        DebugLog(QStringLiteral("没有工作窗口 %1").arg(request.formName));
        return nullptr;
    }
    // Owned here until it sits in its tab (an error while preparing it frees it).
    std::unique_ptr<QWidget> made(factory());
    if (!made) return nullptr;
    QWidget* form = made.get();
    // The name the window is found by, whatever the factory called it.
    if (!request.formName.isEmpty()) form->setObjectName(request.formName);
    RestoreGridLayouts(form, gridIni());
    if (request.prepare) request.prepare(form);
    made.release();

    Docked d;
    d.form = form;
    d.placement = request.placement;
    // Every docked window fills its tab, whatever its placement: its grids take the room the tab
    // has. It is never made smaller than its designed size (the size it gave itself) nor than its
    // parts need; a smaller tab scrolls.
    if (form->testAttribute(Qt::WA_Resized)) form->setMinimumSize(form->minimumSize().expandedTo(form->size()));
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(new TabFill(form));
    d.page = area;
    d.page->setObjectName(form->objectName());
    form->setProperty(kDockedProperty, true);
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, this, [this, page = d.page] {
        if (m_destroying) return;
        for (int i = 0; i < m_docked.size(); ++i) {
            if (m_docked[i].page == page) {
                const int index = AdvPageControl1->indexOf(page);
                if (index > 0) {
                    if (AdvPageControl1->currentIndex() == index) AdvPageControl1->setCurrentIndex(index - 1);
                    AdvPageControl1->removeTab(index);
                }
                m_docked.removeAt(i);
                if (page) page->deleteLater();
                return;
            }
        }
    });
    m_docked.append(d);
    RegisterForm(form);

    const int index = AdvPageControl1->addTab(d.page, form->windowTitle());
    form->show();
    AdvPageControl1->setCurrentIndex(index);
    return form;
}

bool TForm1::CloseDockForm(QWidget* form)
{
    Docked* d = findDocked(form);
    if (!d) return false;
    QPointer<QWidget> page = d->page;
    const int index = page ? AdvPageControl1->indexOf(page) : -1;
    // The active tab gives way to the one on its left; closing another tab leaves the active one.
    if (index > 0 && AdvPageControl1->currentIndex() == index) AdvPageControl1->setCurrentIndex(index - 1);
    if (form) {
        SaveGridLayouts(form, gridIni());
        form->removeEventFilter(this);
        disconnect(form, &QObject::destroyed, this, nullptr);
        form->setProperty(kDockedProperty, false);
    }
    m_docked.removeAt(int(d - m_docked.data()));
    if (index > 0) AdvPageControl1->removeTab(index);
    if (page) page->deleteLater(); // the window goes with its tab
    return true;
}

void TForm1::TabClose(int index)
{
    if (index <= 0) return;
    if (QWidget* form = FormOfTab(index)) form->close();
}

// --- navigation pages ------------------------------------------------------------------------

QWidget* TForm1::NavigationPage(const QString& pageName) const
{
    for (int i = 0; i < NavigationStack->count(); ++i)
        if (NavigationStack->widget(i)->objectName() == pageName) return NavigationStack->widget(i);
    return nullptr;
}

void TForm1::SetNavigationPage(const QString& pageName, QWidget* page)
{
    if (!page) return;
    page->setObjectName(pageName);
    QWidget* old = NavigationPage(pageName);
    const bool current = old && NavigationStack->currentWidget() == old;
    const int at = old ? NavigationStack->indexOf(old) : NavigationStack->count();
    NavigationStack->insertWidget(at, page);
    if (old) {
        NavigationStack->removeWidget(old);
        old->deleteLater();
    }
    if (current) NavigationStack->setCurrentWidget(page);
    UpdateToolbar();
}

void TForm1::ShowNavigationPage(const QString& pageName)
{
    if (QWidget* page = NavigationPage(pageName)) NavigationStack->setCurrentWidget(page);
    if (QToolButton* b = m_navButtons.value(pageName)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = m_navGroup->checkedButton()) {
        // A page without a button of its own: no button stays marked.
        m_navGroup->setExclusive(false);
        checked->setChecked(false);
        m_navGroup->setExclusive(true);
    }
}

QString TForm1::CurrentNavigationPage() const
{
    return NavigationStack->currentWidget() ? NavigationStack->currentWidget()->objectName() : QString();
}

// --- keys ------------------------------------------------------------------------------------

namespace {
bool isRoutedKey(int key)
{
    return key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F9) || key == Qt::Key_F12;
}

// True when the focus is in a cell editor of a list or grid (Esc there cancels the edit).
bool editingInItemView()
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget());
        if (view && w == view->viewport() && focus != w) return true;
    }
    return false;
}
} // namespace

bool TForm1::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    const int key = event->key();
    if (!isRoutedKey(key)) return false;
    if (AdvPageControl1->currentIndex() > 0) {
        if (key == Qt::Key_Escape && editingInItemView()) return false;
        auto* handler = dynamic_cast<DockKeyHandler*>(ActiveForm());
        return handler && handler->FormKeyDown(sender, event);
    }
    if (key == Qt::Key_Escape) {
        // After the key has been handled: the exit question runs its own event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return true;
    }
    if (QToolButton* button = ToolbarButtonOfKey(key)) {
        button->click();
        return true;
    }
    return false;
}

QToolButton* TForm1::ToolbarButtonOfKey(int key) const
{
    switch (key) {
    case Qt::Key_F2: return AdvShapeButton2;
    case Qt::Key_F3: return AdvShapeButton3;
    case Qt::Key_F4: return AdvShapeButton4;
    case Qt::Key_F6: return AdvShapeButton6;
    case Qt::Key_F7: return AdvShapeButton7;
    default: return nullptr;
    }
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // The status bar offers the toolbar's keys on every tab. On a work tab the key went first to
    // the work window's key handler and then to the control with the focus and its parents (a
    // window's own shortcut, a grid's F2 or a list's F4 keep it); only a key none of them used
    // arrives here.
    if (AdvPageControl1->currentIndex() > 0) {
        if (QToolButton* button = ToolbarButtonOfKey(event->key())) {
            button->click();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (m_destroying) return false;
    if (watched == AdvPageControl1->tabBar() && event->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && AdvPageControl1->currentIndex() > 0) {
            TabClose(AdvPageControl1->currentIndex());
            return true;
        }
        return false;
    }
    // A docked window that was closed or hid itself (not one whose tab went to the back, which
    // gets a plain Hide).
    if (event->type() == QEvent::HideToParent && watched->isWidgetType()) {
        auto* form = static_cast<QWidget*>(watched);
        if (findDocked(form)) CloseDockForm(form);
    }
    return false;
}

// --- status bar ------------------------------------------------------------------------------

void TForm1::SetSmsStatus(const QString& text)
{
    RzStatusPane3->setText(text);
}

// --- toolbar ---------------------------------------------------------------------------------

void TForm1::AdvShapeButton2Click()
{
    QWidget* setup = NavigationPage(QStringLiteral("F_Setup1"));
    if (!setup) return;
    if (auto* tile = setup->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton4"))) tile->click();
}

void TForm1::AdvShapeButton3Click()
{
    DockRequest r;
    r.formName = QStringLiteral("F_KC_Stock");
    r.right = Right::Kc_StockQuery;
    r.recent = RecentEntry{QStringLiteral("Form1"), QStringLiteral("AdvShapeButton3"), QStringLiteral("库存状况")};
    r.before = [] {
        if (DM) closeQueries({&DM->ADOQuery7, &DM->ADOQuery6, &DM->ADOQuery5, &DM->ADOQuery8, &DM->ADOQuery9});
    };
    r.placement = Nav::Placement::Designed;
    OpenDockedForm(r);
}

void TForm1::AdvShapeButton4Click()
{
    DockRequest r;
    r.formName = QStringLiteral("F_yybb");
    r.right = Right::Other_BusinessReport;
    r.recent = RecentEntry{QStringLiteral("Form1"), QStringLiteral("AdvShapeButton4"), QStringLiteral("营业报表")};
    r.before = [] {
        if (DM) closeQueries({&DM->ADOQuery1, &DM->ADOQuery2});
    };
    r.placement = Nav::Placement::Designed;
    OpenDockedForm(r);
}

void TForm1::AdvposClick()
{
    QString error;
    if (!HelperPrograms::StartCounterProgram(&error)) MsgBox::Info(error, QStringLiteral("系统信息"), this);
}

void TForm1::AdvShapeButton6Click()
{
    if (!MainWindowHooks::ShowReminders) return;
    {
        WaitCursor wait;
        if (DM) {
            DM->AddRecentOperation(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton6"),
                                   QStringLiteral("提醒查询"));
            closeQueries({&DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOQuery4, &DM->ADOQuery5});
        }
    }
    MainWindowHooks::ShowReminders(this);
}

void TForm1::AdvShapeButton7Click()
{
    if (MainWindowHooks::ShiftHandover) MainWindowHooks::ShiftHandover(this);
}

void TForm1::AdvShapeButton8Click()
{
    const QString web = IniFile(sysSetupIni()).ReadString(QStringLiteral("Vendor"), QStringLiteral("Web")).trimmed();
    if (web.isEmpty()) return;
    const QUrl url = QUrl::fromUserInput(web);
    // Only a web page, never a local file or another kind of address.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) QDesktopServices::openUrl(url);
}

void TForm1::AdvShapeButton9Click()
{
    if (MainWindowHooks::BulkSms) MainWindowHooks::BulkSms(this);
}

void TForm1::AdvShapeButton16Click()
{
    close();
}

// --- timers ----------------------------------------------------------------------------------

void TForm1::Timer2Timer()
{
    Timer2->stop();
    if (!MainWindowHooks::ShowReminders) return;
    {
        WaitCursor wait;
        if (DM) closeQueries({&DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOQuery4});
    }
    MainWindowHooks::ShowReminders(this);
}

void TForm1::Timer5Timer()
{
    Timer5->stop();
    BirthdaySmsSettings s;
    s.smsUser = SmsUser;
    s.smsPassword = SmsPassword;
    s.templateText = SmsBirthdayText;
    s.operatorName = CurrentUserName;
    BirthdaySmsRun run(s, [](const QString& number, const QString& text, QString& status) {
        return DM && DM->SMS_Send(number, text, status);
    });
    WaitCursor wait;
    const BirthdaySmsOutcome o = run.Run(Now());
    DebugLog(QStringLiteral("生日短信：%1 位会员，发送成功 %2，失败 %3").arg(o.selected).arg(o.sent).arg(o.failed));
}

void TForm1::Timer_jrtxTimer()
{
    Timer_jrtx->stop();
    ShowFestivalPicture(Now().date(), this);
}
