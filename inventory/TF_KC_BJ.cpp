#include "inventory/TF_KC_BJ.h"

#include "appkit/DialogButtons.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/AlarmSheets.h"
#include "inventory/ListMenus.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridPrinter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// ---- TF_KC_BJSL

TF_KC_BJSL::TF_KC_BJSL(const QString& goodsName, const QString& stockSum, bool upper, int limit, QWidget* parent)
    : QDialog(parent), m_upper(upper)
{
    setObjectName(QStringLiteral("F_KC_BJSL"));
    setWindowTitle(upper ? QStringLiteral("修改库存上限") : QStringLiteral("修改库存下限"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("商品名称："), this), 0, 0);
    auto* name = new QLabel(goodsName, this);
    name->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("库存数量："), this), 1, 0);
    auto* sum = new QLabel(stockSum, this);
    sum->setObjectName(QStringLiteral("Label5"));
    grid->addWidget(sum, 1, 1);
    grid->addWidget(new QLabel(upper ? QStringLiteral("库存上限：") : QStringLiteral("库存下限："), this), 2, 0);
    auto* current = new QLabel(QString::number(limit), this);
    current->setObjectName(QStringLiteral("Label6"));
    grid->addWidget(current, 2, 1);
    grid->addWidget(new QLabel(upper ? QStringLiteral("输入库存上限：") : QStringLiteral("输入库存下限："), this), 3, 0);
    Edit1 = new QLineEdit(QString::number(limit), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(Edit1, 3, 1);
    QHBoxLayout* buttons = NewButtonPair(this, Button1, QStringLiteral("确定"), Button2, QStringLiteral("退出"));
    auto* l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_KC_BJSL::OkClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_KC_BJSL::OkClick);
    Edit1->selectAll();
    Edit1->setFocus();
}

void TF_KC_BJSL::OkClick()
{
    bool ok = false;
    const int limit = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        MsgBox::Warning(QStringLiteral("请输入整数！"), QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        return;
    }
    const QString refusal = StockAlarms::LimitRefusal(limit);
    if (!refusal.isEmpty()) {
        MsgBox::Warning(refusal, QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        return;
    }
    try {
        StockAlarms::SetLimit(GoodsId, m_upper, limit);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    m_limit = limit;
    accept();
}

// ---- TF_KC_BJDJ

TF_KC_BJDJ::TF_KC_BJDJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_KC_BJDJ"));
    setWindowTitle(QStringLiteral("生成相应的单据"));
    auto* text = new QLabel(QStringLiteral("系统可根据报警的结果产生进货单或退货单，保存成临时单据，"
                                           "以后可以在进货单或退货单中用“打开”功能调出这些单据，进行修改后再保存。"),
                            this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(text);
    l->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- TF_KC_BJ

TF_KC_BJ::TF_KC_BJ(QWidget* parent) : ListWindow(QStringLiteral("F_KC_BJ"), QStringLiteral("库存报警"), parent)
{
    Grid->AddColumn(QStringLiteral("p_id"), QStringLiteral("商品编码"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("p_name"), QStringLiteral("商品名称"), 150).FooterCount();
    Grid->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    Grid->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    Grid->AddColumn(QStringLiteral("sl"), QStringLiteral("库存数量"), 70, ColumnKind::Number);
    Grid->AddColumn(QStringLiteral("P_StockUp"), QStringLiteral("库存上限"), 70, ColumnKind::Number);
    Grid->AddColumn(QStringLiteral("P_StockDown"), QStringLiteral("库存下限"), 70, ColumnKind::Number);
    Grid->AddColumn(QStringLiteral("lx"), QStringLiteral("报警类型"), 80);

    Options o;
    o.dates = false;
    o.search = true;
    o.searchLabel = QStringLiteral("商品编码或名称：");
    o.toolbar = {
        {"ToolButton1", u"导出", Qt::Key_F2, [this] { ExportClick(); }},
        {"ToolButton2", u"打印", Qt::Key_F3, [this] { PrintAlarmsClick(); }},
        {"ToolButton3", u"修改数量", Qt::Key_F4, [this] { EditLimitClick(); }},
        {"ToolButton5", u"生成单据", Qt::Key_F5, [this] { MakeSheetsClick(); }},
        {"ToolButton4", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  F2-导出 F3-打印 F4-修改数量 F5-生成单据 Esc-退出");
    o.printTitle = QStringLiteral("库存报警");
    Build(o);

    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems({QStringLiteral("所有报警"), QStringLiteral("上限报警"), QStringLiteral("下限报警")});
    AdvComboBox1->setCurrentIndex(0);
    CriteriaBar->insertWidget(0, AdvComboBox1);
    CriteriaBar->insertWidget(0, new QLabel(QStringLiteral("报警类型："), this));
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { RunQuery(); });
    connect(Grid, &DataGrid::rowActivated, this, [this] { EditLimitClick(); });
    RunQuery();
}

StockAlarms::Kind TF_KC_BJ::ChosenKind() const
{
    switch (AdvComboBox1 ? AdvComboBox1->currentIndex() : 0) {
    case 1: return StockAlarms::Kind::Upper;
    case 2: return StockAlarms::Kind::Lower;
    default: return StockAlarms::Kind::All;
    }
}

void TF_KC_BJ::PrepareQuery(TMyADOQuery& q)
{
    StockAlarms::Prepare(q, ChosenKind(), SearchText());
}

void TF_KC_BJ::AddContextActions(QMenu* menu)
{
    // The menu reads 设置显示列, 导    出, 打    印, 修改数量, 生成单据; its 打印 prints as the
    // toolbar's does, with the chosen alarm kind under the title.
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("导出")) a->setText(QStringLiteral("导    出"));
        if (a->text() != QStringLiteral("打印")) continue;
        a->setText(QStringLiteral("打    印"));
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, [this] { PrintAlarmsClick(); });
    }
    menu->addAction(QStringLiteral("修改数量"), this, [this] { EditLimitClick(); });
    menu->addAction(QStringLiteral("生成单据"), this, [this] { MakeSheetsClick(); });
    inventory::ColumnChooserFirst(menu);
}

void TF_KC_BJ::PrintAlarmsClick()
{
    if (Grid->RowCount() == 0) return;
    GridPrintOptions o;
    o.title = QStringLiteral("库存报警");
    o.pageHeader = QStringLiteral("报警类型：") + AdvComboBox1->currentText();
    PreviewGrid(Grid, o, this);
}

void TF_KC_BJ::EditLimitClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    const bool upper = Query.FieldByName("lx").AsString() == StockAlarms::kUpperText;
    const QString goods = Query.FieldByName("p_id").AsString();
    // The stock sum as the list shows it (a plain number, not the column's four decimals).
    TF_KC_BJSL dialog(Query.FieldByName("p_name").AsString(), docs::PlainNumber(Query.FieldByName("sl").AsCurrency()),
                      upper, Query.FieldByName(upper ? "P_StockUp" : "P_StockDown").AsInteger(), this);
    dialog.GoodsId = goods;
    if (dialog.exec() != QDialog::Accepted) return;
    if (!RunQuery()) return;
    if (Query.Locate(QStringLiteral("p_id"), goods)) Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}

void TF_KC_BJ::MakeSheetsClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    {
        TF_KC_BJDJ confirm(this);
        if (confirm.exec() != QDialog::Accepted) return;
    }
    const int row = Grid->CurrentSourceRow();
    const QList<StockAlarms::AlarmLine> lines = StockAlarms::LinesOf(Query);
    if (row >= 0 && row < Query.RecordCount()) Query.SetRecNo(row + 1);
    StockAlarms::ParkedSheets made;
    try {
        made = StockAlarms::ParkPendingSheets(lines);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    MsgBox::Info(StockAlarms::ParkedMessage(made), QStringLiteral("保存成功"), this);
}
