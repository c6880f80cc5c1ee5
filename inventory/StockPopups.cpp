/*
 * Builds three windows for looking into the stock of one goods: its lots, its spread over the
 * warehouses with sales figures, and an entry box for a new average cost. The lot window hands its
 * goods and warehouse to StockViews and runs its query at the end of its constructor. The
 * distribution dialog is built empty: the caller sets GoodsId, then OpenDate queries and fills
 * grid and table, and closing empties the grid again. The cost dialog saves nothing itself; the
 * caller reads NewCost after it was accepted. In the first two, amounts that show cost depend on
 * Kc_StockQueryCost.
 */
#include "inventory/StockPopups.h"

#include "appkit/auth/CheckRight.h"
#include "core/auth/Rights.h"
#include "core/db/DataSetModel.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/StockViews.h"
#include "inventory/MovementReprint.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };

} // namespace

// ---- TF_Batch

TF_Batch::TF_Batch(const QString& goodsId, const QString& goodsName, const QString& warehouse, QWidget* parent)
    : ListWindow(QStringLiteral("F_Batch"), T(u"药品批次查询"), parent), m_goodsId(goodsId), m_warehouse(warehouse)
{
    // The footer caption stands here because the row count itself is shown in the footer of the
    // next column.
    Grid->AddColumn(QStringLiteral("id"), T(u"单据号"), 140).FooterText(T(u"记录数："));
    Grid->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 130, ColumnKind::Date).FooterCount();
    Grid->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    Grid->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    Grid->AddColumn(QStringLiteral("dj"), T(u"单价"), 70, ColumnKind::Money).Decimals(4);
    // What each lot brought in (summed: all that came in), its batch and expiry, then what of it
    // is on hand (summed: the stock on hand, and its value by lots).
    Grid->AddColumn(QStringLiteral("sl"), T(u"数量"), 70, ColumnKind::Number).FooterSum();
    Grid->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    Grid->AddColumn(QStringLiteral("ph"), T(u"批号"), 80);
    Grid->AddColumn(QStringLiteral("Useful_Life"), T(u"有效期至"), 90);
    Grid->AddColumn(QStringLiteral("t_sl"), T(u"剩余数量"), 70, ColumnKind::Number).FooterSum();
    Grid->AddColumn(QStringLiteral("t_je"), T(u"剩余金额"), 80, ColumnKind::Money).FooterSum();
    // Without the cost right the price and both amounts go, while the quantities stay. This has to
    // come before the widths are summed below, so that the window is sized for the columns that
    // remain.
    if (!HasRight(Right::Kc_StockQueryCost)) {
        Grid->RemoveColumn(QStringLiteral("dj"));
        Grid->RemoveColumn(QStringLiteral("zje"));
        Grid->RemoveColumn(QStringLiteral("t_je"));
    }
    // The goods and warehouse are fixed for the window's life, so the date, period and query
    // controls are switched off and the constructor runs the query itself.
    Options o;
    o.dates = false;
    o.periodMenu = false;
    o.queryButton = false;
    o.openCaption = T(u"查看单据");
    o.printTitle = T(u"商品批次查询");
    o.toolbar = {
        {"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportChecked(); }},
        {"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintChecked(); }},
        {"SpeedButton3", u"查看单据", Qt::Key_F4, [this] { ViewRowDocument(); }},
        {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = T(u"  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    Build(o);
    auto* head = new QHBoxLayout;
    // Only the value label gets an object name; the caption in front of it stays anonymous.
    auto add = [&](const QString& caption, const QString& text, const char* name) {
        head->addWidget(new QLabel(caption, this));
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        head->addWidget(l);
        head->addSpacing(16);
    };
    // An empty warehouse stands for all of them here, and the same empty text goes on to
    // PrepareLots.
    add(T(u"仓库名称："), warehouse.isEmpty() ? T(u"所有仓库") : warehouse, "Label2");
    add(T(u"药品编码："), goodsId, "Label4");
    add(T(u"药品名称："), goodsName, "Label6");
    head->addStretch();
    MainLayout->insertLayout(0, head);
    // Wide enough to show every column without scrolling.
    int columns = 0;
    for (int c : Grid->VisibleColumns())
        columns += Grid->ColumnWidth(c);
    // The window only grows: columns of 900 in sum ask for 960, and a window already wider keeps
    // its width. The extra 60 leaves room beside the columns.
    resize(std::max(width(), columns + 60), std::max(height(), 460));
    // Must stay in this constructor's body: m_goodsId and m_warehouse are set by now, and a
    // virtual call reaches this class's PrepareQuery, which it would not do from the base
    // constructor.
    RunQuery();
}

void TF_Batch::PrepareQuery(TMyADOQuery& q)
{
    // The chosen warehouse travels together with the user's own warehouse list, so both are at
    // hand when the lots are selected.
    StockViews::PrepareLots(q, m_goodsId, {m_warehouse, UserWareList});
}

void TF_Batch::ViewRowDocument()
{
    // With a closed or empty query there is no current row to take zt and id from, so F4 does
    // nothing.
    if (!Query.Active() || Query.IsEmpty()) return;
    MovementReprint::Reprint(Query.FieldByName("zt").AsInteger(), Query.FieldByName("id").AsString(), this, {2, 5});
}

void TF_Batch::ExportChecked()
{
    // The right is checked at the click, so the button stays visible without it. Export and print
    // share this one right.
    if (CheckRight(Right::Other_StockExportPrint, this)) ExportClick();
}

void TF_Batch::PrintChecked()
{
    if (CheckRight(Right::Other_StockExportPrint, this)) PrintClick();
}

// ---- TF_KC_FB

TF_KC_FB::TF_KC_FB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_KC_FB"));
    setWindowTitle(T(u"药品分布"));
    auto* l = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(T(u"药品名称："), this));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("Label2"));
    head->addWidget(m_name);
    head->addStretch();
    l->addLayout(head);

    auto* dist = new QGroupBox(T(u"库存分布情况"), this);
    auto* dl = new QVBoxLayout(dist);
    Grid = new DataGrid(dist);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetReadOnly(true);
    Grid->AddColumn(QStringLiteral("w_name"), T(u"库存名称"), 100);
    Grid->AddColumn(QStringLiteral("Part_SL"), T(u"库存数量"), 80, ColumnKind::Number).FooterSum();
    Grid->AddColumn(QStringLiteral("Part_CB"), T(u"成本价"), 80, ColumnKind::Money).Decimals(4);
    Grid->AddColumn(QStringLiteral("zje"), T(u"库存总额"), 90, ColumnKind::Money).FooterSum();
    // Only the grid columns go; the query still carries zje, which OpenDate sums whatever the
    // right.
    if (!HasRight(Right::Kc_StockQueryCost)) {
        Grid->RemoveColumn(QStringLiteral("Part_CB"));
        Grid->RemoveColumn(QStringLiteral("zje"));
    }
    // Query is still closed here, so the grid has nothing to show until OpenDate opens it and
    // reloads the model.
    m_model = new TDataSetModel(&Query, this);
    Grid->SetDataModel(m_model);
    dl->addWidget(Grid);
    l->addWidget(dist, 1);

    auto* stats = new QGroupBox(T(u"统计信息"), this);
    auto* sl = new QVBoxLayout(stats);
    m_stats = new QTableWidget(11, 2, stats);
    m_stats->setObjectName(QStringLiteral("StringGrid1"));
    m_stats->horizontalHeader()->hide();
    m_stats->verticalHeader()->hide();
    m_stats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order is tied to OpenDate, which writes by row number: quantity, amount and profit for
    // each period in rows 0 to 8, the stock totals in rows 9 and 10.
    const QStringList captions{T(u"本日销售数量："), T(u"本日销售总额："), T(u"本日销售利润："),
                               T(u"本月销售数量："), T(u"本月销售总额："), T(u"本月销售利润："),
                               T(u"本年销售数量："), T(u"本年销售总额："), T(u"本年销售利润："),
                               T(u"库存总数量："),   T(u"库存总金额：")};
    // Bands of three rows: today, the month, the year, then the stock. The year's band is the light
    // grey of an inactive caption's text on the classic desktop (never the text colour itself, on
    // which the captions could not be read).
    const QColor bands[] = {palette().color(QPalette::ToolTipBase), QColor(0xFF, 0xEF, 0xDF),
                            QColor(0xD4, 0xD0, 0xC8), QColor(0xC0, 0xDC, 0xC0)};
    for (int r = 0; r < 11; ++r) {
        for (int c = 0; c < 2; ++c) {
            // The value column gets its empty items too, as OpenDate and Statistic use item(row,
            // 1) without a null check.
            auto* item = new QTableWidgetItem(c == 0 ? captions[r] : QString());
            // Row 7 gives 7 / 3 = 2, the year's band; rows 9 and 10 give 3, the stock's.
            item->setBackground(bands[std::min(r / 3, 3)]);
            m_stats->setItem(r, c, item);
        }
    }
    // All eleven rows in sight: the table is as tall as its rows, the distribution takes the rest.
    m_stats->horizontalHeader()->setStretchLastSection(true);
    m_stats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Starts with the frame's top and bottom edges; without them the last row would be cut off,
    // and the scroll bar is switched off.
    int rowsHeight = 2 * m_stats->frameWidth();
    for (int r = 0; r < m_stats->rowCount(); ++r)
        rowsHeight += m_stats->rowHeight(r);
    m_stats->setMinimumHeight(rowsHeight);
    sl->addWidget(m_stats);
    l->addWidget(stats);
    resize(420, 640);
}

void TF_KC_FB::SetGoodsName(const QString& name)
{
    m_name->setText(name);
}

// Takes rows 0 to 10 only; any other has no item to read.
QString TF_KC_FB::Statistic(int row) const
{
    return m_stats->item(row, 1)->text();
}

// GoodsId must be set before the call, since both the distribution and the sales figures are asked
// for it.
void TF_KC_FB::OpenDate(const QDate& today)
{
    StockViews::PrepareGoodsDistribution(Query, GoodsId, UserWareList);
    Query.Open();
    m_model->Reload();
    const auto money = [](Currency v) -> QString { return QStringLiteral("￥") + v.ToString(2); };
    // Each period runs from its start to today: for 17 May the starts are 17 May, 1 May and 1
    // January.
    const QDate starts[] = {today, QDate(today.year(), today.month(), 1), QDate(today.year(), 1, 1)};
    for (int i = 0; i < 3; ++i) {
        const StockViews::SalesFigures f = StockViews::GoodsSales(GoodsId, CurrentChainID, starts[i], today);
        // Period i owns three rows from i * 3, so the month (i = 1) fills rows 3, 4 and 5.
        m_stats->item(i * 3, 1)->setText(docs::PlainNumber(f.quantity));
        m_stats->item(i * 3 + 1, 1)->setText(money(f.amount));
        m_stats->item(i * 3 + 2, 1)->setText(money(f.profit));
    }
    Currency qty, value;
    for (Query.First(); !Query.Eof(); Query.Next()) {
        qty += Query.FieldByName("Part_SL").AsCurrency();
        value += Query.FieldByName("zje").AsCurrency();
    }
    // The summing loop left the cursor behind the last row; this puts it back on the first for the
    // grid.
    Query.First();
    m_stats->item(9, 1)->setText(docs::PlainNumber(qty));
    // The value cell is set to blank without the cost right, in step with the removed grid
    // columns.
    m_stats->item(10, 1)->setText(HasRight(Right::Kc_StockQueryCost) ? money(value) : QString());
}

// Accepting, rejecting and closing a shown dialog all end here. The model is reloaded after the
// query is closed, so that the grid drops rows that no longer exist.
void TF_KC_FB::done(int r)
{
    Query.Close();
    m_model->Reload();
    QDialog::done(r);
}

// ---- TF_ChangeCB

TF_ChangeCB::TF_ChangeCB(const QString& goodsId, const QString& goodsName, const QString& warehouse, Currency cost,
                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ChangeCB"));
    setWindowTitle(T(u"调整均价"));
    // Has to be set before the values list below, which shows it as the fourth entry.
    m_oldText = docs::PlainNumber(cost) + T(u"元");
    auto* l = new QVBoxLayout(this);
    auto* box = new QGroupBox(T(u"药品信息"), this);
    auto* g = new QGridLayout(box);
    const QStringList captions{T(u"药品编码："), T(u"药品名称："), T(u"所在仓库："), T(u"成本均价：")};
    const QStringList values{goodsId, goodsName, warehouse, m_oldText};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(captions[i], box), i, 0);
        auto* v = new QLabel(values[i], box);
        v->setObjectName(QStringLiteral("Value%1").arg(i + 1));
        g->addWidget(v, i, 1);
    }
    l->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(T(u"输入新的成本均价："), this));
    Edit1 = new QLineEdit(docs::PlainNumber(cost), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    row->addWidget(Edit1);
    l->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(T(u"确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(T(u"取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default on, Enter in Edit1 would both emit returnPressed and click the default
    // button, so a bad entry would be reported twice.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    l->addLayout(buttons);
    // The slot is virtual, so the button and Enter both run the check in TF_ChangeCB::accept;
    // cancelling goes past it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &QDialog::accept);
    Edit1->selectAll();
    Edit1->setFocus();
}

// Empty optional when the text does not parse. It is parsed afresh on each call, so it follows the
// box and not the last accepted value.
std::optional<Currency> TF_ChangeCB::NewCost() const
{
    return Currency::Parse(Edit1->text().trimmed());
}

// The entry as typed, without outer blanks, even when NewCost cannot parse it.
QString TF_ChangeCB::EntryText() const
{
    return Edit1->text().trimmed();
}

void TF_ChangeCB::accept()
{
    const auto cost = NewCost();
    if (!cost) {
        MsgBox::Info(T(u"请输入正确的成本均价！"), T(u"系统信息"), this);
        Edit1->setFocus();
        // Returning without the base call keeps the dialog open with the entry intact, so an
        // accepted dialog has a cost that parsed.
        return;
    }
    QDialog::accept();
}
