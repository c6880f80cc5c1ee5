/*
 * Lets the operator find a saved sheet in up to six lists, see its lines and take it over into the
 * window that opened the dialog. QueryPage runs a page's list with the filters, on queries that
 * belong to the data module; the current row then drives ShowDetail, which fills the lower grid.
 * ChooseClick checks the right, prepares the lines for the current user and runs TF_OpenTempSP,
 * where ticks and quantities are written to the database as they are edited; a quotation skips
 * that step. After Accepted the opener reads the sheet through ChosenRow. SheetType has to be set
 * before page 0 is queried.
 */
#include "appkit/docs/TF_OpenTempSheet.h"

#include "appkit/ButtonRow.h"
#include "appkit/PeriodMenu.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/DataSetModel.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentSheet.h"
#include "core/docs/QuotationList.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The index is the page number used throughout: Grids, m_models, PageQuery, ChooseRight and the
// switches below count the same way, so a page cannot be moved here alone.
const char* const kPageNames[6] = {"临时保存单据", "进货单", "销售单", "估价单", "采购订单", "销售订单"};
const char* const kDetailCaptions[6] = {"临时保存单据明细", "进货单据明细", "销售单据明细", "估价单明细", "采购订单明细",
                                        "销售订单明细"};

QString Day(const QDateEdit* d)
{
    return d->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// "contains" pattern of a filter text: the text literally, without regard to case; empty: none.
QString Contains(const QString& text)
{
    // The backslash is doubled first; done last, it would also double the ones added for % and _.
    // "A_5%" becomes "%A\_5\%%", which finds the literal text anywhere in a value. An empty text
    // gives "%%", and the SQL switches such a filter off by testing the plain text for ''.
    QString t = text.trimmed();
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

} // namespace

TF_OpenTempSheet::TF_OpenTempSheet(QWidget* parent) : QDialog(parent)
{
    // The order of building matters: the lists and their models come first, then the lines grid
    // with its model, then the connection of currentChanged to ShowDetail, which uses both.
    // SetPages comes last, when everything it can set off exists.
    setObjectName(QStringLiteral("F_OpenTempSheet"));
    setWindowTitle(QStringLiteral("打开单据"));
    auto* top = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    NameLabel = new QLabel(QStringLiteral("供货商："), this);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    CheckBox1 = new QCheckBox(QStringLiteral("查询时间"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DateTimePicker1 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    // The dates take part in a query while CheckBox1 is on, so the pickers start disabled and its
    // toggled handler enables them together with the period button.
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setEnabled(false);
    }
    auto* more = new QPushButton(QStringLiteral("更多查询"), this);
    more->setObjectName(QStringLiteral("SpeedButton4"));
    more->setEnabled(false);
    more->setAutoDefault(false);
    CheckBox2 = new QCheckBox(QStringLiteral("显示已过账单据"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    filters->addWidget(new QLabel(QStringLiteral("单据号："), this));
    filters->addWidget(Edit1);
    filters->addWidget(NameLabel);
    filters->addWidget(Edit2);
    filters->addWidget(new QLabel(QStringLiteral("经办人："), this));
    filters->addWidget(Edit3);
    filters->addWidget(CheckBox1);
    filters->addWidget(DateTimePicker1);
    filters->addWidget(DateTimePicker2);
    filters->addWidget(more);
    filters->addWidget(CheckBox2);
    top->addLayout(filters);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The lists' menu: choose and delete, as the buttons do.
    ListMenu = new QMenu(this);
    ListMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The same slots as the buttons, so the checks of rights and of the current row apply to the
    // menu too.
    ListMenu->addAction(QStringLiteral("选中"), this, &TF_OpenTempSheet::ChooseClick);
    ListMenu->addAction(QStringLiteral("删除"), this, &TF_OpenTempSheet::DeleteClick);
    for (int i = 0; i < 6; ++i) {
        auto* g = new DataGrid(PageControl1);
        g->setObjectName(QStringLiteral("DBGridEh%1").arg(i + 1));
        Grids[i] = g;
        g->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 150).FooterCount(QStringLiteral("记录数："));
        switch (i) {
        case 0:
            g->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 90);
            g->AddColumn(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称"), 160);
            g->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 70);
            g->AddColumn(QStringLiteral("zsl"), QStringLiteral("商品总数"), 70, ColumnKind::Number).FooterSum();
            g->AddColumn(QStringLiteral("zje"), QStringLiteral("单据总额"), 80, ColumnKind::Money).FooterSum();
            g->AddColumn(QStringLiteral("SaveZT"), QStringLiteral("是否已过账"), 70, ColumnKind::Check);
            g->AddColumn(QStringLiteral("dj_bz"), QStringLiteral("备注"), 120);
            break;
        case 1:
        case 2:
            g->AddColumn(QStringLiteral("Date_Time"), i == 1 ? QStringLiteral("进货日期") : QStringLiteral("销售日期"), 130);
            g->AddColumn(i == 1 ? QStringLiteral("Provide_Name") : QStringLiteral("C_Name"),
                         i == 1 ? QStringLiteral("供货商名称") : QStringLiteral("客户名称"), 160);
            g->AddColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 80);
            g->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 70);
            g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 120);
            break;
        case 3:
            g->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 130);
            g->AddColumn(QStringLiteral("C_Name"), QStringLiteral("客户名称"), 140);
            g->AddColumn(QStringLiteral("CarNO"), QStringLiteral("车牌号码"), 80);
            g->AddColumn(QStringLiteral("C_Type"), QStringLiteral("车型"), 80);
            g->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 70);
            g->AddColumn(QStringLiteral("PJ_je"), QStringLiteral("商品估价"), 80, ColumnKind::Money).FooterSum();
            g->AddColumn(QStringLiteral("WX_je"), QStringLiteral("维修估价"), 80, ColumnKind::Money).FooterSum();
            g->AddColumn(QStringLiteral("Other_je"), QStringLiteral("其它费用"), 80, ColumnKind::Money).FooterSum();
            g->AddColumn(QStringLiteral("zje"), QStringLiteral("费用合计"), 80, ColumnKind::Money).FooterSum();
            break;
        // Pages 4 and 5. Both read the party from Provide_Name, since the order query returns the
        // customer of a sales order under that name as well; only the captions differ.
        default:
            g->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 90);
            g->AddColumn(QStringLiteral("Provide_Name"), i == 4 ? QStringLiteral("供货商名称") : QStringLiteral("客户名称"), 160);
            g->AddColumn(QStringLiteral("W_Name"), i == 4 ? QStringLiteral("收货仓库") : QStringLiteral("出货仓库"), 80);
            g->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 70);
            g->AddColumn(QStringLiteral("zsl"), QStringLiteral("商品总数"), 70, ColumnKind::Number).FooterSum();
            g->AddColumn(QStringLiteral("zje"), QStringLiteral("订货总额"), 80, ColumnKind::Money).FooterSum();
            g->AddColumn(QStringLiteral("yfje"), QStringLiteral("预付金额"), 80, ColumnKind::Money).FooterSum();
            g->AddColumn(QStringLiteral("dj_bz"), QStringLiteral("备注"), 120);
            break;
        }
        // Made for each page and kept in m_models, so that SetPages can detach a grid and attach
        // its model again. Pages 4 and 5 get two models over one query.
        m_models[i] = new TDataSetModel(&PageQuery(i), this);
        g->SetDataModel(m_models[i]);
        // Taken after SetDataModel, because a Qt view gets a new selection model along with a new
        // model; the earlier one would no longer follow the grid.
        m_models[i]->FollowSelection(g->View()->selectionModel());
        PageControl1->addTab(g, QString::fromUtf8(kPageNames[i]));
        connect(g, &DataGrid::rowActivated, this, [this](int) { ChooseClick(); });
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& p) { ListMenu->popup(g->mapToGlobal(p)); });
        connect(g, &DataGrid::currentSourceRowChanged, this, [this](int) { ShowDetail(); });
    }
    top->addWidget(PageControl1, 2);

    DetailLabel = new QLabel(this);
    DetailLabel->setObjectName(QStringLiteral("DetailLabel"));
    top->addWidget(DetailLabel);
    DBGridEh7 = new DataGrid(this);
    DBGridEh7->setObjectName(QStringLiteral("DBGridEh7"));
    m_repairDetail = true; // so that the goods columns are set
    SetDetailColumns(false);
    m_detailModel = new TDataSetModel(&*DM->ADOQuery6, this);
    DBGridEh7->SetDataModel(m_detailModel);
    top->addWidget(DBGridEh7, 1);

    ButtonRow buttons = BuildButtonRow(this, {{"SpeedButton6", u"查询(F2)", Qt::Key_F2, [this] { SpeedButton6Click(); }},
                                              {"SpeedButton1", u"选中(F3)", Qt::Key_F3, [this] { ChooseClick(); }},
                                              {"SpeedButton2", u"删除(F4)", Qt::Key_F4, [this] { DeleteClick(); }},
                                              {"SpeedButton3", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }}});
    buttons.layout->insertStretch(0);
    top->addLayout(buttons.layout);
    SpeedButton6 = qobject_cast<QPushButton*>(buttons.Button(QStringLiteral("SpeedButton6")));
    SpeedButton1 = qobject_cast<QPushButton*>(buttons.Button(QStringLiteral("SpeedButton1")));
    SpeedButton2 = qobject_cast<QPushButton*>(buttons.Button(QStringLiteral("SpeedButton2")));
    SpeedButton3 = qobject_cast<QPushButton*>(buttons.Button(QStringLiteral("SpeedButton3")));

    connect(CheckBox1, &QCheckBox::toggled, this, [this, more](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
        more->setEnabled(on);
    });
    // The state of the box is bound as a parameter when page 0 is queried, so a click has to run
    // the query again to show any effect.
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_OpenTempSheet::SpeedButton6Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { ShowDetail(); });
    // Enter walks through the filters: number, name, handler, and from the last one it starts the
    // query.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { Edit3->setFocus(); });
    connect(Edit3, &QLineEdit::returnPressed, this, &TF_OpenTempSheet::SpeedButton6Click);
    // Both ends of the period are set before the query, which reads them from the pickers. The
    // menu opens from a button that is enabled while CheckBox1 is on, so the dates do count.
    QMenu* periods = BuildPeriodMenu(this, [this](Period p) {
        const QPair<QDate, QDate> r = PeriodRange(p, QDate::currentDate());
        DateTimePicker1->setDate(r.first);
        DateTimePicker2->setDate(r.second);
        SpeedButton6Click();
    });
    connect(more, &QPushButton::clicked, this,
            [more, periods] { periods->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    SetPages({0});
    resize(980, 560); // the lines grid shows its goods columns whole
}

TF_OpenTempSheet::~TF_OpenTempSheet() = default;

// Gives each page its query in the data module. The rows live there and not in the dialog, and
// pages 4 and 5 both get ADOQuery5, which SetPages and QueryPage have to allow for.
TMyADOQuery& TF_OpenTempSheet::PageQuery(int page) const
{
    switch (page) {
    case 0: return *DM->ADOQuery1;
    case 1: return *DM->ADOQuery2;
    case 2: return *DM->ADOQuery3;
    case 3: return *DM->ADOQuery4;
    default: return *DM->ADOQuery5;
    }
}

void TF_OpenTempSheet::SetPages(const QList<int>& pages)
{
    // SpeedButton6Click queries exactly these pages, and the first one becomes the current tab.
    // Pass at most one of 4 and 5: with both, the second query would replace the rows of the
    // first. With {0, 5}, tabs 0 and 5 are visible and grid 4 has no model.
    m_pages = pages;
    for (int i = 0; i < 6; ++i)
        PageControl1->setTabVisible(i, pages.contains(i));
    // Pages 4 and 5 share one query: the one not shown is detached from it.
    for (int i : {4, 5}) {
        Grids[i]->SetDataModel(pages.contains(i) ? m_models[i] : nullptr);
        // Attaching the model again gives the view a new selection model, so the model has to be
        // told to follow that one.
        if (pages.contains(i)) m_models[i]->FollowSelection(Grids[i]->View()->selectionModel());
    }
    if (!pages.isEmpty()) PageControl1->setCurrentIndex(pages.first());
}

void TF_OpenTempSheet::ForCustomers()
{
    NameLabel->setText(QStringLiteral("客户名称："));
    DataGrid* sheets = Grids[0];
    std::vector<GridColumn> cols;
    // Columns are changed through a copy of the whole set: the one with the field Provide_Name
    // gets the new caption, and SetColumns puts the set back in the same order.
    for (int i = 0; i < sheets->ColumnCount(); ++i) {
        cols.push_back(sheets->Column(i));
        if (cols.back().fieldName == QLatin1String("Provide_Name")) cols.back().caption = QStringLiteral("客户名称");
    }
    sheets->SetColumns(cols);
}

void TF_OpenTempSheet::SetDetailColumns(bool repairLines)
{
    // Rebuilding is skipped when the layout is already right, as ShowDetail calls this on every
    // change of row. The constructor sets m_repairDetail to true beforehand, because otherwise its
    // call with false would return here and leave the grid without columns.
    if (repairLines == m_repairDetail) return;
    m_repairDetail = repairLines;
    DataGrid* g = DBGridEh7;
    g->ClearColumns();
    if (repairLines) {
        // As the repair order lists them: parts with their price and quantity, service items
        // with their rate, standard hours and labour fee.
        g->AddColumn(QStringLiteral("kind"), QStringLiteral("类别"), 60);
        g->AddColumn(QStringLiteral("p_id"), QStringLiteral("编码"), 90);
        g->AddColumn(QStringLiteral("p_name"), QStringLiteral("名称"), 150);
        g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
        g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money);
        g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量/工时"), 70, ColumnKind::Number);
        g->AddColumn(QStringLiteral("zje"), QStringLiteral("金额/工时费"), 80, ColumnKind::Money);
        g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100);
        return;
    }
    // These field names are the aliases that the three goods statements in ShowDetail return. A
    // new column needs its alias in each of them, and the repair statement has its own set.
    g->AddColumn(QStringLiteral("p_id"), QStringLiteral("药品编号"), 90);
    g->AddColumn(QStringLiteral("p_name"), QStringLiteral("药品名称"), 140);
    g->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("p_type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number);
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number);
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 140);
}

bool TF_OpenTempSheet::PageShown(int page) const
{
    return m_pages.contains(page);
}

int TF_OpenTempSheet::ActivePage() const
{
    return PageControl1->currentIndex();
}

TMyADOQuery& TF_OpenTempSheet::ChosenRow() const
{
    // Before a choice m_chosenPage is negative and page 0's query is returned. After Accepted the
    // query stands on the chosen record, where ChooseClick put it with SetRecNo.
    return PageQuery(m_chosenPage < 0 ? 0 : m_chosenPage);
}

void TF_OpenTempSheet::SpeedButton6Click()
{
    WaitCursor wait;
    // Every page in use is queried, not just the visible one, so the operator can change tabs
    // without searching again.
    for (int page : m_pages)
        QueryPage(page);
    // Called in any case, because the new list may keep the same current row number while another
    // sheet now stands in it.
    ShowDetail();
}

void TF_OpenTempSheet::QueryPage(int page)
{
    TMyADOQuery& q = PageQuery(page);
    // The query still holds the rows and the statement of the last search; both go before the new
    // text is added. The switch only prepares the statement, and the one Open at the end serves
    // all pages.
    q.Close();
    q.SQL.Clear();
    const bool dates = CheckBox1->isChecked();
    const QString id = Edit1->text().trimmed();
    const QString name = Edit2->text().trimmed();
    const QString person = Edit3->text().trimmed();
    // The filters of the lists this dialog queries itself: each a "contains" pattern, off when empty.
    auto bindFilters = [&] {
        // Each filter is bound twice: the plain text, which the SQL compares with '' to switch the
        // filter off, and the pattern for ilike. With "12" typed, :id is "12" and :idp is "%12%".
        q.Param(QStringLiteral("id"), id).Param(QStringLiteral("idp"), Contains(id));
        q.Param(QStringLiteral("nm"), name).Param(QStringLiteral("nmp"), Contains(name));
        q.Param(QStringLiteral("ps"), person).Param(QStringLiteral("psp"), Contains(person));
        q.Param(QStringLiteral("rqzt"), dates ? 1 : 0)
            .Param(QStringLiteral("rq1"), Day(DateTimePicker1))
            .Param(QStringLiteral("rq2"), Day(DateTimePicker2));
    };
    switch (page) {
    case 0:
        // The filter texts go to the database function as typed, without the pattern that Contains
        // makes. SheetType selects the kind of sheet, and SaveZT is 1 when posted sheets are to be
        // shown too.
        q.SQL.Add(QStringLiteral("select * from p_OpenTemp(:zt,:id,:Provide_Name,:Personnel_Name,:rqzt,:rq1,:rq2,"
                                 ":SaveZT,:Chain_ID)"));
        q.Param(QStringLiteral("zt"), SheetType)
            .Param(QStringLiteral("id"), id)
            .Param(QStringLiteral("Provide_Name"), name)
            .Param(QStringLiteral("Personnel_Name"), person)
            .Param(QStringLiteral("rqzt"), dates ? 1 : 0)
            .Param(QStringLiteral("rq1"), Day(DateTimePicker1))
            .Param(QStringLiteral("rq2"), Day(DateTimePicker2))
            .Param(QStringLiteral("SaveZT"), CheckBox2->isChecked() ? 1 : 0)
            .Param(QStringLiteral("Chain_ID"), CurrentChainID.isNull() ? QStringLiteral("") : CurrentChainID);
        break;
    case 1:
    case 2:
        // Both functions take the same parameters, so the binding below serves the purchase and
        // the sales list alike.
        q.SQL.Add(page == 1 ? QStringLiteral("select * from p_OpenTemp2(:id,:Name,:Personnel_Name,:rqzt,:rq1,:rq2,:Chain_ID)")
                            : QStringLiteral("select * from p_OpenTemp3(:id,:Name,:Personnel_Name,:rqzt,:rq1,:rq2,:Chain_ID)"));
        q.Param(QStringLiteral("id"), id)
            .Param(QStringLiteral("Name"), name)
            .Param(QStringLiteral("Personnel_Name"), person)
            .Param(QStringLiteral("rqzt"), dates ? 1 : 0)
            .Param(QStringLiteral("rq1"), Day(DateTimePicker1))
            .Param(QStringLiteral("rq2"), Day(DateTimePicker2))
            .Param(QStringLiteral("Chain_ID"), CurrentChainID.isNull() ? QStringLiteral("") : CurrentChainID);
        break;
    case 3: {
        // The quotations, by their part rows (as the quotation query lists them).
        QuotationListFilter f;
        f.dates = dates;
        f.from = DateTimePicker1->date();
        f.to = DateTimePicker2->date();
        f.idContains = id;
        f.nameContains = name;
        f.handlerContains = person;
        PrepareQuotationList(q, f);
        break;
    }
    default: {
        // Page 4 lists purchase orders with their suppliers, page 5 sales orders with their
        // customers. The statement is the same; the joined table, its columns and the code column
        // are filled in as %2, %1 and %3.
        const bool purchase = page == 4;
        const QString party = purchase ? QStringLiteral("ProvideBasic p on p.Provide_ID = s.Provide_id")
                                       : QStringLiteral("CustomerBasic p on p.C_ID = s.Provide_id");
        const QString partyColumns =
            purchase ? QStringLiteral("p.Provide_Linkman, p.Provide_Tel, p.Provide_Address, p.Provide_Money")
                     : QStringLiteral("p.C_Linkman, p.C_Tel, p.C_Address, p.C_Money");
        const QString partyCode = purchase ? QStringLiteral("p.Provide_ID") : QStringLiteral("p.C_ID");
        // TempSheet has one row per line, and grouping by the head fields makes one row per order.
        // Lines of 3 x 10.00 at 0.9 and 2 x 5.00 without a rate give zje 27 + 10 = 37.00 and zsl
        // 5. Any party column selected has to be grouped too, hence %1 in both places. The left
        // join keeps an order whose party is not in the joined table.
        q.SQL.Add(QStringLiteral(
                      "select s.id, s.W_Name, s.Provide_id, s.Provide_Name, s.Date_Time, s.Personnel_Name,"
                      " s.Settlement, ''::varchar as U_Name, s.JhRQ,"
                      " round(sum(s.dj * s.sl * coalesce(s.dzl, 1)), 2) as zje, sum(s.sl) as zsl, s.YFJE as yfje,"
                      " s.SaveZT, %1, s.dj_bz"
                      " from TempSheet s left join %2"
                      " where s.Zt = :zt and s.SaveZT = 0"
                      " and (:id = '' or s.id ilike :idp)"
                      " and (:nm = '' or %3 ilike :nmp or s.Provide_Name ilike :nmp)"
                      " and (:ps = '' or s.Personnel_Name ilike :psp)"
                      " and (:rqzt <> 1 or (s.Date_Time >= :rq1 and s.Date_Time < f_NextDay(:rq2)))"
                      " group by s.id, s.W_Name, s.Provide_id, s.Provide_Name, s.Date_Time, s.Personnel_Name,"
                      " s.Settlement, s.JhRQ, s.YFJE, s.SaveZT, %1, s.dj_bz"
                      " order by s.Date_Time desc, s.id desc")
                      .arg(partyColumns, party, partyCode));
        // The order types in TempSheet: 22 for purchase orders, 44 for sales orders. DeleteClick
        // uses the same two.
        q.Param(QStringLiteral("zt"), purchase ? 22 : 44);
        bindFilters();
        break;
    }
    }
    q.Open();
    // Of pages 4 and 5, one that is not shown has no model and is left alone. Otherwise the first
    // row becomes current, so that a search with results shows lines at once.
    if (Grids[page]->DataModel()) {
        m_models[page]->Reload();
        if (q.RawRowCount() > 0) Grids[page]->SetCurrentSourceRow(0);
    }
}

void TF_OpenTempSheet::ShowDetail()
{
    TMyADOQuery& d = *DM->ADOQuery6;
    // Closed first, so that every early return below leaves an empty lines grid and not the lines
    // of the sheet shown before. Each of them also reloads the model, as the grid reads its rows
    // through it.
    d.Close();
    const int page = ActivePage();
    // Repair orders appear on page 0 alone and mix parts with service items, so they need their
    // own columns and statement. The columns are set before the query opens.
    const bool repairLines = page == 0 && SheetType == toInt(SheetKind::PendingRepairOrder);
    SetDetailColumns(repairLines);
    TMyADOQuery& q = PageQuery(page);
    const int row = Grids[page]->CurrentSourceRow();
    // The page may not have been queried yet, or the grid's row may not fit the rows now in the
    // query. The row is checked before RawValue reads it.
    if (!q.Active() || row < 0 || row >= q.RawRowCount()) {
        DetailLabel->clear();
        m_detailModel->Reload();
        return;
    }
    // Read by row number with RawValue, which leaves the choice of the current record to
    // ChooseClick and DeleteClick.
    const QString id = q.RawValue(row, q.FieldIndex("id")).toString();
    d.SQL.Clear();
    if (repairLines) {
        // Parts from the goods, service items from the service list; a service item's amount is
        // its labour fee.
        d.SQL.Add(QStringLiteral(
            "select case when coalesce(s.wx_zt, 0) = 1 then '维修项目' else '配件' end as kind, s.P_ID as p_id,"
            " coalesce(g.P_Name, r.R_Name) as p_name, g.P_Unit, s.dj, s.sl,"
            " case when coalesce(s.wx_zt, 0) = 1 then s.ze else round(s.sl * s.dj, 2) end as zje, s.bz"
            " from TempSheet s left join PartBasic g on g.P_ID = s.P_ID and coalesce(s.wx_zt, 0) = 0"
            " left join RepairBasic r on r.R_ID = s.P_ID and s.wx_zt = 1"
            " where s.id = :id and s.Zt = :zt and coalesce(s.sl, 0) <> 0"
            " and (g.P_ID is not null or r.R_ID is not null) order by coalesce(s.wx_zt, 0), s.ctid"));
        // Bound here because this is the one statement with a :zt parameter; :id is common to all
        // and is bound after the branches.
        d.Param(QStringLiteral("zt"), SheetType);
    } else if (page == 1 || page == 2) {
        // Posted purchases and sales both have their lines in StockChange, so one statement serves
        // pages 1 and 2. A missing rate counts as 1: 4 x 2.50 gives 10.00.
        d.SQL.Add(QStringLiteral(
            "select m.P_ID as p_id, g.P_Name as p_name, m.T_P_Unit, g.P_Type as p_type, m.Sl as sl, m.Dj as dj,"
            " coalesce(m.dzl, 1) as dzl, round(m.Sl * m.Dj * coalesce(m.dzl, 1), 2) as zje, g.P_Unit, g.P_Brand,"
            " m.Useful_Life, m.ph, g.P_Address from StockChange m join PartBasic g on g.P_ID = m.P_ID"
            " where m.id = :id and coalesce(m.Sl, 0) <> 0 order by m.Auto_ID"));
    } else if (page == 3) {
        // The quotation's lines as saved: its parts, then its service items (whose amount is the
        // labour fee).
        d.SQL.Add(QStringLiteral(
            "select q.P_ID as p_id, q.P_Name as p_name, q.P_Unit as T_P_Unit, g.P_Type as p_type, q.sl, q.dj,"
            " 1 as dzl, coalesce(q.zje, round(q.sl * q.dj, 2)) as zje, g.P_Unit, g.P_Brand, ''::varchar as Useful_Life,"
            " ''::varchar as ph, g.P_Address from Quotations q"
            " left join PartBasic g on g.P_ID = q.P_ID and coalesce(q.WX_ZT, 0) = 0"
            " where q.id = :id order by coalesce(q.WX_ZT, 0), q.Auto_ID"));
    } else {
        // A pending sheet may hold negative quantities; they are shown without the sign, and the
        // amount uses the same value: -3 at 10.00 shows 3 and 30.00. Orders keep the quantity as
        // stored.
        const QString qty = page == 0 ? QStringLiteral("abs(s.sl)") : QStringLiteral("s.sl");
        d.SQL.Add(QStringLiteral(
                      "select s.P_ID as p_id, g.P_Name as p_name, s.T_P_Unit, g.P_Type as p_type, %1 as sl, s.dj,"
                      " coalesce(s.dzl, 1) as dzl, round(%1 * s.dj * coalesce(s.dzl, 1), 2) as zje, g.P_Unit, g.P_Brand,"
                      " s.Useful_Life, s.ph, g.P_Address from TempSheet s join PartBasic g on g.P_ID = s.P_ID"
                      " where s.id = :id and coalesce(s.sl, 0) <> 0 order by s.ctid")
                      .arg(qty));
    }
    d.Param(QStringLiteral("id"), id);
    d.Open();
    m_detailModel->Reload();
    // A sheet in the list may have no line that the statement returns. The query is closed and the
    // caption cleared, as when no row is current.
    if (d.IsEmpty()) {
        d.Close();
        DetailLabel->clear();
        m_detailModel->Reload();
        return;
    }
    DetailLabel->setText(QString::fromUtf8(kDetailCaptions[page]) + QStringLiteral("    单据号：") + id);
}

std::optional<RightId> TF_OpenTempSheet::ChooseRight(int page) const
{
    // Taking over an order needs the import right of its side. Posted documents and quotations
    // need none here, and neither does a pending sheet whose type is not in the switch. nullopt
    // means no check.
    if (page == 4) return Right::Purchase_OrderImport;
    if (page == 5) return Right::Sale_OrderImport;
    if (page != 0) return std::nullopt;
    switch (SheetType) {
    case 2: return Right::Purchase_ReceiptPendingOpen;
    case 3: return Right::Purchase_ReturnPendingOpen;
    case 4: return Right::Sale_SheetPendingOpen;
    case 5: return Right::Sale_ReturnPendingOpen;
    case 6: return Right::Sale_OrderImport;
    default: return std::nullopt;
    }
}

void TF_OpenTempSheet::ChooseClick()
{
    const int page = ActivePage();
    // The right is checked before anything else, so an operator without it gets no further than
    // CheckRight.
    if (auto right = ChooseRight(page); right && !CheckRight(*right, this)) return;
    TMyADOQuery& q = PageQuery(page);
    const int row = Grids[page]->CurrentSourceRow();
    if (!q.Active() || q.IsEmpty() || row < 0) return;
    // Grid rows count from 0 and records from 1, so row 0 is record 1. From here on FieldByName
    // reads the chosen sheet.
    q.SetRecNo(row + 1);
    if (page == 0 && q.FieldByName("SaveZT").AsInteger() == 1) {
        MsgBox::Info(QStringLiteral("已过账的单据不能选中！"), QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        return;
    }
    // HasField comes first, so a list whose statement returns no th_zt column passes this test and
    // the field is not asked for.
    if ((page == 1 || page == 2) && q.HasField(u"th_zt") && q.FieldByName("th_zt").AsInteger() == 1) {
        MsgBox::Info(QStringLiteral("该单据已经退过货了，请选择其它单据！"), QStringLiteral("系统信息"), this);
        return;
    }
    const QString id = q.FieldByName("id").AsString();
    if (page == 3) {
        // A quotation is taken whole: the opener copies its rows.
        m_chosenPage = page;
        m_chosenId = id;
        accept();
        return;
    }
    // The lines have to be prepared in the database before the line dialog is made, since its
    // constructor already reads them.
    if (!Prepare(page)) return;
    TF_OpenTempSP lines(id, this, page == 0 && SheetType == toInt(SheetKind::PendingRepairOrder));
    if (lines.exec() != QDialog::Accepted) return;
    // The record is set again after the modal dialog, so that the opener finds the chosen sheet in
    // ChosenRow whatever happened to the query's position meanwhile. Page and number are stored
    // only now, so cancelling the line choice leaves them unchanged and this dialog open.
    q.SetRecNo(row + 1);
    m_chosenPage = page;
    m_chosenId = id;
    accept();
}

bool TF_OpenTempSheet::Prepare(int page)
{
    TMyADOQuery& q = PageQuery(page);
    // The source tells docs::PrepareTakeOver what kind of sheet the number belongs to. Pages 1 and
    // 2 arrive as posted documents; a quotation does not come here, as ChooseClick has accepted it
    // before.
    const docs::TakeOverSource source = page == 0                  ? docs::TakeOverSource::PendingSheet
                                        : (page == 4 || page == 5) ? docs::TakeOverSource::Order
                                                                   : docs::TakeOverSource::PostedDocument;
    try {
        // Lives inside the try block, so the wait cursor object is gone before the error message
        // opens.
        WaitCursor wait;
        docs::PrepareTakeOver(CurrentUserName, q.FieldByName("id").AsString(), source);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    return true;
}

void TF_OpenTempSheet::DeleteClick()
{
    const int page = ActivePage();
    if (page >= 1 && page <= 3) {
        // The empty first entry lets the page number serve as index, as this branch covers pages 1
        // to 3.
        const char* texts[] = {"", "进货单不能删除！", "销售单不能删除！", "估价单不能删除！"};
        MsgBox::Info(QString::fromUtf8(texts[page]), QStringLiteral("系统信息"), this);
        return;
    }
    if (page == 4 && !CheckRight(Right::Purchase_OrderEdit, this)) return;
    if (page == 5 && !CheckRight(Right::Sale_OrderEdit, this)) return;
    TMyADOQuery& q = PageQuery(page);
    const int row = Grids[page]->CurrentSourceRow();
    if (!q.Active() || q.IsEmpty() || row < 0) return;
    q.SetRecNo(row + 1);
    // Read from the record just set, before the question is asked, so the number deleted is the
    // one the operator had marked.
    const QString id = q.FieldByName("id").AsString();
    const bool order = page == 4 || page == 5;
    if (!MsgBox::YesNo(order ? QStringLiteral("是否要删除该订单信息?") : QStringLiteral("是否要删除该单据?"),
                       QStringLiteral("系统提示"), this))
        return;
    try {
        TMyADOQuery d;
        if (order) {
            // One delete removes the whole order, since each of its lines is a row with the same
            // id. The type keeps the statement to orders of the page's own kind.
            d.SQL.Add(QStringLiteral("delete from TempSheet where id = :id and Zt = :zt"));
            d.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), page == 4 ? 22 : 44);
        } else {
            d.SQL.Add(QStringLiteral("delete from TempSheet where id = :id"));
            d.Param(QStringLiteral("id"), id);
        }
        d.ExecSQL();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Runs after an error too, so list and lines show what the database really holds.
    QueryPage(page);
    ShowDetail();
}

void TF_OpenTempSheet::keyPressEvent(QKeyEvent* event)
{
    // Enter in the pending-sheet list chooses.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ActivePage() == 0
        && Grids[0]->isAncestorOf(focusWidget())) {
        // Tied to the focus being inside the grid, because Enter in the filter edits moves to the
        // next one or starts the query.
        ChooseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- The line choice --------------------------------------------------------------------------

TF_OpenTempSP::TF_OpenTempSP(const QString& documentId, QWidget* parent, bool repairLines)
    : QDialog(parent), m_id(documentId), m_repairLines(repairLines)
{
    // Shows the lines prepared for this user and document, to be ticked and given a quantity. It
    // keeps no copy of its own: every edit goes to the database and is read back through Reopen.
    // PrepareTakeOver must have run for the same document.
    setObjectName(QStringLiteral("F_OpenTempSP"));
    setWindowTitle(QStringLiteral("选择要打开的商品信息"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(repairLines ? QStringLiteral("要下边列表中选择要打开的配件和维修项目，并且可以修改数量或工时")
                                            : QStringLiteral("要下边列表中选择要打开的药品，并且可以修改药品的数量"),
                                this);
    auto* inner = new QVBoxLayout(group);
    DBGridEh1 = new DataGrid(group);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The tick and t_sl are the two columns that can be edited. Edited relies on this and takes
    // any field other than Select_zt for the quantity.
    DBGridEh1->AddColumn(QStringLiteral("Select_zt"), QStringLiteral(" "), 30, ColumnKind::Check).Editable();
    // Shared by both layouts, so that the quantity column differs in its caption and position but
    // not in how it is edited and summed.
    const auto quantity = [this](const QString& caption) {
        DBGridEh1->AddColumn(QStringLiteral("t_sl"), caption, 70, ColumnKind::Number)
            .Editable()
            .FooterSum()
            .Color(QColor(255, 255, 225))
            .FontColor(Qt::red);
    };
    if (repairLines) {
        // As the repair order lists its lines (the open dialog's detail shows them so too).
        DBGridEh1->AddColumn(QStringLiteral("kind"), QStringLiteral("类别"), 60).FooterText(QStringLiteral("记录数："));
        DBGridEh1->AddColumn(QStringLiteral("P_ID"), QStringLiteral("编码"), 90).FooterCount();
        DBGridEh1->AddColumn(QStringLiteral("P_Name"), QStringLiteral("名称"), 150);
        DBGridEh1->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
        DBGridEh1->AddColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 70, ColumnKind::Money);
        quantity(QStringLiteral("数量/工时"));
        DBGridEh1->AddColumn(QStringLiteral("zje"), QStringLiteral("金额/工时费"), 80, ColumnKind::Money).FooterSum();
        DBGridEh1->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100);
    } else {
        DBGridEh1->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90).FooterText(QStringLiteral("记录数："));
        DBGridEh1->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 140).FooterCount();
        DBGridEh1->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
        DBGridEh1->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
        DBGridEh1->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
        DBGridEh1->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
        DBGridEh1->AddColumn(QStringLiteral("DJ"), QStringLiteral("单价"), 70, ColumnKind::Money).FooterSum();
        DBGridEh1->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number);
        quantity(QStringLiteral("数量"));
        DBGridEh1->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
        DBGridEh1->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 140);
    }
    m_model = new TDataSetModel(&*DM->ADOQuery9, this);
    DBGridEh1->SetDataModel(m_model);
    // The handler's result tells the grid whether the edit was taken.
    DBGridEh1->SetEditHandler([this](const DataGrid::Edit& e) { return Edited(e.sourceRow, e.fieldName, e.value); });
    inner->addWidget(DBGridEh1);
    top->addWidget(group, 1);

    CheckBox1 = new QCheckBox(QStringLiteral("全部选中"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    // Accepting writes nothing, as the ticks and quantities are already stored. The opener
    // continues from the prepared lines.
    ButtonRow row = BuildButtonRow(this, {{"Button1", u"确定(F5)", Qt::Key_F5, [this] { accept(); }},
                                          {"Button2", u"取消(Esc)", Qt::Key_Escape, [this] { reject(); }}});
    row.layout->insertWidget(0, CheckBox1);
    row.layout->insertStretch(1);
    top->addLayout(row.layout);
    Button1 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button2")));
    // Uses clicked, so that only the operator's click ticks or clears the lines; setChecked above
    // writes nothing. Reopen also follows a failure and then shows the ticks as they are stored.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        try {
            docs::TickAllTakeOverLines(CurrentUserName, m_id, on);
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        }
        Reopen();
    });
    Reopen();
    resize(860, 420);
}

void TF_OpenTempSP::Reopen(int autoId)
{
    TMyADOQuery& q = *DM->ADOQuery9;
    if (m_repairLines)
        docs::OpenRepairTakeOverLines(q, CurrentUserName, m_id);
    else
        docs::OpenTakeOverLines(q, CurrentUserName, m_id);
    m_model->Reload();
    // Reading the lines again loses the current row. It is found by Auto_ID and not by row number;
    // without an id the position is left as the reload sets it.
    if (autoId > 0) {
        const int col = q.FieldIndex("Auto_ID");
        for (int r = 0; r < q.RawRowCount(); ++r)
            if (q.RawValue(r, col).toInt() == autoId) DBGridEh1->SetCurrentSourceRow(r);
    }
}

bool TF_OpenTempSP::Edited(int sourceRow, const QString& field, const QVariant& value)
{
    TMyADOQuery& q = *DM->ADOQuery9;
    if (sourceRow < 0 || sourceRow >= q.RawRowCount()) return false;
    // The key is taken from the row before anything is written, because Reopen replaces the rows
    // and needs it to return to the same line.
    const int id = q.RawValue(sourceRow, q.FieldIndex("Auto_ID")).toInt();
    try {
        if (field.compare(QLatin1String("Select_zt"), Qt::CaseInsensitive) == 0)
            docs::TickTakeOverLine(id, value.toBool());
        else
            docs::SetTakeOverQuantity(id, Currency::FromVariant(value));
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
        // A refused value is still in the cell; reading the lines again puts the stored one back.
        // A successful edit is read again as well, which brings the line's amount and the footer
        // sums up to date.
        Reopen(id);
        return false;
    }
    Reopen(id);
    return true;
}
