/*
 * Builds and runs a query window from a set of options: a row of filters, panels to choose a
 * category or a party, and one tab per view. Views are added first, BuildQuery lays everything
 * out, and RunQuery then fills the views through PreparePage. View 0 borrows the list window's
 * grid and query, and its current row drives the detail grid and the reversal commands; further
 * views have their own. ClassificationTable, at the end, sums amounts by key and field and loads
 * the sums into a query as its result.
 */
#include "appkit/QueryWindow.h"

#include "appkit/GridFilterRow.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/FormServices.h"
#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/dm/DataChange.h"
#include "appkit/dialogs/ReversalDialogs.h"
#include "core/db/DataSetModel.h"
#include "core/db/SqlArray.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridLayoutKeep.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLabel* caption(QWidget* owner, const QString& text)
{
    return new QLabel(text, owner);
}

// The node's code and the codes of all its descendants, depth first.
void collectCodes(const QModelIndex& index, QStringList& out)
{
    const TTree_NodeDate d = CategoryTree::NodeData(index);
    // A node without a code adds nothing itself, but its children are still visited.
    if (!d.Child_Num.isEmpty()) out << d.Child_Num;
    const QAbstractItemModel* m = index.model();
    for (int r = 0; r < m->rowCount(index); ++r)
        collectCodes(m->index(r, 0, index), out);
}

// Searches depth first, a node before its children, and returns the first match or an invalid
// index. An invalid parent stands for the top level.
QModelIndex findCode(const QAbstractItemModel* m, const QModelIndex& parent, const QString& code)
{
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (CategoryTree::NodeData(i).Child_Num == code) return i;
        const QModelIndex below = findCode(m, i, code);
        if (below.isValid()) return below;
    }
    return {};
}

} // namespace

TQueryWindow::TQueryWindow(const QString& formName, const QString& caption, QWidget* parent)
    : ListWindow(formName, caption, parent)
{
    // Made for every window, with or without a party filter; BuildQuery either moves it into the
    // lookup panel or hides it.
    LookupGrid = new DataGrid(this);
    LookupGrid->setObjectName(QStringLiteral("DBGridEh5"));
    LookupGrid->SetReadOnly(true);
    // A pick list, not a grid of the window: no layout of it is kept (its name may be a view's too).
    SetGridLayoutKept(LookupGrid, false);
}

TQueryWindow::~TQueryWindow()
{
    // The grids outlive this object's members while the widget tree is torn down: their signals
    // must no longer reach the views.
    for (auto& p : m_pages) {
        p->grid->disconnect(this);
        p->grid->View()->disconnect(this);
        if (p->detail) p->detail->disconnect(this);
    }
    LookupGrid->disconnect(this);
}

// Views must be added before BuildQuery, which makes the tabs from m_pages as it finds them. The
// returned reference stays good when more views follow, because the vector holds pointers to the
// pages and not the pages themselves.
TQueryWindow::QueryPage& TQueryWindow::AddPage(const QString& caption, const QString& gridName,
                                               const QString& printTitle)
{
    auto p = std::make_unique<QueryPage>();
    p->index = int(m_pages.size());
    p->printTitle = printTitle;
    if (p->index == 0) {
        // View 0 takes over the grid, query and model of the list window, so the base's own query
        // run fills it.
        p->grid = Grid;
        p->query = &Query;
        p->model = Model;
    } else {
        p->grid = new DataGrid(this);
        p->grid->SetReadOnly(true);
        // m_ownQueries owns the query; the page, the model and the lambda below hold plain
        // pointers to it, which survive growth of the vector.
        m_ownQueries.push_back(std::make_unique<TMyADOQuery>());
        p->query = m_ownQueries.back().get();
        p->model = new TDataSetModel(p->query, this);
        TMyADOQuery* q = p->query;
        connect(p->grid, &DataGrid::currentSourceRowChanged, this, [q](int row) {
            // Grid rows count from 0 and record numbers from 1, so row 0 becomes record 1. The
            // test drops a row number outside the present result.
            if (row >= 0 && row < q->RecordCount()) q->SetRecNo(row + 1);
        });
    }
    p->grid->setObjectName(gridName);
    p->widget = new QWidget(this);
    p->widget->setObjectName(QStringLiteral("TabSheet%1").arg(p->index + 1));
    // Kept as a property until BuildQuery creates the tab and reads it back for the title.
    p->widget->setProperty("pageCaption", caption);
    m_pages.push_back(std::move(p));
    return *m_pages.back();
}

// Creates the second grid of a view with its query and number label. BuildQuery places them under
// the main grid; reloadDetail fills the detail of view 0. Call it before BuildQuery.
void TQueryWindow::AddDetail(QueryPage& page, const QString& gridName, const QString& captionText)
{
    page.detail = new DataGrid(this);
    page.detail->setObjectName(gridName);
    page.detail->SetReadOnly(true);
    m_ownQueries.push_back(std::make_unique<TMyADOQuery>());
    page.detailQuery = m_ownQueries.back().get();
    page.detailModel = new TDataSetModel(page.detailQuery, this);
    page.detailNumber = new QLabel(this);
    page.detailNumber->setObjectName(QStringLiteral("DetailNumber"));
    page.detail->setProperty("detailCaption", captionText);
}

QList<ButtonDef> TQueryWindow::StandardTools(bool reversal)
{
    QList<ButtonDef> t;
    t.append({"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportPageClick(); }});
    t.append({"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintPageClick(); }});
    t.append({"SpeedButton3", u"查看单据", Qt::Key_F4, [this] { ViewDocumentClick(); }});
    // The two reversal commands carry an empty key sequence, so unlike the others they have no
    // shortcut.
    if (reversal) {
        t.append({"SpeedButton5", u"反结账", QKeySequence(), [this] { UnpostClick(); }});
        t.append({"SpeedButton6", u"删除单据", QKeySequence(), [this] { DeleteClick(); }});
    }
    t.append({"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }});
    return t;
}

// Call it once, after AddPage and AddDetail: it creates its widgets without looking for earlier
// ones. The options are copied to m_qo because handlers that run later still read them.
void TQueryWindow::BuildQuery(const QueryOptions& options)
{
    m_qo = options;
    // A window that added no view gets a single one named after its title.
    if (m_pages.empty()) AddPage(windowTitle(), QStringLiteral("DBGridEh1"), windowTitle());

    Options o;
    // Without shared criteria the base is asked for no dates, and the query button below is left
    // out too.
    o.dates = options.dates && options.sharedCriteria;
    o.dateLabel = options.dateLabel;
    o.periods = options.periods;
    o.initialPeriod = options.initialPeriod;
    // The base's button is turned off because BitBtn1 takes that role at the end of the filter
    // row.
    o.queryButton = false;
    o.toolbar = options.toolbar.isEmpty() ? StandardTools(false) : options.toolbar;
    o.status = options.status.isEmpty() ? QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出") : options.status;
    Build(o);

    // The filters beside and below the dates.
    auto* row = new QHBoxLayout;
    if (!options.kinds.isEmpty()) {
        AdvComboBox1 = new QComboBox(this);
        AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
        AdvComboBox1->addItems(options.kinds);
        // Both inserts go to position 0, so the caption, inserted second, ends up to the left of
        // the box.
        CriteriaBar->insertWidget(0, AdvComboBox1);
        CriteriaBar->insertWidget(0, caption(this, options.kindLabel));
        // activated comes from the user's choice and not from setCurrentIndex, so code can preset
        // the box without starting a query.
        connect(AdvComboBox1, &QComboBox::activated, this, [this] { RunQuery(); });
    }
    auto addBox = [&](QComboBox*& box, const char* name, const QString& label, const QString& all,
                      const QStringList& names) {
        box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumWidth(110);
        // The entry for all is put at index 0; WarehouseFilter and EmployeeFilter rely on that
        // place to mean no condition.
        box->addItem(all);
        box->addItems(names);
        KeepChoicesWhole(box); // the longest name is seen whole
        box->setCurrentIndex(0);
        row->addWidget(caption(this, label));
        row->addWidget(box);
        connect(box, &QComboBox::activated, this, [this] { RunQuery(); });
    };
    if (options.warehouses)
        addBox(AdvComboBox2, "AdvComboBox2", options.warehouseLabel, options.allWarehouses, WarehouseNames());
    if (options.employees)
        addBox(AdvComboBox4, "AdvComboBox4", options.employeeLabel, options.allEmployees, EmployeeNames());
    auto addEditButton = [&](QLineEdit*& edit, QToolButton*& button, const char* name, const QString& label) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        button = new QToolButton(this);
        button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
        button->setText(QStringLiteral("..."));
        row->addWidget(caption(this, label));
        row->addWidget(edit);
        row->addWidget(button);
    };
    if (options.categories) {
        addEditButton(AdvEditBtn1, CategoryButton, "AdvEditBtn1", options.categoryLabel);
        // The query uses the codes in m_typeCodes, not this text, so typing here could not change
        // the condition. takeCategory sets both together.
        AdvEditBtn1->setReadOnly(true);
        AdvEditBtn1->setText(options.categoryStart.isEmpty() ? options.allCategories : options.categoryStart);
        KeepTextWhole(AdvEditBtn1); // the category chosen is seen whole
        connect(CategoryButton, &QToolButton::clicked, this, [this] { openCategoryPanel(); });
    }
    if (options.search) {
        AdvEdit1 = new QLineEdit(this);
        AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
        AdvEdit1->setToolTip(options.searchHint);
        AdvEdit1->setPlaceholderText(options.searchHint);
        // A goods or partner name given to search by is seen whole, and the empty box has room for
        // a code of ten digits however crowded its row.
        KeepTextWhole(AdvEdit1, QString(10, QLatin1Char('0')));
        row->addWidget(caption(this, options.searchLabel));
        row->addWidget(AdvEdit1, 1);
        connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { RunQuery(); });
    }
    if (options.party) {
        addEditButton(AdvEditBtn2, PartyButton, "AdvEditBtn2", options.partyLabel);
        AdvEditBtn2->setToolTip(options.partyHint);
        // Lets eventFilter see Enter and the arrow keys before the edit handles them.
        AdvEditBtn2->installEventFilter(this);
        connect(PartyButton, &QToolButton::clicked, this, [this] { openLookup(); });
    }
    if (options.sharedCriteria) {
        BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
        BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
        // In a dialog an auto-default button can be pressed by Enter from another field; here
        // Enter in the edits has its own handlers.
        BitBtn1->setAutoDefault(false);
        connect(BitBtn1, &QPushButton::clicked, this, [this] { RunQuery(); });
        row->addWidget(BitBtn1);
    }
    row->addStretch();

    const int gridAt = MainLayout->indexOf(Grid);
    // The grid leaves the main layout here and comes back inside the tab of view 0, while the
    // filter row takes its old place.
    MainLayout->removeWidget(Grid);
    MainLayout->insertLayout(gridAt, row);
    // The next free position, moved on by each panel. With the grid at 2, the filter row takes 2,
    // the category panel 3, the party panel 4 and the tabs 5; without panels the tabs take 3.
    int at = gridAt + 1;

    // The category panel.
    if (options.categories) {
        Panel1 = new QFrame(this);
        Panel1->setObjectName(QStringLiteral("Panel1"));
        Panel1->setFrameShape(QFrame::StyledPanel);
        auto* l = new QVBoxLayout(Panel1);
        RzTreeView1 = new QTreeView(Panel1);
        RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
        RzTreeView1->setHeaderHidden(true);
        RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        TreeModel = new QStandardItemModel(RzTreeView1);
        RzTreeView1->setModel(TreeModel);
        l->addWidget(RzTreeView1);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral("确定"), Panel1);
        ok->setObjectName(QStringLiteral("BitBtn2"));
        auto* cancel = new QPushButton(QStringLiteral("取消"), Panel1);
        cancel->setObjectName(QStringLiteral("BitBtn3"));
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        l->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { takeCategory(); });
        connect(cancel, &QPushButton::clicked, Panel1, &QWidget::hide);
        connect(RzTreeView1, &QTreeView::doubleClicked, this, [this] { takeCategory(); });
        Panel1->hide();
        Panel1->setMaximumHeight(260);
        MainLayout->insertWidget(at++, Panel1);
        // Decides which table fills the tree and which kind of data change makes it read again.
        const bool customerTypes = options.categoryTable == QStringLiteral("Customer_Type");
        // A failed read is reported and leaves the tree empty, but the rest of the window is still
        // built.
        try {
            loadCategoryTree(customerTypes);
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        }
        // A category editor changed the tree meanwhile: read again (the chosen codes stay).
        connect(&DataChanges::Instance(), &DataChanges::Changed, this, [this, customerTypes](DataKind kind, const QString&) {
            if (kind != (customerTypes ? DataKind::CustomerTypes : DataKind::GoodsCategories)) return;
            // An error is passed over here: loadCategoryTree opens its rows before it clears the
            // tree, so a failed open leaves the old nodes in place.
            try {
                loadCategoryTree(customerTypes);
            } catch (const EDatabaseError&) {
            }
        });
    }

    // The party lookup.
    if (options.party) {
        Panel2 = new QFrame(this);
        Panel2->setObjectName(QStringLiteral("Panel2"));
        Panel2->setFrameShape(QFrame::StyledPanel);
        auto* l = new QVBoxLayout(Panel2);
        // The model exists only in windows with a party filter, which is why FormClose tests it
        // for null.
        LookupModel = new TDataSetModel(&LookupQuery, this);
        LookupGrid->SetDataModel(LookupModel);
        LookupGrid->setParent(Panel2);
        l->addWidget(LookupGrid);
        connect(LookupGrid, &DataGrid::currentSourceRowChanged, this, [this](int r) {
            // Keeps the query's cursor on the selected row, since takeLookupRow reads the name
            // from the current record.
            if (r >= 0 && r < LookupQuery.RecordCount()) LookupQuery.SetRecNo(r + 1);
        });
        connect(LookupGrid, &DataGrid::rowActivated, this, [this] { takeLookupRow(); });
        auto* buttons = new QHBoxLayout;
        auto* take = new QPushButton(QStringLiteral("选中"), Panel2);
        take->setObjectName(QStringLiteral("BitBtn4"));
        auto* cancel = new QPushButton(QStringLiteral("取消"), Panel2);
        cancel->setObjectName(QStringLiteral("BitBtn5"));
        take->setAutoDefault(false);
        cancel->setAutoDefault(false);
        buttons->addStretch();
        buttons->addWidget(take);
        buttons->addWidget(cancel);
        l->addLayout(buttons);
        connect(take, &QPushButton::clicked, this, [this] { takeLookupRow(); });
        connect(cancel, &QPushButton::clicked, Panel2, &QWidget::hide);
        Panel2->hide();
        Panel2->setMaximumHeight(260);
        MainLayout->insertWidget(at++, Panel2);
    } else {
        LookupGrid->hide();
    }

    // The views. View 0's grid drops the list window's own menu and row handling: the base shows
    // the view's menu and re-reads the detail.
    Grid->disconnect(this);
    // The new connections of view 0 must come after these two calls, which would cut them as well.
    Grid->View()->disconnect(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (auto& p : m_pages) {
        auto* l = new QVBoxLayout(p->widget);
        l->setContentsMargins(0, 0, 0, 0);
        if (p->index > 0) p->grid->SetDataModel(p->model);
        p->grid->setParent(p->widget);
        if (p->filterRow) {
            // The filter callbacks outlive this loop, so they capture the page itself, which stays
            // on the heap, and not the loop variable.
            QueryPage* page = p.get();
            p->filters = new GridFilterRow(p->grid, [page] { return page->query; }, [page] { page->model->Reload(); },
                                           p->widget);
            l->addWidget(p->filters);
        }
        l->addWidget(p->grid, 2);
        p->grid->show();
        if (p->detail) {
            auto* head = new QHBoxLayout;
            head->addWidget(caption(p->widget, p->detail->property("detailCaption").toString()));
            head->addWidget(caption(p->widget, QStringLiteral("单据号码：")));
            // The number label and detail grid were created on the window, before the tab had a
            // layout; here they move into the tab.
            p->detailNumber->setParent(p->widget);
            head->addWidget(p->detailNumber);
            head->addStretch();
            l->addLayout(head);
            p->detail->SetDataModel(p->detailModel);
            p->detail->setParent(p->widget);
            l->addWidget(p->detail, 1);
            DataGrid* d = p->detail;
            d->setContextMenuPolicy(Qt::CustomContextMenu);
            d->View()->setContextMenuPolicy(Qt::CustomContextMenu);
            QueryPage* page = p.get();
            // A request may come from the inner view or from the grid around it, each with
            // positions in its own coordinates. The view reports them relative to its viewport,
            // hence the different mapping in the two handlers.
            connect(d->View(), &QWidget::customContextMenuRequested, this, [this, d, page](const QPoint& pos) {
                showPageMenu(d, page->detailMenu, d->View()->viewport()->mapToGlobal(pos));
            });
            connect(d, &QWidget::customContextMenuRequested, this, [this, d, page](const QPoint& pos) {
                showPageMenu(d, page->detailMenu, d->mapToGlobal(pos));
            });
        }
        PageControl1->addTab(p->widget, p->widget->property("pageCaption").toString());
        DataGrid* g = p->grid;
        QueryPage* page = p.get();
        if (p->index > 0) {
            g->setContextMenuPolicy(Qt::CustomContextMenu);
            g->View()->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(g, &QWidget::customContextMenuRequested, this,
                    [this, g, page](const QPoint& pos) {
                        // contextMenu is read at the time of the click, so a window can still
                        // change it after BuildQuery.
                        if (page->contextMenu) showPageMenu(g, page->menu, g->mapToGlobal(pos));
                    });
        }
        connect(g->View(), &QWidget::customContextMenuRequested, this, [this, g, page](const QPoint& pos) {
            if (page->contextMenu) showPageMenu(g, page->menu, g->View()->viewport()->mapToGlobal(pos));
        });
    }
    connect(Grid, &DataGrid::currentSourceRowChanged, this, [this](int sourceRow) {
        // The cursor moves first, because reloadDetail builds the detail from the current record
        // of Query.
        if (sourceRow >= 0 && sourceRow < Query.RecordCount()) Query.SetRecNo(sourceRow + 1);
        reloadDetail();
    });
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                if (Page(0).contextMenu) showPageMenu(Grid, Page(0).menu, Grid->mapToGlobal(pos));
            });
    // Activating a row opens its document in view 0 only; the toolbar command works on whichever
    // view is shown.
    connect(Grid, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });
    MainLayout->insertWidget(at, PageControl1, 1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // Every change of tab enables the category box again, so a window that turns it off for
        // one view has to do so after each change.
        if (AdvEditBtn1) AdvEditBtn1->setEnabled(true);
    });
    // Until this is set, RunQuery goes to the list window even when the views have separate
    // criteria.
    m_built = true;
}

// ---- Filters

int TQueryWindow::KindIndex() const
{
    // Without a box, or with nothing selected (index -1), the answer is 0, the first kind.
    return AdvComboBox1 ? std::max(0, AdvComboBox1->currentIndex()) : 0;
}

QString TQueryWindow::WarehouseFilter() const
{
    // Index 0 is the entry for all and gives an empty string, as does a window without the box.
    return AdvComboBox2 && AdvComboBox2->currentIndex() > 0 ? AdvComboBox2->currentText() : QString();
}

QString TQueryWindow::EmployeeFilter() const
{
    return AdvComboBox4 && AdvComboBox4->currentIndex() > 0 ? AdvComboBox4->currentText() : QString();
}

QString TQueryWindow::SearchFilter() const
{
    return AdvEdit1 ? AdvEdit1->text().trimmed() : QString();
}

QString TQueryWindow::PartyFilter() const
{
    return AdvEditBtn2 ? AdvEditBtn2->text().trimmed() : QString();
}

QString TQueryWindow::TypeArray() const
{
    // Built from the chosen codes and not from the caption; the list is empty until a category is
    // taken, and again after the entry for all.
    return SqlArrayOf(m_typeCodes);
}

QString TQueryWindow::CategoryText() const
{
    return AdvEditBtn1 ? AdvEditBtn1->text() : QString();
}

QStringList TQueryWindow::WarehouseNames()
{
    return UserWareList;
}

QStringList TQueryWindow::EmployeeNames()
{
    QStringList names;
    // If the read fails the error is shown and the names gathered so far are returned, so the box
    // still gets its entry for all.
    try {
        TMyADOQuery q;
        // coalesce counts a null stop flag as 0, so employees whose flag was left unset are listed
        // too.
        q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"
                                 " order by Personnel_Name"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            names << q.FieldByName("Personnel_Name").AsString();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    return names;
}

void TQueryWindow::loadCategoryTree(bool customerTypes)
{
    // The goods categories (or the customer types), read by the window itself, first node open.
    TMyADOQuery rows;
    rows.SQL.Add(customerTypes ? QStringLiteral("select * from Customer_Type order by ID")
                               : QStringLiteral("select * from Part_Class order by ID"));
    // Opened before the tree is cleared: if this throws, the old nodes remain and the caller deals
    // with the exception.
    rows.Open();
    TreeModel->removeRows(0, TreeModel->rowCount());
    CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), rows, TreeModel,
                                CategoryTree::NodeIcon());
    // With no rows there is no first item, and item(0) below would be null.
    if (TreeModel->rowCount() == 0) return;
    // The top customer type stands for every customer: it reads as the field does before a choice,
    // and choosing it takes the condition away.
    if (customerTypes) TreeModel->item(0)->setText(m_qo.allCategories);
    RzTreeView1->expand(TreeModel->index(0, 0));
}

void TQueryWindow::openCategoryPanel()
{
    if (!Panel1) return;
    Panel1->show();
    RzTreeView1->setFocus();
}

// The common end of the OK button, a double click and ChooseCategory: it takes the tree's current
// node, stores its codes and runs the query. With no current node the panel stays open.
void TQueryWindow::takeCategory()
{
    const QModelIndex node = RzTreeView1->currentIndex();
    if (!node.isValid()) return;
    // Emptied first, so choosing the entry for all leaves no codes and thus no condition. A node
    // 01 with children 0101 and 0102 gives the list 01, 0101, 0102.
    m_typeCodes.clear();
    const QString text = node.data(Qt::DisplayRole).toString();
    AdvEditBtn1->setText(text);
    if (text != m_qo.allCategories) collectCodes(node, m_typeCodes);
    Panel1->hide();
    // The grid takes the panel's room back before the rows come: a dialog around it sees its list
    // as tall as it is again, not as tall as beside the open panel.
    if (layout()) layout()->activate();
    RunQuery();
    // After the query the focus moves on to the field the operator fills next: the party box if
    // the options say so, otherwise the search box.
    if (m_qo.partyAfterCategory && AdvEditBtn2)
        AdvEditBtn2->setFocus();
    else if (AdvEdit1)
        AdvEdit1->setFocus();
}

// Chooses by code what the operator would pick in the tree, the query run included. False means
// there is no tree or no such code; true says nothing about whether the query succeeded.
bool TQueryWindow::ChooseCategory(const QString& code)
{
    if (!RzTreeView1) return false;
    const QModelIndex i = findCode(RzTreeView1->model(), {}, code);
    if (!i.isValid()) return false;
    RzTreeView1->setCurrentIndex(i);
    takeCategory();
    return true;
}

// ---- The party lookup

void TQueryWindow::openLookup()
{
    if (!Panel2) return;
    // The button lists the parties for an empty search text, whatever the box holds at the moment.
    fillLookup(QString());
    Panel2->show();
}

// Fills the lookup for a text, with SQL supplied by PrepareLookup. The model is reloaded on
// success and on failure alike, so the grid does not go on showing rows of a query that has been
// closed.
bool TQueryWindow::fillLookup(const QString& text)
{
    try {
        LookupQuery.Close();
        LookupQuery.SQL.Clear();
        PrepareLookup(LookupQuery, text);
        LookupQuery.Open();
    } catch (const EDatabaseError& e) {
        LookupQuery.Close();
        LookupModel->Reload();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    LookupModel->Reload();
    return true;
}

void TQueryWindow::takeLookupRow()
{
    // The query may be closed after a failed read or hold no match; then there is no name to take.
    if (!LookupQuery.Active() || LookupQuery.IsEmpty()) return;
    ChooseParty(LookupName(LookupQuery));
}

// Sets the party, hides the panel and runs the query. The focus is set last, in the search box
// when searchAfterParty asks for it, otherwise back in the party box.
void TQueryWindow::ChooseParty(const QString& name)
{
    if (!AdvEditBtn2) return;
    AdvEditBtn2->setText(name);
    if (Panel2) Panel2->hide();
    RunQuery();
    if (m_qo.searchAfterParty && AdvEdit1)
        AdvEdit1->setFocus();
    else
        AdvEditBtn2->setFocus();
}

// Enter in the party box. With the panel open it searches again: a single match is taken, several
// move the focus to the list, none leaves the panel as it is. With the panel closed an empty box
// runs the query without a party, a single match is taken at once, and several or none open the
// panel.
void TQueryWindow::partyEnter()
{
    // partyAsTyped passes blanks at either end on to the lookup; the test for an empty box below
    // trims in both cases.
    const QString text = m_qo.partyAsTyped ? AdvEditBtn2->text() : AdvEditBtn2->text().trimmed();
    if (Panel2->isVisible()) {
        if (!fillLookup(text)) return;
        const int n = LookupQuery.RecordCount();
        if (n == 1) {
            takeLookupRow();
        } else if (n > 1) {
            LookupGrid->View()->setFocus();
            LookupGrid->SetCurrentSourceRow(0);
        }
        return;
    }
    if (text.trimmed().isEmpty()) {
        RunQuery();
        return;
    }
    if (!fillLookup(text)) return;
    if (LookupQuery.RecordCount() == 1)
        takeLookupRow();
    else
        Panel2->show();
}

bool TQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEditBtn2 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            partyEnter();
            // The key is swallowed, so neither the edit nor a default button of a surrounding
            // dialog acts on it as well.
            return true;
        }
        // The arrows move the row of the open list while the focus stays in the box, so the
        // operator can go on typing.
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && Panel2 && Panel2->isVisible()) {
            const int n = LookupQuery.RecordCount();
            if (n > 0) {
                int r = LookupGrid->CurrentSourceRow();
                // Held between the first and last row: with five rows, Down on row 4 stays at 4. A
                // current row of -1 becomes 0 with either key.
                r = k->key() == Qt::Key_Up ? std::max(0, r - 1) : std::min(n - 1, r + 1);
                LookupGrid->SetCurrentSourceRow(r);
            }
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

// ---- Views

int TQueryWindow::CurrentPage() const
{
    // Before BuildQuery there are no tabs, and view 0 counts as the current one.
    return PageControl1 ? PageControl1->currentIndex() : 0;
}

void TQueryWindow::ShowPage(int index)
{
    if (PageControl1) PageControl1->setCurrentIndex(index);
}

void TQueryWindow::DrillDown(const QString& text, int page)
{
    if (AdvEdit1) AdvEdit1->setText(text);
    // The tab changes before the query runs, because RunQuery may load just the current view, and
    // a view marked computedWhenShown is read only while it is shown.
    ShowPage(page);
    RunQuery();
}

// Gathers the present state of all filters in one value for the document queries; filters the
// window lacks come out empty, or as kind 0.
docs::DocumentQueryFilter TQueryWindow::DocumentFilter() const
{
    docs::DocumentQueryFilter f;
    f.from = DateFrom();
    f.to = DateTo();
    f.kind = KindIndex();
    f.party = PartyFilter();
    f.search = SearchFilter();
    f.types = TypeCodes();
    f.warehouse = WarehouseFilter();
    f.employee = EmployeeFilter();
    return f;
}

void TQueryWindow::DrillDownRow(TMyADOQuery& rows, const char* field, int page)
{
    if (!rows.Active() || rows.IsEmpty()) return;
    DrillDown(rows.FieldByName(field).AsString(), page);
}

QList<TQueryWindow::MenuEntry> TQueryWindow::ExportPrintMenu()
{
    return {{QStringLiteral("导    出"), [this] { ExportPageClick(); }},
            {QStringLiteral("打    印"), [this] { PrintPageClick(); }}};
}

// Translates the row's kind number into a print kind. With the pairs 1 "CK" and 2 "XT", a row of
// kind 2 gives "XT" and the row's id. An unlisted number gives an empty reference, which
// ViewDocumentClick takes as nothing to open.
TQueryWindow::DocumentRef TQueryWindow::DocumentByKind(TMyADOQuery& rows, const char* kindField,
                                                       std::initializer_list<std::pair<int, QString>> kinds)
{
    const int kind = rows.FieldByName(kindField).AsInteger();
    for (const auto& [value, print] : kinds)
        if (value == kind) return {print, rows.FieldByName("id").AsString()};
    return {};
}

void TQueryWindow::PrepareQuery(TMyADOQuery& query)
{
    // Sends the list window's hook to the per-view one, so a derived window writes the SQL of view
    // 0 in the same place as that of the others.
    PreparePage(0, query);
}

// Runs the SQL of one view and lets a database error pass to the caller. The model is not reloaded
// here; loadOnePage does that on both outcomes.
void TQueryWindow::LoadPage(int page)
{
    TMyADOQuery& q = *Page(page).query;
    q.Close();
    q.SQL.Clear();
    PreparePage(page, q);
    q.Open();
}

bool TQueryWindow::RunQuery()
{
    // With separate criteria only the shown view is queried; with shared ones the list window runs
    // view 0 and AfterQuery brings in the others.
    if (m_built && !m_qo.sharedCriteria) return RunPage(CurrentPage());
    return ListWindow::RunQuery();
}

bool TQueryWindow::RunPage(int index)
{
    if (index < 0 || index >= PageCount()) return false;
    // View 0 belongs to the list window, so its query has to run there.
    if (index == 0) return ListWindow::RunQuery();
    WaitCursor wait;
    return loadOnePage(Page(index), &wait);
}

bool TQueryWindow::loadOnePage(QueryPage& p, WaitCursor* wait)
{
    try {
        LoadPage(p.index);
    } catch (const EDatabaseError& e) {
        // Closing and reloading empties the view, so rows of an earlier query are not mistaken for
        // the answer to this one.
        p.query->Close();
        p.model->Reload();
        // The normal cursor comes back before the message box waits for the operator. The pointer
        // is null when runOtherPages calls.
        if (wait) wait->Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    p.model->Reload();
    if (p.filters) p.filters->Apply();
    holdEveryPage();
    return true;
}

// Does for view 0 what loadOnePage does for the others, then fills those views and the detail.
// AfterViews comes once all of them have been attempted, so a derived window can work with their
// rows there.
void TQueryWindow::AfterQuery()
{
    if (!m_pages.empty() && m_pages[0]->filters) m_pages[0]->filters->Apply();
    if (m_qo.sharedCriteria) runOtherPages();
    reloadDetail();
    AfterViews();
    holdEveryPage();
}

void TQueryWindow::showEvent(QShowEvent* event)
{
    ListWindow::showEvent(event);
    // Once the dialog around has laid itself out.
    QTimer::singleShot(0, this, [this] { holdEveryPage(); });
}

void TQueryWindow::holdEveryPage()
{
    // A single view has no others to allow for, and a window not yet visible is dealt with from
    // showEvent.
    if (m_pages.size() < 2 || !isVisible()) return;
    DataGrid* shown = Page(CurrentPage()).grid;
    for (const auto& p : m_pages)
        shown->WidenDialogFor(p->grid);
}

void TQueryWindow::runOtherPages()
{
    for (size_t i = 1; i < m_pages.size(); ++i) {
        QueryPage& p = *m_pages[i];
        // Such a view costs a query only while its tab is the current one.
        if (p.computedWhenShown && CurrentPage() != p.index) continue;
        // The result is not checked: a view that fails has reported its error, and the remaining
        // ones are still loaded.
        loadOnePage(p, nullptr);
    }
}

void TQueryWindow::reloadDetail()
{
    if (m_pages.empty()) return;
    QueryPage& p = *m_pages[0];
    if (!p.detail) return;
    p.detailQuery->Close();
    // Without a current row the number and the detail rows are cleared, so they do not keep
    // showing the previous document.
    if (!Query.Active() || Query.IsEmpty()) {
        p.detailNumber->clear();
        p.detailModel->Reload();
        return;
    }
    // Set before the detail is read, so the number names the current row even if that read fails.
    p.detailNumber->setText(DetailNumber(Query));
    try {
        p.detailQuery->SQL.Clear();
        PrepareDetail(Query, *p.detailQuery);
        p.detailQuery->Open();
    } catch (const EDatabaseError& e) {
        p.detailQuery->Close();
        p.detailModel->Reload();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    p.detailModel->Reload();
}

void TQueryWindow::showPageMenu(DataGrid* grid, const QList<MenuEntry>& entries, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu"));
    // The loop looks for the view that owns the grid, as its main or its detail grid, and takes
    // over that view's setting. A grid of no view keeps the column entry.
    bool chooser = true;
    for (const auto& p : m_pages)
        if (p->grid == grid || p->detail == grid) chooser = p->columnChooser;
    if (chooser) {
        menu.addAction(QStringLiteral("设置显示列"), this, [grid] { SeTtitle(grid); });
        if (!entries.isEmpty()) menu.addSeparator();
    }
    QMap<QString, QMenu*> submenus;
    for (const MenuEntry& e : entries) {
        // An entry with an empty caption stands for a separator.
        if (e.caption.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QMenu* into = &menu;
        if (!e.submenu.isEmpty()) {
            // The reference points into the map, so the submenu made for the first entry is stored
            // and found again by later entries of the same name, even when others lie between. It
            // stands where its first entry was.
            QMenu*& sub = submenus[e.submenu];
            if (!sub) sub = menu.addMenu(e.submenu);
            into = sub;
        }
        QAction* a = into->addAction(e.caption, this, e.action);
        a->setEnabled(e.enabled);
    }
    // Returns when the menu closes; the menu lives on the stack, and its submenus go with it.
    menu.exec(globalPos);
}

// ---- Commands

void TQueryWindow::ExportPageClick()
{
    QueryPage& p = Page(CurrentPage());
    if (p.grid->RowCount() == 0) return;
    ExportGridWithDialog(p.grid, this, p.printTitle);
}

void TQueryWindow::PrintPageClick()
{
    QueryPage& p = Page(CurrentPage());
    // printEmpty lets a view go to the preview without any rows.
    if (p.grid->RowCount() == 0 && !p.printEmpty) return;
    GridPrintOptions o;
    o.title = p.printTitle;
    PreviewGrid(p.grid, o, this);
}

void TQueryWindow::ViewDocumentClick()
{
    const int page = CurrentPage();
    TMyADOQuery& q = *Page(page).query;
    if (!q.Active() || q.IsEmpty()) return;
    const DocumentRef doc = DocumentOfRow(page);
    // DocumentOfRow answers with an empty reference for a row that has no printed document; the
    // command then does nothing.
    if (doc.id.isEmpty() || doc.kind.isEmpty()) return;
    if (doc.archive)
        PrintArchivedDocument(doc.kind, doc.id, PrintMode::Preview, this);
    else
        PrintDocument(doc.kind, doc.id, PrintMode::Preview, this);
}

// Reads the current row of view 0, whichever tab is shown, from the columns id, Dj_zt, Date_Time
// and W_Name; the party is added when the options name its column. The caller makes sure first
// that there is a row.
TQueryWindow::ReversalTarget TQueryWindow::CurrentDocument()
{
    ReversalTarget t;
    t.id = Query.FieldByName("id").AsString();
    t.kind = Query.FieldByName("Dj_zt").AsInteger();
    t.date = Query.FieldByName("Date_Time").AsString();
    t.warehouse = Query.FieldByName("W_Name").AsString();
    if (!m_qo.partyColumn.isEmpty()) t.party = Query.FieldByName(QStringView(m_qo.partyColumn)).AsString();
    return t;
}

void TQueryWindow::UnpostClick()
{
    reverse(docs::ReversalMode::Unpost);
}

void TQueryWindow::DeleteClick()
{
    reverse(docs::ReversalMode::Delete);
}

// Both reversal commands run through here: right, current row, RefuseReversal, the operator's
// confirmation, and then the reversal itself. Each step can end the command, and nothing has been
// asked of the reversal object up to the accepted dialog.
void TQueryWindow::reverse(docs::ReversalMode mode)
{
    const bool unpost = mode == docs::ReversalMode::Unpost;
    const std::optional<RightId>& right = unpost ? m_qo.unpostRight : m_qo.deleteRight;
    // When the options name no right for the command, this check is skipped.
    if (right && !CheckRight(*right, this)) return;
    if (!Query.Active() || Query.IsEmpty()) return;
    // Taken once, ahead of the dialogs, so the document that is reversed is the one the operator
    // was shown.
    const ReversalTarget target = CurrentDocument();
    if (target.id.isEmpty()) return;
    // An empty text allows the reversal; anything else is shown as the reason against it.
    const QString refusal = RefuseReversal(target, mode);
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        return;
    }
    QString reason;
    if (unpost) {
        TF_wx_fjz dlg(this);
        dlg.SetDocument(target.id, target.date, target.party, m_qo.partyCaption);
        if (dlg.exec() != QDialog::Accepted) return;
    } else {
        TF_Delete_dj dlg(this);
        dlg.SetDocument(target.id, target.party, target.date, target.warehouse);
        if (dlg.exec() != QDialog::Accepted) return;
        // A reason is collected for a deletion only; Unpost takes just the number.
        reason = dlg.Reason();
    }
    std::unique_ptr<docs::DocumentReversal> reversal = MakeReversal(target);
    // A window can return null from MakeReversal to end the command without a message.
    if (!reversal) return;
    WaitCursor wait;
    try {
        if (unpost)
            reversal->Unpost(target.id);
        else
            reversal->Delete(target.id, reason);
    } catch (const EDatabaseError& e) {
        // As in loadOnePage, the cursor is restored before the message. The rows are not read
        // again after a failure.
        wait.Restore();
        MsgBox::Error(e.Message(), docs::ReversalFailedTitle(mode), this);
        return;
    }
    wait.Restore();
    MsgBox::Info(docs::ReversalDoneText(mode), QStringLiteral("系统信息"), this);
    RunQuery();
}

// Closes the queries of all views, details and the lookup, and reloads each model after its query
// so the grids let go of the old rows.
void TQueryWindow::FormClose()
{
    for (auto& p : m_pages) {
        p->query->Close();
        p->model->Reload();
        if (p->detailQuery) {
            p->detailQuery->Close();
            p->detailModel->Reload();
        }
    }
    LookupQuery.Close();
    if (LookupModel) LookupModel->Reload();
}

// ---- ClassificationTable

ClassificationTable::ClassificationTable(QString keyField, QStringList valueFields)
    : m_keyField(std::move(keyField)), m_fields(std::move(valueFields))
{
}

// Adds to the cell of a key and a field; repeated calls sum up, so 5 and then 3 leave 8. Row i of
// m_values belongs to m_keys[i], and keys keep the order in which they first came. An unknown
// field is dropped before a row is made, so it does not leave an empty key behind.
void ClassificationTable::Add(const QString& key, const QString& field, Currency value)
{
    const int col = m_fields.indexOf(field);
    if (col < 0) return;
    int row = m_keys.indexOf(key);
    if (row < 0) {
        m_keys << key;
        m_values.emplace_back(size_t(m_fields.size()));
        row = int(m_keys.size()) - 1;
    }
    m_values[size_t(row)][size_t(col)] += value;
}

// Expects the fields in the order out quantity, out amount, back quantity, back amount, net
// quantity, net amount. Out 10 for 100 and back 2 for 20 give 10, 100, 2, 20, 8, 80. With fewer
// than six fields nothing is added.
void ClassificationTable::AddOutOrBack(const QString& key, bool out, Currency quantity, Currency amount)
{
    if (m_fields.size() < 6) return;
    Add(key, m_fields[out ? 0 : 2], quantity);
    Add(key, m_fields[out ? 1 : 3], amount);
    Add(key, m_fields[4], out ? quantity : Currency() - quantity);
    Add(key, m_fields[5], out ? amount : Currency() - amount);
}

Currency ClassificationTable::Value(const QString& key, const QString& field) const
{
    const int row = m_keys.indexOf(key);
    const int col = m_fields.indexOf(field);
    // A key or field that was not added reads as a default Currency instead of failing.
    if (row < 0 || col < 0) return {};
    return m_values[size_t(row)][size_t(col)];
}

// Hands the table to a query as its result, so a grid can show it like rows that were read. Column
// names and cells must keep one order: the key first, then the fields as given to the constructor.
void ClassificationTable::LoadInto(TMyADOQuery& query) const
{
    QStringList names;
    names << m_keyField << m_fields;
    QVector<QVariant> cells;
    // Cells lie row after row in one flat list: three keys with six fields make 3 * 7 = 21 cells.
    cells.reserve(int(m_keys.size()) * names.size());
    for (int r = 0; r < m_keys.size(); ++r) {
        cells << m_keys[r];
        for (const Currency& v : m_values[size_t(r)])
            cells << v.ToSqlText();
    }
    query.LoadResult(names, cells, int(m_keys.size()));
}
