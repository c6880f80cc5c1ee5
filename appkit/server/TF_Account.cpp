/*
 * Shows the account sets in a grid and lets the operator take one, by button, key or double click;
 * these ways all end in Button1Click, which accepts just when the list has a row. The opener fills
 * the list with AddRow before exec and reads the Selected... methods afterwards. Adding and
 * deleting are left to two handlers shared by all instances, which get the dialog and can change
 * its list.
 */
#include "appkit/server/TF_Account.h"

#include "platform/MsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Empty until a handler is assigned; showEvent and the click methods test for that.
TF_Account::Handler TF_Account::AddHandler;
TF_Account::Handler TF_Account::DeleteHandler;

TF_Account::TF_Account(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Account"));
    setWindowTitle(QStringLiteral("选择账套"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("请在账套列表中用光标选择您要管理的账套，如果您没有选择，\r\n"
                                       "系统默认为选择第一套。在此窗口中，您可创建新的账套或删除\r\n"
                                       "不再需要的账套。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(Label1);
    StringGrid1 = new QTableWidget(0, 3, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("账套名称"), QStringLiteral("数据库名称"), QStringLiteral("账套说明")});
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without edit triggers a double click opens no cell editor, so it is free to accept the row.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->installEventFilter(this);
    lay->addWidget(StringGrid1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("新增"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("删除"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // Otherwise QDialog would let Enter press one of these buttons, depending on the focus.
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
    // Inserted in front of the stretch, so the row reads 新增, 删除, gap, 确定, 退出.
    row->insertWidget(0, Button3);
    row->insertWidget(1, Button4);
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    resize(520, 320);
    connect(Button1, &QPushButton::clicked, this, &TF_Account::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Account::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TF_Account::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TF_Account::Button4Click);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Button1Click(); });
}

void TF_Account::AddRow(const QString& dbName, const QString& sName, const QString& remark)
{
    const int r = StringGrid1->rowCount();
    StringGrid1->insertRow(r);
    StringGrid1->setItem(r, 0, new QTableWidgetItem(dbName));
    StringGrid1->setItem(r, 1, new QTableWidgetItem(sName));
    StringGrid1->setItem(r, 2, new QTableWidgetItem(remark));
    // The names are shown whole; the remark takes the rest of the row.
    StringGrid1->resizeColumnToContents(0);
    StringGrid1->resizeColumnToContents(1);
    // Just the first row is selected on insertion, so adding more rows does not move the
    // selection.
    if (r == 0) StringGrid1->selectRow(0);
}

int TF_Account::RowCount() const
{
    return StringGrid1->rowCount();
}

// Falls back to row 0 when the grid has no current row, as the label text promises, and gives -1
// just for an empty list.
int TF_Account::SelectedRow() const
{
    if (StringGrid1->rowCount() == 0) return -1;
    return StringGrid1->currentRow() < 0 ? 0 : StringGrid1->currentRow();
}

void TF_Account::RemoveRow(int row)
{
    if (row < 0 || row >= StringGrid1->rowCount()) return;
    StringGrid1->removeRow(row);
    // The selection stays at the same index, or moves to the new last row: removing row 2 of 3
    // leaves two rows and selects qMin(2, 1) = 1.
    if (StringGrid1->rowCount() > 0) StringGrid1->selectRow(qMin(row, StringGrid1->rowCount() - 1));
}

QString TF_Account::SelectedAccountSetName() const
{
    // For an empty list SelectedRow() is -1, item() then returns null, and the result is an empty
    // string.
    const QTableWidgetItem* it = StringGrid1->item(SelectedRow(), 0);
    return it ? it->text() : QString();
}

QString TF_Account::SelectedDBName() const
{
    const QTableWidgetItem* it = StringGrid1->item(SelectedRow(), 1);
    return it ? it->text() : QString();
}

void TF_Account::Button1Click()
{
    if (StringGrid1->rowCount() < 1) {
        MsgBox::Info(QStringLiteral("没有可供选择的账套！"), QStringLiteral("系统信息"), this);
        return;
    }
    accept();
}

void TF_Account::Button2Click()
{
    reject();
}

void TF_Account::Button3Click()
{
    // Calling an empty std::function would throw, hence the test.
    if (AddHandler) AddHandler(*this);
}

void TF_Account::Button4Click()
{
    if (DeleteHandler) DeleteHandler(*this);
}

void TF_Account::showEvent(QShowEvent* e)
{
    // Decided at each showing and not in the constructor, so a handler installed after
    // construction still counts.
    Button3->setVisible(bool(AddHandler));
    Button4->setVisible(bool(DeleteHandler));
    QDialog::showEvent(e);
}

void TF_Account::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(e); // Esc rejects
}

bool TF_Account::eventFilter(QObject* watched, QEvent* event)
{
    // The grid has the focus while a row is chosen and sees Enter first, so it is caught here;
    // returning true keeps the grid from handling it too.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
