/*
 * Runs the list window of one kind of party, taking its texts, code field, editor factory and
 * delete functions from m_setup. BuildList creates the widgets and connects buttons, search line
 * and grid to the click handlers, so it has to run before anything touches them. Add and modify
 * pass through RunEditor, which re-reads the list by Requery, while delete ends in a data-change
 * notice. Requery and AfterQuery share m_locate: the first leaves the wanted code there while the
 * query runs, the second turns it into the current row.
 */
#include "masterdata/partners/PartyList.h"

#include "masterdata/partners/PartyEditor.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

PartyList::PartyList(const Setup& s, QWidget* parent)
    : ListWindow(QLatin1String(s.formName), QString::fromUtf16(s.caption), parent), m_setup(s)
{
}

void PartyList::BuildList(const QList<ButtonDef>& extraTools)
{
    Options o;
    o.dates = false;
    o.queryButton = false;
    o.toolbar = {
        {"ToolButton1", u"添加", Qt::Key_F2, [this] { AddClick(); }},
        {"ToolButton2", u"修改", Qt::Key_F3, [this] { EditClick(); }},
        {"ToolButton3", u"删除", Qt::Key_F4, [this] { DeleteClick(); }},
        {"ToolButton4", u"导出", Qt::Key_F5, [this] { ExportClick(); }},
        {"ToolButton5", u"打印", Qt::Key_F6, [this] { PrintClick(); }},
        // Esc reaches the window's key handler (TDockForm), so that an edit open in the window
        // may take it first.
        {"ToolButton6", u"退出", {}, [this] { close(); }},
    };
    o.toolbar.append(extraTools);
    o.status = QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出");
    o.printTitle = QString::fromUtf16(m_setup.printTitle);
    o.exportName = QString::fromUtf16(m_setup.printTitle);
    // The same kind that DeleteClick announces; without it here the list would still show a
    // deleted party.
    o.rereadOn = {m_setup.kind};
    o.filterRow = m_setup.filterRow;
    Build(o);
    // The toolbar entry was given no key, so the Esc hint has to be put into the tooltip by hand.
    Toolbar.Button(QStringLiteral("ToolButton6"))->setToolTip(ShortcutTip(Qt::Key_Escape));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = new QPushButton(QStringLiteral("查询"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    CheckBox1 = new QCheckBox(QString::fromUtf16(m_setup.showStopped), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Counting from 0 puts the search widgets ahead of whatever CriteriaBar already holds.
    int at = 0;
    CriteriaBar->insertWidget(at++, new QLabel(QString::fromUtf16(m_setup.searchLabel), this));
    CriteriaBar->insertWidget(at++, Edit1);
    CriteriaBar->insertWidget(at++, SpeedButton1);
    CriteriaBar->insertWidget(at++, CheckBox1);
    connect(Edit1, &QLineEdit::returnPressed, this, &PartyList::SearchClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &PartyList::SearchClick);
    // The clicked signal comes from the user only; a setChecked from code changes the box without
    // starting a search.
    connect(CheckBox1, &QCheckBox::clicked, this, &PartyList::SearchClick);
    connect(Grid, &DataGrid::rowActivated, this, &PartyList::EditClick);
}

void PartyList::SearchClick()
{
    Requery();
}

// Maps the grid's row to a raw row of the query and reads the code field there. With no current
// grid row it falls back on the query's own position: RecNo 3 gives row 2, and RecNo 0 is held at
// row 0.
QString PartyList::CurrentCode() const
{
    if (!Query.Active() || Query.IsEmpty()) return {};
    int row = Grid->CurrentSourceRow();
    if (row < 0) row = qMax(0, Query.RecNo() - 1);
    const int raw = Query.VisibleToRaw(row);
    const int column = Query.FieldIndex(QLatin1String(m_setup.codeField));
    return raw >= 0 && column >= 0 ? Query.RawValue(raw, column).toString() : QString();
}

void PartyList::Requery(const QString& locateCode)
{
    m_locate = locateCode;
    RunQuery();
    // Cleared so that a later re-read by another way does not jump back to this code.
    m_locate.clear();
}

void PartyList::AfterQuery()
{
    if (Query.IsEmpty()) return;
    // Rows count from 0 and record numbers from 1: a code found at record 5 gives row 4, and the
    // query is set to record 5 again. An unknown code leaves row 0, record 1.
    int row = 0;
    if (!m_locate.isEmpty() && Query.Locate(QLatin1String(m_setup.codeField), m_locate)) row = Query.RecNo() - 1;
    Grid->SetCurrentSourceRow(row);
    Query.SetRecNo(row + 1);
}

void PartyList::RunEditor(PartyEditor* editor)
{
    // Each save is announced, and the list re-reads on the notice (also behind an editor that
    // stays open for the next party); after the last one it goes to the party saved.
    std::unique_ptr<PartyEditor> owner(editor);
    if (editor->exec() != QDialog::Accepted) return;
    Requery(editor->Code());
}

void PartyList::AddClick()
{
    RunEditor(m_setup.newEditor(this));
}

void PartyList::EditClick()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    // Owned here while the record loads, so a failed load or an exception destroys the editor. The
    // release at the end hands it to RunEditor, which deletes it after the dialog closes.
    std::unique_ptr<PartyEditor> editor(m_setup.newEditor(this));
    try {
        if (!editor->EditRecord(code)) return;
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    RunEditor(editor.release());
}

void PartyList::DeleteClick()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    try {
        // Asked before the question, so the user does not confirm a deletion that would be refused
        // anyway.
        if (const auto refusal = m_setup.deleteRefusal(code)) {
            MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
            return;
        }
        if (!MsgBox::YesNo(QString::fromUtf16(m_setup.deleteQuestion), QStringLiteral("系统提示"), this)) return;
        // Can still refuse, because the data may have changed while the question was open.
        if (const auto refusal = m_setup.remove(code)) {
            MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
            return;
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    AnnounceDataChange(m_setup.kind, code); // the list re-reads on the notice
}

void PartyList::AddContextActions(QMenu* menu)
{
    // The list's own menu: add, modify, delete, then export and print under their menu captions
    // (the column chooser follows).
    const QString party = QString::fromUtf16(m_setup.party);
    // Drops the entries already in the menu, so additions by others have to come after this call.
    menu->clear();
    menu->addAction(QStringLiteral("添加") + party, this, [this] { AddClick(); });
    menu->addAction(QStringLiteral("修改") + party, this, [this] { EditClick(); });
    menu->addAction(QStringLiteral("删除") + party, this, [this] { DeleteClick(); });
    menu->addAction(QStringLiteral("导    出"), this, [this] { ExportClick(); });
    menu->addAction(QStringLiteral("打    印"), this, [this] { PrintClick(); });
}
