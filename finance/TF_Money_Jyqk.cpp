/*
 * Shows the profit overview as a tree with a cumulative and a monthly amount per line, exports it
 * to a text file and opens a detail list for one line. The tree, the amounts and the detail are
 * tied together by a line's index in OverviewLines, which each tree item carries as user data. The
 * cumulative amounts are loaded once at construction, while a query replaces the monthly ones and
 * redraws the tree. The detail window takes the month and the index, and can preview the document
 * behind a row.
 */
#include "finance/TF_Money_Jyqk.h"
#include "platform/Reasons.h"

#include "appkit/PrintDispatch.h"
#include "appkit/auth/CheckRight.h"
#include "core/Kinds.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridPrinter.h"

#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace finance;

// Builds the widgets first, then loads the amounts, because the closing QueryClick reads the date
// edit and fills the tree.
TF_Money_Jyqk::TF_Money_Jyqk(QWidget* parent) : QDialog(parent), m_lines(OverviewLines())
{
    setObjectName(QStringLiteral("F_Money_Jyqk"));
    setWindowTitle(QStringLiteral("经营情况表(利润表)"));
    const QList<ButtonDef> tools = {
        {"SpeedButton1", u"导出", QKeySequence(), [this] { ExportClick(); }},
        {"SpeedButton2", u"查看明细", QKeySequence(), [this] { DetailClick(); }},
        {"SpeedButton3", u"退出", Qt::Key_Escape, [this] { reject(); }},
    };
    ButtonRow row = BuildButtonRow(this, tools);
    auto* criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(QStringLiteral("查询月份："), this));
    DateTimePicker1 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM"));
    DateTimePicker1->setCalendarPopup(true);
    criteria->addWidget(DateTimePicker1);
    Button1 = new QPushButton(QStringLiteral("查询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, Enter in the dialog could press the query button, as a push button in a dialog
    // is an auto-default button.
    Button1->setAutoDefault(false);
    criteria->addWidget(Button1);
    criteria->addStretch();
    TreeList1 = new QTreeWidget(this);
    TreeList1->setObjectName(QStringLiteral("TreeList1"));
    TreeList1->setHeaderLabels({QStringLiteral("科目名称"), QStringLiteral("累计发生金额"), QStringLiteral("当月发生金额")});
    TreeList1->header()->resizeSection(0, 200);
    auto* main = new QVBoxLayout(this);
    main->addLayout(row.layout);
    main->addLayout(criteria);
    main->addWidget(TreeList1, 1);
    resize(560, 480);

    connect(Button1, &QPushButton::clicked, this, &TF_Money_Jyqk::QueryClick);
    connect(TreeList1, &QTreeWidget::itemDoubleClicked, this, [this] { DetailClick(); });

    // Called without a month, it gives the cumulative amounts, in the same order as m_lines. They
    // must be in place before QueryClick, which draws both columns.
    const std::vector<Currency> all = OverviewAmounts();
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i].total = all[i];
    QueryClick();
}

// This text is the month key for both the amounts and the detail, so its format must match what
// those queries expect. The day kept in the date edit plays no part.
QString TF_Money_Jyqk::Month() const
{
    return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM"));
}

// Replaces only the monthly figures; the cumulative ones stay as loaded when the window was
// opened. The result must have an entry for each line, since it is read by the same index.
void TF_Money_Jyqk::QueryClick()
{
    const std::vector<Currency> month = OverviewAmounts(Month());
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i].month = month[i];
    showLines();
}

// Rebuilds the tree from the flat list, in which a line's children follow it directly. A line may
// be at most one level deeper than the one before it, and the first must be at level 0; otherwise
// parents.last() would be the wrong item or missing.
void TF_Money_Jyqk::showLines()
{
    // The selection is remembered as a line index before clear() deletes the items; -1 matches no
    // line.
    const int current = TreeList1->currentItem() ? TreeList1->currentItem()->data(0, Qt::UserRole).toInt() : -1;
    TreeList1->clear();
    QList<QTreeWidgetItem*> parents;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const OverviewLine& l = m_lines[i];
        const QStringList texts{l.name, OverviewMoney(l.total), OverviewMoney(l.month)};
        // Keeps just the ancestors of this line. For levels 0, 1, 2, 1 the list holds three items
        // before the last line; cutting it to one leaves the level 0 item as parent.
        parents = parents.mid(0, l.level);
        auto* item = l.level == 0 ? new QTreeWidgetItem(TreeList1, texts) : new QTreeWidgetItem(parents.last(), texts);
        // The index stored here is what DetailClick passes on and what finds the selection again
        // after a redraw.
        item->setData(0, Qt::UserRole, int(i));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        parents.append(item);
        if (int(i) == current) TreeList1->setCurrentItem(item);
    }
    TreeList1->expandAll();
}

// Does nothing without a selected line. The month is taken from the date edit at the moment of the
// click.
void TF_Money_Jyqk::DetailClick()
{
    QTreeWidgetItem* item = TreeList1->currentItem();
    if (!item) return;
    const int line = item->data(0, Qt::UserRole).toInt();
    auto* detail = new TF_Money_Mx(Month(), line);
    // The frame runs modally and is destroyed when the function returns, so the detail does not
    // outlive this call.
    std::unique_ptr<QDialog> frame = ListWindow::InDialog(detail, this);
    frame->exec();
}

// Writes the lines as last queried and tells the user the outcome; false means that the file could
// not be opened or written.
bool TF_Money_Jyqk::ExportTo(QString fileName)
{
    // The comparison ignores case: "a.TXT" stays as it is, while "a.csv" becomes "a.csv.txt".
    if (QFileInfo(fileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
        fileName += QStringLiteral(".txt");
    QFile f(fileName);
    // An existing file is emptied on opening. If opening fails, the write is not tried.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(OverviewExport(m_lines)) < 0) {
        MsgBox::Error(QStringLiteral("导出失败：") + Reasons::File(f, fileName), QStringLiteral("系统信息"), this);
        return false;
    }
    f.close();
    MsgBox::Info(QStringLiteral("导出完成！"), QStringLiteral("系统信息"), this);
    return true;
}

void TF_Money_Jyqk::ExportClick()
{
    QFileDialog dialog(this, QStringLiteral("导出到文本文件"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("文本文件 (*.txt)"));
    // The suggested name is the window title without a suffix; ExportTo adds ".txt".
    dialog.selectFile(windowTitle());
    // A cancelled dialog ends here, with no file touched and no message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ExportTo(dialog.selectedFiles().first());
}

// ---- The detail.

TF_Money_Mx::TF_Money_Mx(const QString& month, int line, QWidget* parent)
    : ListWindow(QStringLiteral("F_Money_Mx"), QStringLiteral("经营情况明细"), parent), m_month(month), m_line(line)
{
    // The first argument is the field name in the detail query, so PrepareOverviewDetail has to
    // supply these fields; ViewDocumentClick also reads "id".
    Grid->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 140).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 140, ColumnKind::Date).FooterCount();
    Grid->AddColumn(QStringLiteral("sm"), QStringLiteral("科目名称"), 110);
    Grid->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 80);
    Grid->AddColumn(QStringLiteral("je"), QStringLiteral("发生金额"), 100, ColumnKind::Money).FooterSum();
    Grid->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160);
    Grid->SetFrozenColumns(2);

    // The index is not checked, so the caller must pass one that is valid for OverviewLines.
    const QString lineName = OverviewLines()[size_t(line)].name;
    Options o;
    // Month and line are fixed when the window is created, so the controls for choosing a period
    // and querying again are switched off.
    o.dates = false;
    o.periodMenu = false;
    o.queryButton = false;
    o.toolbar = {
        {"SpeedButton1", u"导出", Qt::Key_F2, [this] { ExportClick(); }},
        {"SpeedButton2", u"打印", Qt::Key_F3, [this] { PrintClick(); }},
        {"SpeedButton3", u"查看单据", Qt::Key_F4, [this] { ViewDocumentClick(); }},
        {"SpeedButton4", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    // The grid's menu prints and shows documents as the toolbar does.
    o.openCaption = QStringLiteral("查看单据");
    // The line break splits the printed title: the window title first, then the month and the line
    // name below it.
    o.printTitle = windowTitle() + QLatin1Char('\n') + QStringLiteral("查询日期：") + month + QStringLiteral("   科目名称：") +
                   lineName;
    o.status = QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    Build(o);
    auto* labels = new QHBoxLayout;
    Label3 = new QLabel(month, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(lineName, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    labels->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    labels->addWidget(Label3);
    labels->addSpacing(20);
    labels->addWidget(new QLabel(QStringLiteral("科目名称："), this));
    labels->addWidget(Label4);
    labels->addStretch();
    // Puts the labels directly above the grid. This has to wait until the grid is in MainLayout:
    // before that indexOf gives -1, and the row would land at the end.
    MainLayout->insertLayout(MainLayout->indexOf(Grid), labels);
    connect(Grid, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });
    // The query runs from this constructor because m_month and m_line are set by now, and because
    // a virtual call from the base constructor would not reach this class's PrepareQuery.
    RunQuery();
}

void TF_Money_Mx::PrepareQuery(TMyADOQuery& q)
{
    PrepareOverviewDetail(m_line, m_month, q);
}

// Previews the document of the current row. An inactive or empty query ends it at once, before the
// field is read.
void TF_Money_Mx::ViewDocumentClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    const QString id = Query.FieldByName("id").AsString();
    // The first two characters of the document number tell its kind; upper-casing makes the
    // comparison independent of how the number was typed.
    const QString prefix = id.left(2).toUpper();
    static const QStringList shown{DocPrefix::PurchaseReceipt, DocPrefix::PurchaseReturn, DocPrefix::Sale,
                                   DocPrefix::SalesReturn,     DocPrefix::RepairOrder,    DocPrefix::Loss,
                                   DocPrefix::Overflow};
    // Rows whose prefix is not in the list have no preview here, and the click passes without a
    // message.
    if (id.isEmpty() || !shown.contains(prefix)) return;
    PrintDocument(prefix, id, PrintMode::Preview, this);
}

// Finds the entries by their exact captions, so they must already be in the menu. If a caption
// changes where it is created, this loop no longer matches it and the entry keeps its plain text.
void TF_Money_Mx::AddContextActions(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("导出"))
            a->setText(QStringLiteral("导    出"));
        else if (a->text() == QStringLiteral("打印"))
            a->setText(QStringLiteral("打    印"));
    }
}

// Takes the same path as F4 and activating a row in the grid, so the prefix check applies here as
// well.
void TF_Money_Mx::OpenRow()
{
    ViewDocumentClick();
}
