/*
 * Runs the goods selection dialog of a document: goods are searched on the upper pages, chosen
 * lines are staged in a basket below, and saving moves the basket into the document. Finish
 * completes the constructor's work, since the columns, models and filter rows have to be set in
 * that order. Most data sits in the shared queries of DM, whose current record is moved to the
 * grid's row before a command reads it. A chosen row goes to Select_Spxx, and LineStaged then
 * reopens the basket. CloseQueries ends the run once, whichever way the dialog is left.
 */
#include "appkit/pickers/GoodsPicker.h"

#include "core/dm/DataChange.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/FormServices.h"
#include "appkit/GridFilterRow.h"
#include "appkit/KeyPreview.h"
#include "appkit/WaitCursor.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/LineValues.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Conversions.h"
#include "core/dm/DataChange.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridModel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString GridIni()
{
    return AppHome::FilePath(QStringLiteral("Grid.ini"));
}

DataGrid* NewGrid(const QString& name, QWidget* parent)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(name);
    return g;
}

// The dataset's current row follows the grid's.
void Follow(DataGrid* grid, TMyADOQuery* q)
{
    // Grid rows count from 0 and record numbers from 1, so grid row 4 is record 5. The range check
    // drops a row of -1 and a row number that the reopened query no longer has.
    QObject::connect(grid, &DataGrid::currentSourceRowChanged, grid, [q](int row) {
        if (q->Active() && row >= 0 && row < q->RecordCount()) q->SetRecNo(row + 1);
    });
}

} // namespace

namespace GoodsField {

// The three readers look the field up first, so a goods list whose statement does not return the
// field yields an empty text or zero instead of an error.
QString Text(const TMyADOQuery& goods, const char* field)
{
    return goods.FieldIndex(field) >= 0 ? goods.FieldByName(field).AsString() : QString();
}

Currency Money(const TMyADOQuery& goods, const char* field)
{
    return goods.FieldIndex(field) >= 0 ? goods.FieldByName(field).AsCurrency() : Currency();
}

int Int(const TMyADOQuery& goods, const char* field)
{
    return goods.FieldIndex(field) >= 0 ? goods.FieldByName(field).AsInteger() : 0;
}

} // namespace GoodsField

// Builds the widgets, models and connections. The goods and history grids have no columns yet and
// no grid has its model, so the dialog is not usable until Finish has run.
TGoodsPicker::TGoodsPicker(const Options& options, QWidget* parent)
    : QDialog(parent), m_options(options), m_partnerQuery(std::make_unique<TMyADOQuery>())
{
    setObjectName(options.formName);
    setWindowTitle(QStringLiteral("选择药品"));
    // A single shot with no delay fires once the event loop is reached again, after the search
    // that started it has returned.
    m_countTimer = new QTimer(this);
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, &TGoodsPicker::CountListTotals);

    // Search bar.
    auto* searchLabel = new QLabel(QStringLiteral("药品编码或名称："), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(options.searchHint);
    SpeedButton6 = new QToolButton(this);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton6->setText(QStringLiteral("查询"));
    connect(SpeedButton6, &QToolButton::clicked, this, &TGoodsPicker::SpeedButton6Click);
    auto* typeLabel = new QLabel(QStringLiteral("药品类型："), this);
    Edit2 = new QLineEdit(QStringLiteral("所有类型"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    CheckBox1 = new QCheckBox(QStringLiteral("隐藏0库存药品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::clicked, this, &TGoodsPicker::SpeedButton6Click);
    SelectButton = new QPushButton(QStringLiteral("选中(F8)"), this);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    SaveButton = new QPushButton(QStringLiteral("保存(F5)"), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    ExitButton = new QPushButton(QStringLiteral("退出(Esc)"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of them. Enter belongs to the search edit and the grids here.
    for (QPushButton* b : {SelectButton, SaveButton, ExitButton})
        b->setAutoDefault(false);
    connect(SelectButton, &QPushButton::clicked, this, &TGoodsPicker::SelectClick);
    connect(SaveButton, &QPushButton::clicked, this, &TGoodsPicker::SaveClick);
    connect(ExitButton, &QPushButton::clicked, this, &TGoodsPicker::ExitClick);
    auto* bar = new QHBoxLayout;
    bar->addWidget(searchLabel);
    bar->addWidget(Edit1, 2);
    bar->addWidget(SpeedButton6);
    bar->addWidget(typeLabel);
    bar->addWidget(Edit2, 1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(CheckBox1);
    bar->addStretch();
    bar->addWidget(SelectButton);
    bar->addWidget(SaveButton);
    bar->addWidget(ExitButton);

    // Category panel (hidden until asked for).
    CategoryPanel = new QWidget(this);
    CategoryPanel->setObjectName(QStringLiteral("CategoryPanel"));
    TreeView1 = new QTreeWidget(CategoryPanel);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    Button3 = new QPushButton(QStringLiteral("确定"), CategoryPanel);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("取消"), CategoryPanel);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {Button3, Button4})
        b->setAutoDefault(false);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(Button3);
    panelButtons->addWidget(Button4);
    auto* panelLayout = new QVBoxLayout(CategoryPanel);
    panelLayout->addWidget(TreeView1, 1);
    panelLayout->addLayout(panelButtons);
    CategoryPanel->hide();
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        CategoryPanel->show();
        TreeView1->setFocus();
    });
    connect(Button4, &QPushButton::clicked, CategoryPanel, &QWidget::hide);
    connect(Button3, &QPushButton::clicked, this, &TGoodsPicker::CategoryChosen);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TGoodsPicker::CategoryChosen);

    // Goods pages.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each goods page: its filter row (made once the columns are known) over its grid.
    const auto goodsPage = [this](const QString& gridName, const QString& caption) {
        auto* page = new QWidget(PageControl1);
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        DataGrid* g = NewGrid(gridName, page);
        l->addWidget(g, 1);
        PageControl1->addTab(page, caption);
        return g;
    };
    DBGridEh1 = goodsPage(QStringLiteral("DBGridEh1"), QStringLiteral("所有药品"));
    DBGridEh2 = goodsPage(QStringLiteral("DBGridEh2"), options.partnerPage);
    // The partner page stays hidden until ShowPartnerPage asks for it. Its index, 1, is what the
    // rest of the code tests to tell the two goods pages apart, so the order of the tabs matters.
    PageControl1->setTabVisible(1, false);
    m_goodsModel = new TDataSetModel(&*DM->ADOspxx, this);
    m_partnerModel = new TDataSetModel(m_partnerQuery.get(), this);
    // Connected before GoodsRowChanged below. Qt calls slots in the order of their connection, so
    // the dataset is already on the new row when the history is read.
    Follow(DBGridEh1, &*DM->ADOspxx);
    Follow(DBGridEh2, m_partnerQuery.get());
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        connect(g, &DataGrid::rowActivated, this, [this] { SelectClick(); });
        connect(g, &DataGrid::currentSourceRowChanged, this, &TGoodsPicker::GoodsRowChanged);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("设置显示列"), this, [g] { SeTtitle(g); });
            menu.addAction(QStringLiteral("选    中"), this, &TGoodsPicker::SelectClick);
            menu.addAction(QStringLiteral("新    增"), this, [this] { MenuNew(); });
            if (m_options.listMenuSave) menu.addAction(QStringLiteral("保    存"), this, &TGoodsPicker::SaveClick);
            menu.addAction(QStringLiteral("退    出"), this, [this] { MenuExit(); });
            menu.exec(g->mapToGlobal(at));
        });
    }
    // Connected only after both tabs are added, because adding the first tab already signals a
    // page change, which would start a search before the grids have columns.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TGoodsPicker::GoodsPageShown);

    // Basket and history pages.
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    auto* basketPage = new QWidget(PageControl2);
    DBGridEh3 = NewGrid(QStringLiteral("DBGridEh3"), basketPage);
    PriceButton = new QPushButton(QStringLiteral("选择价格"), basketPage);
    PriceButton->setObjectName(QStringLiteral("PriceButton"));
    PriceButton->setAutoDefault(false);
    connect(PriceButton, &QPushButton::clicked, this, &TGoodsPicker::PriceListClick);
    auto* basketTools = new QHBoxLayout;
    basketTools->addWidget(PriceButton);
    basketTools->addStretch();
    auto* basketLayout = new QVBoxLayout(basketPage);
    basketLayout->setContentsMargins(0, 0, 0, 0);
    basketLayout->addLayout(basketTools);
    basketLayout->addWidget(DBGridEh3, 1);
    DBGridEh4 = NewGrid(QStringLiteral("DBGridEh4"), PageControl2);
    DBGridEh5 = NewGrid(QStringLiteral("DBGridEh5"), PageControl2);
    PageControl2->addTab(basketPage, QStringLiteral("已选择的药品"));
    PageControl2->addTab(DBGridEh4, options.goodsHistory);
    PageControl2->addTab(DBGridEh5, options.partnerHistory);
    // The basket and the two histories use the data module's shared ADOQuery1, ADOQuery2 and
    // ADOQuery3. Other code must leave those queries alone while the picker is open.
    m_basketModel = new TDataSetModel(&*DM->ADOQuery1, this);
    m_historyModel = new TDataSetModel(&*DM->ADOQuery2, this);
    m_partnerHistoryModel = new TDataSetModel(&*DM->ADOQuery3, this);
    Follow(DBGridEh3, &*DM->ADOQuery1);

    DBGridEh3->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    DBGridEh3->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150);
    DBGridEh3->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    DBGridEh3->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    DBGridEh3->AddColumn(QStringLiteral("ph"), options.basketBatchCaption, 90);
    DBGridEh3->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    DBGridEh3->AddColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 80, ColumnKind::Money).Editable();
    DBGridEh3->AddColumn(QStringLiteral("SL"), QStringLiteral("数量"), 70, ColumnKind::Number).Decimals(3).Editable().FooterSum();
    if (options.basketDiscount)
        DBGridEh3->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number).Decimals(3).Editable();
    DBGridEh3->AddColumn(QStringLiteral("ZJE"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();
    DBGridEh3->AddColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 120);
    DBGridEh3->SetSortable(false);
    // The result tells the grid whether the edit was taken; BasketEdited writes the value to the
    // basket itself and reopens it.
    DBGridEh3->SetEditHandler([this](const DataGrid::Edit& e) { return BasketEdited(e.fieldName, e.sourceRow, e.value); });
    DBGridEh3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh3, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh3); });
        menu.addAction(QStringLiteral("删除该商品"), this, &TGoodsPicker::DeleteLineClick);
        menu.exec(DBGridEh3->mapToGlobal(at));
    });
    for (DataGrid* g : {DBGridEh4, DBGridEh5}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("设置显示列"), this, [g] { SeTtitle(g); });
            menu.exec(g->mapToGlobal(at));
        });
    }

    StatusBar1 = new QLabel(options.statusText, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(CategoryPanel);
    layout->addWidget(PageControl1, 3);
    layout->addWidget(PageControl2, 2);
    layout->addWidget(StatusBar1);
    resize(900, 620);

    Edit1->installEventFilter(this);
    m_keys = new KeyPreview(this, [this](QObject* sender, QKeyEvent* e) { return OnKey(sender, e); });
}

TGoodsPicker::~TGoodsPicker()
{
    // The key preview goes first, so that no key can reach OnKey while the dialog is being taken
    // apart.
    delete m_keys;
    m_closing = true;
    // The grids' models go before the datasets they read; the variant is gone already, so the
    // grids tell nobody.
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5}) {
        g->blockSignals(true);
        g->SetDataModel(nullptr);
    }
}

// Second half of the setup, to be called once after construction. Columns come before models, and
// the filter rows last because they are built from the columns. A second call would add another
// partner filter row and another DataChanges connection.
void TGoodsPicker::Finish()
{
    AddGoodsColumns(DBGridEh1, false);
    AddGoodsColumns(DBGridEh2, true);
    AddHistoryColumns(DBGridEh4, DBGridEh5);
    DBGridEh1->SetDataModel(m_goodsModel);
    DBGridEh2->SetDataModel(m_partnerModel);
    DBGridEh3->SetDataModel(m_basketModel);
    DBGridEh4->SetDataModel(m_historyModel);
    DBGridEh5->SetDataModel(m_partnerHistoryModel);
    DBGridEh1->SetFrozenColumns(2);
    DBGridEh2->SetFrozenColumns(2);
    FilterRow2 = new GridFilterRow(DBGridEh2, [this] { return m_partnerQuery.get(); }, [this] { m_partnerModel->Reload(); },
                                   DBGridEh2->parentWidget());
    static_cast<QVBoxLayout*>(DBGridEh2->parentWidget()->layout())->insertWidget(0, FilterRow2);
    GoodsColumnsSet();
    if (DM) LoadTree(TreeView1, QStringLiteral("select * from Part_Class order by ID"));
    // The saved layouts are applied to columns that already exist. CloseQueries writes the same
    // file when the picker ends.
    RestoreGridLayouts(this, GridIni());
    // Goods saved or categories changed meanwhile (the goods editor opened from here, a list):
    // the goods list searches again, the category tree is read again.
    connect(&DataChanges::Instance(), &DataChanges::Changed, this, [this](DataKind kind, const QString&) {
        // After CloseQueries the models are detached and the datasets closed, so a late notice
        // must not open them again.
        if (m_closing || !DM) return;
        try {
            if (kind == DataKind::GoodsCategories)
                LoadTree(TreeView1, QStringLiteral("select * from Part_Class order by ID"));
        } catch (const EDatabaseError&) {
            return;
        }
        // Only a list that has been searched is refreshed; a picker still waiting for its first
        // search stays empty.
        if (kind == DataKind::Goods && ActiveGoods().Active()) SpeedButton6Click();
    });
}

// ---- Caller options -----------------------------------------------------------------------------

void TGoodsPicker::ShowPartnerPage(bool shown)
{
    PageControl1->setTabVisible(1, shown);
}

void TGoodsPicker::HideHistoryPages()
{
    PageControl2->setTabVisible(PageControl2->indexOf(DBGridEh4), false);
    PageControl2->setTabVisible(PageControl2->indexOf(DBGridEh5), false);
}

// Copies the columns, changes the flag on the matching one and sets them all again. A field the
// basket does not show changes no flag, as with dzl in a picker without the discount column.
void TGoodsPicker::SetBasketColumnEditable(const QString& fieldName, bool editable)
{
    std::vector<GridColumn> cols;
    for (int i = 0; i < DBGridEh3->ColumnCount(); ++i) {
        GridColumn col = DBGridEh3->Column(i);
        if (col.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) col.editable = editable;
        cols.push_back(col);
    }
    DBGridEh3->SetColumns(cols);
}

void TGoodsPicker::SetPriceReadOnly(bool readOnly)
{
    m_priceReadOnly = readOnly;
    SetBasketColumnEditable(QStringLiteral("DJ"), !readOnly);
    // The price list would change the price that the column does not let the operator change.
    PriceButton->setVisible(!readOnly && !m_priceListRemoved);
}

void TGoodsPicker::SetDiscountReadOnly(bool readOnly)
{
    m_discountReadOnly = readOnly;
    SetBasketColumnEditable(QStringLiteral("dzl"), !readOnly);
}

void TGoodsPicker::RemovePriceListButton()
{
    // Remembered as well as hidden, since a later SetPriceReadOnly(false) would otherwise bring
    // the button back.
    m_priceListRemoved = true;
    PriceButton->hide();
}

// Removing a column shifts the indexes behind it: without column 2, a sum kept as column 5 is
// column 4. GoodsColumnsSet therefore collects the indexes again and rebuilds the filter row.
void TGoodsPicker::RemoveListColumn(const QString& fieldName)
{
    DBGridEh1->RemoveColumn(fieldName);
    GoodsColumnsSet();
}

// Catches columns changed directly on the grid by comparing numbers: 12 edits over 11 columns, for
// example, rebuild the filter row. It runs before each search and each showing.
void TGoodsPicker::SyncGoodsColumns()
{
    if (!FilterRow1 || FilterRow1->Edits().size() != DBGridEh1->ColumnCount()) GoodsColumnsSet();
}

void TGoodsPicker::GoodsColumnsSet()
{
    // The count and sum columns are noted while the grid still carries those footer kinds, because
    // ShowListTotals replaces them with plain text for a list that is not fully read.
    m_countColumns.clear();
    m_sumColumns.clear();
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) {
        if (DBGridEh1->Column(i).footer == FooterKind::Count) m_countColumns.push_back(i);
        if (DBGridEh1->Column(i).footer == FooterKind::Sum) m_sumColumns.push_back(i);
    }
    // The filter row has one edit per column: a new one for the new columns.
    delete FilterRow1;
    FilterRow1 = new GridFilterRow(DBGridEh1, [] { return &*DM->ADOspxx; }, [this] { m_goodsModel->Reload(); },
                                   DBGridEh1->parentWidget());
    static_cast<QVBoxLayout*>(DBGridEh1->parentWidget()->layout())->insertWidget(0, FilterRow1);
}

// ---- Search -------------------------------------------------------------------------------------

void TGoodsPicker::SearchAllGoods(const GoodsPicking::GoodsFilter& filter)
{
    GoodsPicking::OpenGoods(ListKind(), *DM->ADOspxx, filter);
}

const QString TGoodsPicker::CountingText = QStringLiteral("计数中…");

// While the query can still fetch rows, the grid's own count and sum would cover just the rows
// read so far. The footers then show text filled in later by CountListTotals; a list read in full
// gets the grid's own footers back.
void TGoodsPicker::ShowListTotals(bool paged, const GoodsPicking::GoodsFilter& filter)
{
    // A count still waiting belongs to the previous search and would otherwise be written under
    // the new list.
    m_countTimer->stop();
    // One complete list following another needs no change, as the grid's own footers are already
    // in place.
    if (!paged && !m_paged) return;
    m_paged = paged;
    for (int c : m_countColumns) {
        DataGrid::ColumnRef col(DBGridEh1, c);
        paged ? col.FooterText(CountingText) : col.FooterCount();
    }
    for (int c : m_sumColumns) {
        DataGrid::ColumnRef col(DBGridEh1, c);
        paged ? col.FooterText(QString()) : col.FooterSum();
    }
    if (!paged) return;
    // Counting a long list reads every row it holds: the first page goes on the screen first.
    m_countList = ListKind();
    // The count uses a copy of the filter that was searched, so typing in the search edit before
    // the timer fires does not change what is counted.
    m_countFilter = filter;
    m_countTimer->start();
}

void TGoodsPicker::CountListTotals()
{
    // The list may have become complete, or the dialog may have closed, since the timer was
    // started.
    if (!m_paged || m_closing) return;
    GoodsPicking::ListTotals totals;
    try {
        WaitCursor wait;
        totals = GoodsPicking::CountGoods(m_countList, m_countFilter);
    } catch (const EDatabaseError& e) {
        // Takes the counting text away, which would otherwise stay in the footer as if the count
        // were still running.
        for (int c : m_countColumns)
            DataGrid::ColumnRef(DBGridEh1, c).FooterText(QString());
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    for (int c : m_countColumns)
        DataGrid::ColumnRef(DBGridEh1, c).FooterText(QString::number(totals.rows));
    // The stock total goes into each column that had a sum footer. It is shown with the column's
    // own decimals, a negative setting being taken as 0.
    for (int c : m_sumColumns)
        DataGrid::ColumnRef(DBGridEh1, c)
            .FooterText(totals.stock.ToString(std::max(0, DBGridEh1->Column(c).ShownDecimals())));
}

// Gathers what the operator has set at this moment. The page size is the same for each search,
// which is why GoodsPageShown leaves it out of its comparison.
GoodsPicking::GoodsFilter TGoodsPicker::Filter() const
{
    GoodsPicking::GoodsFilter f;
    f.typeFilter = m_typeFilter;
    f.text = Edit1->text();
    f.warehouse = WarehouseName;
    f.hideZero = CheckBox1->isChecked();
    f.pageSize = GoodsPicking::kFirstPage;
    return f;
}

// Searches the visible goods page only. The other page catches up in GoodsPageShown, which
// compares the filter stored for it with the current one.
void TGoodsPicker::SpeedButton6Click()
{
    // The filter row has to match the columns before it is applied to the new rows.
    SyncGoodsColumns();
    WaitCursor wait;
    const GoodsPicking::GoodsFilter f = Filter();
    try {
        if (PageControl1->currentIndex() == 1) {
            SearchPartnerGoods(*m_partnerQuery, f);
            m_partnerModel->Reload();
            FilterRow2->Apply();
        } else {
            SearchAllGoods(f);
            ShowListTotals(DM->ADOspxx->CanFetchMore(), f);
            m_goodsModel->Reload();
            FilterRow1->Apply();
        }
    } catch (const EDatabaseError& e) {
        // The wait cursor is taken off first, so that the message box does not appear under it.
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // Stored only after a successful search. A page whose search failed keeps its older filter, or
    // none, and so does not pass for up to date.
    m_searched[PageControl1->currentIndex() == 1 ? 1 : 0] = f;
    DataGrid* g = ActiveGoodsGrid();
    if (g->RowCount() > 0) g->SetCurrentSourceRow(g->Model()->SourceRow(0)); // the top row as shown (sorted)
    // Called outright, so that the history follows the new goods even when the current row number
    // is the same as before the search.
    GoodsRowChanged();
}

// Searches only if the page does not yet show the current filter. After a search for \"abc\" on
// the first page, the partner page has no stored filter and searches; going back with nothing
// changed only refreshes the history.
void TGoodsPicker::GoodsPageShown(int page)
{
    const std::optional<GoodsPicking::GoodsFilter>& searched = m_searched[page == 1 ? 1 : 0];
    const GoodsPicking::GoodsFilter now = Filter();
    const bool same = searched && searched->typeFilter == now.typeFilter && searched->text == now.text &&
                      searched->warehouse == now.warehouse && searched->hideZero == now.hideZero;
    if (same)
        GoodsRowChanged();
    else
        SpeedButton6Click();
}

void TGoodsPicker::CategoryChosen()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    m_typeFilter.clear();
    Edit2->setText(node->text(0));
    // The node captioned 所有类型 leaves the filter empty, which means no restriction by type. For
    // other nodes their own quoted code follows the descendants' codes with no separator added
    // here, so DescendantCodes has to end its list ready for it.
    if (node->text(0) != QLatin1String("所有类型"))
        m_typeFilter = CategoryTree::DescendantCodes(node) + CategoryTree::Quoted(CategoryTree::NodeData(node).Child_Num);
    CategoryPanel->hide();
    SpeedButton6Click();
    FocusSearch();
}

DataGrid* TGoodsPicker::ActiveGoodsGrid() const
{
    return PageControl1->currentIndex() == 1 ? DBGridEh2 : DBGridEh1;
}

TMyADOQuery& TGoodsPicker::ActiveGoods()
{
    return PageControl1->currentIndex() == 1 ? *m_partnerQuery : *DM->ADOspxx;
}

// Brings the goods history in line with the current row: the dataset is moved first, GoodsMoved
// then receives the goods code, and the history grid reloads last. With an empty list the history
// is left as it is.
void TGoodsPicker::GoodsRowChanged()
{
    TMyADOQuery& q = ActiveGoods();
    if (!q.Active() || q.IsEmpty() || m_closing) return;
    DataGrid* g = ActiveGoodsGrid();
    const int row = g->CurrentSourceRow();
    if (row >= 0) q.SetRecNo(row + 1);
    try {
        GoodsMoved(q.FieldByName("P_ID").AsString());
    } catch (const EDatabaseError&) {
        // the history pages stay as they were
    }
    m_historyModel->Reload();
}

void TGoodsPicker::FocusSearch()
{
    Edit1->setFocus();
    Edit1->selectAll();
}

// ---- Keys ---------------------------------------------------------------------------------------

bool TGoodsPicker::OnKey(QObject* sender, QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        ExitClick();
        return true;
    case Qt::Key_F2:
        FocusSearch();
        return true;
    case Qt::Key_F3:
        SpeedButton6Click();
        return true;
    case Qt::Key_F8:
        SelectClick();
        return true;
    case Qt::Key_F5:
        SaveClick();
        return true;
    case Qt::Key_F9:
        // Without this option F9 is not taken here and is left to the focused control.
        if (!m_options.hasNewGoods) return false;
        NewGoods();
        return true;
    default:
        break;
    }
    // Reached only by keys that are not commands of the whole dialog; Enter, Space and the arrows
    // have their special meaning in the search edit alone.
    if (sender == Edit1) return SearchEditKey(e);
    return false;
}

bool TGoodsPicker::SearchEditKey(QKeyEvent* e)
{
    DataGrid* g = ActiveGoodsGrid();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter always searches afresh and lets the number of rows decide: none selects the text
        // for retyping, one is chosen at once, several move the focus to the grid.
        SpeedButton6Click();
        // A failed search can leave the query closed, which counts as no rows.
        const int rows = ActiveGoods().Active() ? ActiveGoods().RecordCount() : 0;
        if (rows == 0)
            FocusSearch();
        else if (rows == 1)
            SelectClick();
        else
            g->View()->setFocus();
        return true;
    }
    // Space is taken as a command, so it cannot be typed into the search text.
    case Qt::Key_Space:
        SelectClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The row above or below as the list shows it, sorted by a header or not.
        const int rows = g->RowCount();
        if (rows == 0) return true;
        const QModelIndex current = g->View()->currentIndex();
        int row = current.isValid() ? current.row() : 0;
        // Clamped to the list: with 5 rows, Down on row 4 stays on row 4, and Up on row 0 stays on
        // row 0.
        row = e->key() == Qt::Key_Up ? std::max(0, row - 1) : std::min(rows - 1, row + 1);
        // The row counted above is a position on the screen; under a sorted header it differs from
        // the dataset row, which SourceRow looks up.
        g->SetCurrentSourceRow(g->Model()->SourceRow(row));
        return true;
    }
    default:
        return false;
    }
}

void TGoodsPicker::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter are the key preview's; the dialog's own handling of them is not wanted.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// ---- Commands -----------------------------------------------------------------------------------

void TGoodsPicker::SelectClick()
{
    TMyADOQuery& q = ActiveGoods();
    if (!q.Active() || q.IsEmpty()) return;
    const int row = ActiveGoodsGrid()->CurrentSourceRow();
    // Select_Spxx is handed the query and not a row, so the query must stand on the grid's current
    // row.
    if (row >= 0) q.SetRecNo(row + 1);
    Select_Spxx(q);
}

// To be called after a line has been put in the basket: the basket is read again and the search
// text selected, ready for the next goods.
void TGoodsPicker::LineStaged()
{
    ReopenBasket(-1);
    FocusSearch();
}

void TGoodsPicker::BasketOpened()
{
    m_basketModel->Reload();
}

void TGoodsPicker::PartnerHistoryOpened()
{
    m_partnerHistoryModel->Reload();
}

void TGoodsPicker::OpenPartnerHistory(PartnerSide side, const QString& partnerName, int movementKind)
{
    TMyADOQuery& history = *DM->ADOQuery3;
    history.Close();
    history.SQL.Clear();
    history.SQL.Add(side == PartnerSide::Supplier ? QStringLiteral("select * from p_S_GHSSP(:dw_name, :zt)")
                                                  : QStringLiteral("select * from p_S_KHSP(:dw_name, :zt)"));
    // Bound as parameters, so a quote in the partner's name cannot break the statement.
    history.Param(QStringLiteral("dw_name"), partnerName).Param(QStringLiteral("zt"), movementKind);
    history.Open();
    PartnerHistoryOpened();
}

void TGoodsPicker::ReopenBasket(int autoId)
{
    TMyADOQuery& b = *DM->ADOQuery1;
    // Without a statement this is the first opening and OpenBasket supplies one for SheetId; later
    // calls run it again. The query must therefore carry either nothing or the basket's statement
    // when this is called.
    if (b.SQL.Count() == 0)
        GoodsPicking::OpenBasket(b, SheetId);
    else {
        b.Close();
        b.Open();
    }
    m_basketModel->Reload();
    // Reopening loses the position, so the line is found again by its Auto_ID. A value of -1 means
    // there is no line to return to; record 3 becomes grid row 2.
    if (autoId > 0 && b.Locate(QStringLiteral("Auto_ID"), autoId)) DBGridEh3->SetCurrentSourceRow(b.RecNo() - 1);
}

// Checks the typed value, writes it to the basket by the line's Auto_ID and reads the basket
// again, so the grid shows what is stored. False refuses the edit, after a message when the value
// or the write was at fault.
bool TGoodsPicker::BasketEdited(const QString& field, int sourceRow, const QVariant& value)
{
    TMyADOQuery& b = *DM->ADOQuery1;
    if (!b.Active() || sourceRow < 0 || sourceRow >= b.RecordCount()) return false;
    b.SetRecNo(sourceRow + 1);
    // Read now, because reopening the basket moves the query off this line.
    const int autoId = b.FieldByName("Auto_ID").AsInteger();
    const QString refusal = LineValueRefusal(field, VariantToFloat(value), ZeroQuantityTaken());
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        return false;
    }
    try {
        GoodsPicking::SetBasketValue(autoId, field, VariantToFloat(value), ZeroQuantityTaken());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    ReopenBasket(autoId);
    // A new price leads on to the quantity of the same line. The move waits for the event loop
    // because the grid is still inside the edit that called this handler.
    if (field.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0) {
        const int sl = DBGridEh3->ColumnOfField(QStringLiteral("SL"));
        QTimer::singleShot(0, this, [this, sl] { DBGridEh3->SetCurrentSourceRow(DBGridEh3->CurrentSourceRow(), sl); });
    }
    return true;
}

void TGoodsPicker::DeleteLineClick()
{
    TMyADOQuery& b = *DM->ADOQuery1;
    if (!b.Active() || b.IsEmpty()) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该商品信息?"), QStringLiteral("系统提示"), this)) return;
    // The row is read after the question has been answered, and the query moved to it, so that the
    // Auto_ID deleted is that of the line current at that moment.
    const int row = DBGridEh3->CurrentSourceRow();
    if (row >= 0) b.SetRecNo(row + 1);
    GoodsPicking::DeleteBasketLine(b.FieldByName("Auto_ID").AsInteger());
    ReopenBasket(-1);
}

void TGoodsPicker::PriceListClick()
{
    TMyADOQuery& b = *DM->ADOQuery1;
    // The flags are checked here as well as hiding the button, so a direct call cannot change a
    // price that is read-only.
    if (m_priceReadOnly || m_priceListRemoved || !b.Active() || b.IsEmpty()) return;
    const int row = DBGridEh3->CurrentSourceRow();
    if (row >= 0) b.SetRecNo(row + 1);
    const int autoId = b.FieldByName("Auto_ID").AsInteger();
    QList<QPair<QString, Currency>> rows;
    {
        // The block ends the wait cursor before the price chooser opens.
        WaitCursor wait;
        rows = PriceListRows(b.FieldByName("P_ID").AsString());
    }
    const std::optional<Currency> price = TF_SelectPrice::Choose(rows, this);
    if (!price) return;
    GoodsPicking::SetBasketValue(autoId, QStringLiteral("dj"), *price);
    ReopenBasket(autoId);
}

void TGoodsPicker::SaveClick()
{
    DBGridEh3->View()->setFocus(); // a pending cell edit is committed when its editor loses the focus
    // Counts the stored basket rows of this sheet, not the rows of the grid, so it has to follow
    // the commit of a pending cell edit.
    if (GoodsPicking::BasketRows(SheetId) == 0) {
        MsgBox::Info(m_options.emptyBasketText, QStringLiteral("系统信息"), this);
        PageControl2->setCurrentIndex(0);
        FocusSearch();
        return;
    }
    WaitCursor wait;
    try {
        GoodsPicking::MoveBasket(SheetId, MoveKind());
    } catch (const EDatabaseError& e) {
        // On failure the dialog stays open with its queries, so the operator can try again or
        // leave.
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    wait.Restore();
    // Closed before accept, because the caller goes on as soon as exec returns and the queries are
    // shared.
    CloseQueries();
    accept();
}

// Leaving by Esc, the button or the menu's way out is deliberate: an empty basket closes at once,
// otherwise the operator is asked, and yes discards the lines. QDialog::reject is called directly
// because our own reject keeps the basket.
void TGoodsPicker::ExitClick()
{
    if (GoodsPicking::BasketRows(SheetId) == 0) {
        CloseQueries();
        QDialog::reject();
        return;
    }
    if (!MsgBox::YesNo(m_options.exitQuestion, QStringLiteral("系统提示"), this)) return;
    GoodsPicking::ClearBasket(SheetId);
    CloseQueries();
    QDialog::reject();
}

void TGoodsPicker::reject()
{
    // The window's close button: the basket stays for the next picker of the same document.
    CloseQueries();
    QDialog::reject();
}

// Columns can still be removed between Finish and the showing, so the filter row is checked once
// more.
void TGoodsPicker::showEvent(QShowEvent* event)
{
    SyncGoodsColumns();
    QDialog::showEvent(event);
}

// QDialog's own handling calls reject, which comes back to CloseQueries; the second call returns
// at once.
void TGoodsPicker::closeEvent(QCloseEvent* event)
{
    CloseQueries();
    QDialog::closeEvent(event);
}

void TGoodsPicker::CloseQueries()
{
    // Several ways out lead here, sometimes two in a row, and the work is done once. Nothing here
    // sets the flag back, so a picker serves a single run.
    if (m_closing) return;
    m_closing = true;
    m_countTimer->stop();
    // Saved while the grids still have their models and columns in place.
    SaveGridLayouts(this, GridIni());
    // Signals are blocked before the models go, so that no row change reaches datasets about to be
    // closed. The basket grid is left out and ADOQuery1 stays open; the destructor detaches that
    // grid.
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh4, DBGridEh5}) {
        g->blockSignals(true);
        g->SetDataModel(nullptr);
    }
    DM->ADOspxx->Close();
    DM->ADOSpmx->Close();
    DM->ADOQuery2->Close();
    DM->ADOQuery3->Close();
}
