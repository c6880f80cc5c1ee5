/*
 * Lets the user set how many yuan earn a point for a goods category, and how many points single
 * goods earn per unit. The goods window turns a tree click into a category code and the search box
 * into a text; runQuery joins both into one query and reloads the grid through the model. Setting
 * a row opens the small dialog for that goods, and once it is accepted runQuery lists the goods
 * again and finds the same row. The small dialogs write through Points under Tried and close as
 * accepted only when that went through.
 */
#include "members/points/PointsDialogs.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/TypedField.h"
#include "core/db/DataSetModel.h"
#include "core/dm/PartyQueries.h"
#include "members/DialogParts.h"
#include "members/points/Points.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kRootCode = QStringLiteral("00000001");

// The range has to be set before the value: a new QSpinBox spans 0 to 99 and clamps what it is
// given, so a stored 150 would become 99. The lower bound of 0 keeps negative numbers out.
QSpinBox* WholeNumber(QWidget* parent, const char* name, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 999999999);
    s->setValue(value);
    TypedField::RefuseGroupingKeys(s);
    return s;
}

// The key goes through the button's click, so it runs the same slot as the mouse and does nothing
// while the button is disabled. The dialog owns the shortcut.
void F5Clicks(QDialog* d, QPushButton* b)
{
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), d);
    QObject::connect(f5, &QShortcut::activated, b, &QPushButton::click);
}

// Enter in a spin box runs the action.
class EnterRuns : public QObject {
public:
    // The watched widget is also the parent, so the filter is deleted with it and the callers need
    // not keep the pointer from new.
    EnterRuns(QWidget* w, std::function<void()> f) : QObject(w), m_f(std::move(f)) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                m_f();
                // Swallowing the key matters: passed on, Enter would reach the QDialog, which
                // presses its default button, and the action could run a second time.
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

TF_splxjf::TF_splxjf(const QString& code, const QString& name, int yuanPerPoint, QWidget* parent)
    : QDialog(parent), m_code(code)
{
    setObjectName(QStringLiteral("F_splxjf"));
    setWindowTitle(QStringLiteral("按商品类型积分"));
    Label1 = new QLabel(QStringLiteral("商品类型：") + name, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = WholeNumber(this, "Edit1", yuanPerPoint);
    CheckBox1 = new QCheckBox(QStringLiteral("该商品类型下的类型都按此设置"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = DialogButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_splxjf::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    F5Clicks(this, Button1);
    new EnterRuns(Edit1, [this] { Button1Click(); });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("会员消费该类商品时消费"), this));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("元积一分"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(row);
    layout->addWidget(CheckBox1);
    layout->addLayout(RightAlignedRow({Button1, Button2}));
    Edit1->setFocus();
    Edit1->selectAll();
}

// Runs for the button, F5 and Enter alike. If the write fails, the dialog stays open with what was
// typed. After accept, the caller still reads Edit1 and CheckBox1 to update its tree.
void TF_splxjf::Button1Click()
{
    if (!Tried(this, [&] {
            Points::SetCategoryPoints(m_code, Edit1->value(), CheckBox1->isChecked());
            return true;
        }))
        return;
    accept();
}

TF_tssp_set::TF_tssp_set(const QString& goodsId, const QString& name, const QString& retail, const QString& member,
                         bool on, int points, QWidget* parent)
    : QDialog(parent), m_id(goodsId)
{
    setObjectName(QStringLiteral("F_tssp_set"));
    setWindowTitle(QStringLiteral("特殊积分设置"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), new QLabel(goodsId, this));
    form->addRow(QStringLiteral("商品名称："), new QLabel(name, this));
    form->addRow(QStringLiteral("零 售 价："), new QLabel(retail, this));
    form->addRow(QStringLiteral("会 员 价："), new QLabel(member, this));
    CheckBox1 = new QCheckBox(QStringLiteral("启用特殊积分"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(on);
    // Goods with the rule off start at 0, whatever count came in: on = false with points = 5 shows
    // 0.
    Edit1 = WholeNumber(this, "Edit1", on ? points : 0);
    // Set by hand, because the box got its state before the connection below exists, so no toggled
    // signal reaches the edit for it.
    Edit1->setEnabled(on);
    connect(CheckBox1, &QCheckBox::toggled, Edit1, &QWidget::setEnabled);
    Button1 = DialogButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_tssp_set::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    F5Clicks(this, Button1);
    new EnterRuns(Edit1, [this] { Button1Click(); });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("消费一件积 "), this));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("分"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CheckBox1);
    layout->addLayout(row);
    layout->addLayout(RightAlignedRow({Button1, Button2}));
}

// The count is passed even when the box is off; the edit is then only disabled and may still hold
// a number, and SetGoodsPoints stores 0 instead.
void TF_tssp_set::Button1Click()
{
    if (!Tried(this, [&] {
            Points::SetGoodsPoints(m_id, CheckBox1->isChecked(), Edit1->value());
            return true;
        }))
        return;
    accept();
}

TF_tssp::TF_tssp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_tssp"));
    setWindowTitle(QStringLiteral("特殊商品积分"));
    RzTreeView1 = new QTreeView(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    Tried(this, [&] {
        LoadTree(RzTreeView1, QStringLiteral("select * from Part_Class"));
        return true;
    });
    connect(RzTreeView1, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        ChooseCategory(CategoryTree::NodeData(index).Child_Num);
    });
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_tssp::Button1Click);
    Button1 = DialogButton(this, "Button1", QStringLiteral("查询"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("设置"));
    Button3 = DialogButton(this, "Button3", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_tssp::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_tssp::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetReadOnly(true);
    Grid->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90);
    Grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 140);
    Grid->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    Grid->AddColumn(QStringLiteral("cx"), QStringLiteral("商品类型"), 80);
    Grid->AddColumn(QStringLiteral("P_TM"), QStringLiteral("条码"), 110);
    Grid->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价格"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("P_MinimumPrice"), QStringLiteral("最低售价"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("P_Member_Price"), QStringLiteral("会员售价"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("p_jf_zt"), QStringLiteral("启用特殊积分"), 70, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("p_jf"), QStringLiteral("消费一件积多少分"), 90, ColumnKind::Integer);
    m_model = new TDataSetModel(&Query, this);
    Grid->SetDataModel(m_model);
    connect(Grid, &DataGrid::rowActivated, this, &TF_tssp::Button2Click);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入商品编码或名称："), this));
    search->addWidget(Edit1, 1);
    search->addWidget(Button1);
    search->addWidget(Button2);
    search->addWidget(Button3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("设置某个商品按消费的数量积分，不再参与按金额积分。"), this));
    right->addLayout(search);
    right->addWidget(Grid, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(RzTreeView1, 1);
    layout->addLayout(right, 3);
    resize(900, 520);
    runQuery();
}

// The root also empties the search box, so the list returns to all goods in use. Any other
// category keeps the text, and both filters then apply together.
void TF_tssp::ChooseCategory(const QString& code)
{
    if (code.isEmpty() || code == kRootCode) {
        m_code.clear();
        Edit1->clear();
    } else {
        m_code = code;
    }
    runQuery();
}

void TF_tssp::Button1Click()
{
    runQuery();
}

// The two flags given to GoodsSQL and the parameters bound must follow the same tests, since the
// statement holds :pat or :code only when its flag is set. Text "ab" with no category gives
// GoodsSQL(true, false) and binds pat alone. Spaces around the text don't count, so blank text
// means no search.
void TF_tssp::runQuery(const QString& locate)
{
    const QString text = Edit1->text().trimmed();
    Tried(this, [&] {
        Query.Close();
        Query.SQL.Clear();
        Query.SQL.Add(Points::GoodsSQL(!text.isEmpty(), !m_code.isEmpty()));
        if (!text.isEmpty()) Query.Param(QStringLiteral("pat"), ContainsPattern(text));
        if (!m_code.isEmpty()) Query.Param(QStringLiteral("code"), m_code);
        Query.Open();
        return true;
    });
    // Outside the Tried block, so the grid is matched to the query's state after a failed open
    // too.
    m_model->Reload();
    // RecNo counts from 1 and the grid's source rows from 0: goods found at record 4 become source
    // row 3. If the filters no longer list the goods, no row is set here.
    if (!locate.isEmpty() && Query.Locate(QStringLiteral("P_ID"), locate)) Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}

void TF_tssp::Button2Click()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    int row = Grid->CurrentSourceRow();
    if (row < 0) row = 0;
    Query.SetRecNo(row + 1);
    // Kept in its own string, because the query is reopened after the dialog and the id is needed
    // to find the row again.
    const QString id = Query.FieldByName("P_ID").AsString();
    TF_tssp_set dialog(id, Query.FieldByName("P_Name").AsString(),
                       Query.FieldByName("P_RetailPrice").AsCurrency().ToString(2),
                       Query.FieldByName("P_Member_Price").AsCurrency().ToString(2),
                       Query.FieldByName("p_jf_zt").AsInteger() != 0, Query.FieldByName("p_jf").AsInteger(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    runQuery(id);
}
