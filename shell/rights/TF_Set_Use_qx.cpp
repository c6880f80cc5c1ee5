/*
 * Edits the rights of one operator as two trees of ticks, one for the back office and one for the
 * front office, plus a default handler and a discount limit for the front. LoadOperator must
 * succeed before the dialog is shown, since it supplies the code to save under and decides which
 * pages are visible. Rights travel as one string per group: OperatorGrant turns the strings into
 * ticks on loading and the ticks back into strings on saving. Copying from another operator
 * replaces only the ticks on screen, and they reach the database with the save button.
 */
#include "shell/rights/TF_Set_Use_qx.h"

#include "appkit/TypedField.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/widgets/CheckTree.h"
#include "shell/rights/OperatorGrant.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// First entry of the handler box, at index 0. It stands for no handler and is stored as an empty
// text, so this caption itself never reaches the database.
const QString kNoHandler = QStringLiteral("无");
}

// Builds both trees from the rights catalogue and reads the employees, so it can throw
// EDatabaseError. No ticks are set yet; they come with LoadOperator.
TF_Set_Use_qx::TF_Set_Use_qx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Use_qx"));
    setWindowTitle(QStringLiteral("操作员授权"));

    CheckTree1 = new CheckTree(this);
    CheckTree1->setObjectName(QStringLiteral("CheckTree1"));
    CheckTree2 = new CheckTree(this);
    CheckTree2->setObjectName(QStringLiteral("CheckTree2"));
    for (const RightGroupDef& g : RightGroups()) {
        // Each group goes into exactly one tree, but m_groups holds the nodes of both under the
        // group's number, so later code need not know which tree a group is in.
        CheckTree* tree = g.frontOffice ? CheckTree2 : CheckTree1;
        QTreeWidgetItem* node = tree->AddGroup(g.caption, static_cast<int>(g.group));
        for (const RightDef& r : RightsOf(g.group))
            tree->AddItem(node, r.caption, r.id.position);
        m_groups[static_cast<int>(g.group)] = node;
    }
    // The front office tree opens with this group unfolded. The node exists only after the loop
    // above.
    m_groups[static_cast<int>(RightGroup::POS)]->setExpanded(true);

    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // Has to be added before the employees, because loading and saving both take index 0 to mean
    // no handler.
    AdvComboBox1->addItem(kNoHandler);
    AdvComboBox1->addItems(OperatorGrant::ActiveEmployees());
    AdvComboBox1->setCurrentIndex(0);

    AdvEdit4 = new QLineEdit(QStringLiteral("0.00"), this);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    // Allows up to 13 digits and up to two decimals while typing: 12.5 is accepted, a third
    // decimal is not. An empty text also matches, so the save has to deal with an emptied box
    // itself.
    AdvEdit4->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,13}(\\.\\d{0,2})?$")), AdvEdit4));

    auto* back = new QWidget;
    auto* backLayout = new QVBoxLayout(back);
    backLayout->addWidget(CheckTree1);

    auto* front = new QWidget;
    auto* frontLayout = new QVBoxLayout(front);
    frontLayout->addWidget(CheckTree2, 1);
    auto* defaults = new QFormLayout;
    defaults->addRow(QStringLiteral("前台默认经办人："), AdvComboBox1);
    defaults->addRow(QStringLiteral("前台最高优惠："), AdvEdit4);
    frontLayout->addLayout(defaults);
    auto* note = new QLabel(QStringLiteral("该操作员登录后默认显示的经办人；前台结账时最高\n可优惠的金额。"), front);
    note->setObjectName(QStringLiteral("Label1"));
    frontLayout->addWidget(note);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(back, QStringLiteral("后台操作权限"));
    PageControl1->addTab(front, QStringLiteral("前台操作权限"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ToolButton1 = new QToolButton(this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(QStringLiteral("复制权限"));
    ToolButton1->setToolTip(QStringLiteral("复制其它操作员的权限"));
    // A click opens the menu at once; the button has no action of its own.
    ToolButton1->setPopupMode(QToolButton::InstantPopup);
    ToolButton1->setMenu(PopupMenu1);

    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Use_qx::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Set_Use_qx::Button2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ToolButton1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(420, 520);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TF_Set_Use_qx::Button1Click);
    // Esc closes (QDialog's own reject).
}

// Gives the tree node of a group, or null for a number outside the known range, which keeps a
// wrong value from reading past the array.
QTreeWidgetItem* TF_Set_Use_qx::GroupItem(RightGroup group) const
{
    const int g = static_cast<int>(group);
    return g >= kFirstRightGroup && g <= kLastRightGroup ? m_groups[g] : nullptr;
}

// Positions count from 1 and tree children from 0, so position 3 is child 2. This relies on the
// constructor adding the rights of a group in position order. An unknown group or position gives
// null.
QTreeWidgetItem* TF_Set_Use_qx::RightItem(RightId right) const
{
    QTreeWidgetItem* group = GroupItem(right.group);
    if (!group || right.position < 1 || right.position > group->childCount()) return nullptr;
    return group->child(right.position - 1);
}

// Asks whether the page is offered, not whether it is the one in front, so the answer stays the
// same while the user works on the back office page.
bool TF_Set_Use_qx::FrontOfficeShown() const
{
    return PageControl1->isTabVisible(1);
}

// Fills the dialog from the stored row. When the operator no longer exists it returns false with
// nothing changed, and the caller does not show the dialog.
bool TF_Set_Use_qx::LoadOperator(const QString& id)
{
    const std::optional<OperatorGrantRow> row = OperatorGrant::Load(id);
    if (!row) return false;
    m_id = row->id;
    // A page is offered only for the access the operator has. The hidden tree is still filled and
    // still read on saving, so its rights are carried along and not cleared.
    PageControl1->setTabVisible(0, row->backOffice);
    PageControl1->setTabVisible(1, row->frontOffice);
    setWindowTitle(QStringLiteral("[") + row->name + QStringLiteral("]的权限"));
    LoadStrings(row->strings);

    const int handler = row->mryg.isEmpty() ? -1 : AdvComboBox1->findText(row->mryg);
    // Both an empty handler and a name missing from the active employees give -1 and end on index
    // 0, the entry for no handler.
    AdvComboBox1->setCurrentIndex(handler > 0 ? handler : 0);
    AdvEdit4->setText(row->yhje.ToString(2));

    // Removes the entries of an earlier load, so loading twice does not list the operators twice.
    PopupMenu1->clear();
    for (const OperatorRef& other : OperatorGrant::OtherOperators(m_id)) {
        QAction* action = PopupMenu1->addAction(QStringLiteral("操作员：[") + other.name + QStringLiteral("]"));
        action->setObjectName(QStringLiteral("CopyFrom_") + other.id);
        // The lambda runs long after this loop has ended, so it captures its own copy of the code
        // and not a reference to the loop's element.
        const QString otherId = other.id;
        connect(action, &QAction::triggered, this, [this, otherId] { CopyFrom(otherId); });
    }
    return true;
}

// The array has one more slot than the last group number, so a group's number is its index without
// any shift. Ticks already set are replaced group by group.
void TF_Set_Use_qx::LoadStrings(const std::array<QString, kLastRightGroup + 1>& strings)
{
    for (const RightGroupDef& g : RightGroups()) {
        const int index = static_cast<int>(g.group);
        CheckTree::SetItemStates(m_groups[index], OperatorGrant::TicksFromString(g.group, strings[index]));
    }
}

void TF_Set_Use_qx::CopyFrom(const QString& id)
{
    try {
        // Read at the moment of the click, so the copy shows what is stored now. Only the ticks
        // are taken over; the handler, the limit and the code to save under remain those of the
        // operator being edited. If the other operator is gone, the ticks stay as they are.
        const std::optional<OperatorGrantRow> row = OperatorGrant::Load(id);
        if (!row) return;
        // The strings the row holds, the administrator's too.
        LoadStrings(row->strings);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

// The reverse of LoadStrings: builds each group's string from the ticks on screen, under the same
// index, for both trees.
std::array<QString, kLastRightGroup + 1> TF_Set_Use_qx::Strings() const
{
    std::array<QString, kLastRightGroup + 1> out;
    for (const RightGroupDef& g : RightGroups()) {
        const int index = static_cast<int>(g.group);
        out[index] = OperatorGrant::StringFromTicks(CheckTree::ItemStates(m_groups[index]));
    }
    return out;
}

void TF_Set_Use_qx::Button1Click()
{
    GrantInput input;
    input.id = m_id;
    input.strings = Strings();
    input.frontOffice = FrontOfficeShown();
    // Handler and limit are read only when their page is offered. Otherwise they keep the defaults
    // of GrantInput, and the flag tells Save which case it has.
    if (input.frontOffice) {
        input.mryg = AdvComboBox1->currentIndex() > 0 ? AdvComboBox1->currentText() : QStringLiteral("");
        // An emptied box is no figure: refused on the box, nothing is saved.
        const std::optional<Currency> yhje = TypedField::Read(AdvEdit4);
        // Leaves before the wait cursor is set, so there is nothing to restore on this path.
        if (!yhje) return;
        input.yhje = *yhje;
    }
    // Set once and restored once, on success before closing and on failure before the message.
    // After a failure the dialog stays open with its ticks, so the save can be tried again.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        OperatorGrant::Save(input);
        QApplication::restoreOverrideCursor();
        accept();
    } catch (const EDatabaseError& e) {
        QApplication::restoreOverrideCursor();
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
    }
}

// Drops changed and copied ticks, since nothing is written before a save.
void TF_Set_Use_qx::Button2Click()
{
    reject();
}
