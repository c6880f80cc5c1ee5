/*
 * Lets the operator put together the shortcut list in memory and writes it to Often on saving. The
 * constructor fills the left list from the catalogue and the right one from the saved rows.
 * Buttons, double clicks and drops all end in the same two slots, SpeedButton1Click to add and
 * SpeedButton2Click to remove, so the limit and the selection checks hold for every way in.
 * Nothing reaches the database before Button1Click hands the right list to OftenStore.
 */
#include "shell/nav/TF_Often_Custom.h"

#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "shell/nav/NavTables.h"
#include "shell/nav/Navigator.h"
#include "shell/nav/OftenStore.h"
#include "appkit/WaitCursor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Nav {

namespace {
// Each item carries its page key and control name under these roles beside the visible caption;
// together the three make up a ShortcutOffer.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int ControlRole = Qt::UserRole + 2;
} // namespace

ShortcutList::ShortcutList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

// The source is null for a drag from another program, so the cast refuses it along with drags from
// other kinds of widget.
void ShortcutList::dragEnterEvent(QDragEnterEvent* event)
{
    if (qobject_cast<QListWidget*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Repeats the test of dragEnterEvent, because the base class would otherwise judge each position
// by its own drop rules.
void ShortcutList::dragMoveEvent(QDragMoveEvent* event)
{
    if (qobject_cast<QListWidget*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ShortcutList::dropEvent(QDropEvent* event)
{
    auto* source = qobject_cast<QListWidget*>(event->source());
    if (!source) {
        event->ignore();
        return;
    }
    // The lists change only through the dialog: the drag itself moves nothing.
    event->setDropAction(Qt::IgnoreAction);
    // The base handler is not called, so no row is inserted here, and the ignore action set above
    // keeps the source list from deleting its dragged row as it would after a move.
    event->accept();
    Q_EMIT DroppedFrom(source);
}

TF_Often_Custom::TF_Often_Custom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Often_Custom"));
    setWindowTitle(QStringLiteral("自定义快捷键"));

    ListView1 = new ShortcutList(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView2 = new ShortcutList(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));

    SpeedButton1 = new QPushButton(QStringLiteral("创建快捷键"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("删除快捷键"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a QDialog are auto-default, so Enter pressed in a list could otherwise click
    // one of them.
    for (QPushButton* b : {SpeedButton1, SpeedButton2, Button1, Button2})
        b->setAutoDefault(false);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("所有功能"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("已定义的快捷键"), this), 0, 2);
    lists->addWidget(ListView1, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(SpeedButton1);
    middle->addWidget(SpeedButton2);
    middle->addStretch();
    lists->addLayout(middle, 1, 1);
    lists->addWidget(ListView2, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* root = new QVBoxLayout(this);
    root->addLayout(lists);
    root->addLayout(buttons);
    resize(520, 420);

    for (const ShortcutOffer& o : Navigator::OfferedShortcuts())
        ListView1->addItem(MakeItem(o.caption, o.key, o.control));
    // Saved rows are listed as stored, even when the catalogue no longer offers them. A database
    // error leaves the constructor, so no dialog comes up.
    for (const OftenRow& row : OftenStore::ReadShortcuts())
        ListView2->addItem(MakeItem(row.caption, row.form, row.sender));
    if (ListView1->count() > 0) ListView1->setCurrentRow(0);

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Often_Custom::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Often_Custom::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Often_Custom::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The double click has already made its row the current one, which is the row the slot works
    // on; the same holds for a row being dragged.
    connect(ListView1, &QListWidget::itemDoubleClicked, this, &TF_Often_Custom::SpeedButton1Click);
    connect(ListView2, &QListWidget::itemDoubleClicked, this, &TF_Often_Custom::SpeedButton2Click);
    // A row dropped back on its own list fails the source test here and below, and changes
    // nothing.
    connect(ListView2, &ShortcutList::DroppedFrom, this, [this](QListWidget* source) {
        if (source == ListView1) SpeedButton1Click();
    });
    connect(ListView1, &ShortcutList::DroppedFrom, this, [this](QListWidget* source) {
        if (source == ListView2) SpeedButton2Click();
    });
}

// The item is made without a list; the addItem call of the caller passes its ownership to the
// list.
QListWidgetItem* TF_Often_Custom::MakeItem(const QString& caption, const QString& key, const QString& control)
{
    auto* item = new QListWidgetItem(caption);
    item->setData(KeyRole, key);
    item->setData(ControlRole, control);
    return item;
}

// Reads the rows from top to bottom, and that order is the one SaveShortcuts stores.
QVector<ShortcutOffer> TF_Often_Custom::Shortcuts() const
{
    QVector<ShortcutOffer> out;
    for (int i = 0; i < ListView2->count(); ++i) {
        const QListWidgetItem* item = ListView2->item(i);
        out.append({item->text(), item->data(KeyRole).toString(), item->data(ControlRole).toString()});
    }
    return out;
}

void TF_Often_Custom::SpeedButton1Click()
{
    QListWidgetItem* chosen = ListView1->currentItem();
    if (!chosen) return;
    // With 20 shortcuts one more is added, with 21 it is refused. The number in the message is
    // fixed text and must be changed together with kMaxShortcuts.
    if (ListView2->count() >= OftenStore::kMaxShortcuts) {
        MsgBox::Info(QStringLiteral("快捷键最多只能定义21个！"), QStringLiteral("系统信息"), this);
        return;
    }
    ListView2->addItem(
        MakeItem(chosen->text(), chosen->data(KeyRole).toString(), chosen->data(ControlRole).toString()));
}

void TF_Often_Custom::SpeedButton2Click()
{
    const int row = ListView2->currentRow();
    if (row < 0) return;
    // takeItem hands the item over to the caller, so it must be deleted here or it would leak.
    delete ListView2->takeItem(row);
}

void TF_Often_Custom::Button1Click()
{
    try {
        // The cursor object lives inside the try block, so it is gone before the message box of
        // the handler appears.
        WaitCursor cursor;
        OftenStore::SaveShortcuts(Shortcuts());
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        // The dialog stays open with its list untouched, so the operator can try again.
        return;
    }
    accept();
}

} // namespace Nav
