/*
 * Runs a wizard of three pages (names, first parameters, summary) and creates the account set only
 * when the last page is confirmed. The widgets are the only store of what was typed: input()
 * gathers them afresh for the name check, for the summary and for the creation. m_store does the
 * checking and creating, and a problem tied to a field leads back to the first page. The created
 * set is kept in m_created before the dialog accepts, so the caller may read it once exec has
 * returned Accepted.
 */
#include "shell/acctsets/TF_AccountAddSQL.h"

#include "core/dm/TDM.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The parent owns the button and deletes it. The object name makes it reachable for findChild and
// style sheets, as in the two helpers below.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit would
    // then press one of them. Here Enter is meant to walk through the name fields.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* check(const QString& name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QLineEdit* edit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// Builds all three pages at once and connects them at the end, so values typed on one page survive
// moving to another. The store comes from the data module's settings until SetStore replaces it.
TF_AccountAddSQL::TF_AccountAddSQL(QWidget* parent) : QDialog(parent), m_store(AccountSetStore::FromDM())
{
    setObjectName(QStringLiteral("TF_AccountAddSQL"));
    setWindowTitle(QStringLiteral("新增账套"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    // Pages are addressed by index in the order they are added: 0 names, 1 parameters, 2 summary.
    // A page put in between shifts the numbers used in focusField and the button handlers.
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lay->addWidget(PageControl1);

    // Page 1: names.
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* p1 = new QVBoxLayout(page1);
    auto* form1 = new QFormLayout;
    AdvEdit1 = edit(QStringLiteral("AdvEdit1"), page1);
    // The three limits come from the store, so a text that is too long is stopped while typing.
    AdvEdit1->setMaxLength(AccountSetStore::MaxNameLength);
    AdvEdit2 = edit(QStringLiteral("AdvEdit2"), page1);
    AdvEdit2->setMaxLength(AccountSetStore::MaxDBNameLength);
    AdvEdit3 = edit(QStringLiteral("AdvEdit3"), page1);
    AdvEdit3->setMaxLength(AccountSetStore::MaxRemarkLength);
    form1->addRow(QStringLiteral("账套名称："), AdvEdit1);
    form1->addRow(QStringLiteral("数据库名称："), AdvEdit2);
    form1->addRow(QStringLiteral("账套说明："), AdvEdit3);
    p1->addLayout(form1);
    CheckBox8 = check(QStringLiteral("CheckBox8"), QStringLiteral("默认账套"), page1);
    p1->addWidget(CheckBox8);
    // The set is made on the server the program works with: its own, on this machine, unless the
    // operator chose another one at start-up.
    const QString server = DM && DM->LocalServer ? QStringLiteral("本程序所连接的数据库服务器")
                                                 : QStringLiteral("本机上本程序自带的数据库服务器");
    auto* note = new QLabel(QStringLiteral("数据库名称必须以字母开头，并且不能使用汉字或其它特殊字符。\r\n"
                                           "系统会自动把帐套数据库创建到") +
                                server + QStringLiteral("中。"),
                            page1);
    note->setObjectName(QStringLiteral("Label4"));
    p1->addWidget(note);
    Panel1 = new QWidget(page1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* help = new QVBoxLayout(Panel1);
    auto* helpText = new QLabel(QStringLiteral("账套名称是显示给操作员看的名称，可以使用汉字；\n"
                                               "数据库名称是账套在数据库服务器中的名称，以字母开头，\n"
                                               "只能使用字母、数字和下划线，最多50个字符。\n"
                                               "勾选“默认账套”后，程序启动时直接打开该账套。"),
                                Panel1);
    helpText->setObjectName(QStringLiteral("Label5"));
    help->addWidget(helpText);
    Button9 = button(QStringLiteral("Button9"), QStringLiteral("关闭"), Panel1);
    help->addWidget(Button9, 0, Qt::AlignRight);
    // Needs an explicit hide, since a child widget otherwise appears together with its page.
    // Button8 and Button9 then show and hide it in place, without a window of its own.
    Panel1->hide();
    p1->addWidget(Panel1);
    p1->addStretch(1);
    auto* b1 = new QHBoxLayout;
    Button8 = button(QStringLiteral("Button8"), QStringLiteral("帮助"), page1);
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("下一步"), page1);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("退出"), page1);
    b1->addWidget(Button8);
    b1->addStretch(1);
    b1->addWidget(Button1);
    b1->addWidget(Button2);
    p1->addLayout(b1);
    PageControl1->addWidget(page1);

    // Page 2: the new set's first parameters.
    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto* p2 = new QVBoxLayout(page2);
    auto* alarm = new QHBoxLayout;
    CheckBox1 = check(QStringLiteral("CheckBox1"), QStringLiteral("进货时本次进价与最近进价相差"), page2);
    AdvEdit5 = edit(QStringLiteral("AdvEdit5"), page2);
    AdvEdit5->setText(QStringLiteral("0.00"));
    // Allows up to 13 digits and, after a point, up to 2 more: 12.5 can be typed, the last digit
    // of 12.345 cannot. An empty field passes too, and input() turns it into 0.
    AdvEdit5->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,13}(\\.\\d{0,2})?$")), AdvEdit5));
    AdvEdit5->setMaximumWidth(90);
    alarm->addWidget(CheckBox1);
    alarm->addWidget(AdvEdit5);
    alarm->addWidget(new QLabel(QStringLiteral("元时弹出提示"), page2));
    alarm->addStretch(1);
    p2->addLayout(alarm);
    CheckBox2 = check(QStringLiteral("CheckBox2"), QStringLiteral("销售时销售价小于最低售价时弹出提示"), page2);
    CheckBox4 = check(QStringLiteral("CheckBox4"), QStringLiteral("库存为零时允许出库"), page2);
    CheckBox5 = check(QStringLiteral("CheckBox5"), QStringLiteral("出库时出库数量大于库存量时弹出提示"), page2);
    CheckBox3 = check(QStringLiteral("CheckBox3"), QStringLiteral("POS端销售时使用模糊查询"), page2);
    p2->addWidget(CheckBox2);
    p2->addWidget(CheckBox4);
    p2->addWidget(CheckBox5);
    p2->addWidget(CheckBox3);
    auto* pos = new QHBoxLayout;
    AdvEdit4 = edit(QStringLiteral("AdvEdit4"), page2);
    AdvEdit4->setText(QStringLiteral("0"));
    // Holds the number of decimals to 0 through 4; a 7 is not accepted. The field can still be
    // emptied, which input() reads as 0.
    AdvEdit4->setValidator(new QIntValidator(0, 4, AdvEdit4));
    AdvEdit4->setMaximumWidth(50);
    pos->addWidget(new QLabel(QStringLiteral("POS端结账时保留"), page2));
    pos->addWidget(AdvEdit4);
    pos->addWidget(new QLabel(QStringLiteral("位小数"), page2));
    pos->addStretch(1);
    p2->addLayout(pos);
    CheckBox6 = check(QStringLiteral("CheckBox6"), QStringLiteral("添加商品时自动编号"), page2);
    CheckBox7 = check(QStringLiteral("CheckBox7"), QStringLiteral("添加会员时自动编号"), page2);
    p2->addWidget(CheckBox6);
    p2->addWidget(CheckBox7);
    p2->addStretch(1);
    auto* b2 = new QHBoxLayout;
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("上一步"), page2);
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("下一步"), page2);
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("退出"), page2);
    b2->addStretch(1);
    b2->addWidget(Button5);
    b2->addWidget(Button3);
    b2->addWidget(Button4);
    p2->addLayout(b2);
    PageControl1->addWidget(page2);

    // Page 3: summary.
    auto* page3 = new QWidget(PageControl1);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    auto* p3 = new QVBoxLayout(page3);
    auto* form3 = new QFormLayout;
    // The three value labels stay empty until Button3Click fills them on the way to this page.
    Label10 = new QLabel(page3);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label11 = new QLabel(page3);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label12 = new QLabel(page3);
    Label12->setObjectName(QStringLiteral("Label12"));
    form3->addRow(QStringLiteral("账套名称："), Label10);
    form3->addRow(QStringLiteral("数据库名称："), Label11);
    form3->addRow(QStringLiteral("账套说明："), Label12);
    p3->addLayout(form3);
    p3->addStretch(1);
    auto* b3 = new QHBoxLayout;
    Button6 = button(QStringLiteral("Button6"), QStringLiteral("完成"), page3);
    Button7 = button(QStringLiteral("Button7"), QStringLiteral("退出"), page3);
    b3->addStretch(1);
    b3->addWidget(Button6);
    b3->addWidget(Button7);
    p3->addLayout(b3);
    PageControl1->addWidget(page3);

    // The three exit buttons reject straight away without asking. Nothing has to be undone then,
    // because the set is created nowhere but in Button6Click, which closes the dialog when it
    // succeeds.
    connect(Button1, &QPushButton::clicked, this, &TF_AccountAddSQL::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TF_AccountAddSQL::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button5, &QPushButton::clicked, this, &TF_AccountAddSQL::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TF_AccountAddSQL::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button8, &QPushButton::clicked, Panel1, &QWidget::show);
    connect(Button9, &QPushButton::clicked, Panel1, &QWidget::hide);
    // Enter in the remark moves to "下一步"; in the other names to the next field.
    connect(AdvEdit1, &QLineEdit::returnPressed, AdvEdit2, [this] { AdvEdit2->setFocus(); });
    // The widget given as third argument is the connection's context: when it is destroyed the
    // connection ends, so the lambda cannot run on a deleted field.
    connect(AdvEdit2, &QLineEdit::returnPressed, AdvEdit3, [this] { AdvEdit3->setFocus(); });
    // Only the focus moves here; the names are checked when the button is pressed.
    connect(AdvEdit3, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });
    resize(480, 340);
}

// Takes effect for checks and creations from now on; names that already passed on page 1 are not
// checked here against the new store.
void TF_AccountAddSQL::SetStore(const AccountSetStore& store)
{
    m_store = store;
}

// Reads the widgets of every page, whichever is showing. Before page 2 has been visited it
// therefore returns that page's starting values: amount 0.00, 0 decimals and all boxes off.
NewAccountSet TF_AccountAddSQL::input() const
{
    NewAccountSet s;
    s.Name = AdvEdit1->text();
    // The database name loses outer spaces, so " abc1 " becomes "abc1"; name and remark are kept
    // exactly as typed.
    s.DBName = AdvEdit2->text().trimmed();
    s.Remark = AdvEdit3->text();
    s.MakeDefault = CheckBox8->isChecked();
    // The amount is kept whatever the box says (the box has no effect of its own here).
    s.Params.PurchasePrice_TS =
        Currency::FromString(AdvEdit5->text().trimmed().isEmpty() ? QStringLiteral("0") : AdvEdit5->text().trimmed());
    s.Params.P_MinimumPrice_TS = CheckBox2->isChecked();
    // The box numbers do not follow the order on the page: Fkc is the stock-at-zero box, CK_TS the
    // shortage warning and SelectMH the fuzzy POS search. Check the captions in the constructor
    // before changing this mapping.
    s.Params.Fkc = CheckBox4->isChecked();
    s.Params.CK_TS = CheckBox5->isChecked();
    s.Params.SelectMH = CheckBox3->isChecked();
    // toInt gives 0 for text that is no number, which covers the emptied field.
    s.Params.POSws = AdvEdit4->text().trimmed().toInt();
    s.Params.SPID = CheckBox6->isChecked();
    s.Params.MemberID = CheckBox7->isChecked();
    return s;
}

// Brings the page to the front before setting the focus, as a field on a hidden page cannot take
// it. All three fields are on page 0, so a problem found on the summary page leads back there.
void TF_AccountAddSQL::focusField(SetField f)
{
    switch (f) {
    case SetField::Name:
        PageControl1->setCurrentIndex(0);
        AdvEdit1->setFocus();
        break;
    case SetField::DBName:
        PageControl1->setCurrentIndex(0);
        AdvEdit2->setFocus();
        break;
    case SetField::Remark:
        PageControl1->setCurrentIndex(0);
        AdvEdit3->setFocus();
        break;
    // A problem without a field leaves page and focus where they are.
    case SetField::None:
        break;
    }
}

// Passes the whole input to the check, including page 2's values, which are still the starting
// ones on the first pass. The wizard moves on only when no problem comes back.
void TF_AccountAddSQL::Button1Click()
{
    if (auto problem = m_store.CheckNew(input())) {
        MsgBox::Info(problem->Message, QStringLiteral("系统信息"), this);
        // Set after the message box has closed, because the box takes the focus while it is open.
        focusField(problem->Field);
        return;
    }
    PageControl1->setCurrentIndex(1);
}

// Fills the summary on every pass, so names corrected after a failed creation show up here. It
// goes through input(), hence the database name appears trimmed, just as Create will receive it.
void TF_AccountAddSQL::Button3Click()
{
    const NewAccountSet s = input();
    Label10->setText(s.Name);
    Label11->setText(s.DBName);
    Label12->setText(s.Remark);
    PageControl1->setCurrentIndex(2);
}

// Changes only the page; the parameters entered on page 2 are kept for the next pass.
void TF_AccountAddSQL::Button5Click()
{
    PageControl1->setCurrentIndex(0);
}

// Creates the set and closes the wizard only on success. After a problem the dialog stays open
// with its input, so the operator can correct it and try again.
void TF_AccountAddSQL::Button6Click()
{
    // Read once, so the values given to Create are the same ones later handed to the caller.
    const NewAccountSet s = input();
    std::optional<SetProblem> problem;
    {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        problem = m_store.Create(s);
        // The normal cursor comes back before any message box is shown. Create runs in the
        // window's own thread, so the dialog does not respond until it returns.
        QApplication::restoreOverrideCursor();
    }
    if (problem) {
        if (problem->Field != SetField::None) {
            // Checked again at the last moment: someone made that database in between.
            MsgBox::Info(problem->Message, QStringLiteral("系统信息"), this);
            // Leads from the summary back to page 1, with the focus in the field to correct; both
            // later pages have to be passed again.
            focusField(problem->Field);
        } else {
            MsgBox::Info(problem->Message, QStringLiteral("增加账套失败"), this);
        }
        return;
    }
    // Stored before accept, since the caller reads it as soon as exec returns. A cancelled wizard
    // leaves it unset.
    m_created = s;
    accept();
}
