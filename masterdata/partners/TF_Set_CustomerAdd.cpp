/*
 * Edits one customer on top of the common party form, adding type, discount, salesman and default
 * price kind. The constructor builds the extra fields and the hidden type panel, and EditRecord
 * fills them from the customer list query. Validate and Save both read the form through Gather, so
 * what is checked is what is stored. The type lives in two places, its caption in AdvEdit8 and its
 * code in m_typeCode, which are set together by EditRecord and Button3Click.
 */
#include "masterdata/partners/TF_Set_CustomerAdd.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/WindowRegistry.h"
#include "appkit/staff/RegisteredEditor.h"
#include "platform/MsgBox.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/CategoryTree.h"
#include "core/dm/CategoryTreeRows.h"
#include "core/dm/TDM.h"
#include "masterdata/partners/PartyStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Compared with a node's caption in Button3Click, next to the test of its code, so a node with
// this caption is refused even under another code.
const QString kAllCustomers = QStringLiteral("所有客户");
// The employee editor, opened by name for a new salesman.
const QString kEmployeeEditor = QStringLiteral("TF_Set_PersonnelAdd");
} // namespace

TF_Set_CustomerAdd::TF_Set_CustomerAdd(QWidget* parent)
    : PartyEditor({"F_Set_CustomerAdd", u"客户编号：", u"客户名称：", u"期初建账：", u"禁用该客户", u"默认客户",
                   DataKind::Customers},
                  parent)
{
    setWindowTitle(QStringLiteral("添加客户"));
    AdvEdit8 = new QLineEdit(this);
    AdvEdit8->setObjectName(QStringLiteral("AdvEdit8"));
    // Typing here would change the caption without changing m_typeCode, and Gather sends both.
    AdvEdit8->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral(">"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Set_CustomerAdd::SpeedButton1Click);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(AdvEdit8, 1);
    typeRow->addWidget(SpeedButton1);

    // The discount rate, read on save through the one reading of typed numbers (no key filter).
    AdvEdit9 = new QLineEdit(QStringLiteral("1.000"), this);
    AdvEdit9->setObjectName(QStringLiteral("AdvEdit9"));
    TypedField::ShowDecimalsWhenLeft(AdvEdit9, 3);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    FillSalesmen();
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("+"));
    SpeedButton2->setEnabled(Nav::IsWindowRegistered(kEmployeeEditor));
    // The registry is a single shared instance, not owned by this editor. Naming SpeedButton2 as
    // the context ends the connection with the button, so the lambda is not called after the
    // editor is gone.
    connect(&Nav::WindowRegistry::Instance(), &Nav::WindowRegistry::Changed, SpeedButton2,
            [this] { SpeedButton2->setEnabled(Nav::IsWindowRegistered(kEmployeeEditor)); });
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Set_CustomerAdd::SpeedButton2Click);
    auto* salesRow = new QHBoxLayout;
    salesRow->addWidget(ComboBox1, 1);
    salesRow->addWidget(SpeedButton2);

    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The position in this list is the value itself: EditRecord selects by the number in mrsj and
    // Gather passes currentIndex as priceKind. Putting the captions in another order would give
    // stored numbers another meaning.
    ComboBox2->addItems(PriceKindCaptions());
    ComboBox2->setCurrentIndex(0);

    Form()->addRow(QStringLiteral("客户类型："), typeRow);
    Form()->addRow(QStringLiteral("销售折扣："), AdvEdit9);
    Form()->addRow(QStringLiteral("业务员："), salesRow);
    Form()->addRow(QStringLiteral("默认售价："), ComboBox2);

    // The type panel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    TreeView1 = new QTreeWidget(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    Button3 = new QPushButton(QStringLiteral("确定"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("取消"), Panel1);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {Button3, Button4})
        b->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this, &TF_Set_CustomerAdd::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TF_Set_CustomerAdd::HidePanel);
    // The signal's item and column are dropped; Button3Click takes the current item, which the
    // double click has already set.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_Set_CustomerAdd::Button3Click);
    OnEnter(TreeView1, [this] { Button3Click(); });
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(Button3);
    panelButtons->addWidget(Button4);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(TreeView1);
    panelLayout->addLayout(panelButtons);
    Panel1->hide();
    // Without DM the tree stays empty; the panel still opens, and "确定" then does nothing because
    // there is no current item.
    if (DM) LoadTree(TreeView1, QStringLiteral("select * from Customer_Type order by ID"));

    SetEnterOrder({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, ComboBox1,
                   ComboBox2});
    OnEnter(ComboBox1, [this] { ComboBox2->setFocus(); });
    // The last box sends the focus back up the form, to AdvEdit6, or to AdvEdit5 while AdvEdit6 is
    // disabled, since a disabled field cannot take the focus.
    OnEnter(ComboBox2, [this] {
        if (AdvEdit6->isEnabled())
            AdvEdit6->setFocus();
        else
            AdvEdit5->setFocus();
    });
    FinishLayout(Panel1);
}

void TF_Set_CustomerAdd::FillSalesmen()
{
    ComboBox1->clear();
    // The blank first entry stands for no salesman; Gather then passes an empty name.
    ComboBox1->addItem(QString());
    TMyADOQuery q;
    // coalesce counts an employee whose stop flag is null as active; a plain comparison with 0
    // would leave that employee out.
    q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0) = 0"
                             " order by Personnel_id"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        ComboBox1->addItem(q.FieldByName("Personnel_Name").AsString());
}

QString TF_Set_CustomerAdd::NextCode()
{
    return CustomerStore::NextCode();
}

// Returns false before any field is touched when the code is not found. Otherwise the fields of
// this class are set first and LoadForEdit then fills the common ones.
bool TF_Set_CustomerAdd::EditRecord(const QString& code)
{
    TMyADOQuery q;
    // The condition is appended with "and", so CustomerListSQL has to end inside a where clause.
    q.SQL.Add(CustomerListSQL() + QStringLiteral(" and c.C_ID = :v0"));
    q.Param(QStringLiteral("v0"), code);
    q.Open();
    if (q.IsEmpty()) return false;
    AdvEdit8->setText(q.FieldByName("NoteName").AsString());
    m_typeCode = q.FieldByName("C_Type").AsString();
    AdvEdit9->setText(q.FieldByName("xszk").AsCurrency().ToString(3));
    const QString salesman = q.FieldByName("C_Personnel_Name").AsString();
    // A salesman who has since been stopped is missing from FillSalesmen's list. Adding the stored
    // name keeps it selected, so saving some other change does not lose it. An empty name finds
    // the blank entry.
    if (ComboBox1->findText(salesman) < 0) ComboBox1->addItem(salesman);
    ComboBox1->setCurrentIndex(ComboBox1->findText(salesman));
    // Keeps a stored number within the list: with four captions, 7 would select index 3 and -1
    // index 0.
    ComboBox2->setCurrentIndex(qBound(0, q.FieldByName("mrsj").AsInteger(), ComboBox2->count() - 1));
    // The values go by position. Two texts, two flags or the two amounts could be swapped and the
    // code would still compile, so keep this order in step with the record LoadForEdit takes.
    LoadForEdit({q.FieldByName("C_ID").AsString(), q.FieldByName("C_Name").AsString(),
                 q.FieldByName("C_Linkman").AsString(), q.FieldByName("C_Tel").AsString(),
                 q.FieldByName("C_Address").AsString(), q.FieldByName("C_BZ").AsString(),
                 q.FieldByName("C_Stop").AsInteger() != 0, q.FieldByName("mr").AsInteger() != 0,
                 q.FieldByName("Customer_Qcje").AsCurrency(), q.FieldByName("C_Money").AsCurrency()},
                QStringLiteral("修改客户"));
    return true;
}

CustomerInput TF_Set_CustomerAdd::Gather() const
{
    CustomerInput in;
    FillInput(in);
    in.typeCode = m_typeCode;
    in.typeName = AdvEdit8->text();
    // The fallback of zero keeps Gather from failing on unreadable text. It is not what gets
    // stored for such text, because Validate refuses an empty reading before it calls Gather.
    in.discount = TypedField::Peek(AdvEdit9).value_or(Currency());
    in.salesman = ComboBox1->currentText();
    in.priceKind = ComboBox2->currentIndex();
    return in;
}

std::optional<PartyEditor::Outcome> TF_Set_CustomerAdd::Validate()
{
    // A rate above 0 and at most 1 (1: no discount); anything else is refused, not made 1.
    const std::optional<Currency> discount = TypedField::Peek(AdvEdit9);
    // The empty reading is tested first, so the comparisons always have a value. 0.850 and 1.000
    // pass; 0, -0.1 and 1.001 are refused.
    if (!discount || *discount <= Currency() || *discount > Currency::FromInt(1))
        return Outcome{QStringLiteral("销售折扣应大于0且不大于1，请重新输入！"), AdvEdit9};
    // The store's own checks follow, and the part they object to is turned into the field to
    // focus. For any part other than code, name and type the focus stays null.
    if (const auto p = CustomerStore::Validate(Gather())) {
        QWidget* focus = p->focus == PartyField::Code   ? AdvEdit1
                         : p->focus == PartyField::Name ? AdvEdit2
                         : p->focus == PartyField::Type ? AdvEdit8
                                                        : nullptr;
        return Outcome{p->message, focus};
    }
    return std::nullopt;
}

std::optional<QString> TF_Set_CustomerAdd::Save()
{
    return CustomerStore::Save(Gather());
}

// Opens the panel with the customer's present type selected, so that "确定" straight away keeps it.
// When no node matches, the top node is expanded to bring its children into view.
void TF_Set_CustomerAdd::SpeedButton1Click()
{
    Panel1->show();
    QTreeWidgetItem* found = nullptr;
    const QString text = AdvEdit8->text();
    if (!text.isEmpty()) {
        // The search goes by caption at any depth of the tree; of several nodes with the same
        // caption the first hit is selected.
        const auto hits = TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (!hits.isEmpty()) found = hits.first();
    }
    if (found) {
        TreeView1->setCurrentItem(found);
    } else if (TreeView1->topLevelItemCount() > 0) {
        TreeView1->expandItem(TreeView1->topLevelItem(0));
    }
    TreeView1->setFocus();
}

void TF_Set_CustomerAdd::Button3Click()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    // With nothing selected the panel stays open and the type keeps its value.
    if (!item) return;
    // The top node stands for all customers (whatever an older account set calls it).
    const QString code = CategoryTree::NodeData(item).Child_Num;
    if (code == CategoryTree::FirstNodeCode || item->text(0) == kAllCustomers) {
        MsgBox::Info(QStringLiteral("“所有客户”代表全部客户，不能作为客户类型，请选择其下的类型！"), QStringLiteral("系统信息"),
                     this);
        TreeView1->setFocus();
        return;
    }
    // Caption and code change together here, after the refusals, so a refused choice leaves the
    // earlier type whole.
    AdvEdit8->setText(item->text(0));
    m_typeCode = code;
    HidePanel();
    AdvEdit9->setFocus();
}

void TF_Set_CustomerAdd::HidePanel()
{
    Panel1->hide();
    // Inside another widget the host decides the size, so the editor resizes itself only as a
    // window of its own.
    if (!isWindow()) return;
    // The layout has to be recomputed first; adjustSize could otherwise still count the hidden
    // panel and leave the window too tall.
    layout()->activate();
    adjustSize();
}

void TF_Set_CustomerAdd::SpeedButton2Click()
{
    std::optional<EditedRecord> added;
    try {
        added = RunRegisteredEditor(kEmployeeEditor, this);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // A cancelled editor and a blank name both come out as an empty string, and the present choice
    // stays.
    const QString name = added ? added->name.trimmed() : QString();
    if (name.isEmpty()) return;
    // The name is appended without a reload, so a stopped salesman added by EditRecord stays in
    // the list. The new entry is selected by its position, the last one.
    ComboBox1->addItem(name);
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}
