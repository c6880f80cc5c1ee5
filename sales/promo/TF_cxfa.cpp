/*
 * Runs the promotion window, where queries feed grids through dataset models and the record under
 * a grid's cursor feeds the detail area below. The price and scheme lists are opened by OpenFor;
 * the matching row-changed method is then called directly, so that preview or gift lines follow
 * the new list. Editing is left to dialogs: after an accepted one the list runs again, since the
 * dialogs change the database and not the grid. Grid rows count from 0 and query records from 1,
 * hence the SetRecNo(row + 1) before fields are read. The constructor builds the tabs before it
 * runs the lists, because the runs use the fields, grids and models made there.
 */
#include "sales/promo/TF_cxfa.h"

#include "appkit/ButtonRow.h"
#include "appkit/CategoryTreeView.h"
#include "appkit/FormServices.h"
#include "appkit/PeriodMenu.h"
#include "appkit/WaitCursor.h"
#include "core/db/DataSetModel.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "sales/promo/PromoStore.h"
#include "sales/promo/SchemeStore.h"
#include "sales/promo/TF_cxfa_set.h"
#include "sales/promo/TF_pltj.h"
#include "sales/promo/TF_selectcxsp.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

using namespace Promo;

namespace {

// Set on the price query only; the scheme and gift queries keep their default. Code that looks for
// a row further down, or wants to know whether a count is final, has to ask CanFetchMore.
const int kPageSize = 200;

// Runs a prepared query for a grid; false (after the message) on a database error.
bool OpenFor(TMyADOQuery& q, TDataSetModel* model, QWidget* parent, const std::function<void(TMyADOQuery&)>& prepare)
{
    // Covers the opening and the reload of the model. The error branch restores the cursor early,
    // otherwise the message box would be shown under the busy cursor.
    WaitCursor wait;
    try {
        // The same query object serves run after run, so the old result, text and parameters are
        // removed first and prepare starts from an empty statement.
        q.Close();
        q.SQL.Clear();
        q.Parameters.Clear();
        prepare(q);
        q.Open();
    } catch (const EDatabaseError& e) {
        // The query is closed and the model reloaded before the message: the grid can repaint
        // while the box is open, and by then it must match a query without rows.
        q.Close();
        model->Reload();
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
        return false;
    }
    model->Reload();
    return true;
}

// Both days of the scheme tab start at today, so the first list shows only schemes last saved
// today until a wider range is chosen.
QDateEdit* DateField(QWidget* parent, const char* name)
{
    auto* d = new DateEdit(QDate::currentDate(), parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// A list without rows is previewed too: its empty grid under the title.
void Print(DataGrid* grid, const QString& title, QWidget* parent)
{
    GridPrintOptions o;
    o.title = title;
    PreviewGrid(grid, o, parent);
}

// Places the grid's cursor on the row whose field holds the value, reading further pages of a paged list.
void LocateRow(TMyADOQuery& q, TDataSetModel* model, DataGrid* grid, const char* field, const QString& value)
{
    // A list run that failed leaves the query closed, and there is nothing to search.
    if (!q.Active()) return;
    // Each miss reads one more page through the model, not through the query, so that the grid
    // learns of the new rows too. With pages of 200, goods in row 450 are found after two further
    // pages. A value that is in no row ends the loop once the whole list has been read.
    while (!q.Locate(QLatin1String(field), value) && q.CanFetchMore())
        model->fetchMore({});
    // The loop also ends when the pages run out, so Locate is asked again. On a miss the cursor
    // stays where the list run put it, in the first row.
    if (q.Locate(QLatin1String(field), value)) grid->SetCurrentSourceRow(q.CurrentRawRow());
}

} // namespace

// ---- the change log ----

TF_cxfaLog::TF_cxfaLog(std::function<void()> exit, QWidget* parent)
    : ListWindow(QStringLiteral("F_cxfa_log"), QStringLiteral("商品促销记录表"), parent)
{
    Grid->AddColumn(QStringLiteral("rq"), QStringLiteral("调价日期"), 140, ColumnKind::Date).FooterCount();
    Grid->AddColumn(QStringLiteral("p_id"), QStringLiteral("商品编号"), 90);
    Grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150);
    Grid->AddColumn(QStringLiteral("u_name"), QStringLiteral("操作员"), 80);
    Grid->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 420);
    Options o;
    o.dateLabel = QStringLiteral("查询日期：");
    o.search = true;
    o.searchLabel = QStringLiteral("商品编号或名称：");
    // The last button runs the callback handed in by the enclosing window, so 退出 closes the whole
    // promotion window and not just this embedded list.
    o.toolbar = {
        {"ToolButton10", u"导出", {}, [this] { ExportClick(); }},
        {"ToolButton11", u"打印", {}, [this] { PrintClick(); }},
        {"ToolButton12", u"退出", {}, exit},
    };
    o.status = QStringLiteral("  Esc-退出");
    o.exportName = QStringLiteral("商品促销记录");
    o.printTitle = QStringLiteral("商品促销记录表");
    o.printEmpty = true;
    Build(o);
    // One window holds several grids: each keeps its own name in the saved layouts.
    Grid->setObjectName(QStringLiteral("DBGridEh5"));
    SearchEdit->setObjectName(QStringLiteral("Edit4"));
}

void TF_cxfaLog::PrepareQuery(TMyADOQuery& query)
{
    // The days and the search text are read from the fields when the query is prepared, so a run
    // uses what they hold at that moment.
    PrepareChangeLog(query, DateFrom(), DateTo(), SearchText());
}

// ---- the window ----

TF_cxfa::TF_cxfa(QWidget* parent) : TDockForm(QStringLiteral("F_cxfa"), QStringLiteral("促销方案"), parent)
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildPriceTab(), QStringLiteral("价格设置"));
    PageControl1->addTab(buildSchemeTab(), QStringLiteral("买一送一设置"));
    LogPage = new TF_cxfaLog([this] { close(); }, PageControl1);
    PageControl1->addTab(LogPage, QStringLiteral("促销查询"));
    main->addWidget(PageControl1);
    PageControl1->setCurrentIndex(0);

    // A database error while opening either list is reported by OpenFor and does not stop the
    // window from being built; the grid concerned is then empty.
    RunPriceList();
    RunSchemeList();
}

TF_cxfa::~TF_cxfa() = default;

QWidget* TF_cxfa::buildPriceTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* v = new QVBoxLayout(page);
    ButtonRow tools = BuildButtonRow(page,
                                     {
                                         {"ToolButton1", u"调价", {}, [this] { AdjustPrice(); }},
                                         {"ToolButton2", u"打印", {}, [this] { Print(DBGridEh1, QStringLiteral("商品促销价格表"), this); }},
                                         {"ToolButton3", u"退出", {}, [this] { close(); }},
                                     },
                                     ButtonStyle::Tool);
    v->addLayout(tools.layout);

    auto* bar = new QHBoxLayout;
    Edit2 = new QLineEdit(QStringLiteral("所有类型"), page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    auto* treeButton = new QToolButton(page);
    treeButton->setObjectName(QStringLiteral("SpeedButton2"));
    treeButton->setText(QStringLiteral(">"));
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The filter sees the keys before the line edit does, which lets Enter start the search and Up
    // and Down move the list's cursor while the focus stays in the field.
    Edit1->installEventFilter(this);
    auto* query = new QPushButton(QStringLiteral("查询"), page);
    query->setObjectName(QStringLiteral("Button1"));
    // Keeps the button from becoming the one that Enter presses, as Enter has its own handling in
    // the search field.
    query->setAutoDefault(false);
    connect(query, &QPushButton::clicked, this, [this] { RunPriceList(); });
    bar->addWidget(new QLabel(QStringLiteral("药品类型："), page));
    bar->addWidget(Edit2);
    bar->addWidget(treeButton);
    bar->addWidget(new QLabel(QStringLiteral("药品编码或名称："), page));
    bar->addWidget(Edit1, 1);
    bar->addWidget(query);
    bar->addWidget(new QLabel(QStringLiteral("本价格设置只针对POS销售。"), page));
    bar->addStretch();
    v->addLayout(bar);

    // The category panel beside the list, hidden until asked for.
    CategoryPanel = new QWidget(page);
    CategoryPanel->setObjectName(QStringLiteral("CategoryPanel"));
    CategoryPanel->setMaximumWidth(240);
    auto* pv = new QVBoxLayout(CategoryPanel);
    TreeView1 = new QTreeWidget(CategoryPanel);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    auto* ok = new QPushButton(QStringLiteral("确定"), CategoryPanel);
    ok->setObjectName(QStringLiteral("Button3"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), CategoryPanel);
    cancel->setObjectName(QStringLiteral("Button4"));
    auto* pb = new QHBoxLayout;
    for (QPushButton* b : {ok, cancel}) {
        b->setAutoDefault(false);
        pb->addWidget(b);
    }
    pv->addWidget(TreeView1, 1);
    pv->addLayout(pb);
    CategoryPanel->hide();
    connect(treeButton, &QToolButton::clicked, this, [this] {
        CategoryPanel->show();
        TreeView1->setFocus();
    });
    // Button and double-click share one method. The double-click signal also passes an item and a
    // column, which the method does not take; it reads the tree's current item instead.
    connect(ok, &QPushButton::clicked, this, &TF_cxfa::ChooseCategory);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_cxfa::ChooseCategory);
    // Cancelling only hides the panel: TypeFilter and the text in Edit2 keep the last confirmed
    // choice.
    connect(cancel, &QPushButton::clicked, CategoryPanel, &QWidget::hide);
    // When the categories cannot be read, the message is shown and building goes on. TypeFilter is
    // still empty then, which stands for all types, so the price list can be searched without the
    // tree.
    try {
        LoadTree(TreeView1, QStringLiteral("select * from Part_Class"));
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }

    DBGridEh1 = new DataGrid(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    DBGridEh1->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    DBGridEh1->AddColumn(QStringLiteral("P_Brand"), QStringLiteral("剂型"), 60);
    DBGridEh1->AddColumn(QStringLiteral("cx"), QStringLiteral("药品类型"), 80);
    DBGridEh1->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 60, ColumnKind::Money);
    DBGridEh1->AddColumn(QStringLiteral("P_Member_Price"), QStringLiteral("会员价"), 60, ColumnKind::Money);
    DBGridEh1->AddColumn(QStringLiteral("dzl"), QStringLiteral("零售折扣"), 60, ColumnKind::Money).Decimals(3);
    DBGridEh1->AddColumn(QStringLiteral("sptj"), QStringLiteral("是否特价"), 50, ColumnKind::Check);
    DBGridEh1->AddColumn(QStringLiteral("tjje"), QStringLiteral("普通特价"), 60, ColumnKind::Money);
    DBGridEh1->AddColumn(QStringLiteral("hytjje"), QStringLiteral("会员特价"), 60, ColumnKind::Money);
    DBGridEh1->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    DBGridEh1->AddColumn(QStringLiteral("P_Tm"), QStringLiteral("条码"), 90).Hidden();
    DBGridEh1->AddColumn(QStringLiteral("P_TradePrice1"), QStringLiteral("批发价格1"), 60, ColumnKind::Money).Hidden();
    DBGridEh1->AddColumn(QStringLiteral("P_TradePrice2"), QStringLiteral("批发价格2"), 60, ColumnKind::Money).Hidden();
    DBGridEh1->AddColumn(QStringLiteral("P_TradePrice3"), QStringLiteral("批发价格3"), 60, ColumnKind::Money).Hidden();
    PriceQuery.PageSize = kPageSize;
    m_priceModel = new TDataSetModel(&PriceQuery, this);
    DBGridEh1->SetDataModel(m_priceModel);
    // The row passed by the signal is ignored. The method asks the grid for its current row,
    // because RunPriceList calls it as well and has no row to pass.
    connect(DBGridEh1, &DataGrid::currentSourceRowChanged, this, [this](int) { priceRowChanged(); });
    // Activating a row takes the same path as the 调价 button, so with two or more rows selected it
    // opens the batch dialog and not the single one.
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this](int) { AdjustPrice(); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh1->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt gives this point in the coordinates of the viewport, so it is mapped
    // from there. Mapping it from the view itself would shift the menu by the size of the headers.
    connect(DBGridEh1->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showPriceMenu(DBGridEh1->View()->viewport()->mapToGlobal(p)); });
    auto* body = new QHBoxLayout;
    body->addWidget(CategoryPanel);
    body->addWidget(DBGridEh1, 1);
    v->addLayout(body, 3);

    v->addWidget(new QLabel(QStringLiteral("非特价商品时非会员最终售价=零售价*零售折扣；特价商品时非会员最终售价=普通特价，"
                                           "会员的最终售价=会员特价"),
                            page));
    DBGridEh2 = new DataGrid(page);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->SetReadOnly(true);
    const QStringList captions = {QStringLiteral("会员类型"), QStringLiteral("药品名称"), QStringLiteral("零售价"),
                                  QStringLiteral("会员价"),   QStringLiteral("零售折扣"), QStringLiteral("会员折扣"),
                                  QStringLiteral("会员折扣方案"), QStringLiteral("优惠折扣"), QStringLiteral("特价商品"),
                                  QStringLiteral("普通特价"), QStringLiteral("会员特价"), QStringLiteral("最终折扣"),
                                  QStringLiteral("最终售价")};
    // Captions and PreviewFields() are paired by position, so a column added to one must be added
    // at the same place in the other. Columns 1 and 6, the goods name and 会员折扣方案, hold longer text
    // and get a width of 120 instead of 64.
    for (int i = 0; i < captions.size(); ++i)
        DBGridEh2->AddColumn(PreviewFields()[i], captions[i], i == 1 || i == 6 ? 120 : 64);
    // The model's header carries the field names that AddColumn was given above; the captions to
    // be read belong to the grid.
    PreviewModel = new QStandardItemModel(0, int(PreviewFields().size()), this);
    PreviewModel->setHorizontalHeaderLabels(PreviewFields());
    DBGridEh2->SetDataModel(PreviewModel);
    v->addWidget(DBGridEh2, 1);
    // Several rows can be selected (Shift, Ctrl) for the batch adjustment, also after the grid
    // renewed its settings.
    auto extended = [this] { DBGridEh1->View()->setSelectionMode(QAbstractItemView::ExtendedSelection); };
    extended();
    connect(DBGridEh1->Model(), &QAbstractItemModel::modelReset, this, extended);
    return page;
}

QWidget* TF_cxfa::buildSchemeTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* v = new QVBoxLayout(page);
    ButtonRow tools = BuildButtonRow(page,
                                     {
                                         {"ToolButton4", u"添加", {}, [this] { AddScheme(); }},
                                         {"ToolButton5", u"修改", {}, [this] { EditScheme(); }},
                                         {"ToolButton6", u"删除", {}, [this] { DeleteScheme(); }},
                                         {"ToolButton7", u"导出", {}, [this] { ExportGridWithDialog(DBGridEh3, this, QStringLiteral("买一送一设置")); }},
                                         {"ToolButton8", u"打印", {}, [this] { Print(DBGridEh3, QStringLiteral("买一送一设置"), this); }},
                                         {"ToolButton9", u"退出", {}, [this] { close(); }},
                                     },
                                     ButtonStyle::Tool);
    v->addLayout(tools.layout);
    auto* bar = new QHBoxLayout;
    DateTimePicker3 = DateField(page, "DateTimePicker3");
    DateTimePicker4 = DateField(page, "DateTimePicker4");
    auto* periods = new QPushButton(QStringLiteral("更多查询"), page);
    periods->setObjectName(QStringLiteral("SpeedButton3"));
    periods->setAutoDefault(false);
    // Today is asked for when a period is picked, not when the menu is built, so a window left
    // open past midnight uses the new day. Both dates are set before the one run, and changing a
    // date by hand runs nothing until 查询 or Enter.
    periods->setMenu(BuildPeriodMenu(this, [this](Period p) {
        const auto range = PeriodRange(p, QDate::currentDate());
        DateTimePicker3->setDate(range.first);
        DateTimePicker4->setDate(range.second);
        RunSchemeList();
    }));
    Edit3 = new QLineEdit(page);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // The signal is enough here, as this field needs Enter only; Edit1 also handles the arrow keys
    // and therefore uses the event filter.
    connect(Edit3, &QLineEdit::returnPressed, this, [this] { RunSchemeList(); });
    auto* query = new QPushButton(QStringLiteral("查询"), page);
    query->setObjectName(QStringLiteral("Button5"));
    query->setAutoDefault(false);
    connect(query, &QPushButton::clicked, this, [this] { RunSchemeList(); });
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用设置"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Qt sends clicked for the user's clicks but not for setChecked, so ticking the box from code
    // does not run the list.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { RunSchemeList(); });
    bar->addWidget(new QLabel(QStringLiteral("查询日期："), page));
    bar->addWidget(DateTimePicker3);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    bar->addWidget(DateTimePicker4);
    bar->addWidget(periods);
    bar->addWidget(new QLabel(QStringLiteral("商品编号或名称："), page));
    bar->addWidget(Edit3, 1);
    bar->addWidget(query);
    bar->addWidget(CheckBox1);
    bar->addWidget(new QLabel(QStringLiteral("该功能只针对前台POS端"), page));
    bar->addStretch();
    v->addLayout(bar);

    DBGridEh3 = new DataGrid(page);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->SetReadOnly(true);
    DBGridEh3->AddColumn(QStringLiteral("rq"), QStringLiteral("设置日期"), 120, ColumnKind::Date).FooterCount();
    DBGridEh3->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编号"), 90);
    DBGridEh3->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150);
    DBGridEh3->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    DBGridEh3->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 60, ColumnKind::Money);
    DBGridEh3->AddColumn(QStringLiteral("ksrq"), QStringLiteral("开始日期"), 80, ColumnKind::Date);
    DBGridEh3->AddColumn(QStringLiteral("jzrq"), QStringLiteral("截止日期"), 80, ColumnKind::Date);
    DBGridEh3->AddColumn(QStringLiteral("zt"), QStringLiteral("是否启用"), 50, ColumnKind::Check);
    DBGridEh3->AddColumn(QStringLiteral("zsfs"), QStringLiteral("赠送方式"), 90);
    DBGridEh3->AddColumn(QStringLiteral("u_name"), QStringLiteral("操作员"), 70);
    DBGridEh3->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160);
    m_schemeModel = new TDataSetModel(&SchemeQuery, this);
    DBGridEh3->SetDataModel(m_schemeModel);
    connect(DBGridEh3, &DataGrid::currentSourceRowChanged, this, [this](int) { schemeRowChanged(); });
    connect(DBGridEh3, &DataGrid::rowActivated, this, [this](int) { EditScheme(); });
    DBGridEh3->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh3->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showSchemeMenu(DBGridEh3->View()->viewport()->mapToGlobal(p)); });
    v->addWidget(DBGridEh3, 2);

    auto* detail = new QHBoxLayout;
    LabelGoods = new QLabel(page);
    LabelGoods->setObjectName(QStringLiteral("LabelGoods"));
    LabelGift = new QLabel(page);
    LabelGift->setObjectName(QStringLiteral("LabelGift"));
    detail->addWidget(new QLabel(QStringLiteral("该商品赠送明细"), page));
    detail->addWidget(new QLabel(QStringLiteral("商品名称："), page));
    detail->addWidget(LabelGoods);
    detail->addWidget(new QLabel(QStringLiteral("赠送方式："), page));
    detail->addWidget(LabelGift);
    detail->addStretch();
    v->addLayout(detail);
    DBGridEh4 = new DataGrid(page);
    DBGridEh4->setObjectName(QStringLiteral("DBGridEh4"));
    DBGridEh4->SetReadOnly(true);
    DBGridEh4->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编号"), 90);
    DBGridEh4->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150);
    DBGridEh4->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    DBGridEh4->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 60, ColumnKind::Money);
    DBGridEh4->AddColumn(QStringLiteral("zssl"), QStringLiteral("赠送数量"), 60, ColumnKind::Number).Decimals(3).FooterSum();
    DBGridEh4->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160);
    m_giftModel = new TDataSetModel(&GiftQuery, this);
    DBGridEh4->SetDataModel(m_giftModel);
    v->addWidget(DBGridEh4, 1);
    return page;
}

bool TF_cxfa::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    // Only the bare keys count: F3 together with Shift, say, goes on to the base class like the
    // keys not handled here.
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F2) {
            // The price tab has to be in front before its search field can take the focus.
            PageControl1->setCurrentIndex(0);
            Edit1->setFocus();
            return true;
        }
        if (event->key() == Qt::Key_F3) {
            RunPriceList();
            return true;
        }
    }
    return TDockForm::FormKeyDown(sender, event);
}

bool TF_cxfa::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true below ends the key here, so the line edit never gets it. Arrow keys over an
    // empty list are not taken and go on to the base class.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SearchEnter();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && DBGridEh1->RowCount() > 0) {
            // Without a current row the grid's row is below 0 and is taken as 0, so Up goes to row
            // 0 and Down to row 1. Both ends are held: in a list of 5 rows, Down in row 4 gives
            // min(4, 5), which is row 4 again.
            const int row = std::max(0, DBGridEh1->CurrentSourceRow());
            const int next = key == Qt::Key_Up ? std::max(0, row - 1) : std::min(DBGridEh1->RowCount() - 1, row + 1);
            DBGridEh1->SetCurrentSourceRow(next);
            return true;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

void TF_cxfa::FormClose()
{
    // Close first, then reload: the model must read the closed query, or it would go on counting
    // rows that are gone.
    PriceQuery.Close();
    m_priceModel->Reload();
    LogPage->Query.Close();
}

// ---- price tab ----

bool TF_cxfa::RunPriceList()
{
    // Category and search text are read again for each run. The result is false only when OpenFor
    // has already shown an error, so callers need no message of their own.
    const bool ok = OpenFor(PriceQuery, m_priceModel, this, [this](TMyADOQuery& q) {
        PreparePriceList(q, CategoryCodes(TypeFilter), Edit1->text());
    });
    if (DBGridEh1->RowCount() > 0) DBGridEh1->SetCurrentSourceRow(0);
    // Not left to the cursor signal: after an empty or failed run no row is set above, yet the
    // preview of the former goods has to go.
    priceRowChanged();
    return ok;
}

void TF_cxfa::ChooseCategory()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) {
        TypeFilter.clear();
        return;
    }
    TypeFilter.clear();
    // The node 所有类型 leaves the filter empty, which takes in all goods. For another node the node's
    // own quoted code is put behind what GetString returns for it.
    if (node->text(0) != QLatin1String("所有类型"))
        TypeFilter = GetString(node) + CategoryTree::Quoted(CategoryTree::NodeData(node).Child_Num);
    // Edit2 is read-only and just shows the choice; the query is built from TypeFilter.
    Edit2->setText(node->text(0));
    CategoryPanel->hide();
    RunPriceList();
    Edit1->setFocus();
}

void TF_cxfa::SearchEnter()
{
    // After an error the message has been shown, and the row count would say nothing about the
    // search.
    if (!RunPriceList()) return;
    // The count decides what follows: none lets the user type again, one opens the price dialog at
    // once, several hand the keyboard to the list. A count of 1 is trusted only if no further page
    // can follow, because the list is read in pages.
    const int rows = PriceQuery.RecordCount();
    if (rows == 0) {
        Edit1->setFocus();
        // With the text selected, the next input replaces it.
        Edit1->selectAll();
    } else if (rows == 1 && !PriceQuery.CanFetchMore()) {
        // No row needs choosing first, since RunPriceList has put the cursor on the only one.
        AdjustPrice();
    } else {
        DBGridEh1->View()->setFocus();
    }
}

QStringList TF_cxfa::SelectedGoods() const
{
    QStringList goods;
    if (!PriceQuery.Active()) return goods;
    // View rows are turned into source rows, and the set sorts them and drops doubles. Source rows
    // picked in the order 7, 2, 5 therefore come out as 2, 5, 7.
    std::set<int> rows;
    for (const QModelIndex& i : DBGridEh1->View()->selectionModel()->selectedRows())
        rows.insert(DBGridEh1->Model()->SourceRow(i.row()));
    // The values are read by raw row without SetRecNo, so collecting the selection does not move
    // the query's current record.
    const int field = PriceQuery.FieldIndex("P_ID");
    for (int r : rows)
        if (r >= 0 && r < PriceQuery.RawRowCount()) goods << PriceQuery.RawValue(r, field).toString();
    return goods;
}

void TF_cxfa::AdjustPrice()
{
    if (!PriceQuery.Active() || PriceQuery.IsEmpty()) return;
    const QStringList selected = SelectedGoods();
    // One selected row, or none, means the goods under the cursor and the single dialog; the batch
    // dialog starts at two. After a batch the cursor stays in the first row, as there is no single
    // goods to return to.
    if (selected.size() >= 2) {
        TF_pltj dialog(selected, this);
        if (dialog.exec() == QDialog::Accepted) RunPriceList();
    } else {
        const int row = DBGridEh1->CurrentSourceRow();
        // Row 4 of the grid is record 5 of the query. The record must be set before the goods id
        // is read and before Fill, as both read the current record.
        if (row >= 0) PriceQuery.SetRecNo(row + 1);
        // Kept in a variable because RunPriceList replaces the result, and the id is needed
        // afterwards to find the goods again.
        const QString goodsId = PriceQuery.FieldByName("P_ID").AsString();
        TF_selectcxsp dialog(this);
        // If the dialog cannot be filled it is not shown at all, so nobody edits half-loaded
        // prices.
        try {
            dialog.Fill(PriceQuery);
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
            return;
        }
        if (dialog.exec() == QDialog::Accepted) {
            RunPriceList();
            LocateRow(PriceQuery, m_priceModel, DBGridEh1, "P_ID", goodsId);
        }
    }
    Edit1->setFocus();
}

void TF_cxfa::priceRowChanged()
{
    // Cleared before the checks, so that the early returns leave an empty preview and not that of
    // the previous goods.
    PreviewModel->setRowCount(0);
    if (!PriceQuery.Active() || PriceQuery.IsEmpty()) return;
    const int row = DBGridEh1->CurrentSourceRow();
    if (row < 0) return;
    PriceQuery.SetRecNo(row + 1);
    PreviewGoods g;
    g.name = PriceQuery.FieldByName("P_Name").AsString();
    g.retailPrice = PriceQuery.FieldByName("P_RetailPrice").AsCurrency();
    g.memberPrice = PriceQuery.FieldByName("P_Member_Price").AsCurrency();
    g.discount = PriceQuery.FieldByName("dzl").AsCurrency();
    g.special = PriceQuery.FieldByName("sptj").AsInteger() != 0;
    g.specialPrice = PriceQuery.FieldByName("tjje").AsCurrency();
    g.memberSpecialPrice = PriceQuery.FieldByName("hytjje").AsCurrency();
    g.scheme = PriceQuery.FieldByName("zsz_zt").AsInteger() != 0 ? MemberDiscountScheme::Compound
                                                                 : MemberDiscountScheme::LowestRate;
    // The period fields are handed on as stored; whether the special price applies is not decided
    // here.
    g.period.rq_zt = PriceQuery.FieldByName("rq_zt").AsInteger();
    g.period.rq1 = PriceQuery.FieldByName("rq1").AsString();
    g.period.rq2 = PriceQuery.FieldByName("rq2").AsString();
    g.period.rq3 = PriceQuery.FieldByName("rq3").AsString();
    QList<MemberTypeRate> types;
    // This runs at each move of the cursor, so a failure is not shown: a message box would
    // interrupt every step through the list. The list of types then stays empty.
    try {
        types = MemberTypeRates(PriceQuery.FieldByName("P_ID").AsString());
    } catch (const EDatabaseError&) {
        // the preview shows the non-member row only
    }
    for (const PreviewRow& r : PricePreview(g, types)) {
        // One item per text, in the order PreviewTexts returns them, which has to be that of the
        // preview columns. The model takes ownership of the items with appendRow, so they are not
        // deleted here.
        QList<QStandardItem*> items;
        for (const QString& t : PreviewTexts(g, r))
            items << new QStandardItem(t);
        PreviewModel->appendRow(items);
    }
}

void TF_cxfa::showPriceMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    menu.addAction(QStringLiteral("调整价格"), this, [this] { AdjustPrice(); });
    menu.addAction(QStringLiteral("打印"), this, [this] { Print(DBGridEh1, QStringLiteral("商品促销价格表"), this); });
    menu.addAction(QStringLiteral("退出"), this, [this] { close(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh1); });
    // Blocks until the menu has closed, which is why the menu can live on the stack.
    menu.exec(globalPos);
}

// ---- scheme tab ----

bool TF_cxfa::RunSchemeList()
{
    // The date range of the tab: the schemes set up (last saved) on those days.
    const bool ok = OpenFor(SchemeQuery, m_schemeModel, this, [this](TMyADOQuery& q) {
        // The days apply together with the search text: a scheme last saved outside the range is
        // not listed even when its goods match.
        PrepareSchemeList(q, Edit3->text(), CheckBox1->isChecked(), DateTimePicker3->date(), DateTimePicker4->date());
    });
    if (DBGridEh3->RowCount() > 0) DBGridEh3->SetCurrentSourceRow(0);
    // Called directly for the same reason as in RunPriceList: with no scheme listed, the labels
    // and gift lines of the former one must be cleared.
    schemeRowChanged();
    return ok;
}

void TF_cxfa::schemeRowChanged()
{
    // Without a scheme the gift query is closed as well, otherwise its grid would still show the
    // gifts of the scheme seen last.
    if (!SchemeQuery.Active() || SchemeQuery.IsEmpty()) {
        LabelGoods->clear();
        LabelGift->clear();
        GiftQuery.Close();
        m_giftModel->Reload();
        return;
    }
    const int row = DBGridEh3->CurrentSourceRow();
    if (row >= 0) SchemeQuery.SetRecNo(row + 1);
    LabelGoods->setText(SchemeQuery.FieldByName("P_Name").AsString());
    LabelGift->setText(SchemeQuery.FieldByName("zsfs").AsString());
    const QString id = SchemeQuery.FieldByName("id").AsString();
    // The gift lines are queried anew for each scheme the cursor reaches. The lambda holds its own
    // copy of the id, and on an error OpenFor empties the gift grid.
    OpenFor(GiftQuery, m_giftModel, this, [id](TMyADOQuery& q) { PrepareGiftLines(q, id); });
}

void TF_cxfa::locateScheme(const QString& id)
{
    // Needed after a run, which puts the cursor in the first row. A scheme no longer listed leaves
    // it there, for example one just disabled while 显示禁用设置 is off.
    LocateRow(SchemeQuery, m_schemeModel, DBGridEh3, "id", id);
}

void TF_cxfa::AddScheme()
{
    TF_cxfa_set dialog(this);
    dialog.exec();
    // Schemes saved with "保存后继续添加" count too, when the dialog is then left with 退出.
    if (dialog.SavedId().isEmpty()) return;
    RunSchemeList();
    if (DBGridEh3->RowCount() > 0) DBGridEh3->SetCurrentSourceRow(DBGridEh3->RowCount() - 1);
}

void TF_cxfa::EditScheme()
{
    if (!SchemeQuery.Active() || SchemeQuery.IsEmpty()) return;
    schemeRowChanged(); // the gift lines of the scheme under the cursor
    // The call above has also set the record of SchemeQuery, so the id here and Fill below belong
    // to the scheme under the cursor.
    const QString id = SchemeQuery.FieldByName("id").AsString();
    QList<GiftLine> gifts;
    if (GiftQuery.Active()) {
        // The values fill GiftLine by position: id, name, unit, price, quantity, remark.
        // Reordering that struct would swap the texts without an error from the compiler, so this
        // list has to change with it.
        for (GiftQuery.First(); !GiftQuery.Eof(); GiftQuery.Next())
            gifts.append({GiftQuery.FieldByName("P_ID").AsString(), GiftQuery.FieldByName("P_Name").AsString(),
                          GiftQuery.FieldByName("P_Unit").AsString(), GiftQuery.FieldByName("P_RetailPrice").AsCurrency(),
                          GiftQuery.FieldByName("zssl").AsCurrency(), GiftQuery.FieldByName("bz").AsString()});
    }
    TF_cxfa_set dialog(this);
    dialog.Fill(SchemeQuery, gifts);
    // An edit keeps the scheme's id, so the one read before the dialog still finds the row after
    // the new run.
    if (dialog.exec() != QDialog::Accepted) return;
    RunSchemeList();
    locateScheme(id);
}

void TF_cxfa::DeleteScheme()
{
    if (!SchemeQuery.Active() || SchemeQuery.IsEmpty()) return;
    const int row = DBGridEh3->CurrentSourceRow();
    if (row >= 0) SchemeQuery.SetRecNo(row + 1);
    // Read before the question is asked, so the deletion concerns the scheme that was current when
    // the command was given.
    const QString id = SchemeQuery.FieldByName("id").AsString();
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该设置"), QStringLiteral("系统提示"), this)) return;
    try {
        // The qualifier is required: inside this class the plain name finds the member function,
        // which takes no argument and hides the one of the namespace.
        Promo::DeleteScheme(id);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Runs after a failure too, so the list shows what the database holds. The cursor stays in the
    // first row, as a deleted scheme has no row to return to.
    RunSchemeList();
}

void TF_cxfa::EnableScheme(bool enabled)
{
    if (!SchemeQuery.Active() || SchemeQuery.IsEmpty()) return;
    const int row = DBGridEh3->CurrentSourceRow();
    if (row >= 0) SchemeQuery.SetRecNo(row + 1);
    const QString id = SchemeQuery.FieldByName("id").AsString();
    try {
        // Needs no qualifier, unlike the deletion, because no member of the class has this name.
        SetSchemeEnabled(id, enabled);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // The tick in 是否启用 comes from the database again, so after a failed switch it shows the stored
    // state and not the wanted one.
    RunSchemeList();
    locateScheme(id);
}

void TF_cxfa::showSchemeMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu2"));
    menu.addAction(QStringLiteral("添加"), this, [this] { AddScheme(); });
    menu.addAction(QStringLiteral("修改"), this, [this] { EditScheme(); });
    menu.addAction(QStringLiteral("删除"), this, [this] { DeleteScheme(); });
    // The tab's toolbar has no button for this; the window calls EnableScheme from these two
    // entries.
    QMenu* onOff = menu.addMenu(QStringLiteral("是否启用"));
    onOff->addAction(QStringLiteral("启用"), this, [this] { EnableScheme(true); });
    onOff->addAction(QStringLiteral("禁用"), this, [this] { EnableScheme(false); });
    menu.addAction(QStringLiteral("导出"), this, [this] { ExportGridWithDialog(DBGridEh3, this, QStringLiteral("买一送一设置")); });
    menu.addAction(QStringLiteral("打印"), this, [this] { Print(DBGridEh3, QStringLiteral("买一送一设置"), this); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh3); });
    menu.exec(globalPos);
}
