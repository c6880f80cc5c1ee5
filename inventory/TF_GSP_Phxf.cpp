#include "inventory/TF_GSP_Phxf.h"
#include "appkit/DialogButtons.h"
#include "appkit/pickers/LineValues.h"

#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateField.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A lot's date as stored ("yyyy-MM-dd"), blank when it has none.
DateField* dateField(QWidget* parent, const char* name, const QString& value)
{
    auto* e = new DateField(parent);
    e->setObjectName(QLatin1String(name));
    e->SetDate(DateField::Parse(value.left(10)));
    return e;
}

QString dayOf(const DateField* e)
{
    const QDate d = e->Date();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// ---- TF_GSP_Phxf_Add

TF_GSP_Phxf_Add::TF_GSP_Phxf_Add(const QString& goodsId, const QString& goodsName, const QString& scDate,
                                 const QString& usefulLife, const QString& ph, const Currency& remaining,
                                 QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_GSP_Phxf_Add"));
    setWindowTitle(QStringLiteral("批号及有效期修复"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("药品编号："), this), 0, 0);
    auto* id = new QLabel(goodsId, this);
    id->setObjectName(QStringLiteral("Label7"));
    grid->addWidget(id, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("药品名称："), this), 1, 0);
    auto* name = new QLabel(goodsName, this);
    name->setObjectName(QStringLiteral("Label8"));
    grid->addWidget(name, 1, 1);
    DateTimePicker1 = dateField(this, "DateTimePicker1", scDate);
    DateTimePicker2 = dateField(this, "DateTimePicker2", usefulLife);
    grid->addWidget(new QLabel(QStringLiteral("生产日期："), this), 2, 0);
    grid->addWidget(DateTimePicker1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("有效期至："), this), 3, 0);
    grid->addWidget(DateTimePicker2, 3, 1);
    Edit1 = new QLineEdit(ph, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(kBatchLength); // the lot's column: nothing typed is lost at the save
    grid->addWidget(new QLabel(QStringLiteral("批    号："), this), 4, 0);
    grid->addWidget(Edit1, 4, 1);
    Edit2 = new QLineEdit(remaining.ToString(2), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    grid->addWidget(new QLabel(QStringLiteral("剩余数量："), this), 5, 0);
    grid->addWidget(Edit2, 5, 1);
    QHBoxLayout* buttons =
        NewButtonPair(this, Button1, QStringLiteral("保存(F5)"), Button2, QStringLiteral("退出(Esc)"));
    auto* l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_GSP_Phxf_Add::SaveClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
                       static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2)})
        w->installEventFilter(this);
    DateTimePicker1->setFocus();
}

LotRepair::Change TF_GSP_Phxf_Add::Values() const
{
    LotRepair::Change c;
    c.scDate = dayOf(DateTimePicker1);
    c.usefulLife = dayOf(DateTimePicker2);
    c.ph = Edit1->text().trimmed();
    c.remaining = TypedNumber::Read(Edit2->text()).value_or(Currency());
    return c;
}

void TF_GSP_Phxf_Add::SaveClick()
{
    // A date typed that cannot be read is refused on its field; a blank one is no date.
    for (DateField* d : {DateTimePicker1, DateTimePicker2})
        if (!d->Read()) return;
    // Read as the box shows it: "1,5" is no figure (not 15).
    const auto remaining = TypedNumber::Read(Edit2->text());
    if (!remaining) {
        MsgBox::Warning(QStringLiteral("剩余数量必须是数字！"), QStringLiteral("系统信息"), this);
        Edit2->setFocus();
        return;
    }
    const QString refusal = LotRepair::Refusal(Values());
    if (!refusal.isEmpty()) {
        MsgBox::Warning(refusal, QStringLiteral("系统信息"), this);
        Edit2->setFocus();
        return;
    }
    accept();
}

void TF_GSP_Phxf_Add::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        SaveClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_GSP_Phxf_Add::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == DateTimePicker1) DateTimePicker2->setFocus();
            else if (watched == DateTimePicker2) Edit1->setFocus();
            else if (watched == Edit1) Edit2->setFocus();
            else if (watched == Edit2) SaveClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TF_GSP_Phxf

TF_GSP_Phxf::TF_GSP_Phxf(QWidget* parent)
    : ListWindow(QStringLiteral("F_GSP_Phxf"), QStringLiteral("批号及有效期修复"), parent)
{
    Grid->AddColumn(QStringLiteral("p_id"), QStringLiteral("药品编号"), 90);
    Grid->AddColumn(QStringLiteral("p_name"), QStringLiteral("药品名称"), 150);
    Grid->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 140, ColumnKind::Date).FooterCount();
    Grid->AddColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 90);
    Grid->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    Grid->AddColumn(QStringLiteral("Dj"), QStringLiteral("单价"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("Sl"), QStringLiteral("数量"), 70, ColumnKind::Number).FooterSum();
    Grid->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    Grid->AddColumn(QStringLiteral("SC_Date"), QStringLiteral("生产日期"), 90);
    Grid->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    Grid->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期至"), 90);
    Grid->AddColumn(QStringLiteral("t_sl"), QStringLiteral("剩余数量"), 70, ColumnKind::Number).FooterSum();

    Options o;
    o.dates = false;
    o.queryButton = false;
    o.toolbar = {
        {"ToolButton1", u"修复", {}, [this] { RepairClick(); }},
        {"ToolButton2", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  Esc-退出");
    Build(o);

    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    Button1 = new QPushButton(QStringLiteral("查询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    CriteriaBar->insertWidget(0, Button1);
    CriteriaBar->insertWidget(0, AdvEdit1, 1);
    CriteriaBar->insertWidget(0, new QLabel(QStringLiteral("输入药品编号、名称、批号等查询："), this));
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_GSP_Phxf::SearchClick);
    connect(Button1, &QPushButton::clicked, this, &TF_GSP_Phxf::SearchClick);
    connect(Grid, &DataGrid::rowActivated, this, [this] { RepairClick(); });
}

void TF_GSP_Phxf::SearchClick()
{
    if (AdvEdit1->text().isEmpty()) {
        MsgBox::Info(QStringLiteral("请输入查询条件！"), QStringLiteral("系统信息"), this);
        AdvEdit1->setFocus();
        return;
    }
    RunQuery();
}

void TF_GSP_Phxf::PrepareQuery(TMyADOQuery& q)
{
    LotRepair::PrepareLots(q, AdvEdit1->text());
}

void TF_GSP_Phxf::RepairClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    const int autoId = Query.FieldByName("Auto_ID").AsInteger();
    TF_GSP_Phxf_Add dialog(Query.FieldByName("p_id").AsString(), Query.FieldByName("p_name").AsString(),
                           Query.FieldByName("SC_Date").AsString(), Query.FieldByName("Useful_Life").AsString(),
                           Query.FieldByName("ph").AsString(), Query.FieldByName("t_sl").AsCurrency(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    LotRepair::Change change = dialog.Values();
    change.autoId = autoId;
    try {
        LotRepair::Repair(change);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    if (!RunQuery()) return;
    if (Query.Locate(QStringLiteral("Auto_ID"), autoId)) Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}
