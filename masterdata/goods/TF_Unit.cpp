/*
 * Lets the operator add, rename and delete entries of three pick lists and carries the changes
 * over to the combo boxes of the open goods editor. One page number, 0 to 2, picks the row of
 * kPages, the grid and the editor's boxes. Button1Click and Button2Click only open the input panel
 * and set the mode; Button5Click reads m_adding and m_old to choose between adding and renaming
 * through Goods::PickList, then adjusts the boxes and reloads the grid. The constructor leaves the
 * grids empty, so Reopen() has to run before they show values.
 */
#include "masterdata/goods/TF_Unit.h"

#include "core/db/TMyADOQuery.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/goods/TF_PartBasic.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

struct PageDef {
    Goods::PickList::List list;
    const char* tab;
    const char* label;
    const char* word;
};
// The order is fixed by use: the tabs are added in it and EditorLists() tests for the same page
// numbers, so moving a row here alone would feed the wrong combo boxes.
const PageDef kPages[3] = {
    {Goods::PickList::List::Unit, "单位信息", "单位信息：", "单位"},
    {Goods::PickList::List::PackSize, "规格信息", "规格信息：", "规格"},
    {Goods::PickList::List::DosageForm, "剂型信息", "剂型信息：", "剂型"},
};

Goods::PickList::List ListOf(int page)
{
    return kPages[page].list;
}

// Takes `gone` out of the list and puts `added` in (each when given), leaving the text the
// goods shows as it was: the goods keeps its value until the operator chooses another.
void ChangeEntries(QComboBox* c, const QString& gone, const QString& added)
{
    // Read before the removal, since taking out the current entry changes what the box shows.
    // Renaming 盒 to 箱 in an editable box showing 盒 removes 盒, appends 箱 and then writes 盒 back as
    // free text.
    const QString shown = c->currentText();
    if (!gone.isEmpty()) {
        const int i = c->findText(gone);
        if (i >= 0) c->removeItem(i);
    }
    if (!added.isEmpty() && c->findText(added) < 0) c->addItem(added);
    c->setCurrentText(shown);
}

} // namespace

TF_Unit::TF_Unit(TF_PartBasic* editor) : QDialog(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("F_Unit"));
    setWindowTitle(QStringLiteral("编辑信息"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int i = 0; i < 3; ++i) {
        auto* grid = new QTableWidget(0, 1, PageControl1);
        grid->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        grid->setHorizontalHeaderLabels({QString::fromUtf8(kPages[i].word)});
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->verticalHeader()->hide();
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Qt drops the row and column arguments; the double-clicked cell is the current one by
        // then, so Current() gives its text.
        connect(grid, &QTableWidget::cellDoubleClicked, this, &TF_Unit::Button2Click);
        Grid[i] = grid;
        PageControl1->addTab(grid, QString::fromUtf8(kPages[i].tab));
    }

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("添加"));
    Button2 = button("Button2", QStringLiteral("修改"));
    Button3 = button("Button3", QStringLiteral("删除"));
    Button4 = button("Button4", QStringLiteral("退出"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    Button5 = new QPushButton(QStringLiteral("保存"), Panel1);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button6 = new QPushButton(QStringLiteral("取消"), Panel1);
    Button6->setObjectName(QStringLiteral("Button6"));
    {
        auto* h = new QHBoxLayout(Panel1);
        h->addWidget(Label1);
        h->addWidget(Edit1, 1);
        h->addWidget(Button5);
        h->addWidget(Button6);
    }
    Panel1->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    auto* col = new QVBoxLayout(this);
    col->addWidget(PageControl1, 1);
    col->addWidget(Panel1);
    col->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_Unit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Unit::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TF_Unit::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button5, &QPushButton::clicked, this, &TF_Unit::Button5Click);
    // m_adding and m_old may stay as they are: the panel is shown again only by Button1Click or
    // Button2Click, which set what the next save needs.
    connect(Button6, &QPushButton::clicked, Panel1, &QWidget::hide);
}

int TF_Unit::Page() const
{
    return std::clamp(PageControl1->currentIndex(), 0, 2);
}

QString TF_Unit::Current() const
{
    const QTableWidget* g = Grid[Page()];
    // currentRow() is -1 when no cell is current, which is taken as the first row; an empty grid
    // has no item there and gives an empty string.
    const QTableWidgetItem* item = g->item(std::max(0, g->currentRow()), 0);
    return item ? item->text() : QString();
}

// The order matters for units: Button5Click puts a newly added value into the first box only, so
// the auxiliary unit keeps its text.
QList<QComboBox*> TF_Unit::EditorLists(int page) const
{
    if (page == 0) return {m_editor->ComboBox_P_Unit, m_editor->ComboBox_P_A_Unit};
    return {page == 1 ? m_editor->ComboBox_P_Type : m_editor->ComboBox_P_Brand};
}

void TF_Unit::ReopenPage(int page)
{
    const QStringList values = Goods::PickList::Values(ListOf(page));
    QTableWidget* g = Grid[page];
    g->setRowCount(0);
    for (const QString& v : values) {
        const int r = g->rowCount();
        g->insertRow(r);
        g->setItem(r, 0, new QTableWidgetItem(v));
    }
    // The rebuild has dropped the selection, so the first row becomes current; a caller that wants
    // another row selects it after this call.
    if (g->rowCount() > 0) g->setCurrentCell(0, 0);
}

void TF_Unit::Reopen()
{
    for (int i = 0; i < 3; ++i)
        ReopenPage(i);
}

void TF_Unit::Button1Click()
{
    m_adding = true;
    Edit1->clear();
    Label1->setText(QString::fromUtf8(kPages[Page()].label));
    Panel1->show();
    Edit1->setFocus();
}

void TF_Unit::Button2Click()
{
    if (Grid[Page()]->rowCount() == 0) return;
    m_adding = false;
    // Kept apart from Edit1, whose text the operator goes on to change: Rename() takes the old
    // value beside the new one.
    m_old = Current();
    Edit1->setText(m_old);
    Label1->setText(QString::fromUtf8(kPages[Page()].label));
    Panel1->show();
    Edit1->setFocus();
}

void TF_Unit::Button5Click()
{
    // Blanks around the value are dropped, so " 盒 " is saved as 盒, and input of blanks alone gets
    // the message while the panel stays open.
    const QString value = Edit1->text().trimmed();
    if (value.isEmpty()) {
        MsgBox::Info(QStringLiteral("请输入要保存的内容！"), QStringLiteral("系统信息"), this);
        return;
    }
    const int page = Page();
    const QList<QComboBox*> lists = EditorLists(page);
    try {
        if (m_adding)
            Goods::PickList::Add(ListOf(page), value);
        else
            Goods::PickList::Rename(ListOf(page), m_old, value);
    } catch (const EDatabaseError&) {
        // A value that is there already (or a rename onto one) changes nothing.
    }
    for (QComboBox* c : lists)
        ChangeEntries(c, m_adding ? QString() : m_old, value);
    // Comes after ChangeEntries(), which has put the value into the list and restored the old
    // text; a rename leaves the text alone.
    if (m_adding) lists.first()->setCurrentText(value);
    ReopenPage(page);
    if (m_adding) {
        QTableWidget* g = Grid[page];
        const auto found = g->findItems(value, Qt::MatchExactly);
        if (!found.isEmpty()) g->setCurrentItem(found.first());
    }
    Panel1->hide();
}

void TF_Unit::Button3Click()
{
    const int page = Page();
    if (Grid[page]->rowCount() == 0) return;
    const QString value = Current();
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该") + QString::fromUtf8(kPages[page].word) + QStringLiteral("信息?"),
                       QStringLiteral("系统提示"), this))
        return;
    // The stored list is changed first: when that fails, the return leaves the combo boxes and the
    // grid as they were.
    try {
        Goods::PickList::Remove(ListOf(page), value);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    for (QComboBox* c : EditorLists(page))
        ChangeEntries(c, value, QString());
    ReopenPage(page);
}

bool TF_Unit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button5Click();
            // The key ends here; passed on, it could also reach the dialog and press its default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
