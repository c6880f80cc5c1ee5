/*
 * Lists the goods with their stock in a chosen warehouse and books the opening quantity and cost
 * of one of them. EntryClick checks the warehouse, asks OpeningStock::Refusal, copies the current
 * row into an OpeningGoods and opens the entry dialog on it. There cost and total are worked out
 * from each other, and Button1Click checks the figures, asks for batch and dates where the goods
 * needs them, and saves. After an accepted dialog the list is queried again and the same goods is
 * selected.
 */
#include "masterdata/goodsadmin/TF_PartBegin.h"

#include "appkit/ButtonRow.h"
#include "appkit/TypedField.h"
#include "appkit/WaitCursor.h"
#include "masterdata/goodsadmin/ModalFrame.h"
#include "core/dm/Globals.h"
#include "appkit/dialogs/LotDialogs.h"
#include "masterdata/goodsadmin/OpeningStock.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

QLineEdit* NumberEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A figure of the dialog (quantity, cost, total): none below 0, read through the one reading of
// typed numbers; nothing when the text is no such figure.
std::optional<Currency> Typed(const QLineEdit* e)
{
    return TypedField::Peek(e);
}

} // namespace

// The entry dialog --------------------------------------------------------------------------------

TF_PartBeginAdd::TF_PartBeginAdd(const OpeningGoods& goods, QWidget* parent) : QDialog(parent), m_goods(goods)
{
    setObjectName(QStringLiteral("F_PartBeginAdd"));
    setWindowTitle(QStringLiteral("期初库存录入"));
    AdvEdit1 = NumberEdit("AdvEdit1", this);
    AdvEdit2 = NumberEdit("AdvEdit2", this);
    AdvEdit3 = NumberEdit("AdvEdit3", this);
    // setText leaves a box unmodified, so passing through the boxes without typing recalculates
    // nothing.
    AdvEdit1->setText(goods.quantity.ToString(3));
    AdvEdit2->setText(goods.cost.ToString(2));
    AdvEdit3->setText(OpeningStock::TotalOf(goods.quantity, goods.cost).ToString(2));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("期初数量："), AdvEdit1);
    form->addRow(QStringLiteral("成本价格："), AdvEdit2);
    form->addRow(QStringLiteral("库存总值："), AdvEdit3);
    // A box entered stands selected, so what the operator types replaces the figure shown.
    AdvEdit1->selectAll();
    connect(AdvEdit1, &QLineEdit::returnPressed, AdvEdit2, [this] {
        AdvEdit2->setFocus();
        AdvEdit2->selectAll();
    });
    connect(AdvEdit2, &QLineEdit::returnPressed, AdvEdit3, [this] {
        // The order matters: taking the focus makes the cost box finish editing, and CostLeft may
        // then rewrite this box. setText drops a selection, so the text is selected only
        // afterwards.
        AdvEdit3->setFocus();
        AdvEdit3->selectAll();
    });
    connect(AdvEdit2, &QLineEdit::editingFinished, this, &TF_PartBeginAdd::CostLeft);
    connect(AdvEdit3, &QLineEdit::editingFinished, this, &TF_PartBeginAdd::TotalLeft);
    // After the computations above, which look whether the operator changed the box.
    TypedField::ShowDecimalsWhenLeft(AdvEdit1, 3);
    TypedField::ShowDecimalsWhenLeft(AdvEdit2, 2);
    TypedField::ShowDecimalsWhenLeft(AdvEdit3, 2);
    const ButtonRow row = BuildButtonRow(this, {
        {"Button1", u"保存", {}, [this] { Button1Click(); }},
        {"Button2", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }},
    });
    Button1 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button2")));
    // The last step of the Enter path from quantity to cost to total. It is connected here because
    // Button1 exists only once the button row is built.
    connect(AdvEdit3, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(goods.code + QLatin1Char(' ') + goods.name, this));
    layout->addLayout(form);
    layout->addLayout(row.layout);
}

// The total follows the cost, and the cost the total, when the operator changed it and only from
// figures that read; a text that is no figure stays as typed, to be refused on save.
void TF_PartBeginAdd::CostLeft()
{
    // With a quantity of 3, a typed cost of 2.50 sets the total to 7.50. Setting it by code clears
    // that box's modified flag, so TotalLeft does not turn the total back into a cost.
    if (!AdvEdit2->isModified()) return;
    const std::optional<Currency> quantity = Typed(AdvEdit1), cost = Typed(AdvEdit2);
    if (quantity && cost) AdvEdit3->setText(OpeningStock::TotalOf(*quantity, *cost).ToString(2));
}

void TF_PartBeginAdd::TotalLeft()
{
    // With a quantity of 3, a typed total of 10.00 sets the cost to 3.33. The cost box then counts
    // as unmodified, so CostLeft does not replace the typed 10.00 with 9.99.
    if (!AdvEdit3->isModified()) return;
    const std::optional<Currency> total = Typed(AdvEdit3), quantity = Typed(AdvEdit1);
    if (total && quantity) AdvEdit2->setText(OpeningStock::CostOf(*total, *quantity).ToString(2));
}

void TF_PartBeginAdd::Button1Click()
{
    // The sign is let through here so that a negative quantity gets its own message instead of the
    // one for unreadable text. Of the rest, 1.25 passes and 1.2345 is refused, because rounding to
    // three decimals changes it; 0 is accepted.
    TypedField::Rule signedFigure;
    signedFigure.notBelowZero = false;
    const std::optional<Currency> quantity = TypedField::Peek(AdvEdit1, signedFigure);
    // The quantity has three decimals, the cost and the total two, as the boxes show them: a figure
    // with more is refused, never stored past what the list then shows.
    if (!quantity || *quantity < Currency() || quantity->Rounded(3) != *quantity) {
        MsgBox::Info(quantity && *quantity < Currency() ? OpeningStock::kNegativeQuantity
                                                        : QStringLiteral("请输入正确的期初数量！"),
                     QStringLiteral("系统信息"), this);
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
        return;
    }
    TypedField::Rule cents;
    cents.cents = true;
    const std::optional<Currency> cost = TypedField::Read(AdvEdit2, cents);
    // The total is only checked, not stored: the entry carries quantity and cost. A refused figure
    // ends the method with the dialog still open.
    if (!cost || !TypedField::Read(AdvEdit3, cents)) return;
    OpeningStock::Entry entry;
    entry.code = m_goods.code;
    entry.warehouse = m_goods.warehouse;
    entry.quantity = *quantity;
    entry.cost = *cost;
    const QString days = QString::number(m_goods.shelfLifeDays) + QStringLiteral("天");
    // The batch question comes first, so a batch goods with a shelf life sees only the TFph
    // dialog, which gives the dates as well. A goods with neither goes straight to saving, with
    // batch and dates left empty.
    if (m_goods.batchGoods) {
        TFph ph(this);
        ph.SetGoods(m_goods.code, m_goods.name, days, m_goods.packSize);
        ph.ShelfLifeDays = m_goods.shelfLifeDays;
        ph.SetProductionDate(QDate::currentDate());
        // Cancelling here abandons only this attempt: nothing has been saved, and the entry dialog
        // stays open with its figures.
        if (ph.exec() != QDialog::Accepted) return;
        entry.productionDate = ph.ProductionDate().toString(QStringLiteral("yyyy-MM-dd"));
        entry.expiry = ph.ExpiryDate().toString(QStringLiteral("yyyy-MM-dd"));
        entry.batch = ph.Batch();
    } else if (m_goods.shelfLifeDays != 0) {
        // Goods with a shelf life but no batches are asked for dates only; the entry's batch stays
        // empty.
        TF_Yxq yxq(this);
        yxq.SetGoods(m_goods.code, m_goods.name, days, m_goods.packSize);
        yxq.ShelfLifeDays = m_goods.shelfLifeDays;
        yxq.DateTimePicker1->setDate(QDate::currentDate());
        yxq.ShowExpiry();
        if (yxq.exec() != QDialog::Accepted) return;
        entry.expiry = yxq.ExpiryText();
        entry.productionDate = yxq.ProductionDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    WaitCursor wait;
    try {
        // Save checks for earlier business itself, so an entry that EntryClick let through can
        // still be refused, for instance when a movement was booked while the dialog stood open.
        OpeningStock::Save(entry);
    } catch (const EDatabaseError& e) {
        // The normal cursor comes back before the message box, which would otherwise wait for an
        // answer under the busy cursor. The dialog stays open so that the entry can be corrected
        // or tried again.
        wait.Restore();
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    accept();
}

// The list ----------------------------------------------------------------------------------------

TF_PartBegin::TF_PartBegin(QWidget* parent)
    : ListWindow(QStringLiteral("F_PartBegin"), QStringLiteral("药品期初建账"), parent)
{
    Grid->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    Grid->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    Grid->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    Grid->AddColumn(QStringLiteral("cx"), QStringLiteral("药品类型"), 80);
    Grid->AddColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 70, ColumnKind::Number).FooterSum();
    Grid->AddColumn(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("Part_ZJE"), QStringLiteral("库存总额"), 80, ColumnKind::Money).FooterSum();
    Grid->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);

    Options o;
    o.dates = false;
    o.search = true;
    o.searchLabel = QStringLiteral("请输入药品编码或名称：");
    o.toolbar = {
        {"ToolButton1", u"期初建账", Qt::Key_F2, [this] { EntryClick(); }},
        {"ToolButton2", u"导出", Qt::Key_F3, [this] { ExportClick(); }},
        {"ToolButton3", u"打印", Qt::Key_F4, [this] { PrintClick(); }},
        {"ToolButton4", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  F2-期初建账 F3-导出 F4-打印 Esc-退出");
    o.printEmpty = true; // an empty list prints an empty grid; export does nothing
    Build(o);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    // Filled before the signal is connected: the first item added to an empty box becomes current
    // and would otherwise start a query of its own. The single RunQuery at the end of the
    // constructor loads the list for that warehouse.
    ComboBox1->addItems(UserWareList);
    CriteriaBar->insertWidget(0, new QLabel(QStringLiteral("选择建账仓库："), this));
    CriteriaBar->insertWidget(1, ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { RunQuery(); });
    connect(Grid, &DataGrid::rowActivated, this, [this] { EntryClick(); });
    resize(860, 520);
    RunQuery();
}

void TF_PartBegin::PrepareQuery(TMyADOQuery& q)
{
    // The box is made only after Build, so a query prepared before that goes out with an empty
    // warehouse.
    OpeningStock::PrepareGoods(q, ComboBox1 ? ComboBox1->currentText() : QString(), SearchText());
}

void TF_PartBegin::showEvent(QShowEvent* event)
{
    ListWindow::showEvent(event);
    FollowModalFrame(this);
}

void TF_PartBegin::AddContextActions(QMenu* menu)
{
    // The window's own menu: the entry first, export and print under their menu captions.
    menu->clear();
    menu->addAction(QStringLiteral("期初建账"), this, [this] { EntryClick(); });
    menu->addAction(QStringLiteral("导    出"), this, [this] { ExportClick(); });
    menu->addAction(QStringLiteral("打    印"), this, [this] { PrintClick(); });
}

void TF_PartBegin::EntryClick()
{
    // F2, the context menu and an activated row all lead here, also while the list is empty.
    if (Query.IsEmpty()) return;
    const QString warehouse = ComboBox1->currentText();
    if (warehouse.trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("请先选择期初建账的仓库！"), QStringLiteral("系统信息"), this);
        ComboBox1->setFocus();
        return;
    }
    const int row = Grid->CurrentSourceRow();
    if (row < 0) return;
    // Reads the row through its source index, the one the grid reports for the selection, and not
    // through the query's current record.
    auto value = [&](const char* field) { return Query.RawValue(row, Query.FieldIndex(field)); };
    OpeningGoods g;
    g.code = value("P_ID").toString();
    // Asked before the dialog opens, so that the operator does not type figures for a goods that
    // cannot be booked.
    const QString refusal = OpeningStock::Refusal(g.code, warehouse);
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        return;
    }
    g.name = value("P_Name").toString();
    g.unit = value("P_Unit").toString();
    g.packSize = value("P_Type").toString();
    g.barcode = value("P_Tm").toString();
    g.warehouse = warehouse;
    // A null or unreadable shelf life becomes 0, which the entry dialog takes as no shelf life and
    // so asks for no dates on its account.
    g.shelfLifeDays = value("P_Useful_Life").toInt();
    g.batchGoods = value("PH_YN").toInt() != 0;
    g.quantity = Currency::FromVariant(value("Part_SL"));
    g.cost = Currency::FromVariant(value("Part_CB"));
    TF_PartBeginAdd dialog(g, this);
    if (dialog.exec() != QDialog::Accepted) return;
    RunQuery();
    // The row number from before need not fit the new result, so the goods is looked up by the
    // code kept in g. If the list no longer holds it, the selection stays as RunQuery left it.
    if (Query.Locate(QStringLiteral("P_ID"), g.code)) Grid->SetCurrentSourceRow(Query.CurrentRawRow());
}
