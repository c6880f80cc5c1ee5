/*
 * Two query windows, one for following up members and one for their counter purchases. Each
 * constructor defines its grid pages and toolbar, has the base window build itself, and then
 * inserts its own inputs into the filter row beside the query button. PreparePage turns the
 * current inputs into a statement through MemberTracking. In the follow-up window RunQuery must
 * first read the typed amount into m_amount, because PreparePage takes it from there and not from
 * the box.
 */
#include "members/tracking/TF_hygztj.h"

#include "appkit/SmsHandOff.h"
#include "members/tracking/MemberTracking.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The layout of the filter row that holds w.
QBoxLayout* RowOf(QBoxLayout* main, QWidget* w)
{
    // Looks only at layouts placed directly in main; items that are widgets give no layout and are
    // passed over. Without a match the result is null, and both constructors then skip inserting
    // their inputs.
    for (int i = 0; i < main->count(); ++i)
        if (auto* l = qobject_cast<QBoxLayout*>(main->itemAt(i)->layout()); l && l->indexOf(w) >= 0) return l;
    return nullptr;
}

} // namespace

TF_hygztj::TF_hygztj(QWidget* parent) : TQueryWindow(QStringLiteral("F_hygztj"), QStringLiteral("会员跟踪统计"), parent)
{
    // The field names given to the columns must match those returned by PrepareTracking, which
    // selects every column of Member.
    QueryPage& page = AddPage(QStringLiteral("会员跟踪统计"), QStringLiteral("DBGridEh1"), QStringLiteral("会员跟踪统计"));
    DataGrid* g = page.grid;
    g->AddColumn(QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80).FooterCount();
    g->AddColumn(QStringLiteral("End_Rq"), QStringLiteral("最后消费日期"), 130);
    g->AddColumn(QStringLiteral("M_Type"), QStringLiteral("会员类型"), 80);
    g->AddColumn(QStringLiteral("M_Integral"), QStringLiteral("会员积分"), 70, ColumnKind::Integer);
    g->AddColumn(QStringLiteral("M_Money"), QStringLiteral("卡内金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("M_Consume"), QStringLiteral("累计消费"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("M_State"), QStringLiteral("会员状态"), 60, ColumnKind::Check);
    g->AddColumn(QStringLiteral("Add_RQ"), QStringLiteral("加入日期"), 80);
    g->AddColumn(QStringLiteral("M_Sex"), QStringLiteral("性别"), 40);
    g->AddColumn(QStringLiteral("M_Birthday"), QStringLiteral("会员生日"), 60);
    g->AddColumn(QStringLiteral("End_Data"), QStringLiteral("到期日期"), 80);
    g->AddColumn(QStringLiteral("M_Tel"), QStringLiteral("联系电话"), 100);
    g->AddColumn(QStringLiteral("M_Credentials"), QStringLiteral("证件号码"), 130);
    g->AddColumn(QStringLiteral("M_Address"), QStringLiteral("联系地址"), 150);
    g->AddColumn(QStringLiteral("M_Bz"), QStringLiteral("备注"), 150);
    QueryOptions o;
    o.warehouses = false;
    o.employees = false;
    o.search = false;
    // Export and print get an empty key here, unlike in TF_MemberXF, so they are reached by button
    // or menu.
    o.toolbar = {
        {"SpeedButton10", u"导出", {}, [this] { ExportPageClick(); }},
        {"SpeedButton12", u"打印", {}, [this] { PrintPageClick(); }},
        {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  Esc-退出");
    page.printEmpty = true; // "打印" previews an empty list too, as every analysis window does
    BuildQuery(o);
    page.menu = {{QStringLiteral("导    出"), [this] { ExportPageClick(); }},
                 {QStringLiteral("打    印"), [this] { PrintPageClick(); }}};
    // No period here.
    DateTimePicker1->hide();
    DateTimePicker2->hide();
    if (PeriodButton) PeriodButton->hide();
    // These labels are found by their text, so the two strings must equal the captions used by the
    // base window, or the labels stay visible beside the hidden date boxes.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QStringLiteral("查询日期：") || l->text() == QStringLiteral("至")) l->hide();

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order is significant: ChoiceChanged, RunQuery and PreparePage all work with the index, 0
    // for purchases, 1 for expiry and 2 for the balance.
    ComboBox1->addItems({QStringLiteral("会员消费跟踪"), QStringLiteral("会员到期跟踪"), QStringLiteral("储值卡余额跟踪")});
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit1 = new QSpinBox(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Keeps the day count from going negative, which would turn the date limits of PrepareTracking
    // round.
    Edit1->setRange(0, 100000);
    Edit2 = new QLineEdit(QStringLiteral("0"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    BitBtn2 = new QPushButton(QStringLiteral("群发短信"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // In a dialog, Enter can press an auto-default button; this keeps it from opening the SMS
    // screen.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_hygztj::SendSmsClick);
    // Connected after the entries are added, since filling an empty box already changes its index,
    // and after the labels and inputs that the slot touches exist.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_hygztj::ChoiceChanged);
    if (QBoxLayout* row = RowOf(MainLayout, BitBtn1)) {
        // Every insertion pushes BitBtn1 one place on. If it stood at 3, the six widgets take 3 to
        // 8, BitBtn1 ends at 9, and at + 1 puts BitBtn2 at 10, just behind it.
        int at = row->indexOf(BitBtn1);
        row->insertWidget(at++, new QLabel(QStringLiteral("查询条件："), this));
        row->insertWidget(at++, ComboBox1);
        row->insertWidget(at++, Label2);
        row->insertWidget(at++, Edit1);
        row->insertWidget(at++, Edit2);
        row->insertWidget(at++, Label3);
        row->insertWidget(at + 1, BitBtn2);
    }
    // The first entry was selected before the signal was connected, so the labels and the visible
    // box are set here once.
    ChoiceChanged();
}

// Rewrites the sentence around the value, such as "超过 [30] 天没来消费的会员", and shows the box that
// belongs to it. The index must be 0 to 2, as it picks directly from both arrays; a new entry
// needs a text in each.
void TF_hygztj::ChoiceChanged()
{
    const int c = ComboBox1->currentIndex();
    static const char16_t* const before[] = {u"超过", u"还有", u"卡内余额少于"};
    static const char16_t* const after[] = {u"天没来消费的会员", u"天到期的会员", u"元的会员"};
    Label2->setText(QString::fromUtf16(before[c]));
    Label3->setText(QString::fromUtf16(after[c]));
    // The first two choices share the day box, so its number survives a switch between them.
    Edit1->setVisible(c != 2);
    Edit2->setVisible(c == 2);
}

bool TF_hygztj::RunQuery()
{
    // The amount is checked only when it is used, so text left in the hidden box does not block
    // the day-based choices. A refusal returns before m_amount changes and before the base query
    // runs.
    if (ComboBox1->currentIndex() == 2) {
        TypedNumber::Rule rule;
        rule.emptyIsZero = true;
        const std::optional<Currency> amount = TypedNumber::Read(Edit2->text(), rule);
        if (!amount) {
            MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
            Edit2->setFocus();
            Edit2->selectAll();
            return false;
        }
        // Stored as plain text with four decimals, so 50 becomes "50.0000", which the statement
        // can cast to numeric.
        m_amount = amount->ToString(4);
    }
    return TQueryWindow::RunQuery();
}

void TF_hygztj::PreparePage(int, TMyADOQuery& q)
{
    const int c = ComboBox1->currentIndex();
    const auto mode = c == 0 ? MemberTracking::Mode::NotBought : c == 1 ? MemberTracking::Mode::Expiring : MemberTracking::Mode::LowBalance;
    // Days and amount are both passed whatever the mode; PrepareTracking binds only the one its
    // statement uses.
    MemberTracking::PrepareTracking(q, mode, Edit1->value(), m_amount, Today.isValid() ? Today : QDate::currentDate());
}

// Collects the M_Tel texts in the order of the visible rows. Blank ones are left out, but a number
// shared by two members appears twice. Without an open query the list is empty.
QStringList TF_hygztj::ListedPhones() const
{
    QStringList phones;
    if (!Query.Active()) return phones;
    const int column = Query.FieldIndex("M_Tel");
    for (int r = 0; r < Query.RecordCount(); ++r) {
        // The loop counts visible positions, while RawValue takes a raw row, hence the
        // translation.
        const QString tel = Query.RawValue(Query.VisibleToRaw(r), column).toString().trimmed();
        if (!tel.isEmpty()) phones << tel;
    }
    return phones;
}

void TF_hygztj::SendSmsClick()
{
    // Rows without any phone still pass this test, and the SMS screen then receives an empty list.
    if (!Query.Active() || Query.IsEmpty()) return;
    OpenSmsWithNumbers(ListedPhones(), this);
}

TF_MemberXF::TF_MemberXF(QWidget* parent) : TQueryWindow(QStringLiteral("F_MemberXF"), QStringLiteral("会员消费统计"), parent)
{
    // The order of the AddPage calls fixes the page numbers: PreparePage takes 0 for the lines and
    // anything else for the totals.
    QueryPage& lines = AddPage(QStringLiteral("会员消费明细"), QStringLiteral("DBGridEh1"), QStringLiteral("会员消费明细"));
    DataGrid* g = lines.grid;
    g->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 140);
    g->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("消费日期"), 130);
    g->AddColumn(QStringLiteral("DW_ID"), QStringLiteral("会员编号"), 90);
    g->AddColumn(QStringLiteral("DW_Name"), QStringLiteral("会员姓名"), 80);
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90);
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 140);
    g->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 40);
    g->AddColumn(QStringLiteral("Dj"), QStringLiteral("单价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Money);
    // The price after discount, Dj × dzl, computed by the statement: 10 at 0.8 gives 8, and a
    // quantity of 3 makes zje 24.
    g->AddColumn(QStringLiteral("zhj"), QStringLiteral("售价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("Sl"), QStringLiteral("数量"), 60, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->SetFrozenColumns(2);
    QueryPage& totals = AddPage(QStringLiteral("会员消费汇总"), QStringLiteral("DBGridEh2"), QStringLiteral("会员消费汇总"));
    DataGrid* t = totals.grid;
    t->AddColumn(QStringLiteral("DW_ID"), QStringLiteral("会员编号"), 90).FooterText(QStringLiteral("记录数："));
    t->AddColumn(QStringLiteral("DW_Name"), QStringLiteral("会员姓名"), 80).FooterCount();
    t->AddColumn(QStringLiteral("xssl"), QStringLiteral("销售数量"), 80, ColumnKind::Money).FooterSum();
    t->AddColumn(QStringLiteral("xsje"), QStringLiteral("销售总额"), 90, ColumnKind::Money).FooterSum();
    t->AddColumn(QStringLiteral("xscb"), QStringLiteral("销售成本"), 90, ColumnKind::Money).FooterSum();
    t->AddColumn(QStringLiteral("lr"), QStringLiteral("利润"), 90, ColumnKind::Money).FooterSum();
    QueryOptions o;
    o.dateLabel = QStringLiteral("统计日期：");
    o.periods.year = PeriodRules::Year::Days365Back;
    o.warehouses = false;
    o.employees = false;
    o.searchLabel = QStringLiteral("会员编号：");
    o.searchHint = QStringLiteral("可以输入会员编号、姓名查询");
    o.toolbar = {
        {"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportPageClick(); }},
        {"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintPageClick(); }},
        {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    // Both references are used after the second AddPage, which therefore must not move the first
    // page.
    lines.printEmpty = totals.printEmpty = true;
    BuildQuery(o);
    for (int i = 0; i < 2; ++i)
        Page(i).menu = {{QStringLiteral("导    出"), [this] { ExportPageClick(); }},
                        {QStringLiteral("打    印"), [this] { PrintPageClick(); }}};
    AdvEdit1->setToolTip(o.searchHint);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setToolTip(QStringLiteral("可以输入商品编码、名称查询"));
    // Enter in the goods box runs the query for the window, although the text narrows page 0 only.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { RunQuery(); });
    if (QBoxLayout* row = RowOf(MainLayout, BitBtn1)) {
        int at = row->indexOf(BitBtn1);
        row->insertWidget(at++, new QLabel(QStringLiteral("商品编码："), this));
        row->insertWidget(at, Edit2, 1);
    }
    // Must stay last: PreparePage reads Edit2, which does not exist earlier in the constructor.
    RunQuery();
}

// The goods text goes to the lines only, so with a filter set the two pages can show different
// sums.
void TF_MemberXF::PreparePage(int page, TMyADOQuery& q)
{
    if (page == 0)
        MemberTracking::PrepareLines(q, DateFrom(), DateTo(), SearchFilter(), Edit2->text().trimmed());
    else
        MemberTracking::PrepareTotals(q, DateFrom(), DateTo(), SearchFilter());
}
