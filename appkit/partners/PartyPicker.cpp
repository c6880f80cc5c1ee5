/*
 * Runs a modal search-and-pick dialog over the shared dataset DM->ADOQuery1. A search goes through
 * ShowList, which lets a callback fill in the SQL, opens the query, reloads the grid's model and
 * selects a row. The grid's current row is copied to the dataset's RecNo, so after acceptance the
 * chosen record is the dataset's current one. The constructor creates the widgets, but only
 * FinishLayout attaches the model and the layout, so it has to run before the dialog is shown.
 * Adding and editing go through a registered editor, after which the last query is run again to
 * show the saved record.
 */
#include "appkit/partners/PartyPicker.h"

#include "appkit/GridFilterRow.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "appkit/staff/RegisteredEditor.h"
#include "core/db/DataSetModel.h"
#include "core/dm/TDM.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

PartyPicker::PartyPicker(const Setup& s, QWidget* parent) : QDialog(parent), m_setup(s)
{
    setObjectName(QLatin1String(s.formName));
    setWindowTitle(QString::fromUtf16(s.caption));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QString::fromUtf16(s.searchHint));
    AdvEdit1->installEventFilter(this);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetReadOnly(true);
    m_model = new TDataSetModel(&DM->ADOQuery1.Query(), this);
    connect(DBGridEh1, &DataGrid::rowActivated, this, &PartyPicker::SpeedButton1Click);
    // Grid rows count from 0 and RecNo from 1, so row 0 moves the dataset to record 1. A negative
    // row means there is no current row and leaves the dataset where it is.
    connect(DBGridEh1, &DataGrid::currentSourceRowChanged, this, [](int row) {
        if (row >= 0) DM->ADOQuery1->SetRecNo(row + 1);
    });

    Buttons = BuildButtonRow(this, {
                                       {"SpeedButton6", u"查询", Qt::Key_F3, [this] { SpeedButton6Click(); }},
                                       {"SpeedButton1", u"选中", Qt::Key_F4, [this] { SpeedButton1Click(); }},
                                       {"SpeedButton2", u"新增", Qt::Key_F5, [this] { SpeedButton2Click(); }, s.right},
                                       {"SpeedButton3", u"修改", Qt::Key_F6, [this] { SpeedButton3Click(); }, s.right},
                                       {"SpeedButton4", u"退出", Qt::Key_Escape, [this] { reject(); }},
                                   });
    auto* f2 = new QShortcut(Qt::Key_F2, this);
    connect(f2, &QShortcut::activated, this, [this] {
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
    });
    // Sets the state once now; the connection below repeats it whenever the window registry
    // changes while the dialog is open.
    EditorAvailable();
    connect(&Nav::WindowRegistry::Instance(), &Nav::WindowRegistry::Changed, this, &PartyPicker::EditorAvailable);
}

void PartyPicker::EditorAvailable()
{
    const bool available = Nav::IsWindowRegistered(QLatin1String(m_setup.editorClass));
    for (const char* name : {"SpeedButton2", "SpeedButton3"})
        Buttons.Button(QLatin1String(name))->setEnabled(available);
}

void PartyPicker::FinishLayout(QWidget* side)
{
    DBGridEh1->SetDataModel(m_model);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QString::fromUtf16(m_setup.searchLabel), this));
    bar->addWidget(AdvEdit1, 1);
    bar->addLayout(Buttons.layout);
    auto* body = new QHBoxLayout;
    if (side) body->addWidget(side);
    if (m_setup.filterRow) {
        FilterRow = new GridFilterRow(DBGridEh1, [] { return &DM->ADOQuery1.Query(); }, [this] { m_model->Reload(); }, this);
        auto* gridBox = new QVBoxLayout;
        gridBox->addWidget(FilterRow);
        gridBox->addWidget(DBGridEh1, 1);
        body->addLayout(gridBox, 1);
    } else {
        body->addWidget(DBGridEh1, 1);
    }
    auto* status = new QLabel(QString::fromUtf16(m_setup.status), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(body, 1);
    layout->addWidget(status);
    resize(780, 480);
}

// A closed query counts as 0 rows, so after a failed search callers take the same path as for an
// empty result.
int PartyPicker::RecordCount() const
{
    TMyADOQuery& q = DM->ADOQuery1;
    return q.Active() ? q.RecordCount() : 0;
}

void PartyPicker::ShowList(const Prepare& prepare, const QString& locateCode)
{
    // Kept before the query runs, so that the list can be rebuilt with the same search after an
    // edit.
    m_last = prepare;
    TMyADOQuery& q = DM->ADOQuery1;
    WaitCursor wait;
    try {
        q.Close();
        q.SQL.Clear();
        prepare(q);
        q.Open();
    } catch (const EDatabaseError& e) {
        // The closed dataset is reloaded into the model so that the grid drops the old rows. The
        // wait cursor is restored first because the message box waits for the user.
        q.Close();
        m_model->Reload();
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    m_model->Reload();
    if (FilterRow) FilterRow->Apply(); // the new rows, narrowed as typed
    if (q.IsEmpty()) return;
    // The first row is the fallback when no code is given or the code is not in the result. A
    // match at record 5 gives row 4, and SetRecNo below puts the dataset back on record 5.
    int row = 0;
    if (!locateCode.isEmpty() && q.Locate(QLatin1String(m_setup.codeField), locateCode)) row = q.RecNo() - 1;
    DBGridEh1->SetCurrentSourceRow(row);
    q.SetRecNo(row + 1);
}

void PartyPicker::SpeedButton6Click()
{
    const QString text = AdvEdit1->text().trimmed();
    // The text is captured by value because ShowList keeps this callback. A later rerun therefore
    // repeats the search as it was made, even if the box has changed since.
    ShowList([this, text](TMyADOQuery& q) { PrepareSearch(q, text); });
    AdvEdit1->setFocus();
}

void PartyPicker::SpeedButton1Click()
{
    if (RecordCount() == 0) return;
    const int row = DBGridEh1->CurrentSourceRow();
    if (row >= 0) DM->ADOQuery1->SetRecNo(row + 1);
    accept();
}

// An empty code opens the editor for a new record. False covers both a cancelled edit and a
// database error, already reported here; savedCode is written only when the result is true.
bool PartyPicker::OpenEditor(const QString& code, QString* savedCode)
{
    std::optional<EditedRecord> saved;
    try {
        saved = RunRegisteredEditor(QLatin1String(m_setup.editorClass), this, code);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    if (!saved) return false;
    *savedCode = saved->code;
    return true;
}

void PartyPicker::SpeedButton2Click()
{
    QString code;
    if (!OpenEditor(QString(), &code)) return;
    // Before any search m_last is empty, so a search with empty text stands in. A new record that
    // the repeated search does not match is not located, and the first row is selected instead.
    ShowList(m_last ? m_last : Prepare([this](TMyADOQuery& q) { PrepareSearch(q, QString()); }), code);
}

void PartyPicker::SpeedButton3Click()
{
    if (RecordCount() == 0) return;
    const int row = DBGridEh1->CurrentSourceRow();
    if (row >= 0) DM->ADOQuery1->SetRecNo(row + 1);
    const QString current = DM->ADOQuery1->FieldByName(QLatin1String(m_setup.codeField)).AsString();
    QString code;
    if (!OpenEditor(current, &code)) return;
    ShowList(m_last, code);
}

bool PartyPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The search puts the focus back in the edit box, so moving it to the grid has to come
            // afterwards. No hit selects the text for retyping, a single hit is chosen at once,
            // and several leave the choice to the grid.
            SpeedButton6Click();
            if (RecordCount() == 0)
                AdvEdit1->selectAll();
            else if (RecordCount() == 1)
                SpeedButton1Click();
            else
                DBGridEh1->View()->setFocus();
            return true;
        // Space chooses the current row and is consumed here, so it cannot be typed into the
        // search text.
        case Qt::Key_Space:
            SpeedButton1Click();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The grid moves its current row as it would with the focus.
            QKeyEvent copy(QEvent::KeyPress, key->key(), Qt::NoModifier);
            // sendEvent delivers before it returns, so an event on the stack is enough.
            QCoreApplication::sendEvent(DBGridEh1->View(), &copy);
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
