/*
 * Implements three modal dialogs around a stocktaking sheet: creating one from a filter, opening
 * or deleting a saved one, and importing counted quantities from a spreadsheet file. The first two
 * gather their lines into members and accept only once these are loaded, so a database error
 * leaves the dialog open with its inputs. The import works differently: it is handed the caller's
 * line model by reference and passes that to the import itself, then shows the log on a second
 * page. Several combo boxes and lists are tied together by row index, so their filling order
 * matters.
 */
#include "inventory/StocktakeDialogs.h"

#include "appkit/KeyPreview.h"
#include "appkit/PeriodMenu.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace inventory;

namespace {

// QDialog makes its push buttons auto-default, so Enter in an input field could press one of them.
// Turning that off leaves the buttons to a click or their keys.
QPushButton* Button(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- TF_PdNew

TF_PdNew::TF_PdNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PdNew"));
    setWindowTitle(QStringLiteral("新增盘点单"));
    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(UserWareList);
    if (ComboBox1->count()) ComboBox1->setCurrentIndex(0);
    form->addRow(QStringLiteral("仓库名称："), ComboBox1);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select Child_Num, NoteName from Part_Class order by Child_Num"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ComboBox2->addItem(q.FieldByName("NoteName").AsString());
            // Filled in the same loop as ComboBox2, so the category name at row n has its code at
            // m_codes[n]. Button2Click relies on this; a row added to or sorted in only one of the
            // two would pick the wrong category.
            m_codes << q.FieldByName("Child_Num").AsString();
        }
    }
    if (ComboBox2->count()) ComboBox2->setCurrentIndex(0);
    form->addRow(QStringLiteral("药品类型："), ComboBox2);
    // Builds one optional condition: a check box, an operator and a value. The widgets are passed
    // as references to the member pointers, so the call sets the members themselves. The number n
    // only forms object names: n = 1 gives CheckBox1, ComboBox3 and SpinEdit1, the offset of 2
    // leaving ComboBox1 and ComboBox2 to the warehouse and the category.
    auto filter = [this, form](QCheckBox*& check, QComboBox*& op, QDoubleSpinBox*& value, const QString& caption, int n) {
        check = new QCheckBox(caption, this);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        op = new QComboBox(this);
        op->setObjectName(QStringLiteral("ComboBox%1").arg(n + 2));
        op->addItems(CountFilterOperators());
        op->setCurrentIndex(0);
        value = new QDoubleSpinBox(this);
        value->setObjectName(QStringLiteral("SpinEdit%1").arg(n));
        value->setDecimals(2);
        // Without an explicit range the spin box would stop at 0 and 99.99; negative limits are
        // allowed too.
        value->setRange(-1e12, 1e12);
        value->setValue(0);
        // Matches the unchecked box at the start. The toggled signal fires only on a change, so
        // the connections below would not set this first state.
        op->setEnabled(false);
        value->setEnabled(false);
        connect(check, &QCheckBox::toggled, op, &QWidget::setEnabled);
        connect(check, &QCheckBox::toggled, value, &QWidget::setEnabled);
        auto* row = new QHBoxLayout;
        row->addWidget(check);
        row->addWidget(op);
        row->addWidget(value);
        form->addRow(row);
    };
    filter(CheckBox1, ComboBox3, SpinEdit1, QStringLiteral("库存数量"), 1);
    filter(CheckBox2, ComboBox4, SpinEdit2, QStringLiteral("库存金额"), 2);
    RadioButton1 = new QRadioButton(QStringLiteral("盘点数量默认为0"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("盘点数量默认为库存数量"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setChecked(true);
    form->addRow(RadioButton1);
    form->addRow(RadioButton2);
    Button2 = Button(this, "Button2", QStringLiteral("确定"));
    Button2->setToolTip(QStringLiteral("创建满足以上条件的所有商品的盘点单"));
    Button1 = Button(this, "Button1", QStringLiteral("取消"));
    connect(Button2, &QPushButton::clicked, this, &TF_PdNew::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
}

// Collects the filter, builds the lines and closes the dialog only when that worked. The lines and
// the warehouse name are kept in members, to be had after the dialog has closed.
void TF_PdNew::Button2Click()
{
    if (ComboBox1->currentText().isEmpty()) {
        MsgBox::Info(QStringLiteral("请先选择盘点仓库！"), QStringLiteral("系统信息"), this);
        ComboBox1->setFocus();
        return;
    }
    CountFilter f;
    f.W_Name = ComboBox1->currentText();
    // With no categories the current index is -1; value() then gives an empty string where
    // operator[] would read out of range.
    f.category = m_codes.value(ComboBox2->currentIndex());
    // An unchecked condition leaves the operator and value of the filter at their defaults,
    // whatever the disabled inputs show.
    if (CheckBox1->isChecked()) {
        f.quantityOp = ComboBox3->currentText();
        f.quantity = Currency::FromDouble(SpinEdit1->value());
    }
    if (CheckBox2->isChecked()) {
        f.costOp = ComboBox4->currentText();
        f.cost = Currency::FromDouble(SpinEdit2->value());
    }
    f.countAsBook = RadioButton2->isChecked();
    try {
        // Done before accept(), so that after a database error the user can change the filter and
        // try again without entering it anew.
        m_lines = BuildCountLines(f);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    m_wName = f.W_Name;
    accept();
}

// ---- TF_OpenPD

TF_OpenPD::TF_OpenPD(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_OpenPD"));
    setWindowTitle(QStringLiteral("打开盘点单"));
    resize(720, 420);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Row 0 stands for no restriction here and in ComboBox2; Query sets a filter only for an index
    // above 0, so this entry has to stay first.
    ComboBox1->addItem(QStringLiteral("所有仓库"));
    ComboBox1->addItems(UserWareList);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItem(QStringLiteral("所有"));
    {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select U_Name from Users order by U_Name"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            ComboBox2->addItem(q.FieldByName("U_Name").AsString());
    }
    CheckBox1 = new QCheckBox(QStringLiteral("盘点时间"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DateTimePicker1 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setEnabled(false);
        connect(CheckBox1, &QCheckBox::toggled, d, &QWidget::setEnabled);
    }
    MoreButton = new QToolButton(this);
    MoreButton->setObjectName(QStringLiteral("MoreButton"));
    MoreButton->setText(QStringLiteral("更多查询"));
    MoreButton->setPopupMode(QToolButton::InstantPopup);
    MoreButton->setMenu(BuildPeriodMenu(MoreButton, [this](Period p) {
        const auto range = PeriodRange(p, QDate::currentDate());
        DateTimePicker1->setDate(range.first);
        DateTimePicker2->setDate(range.second);
        Query();
    }));

    Button1 = Button(this, "Button1", QStringLiteral("查询"));
    Button2 = Button(this, "Button2", QStringLiteral("删除"));
    Button3 = Button(this, "Button3", QStringLiteral("选中"));
    Button4 = Button(this, "Button4", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_OpenPD::Query);
    connect(Button2, &QPushButton::clicked, this, &TF_OpenPD::DeleteCurrent);
    connect(Button3, &QPushButton::clicked, this, &TF_OpenPD::ChooseCurrent);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    // Returning true marks the key as handled; other keys go on to the focused widget. Esc needs
    // no case, because QDialog itself rejects on it, just as the 退出 button does.
    new KeyPreview(this, [this](QObject*, QKeyEvent* e) {
        switch (e->key()) {
        case Qt::Key_F2: Query(); return true;
        case Qt::Key_F3: DeleteCurrent(); return true;
        case Qt::Key_F4: ChooseCurrent(); return true;
        default: return false;
        }
    });

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("PD_ID"), QStringLiteral("单据号"), 140).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 120).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("W_Name"), QStringLiteral("盘点仓库"), 100);
    DBGridEh1->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 80);
    DBGridEh1->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 80);
    m_model = new TDataSetModel(&m_query, this);
    DBGridEh1->SetDataModel(m_model);
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this](int) { ChooseCurrent(); });
    auto* menu = new QMenu(DBGridEh1);
    menu->addAction(QStringLiteral("选中"), this, &TF_OpenPD::ChooseCurrent);
    menu->addAction(QStringLiteral("删除"), this, &TF_OpenPD::DeleteCurrent);
    DBGridEh1->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position of this signal is in viewport coordinates for a scroll area, so it is mapped
    // from the viewport; mapping from the view would be off by the size of its headers.
    connect(DBGridEh1->View(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->exec(DBGridEh1->View()->viewport()->mapToGlobal(p)); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("盘点仓库："), this));
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("操作员："), this));
    top->addWidget(ComboBox2);
    top->addWidget(CheckBox1);
    top->addWidget(DateTimePicker1);
    top->addWidget(DateTimePicker2);
    top->addWidget(MoreButton);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* status = new QLabel(QStringLiteral("  F2-查询 F3-删除 F4-选中 Esc-退出"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(status);

    // Connected only now: adding the first entry to an empty combo box already changes its index,
    // which would have run Query before the grid and its model existed.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_OpenPD::Query);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TF_OpenPD::Query);
    Query();
}

// Reloads the list for the current inputs and rebuilds m_sheets beside it. It runs on opening, on
// a change of either combo box, from F2 and its button, and after a deletion.
void TF_OpenPD::Query()
{
    SavedSheetFilter f;
    if (ComboBox1->currentIndex() > 0) f.W_Name = ComboBox1->currentText();
    if (ComboBox2->currentIndex() > 0) f.U_Name = ComboBox2->currentText();
    if (CheckBox1->isChecked()) {
        f.from = DateTimePicker1->date();
        f.to = DateTimePicker2->date();
    }
    OpenCountSheetList(m_query, f);
    m_model->Reload();
    // Read from the same result the grid shows and in the same order, so source row n of the grid
    // is m_sheets[n]. DeleteCurrent and ChooseCurrent depend on that match.
    m_sheets.clear();
    for (m_query.First(); !m_query.Eof(); m_query.Next())
        m_sheets << SavedSheetAt(m_query);
    // The loop has left the query behind its last row; it goes back to the first, the row made
    // current in the grid below.
    m_query.First();
    if (!m_sheets.isEmpty()) DBGridEh1->SetCurrentSourceRow(0);
}

void TF_OpenPD::DeleteCurrent()
{
    const int row = DBGridEh1->CurrentSourceRow();
    // The grid may have no current row, for example after a query without results, so the index is
    // checked before it is used on m_sheets.
    if (m_sheets.isEmpty() || row < 0 || row >= m_sheets.size()) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该单据?"), QStringLiteral("系统提示"), this)) return;
    try {
        DeleteCountSheet(m_sheets[row].pd_id);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
    }
    // Also runs after a failed deletion, so the list shows what the database now holds. It
    // replaces m_sheets, so the old row index must not be used after it.
    Query();
}

void TF_OpenPD::ChooseCurrent()
{
    const int row = DBGridEh1->CurrentSourceRow();
    if (m_sheets.isEmpty() || row < 0 || row >= m_sheets.size()) return;
    try {
        // The lines are loaded before the sheet is noted as chosen. If loading fails, m_chosen
        // keeps its former value and the dialog stays open for another choice.
        m_lines = OpenCountSheet(m_sheets[row]);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    m_chosen = m_sheets[row];
    accept();
}

// ---- TF_KcPd_in

TF_KcPd_in::TF_KcPd_in(CountLinesModel& lines, const QString& wName, QWidget* parent) : QDialog(parent), m_lines(lines)
{
    // m_lines refers to the caller's model and is not a copy, so that model must outlive the
    // dialog.
    setObjectName(QStringLiteral("F_KcPd_in"));
    setWindowTitle(QStringLiteral("导入商品"));
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    auto* page1 = new QWidget(Pages);
    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox(page1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(UserWareList);
    // A sheet's warehouse may be absent from the operator's list. It is added then, so that
    // findText below finds a row; the box is locked because the import belongs to this sheet's
    // warehouse, and StartImport reads the name back from it.
    if (ComboBox1->findText(wName) < 0) ComboBox1->addItem(wName);
    ComboBox1->setCurrentIndex(ComboBox1->findText(wName));
    ComboBox1->setEnabled(false);
    form->addRow(QStringLiteral("选择盘点仓库："), ComboBox1);
    Edit1 = new QLineEdit(page1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    FileButton = new QToolButton(page1);
    FileButton->setObjectName(QStringLiteral("FileButton"));
    FileButton->setText(QStringLiteral("..."));
    connect(FileButton, &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("选择导入文件"), QString(),
                                                       QStringLiteral("Excel (*.xls *.xlsx *.csv)"));
        // A cancelled file dialog returns an empty name; the file opened before, if any, stays in
        // use.
        if (!f.isEmpty()) OpenFile(f);
    });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Edit1);
    fileRow->addWidget(FileButton);
    form->addRow(QStringLiteral("选择导入文件："), fileRow);
    ComboBox2 = new QComboBox(page1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox3 = new QComboBox(page1);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox4 = new QComboBox(page1);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    form->addRow(QStringLiteral("药品编码对应字段："), ComboBox2);
    form->addRow(QStringLiteral("盘点数量对应字段："), ComboBox3);
    form->addRow(QStringLiteral("药品批号对应字段："), ComboBox4);
    RadioButton1 = new QRadioButton(QStringLiteral("导入无批号药品"), page1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("导入有批号药品"), page1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // The two radio buttons exclude each other, so RadioButton2 toggles on each switch in either
    // direction and one connection is enough.
    connect(RadioButton2, &QRadioButton::toggled, this, &TF_KcPd_in::UpdateChoosers);
    form->addRow(RadioButton1);
    form->addRow(RadioButton2);
    auto* note = new QLabel(QStringLiteral("选择药品编码、盘点\r数量与Excel文件中\r对应的字段。").replace(QLatin1Char('\r'), QLatin1Char('\n')),
                            page1);
    note->setObjectName(QStringLiteral("Label1"));
    form->addRow(note);
    Button1 = Button(page1, "Button1", QStringLiteral("开始导入"));
    Button2 = Button(page1, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_KcPd_in::StartImport);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(Button1);
    b1->addWidget(Button2);
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(form);
    v1->addLayout(b1);
    Pages->addWidget(page1);

    auto* page2 = new QWidget(Pages);
    Memo1 = new QPlainTextEdit(page2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Button3 = Button(page2, "Button3", QStringLiteral("退出(Esc)"));
    // Leaving from the log page ends the dialog as accepted, while the exit button of the first
    // page rejects it; the caller can tell by this whether an import was run.
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    auto* v2 = new QVBoxLayout(page2);
    v2->addWidget(Memo1, 1);
    v2->addWidget(Button3, 0, Qt::AlignRight);
    Pages->addWidget(page2);

    auto* v = new QVBoxLayout(this);
    v->addWidget(Pages);
    UpdateChoosers();
}

// Sets which column choosers can be used. Without headings all three are off; with headings the
// code and quantity are on, and the batch only while RadioButton2 is checked.
void TF_KcPd_in::UpdateChoosers()
{
    const bool headings = ComboBox2->count() > 0;
    ComboBox2->setEnabled(headings);
    ComboBox3->setEnabled(headings);
    ComboBox4->setEnabled(headings && RadioButton2->isChecked());
}

bool TF_KcPd_in::OpenFile(const QString& fileName)
{
    QString error;
    // Read into a local sheet first, so a file that cannot be read leaves the former sheet, its
    // path and the chosen columns as they were.
    Sheet sheet;
    if (!Sheet::Read(fileName, sheet, &error)) {
        MsgBox::Error(QStringLiteral("打开EXCEL文件失败,错误信息:") + error, QStringLiteral("系统提示"), this);
        return false;
    }
    m_sheet = std::move(sheet);
    Edit1->setText(fileName);
    const QStringList headings = CountImportHeadings(m_sheet);
    const CountImportColumns proposed = ProposeCountImportColumns(headings);
    for (QComboBox* c : {ComboBox2, ComboBox3, ComboBox4}) {
        c->clear();
        c->addItems(headings);
        c->setCurrentIndex(-1);
    }
    // CountImportColumns counts columns from 1 and the combo boxes from 0. A proposed column 3
    // selects index 2, and 0, meaning none found, becomes -1, which leaves the box without a
    // selection.
    ComboBox2->setCurrentIndex(proposed.code - 1);
    ComboBox3->setCurrentIndex(proposed.quantity - 1);
    ComboBox4->setCurrentIndex(proposed.batch - 1);
    // Must follow the refilling, since the number of headings in ComboBox2 decides what is
    // enabled.
    UpdateChoosers();
    return true;
}

void TF_KcPd_in::StartImport()
{
    CountImportColumns c;
    // The reverse of the step in OpenFile: index 2 becomes column 3, and no selection (-1) becomes
    // 0, which counts as missing below.
    c.code = ComboBox2->currentIndex() + 1;
    c.quantity = ComboBox3->currentIndex() + 1;
    c.batch = ComboBox4->currentIndex() + 1;
    c.batchMode = RadioButton2->isChecked();
    const QString refusal = CountImportRefusal(ComboBox1->currentText(), c);
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        // Moves to the first choice still missing. With code 1 and quantity 0 it is ComboBox3; a
        // missing batch counts only in batch mode. If the refusal has another reason, no box is
        // picked.
        QComboBox* focus = c.code <= 0 ? ComboBox2 : c.quantity <= 0 ? ComboBox3 : c.batchMode && c.batch <= 0 ? ComboBox4 : nullptr;
        // Before a file is opened the boxes are disabled and cannot take the focus.
        if (focus && focus->isEnabled()) focus->setFocus();
        return;
    }
    // The log page comes up only after the refusal check, so a refused import leaves the user on
    // the first page with the choices kept.
    Pages->setCurrentIndex(1);
    m_result = ImportCounts(m_sheet, c, m_lines);
    Memo1->setPlainText(m_result.log.join(QLatin1Char('\n')));
    Button3->setFocus();
}
