/*
 * Shows sales rankings of goods, customers and employees in one dialog, each on a tab with its own
 * AnalysisFrame, and opens the sale lines behind a ranking in a second dialog. The page
 * descriptors turn a frame's filters into a RankingFilter for the query builders, and one query on
 * a tab sets off its other sub-pages. The tool buttons act on the frame of the current tab. A
 * drill takes the period and the current detail row, then fills and runs the registered query
 * window. Tab order, m_frames and the Goods, Customers and Employees constants must agree.
 */
#include "finance/analysis/SalesRankingWindow.h"

#include "appkit/ButtonRow.h"
#include "appkit/QueryWindow.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "finance/analysis/SalesRankings.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace analysis {

namespace {

// The four measures of every ranking, each summed in the footer.
void addMeasures(std::vector<Column>& columns)
{
    // These are appended behind what the list already holds, so a page assigns its own columns
    // first; assigning them afterwards would drop the measures.
    columns.push_back(ColumnOf("xssl", "销售数量", 80, ColumnKind::Number, Footer::Sum));
    columns.push_back(ColumnOf("xsje", "销售总额", 90, ColumnKind::Money, Footer::Sum));
    columns.push_back(ColumnOf("xscb", "销售成本", 90, ColumnKind::Money, Footer::Sum));
    columns.push_back(ColumnOf("lr", "利润", 90, ColumnKind::Money, Footer::Sum));
}

RankingFilter rankingFilter(const Filters& f)
{
    RankingFilter r;
    r.from = f.from;
    r.to = f.to;
    // An empty list is not copied, which leaves the kinds that a new RankingFilter starts with.
    if (!f.kindCodes.isEmpty()) r.kinds = f.kindCodes;
    r.warehouse = f.warehouse;
    r.warehouses = f.warehouses;
    r.employee = f.employee;
    r.partner = f.partner;
    r.search = f.search;
    r.typeCodes = f.typeCodes;
    return r;
}

// "查询" (and Enter, a period, a pick) runs every ranking of the page, the one shown first.
void RunEveryPage(AnalysisFrame& w, int page)
{
    static const char* const kChained = "rankingChained";
    // The flag stops re-entry: if RunPage calls the after-query hook again, that call returns here
    // instead of the pages starting one another without end. It is a property of the frame, so the
    // tabs don't block each other.
    if (w.property(kChained).toBool()) return;
    w.setProperty(kChained, true);
    // The page passed in has already run and is left out: after page 0 of the goods tab, only page
    // 1 runs.
    for (int p = 0; p < w.PageCount(); ++p)
        if (p != page) w.RunPage(p);
    // Cleared so that the next query chains again.
    w.setProperty(kChained, false);
}

AnalysisDescriptor rankingPage(const char* className, const char* caption)
{
    // Common settings of the three tabs. Warehouses and employees are off here, and
    // GoodsRankingPage turns them on again. The frames get no tools of their own because the
    // window has one button row for all of them.
    AnalysisDescriptor d;
    d.className = QString::fromLatin1(className);
    d.caption = QString::fromUtf8(caption);
    d.ownTools = false;
    d.warehouses = false;
    d.employees = false;
    d.openCaption = u"查看明细";
    d.afterQuery = RunEveryPage;
    d.queryBesideDates = true; // the window's 856 px leave the filters no room for it
    return d;
}

// Enter (or the keypad's) in a box moves the focus to the next one.
class EnterMovesOn : public QObject {
public:
    // The filter is a child of the box it watches and is destroyed with it, so the caller keeps no
    // pointer. The next box is held in a QPointer, which turns null if that box goes first.
    EnterMovesOn(QWidget* box, QWidget* next) : QObject(box), m_next(next) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_next) {
                m_next->setFocus();
                // Returning true swallows the key, so the box itself doesn't react to Enter. Other
                // keys, or Enter when the next box is gone, take the normal path below.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_next;
};

} // namespace

AnalysisDescriptor GoodsRankingPage()
{
    AnalysisDescriptor d = rankingPage("TF_S_XSPH_Goods", "商品销售排行");
    d.searchLabel = QStringLiteral("商品编码：");
    d.kinds = {{QStringLiteral("所有单据"), {4, 5}}, {QStringLiteral("销售单据"), {4}}, {QStringLiteral("退货单据"), {5}}};
    d.warehouses = true;
    d.employees = true;
    d.types = true;
    d.partners = Partners::CustomersAndMembers;
    d.partnerLabel = QStringLiteral("客户/会员：");
    d.partnerHint = QStringLiteral("可以输入客户或会员编号、名称、简码查询");
    // A typed text finds customers by code, name, short name or car number.
    d.customerMatchColumn = QStringLiteral("CarNO");

    AnalysisPage& types = d.AddPage(QStringLiteral("商品分类排行"), QStringLiteral("DBGridEh1"));
    // The ranking pages declare no field list and no copy step, so the column names below have to
    // match the names the query returns.
    types.result = ResultKind::Bound;
    types.printTitle = QStringLiteral("商品分类销售排行");
    types.filterRow = true;
    types.build = [](const Filters& f, TMyADOQuery& q) { PrepareGoodsCategoryRanking(q, rankingFilter(f)); };
    types.columns = {ColumnOf("P_Specifications", "类别编号", 90, ColumnKind::Text, Footer::Count),
                     ColumnOf("NoteName", "类别名称", 150)};
    addMeasures(types.columns);

    AnalysisPage& goods = d.AddPage(QStringLiteral("商品明细排行"), QStringLiteral("DBGridEh2"));
    goods.result = ResultKind::Bound;
    goods.printTitle = QStringLiteral("商品销售排行");
    goods.filterRow = true;
    goods.build = [](const Filters& f, TMyADOQuery& q) { PrepareGoodsRanking(q, rankingFilter(f)); };
    goods.columns = {ColumnOf("P_ID", "商品编码", 90, ColumnKind::Text, Footer::Label),
                     ColumnOf("P_Name", "商品名称", 150, ColumnKind::Text, Footer::Count), ColumnOf("T_P_Unit", "单位", 50),
                     ColumnOf("P_Type", "规格", 80), ColumnOf("NoteName", "商品类型", 90)};
    addMeasures(goods.columns);
    // Added after the measures so that it stands last. It has no footer because percentages don't
    // add up: margins of 10 and 30 don't make 40.
    goods.columns.push_back(ColumnOf("ll", "毛利率(%)", 70, ColumnKind::Number, Footer::None, 2));
    // The row handed in is not used. RankingDrill reads the current row itself, so a drill from
    // the grid and one from the window's button follow the same path.
    goods.open = [](AnalysisFrame& w, TMyADOQuery&) { OpenSalesLines(RankingDrill(TF_S_XSPH::Goods, w), &w); };

    // A change of the kind, warehouse or employee waits for "查询".
    d.prepare = [](AnalysisFrame& w) {
        // The null slot removes every connection from the box's activated signal to this frame,
        // and leaves other receivers alone. It works only on connections that exist by then, so
        // prepare has to run after the frame has made them.
        for (const char* name : {"AdvComboBox1", "AdvComboBox2", "AdvComboBox4"})
            if (auto* box = w.findChild<QComboBox*>(QLatin1String(name)))
                QObject::disconnect(box, &QComboBox::activated, &w, nullptr);
    };
    return d;
}

AnalysisDescriptor CustomerRankingPage()
{
    AnalysisDescriptor d = rankingPage("TF_S_XSPH_Customers", "客户销售排行");
    d.searchLabel = QStringLiteral("客户名称或电话：");
    d.types = true;
    d.typeTable = QStringLiteral("Customer_Type");
    d.typeLabel = QStringLiteral("客户类型：");
    d.allTypes = QStringLiteral("所有客户");

    AnalysisPage& types = d.AddPage(QStringLiteral("客户分类排行"), QStringLiteral("DBGridEh3"));
    types.result = ResultKind::Bound;
    types.printTitle = QStringLiteral("客户分类销售排行");
    types.filterRow = true;
    types.build = [](const Filters& f, TMyADOQuery& q) { PrepareCustomerCategoryRanking(q, rankingFilter(f)); };
    types.columns = {ColumnOf("C_Type", "类别编号", 90, ColumnKind::Text, Footer::Count), ColumnOf("NoteName", "类别名称", 150)};
    addMeasures(types.columns);

    AnalysisPage& customers = d.AddPage(QStringLiteral("客户明细排行"), QStringLiteral("DBGridEh4"));
    customers.result = ResultKind::Bound;
    customers.printTitle = QStringLiteral("客户销售排行");
    customers.filterRow = true;
    customers.build = [](const Filters& f, TMyADOQuery& q) { PrepareCustomerRanking(q, rankingFilter(f)); };
    customers.columns = {ColumnOf("DW_ID", "客户编号", 90, ColumnKind::Text, Footer::Label),
                         ColumnOf("DW_Name", "客户名称", 150, ColumnKind::Text, Footer::Count)};
    addMeasures(customers.columns);
    customers.open = [](AnalysisFrame& w, TMyADOQuery&) { OpenSalesLines(RankingDrill(TF_S_XSPH::Customers, w), &w); };
    // Enter in "客户类型：" moves on to "客户名称或电话：".
    d.prepare = [](AnalysisFrame& w) {
        auto* type = w.findChild<QLineEdit*>(QStringLiteral("AdvEditBtn1"));
        auto* search = w.findChild<QLineEdit*>(QStringLiteral("AdvEdit1"));
        // Both boxes are looked up by object name; if either is absent, Enter keeps its usual
        // effect.
        if (type && search) new EnterMovesOn(type, search);
    };
    return d;
}

AnalysisDescriptor EmployeeRankingPage()
{
    AnalysisDescriptor d = rankingPage("TF_S_XSPH_Employees", "员工销售排行");
    d.searchLabel = QStringLiteral("员工名称或简码：");

    AnalysisPage& staff = d.AddPage(d.caption, QStringLiteral("DBGridEh6"));
    staff.result = ResultKind::Bound;
    staff.printTitle = QStringLiteral("员工销售排行");
    staff.filterRow = true;
    staff.build = [](const Filters& f, TMyADOQuery& q) { PrepareEmployeeRanking(q, rankingFilter(f)); };
    staff.columns = {ColumnOf("Personnel_Name", "员工姓名", 100)};
    addMeasures(staff.columns);
    staff.frozen = 1;
    staff.open = [](AnalysisFrame& w, TMyADOQuery&) { OpenSalesLines(RankingDrill(TF_S_XSPH::Employees, w), &w); };
    return d;
}

SalesLinesDrill RankingDrill(int page, AnalysisFrame& frame)
{
    SalesLinesDrill drill;
    // The period of the page the drill starts from.
    const Filters f = frame.CurrentFilters();
    drill.from = f.from;
    drill.to = f.to;
    // The goods and the customer come from the detail ranking, whichever sub-page is shown.
    const int rowsPage = page == TF_S_XSPH::Employees ? 0 : 1;
    // The employee tab has one page, index 0; goods and customers have their detail ranking at
    // index 1, behind the category ranking. The order of the AddPage calls must keep to this.
    if (rowsPage >= frame.PageCount()) return drill;
    TMyADOQuery& rows = frame.PageRows(rowsPage);
    // Without a current row the drill carries just the period, and the sale lines open without a
    // name filter.
    if (!rows.Active() || rows.IsEmpty()) return drill;
    // Just one of the three names is filled, according to the tab; the others stay unset and
    // OpenSalesLines leaves their boxes alone.
    if (page == TF_S_XSPH::Goods)
        drill.goods = rows.FieldByName("P_Name").AsString();
    else if (page == TF_S_XSPH::Customers)
        drill.partner = rows.FieldByName("DW_Name").AsString();
    else
        drill.employee = rows.FieldByName("Personnel_Name").AsString();
    return drill;
}

void OpenSalesLines(const SalesLinesDrill& drill, QWidget* parent)
{
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_S_XS_TH"));
    // The window is reached through the registry by its class name; when it is not registered or
    // has no factory, the drill does nothing.
    if (!registered || !registered->factory) return;
    std::unique_ptr<QDialog> dialog;
    {
        // The wait cursor lasts for this block only, so it is gone before the dialog is shown and
        // waits for the user.
        WaitCursor wait;
        QWidget* made = registered->factory(nullptr);
        auto* query = qobject_cast<TQueryWindow*>(made);
        // The window was made without a parent, so nothing else would free it if it turns out to
        // be of another type.
        if (!query) {
            delete made;
            return;
        }
        if (!drill.goods.isEmpty())
            if (auto* edit = query->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) edit->setText(drill.goods);
        if (!drill.partner.isEmpty())
            if (auto* edit = query->findChild<QLineEdit*>(QStringLiteral("AdvEditBtn2"))) edit->setText(drill.partner);
        // The employee is optional, unlike the two texts above, so an empty name still counts as a
        // pick. A name the box doesn't list gives index -1, which leaves nothing selected.
        if (drill.employee)
            if (auto* box = query->findChild<QComboBox*>(QStringLiteral("AdvComboBox4")))
                box->setCurrentIndex(box->findText(*drill.employee));
        query->SetDates(drill.from, drill.to);
        // The movement lines ("销退货流水查询").
        query->ShowPage(2);
        // Comes after the boxes, the dates and the page, so that the query reads all of them.
        query->RunQuery();
        // The dialog is held by the unique pointer and is destroyed when this function returns,
        // after exec has ended.
        dialog = ListWindow::InDialog(query, parent);
    }
    dialog->exec();
}

// ---- The window

TF_S_XSPH::TF_S_XSPH(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_S_XSPH"));
    setWindowTitle(QStringLiteral("销售排行"));
    auto* layout = new QVBoxLayout(this);
    const ButtonDef tools[] = {
        {"SpeedButton1", u"导出", Qt::Key_F2, [this] { ExportClick(); }},
        {"SpeedButton2", u"打印", Qt::Key_F3, [this] { PrintClick(); }},
        {"SpeedButton3", u"退出", Qt::Key_Escape, [this] { reject(); }},
        {"SpeedButton4", u"查看明细", Qt::Key_F4, [this] { DrillClick(); }},
    };
    ButtonRow row = BuildButtonRow(this, {tools[0], tools[1], tools[2], tools[3]}, ButtonStyle::Tool);
    layout->addLayout(row.layout);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const AnalysisDescriptor pages[] = {GoodsRankingPage(), CustomerRankingPage(), EmployeeRankingPage()};
    for (int i = 0; i < 3; ++i) {
        m_frames[i] = new AnalysisFrame(pages[i], PageControl1);
        PageControl1->addTab(m_frames[i], pages[i].caption);
    }
    layout->addWidget(PageControl1, 1);
    // The grids' menus as this window names them: "导    出", "打    印", then "查看明细" on the
    // goods and customer details only (the employee ranking drills by F4 and a double click).
    for (int i = 0; i < 3; ++i)
        for (int p = 0; p < m_frames[i]->PageCount(); ++p) {
            // A reference, so the edits below change the page's own menu.
            QList<TQueryWindow::MenuEntry>& menu = m_frames[i]->Page(p).menu;
            QList<TQueryWindow::MenuEntry> opens;
            // Drill entries are copied aside, erased and appended after the loop: drill, export,
            // print becomes export, print, drill. The copy is made before the erase, which
            // invalidates the iterator and returns the next one; that is why only the other branch
            // steps forward.
            for (auto e = menu.begin(); e != menu.end();) {
                if (e->caption == QStringLiteral("导出")) e->caption = QStringLiteral("导    出");
                if (e->caption == QStringLiteral("打印")) e->caption = QStringLiteral("打    印");
                if (e->caption == QStringLiteral("查看明细")) {
                    if (i != Employees) opens.append(*e);
                    e = menu.erase(e);
                } else {
                    ++e;
                }
            }
            menu += opens;
        }
    auto* status = new QLabel(QStringLiteral("  F2-导出 F3-打印 Esc-退出"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(status);
    // A single border: the window keeps this size, and its grids scroll sideways past their two
    // fixed columns rather than widen it.
    setFixedSize(856, 525);

    // Opening: today's goods rankings, then the grids' layouts.
    m_frames[Goods]->RunQuery();
    // Runs once the frames exist, because it works on the grids found under this window. The file
    // is the one that done() writes.
    RestoreGridLayouts(this, AppHome::FilePath(QStringLiteral("Grid.ini")));
}

int TF_S_XSPH::CurrentPage() const
{
    // The result also indexes m_frames. A tab widget gives -1 only when it has no tabs, and the
    // constructor adds three.
    return PageControl1->currentIndex();
}

void TF_S_XSPH::ShowPage(int page)
{
    PageControl1->setCurrentIndex(page);
}

void TF_S_XSPH::ExportClick()
{
    m_frames[CurrentPage()]->ExportClick();
}

void TF_S_XSPH::PrintClick()
{
    m_frames[CurrentPage()]->PrintClick();
}

void TF_S_XSPH::DrillClick()
{
    OpenSalesLines(RankingDrill(CurrentPage(), *m_frames[CurrentPage()]), this);
}

void TF_S_XSPH::done(int result)
{
    // Esc, the exit button and the window's close box all end in done(), so the layouts are saved
    // whichever way the user leaves.
    SaveGridLayouts(this, AppHome::FilePath(QStringLiteral("Grid.ini")));
    QDialog::done(result);
}

} // namespace analysis
