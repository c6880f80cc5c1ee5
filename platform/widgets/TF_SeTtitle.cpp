/*
 * Shows a dialog in which the operator ticks the grid columns to display, and writes the ticks
 * back to the grid. LoadColumns fills the list and records in m_columns which grid column each row
 * stands for; ApplyTo walks both side by side. SeTtitle runs the whole sequence and changes the
 * grid only when the dialog was accepted, so closing it any other way leaves the columns as they
 * were.
 */
#include "platform/widgets/TF_SeTtitle.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TF_SeTtitle::TF_SeTtitle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SeTtitle"));
    setWindowTitle(QStringLiteral("设置显示列"));

    GroupBox1 = new QGroupBox(QStringLiteral("设置下列要显示的列"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CheckListBox1 = new QListWidget(GroupBox1);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(CheckListBox1);

    Label1 = new QLabel(QStringLiteral("把要显示的列选\n中，系统每次进\n入的时候会自动\n隐藏掉未选中的\n列。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // QDialog makes its push buttons auto-default; with that switched off, Enter in the list
    // neither saves nor closes.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto* side = new QVBoxLayout;
    side->addWidget(Label1);
    side->addStretch(1);
    side->addWidget(Button1);
    side->addWidget(Button2);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(side);
    resize(330, 360);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_SeTtitle::LoadColumns(const DataGrid* grid)
{
    // The list and m_columns are emptied together, as a row is matched to its column by position
    // alone.
    CheckListBox1->clear();
    m_columns.clear();
    if (!grid) return;
    for (int col : grid->ColumnOrder()) {
        auto* item = new QListWidgetItem(grid->Column(col).caption, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(grid->IsColumnVisible(col) ? Qt::Checked : Qt::Unchecked);
        m_columns << col;
    }
    if (CheckListBox1->count() > 0) CheckListBox1->setCurrentRow(0);
    // Every title whole (a band over a warehouse's name: "城东新区第一社区卫生服务中心店|数量"), beside
    // the upright scroll bar a long list brings, as far as half the screen's width.
    const int frame = 2 * CheckListBox1->frameWidth();
    const int bar = CheckListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, CheckListBox1);
    // With 1920 pixels of usable width the cap is 960; a widest title of 700 plus frame and bar
    // stays below it and shows whole.
    const int cap = CheckListBox1->screen()->availableGeometry().width() / 2;
    CheckListBox1->setMinimumWidth(std::min(cap, CheckListBox1->sizeHintForColumn(0) + frame + bar));
}

void TF_SeTtitle::ApplyTo(DataGrid* grid) const
{
    if (!grid) return;
    for (int i = 0; i < CheckListBox1->count() && i < m_columns.size(); ++i)
        grid->SetColumnVisible(m_columns[i], CheckListBox1->item(i)->checkState() == Qt::Checked);
}

bool SeTtitle(DataGrid* grid, const std::function<bool()>& rightCheck)
{
    if (!grid) return false;
    // An empty function counts as no test, so the check is skipped.
    if (rightCheck && !rightCheck()) return false;
    // The wait cursor covers only the building and filling of the dialog. It is an override for
    // the whole application and must be gone before exec(), or the operator would work the list
    // under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TF_SeTtitle dialog(grid->window());
    dialog.LoadColumns(grid);
    QApplication::restoreOverrideCursor();
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.ApplyTo(grid);
    return true;
}
