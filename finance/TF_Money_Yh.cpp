/*
 * Shows the cash and bank accounts as totals per account and as a statement of single movements,
 * and records deposits, withdrawals and transfers. The window reads period and account from its
 * controls whenever a page's query is prepared; its commands open a modal dialog and query again
 * once that dialog reports a save. Deposit and withdrawal share one dialog that differs by
 * CashMove, while a transfer has its own with two accounts. Both dialogs collect their fields into
 * a value, have it checked, save it and accept only when no database error came up. A stored
 * movement is addressed by its T_ID, and statement rows without one can be neither modified nor
 * deleted here.
 */
#include "finance/TF_Money_Yh.h"

#include "finance/MoneyWidgets.h"

#include "appkit/DialogButtons.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace finance;

namespace {

// Shown for a statement row without a T_ID, and when modifying also for an id under which
// ReadMovement finds nothing.
const QString kOnlyOwnRows = QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！");

QComboBox* combo(QWidget* owner, const char* name)
{
    auto* c = new QComboBox(owner);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(150);
    return c;
}

// Only the date is displayed although the editor holds a date and time. The deposit and withdrawal
// dialog therefore keeps the time of day separately in m_time.
QDateTimeEdit* datePicker(QWidget* owner)
{
    auto* d = new DateTimeEdit(QDateTime::currentDateTime(), owner);
    d->setObjectName(QStringLiteral("DateTimePicker1"));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// The rows both movement dialogs end with (handler, remark, date) and the 保存/退出 pair under the group.
void addTail(QDialog* dialog, QGroupBox* group, QFormLayout* form, QComboBox*& handler, QLineEdit*& remark,
             QDateTimeEdit*& date, QPushButton*& save, QPushButton*& exit)
{
    // The reference parameters are the dialog's own member pointers and are set here, so the
    // constructors must call addTail before they fill the handler list or connect the buttons.
    handler = combo(group, "AdvComboBox2");
    form->addRow(QStringLiteral("经办人："), handler);
    remark = new QLineEdit(group);
    remark->setObjectName(QStringLiteral("AdvEdit2"));
    form->addRow(QStringLiteral("备注信息："), remark);
    date = datePicker(group);
    form->addRow(QStringLiteral("日    期："), date);
    // This installs the dialog's layout. A widget takes only one, so the calling constructor must
    // not set another.
    auto* main = new QVBoxLayout(dialog);
    main->addWidget(group);
    main->addLayout(NewButtonPair(dialog, save, QStringLiteral("保存"), exit, QStringLiteral("退出")));
}

// Maps the field a check complains about to the widget that gets the focus. The last return covers
// a value outside the enumerators and also leads to the account.
QWidget* focusOf(CashField f, QWidget* account, QWidget* target, QWidget* amount, QWidget* handler)
{
    switch (f) {
    case CashField::Account: return account;
    case CashField::Target: return target;
    case CashField::Amount: return amount;
    case CashField::Handler: return handler;
    }
    return account;
}

// A window of another part, by its class name, shown modally.
void showRegisteredModal(const QString& className, QWidget* parent)
{
    // An unknown class name or an entry without a factory ends quietly, and nothing is shown.
    const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(className);
    if (!r || !r->factory) return;
    QWidget* made = r->factory(parent);
    if (!made) return; // refused (its right)
    // A name the window gave itself is kept; the default is only for windows that have none.
    if (made->objectName().isEmpty()) made->setObjectName(Nav::DefaultFormName(className));
    // The window was created with a parent and would live as long as that parent. The unique_ptr
    // deletes it as soon as exec() returns, so repeated calls do not pile up windows.
    if (auto* d = qobject_cast<QDialog*>(made)) {
        std::unique_ptr<QDialog> owned(d);
        owned->exec();
    } else if (auto* l = qobject_cast<ListWindow*>(made)) {
        std::unique_ptr<QDialog> frame = ListWindow::InDialog(l, parent);
        frame->exec();
    } else {
        // Neither a dialog nor a list window, so it cannot be shown modally here and is deleted
        // instead of staying behind as a hidden child.
        delete made;
    }
}

} // namespace

// ---- The window.

TF_Money_Yh::TF_Money_Yh(QWidget* parent) : TQueryWindow(QStringLiteral("F_Money_Yh"), QStringLiteral("现金银行"), parent)
{
    // The summary is added first and the statement second; Page() and PreparePage tell the two
    // apart by index.
    QueryPage& summary = AddPage(QStringLiteral("账户情况汇总"), QStringLiteral("DBGridEh1"), QStringLiteral("账户情况汇总表"));
    summary.grid->AddColumn(QStringLiteral("Settlement"), QStringLiteral("账户名称"), 160).FooterCount(QStringLiteral("记录数："));
    summary.grid->AddColumn(QStringLiteral("je"), QStringLiteral("发生金额"), 120, ColumnKind::Money).FooterSum();

    QueryPage& statement = AddPage(QStringLiteral("账户情况明细"), QStringLiteral("DBGridEh2"), QStringLiteral("账户情况明细表"));
    DataGrid* g = statement.grid;
    // The label of the record count stands under the first column and the count itself under the
    // date column next to it.
    g->AddColumn(QStringLiteral("Settlement"), QStringLiteral("账户名称"), 110).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("rq"), QStringLiteral("发生日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("je"), QStringLiteral("发生金额"), 90, ColumnKind::Money).FooterSum();
    // The balance has no footer sum: adding up running balances would give a meaningless figure,
    // while the amounts of the column before do add up.
    g->AddColumn(QStringLiteral("dqje"), QStringLiteral("当前余额"), 90, ColumnKind::Money);
    g->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 80);
    g->AddColumn(QStringLiteral("sm"), QStringLiteral("说明"), 120);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160);

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::FromFirstOfJanuary;
    // "所有" must stay at index 0, which AccountChoice reads as all accounts.
    o.kinds = QStringList{QStringLiteral("所有")} + AccountNames();
    o.kindLabel = QStringLiteral("账户名称：");
    o.warehouses = false;
    o.employees = false;
    o.search = false;
    o.toolbar = {
        {"SpeedButton1", u"入款", Qt::Key_F2, [this] { DepositClick(); }},
        {"SpeedButton2", u"出款", Qt::Key_F3, [this] { WithdrawalClick(); }},
        {"SpeedButton3", u"转账", Qt::Key_F4, [this] { TransferClick(); }},
        {"SpeedButton4", u"导出", Qt::Key_F5, [this] { ExportPageClick(); }},
        {"SpeedButton5", u"打印", Qt::Key_F6, [this] { PrintPageClick(); }},
        {"SpeedButton6", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  F2-入款 F3-出款 F4-转账 F5-导出 F6-打印 Esc-退出");
    // Both pages start from this list. Assigning a QList gives each page an independent value, so
    // the entries appended to one menu do not appear in the other.
    const QList<MenuEntry> common = {
        {QStringLiteral("入    款"), [this] { DepositClick(); }},
        {QStringLiteral("出    款"), [this] { WithdrawalClick(); }},
        {QStringLiteral("转    账"), [this] { TransferClick(); }},
        {QStringLiteral("导    出"), [this] { ExportPageClick(); }},
        {QStringLiteral("打    印"), [this] { PrintPageClick(); }},
    };
    // An empty period prints an empty grid, as the expense window does.
    summary.printEmpty = statement.printEmpty = true;
    summary.columnChooser = false; // the column chooser belongs to the statement only
    summary.menu = common;
    summary.menu.append({QStringLiteral("查看账户明细"), [this] { ShowAccountStatement(); }});
    statement.menu = common;
    // The rights are checked in the menu handlers and in the double click on the statement, not in
    // ModifyClick and DeleteClick. Another way to reach these methods needs its own check.
    statement.menu.append({QStringLiteral("修    改"), [this] {
                               if (CheckRight(Right::Money_CashBankEdit, this)) ModifyClick();
                           }});
    statement.menu.append({QStringLiteral("删    除"), [this] {
                               if (CheckRight(Right::Money_CashBankDelete, this)) DeleteClick();
                           }});
    // The account list is adjusted only after BuildQuery has set up the window from the options.
    BuildQuery(o);
    // The accounts added while the window is open (behind its entry dialog) are shown whole.
    AdvComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    connect(summary.grid, &DataGrid::rowActivated, this, [this] { ShowAccountStatement(); });
    connect(statement.grid, &DataGrid::rowActivated, this, [this] {
        if (CheckRight(Right::Money_CashBankEdit, this)) ModifyClick();
    });
    // First query, made when this class's PreparePage is already in effect for virtual calls,
    // which it would not be during the base constructor.
    RunQuery();
}

// Returns an empty text for index 0, but also for index -1, where the combo box has no current
// text. Filter has to separate the two cases.
QString TF_Money_Yh::AccountChoice() const
{
    return AdvComboBox1->currentIndex() == 0 ? QString() : AdvComboBox1->currentText();
}

CashFilter TF_Money_Yh::Filter() const
{
    // With index -1 the account arrives here empty, which would mean all accounts. The line break
    // put in its place is a name that no account is expected to have, so the result stays empty.
    CashFilter f{DateFrom(), DateTo(), AccountChoice()};
    // A chosen name that is not in the list (none chosen) shows nothing.
    if (AdvComboBox1->currentIndex() < 0) f.account = QStringLiteral("\n");
    return f;
}

void TF_Money_Yh::PreparePage(int page, TMyADOQuery& q)
{
    if (page == Summary)
        PrepareCashSummary(Filter(), q);
    else
        PrepareCashStatement(Filter(), q);
}

// Remembers the choice by its text, because the indexes may shift when accounts are added or
// removed. If the name is gone, findText gives -1 and qMax(0, -1) selects "所有". The blocked
// signals keep the rebuild from being taken for a change of the choice.
void TF_Money_Yh::refreshAccounts(const QStringList& names)
{
    const QString chosen = AdvComboBox1->currentText();
    const QSignalBlocker block(AdvComboBox1);
    AdvComboBox1->clear();
    AdvComboBox1->addItem(QStringLiteral("所有"));
    AdvComboBox1->addItems(names);
    AdvComboBox1->setCurrentIndex(qMax(0, AdvComboBox1->findText(chosen)));
}

void TF_Money_Yh::newMovement(CashMove move)
{
    TF_Money_Yh_Crk dialog(this, move);
    const bool saved = dialog.exec() == QDialog::Accepted;
    // Done after a cancelled dialog too, because the accounts may have been edited from inside it.
    refreshAccounts(dialog.Accounts());
    if (saved) RunQuery();
}

// The account list needs no refresh here, as the transfer dialog offers no way to edit the
// accounts.
void TF_Money_Yh::TransferClick()
{
    TF_Money_Yh_Zz dialog(this);
    if (dialog.exec() == QDialog::Accepted) RunQuery();
}

void TF_Money_Yh::ShowAccountStatement()
{
    TMyADOQuery& q = *Page(Summary).query;
    if (!q.Active() || q.IsEmpty()) return;
    // An account missing from the list gives index -1 on purpose, unlike in refreshAccounts:
    // Filter then yields an empty statement and not the rows of all accounts. The name is read
    // before RunQuery replaces the rows it comes from.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(q.FieldByName("Settlement").AsString()));
    RunQuery();
    ShowPage(Statement);
}

// The movement is read again by its T_ID and not taken from the grid row, since a transfer needs
// both accounts while the row names one.
void TF_Money_Yh::ModifyClick()
{
    TMyADOQuery& q = *Page(Statement).query;
    if (!q.Active() || q.IsEmpty()) return;
    const QString tId = q.FieldByName("T_ID").AsString();
    const auto rows = ReadMovement(tId);
    if (tId.isEmpty() || !rows) {
        MsgBox::Info(kOnlyOwnRows, QStringLiteral("系统信息"), this);
        return;
    }
    bool saved = false;
    if (rows->transfer) {
        TF_Money_Yh_Zz dialog(this);
        dialog.Load(*rows);
        saved = dialog.exec() == QDialog::Accepted;
    } else {
        // The stored kind of movement goes to the constructor, because Load does not set it.
        TF_Money_Yh_Crk dialog(this, rows->movement.move);
        dialog.Load(rows->movement);
        saved = dialog.exec() == QDialog::Accepted;
        refreshAccounts(dialog.Accounts());
    }
    if (saved) RunQuery();
}

// Unlike ModifyClick, this checks only that the row has a T_ID and does not read the movement
// first. The question comes after that check, so nobody confirms a deletion that is then refused.
void TF_Money_Yh::DeleteClick()
{
    TMyADOQuery& q = *Page(Statement).query;
    if (!q.Active() || q.IsEmpty()) return;
    const QString tId = q.FieldByName("T_ID").AsString();
    if (tId.isEmpty()) {
        MsgBox::Info(kOnlyOwnRows, QStringLiteral("系统信息"), this);
        return;
    }
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该出入款记录?"), QStringLiteral("系统提示"), this)) return;
    try {
        DeleteMovement(tId, q.FieldByName("Settlement").AsString(), q.FieldByName("je").AsCurrency());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("删除失败"), this);
    }
    // Reached after a failed deletion as well, so the statement and its balances are read anew in
    // both cases.
    RunQuery();
}

// ---- Deposit or withdrawal.

TF_Money_Yh_Crk::TF_Money_Yh_Crk(QWidget* parent, CashMove move)
    : QDialog(parent), Tag(int(move)), m_time(QTime::currentTime())
{
    // Tag holds the kind of movement here, not an id as in the expense dialog; the id of a stored
    // movement is kept in Hint.
    const QString caption = MoveCaption(move);
    setObjectName(QStringLiteral("F_Money_Yh_Crk"));
    setWindowTitle(caption);
    // The caption is reused for the group and the amount label: "入款" gives "入款金额" and "入款金额：".
    GroupBox1 = new QGroupBox(caption + QStringLiteral("金额"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(GroupBox1);
    AdvComboBox1 = combo(GroupBox1, "AdvComboBox1");
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(AdvComboBox1, 1);
    accountRow->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("账户名称："), accountRow);
    AdvEdit1 = NewAmountEdit(GroupBox1, "AdvEdit1");
    form->addRow(caption + QStringLiteral("金额："), AdvEdit1);
    addTail(this, GroupBox1, form, AdvComboBox2, AdvEdit2, DateTimePicker1, Button1, Button2);

    // objectName() is the key of the remembered choices, so the name must be set before this
    // point. Deposits and withdrawals use the same form name and therefore share the remembered
    // account and handler.
    FillRemembered(AdvComboBox1, AccountNames(), objectName(), QStringLiteral("AdvComboBox1"));
    FillRemembered(AdvComboBox2, ActiveEmployeeNames(), objectName(), QStringLiteral("AdvComboBox2"));
    new EnterChain(this, {AdvComboBox1, AdvEdit1, AdvComboBox2, AdvEdit2, Button1});
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Crk::SaveClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Money_Yh_Crk::AccountsClick);
}

// Fills the dialog for a modification; Hint makes SaveClick store under the same id. The kind is
// not touched and must match the one given to the constructor.
void TF_Money_Yh_Crk::Load(const CashMovement& m)
{
    Hint = m.tId;
    ChooseText(AdvComboBox1, m.account);
    ChooseText(AdvComboBox2, m.handler);
    AdvEdit1->setText(m.amount.ToString(2));
    AdvEdit2->setText(m.remark);
    // The stored time is kept along with the date, so a movement saved again does not move to the
    // current time of day. Without a valid time stamp both stay at the moment the dialog was
    // opened.
    if (m.at.isValid()) {
        DateTimePicker1->setDateTime(m.at);
        m_time = m.at.time();
    }
}

QStringList TF_Money_Yh_Crk::Accounts() const
{
    return ItemTexts(AdvComboBox1);
}

void TF_Money_Yh_Crk::SaveClick()
{
    const std::optional<Currency> amount = ReadAmount(AdvEdit1);
    if (!amount) return;
    CashMovement m;
    m.tId = Hint;
    m.move = CashMove(Tag);
    m.account = AdvComboBox1->currentText();
    m.amount = *amount;
    m.handler = AdvComboBox2->currentText();
    m.remark = AdvEdit2->text();
    // Joins the picked date with the kept time and drops the milliseconds: 2024-03-05 and
    // 14:30:05.678 give 2024-03-05 14:30:05.
    m.at = QDateTime(DateTimePicker1->date(), QTime(m_time.hour(), m_time.minute(), m_time.second()));
    if (const auto r = CheckMovement(m)) {
        MsgBox::Info(r->message, QStringLiteral("系统信息"), this);
        // This dialog has a single account, so its list stands in for the target field too.
        focusOf(r->field, AdvComboBox1, AdvComboBox1, AdvEdit1, AdvComboBox2)->setFocus();
        return;
    }
    try {
        SaveMovement(m);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    accept();
}

// The window is found by its registered class name, so this code does not depend on its header.
// The list is refilled however that window was closed.
void TF_Money_Yh_Crk::AccountsClick()
{
    if (!CheckRight(Right::Setup_Settlement, this)) return;
    showRegisteredModal(QStringLiteral("TF_Set_Settlement"), this);
    Refill(AdvComboBox1, AccountNames());
}

// ---- Transfer.

TF_Money_Yh_Zz::TF_Money_Yh_Zz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Money_Yh_Zz"));
    setWindowTitle(QStringLiteral("转账"));
    auto* group = new QGroupBox(QStringLiteral("转账金额"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* form = new QFormLayout(group);
    AdvComboBox1 = combo(group, "AdvComboBox1");
    form->addRow(QStringLiteral("出款账户："), AdvComboBox1);
    AdvComboBox3 = combo(group, "AdvComboBox3");
    form->addRow(QStringLiteral("入款账户："), AdvComboBox3);
    AdvEdit1 = NewAmountEdit(group, "AdvEdit1");
    form->addRow(QStringLiteral("出款金额："), AdvEdit1);
    addTail(this, group, form, AdvComboBox2, AdvEdit2, DateTimePicker1, Button1, Button2);

    // Both lists get the same accounts, and index -1 undoes the automatic selection of the first
    // one. Neither account is remembered from last time, so both have to be chosen for each new
    // transfer.
    const QStringList accounts = AccountNames();
    for (QComboBox* c : {AdvComboBox1, AdvComboBox3}) {
        c->addItems(accounts);
        c->setCurrentIndex(-1);
    }
    FillRemembered(AdvComboBox2, ActiveEmployeeNames(), objectName(), QStringLiteral("AdvComboBox2"));
    new EnterChain(this, {AdvComboBox1, AdvComboBox3, AdvEdit1, AdvComboBox2, AdvEdit2, Button1});
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Zz::SaveClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Accounts and amount come from the rows as a whole, while id, handler, remark and date come from
// the movement inside them.
void TF_Money_Yh_Zz::Load(const MovementRows& rows)
{
    Hint = rows.movement.tId;
    ChooseText(AdvComboBox1, rows.from);
    ChooseText(AdvComboBox3, rows.to);
    ChooseText(AdvComboBox2, rows.movement.handler);
    AdvEdit1->setText(rows.amount.ToString(2));
    AdvEdit2->setText(rows.movement.remark);
    if (rows.movement.at.isValid()) DateTimePicker1->setDateTime(rows.movement.at);
}

// Follows the same steps as the deposit dialog, but passes on only the date without a time of day.
void TF_Money_Yh_Zz::SaveClick()
{
    const std::optional<Currency> amount = ReadAmount(AdvEdit1);
    if (!amount) return;
    Transfer t;
    t.tId = Hint;
    t.from = AdvComboBox1->currentText();
    t.to = AdvComboBox3->currentText();
    t.amount = *amount;
    t.handler = AdvComboBox2->currentText();
    t.remark = AdvEdit2->text();
    t.date = DateTimePicker1->date();
    if (const auto r = CheckTransfer(t)) {
        MsgBox::Info(r->message, QStringLiteral("系统信息"), this);
        // Here the target has a list of its own, so a complaint about the receiving account puts
        // the focus on AdvComboBox3.
        focusOf(r->field, AdvComboBox1, AdvComboBox3, AdvEdit1, AdvComboBox2)->setFocus();
        return;
    }
    try {
        SaveTransfer(t);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    // Reached only after a successful save; TransferClick and ModifyClick query again on this
    // result.
    accept();
}
