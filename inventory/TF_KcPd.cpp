/*
 * Runs the stock count of one warehouse as a three page wizard, beside a tab of past counts.
 * NewSheet and OpenSheet replace the header through SetHeader and then load the lines; the quick
 * count, the grid cells and the import change those same lines. Buttons, menus and function keys
 * lead to the same command methods. SaveSheet and PostSheet first pass RefuseWithoutSheet, then
 * hand header and lines on, and end in ClearSheet when that worked; after a failure the sheet
 * stays on screen.
 */
#include "inventory/TF_KcPd.h"

#include "appkit/ButtonRow.h"
#include "appkit/FormServices.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/docs/DocumentNumbers.h"
#include "core/dm/Globals.h"
#include "inventory/StocktakeDialogs.h"
#include "inventory/TF_KcPdHistory.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"

#include <QComboBox>
#include <QCursor>
#include <algorithm>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace inventory;

namespace {

const QString kInfo = QStringLiteral("系统信息");

// Auto default is off because Enter has its own meaning in the search and quantity boxes; inside a
// dialog an auto default button could take that key as a click.
QPushButton* Push(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The key is only text for the tooltip. The key press itself is handled in FormKeyDown, so a
// changed shortcut must be changed in both places.
QToolButton* Tool(QToolBar* bar, const char* name, const QString& caption, const QString& key, std::function<void()> f)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    if (!key.isEmpty()) b->setToolTip(QStringLiteral("快捷键是：") + key);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The bar is the context object of the connection, so the handler cannot run after the bar is
    // gone.
    QObject::connect(b, &QToolButton::clicked, bar, std::move(f));
    bar->addWidget(b);
    return b;
}

// The columns of a page's grid.
void Columns(DataGrid* g, const QStringList& fields, bool editable)
{
    struct Col {
        const char* field;
        const char* caption;
        int width;
        ColumnKind kind;
    };
    // One table for all three grids keeps caption, width and kind of a field the same on every
    // page.
    static const Col cols[] = {
        {"spid", "商品编码", 90, ColumnKind::Text},     {"spmc", "商品名称", 150, ColumnKind::Text},
        {"dw", "单位", 45, ColumnKind::Text},           {"lx", "类型", 70, ColumnKind::Text},
        {"sccs", "产地", 110, ColumnKind::Text},        {"ph", "批号", 80, ColumnKind::Text},
        {"yxq", "有效期", 80, ColumnKind::Text},        {"kcsl", "库存数量", 70, ColumnKind::Number},
        {"dj", "单价", 70, ColumnKind::Money},           {"pdsl", "盘点数量", 70, ColumnKind::Number},
        {"yksl", "盈亏数量", 70, ColumnKind::Number},   {"ykje", "盈亏金额", 80, ColumnKind::Money},
    };
    // The outer loop runs over the caller's list, so that list sets the column order, not the
    // table: page 1 shows kcsl before dj, page 2 dj before kcsl. A field name missing from the
    // table adds no column and gives no message.
    for (const QString& f : fields)
        for (const Col& c : cols) {
            if (f != QLatin1String(c.field)) continue;
            auto ref = g->AddColumn(f, QString::fromUtf8(c.caption), c.width, c.kind);
            if (c.kind == ColumnKind::Number) ref.Decimals(3);
            if (f == QLatin1String("spid")) ref.FooterText(QStringLiteral("记录数："));
            if (f == QLatin1String("spmc")) ref.FooterCount();
            // Quantities and the difference amount are summed in the footer; dj is left out
            // because a total of unit prices means nothing.
            if (f == QLatin1String("kcsl") || f == QLatin1String("pdsl") || f == QLatin1String("yksl") ||
                f == QLatin1String("ykje"))
                ref.FooterSum();
            // The fields opened for typing here are the ones the edit handler in the constructor
            // receives; a further one must also be known to CountLinesModel::FieldOf.
            if (editable && (f == QLatin1String("pdsl") || f == QLatin1String("sccs") || f == QLatin1String("yxq")))
                ref.Editable();
        }
}

} // namespace

// Builds both tabs once. The order counts in places: the three views must exist before the grids
// and the edit handler take them, and the widgets that SetHeader and ClearSheet touch must exist
// before a command can run.
TF_KcPd::TF_KcPd(QWidget* parent) : TDockForm(QStringLiteral("F_KcPd"), QStringLiteral("库存盘点"), parent)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // ---- The counting tab.
    auto* counting = new QWidget(PageControl1);
    counting->setObjectName(QStringLiteral("TabSheet1"));
    auto* bar = new QToolBar(counting);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // The handler reads NewMenu at the click, not here, so the menu can be created after the
    // button that is its parent.
    NewButton = Tool(bar, "ToolButton1", QStringLiteral("新建"), QStringLiteral("F2"), [this] {
        NewMenu->exec(NewButton->mapToGlobal(QPoint(0, NewButton->height())));
    });
    NewMenu = new QMenu(NewButton);
    NewMenu->setObjectName(QStringLiteral("PopupMenu1"));
    NewMenu->addAction(QStringLiteral("带商品盘点单"), this, &TF_KcPd::NewSheet)->setObjectName(QStringLiteral("N1"));
    QAction* empty = NewMenu->addAction(QStringLiteral("空盘点单")); // does nothing
    empty->setObjectName(QStringLiteral("N2"));
    empty->setProperty("noAction", true);
    Tool(bar, "ToolButton2", QStringLiteral("打开"), QStringLiteral("F3"), [this] { OpenSheet(); });
    // Lines come only from building or opening a sheet: "添加商品" (F5) adds none.
    Tool(bar, "ToolButton8", QStringLiteral("添加商品"), QStringLiteral("F5"), [] {});
    Tool(bar, "ToolButton3", QStringLiteral("保存"), QStringLiteral("F6"), [this] { SaveSheet(); });
    Tool(bar, "ToolButton4", QStringLiteral("作废"), QStringLiteral("F8"), [this] { VoidSheet(); });
    Tool(bar, "ToolButton5", QStringLiteral("导入商品"), QStringLiteral("F4"), [this] { ImportCounts(); });
    Tool(bar, "ToolButton6", QStringLiteral("打印"), QStringLiteral("F9"), [this] { PrintPage(); });
    Tool(bar, "ToolButton7", QStringLiteral("导出"), QString(), [this] { ExportPage(); });
    Tool(bar, "SpeedButton1", QStringLiteral("修正库存"), QStringLiteral("F7"), [this] { PostSheet(); });
    Tool(bar, "ToolButton9", QStringLiteral("退出"), QStringLiteral("Esc"), [this] { close(); });

    LabelWare = new QLabel(counting);
    LabelWare->setObjectName(QStringLiteral("LabelWare"));
    LabelDate = new QLabel(counting);
    LabelDate->setObjectName(QStringLiteral("LabelDate"));
    LabelNumber = new QLabel(counting);
    LabelNumber->setObjectName(QStringLiteral("LabelNumber"));
    AdvComboBox1 = new QComboBox(counting);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // As wide as the longest name, and never narrower than a name of eight characters: filled
    // after the first show it would stay a stub.
    AdvComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    KeepChoiceWhole(AdvComboBox1, QString(8, QChar(0x4E2D)));
    {
        // A null Personnel_Stop counts as 0, so a person whose flag was never set is still
        // offered.
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"
                                 " order by Personnel_Name"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            AdvComboBox1->addItem(q.FieldByName("Personnel_Name").AsString());
        // Adding the first item makes Qt select it. Going back to -1 leaves the box empty, so
        // RefuseWithoutSheet asks for a handler instead of taking the first name in the list.
        AdvComboBox1->setCurrentIndex(-1);
    }
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("盘点仓库："), counting));
    head->addWidget(LabelWare);
    head->addWidget(new QLabel(QStringLiteral("盘点日期："), counting));
    head->addWidget(LabelDate);
    head->addWidget(new QLabel(QStringLiteral("盘点单号："), counting));
    head->addWidget(LabelNumber);
    head->addWidget(new QLabel(QStringLiteral("经办人："), counting));
    head->addWidget(AdvComboBox1);
    head->addStretch();

    // All three views read m_lines and hold no lines of their own, so a row number of a view must
    // be mapped before it is used on the model.
    m_all = new CountLinesView(CountLinesView::Show::All, this);
    m_uncounted = new CountLinesView(CountLinesView::Show::Uncounted, this);
    m_counted = new CountLinesView(CountLinesView::Show::Counted, this);
    for (CountLinesView* v : {m_all, m_uncounted, m_counted})
        v->setSourceModel(&m_lines);

    Wizard = new QStackedWidget(counting);
    Wizard->setObjectName(QStringLiteral("Wizard"));
    auto guide = [](QWidget* page, const QString& text) {
        auto* l = new QLabel(text, page);
        l->setWordWrap(true);
        return l;
    };
    // Makes the edit handler for one view. False tells the grid that the value was not taken.
    auto editHandler = [this](CountLinesView* view) {
        return [this, view](const DataGrid::Edit& e) {
            // The row in the edit is a row of the view. If the view shows model rows 3, 5 and 8,
            // an edit in its row 1 has to reach model row 5.
            const int row = view->mapToSource(view->index(e.sourceRow, 0)).row();
            // A row that no longer exists in the view gives an invalid index, whose row is -1.
            if (row < 0) return false;
            bool ok = true;
            // Only a refused count is explained to the user, with the reason the model kept in
            // LastRefusal; a refused text field just returns false.
            if (e.fieldName == QLatin1String("pdsl")) {
                ok = m_lines.setData(m_lines.index(row, CountLinesModel::pdsl), e.value);
                if (!ok) MsgBox::Info(m_lines.LastRefusal(), kInfo, this);
            } else {
                ok = m_lines.setData(m_lines.index(row, CountLinesModel::FieldOf(e.fieldName)), e.value);
            }
            return ok;
        };
    };

    // Page 1: every line, with the quick count above it.
    auto* page1 = new QWidget(Wizard);
    AdvEdit1 = new QLineEdit(page1);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setPlaceholderText(QStringLiteral("可以输入编号、名称、简码、条码查询"));
    AdvEdit1->setToolTip(QStringLiteral("可以输入编号、名称、简码、条码查询"));
    // The counted quantity as typed: read exactly (TypedNumber), never clamped or rounded.
    AdvEdit2 = new QLineEdit(QStringLiteral("0.000"), page1);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Button1 = Push(page1, "Button1", QStringLiteral("确定"));
    connect(Button1, &QPushButton::clicked, this, &TF_KcPd::QuickCount);
    // Each change of the text goes to the view, also one made by AdvEdit1->clear() in the
    // commands, so emptying the box ends the search as well.
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this](const QString& t) { m_all->SetSearch(t); });
    // Both boxes send their keys through eventFilter, which turns arrows and Enter into moves
    // between grid, search and quantity.
    AdvEdit1->installEventFilter(this);
    AdvEdit2->installEventFilter(this);
    auto* quick = new QHBoxLayout;
    quick->addWidget(new QLabel(QStringLiteral("查询条件："), page1));
    quick->addWidget(AdvEdit1, 1);
    quick->addWidget(new QLabel(QStringLiteral("数量："), page1));
    quick->addWidget(AdvEdit2);
    quick->addWidget(Button1);
    DBGridEh1 = new DataGrid(page1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    Columns(DBGridEh1,
            {"spid", "spmc", "dw", "lx", "sccs", "ph", "yxq", "kcsl", "dj", "pdsl", "yksl", "ykje"}, true);
    DBGridEh1->SetDataModel(m_all);
    // Only this grid gets a handler; the grids of pages 2 and 3 are built with editable false.
    DBGridEh1->SetEditHandler(editHandler(m_all));
    auto* gridMenu = new QMenu(DBGridEh1);
    gridMenu->addAction(QStringLiteral("新建"), this, [this] { NewMenu->exec(QCursor::pos()); });
    // Lines come only from building or opening a sheet.
    gridMenu->addAction(QStringLiteral("删除商品"))->setProperty("noAction", true);
    gridMenu->addAction(QStringLiteral("修正库存"), this, &TF_KcPd::PostSheet);
    gridMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh1); });
    DBGridEh1->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->View(), &QWidget::customContextMenuRequested, this, [this, gridMenu](const QPoint& p) {
        // For a scroll area such as this table, Qt reports the point in viewport coordinates.
        // Mapping it from the view itself would shift the menu by the size of the headers.
        gridMenu->exec(DBGridEh1->View()->viewport()->mapToGlobal(p));
    });
    auto* next1 = Push(page1, "Button2", QStringLiteral("下一步"));
    connect(next1, &QPushButton::clicked, this, &TF_KcPd::NextPage);
    auto* v1 = new QVBoxLayout(page1);
    v1->addWidget(guide(page1, QStringLiteral("第一步：开始盘点。新建或打开盘点单，输入或导入盘点数量。")));
    v1->addLayout(quick);
    v1->addWidget(DBGridEh1, 1);
    v1->addWidget(next1, 0, Qt::AlignRight);
    Wizard->addWidget(page1);

    // Page 2: the uncounted lines.
    auto* page2 = new QWidget(Wizard);
    DBGridEh2 = new DataGrid(page2);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    Columns(DBGridEh2, {"spid", "spmc", "dw", "sccs", "lx", "ph", "yxq", "dj", "kcsl"}, false);
    DBGridEh2->SetDataModel(m_uncounted);
    auto* prior2 = Push(page2, "Button3", QStringLiteral("上一步"));
    auto* next2 = Push(page2, "Button4", QStringLiteral("下一步"));
    connect(prior2, &QPushButton::clicked, this, &TF_KcPd::PriorPage);
    connect(next2, &QPushButton::clicked, this, &TF_KcPd::NextPage);
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(prior2);
    b2->addWidget(next2);
    auto* v2 = new QVBoxLayout(page2);
    v2->addWidget(guide(page2, QStringLiteral("第二步：显示未盘商品明细。")));
    auto* t2 = new QLabel(QStringLiteral("未盘商品明细"), page2);
    v2->addWidget(t2);
    v2->addWidget(DBGridEh2, 1);
    v2->addLayout(b2);
    Wizard->addWidget(page2);

    // Page 3: the counted lines and the posting.
    auto* page3 = new QWidget(Wizard);
    DBGridEh3 = new DataGrid(page3);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    Columns(DBGridEh3, {"spid", "spmc", "dw", "sccs", "lx", "ph", "yxq", "kcsl", "dj", "pdsl", "yksl", "ykje"}, false);
    DBGridEh3->SetDataModel(m_counted);
    // Both radio buttons have page3 as parent, so Qt keeps them exclusive. Checking RadioButton1
    // in SetHeader therefore unchecks RadioButton2, and PostSheet needs to ask only RadioButton2.
    RadioButton1 = new QRadioButton(QStringLiteral("只修正盘点的商品"), page3);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("未盘商品按0库存修正"), page3);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* post3 = Push(page3, "Button5", QStringLiteral("修正库存"));
    auto* prior3 = Push(page3, "Button6", QStringLiteral("上一步"));
    connect(post3, &QPushButton::clicked, this, &TF_KcPd::PostSheet);
    connect(prior3, &QPushButton::clicked, this, &TF_KcPd::PriorPage);
    auto* b3 = new QHBoxLayout;
    b3->addWidget(RadioButton1);
    b3->addWidget(RadioButton2);
    b3->addStretch();
    b3->addWidget(post3);
    b3->addWidget(prior3);
    auto* v3 = new QVBoxLayout(page3);
    v3->addWidget(guide(page3, QStringLiteral("第三步：显示盈亏明细并修正库存。")));
    v3->addWidget(new QLabel(QStringLiteral("盈亏明细表"), page3));
    v3->addWidget(DBGridEh3, 1);
    v3->addLayout(b3);
    Wizard->addWidget(page3);

    auto* vc = new QVBoxLayout(counting);
    vc->addWidget(bar);
    vc->addLayout(head);
    vc->addWidget(Wizard, 1);
    PageControl1->addTab(counting, QStringLiteral("商品盘点"));
    // The history tab cannot close the window it sits in, so it is given a callback that does.
    History = new TF_KcPdHistory([this] { close(); }, PageControl1);
    PageControl1->addTab(History, QStringLiteral("历史盘点单"));
    // The history is read when its tab is first shown, not when the window opens. Once HasRun is
    // true, coming back to the tab starts no new query by itself.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1 && !History->HasRun()) History->RunQuery();
    });

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(PageControl1);
    Wizard->setCurrentIndex(0);
}

// Header, labels, posting mode and the model's warehouse change together here, so they cannot
// describe different sheets. Callers load the lines afterwards, when the model already has the
// right warehouse. Only the handler in m_header is also written elsewhere, just before saving and
// posting.
void TF_KcPd::SetHeader(const CountHeader& h)
{
    m_header = h;
    // Every sheet, new, opened or none, starts in the default posting mode: the mode is chosen for
    // one sheet.
    RadioButton1->setChecked(true);
    LabelWare->setText(h.W_Name);
    LabelDate->setText(h.date);
    LabelNumber->setText(h.pd_id);
    m_lines.SetWarehouse(h.W_Name);
}

// An empty warehouse and number are the state "no sheet": RefuseWithoutSheet and ImportCounts test
// for it. Clearing the header also stops a sheet just posted from being posted a second time.
void TF_KcPd::ClearSheet()
{
    // The handler choice stays.
    SetHeader({QString(), QString(), QString(), AdvComboBox1->currentText()});
    m_lines.Clear();
    AdvEdit1->clear();
    Wizard->setCurrentIndex(0);
}

// Lets printing and export follow the page on screen. The index counts from 0, so case 1 is page
// 2.
DataGrid* TF_KcPd::CurrentGrid() const
{
    switch (Wizard->currentIndex()) {
    case 1: return DBGridEh2;
    case 2: return DBGridEh3;
    default: return DBGridEh1;
    }
}

// The old sheet stays whole until the dialog is accepted and a number is drawn; cancelling or a
// database error leaves its lines and header as they were, though the wizard is already back on
// page 1.
void TF_KcPd::NewSheet()
{
    if (m_lines.Count() > 0 &&
        !MsgBox::YesNo(QStringLiteral("有商品正在盘点是否要生成新的盘点单吗？"), QStringLiteral("系统提示"), this))
        return;
    Wizard->setCurrentIndex(0);
    TF_PdNew dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    QString number;
    try {
        // The number is drawn only after the dialog was accepted, so a cancelled dialog uses none
        // up.
        number = StampDocumentNumber(QStringLiteral("PD"));
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    // A search left from the old sheet would otherwise still apply to the new lines.
    AdvEdit1->clear();
    SetHeader({dlg.Warehouse(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), number,
               AdvComboBox1->currentText()});
    m_lines.SetLines(dlg.Lines());
}

// Works like NewSheet, but the sheet keeps its saved number and date, and no new number is drawn.
void TF_KcPd::OpenSheet()
{
    if (m_lines.Count() > 0 &&
        !MsgBox::YesNo(QStringLiteral("有商品正在盘点是否要打开旧盘点单吗？"), QStringLiteral("系统提示"), this))
        return;
    Wizard->setCurrentIndex(0);
    TF_OpenPD dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    const SavedSheet& s = dlg.Chosen();
    // findText gives -1 when the saved name is not in the list, for instance because the person
    // has been stopped since. The box is then empty and saving or posting asks for a handler. This
    // comes before SetHeader, which is given the text of the box.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(s.Personnel_Name));
    AdvEdit1->clear();
    SetHeader({s.W_Name, s.Date_Time, s.pd_id, AdvComboBox1->currentText()});
    m_lines.SetLines(dlg.Lines());
}

// Returns true when the command must stop, after telling the user why. The checks run from the
// header to the lines and the first that fails gives the message; the caller supplies the text for
// a sheet without lines.
bool TF_KcPd::RefuseWithoutSheet(const QString& noLines, bool showPage1)
{
    QString refusal;
    bool focusHandler = false;
    if (m_header.W_Name.isEmpty()) {
        refusal = QStringLiteral("盘点仓库不能为空，请先新建盘点单！");
    } else if (m_header.pd_id.isEmpty()) {
        refusal = QStringLiteral("请先新建盘点单！");
    } else if (AdvComboBox1->currentText().isEmpty()) {
        refusal = QStringLiteral("请选择经办人！");
        focusHandler = true;
    } else if (m_lines.Count() == 0) {
        refusal = noLines;
    }
    if (refusal.isEmpty()) return false;
    // Page 1 is where lines are entered, so a caller that may stand on page 3 is taken back there,
    // but only if the handler or the lines are missing.
    if (showPage1 && (focusHandler || m_lines.Count() == 0)) Wizard->setCurrentIndex(0);
    MsgBox::Info(refusal, kInfo, this);
    // The focus is set after the message closes, since the message box holds the focus while it is
    // open.
    if (focusHandler) AdvComboBox1->setFocus();
    return true;
}

void TF_KcPd::SaveSheet()
{
    if (RefuseWithoutSheet(QStringLiteral("请选择要盘点的药品信息！"), false)) return;
    // The header got its handler when the sheet was made or opened; the user may have chosen
    // another since, so the box is read again.
    m_header.handler = AdvComboBox1->currentText();
    try {
        SaveCountSheet(m_header, m_lines.Lines());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    // Reached only after a successful save. To go on counting, the user opens the saved sheet
    // again.
    ClearSheet();
}

// Empties the window after a yes and calls no save or delete, so a copy stored earlier is not
// changed here. The question comes even when no sheet is open.
void TF_KcPd::VoidSheet()
{
    if (!MsgBox::YesNo(QStringLiteral("是否在作废本盘点单？"), QStringLiteral("系统提示"), this)) return;
    ClearSheet();
}

// Needs a warehouse but no lines and no handler. The dialog is given the line model itself, so its
// result is not read here.
void TF_KcPd::ImportCounts()
{
    if (m_header.W_Name.isEmpty()) {
        MsgBox::Info(QStringLiteral("请先新建盘点单，然后再导入！"), kInfo, this);
        return;
    }
    Wizard->setCurrentIndex(0);
    TF_KcPd_in dlg(m_lines, m_header.W_Name, this);
    dlg.exec();
}

void TF_KcPd::PrintPage()
{
    DataGrid* g = CurrentGrid();
    GridPrintOptions o;
    // The title depends on the same page index as CurrentGrid; a new or moved page has to be
    // changed in both.
    o.title = Wizard->currentIndex() == 1   ? QStringLiteral("未盘商品明细")
              : Wizard->currentIndex() == 2 ? QStringLiteral("盈亏明细表")
                                            : QStringLiteral("库存盘点单");
    PreviewGrid(g, o, this);
}

void TF_KcPd::ExportPage()
{
    DataGrid* g = CurrentGrid();
    // With no rows the command ends without a message and no file dialog opens.
    if (g->RowCount() == 0) return;
    ExportGridWithDialog(g, this);
}

// Page 1 can be left only with lines on the sheet; on the last page the method does nothing.
void TF_KcPd::NextPage()
{
    if (Wizard->currentIndex() == 0) {
        // The search is dropped before the check, so it is gone even when the step is refused, and
        // coming back to page 1 starts without a filter.
        AdvEdit1->clear();
        if (m_lines.Count() == 0) {
            MsgBox::Info(QStringLiteral("没有盘点商品，不能下一步操作！"), kInfo, this);
            return;
        }
        Wizard->setCurrentIndex(1);
    } else if (Wizard->currentIndex() == 1) {
        Wizard->setCurrentIndex(2);
    }
}

void TF_KcPd::PriorPage()
{
    if (Wizard->currentIndex() > 0) Wizard->setCurrentIndex(Wizard->currentIndex() - 1);
}

// Writes the typed quantity to the current line of grid 1. The search box gets the focus first, so
// it is ready for the next item on every way out except an unreadable quantity, which sends the
// user back to the quantity box.
void TF_KcPd::QuickCount()
{
    AdvEdit1->selectAll();
    AdvEdit1->setFocus();
    if (m_lines.Count() == 0) return;
    const int viewRow = DBGridEh1->CurrentSourceRow();
    if (viewRow < 0) return;
    // The model row is kept rather than the view row, because clearing the search below can move
    // the line to another place in the view.
    const int row = m_all->mapToSource(m_all->index(viewRow, 0)).row();
    if (row < 0) return;
    const std::optional<Currency> counted = CountTyped(AdvEdit2->text());
    if (!counted) {
        MsgBox::Info(TypedNumber::InvalidMessage(), kInfo, this);
        AdvEdit2->setFocus();
        AdvEdit2->selectAll();
        return;
    }
    QString refusal;
    try {
        // SetCount answers with the reason for a refusal, or an empty text when the count was
        // taken. A database error is turned into such a text, so both end in the same message and
        // the search stays.
        refusal = m_lines.SetCount(row, *counted);
    } catch (const EDatabaseError& e) {
        refusal = e.Message();
    }
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, kInfo, this);
        return;
    }
    // The search must go first: only then is the line's final place in the view known. A line
    // alone at view row 0 under a search may be at row 12 once all lines show, and the cursor is
    // set there.
    AdvEdit1->clear();
    DBGridEh1->SetCurrentSourceRow(m_all->mapFromSource(m_lines.index(row, 0)).row());
}

// Moves the grid's current line while the focus stays in the search box.
void TF_KcPd::MoveInSearch(int step)
{
    // To the line shown above or below, in the order the grid shows (sorted by a title or not).
    const int rows = DBGridEh1->RowCount();
    if (rows == 0) return;
    QTableView* view = DBGridEh1->View();
    const QModelIndex at = view->currentIndex();
    // The clamp stops at both ends: with 5 rows, Down on row 4 gives 5 and is held at 4, Up on row
    // 0 stays at 0. Without a current row either key starts at row 0.
    const int row = at.isValid() ? std::clamp(at.row() + step, 0, rows - 1) : 0;
    const QModelIndex to = view->model()->index(row, at.isValid() ? at.column() : 0);
    // A grid that selects whole rows needs the Rows flag, or only a single cell would be marked.
    view->selectionModel()->setCurrentIndex(to, DBGridEh1->RowSelect()
                                                    ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                    : QItemSelectionModel::ClearAndSelect);
    view->scrollTo(to);
}

// Makes counting possible from the keyboard alone: arrows pick a line, Enter goes to the quantity,
// Enter again books it through QuickCount and returns to the search. Returning true keeps the key
// from the edit box and from further handling.
bool TF_KcPd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == AdvEdit1) {
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                MoveInSearch(k->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                const int viewRow = DBGridEh1->CurrentSourceRow();
                if (viewRow >= 0) {
                    const int row = m_all->mapToSource(m_all->index(viewRow, 0)).row();
                    // The stock quantity is offered as the count. If the shelf agrees with a stock
                    // of 12, a second Enter books 12; otherwise the selected text is typed over.
                    // Without a current line the old quantity stays in the box.
                    if (row >= 0) AdvEdit2->setText(CountText(m_lines.Line(row).kcsl));
                }
                AdvEdit2->setFocus();
                AdvEdit2->selectAll();
                return true;
            }
        } else if (watched == AdvEdit2 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            QuickCount();
            return true;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

// Checks the right, then the sheet, then asks; nothing is posted before all three are passed. The
// mode is read from the radio button once and used for the whole posting.
void TF_KcPd::PostSheet()
{
    if (!CheckRight(Right::Kc_StocktakeCorrect, this)) return;
    if (RefuseWithoutSheet(QStringLiteral("请选择要盘点的商品信息！"), true)) return;
    if (!MsgBox::YesNo(StocktakePosting::Question(), QStringLiteral("系统提示"), this)) return;
    m_header.handler = AdvComboBox1->currentText();
    const StocktakeMode mode = RadioButton2->isChecked() ? StocktakeMode::UncountedAsZero : StocktakeMode::CountedOnly;
    docs::PostingOutcome o;
    {
        // The inner block ends the wait cursor before a message is shown.
        WaitCursor wait;
        StocktakePosting posting(m_header, m_lines.Lines(), mode);
        o = posting.Post();
        // Lines are taken back from the posting only in this mode and for the outcome Failed;
        // after any other refusal m_lines stays as the user left it.
        if (!o.Ok() && mode == StocktakeMode::UncountedAsZero && o.kind == docs::PostingOutcome::Failed) {
            // The uncounted lines keep the count 0 given to them.
            m_lines.SetLines(posting.CountLines());
        }
    }
    // The sheet is kept after a failure, so the user can correct it and post again.
    if (!o.Ok()) {
        MsgBox::Error(o.message, o.Title(), this);
        return;
    }
    MsgBox::Info(QStringLiteral("修正库存完成！"), kInfo, this);
    ClearSheet();
}

// The same key means different things on the two tabs: F2 opens the menu for a new sheet on the
// first and exports on the second. Keys not listed, Esc among them, go on to TDockForm. The
// tooltips and the status text of the history name these keys and must be kept in step.
bool TF_KcPd::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    if (PageControl1->currentIndex() == 0) {
        switch (event->key()) {
        case Qt::Key_F2: NewMenu->exec(NewButton->mapToGlobal(QPoint(0, NewButton->height()))); return true;
        case Qt::Key_F3: OpenSheet(); return true;
        case Qt::Key_F4: ImportCounts(); return true;
        case Qt::Key_F5: return true; // "添加商品" adds nothing
        case Qt::Key_F6: SaveSheet(); return true;
        case Qt::Key_F7: PostSheet(); return true;
        case Qt::Key_F8: VoidSheet(); return true;
        case Qt::Key_F9: PrintPage(); return true;
        default: break;
        }
    } else {
        switch (event->key()) {
        case Qt::Key_F2: History->ExportClick(); return true;
        case Qt::Key_F3: History->PrintClick(); return true;
        default: break;
        }
    }
    return TDockForm::FormKeyDown(sender, event);
}
