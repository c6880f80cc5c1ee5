/*
 * Runs the bulk SMS window as five tabs on top of SmsCenter, which does the logins, checks,
 * sending and record queries. The member and customer lists gather phones into Memo5 on the custom
 * page, where SendClick checks numbers and text, sends, and shows the outcome in Memo7. The lists
 * show datasets that belong to DM, so each open, filter or close here is followed by a Reload of
 * the matching model, and done() closes them. All pages must be built before loadSettings fills
 * their widgets, and m_loading keeps that filling from being taken for user input.
 */
#include "members/sms/TF_SMS.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/PeriodMenu.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/sms/SmsCenter.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "members/sms/TF_SMS_Excel.h"
#include "members/sms/TF_SMS_Pass.h"
#include "members/sms/TF_SMS_Txt.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridExport.h"
#include "appkit/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kInfo = QStringLiteral("系统信息");

// Takes a pointer to a member, so DM is looked up at the call and not earlier; DM must be set by
// then.
TMyADOQuery& Shared(TDMDataset TDM::*member)
{
    return (DM->*member).Query();
}

// Runs a step that reads or writes the database; its error is shown.
template <typename F> bool Run(QWidget* parent, F f)
{
    // Only EDatabaseError is caught, other exceptions pass through. Callers that need the result
    // of f test the return value; the list queries ignore it and reload their model either way.
    try {
        f();
        return true;
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), kInfo, parent);
        return false;
    }
}

} // namespace

TF_SMS::TF_SMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS"));
    setWindowTitle(QStringLiteral("短信群发"));
    auto* top = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // The order of the tabs is part of the logic: SendToAll, SendToCurrent and TakeNumbers open
    // the custom page by its index 3.
    PageControl1->addTab(buildSettingsPage(), QStringLiteral("短信设置"));
    PageControl1->addTab(buildMembersPage(), QStringLiteral("会员短信群发"));
    PageControl1->addTab(buildCustomersPage(), QStringLiteral("客户短信群发"));
    PageControl1->addTab(buildCustomPage(), QStringLiteral("自定义短信群发"));
    PageControl1->addTab(buildRecordsPage(), QStringLiteral("短信发送查询"));
    top->addWidget(PageControl1);
    resize(820, 560);

    // Has to follow the builders, because it writes to widgets of page 0 and to AdvComboBox1 of
    // page 1, whose pointers are set there.
    loadSettings();
    PageControl1->setCurrentIndex(0);
}

TF_SMS::~TF_SMS() = default;

// ---- Page 0 ------------------------------------------------------------------------------------

QWidget* TF_SMS::buildSettingsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* account = new QGroupBox(QStringLiteral("短信帐号"), page);
    auto* grid = new QGridLayout(account);
    AdvEdit1 = named(new QLineEdit(account), "AdvEdit1");
    AdvEdit2 = named(new QLineEdit(account), "AdvEdit2");
    AdvEdit2->setEchoMode(QLineEdit::Password);
    ComboBox1 = named(new QComboBox(account), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("网通用户"), QStringLiteral("电信用户")});
    BitBtn1 = DialogButton(account, "BitBtn1", QStringLiteral("登录"));
    BitBtn2 = DialogButton(account, "BitBtn2", QStringLiteral("显示余额"));
    BitBtn10 = DialogButton(account, "BitBtn10", QStringLiteral("修改密码"));
    Label9 = named(new QLabel(account), "Label9");
    CheckBox5 = named(new QCheckBox(QStringLiteral("软件启动时自动登录"), account), "CheckBox5");
    grid->addWidget(new QLabel(QStringLiteral("用户名称："), account), 0, 0);
    grid->addWidget(AdvEdit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户密码："), account), 1, 0);
    grid->addWidget(AdvEdit2, 1, 1);
    grid->addWidget(ComboBox1, 2, 1);
    grid->addWidget(CheckBox5, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn10);
    buttons->addWidget(new QLabel(QStringLiteral("剩余条数："), account));
    buttons->addWidget(Label9);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 2);
    layout->addWidget(account);

    auto* chain = new EnterChain(this);
    chain->SetOrder({AdvEdit1, AdvEdit2, BitBtn1});
    chain->OnEnter(BitBtn1, [this] { LoginClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TF_SMS::LoginClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_SMS::BalanceClick);
    connect(BitBtn10, &QPushButton::clicked, this, &TF_SMS::PasswordClick);

    auto* templates = new QGridLayout;
    // One row for each template box. The row number also goes to SaveTemplateClick, which has its
    // own lists of template kinds and memos, so a change of order here must be made there too, and
    // in the assignments after the loop.
    const struct {
        const char* check;
        const char* caption;
        const char* memo;
        SmsCenter::Switch sw;
    } rows[] = {
        {"CheckBox1", "会员生日提醒发送短信", "Memo1", SmsCenter::Switch::Birthday},
        {"CheckBox2", "会员交费时发送短信", "Memo2", SmsCenter::Switch::TopUp},
        {"CheckBox3", "会员消费时发送短信", "Memo3", SmsCenter::Switch::MemberSpend},
        {"CheckBox6", "客户消费时发送短信", "Memo9", SmsCenter::Switch::CustomerSpend},
    };
    QCheckBox* checks[4];
    QPlainTextEdit* memos[4];
    for (int i = 0; i < 4; ++i) {
        auto* box = new QGroupBox(page);
        auto* v = new QVBoxLayout(box);
        checks[i] = named(new QCheckBox(QString::fromUtf8(rows[i].caption), box), rows[i].check);
        memos[i] = named(new QPlainTextEdit(box), rows[i].memo);
        auto* counter = new QLabel(AutoSms::CounterText({}), box);
        counter->setObjectName(QStringLiteral("Counter%1").arg(i + 1));
        // The temporary QByteArray lives until the end of the full expression, so the pointer from
        // constData() is valid for the whole call but must not be kept beyond it.
        SaveButtons[i] = DialogButton(box, QStringLiteral("SaveButton%1").arg(i + 1).toLatin1().constData(),
                                      QStringLiteral("保存"));
        ClearButtons[i] = DialogButton(box, QStringLiteral("ClearButton%1").arg(i + 1).toLatin1().constData(),
                                       QStringLiteral("清空"));
        v->addWidget(checks[i]);
        v->addWidget(memos[i]);
        auto* row = RightAlignedRow({SaveButtons[i], ClearButtons[i]});
        row->insertWidget(0, counter);
        v->addLayout(row);
        // Fills a grid of two columns row by row: i = 2 lands in row 1, column 0, and i = 3 in row
        // 1, column 1.
        templates->addWidget(box, i / 2, i % 2);
        // A local copy for the lambda to capture by value; the memos array itself is gone once
        // this method returns.
        QPlainTextEdit* memo = memos[i];
        connect(memo, &QPlainTextEdit::textChanged, counter,
                [memo, counter] { counter->setText(AutoSms::CounterText(memo->toPlainText())); });
        connect(SaveButtons[i], &QPushButton::clicked, this, [this, i] { SaveTemplateClick(i); });
        // Empties only the box, and the counter follows through textChanged. The stored template
        // changes when the save button is pressed.
        connect(ClearButtons[i], &QPushButton::clicked, memo, &QPlainTextEdit::clear);
        const SmsCenter::Switch sw = rows[i].sw;
        QCheckBox* check = checks[i];
        // A switch is written as soon as it is toggled, independent of the save button for its
        // text. The m_loading test stops loadSettings from writing back the values it has just
        // read.
        connect(check, &QCheckBox::toggled, this, [this, sw](bool on) {
            if (!m_loading) Run(this, [&] { SmsCenter::SetSwitch(sw, on); });
        });
    }
    // Wired apart from the table because this switch has no template text of its own.
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading) Run(this, [&] { SmsCenter::SetSwitch(SmsCenter::Switch::AutoLogin, on); });
    });
    // From here on the other methods use the named members; loadSettings and SaveTemplateClick
    // depend on these being set.
    CheckBox1 = checks[0];
    CheckBox2 = checks[1];
    CheckBox3 = checks[2];
    CheckBox6 = checks[3];
    Memo1 = memos[0];
    Memo2 = memos[1];
    Memo3 = memos[2];
    Memo9 = memos[3];
    layout->addLayout(templates, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("可用参数：<会员卡号> <会员姓名> <交费金额> <消费金额> <累计消费> <本次积分> <当前积分> <卡内余额> "
                       "<当前日期> <当前时间> <生日日期> <兑换积分> <客户名称> <应收金额> <实收金额> <优惠金额> <欠款金额>"),
        page));
    // Reaches the label added just above as the last item of the layout. The cast holds only while
    // nothing else is added in between.
    static_cast<QLabel*>(layout->itemAt(layout->count() - 1)->widget())->setWordWrap(true);
    return page;
}

void TF_SMS::loadSettings()
{
    m_loading = true; // the switches' reactions write nothing while the row is loaded
    Run(this, [&] {
        // If this read throws, Run reports it and the widgets below keep their state, but control
        // still comes back to the lines that fill the type list and reset m_loading.
        const SmsCenter::Settings s = SmsCenter::ReadSettings();
        AdvEdit1->setText(s.account);
        AdvEdit2->clear(); // the stored password is never shown
        AdvEdit2->setPlaceholderText(s.passwordStored ? QStringLiteral("（已保存，不修改请留空）") : QString());
        // Every stored value other than 1 selects the first entry, so the index stays within the
        // two items: 1 gives 1, while 0 or 5 gives 0.
        ComboBox1->setCurrentIndex(s.net == 1 ? 1 : 0);
        CheckBox5->setChecked(s.autoLogin);
        CheckBox1->setChecked(s.birthdayOn);
        CheckBox2->setChecked(s.topUpOn);
        CheckBox3->setChecked(s.memberSpendOn);
        CheckBox6->setChecked(s.customerSpendOn);
        Memo1->setPlainText(s.birthdayText);
        Memo2->setPlainText(s.topUpText);
        Memo3->setPlainText(s.memberSpendText);
        Memo9->setPlainText(s.customerSpendText);
    });
    // Runs apart from the settings, so an error there does not leave the type list empty. Adding
    // the first item to an empty combo box changes its current index, which would start
    // QueryMembers if m_loading were not still set.
    Run(this, [&] { AdvComboBox1->addItems(SmsCenter::MemberTypeChoices()); });
    m_loading = false;
}

// Passes the typed values to SmsCenter and reacts to three outcomes: a database error, already
// shown by Run, ends it; a refusal shows its message and moves the focus to the field at fault; a
// success resets the password box and refreshes the balance.
void TF_SMS::LoginClick()
{
    // Declared outside the inner block so that the result outlives the WaitCursor, which is
    // destroyed before r.message is shown.
    SmsCenter::LoginResult r;
    {
        WaitCursor wait;
        if (!Run(this, [&] { r = SmsCenter::Login(AdvEdit1->text(), AdvEdit2->text(), ComboBox1->currentIndex()); }))
            return;
    }
    if (!r.message.isEmpty()) MsgBox::Info(r.message, kInfo, this);
    if (r.focus == SmsCenter::Focus::Account) AdvEdit1->setFocus();
    if (r.focus == SmsCenter::Focus::Password) AdvEdit2->setFocus();
    if (!r.ok) return;
    // Brings the password box to the state loadSettings gives it for a stored password, without
    // reading the settings again.
    AdvEdit2->clear();
    AdvEdit2->setPlaceholderText(QStringLiteral("（已保存，不修改请留空）"));
    BalanceClick();
}

// Also called by LoginClick after a successful login. Code 0 puts the balance in Label9 without a
// message box; another code shows the message and leaves the earlier text of Label9 standing.
void TF_SMS::BalanceClick()
{
    SmsCenter::BalanceResult r;
    {
        WaitCursor wait;
        r = SmsCenter::QueryBalance();
    }
    if (r.code == 0) {
        Label9->setText(r.label);
        return;
    }
    MsgBox::Info(r.message, kInfo, this);
}

void TF_SMS::PasswordClick()
{
    TF_SMS_Pass dialog(this);
    dialog.exec();
}

// The index is the row number from buildSettingsPage, 0 to 3, and picks from both lists in
// parallel: 3 means CustomerSpend with the text of Memo9.
void TF_SMS::SaveTemplateClick(int index)
{
    static const SmsCenter::Template kinds[] = {SmsCenter::Template::Birthday, SmsCenter::Template::TopUp,
                                                SmsCenter::Template::MemberSpend, SmsCenter::Template::CustomerSpend};
    QPlainTextEdit* memo = QList<QPlainTextEdit*>{Memo1, Memo2, Memo3, Memo9}.at(index);
    SmsCenter::TemplateResult r;
    // After a database error r is still in its initial state and Run has already told the user, so
    // there is nothing more to show.
    if (!Run(this, [&] { r = SmsCenter::SaveTemplate(kinds[index], memo->toPlainText()); })) return;
    MsgBox::Info(r.message, kInfo, this);
    if (r.saved) return;
    memo->setFocus();
    // A refusal may point at one character: selectFrom 5 selects from position 5 to 6. A negative
    // value means there is no position, and the memo only gets the focus.
    if (r.selectFrom >= 0) selectInText(memo, r.selectFrom, 1);
}

// Positions count UTF-16 units from the start of the document, and from + length must not go past
// its end. CheckNumbersClick and Get_Str use this as well to show where a text was refused.
void TF_SMS::selectInText(QPlainTextEdit* edit, int from, int length)
{
    QTextCursor cursor = edit->textCursor();
    // The first call moves anchor and position together, the second moves only the position, which
    // makes the selection. With from 4 and length 3 the anchor stays at 4 and the position ends at
    // 7.
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection shows only once it is set back.
    edit->setTextCursor(cursor);
}

// ---- Pages 1 and 2 -----------------------------------------------------------------------------

QWidget* TF_SMS::buildMembersPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    Edit1 = named(new QLineEdit(page), "Edit1");
    Edit1->setToolTip(QStringLiteral("请输入会员编号、会员姓名、姓名简码、电话号码等信息查询"));
    Edit1->setPlaceholderText(Edit1->toolTip());
    Button1 = DialogButton(page, "Button1", QStringLiteral("查询"));
    AdvComboBox1 = named(new QComboBox(page), "AdvComboBox1");
    Button3 = DialogButton(page, "Button3", QStringLiteral("群发短信"));
    bar->addWidget(Edit1, 1);
    bar->addWidget(Button1);
    bar->addWidget(new QLabel(QStringLiteral("会员类型："), page));
    bar->addWidget(AdvComboBox1);
    bar->addWidget(Button3);
    layout->addLayout(bar);

    DBGridEh1 = named(new DataGrid(page), "DBGridEh1");
    DBGridEh1->AddColumn(QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("M_Type"), QStringLiteral("会员类型"), 80);
    DBGridEh1->AddColumn(QStringLiteral("M_Integral"), QStringLiteral("会员积分"), 70, ColumnKind::Integer);
    DBGridEh1->AddColumn(QStringLiteral("M_Money"), QStringLiteral("卡内金额"), 80, ColumnKind::Money).FooterSum();
    DBGridEh1->AddColumn(QStringLiteral("M_Consume"), QStringLiteral("累计消费"), 80, ColumnKind::Money).FooterSum();
    DBGridEh1->AddColumn(QStringLiteral("M_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh1->AddColumn(QStringLiteral("Add_RQ"), QStringLiteral("加入日期"), 80);
    DBGridEh1->AddColumn(QStringLiteral("M_Sex"), QStringLiteral("性别"), 40);
    DBGridEh1->AddColumn(QStringLiteral("M_Birthday"), QStringLiteral("会员生日"), 60);
    DBGridEh1->AddColumn(QStringLiteral("End_Data"), QStringLiteral("到期日期"), 80);
    DBGridEh1->AddColumn(QStringLiteral("M_Credentials"), QStringLiteral("证件号码"), 130);
    DBGridEh1->AddColumn(QStringLiteral("M_Address"), QStringLiteral("联系地址"), 150);
    DBGridEh1->AddColumn(QStringLiteral("M_Bz"), QStringLiteral("备注"), 150);
    // The window owns the model, DM the dataset. Code that opens, filters or closes ADOsms1 has to
    // call Reload on this model afterwards.
    m_members = new TDataSetModel(&Shared(&TDM::ADOsms1), this);
    DBGridEh1->SetDataModel(m_members);
    layout->addWidget(DBGridEh1, 1);

    connect(Edit1, &QLineEdit::returnPressed, this, &TF_SMS::QueryMembers);
    connect(Button1, &QPushButton::clicked, this, &TF_SMS::QueryMembers);
    // Choosing a type queries at once, with no press of Button1. While loadSettings adds the
    // choices, m_loading holds this back.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) QueryMembers();
    });
    // In the calls shared by both lists, false stands for members and true for customers.
    connect(Button3, &QPushButton::clicked, this, [this] { SendToAll(false); });
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this] { SendToCurrent(false); });
    // The view is a scroll area, so Qt reports the point in the coordinates of its viewport.
    // Mapping it from the view itself would shift the menu by the size of the headers.
    DBGridEh1->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showListMenu(false, DBGridEh1->View()->viewport()->mapToGlobal(p)); });
    return page;
}

QWidget* TF_SMS::buildCustomersPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    Edit3 = named(new QLineEdit(page), "Edit3");
    Edit3->setToolTip(QStringLiteral("请输入客户编号、客户姓名、姓名简码、电话号码等信息查询"));
    Edit3->setPlaceholderText(Edit3->toolTip());
    Button10 = DialogButton(page, "Button10", QStringLiteral("查询"));
    // Only displays the choice. The query uses m_customerType, so the text is read-only and is
    // changed by ChooseCustomerType together with that key.
    AdvEditBtn2 = named(new QLineEdit(QStringLiteral("所有客户"), page), "AdvEditBtn2");
    AdvEditBtn2->setReadOnly(true);
    TypeButton = named(new QToolButton(page), "TypeButton");
    TypeButton->setText(QStringLiteral("…"));
    Button12 = DialogButton(page, "Button12", QStringLiteral("群发短信"));
    bar->addWidget(Edit3, 1);
    bar->addWidget(Button10);
    bar->addWidget(new QLabel(QStringLiteral("客户类型："), page));
    bar->addWidget(AdvEditBtn2);
    bar->addWidget(TypeButton);
    bar->addWidget(Button12);
    layout->addLayout(bar);

    Panel1 = named(new QWidget(page), "Panel1");
    auto* panel = new QVBoxLayout(Panel1);
    RzTreeView1 = named(new QTreeWidget(Panel1), "RzTreeView1");
    RzTreeView1->setHeaderHidden(true);
    Button15 = DialogButton(Panel1, "Button15", QStringLiteral("确定"));
    Button16 = DialogButton(Panel1, "Button16", QStringLiteral("取消"));
    panel->addWidget(RzTreeView1);
    panel->addLayout(RightAlignedRow({Button15, Button16}));
    // Stays hidden until TypeButton opens it, and is hidden again by Button16 or by a choice in
    // the tree.
    Panel1->hide();
    layout->addWidget(Panel1);

    DBGridEh3 = named(new DataGrid(page), "DBGridEh3");
    DBGridEh3->AddColumn(QStringLiteral("C_ID"), QStringLiteral("客户编号"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh3->AddColumn(QStringLiteral("C_Name"), QStringLiteral("客户名称"), 140).FooterCount();
    DBGridEh3->AddColumn(QStringLiteral("NoteName"), QStringLiteral("客户类型"), 80);
    DBGridEh3->AddColumn(QStringLiteral("C_Linkman"), QStringLiteral("联系人"), 80);
    DBGridEh3->AddColumn(QStringLiteral("xszk"), QStringLiteral("销售折扣"), 60, ColumnKind::Number);
    DBGridEh3->AddColumn(QStringLiteral("C_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh3->AddColumn(QStringLiteral("C_Address"), QStringLiteral("联系地址"), 150);
    DBGridEh3->AddColumn(QStringLiteral("C_BZ"), QStringLiteral("备注"), 150);
    m_customers = new TDataSetModel(&Shared(&TDM::ADOsms3), this);
    DBGridEh3->SetDataModel(m_customers);
    layout->addWidget(DBGridEh3, 1);

    connect(Edit3, &QLineEdit::returnPressed, this, &TF_SMS::QueryCustomers);
    connect(Button10, &QPushButton::clicked, this, &TF_SMS::QueryCustomers);
    // The tree is read anew at each click, so customer types changed in the meantime show up
    // without reopening the window.
    connect(TypeButton, &QToolButton::clicked, this, [this] {
        Run(this, [&] { LoadTree(RzTreeView1, QStringLiteral("select * from Customer_Type")); });
        Panel1->show();
        RzTreeView1->setFocus();
    });
    connect(Button15, &QPushButton::clicked, this, &TF_SMS::ChooseCustomerType);
    // The signal's item and column are dropped, as the slot takes no arguments; ChooseCustomerType
    // reads currentItem(), which a double click has already set to the clicked node.
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_SMS::ChooseCustomerType);
    // Cancelling only hides the panel: m_customerType and the text beside it keep the earlier
    // choice.
    connect(Button16, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(Button12, &QPushButton::clicked, this, [this] { SendToAll(true); });
    connect(DBGridEh3, &DataGrid::rowActivated, this, [this] { SendToCurrent(true); });
    DBGridEh3->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh3->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showListMenu(true, DBGridEh3->View()->viewport()->mapToGlobal(p)); });
    return page;
}

// The one place that ties the customers flag to a dataset: ADOsms3 for customers, ADOsms1 for
// members. A caller that picks a model or a grid by the same flag must choose the matching one.
TMyADOQuery& TF_SMS::ListQuery(bool customers)
{
    return Shared(customers ? &TDM::ADOsms3 : &TDM::ADOsms1);
}

void TF_SMS::QueryMembers()
{
    WaitCursor wait;
    TMyADOQuery& q = ListQuery(false);
    Run(this, [&] { SmsCenter::OpenMembers(q, Edit1->text(), AdvComboBox1->currentText()); });
    // Runs after a failed open too, so the grid follows whatever state the dataset was left in.
    m_members->Reload();
}

void TF_SMS::QueryCustomers()
{
    WaitCursor wait;
    TMyADOQuery& q = ListQuery(true);
    // Filters by the key in m_customerType and not by the displayed name; an empty key stands for
    // all customers.
    Run(this, [&] { SmsCenter::OpenCustomers(q, Edit3->text(), m_customerType); });
    m_customers->Reload();
}

void TF_SMS::ChooseCustomerType()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    // Without a current node nothing is chosen: the panel stays open and the earlier type remains
    // in force.
    if (!node) return;
    if (!node->parent()) { // the top node: every customer
        m_customerType.clear();
        AdvEditBtn2->setText(QStringLiteral("所有客户"));
    } else {
        // Key and caption are set together, since one drives the query and the other is all the
        // user sees of it.
        m_customerType = CategoryTree::NodeData(node).Child_Num;
        AdvEditBtn2->setText(node->text(0));
    }
    Panel1->hide();
    // A new type takes effect at once, combined with whatever is typed in Edit3.
    QueryCustomers();
    Edit3->setFocus();
}

void TF_SMS::showListMenu(bool customers, const QPoint& globalPos)
{
    // On the stack is enough, because exec() returns only after the menu has closed; the actions
    // belong to the menu and go with it.
    QMenu menu(this);
    const QString who = customers ? QStringLiteral("客户") : QStringLiteral("会员");
    menu.addAction(QStringLiteral("给当前查到的所有%1发短信").arg(who), this, [this, customers] { SendToAll(customers); });
    menu.addAction(QStringLiteral("给当前选中的%1发短信").arg(who), this, [this, customers] { SendToCurrent(customers); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("只显示有电话的%1").arg(who), this, [this, customers] { OnlyWithPhone(customers); });
    menu.exec(globalPos);
}

// Replaces the list in Memo5 with the phones of the queried records and opens the custom page;
// nothing is sent until the user presses the send button there. If the list was never opened or
// has no records, both the box and the tab stay as they are.
void TF_SMS::SendToAll(bool customers)
{
    TMyADOQuery& q = ListQuery(customers);
    if (!q.Active() || q.IsEmpty()) return;
    const char* field = customers ? "C_Tel" : "M_Tel";
    QStringList phones;
    // The loop moves the current record of a dataset that the grid also uses, so its number is
    // kept and restored after the walk.
    const int keep = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) phones << q.FieldByName(QLatin1String(field)).AsString();
    q.SetRecNo(keep);
    // Phones are collected as stored, empty ones included; which of them go into the list is left
    // to BulkNumbers.
    ReplaceNumbers(SmsCenter::BulkNumbers(phones).join(QLatin1Char('\n')));
    PageControl1->setCurrentIndex(3);
}

void TF_SMS::SendToCurrent(bool customers)
{
    TMyADOQuery& q = ListQuery(customers);
    if (!q.Active() || q.IsEmpty()) return;
    DataGrid* grid = customers ? DBGridEh3 : DBGridEh1;
    const int row = grid->CurrentSourceRow();
    // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. With no current row
    // the dataset's own current record is used.
    if (row >= 0) q.SetRecNo(row + 1);
    const QString phone = q.FieldByName(QLatin1String(customers ? "C_Tel" : "M_Tel")).AsString().trimmed();
    // The single phone is only trimmed and does not go through BulkNumbers. A record without a
    // phone leaves Memo5 empty.
    ReplaceNumbers(phone);
    PageControl1->setCurrentIndex(3);
}

void TF_SMS::OnlyWithPhone(bool customers)
{
    TMyADOQuery& q = ListQuery(customers);
    if (!q.Active()) return;
    // The filter captures this by value, because the dataset keeps the filter after this method
    // has returned.
    const QString field = customers ? QStringLiteral("C_Tel") : QStringLiteral("M_Tel");
    q.SetFilter([field](const TMyADOQuery& row) { return !row.FieldByName(field).AsString().isEmpty(); });
    // Setting the filter and switching it on are separate steps, and the model needs the Reload
    // afterwards to drop the rows that are filtered out.
    q.SetFiltered(true);
    (customers ? m_customers : m_members)->Reload();
}

// ---- Page 3 ------------------------------------------------------------------------------------

QWidget* TF_SMS::buildCustomPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);

    auto* numbers = new QVBoxLayout;
    Memo5 = named(new QPlainTextEdit(page), "Memo5");
    Label12 = named(new QLabel(SmsCenter::CountText({}), page), "Label12");
    Button6 = DialogButton(page, "Button6", QStringLiteral("导入文本文件"));
    Button7 = DialogButton(page, "Button7", QStringLiteral("导入EXCEL文件"));
    Label24 = DialogButton(page, "Label24", QStringLiteral("检查手机号"));
    Label24->setFlat(true);
    numbers->addWidget(new QLabel(QStringLiteral("手机号（每行一个）："), page));
    numbers->addWidget(Memo5, 1);
    numbers->addWidget(Label12);
    auto* imports = new QHBoxLayout;
    imports->addWidget(Button6);
    imports->addWidget(Button7);
    imports->addWidget(Label24);
    numbers->addLayout(imports);
    layout->addLayout(numbers, 1);

    auto* right = new QVBoxLayout;
    MessageStack = named(new QStackedWidget(page), "MessageStack");
    auto* textPage = new QWidget(MessageStack);
    auto* textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral("群发短信的内容请不要使用参数；不要存在# % && [ ]等字符。"), textPage);
    // The default format guesses whether a text is markup; plain text makes sure the listed
    // special characters appear as written.
    hint->setTextFormat(Qt::PlainText);
    Memo6 = named(new QPlainTextEdit(textPage), "Memo6");
    Label13 = named(new QLabel(AutoSms::CounterText({}), textPage), "Label13");
    textLayout->addWidget(hint);
    textLayout->addWidget(Memo6, 1);
    textLayout->addWidget(Label13);
    auto* resultPage = new QWidget(MessageStack);
    auto* resultLayout = new QVBoxLayout(resultPage);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    Memo7 = named(new QPlainTextEdit(resultPage), "Memo7");
    Memo7->setReadOnly(true);
    Button9 = DialogButton(resultPage, "Button9", QStringLiteral("返回"));
    resultLayout->addWidget(new QLabel(QStringLiteral("返回信息"), resultPage));
    resultLayout->addWidget(Memo7, 1);
    resultLayout->addLayout(RightAlignedRow({Button9}));
    // The order fixes the indexes: 0 is the message being written, 1 the result. SendClick and
    // Button9 switch between them by number.
    MessageStack->addWidget(textPage);
    MessageStack->addWidget(resultPage);
    right->addWidget(MessageStack, 1);
    Button8 = DialogButton(page, "Button8", QStringLiteral("内容检查"));
    Button4 = DialogButton(page, "Button4", QStringLiteral("发送"));
    Button5 = DialogButton(page, "Button5", QStringLiteral("退出"));
    right->addLayout(RightAlignedRow({Button8, Button4, Button5}));
    layout->addLayout(right, 1);

    connect(Memo5, &QPlainTextEdit::textChanged, this,
            [this] { Label12->setText(SmsCenter::CountText(Memo5->toPlainText())); });
    connect(Memo6, &QPlainTextEdit::textChanged, this,
            [this] { Label13->setText(AutoSms::CounterText(Memo6->toPlainText())); });
    connect(Button6, &QPushButton::clicked, this, &TF_SMS::ImportTextClick);
    connect(Button7, &QPushButton::clicked, this, &TF_SMS::ImportExcelClick);
    connect(Label24, &QPushButton::clicked, this, &TF_SMS::CheckNumbersClick);
    // The button wants an answer in either case, so a passed check is reported too; SendClick
    // makes the same check with true and goes on without a message.
    connect(Button8, &QPushButton::clicked, this, [this] { Get_Str(false); });
    connect(Button4, &QPushButton::clicked, this, &TF_SMS::SendClick);
    // reject() ends in done(), so leaving by this button also closes the datasets.
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button9, &QPushButton::clicked, this, [this] { MessageStack->setCurrentIndex(0); });
    return page;
}

void TF_SMS::TakeNumbers(const QStringList& phones)
{
    QStringList lines;
    for (const QString& p : phones)
        if (!p.trimmed().isEmpty()) lines << p.trimmed();
    // appendPlainText starts a new paragraph, so the first added number does not run into the last
    // one present. The test avoids adding a blank line when no number is left.
    if (!lines.isEmpty()) Memo5->appendPlainText(lines.join(QLatin1Char('\n')));
    PageControl1->setCurrentIndex(3);
}

void TF_SMS::ReplaceNumbers(const QString& numbers)
{
    // Fires textChanged, so the count in Label12 follows by itself.
    Memo5->setPlainText(numbers);
}

void TF_SMS::ImportTextClick()
{
    TF_SMS_Txt dialog(this);
    // Cancelling keeps the present list. Accepting replaces it as a whole, even with an empty one.
    if (dialog.exec() == QDialog::Accepted) ReplaceNumbers(dialog.Numbers());
}

void TF_SMS::ImportExcelClick()
{
    TF_SMS_Excel dialog(this);
    if (dialog.exec() == QDialog::Accepted) ReplaceNumbers(dialog.Numbers());
}

void TF_SMS::CheckNumbersClick()
{
    const SmsCenter::NumberCheck r = SmsCenter::CheckNumbers(Memo5->toPlainText());
    MsgBox::Info(r.message, kInfo, this);
    if (r.ok) return;
    Memo5->setFocus();
    // A failure need not belong to a particular line; a negative badLine means there is none to
    // select.
    if (r.badLine < 0) return;
    // badLine counts from 0, as text blocks do, and in plain text each line is one block.
    const QTextBlock block = Memo5->document()->findBlockByNumber(r.badLine);
    // A block's length includes its paragraph separator, hence the minus one: a line of 11 digits
    // has length 12, and 11 characters are selected.
    selectInText(Memo5, block.position(), block.length() - 1);
}

// Checks the message text through SmsCenter and returns whether it may be sent. The silent flag
// suppresses only the message for a passed check; a refusal is shown in both modes, so SendClick
// can simply stop on false.
bool TF_SMS::Get_Str(bool silent)
{
    SmsCenter::ContentResult r;
    {
        WaitCursor wait;
        r = SmsCenter::CheckContent(Memo6->toPlainText());
    }
    if (r.ok) {
        if (!silent) MsgBox::Info(r.message, kInfo, this);
        return true;
    }
    MsgBox::Info(r.message, kInfo, this);
    if (!r.refusedWord.isEmpty()) {
        Memo6->setFocus();
        // Finds the first occurrence only. Offsets in the plain text match cursor positions, since
        // each line break counts as one character in both; if the word does not occur literally,
        // the result is -1 and nothing is selected.
        const int at = int(Memo6->toPlainText().indexOf(r.refusedWord));
        if (at >= 0) selectInText(Memo6, at, int(r.refusedWord.size()));
    }
    return false;
}

// Nothing is sent until four steps have passed, in this order: numbers present, text present, the
// user's consent to an overlong text, and the content check. Each failing step returns with both
// boxes unchanged.
void TF_SMS::SendClick()
{
    if (Memo5->toPlainText().trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("发送手机号不能为空,请重新输入！"), kInfo, this);
        Memo5->setFocus();
        return;
    }
    // After an earlier send the stack still shows the result. Memo6 has to be visible again before
    // the steps below put the focus or a selection in it.
    MessageStack->setCurrentIndex(0);
    if (Memo6->toPlainText().trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("短信内容不能为空,请重新输入！"), kInfo, this);
        Memo6->setFocus();
        return;
    }
    // The question is asked only when TooLong is true; a yes continues with the text uncut.
    if (SmsCenter::TooLong(Memo6->toPlainText()) && !MsgBox::YesNo(SmsCenter::kTooLongQuestion, QStringLiteral("系统提示"), this))
        return;
    if (!Get_Str(true)) return;
    SmsCenter::BulkResult r;
    {
        WaitCursor wait;
        // Memo7 still holds the result of the previous send here. It is handed over with the
        // numbers and the text, and is then replaced by resultText.
        r = SmsCenter::BulkSend(Memo5->toPlainText(), Memo6->toPlainText(), Memo7->toPlainText(), CurrentUserName);
    }
    Memo7->setPlainText(r.resultText);
    MessageStack->setCurrentIndex(1);
}

// ---- Page 4 ------------------------------------------------------------------------------------

QWidget* TF_SMS::buildRecordsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    // Both dates start at today, so a query on the untouched page covers today only.
    DateTimePicker1 = named(new DateEdit(QDate::currentDate(), page), "DateTimePicker1");
    DateTimePicker2 = named(new DateEdit(QDate::currentDate(), page), "DateTimePicker2");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    PeriodButton = named(new QToolButton(page), "PeriodButton");
    PeriodButton->setText(QStringLiteral("更多查询"));
    PeriodButton->setPopupMode(QToolButton::InstantPopup);
    // A chosen period sets both dates and queries at once; changing a date by hand does not. The
    // loop below finds the entry to remove by its object name, and actions() returns a list by
    // value, so removing from the menu does not disturb the loop.
    QMenu* periods = BuildPeriodMenu(PeriodButton, [this](Period p) {
        const auto range = PeriodRange(p, QDate::currentDate());
        DateTimePicker1->setDate(range.first);
        DateTimePicker2->setDate(range.second);
        QueryRecords();
    });
    // The record list's menu has no "昨天".
    for (QAction* a : periods->actions())
        if (a->objectName() == QStringLiteral("Period_%1").arg(int(Period::Yesterday))) periods->removeAction(a);
    PeriodButton->setMenu(periods);
    Edit2 = named(new QLineEdit(page), "Edit2");
    Edit2->setToolTip(QStringLiteral("可以输入电话号码、短信内容查询"));
    Edit2->setPlaceholderText(Edit2->toolTip());
    Button13 = DialogButton(page, "Button13", QStringLiteral("查询"));
    Button14 = DialogButton(page, "Button14", QStringLiteral("导出"));
    Button17 = DialogButton(page, "Button17", QStringLiteral("清除"));
    bar->addWidget(new QLabel(QStringLiteral("日期："), page));
    bar->addWidget(DateTimePicker1);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    bar->addWidget(DateTimePicker2);
    bar->addWidget(PeriodButton);
    bar->addWidget(Edit2, 1);
    bar->addWidget(Button13);
    bar->addWidget(Button14);
    bar->addWidget(Button17);
    layout->addLayout(bar);

    DBGridEh2 = named(new DataGrid(page), "DBGridEh2");
    DBGridEh2->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 130).FooterText(QStringLiteral("记录数："));
    DBGridEh2->AddColumn(QStringLiteral("Tel"), QStringLiteral("电话号码"), 100).FooterCount();
    DBGridEh2->AddColumn(QStringLiteral("nr"), QStringLiteral("发送内容"), 260);
    DBGridEh2->AddColumn(QStringLiteral("zt"), QStringLiteral("发送状态"), 140);
    DBGridEh2->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 70);
    DBGridEh2->AddColumn(QStringLiteral("bz"), QStringLiteral("短信类型"), 80);
    m_records = new TDataSetModel(&Shared(&TDM::ADOsms2), this);
    DBGridEh2->SetDataModel(m_records);
    layout->addWidget(DBGridEh2, 1);

    connect(Edit2, &QLineEdit::returnPressed, this, &TF_SMS::QueryRecords);
    connect(Button13, &QPushButton::clicked, this, &TF_SMS::QueryRecords);
    connect(Button14, &QPushButton::clicked, this, &TF_SMS::ExportRecords);
    connect(Button17, &QPushButton::clicked, this, &TF_SMS::ClearRecordsClick);
    DBGridEh2->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built for each request and offers the same export and clear methods as the
    // buttons, so their checks apply here as well.
    connect(DBGridEh2->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("导出"), this, &TF_SMS::ExportRecords);
        menu.addAction(QStringLiteral("查看")); // shows nothing more than the grid
        menu.addAction(QStringLiteral("清除"), this, &TF_SMS::ClearRecordsClick);
        menu.exec(DBGridEh2->View()->viewport()->mapToGlobal(p));
    });
    return page;
}

void TF_SMS::QueryRecords()
{
    WaitCursor wait;
    TMyADOQuery& q = Shared(&TDM::ADOsms2);
    // Reads the dates and the search text at the time of the call, so callers set the widgets
    // first, as the period menu does.
    Run(this, [&] { SmsCenter::OpenRecords(q, DateTimePicker1->date(), DateTimePicker2->date(), Edit2->text()); });
    m_records->Reload();
}

void TF_SMS::ExportRecords()
{
    // With no rows it returns silently, before a file dialog could open.
    if (DBGridEh2->RowCount() == 0) return;
    ExportGridWithDialog(DBGridEh2, this, QStringLiteral("短信发送记录"), QStringLiteral("导出成功！"));
}

// The right is checked before the question, so a user without it is never asked to confirm.
void TF_SMS::ClearRecordsClick()
{
    if (!CheckRight(Right::Setup_LogDelete, this)) return;
    if (!MsgBox::YesNo(SmsCenter::kClearQuestion, QStringLiteral("系统提示"), this)) return;
    // ClearRecords gets no arguments: the dates and the search text on the page do not narrow what
    // is cleared.
    Run(this, [&] { SmsCenter::ClearRecords(); });
    // Runs whether or not the clearing succeeded, so the grid shows what the table holds now.
    QueryRecords();
}

// QDialog leads accept, reject and closing the window through done(), which makes this the one
// place to release the lists. The datasets belong to DM and would otherwise stay open after the
// window is gone.
void TF_SMS::done(int result)
{
    // Without DM there are no datasets to close, and the models over them are left alone too.
    if (DM) {
        for (TDMDataset TDM::*m : {&TDM::ADOsms1, &TDM::ADOsms2, &TDM::ADOsms3}) {
            (DM->*m).Query().Close();
        }
        // The models are reloaded after the closing, so the grids do not keep rows of datasets
        // that are no longer open.
        m_members->Reload();
        m_customers->Reload();
        m_records->Reload();
    }
    // Comes last because it hides the dialog and emits finished(); whoever reacts to that finds
    // the datasets already closed.
    QDialog::done(result);
}
