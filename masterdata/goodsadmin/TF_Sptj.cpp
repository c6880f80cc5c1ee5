/*
 * Edits goods prices in a grid that reads from m_table, a working copy, and writes them back on
 * request. The first show starts a timer that runs BuildCopy(); until it succeeds m_ready is false
 * and searching, category clicks, edits and saving are refused. A search or a category click ends
 * in PrepareQuery(), which picks the statement by whether m_categoryNames is empty. Edit() stores
 * one price in the copy, reruns the statement and sets m_changed, which a successful save clears
 * and closing looks at.
 */
#include "masterdata/goodsadmin/TF_Sptj.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/GridFilterRow.h"
#include "appkit/SaveAction.h"
#include "appkit/WaitCursor.h"
#include "masterdata/goodsadmin/ModalFrame.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The Child_Num of the top node. Choosing it names no categories, see ChooseCategory().
const QString kTopCategory = QStringLiteral("00000001");

// Adds the node's own name and then those below it, depth first, so choosing a category also takes
// in its subcategories. The node must not be null.
void CollectNames(const QStandardItem* node, QStringList& names)
{
    names << CategoryTree::NodeData(node).NoteName;
    for (int i = 0; i < node->rowCount(); ++i)
        CollectNames(node->child(i), names);
}

} // namespace

TF_Sptj::TF_Sptj(QWidget* parent) : ListWindow(QStringLiteral("F_Sptj"), QStringLiteral("商品调价"), parent)
{
    Grid->AddColumn(QStringLiteral("P_id"), QStringLiteral("商品编码"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150).FooterCount();
    Grid->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    Grid->AddColumn(QStringLiteral("P_A_Unit"), QStringLiteral("辅助单位"), 50);
    Grid->AddColumn(QStringLiteral("P_Specifications"), QStringLiteral("商品类型"), 80);
    Grid->AddColumn(QStringLiteral("Lately_PurchasePrice"), QStringLiteral("最近进价"), 70, ColumnKind::Money);
    const QStringList titles = {
        QStringLiteral("进价信息|计划进价1"), QStringLiteral("进价信息|计划进价2"), QStringLiteral("进价信息|计划进价3"),
        QStringLiteral("售价信息|批发价格1"), QStringLiteral("售价信息|批发价格2"), QStringLiteral("售价信息|批发价格3"),
        QStringLiteral("售价信息|零售价"),    QStringLiteral("售价信息|会员价"),    QStringLiteral("售价信息|最低售价"),
        QStringLiteral("售价信息|辅助单位零售价"), QStringLiteral("售价信息|辅助单位会员价")};
    // Titles and PriceTable::EditableColumns() are matched by position: a price added or moved in
    // one must be added or moved in the other, or a title stands over the wrong price. The last
    // two titles are longer and get the wider column.
    for (int i = 0; i < titles.size(); ++i)
        Grid->AddColumn(PriceTable::EditableColumns()[i], titles[i], i < 9 ? 70 : 95, ColumnKind::Money).Editable();
    Grid->SetFrozenColumns(2);

    Options o;
    o.dates = false;
    o.search = true;
    o.searchLabel = QStringLiteral("商品编号或名称：");
    o.printTitle = QStringLiteral("商品调价表");
    o.printEmpty = true; // an empty list prints an empty grid; export does nothing
    o.toolbar = {
        {"ToolButton1", u"保存", {}, [this] { SaveClick(); }},
        {"ToolButton2", u"导出", {}, [this] { ExportClick(); }},
        {"ToolButton3", u"打印", {}, [this] { PrintClick(); }},
        {"ToolButton4", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  Esc-退出");
    Build(o);
    Grid->SetReadOnly(false);
    Grid->SetEditHandler([this](const DataGrid::Edit& e) { return Edit(e); });

    // The category tree beside the grid.
    RzTreeView1 = new QTreeView(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setMaximumWidth(200);
    // The grid leaves the main layout so that it can go back in under the filter row, with the
    // tree to the left of both.
    MainLayout->removeWidget(Grid);
    FilterRow = new GridFilterRow(Grid, [this] { return &Query; }, [this] { ReloadGrid(); }, this);
    auto* filtered = new QVBoxLayout;
    filtered->setSpacing(0);
    filtered->addWidget(FilterRow);
    filtered->addWidget(Grid, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(RzTreeView1);
    body->addLayout(filtered, 1);
    MainLayout->insertLayout(2, body, 1);
    try {
        LoadTree(RzTreeView1, QStringLiteral("select * from Part_Class order by ID"));
    } catch (const EDatabaseError&) {
        // The tree stays empty; the search still works.
    }
    connect(RzTreeView1, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        auto* model = qobject_cast<QStandardItemModel*>(RzTreeView1->model());
        if (model) ChooseCategory(model->itemFromIndex(index));
    });

    // The panel that covers the window while the copy is built.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(new QLabel(QStringLiteral("正在更新商品信息......"), Panel1));
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    panelLayout->addWidget(ProgressBar1);
    Panel1->hide();

    // Saving and searching wait for the copy.
    Toolbar.Button(QStringLiteral("ToolButton1"))->setEnabled(false);
    QueryButton->setEnabled(false);
    SearchEdit->setEnabled(false);
    resize(900, 560);
}

void TF_Sptj::showEvent(QShowEvent* event)
{
    ListWindow::showEvent(event);
    FollowModalFrame(this);
    // A window can be shown more than once; the flag keeps the copy from being built again over
    // prices already edited.
    if (m_timerStarted) return;
    m_timerStarted = true;
    // The delay returns control to the event loop, so the window can paint before the long work
    // starts. With this as context the timer does not fire into a destroyed window.
    QTimer::singleShot(500, this, [this] { BuildCopy(); });
}

bool TF_Sptj::BuildCopy()
{
    // Centres the 320 x 80 panel by half its size: in a window of 900 x 560 it starts at 290, 240.
    Panel1->setGeometry(width() / 2 - 160, height() / 2 - 40, 320, 80);
    Panel1->show();
    Panel1->raise();
    setEnabled(false);
    WaitCursor wait;
    QString error;
    try {
        m_table.Build([this](int percent) {
            ProgressBar1->setValue(percent);
            // Lets the progress bar repaint during the build, while keys and clicks are held back
            // so that nothing starts on a half-built copy.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        ProgressBar1->setValue(100);
    } catch (const EDatabaseError& e) {
        // The message is kept for later, so that the panel, the enabled state and the cursor are
        // put back on success and failure alike before any box appears.
        error = e.Message();
    }
    Panel1->hide();
    setEnabled(true);
    wait.Restore();
    m_ready = error.isEmpty();
    Toolbar.Button(QStringLiteral("ToolButton1"))->setEnabled(m_ready);
    QueryButton->setEnabled(m_ready);
    SearchEdit->setEnabled(m_ready);
    if (!m_ready) MsgBox::Error(QStringLiteral("更新商品信息失败：") + error, QStringLiteral("系统信息"), this);
    return m_ready;
}

// An empty name list means the search by text, so the list may hold names only while a category's
// query is being prepared.
void TF_Sptj::PrepareQuery(TMyADOQuery& q)
{
    if (m_categoryNames.isEmpty())
        m_table.PrepareSearch(q, SearchText());
    else
        m_table.PrepareCategories(q, m_categoryNames);
}

void TF_Sptj::AfterQuery()
{
    // New rows have arrived, so the filter typed over the grid is applied to them again.
    FilterRow->Apply();
}

void TF_Sptj::ChooseCategory(const QStandardItem* node)
{
    if (!m_ready || !node) return;
    m_categoryNames.clear();
    // For the top node the list stays empty, and PrepareQuery() takes the search with the text in
    // the box instead of a list of names.
    if (CategoryTree::NodeData(node).Child_Num != kTopCategory) CollectNames(node, m_categoryNames);
    RunQuery();
    m_categoryNames.clear(); // "查询" and Enter search again
}

// Stores one edited price in the copy; false means it was not taken. The value may come as a
// Currency or as text: text is parsed, and blank text passes on no value at all, which is not the
// same as a price of 0.
bool TF_Sptj::Edit(const DataGrid::Edit& e)
{
    if (!m_ready) return false;
    std::optional<Currency> value;
    if (e.value.userType() == qMetaTypeId<Currency>()) {
        value = e.value.value<Currency>();
    } else if (!e.value.toString().trimmed().isEmpty()) {
        value = Currency::Parse(e.value.toString());
        if (!value) {
            MsgBox::Info(QStringLiteral("请输入正确的价格！"), QStringLiteral("系统信息"), this);
            return false;
        }
    }
    // The grid's row among those the filter row leaves.
    const int raw = Query.VisibleToRaw(e.sourceRow);
    if (raw < 0) return false;
    const QString code = Query.RawValue(raw, Query.FieldIndex("P_id")).toString();
    try {
        m_table.SetPrice(code, e.fieldName, value);
    } catch (const EDatabaseError& err) {
        MsgBox::Error(err.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    m_changed = true;
    // The rows shown stay the same: the statement of the last search or category runs again.
    Query.Open();
    ReloadGrid();
    FilterRow->Apply();
    return true;
}

void TF_Sptj::SaveClick()
{
    if (!m_ready) return;
    if (!MsgBox::YesNo(QStringLiteral("确定要保存已修改过的价格信息吗?"), QStringLiteral("系统提示"), this)) return;
    // The mark goes only when the save reports success; after a failed one, closing still asks.
    if (SaveWithWait(this, [this] { m_table.Save(); })) m_changed = false;
}

// True lets the window close. Edits not yet saved live in the copy alone, so leaving gives them
// up, hence the question.
bool TF_Sptj::FormCloseQuery()
{
    if (!m_changed) return true;
    return MsgBox::YesNo(QStringLiteral("价格信息有变动是否确定要退出?"), QStringLiteral("系统提示"), this);
}
