/*
 * Lists the item names of one money kind in a grid and adds, changes or deletes them through a
 * small modal editor. Query holds the rows, m_model shows them in the grid and moves the query's
 * record along with the selection, so ModifyClick and DeleteClick simply read the current record.
 * Saving and deleting go through functions that answer with a refusal text, empty when the work
 * was done, while database failures arrive as EDatabaseError. After an accepted edit or a delete
 * attempt, Reload reads the list again.
 */
#include "finance/TF_Set_Fy_Sr.h"

#include "finance/MoneyWidgets.h"

#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finance;

// The model has to exist before the closing Reload, which fills the grid through it. Captions, the
// column title and the modify right all come from the kind's text record, so the same window
// serves each kind.
TF_Set_Fy_Sr::TF_Set_Fy_Sr(QWidget* parent, MoneyKind kind) : QDialog(parent), m_kind(kind)
{
    const MoneyKindTexts& t = KindTexts(kind);
    setObjectName(QStringLiteral("F_Set_Fy_Sr"));
    setWindowTitle(t.namesCaption);
    auto* main = new QVBoxLayout(this);
    const QList<ButtonDef> tools = {
        {"ToolButton1", u"添加", Qt::Key_F2, [this] { AddClick(); }},
        {"ToolButton2", u"修改", Qt::Key_F3, [this] { ModifyClick(); }, t.modifyRight},
        {"ToolButton3", u"删除", Qt::Key_F4, [this] { DeleteClick(); }},
        {"ToolButton4", u"退出", Qt::Key_Escape, [this] { reject(); }},
    };
    Toolbar = BuildButtonRow(this, tools);
    main->addLayout(Toolbar.layout);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("mc"), t.itemColumn, 160).FooterCount(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 200);
    DBGridEh1->SetReadOnly(true);
    m_model = new TDataSetModel(&Query, this);
    DBGridEh1->SetDataModel(m_model);
    // Keeps the query on the row selected in the grid; without it the handlers would read a record
    // other than the one the user sees highlighted.
    m_model->FollowSelection(DBGridEh1->View()->selectionModel());
    main->addWidget(DBGridEh1, 1);
    auto* status = new QLabel(QStringLiteral("  F2-添加 F3-修改 F4-删除 Esc-退出"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    main->addWidget(status);
    // Activating a row calls ModifyClick directly and so goes round the button that carries the
    // modify right. ModifyClick makes no check of its own, hence the one here.
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this] {
        if (CheckRight(KindTexts(m_kind).modifyRight, this)) ModifyClick();
    });
    resize(420, 360);
    Reload();
}

void TF_Set_Fy_Sr::Reload()
{
    Query.Close();
    Query.SQL.Clear();
    Query.SQL.Add(QStringLiteral("select id, mc, zt, bz from fy_sr where zt = :zt order by id"));
    Query.Param(QStringLiteral("zt"), int(m_kind));
    Query.Open();
    m_model->Reload();
}

// Shared by adding and modifying: id 0 makes the editor save a new item, another id changes that
// item. Returns true after a save, and the list is read again just in that case.
bool TF_Set_Fy_Sr::runEditor(int id, const QString& name, const QString& remark)
{
    TF_Fy_Sr editor(this, m_kind);
    editor.Tag = id;
    editor.Edit1->setText(name);
    editor.Edit2->setText(remark);
    if (editor.exec() != QDialog::Accepted) return false;
    Reload();
    return true;
}

void TF_Set_Fy_Sr::AddClick()
{
    runEditor(0, QString(), QString());
}

void TF_Set_Fy_Sr::ModifyClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    runEditor(Query.FieldByName("id").AsInteger(), Query.FieldByName("mc").AsString(), Query.FieldByName("bz").AsString());
}

void TF_Set_Fy_Sr::DeleteClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    const int id = Query.FieldByName("id").AsInteger();
    try {
        // Checked before the question, so the user is not asked to confirm a deletion that would
        // be refused anyway. DeleteItemName can still refuse afterwards with a text of its own.
        const QString inUse = ItemNameInUse(m_kind, id);
        if (!inUse.isEmpty()) {
            MsgBox::Info(inUse, QStringLiteral("系统信息"), this);
            return;
        }
        if (!MsgBox::YesNo(QStringLiteral("是否要删除该信息吗?"), QStringLiteral("系统提示"), this)) return;
        const QString refused = DeleteItemName(m_kind, id);
        if (!refused.isEmpty()) MsgBox::Info(refused, QStringLiteral("系统信息"), this);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    Reload();
}

TF_Fy_Sr::TF_Fy_Sr(QWidget* parent, MoneyKind kind) : QDialog(parent), m_kind(kind)
{
    const QString word = KindTexts(kind).word;
    setObjectName(QStringLiteral("F_Fy_Sr"));
    setWindowTitle(word + QStringLiteral("设置"));
    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    form->addRow(word + QStringLiteral("名称："), Edit1);
    form->addRow(QStringLiteral("备    注："), Edit2);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button2}) {
        // An auto-default button would react to Enter in the edits, where EnterChain is meant to
        // lead from name to remark to the save button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    new EnterChain(this, {Edit1, Edit2, Button1});
    connect(Button1, &QPushButton::clicked, this, &TF_Fy_Sr::SaveClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// A refusal or a database error leaves the dialog open with the typed text. It is accepted after a
// successful save alone, which is what tells runEditor to reload.
void TF_Fy_Sr::SaveClick()
{
    try {
        const QString refused = SaveItemName(m_kind, ItemName{Tag, Edit1->text(), Edit2->text()});
        if (!refused.isEmpty()) {
            MsgBox::Info(refused, QStringLiteral("系统信息"), this);
            Edit1->setFocus();
            return;
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    accept();
}
