/*
 * Builds the payables window for suppliers and the receivables window for customers from one body
 * of code: the Side given at construction picks the texts, the column fields and the queries. The
 * window has four pages (statement, ledger, document list, reconciliation), and PreparePage turns
 * the query fields into a filter from which the accounts functions write each page's SQL. Two
 * lower grids follow a current row: the statement row decides the partner's documents, the ledger
 * row the goods lines. A separate dialog shows one ledger document with its payment history.
 * Whenever a lower query is closed or opened its model has to be reloaded, or the grid would go on
 * showing the rows from before.
 */
#include "appkit/AccountsWindow.h"

#include "appkit/ButtonRow.h"
#include "appkit/CategoryTreeView.h"
#include "appkit/FormServices.h"
#include "appkit/PrintDispatch.h"
#include "appkit/auth/CheckRight.h"
#include "core/Kinds.h"
#include "core/db/DataSetModel.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using accounts::Side;

namespace {

// The texts are UTF-16 literals and the length is not passed, so the conversion reads up to the
// terminating zero.
QString T(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// What the two windows call things.
struct Texts {
    // Both tables below fill this struct by position. A new field must go into the same place in
    // each of them; nearly all fields have one pointer type, so a misplaced text would compile and
    // simply appear under the wrong label.
    const char16_t* caption;
    // Indexed by page number, in the order of the AddPage calls. The printed titles are kept apart
    // because they can differ from the tab: the supplier's second tab is 应付实付款明细账 but prints as
    // 应付款明细.
    const char16_t* pages[4];
    const char16_t* printTitles[4];
    const char16_t* partyLabel;   // 供货商名称： / 客户名称：
    const char16_t* partyHint;
    const char16_t* partyId;      // 供货商编号
    const char16_t* partyName;    // 供货商名称
    const char16_t* due;          // 应付金额
    const char16_t* paid;         // 实付金额
    const char16_t* prepaid;      // 我方预付
    const char16_t* balance;      // 应付余额
    const char16_t* explanation;
    const char16_t* detailTitle;  // 供货商帐务明细
    const char16_t* pay;          // 付款
    const char16_t* status;
    const char16_t* toLedger;     // 查看应收账明细
    const char16_t* toList;       // 查看付款单明细
    const char16_t* procedure;    // 付款过程
    // Entry k - 1 belongs to ledger filter k, for k from 1 to 3. Filter 0 means all documents and
    // has no text here.
    const char16_t* kinds[3];     // 单据过滤
    const char16_t* price;        // 进价
    const char16_t* quantity;     // 进货数量
    // The history dialog.
    const char16_t* historyTitle;
    const char16_t* historyId;
    const char16_t* historyDate;
    const char16_t* historyAmount;
};

// The explanation is two adjacent literals which the compiler joins into one field. A comma
// between them would shift every text after it by one.
const Texts kSupplier{
    u"付款账务",
    {u"应付款统计", u"应付实付款明细账", u"付款单明细", u"应付款对账"},
    {u"应付款统计", u"应付款明细", u"付款单明细", u"应付款对账表"},
    u"供货商名称：",
    u"可以输入供货商编号、名称、简码查询",
    u"供货商编号",
    u"供货商名称",
    u"应付金额",
    u"实付金额",
    u"我方预付",
    u"应付余额",
    u"显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，与查询条件中的日期、经办人无关。"
    u"应付余额=欠款金额-我方预付+预付款扣除。",
    u"供货商帐务明细",
    u"付款",
    u"  F2-付款 F3-导出 F4-打印 F5-查看单据 Esc-退出",
    u"查看应收账明细",
    u"查看付款单明细",
    u"付款过程",
    {u"进货单", u"退货单", u"付款单"},
    u"进价",
    u"进货数量",
    u"付款过程记录",
    u"付款单号",
    u"付款日期",
    u"付款金额",
};

const Texts kCustomer{
    u"收款账务",
    {u"应收款统计", u"应收实收明细账", u"应收单明细", u"应收款对账"},
    {u"应收款统计", u"应收应付明细", u"应收单明细", u"应收款对账表"},
    u"客户名称：",
    u"可以输入客户编号、名称、简码查询",
    u"客户编号",
    u"客户名称",
    u"应收金额",
    u"实收金额",
    u"客户预付",
    u"应收余额",
    u"显示所有账务是统计出客户所有的应收、实收、优惠、欠款金额，与查询条件中的日期无关。"
    u"应收余额=欠款金额-客户预付+预付款扣除。",
    u"客户帐务明细",
    u"收款",
    u"  F2-收款 F3-导出 F4-打印 F5-查看单据 Esc-退出",
    u"查看应收实收明细",
    u"查看应收单明细",
    u"收款过程",
    {u"销售单", u"退货单", u"收款单"},
    u"单价",
    u"数量",
    u"收款过程记录",
    u"收款单号",
    u"收款日期",
    u"收款金额",
};

// Returns a reference to a constant that lives as long as the program, so callers may keep it.
// Every side other than Supplier gets the customer texts.
const Texts& TextsOf(Side side)
{
    return side == Side::Supplier ? kSupplier : kCustomer;
}

// The document columns of the partner detail and the ledger.
void DocumentColumns(DataGrid* g, Side side)
{
    // Shared by the ledger and the partner grid under the statement, so the queries behind both
    // must deliver the same field names. The due and paid fields are named by the side's
    // PartySide. In the footer the first column holds the words and the second the count, which
    // read together as one phrase.
    const Texts& t = TextsOf(side);
    const docs::PartySide& s = accounts::Info(side);
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("sm"), T(u"单据说明"), 200);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    g->AddColumn(s.due, T(t.due), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(s.paid, T(t.paid), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("YH_je"), T(u"优惠金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("yfk_je"), T(u"预付款扣除"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("qk"), T(u"欠款金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("yf"), T(t.prepaid), 80, ColumnKind::Money).FooterSum();
    if (side == Side::Customer) g->AddColumn(QStringLiteral("HK_Date_Time"), T(u"还款日期"), 140, ColumnKind::Date);
    g->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);
}

// The goods columns of a document's lines and of the reconciliation.
void GoodsColumns(DataGrid* g, Side side, bool reconciliation)
{
    // With reconciliation set, the document type takes the place of the warehouse. Customers also
    // get the discount rate and a last column, the batch number for the reconciliation or the
    // remark for document lines; suppliers get none of these.
    const Texts& t = TextsOf(side);
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("DW_Name"), T(t.partyName), 140);
    if (reconciliation)
        g->AddColumn(QStringLiteral("Ztsm"), T(u"单据类型"), 80);
    else
        g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90);
    g->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 140);
    g->AddColumn(QStringLiteral("T_P_Unit"), T(u"单位"), 50);
    g->AddColumn(QStringLiteral("Dj"), T(t.price), 70, ColumnKind::Money);
    if (side == Side::Customer) g->AddColumn(QStringLiteral("dzl"), T(u"折扣率"), 60, ColumnKind::Number);
    g->AddColumn(QStringLiteral("sl"), T(t.quantity), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    if (side == Side::Customer) {
        if (reconciliation)
            g->AddColumn(QStringLiteral("ph"), T(u"批号"), 80);
        else
            g->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);
    }
}

QString Money(TMyADOQuery& q, const QString& field)
{
    return q.FieldByName(field).AsCurrency().ToString(2);
}

} // namespace

// ---- TAccountsProcedure

TAccountsProcedure::TAccountsProcedure(const QString& formName, Side side, QWidget* parent)
    : QDialog(parent), m_side(side)
{
    // Builds the dialog without data; ShowDocument fills it and must be called before exec.
    const Texts& t = TextsOf(side);
    setObjectName(formName);
    setWindowTitle(T(t.procedure));
    auto* main = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    // Makes a value label whose object name equals the member it is stored in, so it can be found
    // by name among the dialog's children.
    auto value = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    PartyValue = value("PartyValue");
    DateValue = value("DateValue");
    IdValue = value("IdValue");
    RemarkValue = value("RemarkValue");
    EmployeeValue = value("EmployeeValue");
    DueValue = value("DueValue");
    PaidValue = value("PaidValue");
    DiscountValue = value("DiscountValue");
    OpenValue = value("OpenValue");
    DeductedValue = value("DeductedValue");
    const std::pair<const char16_t*, QLabel*> cells[] = {
        {t.partyLabel, PartyValue}, {u"单据日期：", DateValue}, {u"单据号：", IdValue},
        {u"备注信息：", RemarkValue}, {u"经办人：", EmployeeValue},
        {side == Side::Supplier ? u"应付金额：" : u"应收金额：", DueValue},
        {side == Side::Supplier ? u"实付金额：" : u"实收金额：", PaidValue},
        {u"优惠金额：", DiscountValue}, {u"欠款金额：", OpenValue}, {u"预付款扣除：", DeductedValue},
    };
    int i = 0;
    for (const auto& [caption, label] : cells) {
        // Two caption and value pairs share a row. Cell 3, for example, goes to row 3 / 2 = 1 with
        // its caption in column 2 and its value in column 3; the ten cells fill five rows.
        head->addWidget(new QLabel(T(caption), this), i / 2, (i % 2) * 2);
        head->addWidget(label, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    main->addLayout(head);

    auto* group = new QGroupBox(T(t.historyTitle), this);
    auto* inner = new QVBoxLayout(group);
    DBGridEh1 = new DataGrid(group);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->AddColumn(QStringLiteral("Fk_ID"), T(t.historyId), 150).FooterText(T(u"记录数："));
    DBGridEh1->AddColumn(QStringLiteral("Date_Time"), T(t.historyDate), 140, ColumnKind::Date).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("Fk_je"), T(t.historyAmount), 80, ColumnKind::Money).FooterSum();
    DBGridEh1->AddColumn(QStringLiteral("Yh_je"), T(u"优惠金额"), 80, ColumnKind::Money).FooterSum();
    DBGridEh1->AddColumn(QStringLiteral("Settlement"), T(u"付款方式"), 90);
    // The model reads through Query, so it has to be reloaded after each open or close of that
    // query.
    m_model = new TDataSetModel(&Query, this);
    DBGridEh1->SetDataModel(m_model);
    connect(DBGridEh1, &DataGrid::currentSourceRowChanged, this, [this](int r) {
        // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. The range test
        // keeps out a negative row, which stands for no current row, and rows the query no longer
        // has. ViewDocumentClick relies on the record being moved here, as it reads the fields of
        // the current record.
        if (r >= 0 && r < Query.RecordCount()) Query.SetRecNo(r + 1);
    });
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });
    inner->addWidget(DBGridEh1);
    main->addWidget(group, 1);

    // The first button has no shortcut. Escape goes through reject and so ends in done, where the
    // query is closed.
    ButtonRow row = BuildButtonRow(this, {{"Button1", u"查看单据", QKeySequence(), [this] { ViewDocumentClick(); }},
                                          {"Button2", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }}});
    row.layout->insertStretch(0);
    main->addLayout(row.layout);
    resize(620, 420);
}

void TAccountsProcedure::ShowDocument(TMyADOQuery& row)
{
    // The values come from the current record of the given query, which must be open and stand on
    // a row; ProcedureClick checks that first. Only the history needs a query of its own, so when
    // that fails the upper part still shows the document.
    const docs::PartySide& s = accounts::Info(m_side);
    const QString id = row.FieldByName("id").AsString();
    PartyValue->setText(row.FieldByName(s.partyName).AsString());
    DateValue->setText(row.FieldByName("Date_Time").AsString());
    IdValue->setText(id);
    RemarkValue->setText(row.FieldByName("bz").AsString());
    EmployeeValue->setText(row.FieldByName("Personnel_Name").AsString());
    DueValue->setText(Money(row, s.due));
    PaidValue->setText(Money(row, s.paid));
    DiscountValue->setText(Money(row, QStringLiteral("YH_je")));
    OpenValue->setText(Money(row, QStringLiteral("qk")));
    DeductedValue->setText(Money(row, QStringLiteral("yfk_je")));
    try {
        Query.Close();
        Query.SQL.Clear();
        accounts::PreparePaymentHistory(m_side, id, Query);
        Query.Open();
    } catch (const EDatabaseError& e) {
        // Closed before the message, so that the reload after the catch block, which runs on
        // success and failure alike, gives an empty history and not an old one.
        Query.Close();
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
    }
    m_model->Reload();
}

void TAccountsProcedure::ViewDocumentClick()
{
    // Without a history row there is no record to read the kind and number from, so the button and
    // the double click do nothing.
    if (!Query.Active() || Query.IsEmpty()) return;
    const QString kind = accounts::Info(m_side).DocumentPrint(Query.FieldByName("zt").AsInteger());
    // A state with no printable document gives an empty kind, and the click ends without a
    // message.
    if (kind.isEmpty()) return;
    PrintDocument(kind, Query.FieldByName("Fk_ID").AsString(), PrintMode::Preview, this);
}

void TAccountsProcedure::done(int result)
{
    // Accepting, rejecting and closing the dialog all pass through done, so the history is
    // released in this one place. The reload takes the rows off the grid once the query is closed.
    Query.Close();
    m_model->Reload();
    QDialog::done(result);
}

// ---- TAccountsWindow

TAccountsWindow::TAccountsWindow(const QString& formName, Side side, QWidget* parent)
    : TQueryWindow(formName, T(TextsOf(side).caption), parent), m_side(side)
{
    // The order of this constructor counts. Pages, menus, options and check boxes come first, then
    // BuildQuery, then the lower grids are placed in the page layouts and the signals connected.
    // RunQuery is last, because PreparePage and the reload methods use the check boxes, labels and
    // models made on the way.
    const Texts& t = TextsOf(side);
    const docs::PartySide& s = accounts::Info(side);

    // The order of the AddPage calls gives the page numbers, which must agree with Statement,
    // Ledger, DocumentList and Reconciliation as used in Page and PreparePage. The returned
    // references are still used after later AddPage calls, so a page must keep its address when
    // another is added.
    QueryPage& statement = AddPage(T(t.pages[0]), QStringLiteral("DBGridEh1"), T(t.printTitles[0]));
    DataGrid* g = statement.grid;
    g->AddColumn(s.partyId, T(t.partyId), 90).FooterText(T(u"记录数："));
    g->AddColumn(s.partyName, T(t.partyName), 160).FooterCount();
    // A statement row is a sum per partner and has its own fields for the amounts due and paid,
    // not the due and paid fields of a single document that DocumentColumns uses.
    g->AddColumn(s.statementDue, T(t.due), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(s.paidTotal, T(t.paid), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("YH"), T(u"优惠金额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("yfk"), T(u"预付款扣除"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("qk"), T(u"欠款金额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("t_yf"), T(t.prepaid), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("je"), T(t.balance), 90, ColumnKind::Money).FooterSum();

    QueryPage& ledger = AddPage(T(t.pages[1]), QStringLiteral("DBGridEh3"), T(t.printTitles[1]));
    DocumentColumns(ledger.grid, side);

    QueryPage& list = AddPage(T(t.pages[2]), QStringLiteral("DBGridEh6"), T(t.printTitles[2]));
    g = list.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(s.partyName, T(t.partyName), 160);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    g->AddColumn(s.paidTotal, T(u"付款金额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("YH"), T(u"优惠金额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Settlement"), T(u"付款方式"), 90);

    QueryPage& reconcile = AddPage(T(t.pages[3]), QStringLiteral("DBGridEh7"), T(t.printTitles[3]));
    GoodsColumns(reconcile.grid, side, true);
    // The one editable column on the four pages; the edit handler further down writes it.
    reconcile.grid->AddColumn(QStringLiteral("Compare_ZW"), T(u"对账标记"), 60, ColumnKind::Check).Editable();
    // "打印" previews a page without rows too (its empty grid under the title); "导出" needs rows.
    statement.printEmpty = ledger.printEmpty = list.printEmpty = reconcile.printEmpty = true;

    // The lookup of the partner field.
    if (side == Side::Supplier) {
        // The lookup fields differ by side and must be delivered by the query that PrepareLookup
        // writes. LookupName reads the name column from the same rows.
        LookupGrid->AddColumn(QStringLiteral("Provide_id"), T(u"供货商编号"), 90);
        LookupGrid->AddColumn(QStringLiteral("Provide_Name"), T(u"供货商名称"), 160).FooterCount();
        LookupGrid->AddColumn(QStringLiteral("Provide_Linkman"), T(u"联系人"), 70);
        LookupGrid->AddColumn(QStringLiteral("Provide_Tel"), T(u"联系电话"), 90);
        LookupGrid->AddColumn(QStringLiteral("Provide_Address"), T(u"联系地址"), 150);
        LookupGrid->AddColumn(QStringLiteral("mr"), T(u"默认供货商"), 70, ColumnKind::Check);
        LookupGrid->AddColumn(QStringLiteral("Provide_Stop"), T(u"是否禁用"), 60, ColumnKind::Check);
        LookupGrid->AddColumn(QStringLiteral("Provide_BZ"), T(u"备注"), 120);
    } else {
        LookupGrid->AddColumn(QStringLiteral("C_ID"), T(u"客户编号"), 90);
        LookupGrid->AddColumn(QStringLiteral("C_Name"), T(u"客户名称"), 160).FooterCount();
        LookupGrid->AddColumn(QStringLiteral("lx"), T(u"类型"), 50);
        LookupGrid->AddColumn(QStringLiteral("C_Tel"), T(u"联系电话"), 90);
        LookupGrid->AddColumn(QStringLiteral("C_Address"), T(u"联系地址"), 150);
    }

    QueryOptions o;
    o.warehouses = false;
    o.search = false;
    o.party = true;
    o.partyLabel = T(t.partyLabel);
    o.partyHint = T(t.partyHint);
    // Only customers are filed under types. LoadCustomerTypes fills the tree asked for here, and
    // Filter takes the chosen type codes along.
    if (side == Side::Customer) {
        o.categories = true;
        o.categoryLabel = T(u"客户类型：");
        o.allCategories = T(u"所有客户");
        o.partyAfterCategory = true;
    }
    o.status = T(t.status);
    // The keys here are also spelled out in the status text of each side, so a changed shortcut
    // has to be changed in both tables as well.
    o.toolbar = {
        {"SpeedButton1", t.pay, Qt::Key_F2, [this] { PayClick(); }},
        {"SpeedButton10", u"导出", Qt::Key_F3, [this] { ExportPageClick(); }},
        {"SpeedButton12", u"打印", Qt::Key_F4, [this] { PrintPageClick(); }},
        {"SpeedButton3", u"查看单据", Qt::Key_F5, [this] { ViewDocumentClick(); }},
        {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }},
    };

    // Each page gets its own copy of this list, so the two entries appended to the statement's
    // menu do not reach the others. The ledger is left out because its menu is built anew at each
    // opening.
    const QList<MenuEntry> common = ExportPrintMenu() << MenuEntry{T(u"查看单据"), [this] { ViewDocumentClick(); }};
    statement.menu = common;
    statement.menu.append({T(t.toLedger), [this] { ShowPartyOn(Ledger); }});
    statement.menu.append({T(t.toList), [this] { ShowPartyOn(DocumentList); }});
    list.menu = common;
    reconcile.menu = common;

    // The statement's partner documents and the ledger's goods lines below their views.
    PartyGrid = new DataGrid(this);
    PartyGrid->setObjectName(QStringLiteral("DBGridEh2"));
    PartyGrid->SetReadOnly(true);
    DocumentColumns(PartyGrid, side);
    m_partyModel = new TDataSetModel(&PartyQuery, this);
    LinesGrid = new DataGrid(this);
    LinesGrid->setObjectName(QStringLiteral("DBGridEh4"));
    LinesGrid->SetReadOnly(true);
    GoodsColumns(LinesGrid, side, false);
    m_linesModel = new TDataSetModel(&LinesQuery, this);

    CheckBox1 = new QCheckBox(T(u"显示所有账务"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // On the supplier side these two boxes are not made and their pointers stay null, which is why
    // the code tests them before each use.
    if (side == Side::Customer) {
        CheckBox2 = new QCheckBox(T(u"显示所有欠款客户"), this);
        CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
        CheckBox3 = new QCheckBox(T(u"显示所有欠款单据"), this);
        CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    }

    BuildQuery(o);

    // Page 0: the boxes and the explanation, then the partner's documents.
    auto* l0 = static_cast<QVBoxLayout*>(statement.widget->layout());
    // The cast above needs the page's own layout to be a QVBoxLayout. What follows is appended to
    // it, so the boxes and the partner's documents come after what the page already holds.
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox1);
    if (CheckBox2) boxes->addWidget(CheckBox2);
    auto* explanation = new QLabel(T(t.explanation), statement.widget);
    explanation->setObjectName(QStringLiteral("Label3"));
    explanation->setWordWrap(true);
    boxes->addWidget(explanation, 1);
    l0->addLayout(boxes);
    auto* partyHead = new QHBoxLayout;
    partyHead->addWidget(new QLabel(T(t.detailTitle), statement.widget));
    PartyCaption = new QLabel(statement.widget);
    PartyCaption->setObjectName(QStringLiteral("PartyCaption"));
    partyHead->addWidget(PartyCaption, 1);
    l0->addLayout(partyHead);
    PartyGrid->SetDataModel(m_partyModel);
    PartyGrid->setParent(statement.widget);
    l0->addWidget(PartyGrid, 1);

    // Page 1: the lines of the current document.
    auto* l1 = static_cast<QVBoxLayout*>(ledger.widget->layout());
    auto* linesHead = new QHBoxLayout;
    if (CheckBox3) {
        auto* note = new QLabel(T(u"显示所有欠款单据是统计出所有的有欠款的单据，与查询条件中的日期无关。"), ledger.widget);
        // Both calls insert at position 0, so the one made last ends on top: the check box first,
        // its note under it.
        l1->insertWidget(0, note);
        l1->insertWidget(0, CheckBox3);
    }
    linesHead->addWidget(new QLabel(T(u"该单据商品明细"), ledger.widget));
    linesHead->addWidget(new QLabel(T(u"单据号码："), ledger.widget));
    LinesNumber = new QLabel(ledger.widget);
    LinesNumber->setObjectName(QStringLiteral("LinesNumber"));
    linesHead->addWidget(LinesNumber, 1);
    l1->addLayout(linesHead);
    LinesGrid->SetDataModel(m_linesModel);
    LinesGrid->setParent(ledger.widget);
    l1->addWidget(LinesGrid, 1);

    for (DataGrid* d : {PartyGrid, LinesGrid}) {
        // One loop wires both lower grids. The handlers capture the grid and query pointers by
        // value, since the loop variables are gone when a signal arrives; the queries are members
        // and live as long as the window.
        TMyADOQuery* q = d == PartyGrid ? &PartyQuery : &LinesQuery;
        connect(d, &DataGrid::currentSourceRowChanged, this, [q](int r) {
            if (r >= 0 && r < q->RecordCount()) q->SetRecNo(r + 1);
        });
        // A right click may land on the grid or on the view inside it, so both are set to ask for
        // a custom menu. Their positions differ in origin: the view reports viewport coordinates,
        // which must be mapped through the viewport or the menu would open beside the pointer.
        d->setContextMenuPolicy(Qt::CustomContextMenu);
        d->View()->setContextMenuPolicy(Qt::CustomContextMenu);
        auto menu = [this, d](const QPoint& global) {
            QMenu m(this);
            m.addAction(T(u"设置显示列"), this, [d] { SeTtitle(d); });
            m.exec(global);
        };
        connect(d, &QWidget::customContextMenuRequested, this, [d, menu](const QPoint& p) { menu(d->mapToGlobal(p)); });
        connect(d->View(), &QWidget::customContextMenuRequested, this,
                [d, menu](const QPoint& p) { menu(d->View()->viewport()->mapToGlobal(p)); });
    }
    connect(LinesGrid, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });

    // The ledger's menu carries the history and the document filter as a submenu.
    for (QWidget* w : {static_cast<QWidget*>(ledger.grid), static_cast<QWidget*>(ledger.grid->View())})
        disconnect(w, &QWidget::customContextMenuRequested, this, nullptr);
    // The loop above cuts this window's earlier menu slots from the ledger grid, or two menus
    // would open one after the other. Building the menu at each opening lets the payment history
    // entry be enabled by the row that is current at that moment. The menu can live on the stack
    // because exec returns only when it is closed.
    auto ledgerMenu = [this](const QPoint& global) {
        const Texts& t = TextsOf(m_side);
        QMenu m(this);
        m.setObjectName(QStringLiteral("PopupMenu"));
        DataGrid* lg = Page(Ledger).grid;
        m.addAction(T(u"设置显示列"), this, [lg] { SeTtitle(lg); });
        m.addAction(T(u"导    出"), this, [this] { ExportPageClick(); });
        m.addAction(T(u"打    印"), this, [this] { PrintPageClick(); });
        m.addAction(T(u"查看单据"), this, [this] { ViewDocumentClick(); });
        m.addAction(T(t.procedure), this, [this] { ProcedureClick(); })->setEnabled(ProcedureEnabled());
        QMenu* filter = m.addMenu(T(u"单据过滤"));
        filter->addAction(T(u"所有单据"), this, [this] { FilterLedger(0); });
        // The number passed on is the filter and the text is one lower: k = 2 shows kinds[1], 退货单,
        // and calls FilterLedger(2).
        for (int k = 1; k <= 3; ++k)
            filter->addAction(T(t.kinds[k - 1]), this, [this, k] { FilterLedger(k); });
        m.exec(global);
    };
    DataGrid* lg = ledger.grid;
    connect(lg, &QWidget::customContextMenuRequested, this, [lg, ledgerMenu](const QPoint& p) { ledgerMenu(lg->mapToGlobal(p)); });
    connect(lg->View(), &QWidget::customContextMenuRequested, this,
            [lg, ledgerMenu](const QPoint& p) { ledgerMenu(lg->View()->viewport()->mapToGlobal(p)); });

    // Row changes re-read the lower grids; double clicks open the partner's ledger or a document.
    connect(Grid, &DataGrid::currentSourceRowChanged, this, [this] { ReloadPartyDocuments(); });
    connect(Grid, &DataGrid::rowActivated, this, [this] { ShowPartyOn(Ledger); });
    // ReloadLines reads the current record of the ledger query, so the record must already have
    // been moved to the new row when this slot runs. Qt calls slots in the order they were
    // connected; keep this connection after the one that moves the record.
    connect(lg, &DataGrid::currentSourceRowChanged, this, [this] { ReloadLines(); });
    for (int p : {Ledger, DocumentList, Reconciliation})
        connect(Page(p).grid, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });

    // The reconciliation tick is written at once.
    DataGrid* rg = reconcile.grid;
    // The grid as a whole is opened for editing, and the handler answers false for each field but
    // the tick. The field name is compared without regard to case.
    rg->SetReadOnly(false);
    rg->SetEditHandler([this](const DataGrid::Edit& e) {
        if (e.fieldName.compare(QStringLiteral("Compare_ZW"), Qt::CaseInsensitive) != 0) return false;
        Reconcile(e.sourceRow, e.value.toBool());
        return true;
    });

    // Enter in the employee list moves on to the partner.
    if (AdvComboBox4) AdvComboBox4->installEventFilter(this);
    // The signal is clicked and not toggled, so only the user's own click starts a query here.
    // ShowPartyAccounts can tick CheckBox1 in code and then run the query once, not twice.
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3})
        if (b) connect(b, &QCheckBox::clicked, this, [this] { RunQuery(); });
    // Comes before the first query, whose filter already asks for the type codes.
    if (side == Side::Customer) LoadCustomerTypes();

    RunQuery();
}

void TAccountsWindow::LoadCustomerTypes()
{
    // There is no tree on a side without categories. The tree is emptied before the query, so a
    // failed read leaves no outdated types to choose from.
    if (!TreeModel) return;
    TreeModel->clear();
    try {
        TMyADOQuery rows;
        rows.SQL.Add(QStringLiteral("select * from Customer_Type order by ID"));
        rows.Open();
        CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), rows, TreeModel,
                                    CategoryTree::NodeIcon());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
        return;
    }
    // The top node stands for every customer.
    if (TreeModel->rowCount() > 0) {
        TreeModel->item(0)->setText(T(u"所有客户"));
        RzTreeView1->expand(TreeModel->index(0, 0));
    }
}

accounts::AccountsFilter TAccountsWindow::Filter() const
{
    // Nothing is stored between calls: PreparePage and ReloadPartyDocuments each ask the query
    // fields again.
    accounts::AccountsFilter f;
    f.from = DateFrom();
    f.to = DateTo();
    f.employee = EmployeeFilter();
    f.party = PartyFilter();
    f.types = TypeCodes();
    return f;
}

void TAccountsWindow::PreparePage(int page, TMyADOQuery& q)
{
    // Only prepares the query; opening it is left to the caller. A page number outside the four
    // leaves q as it was.
    const accounts::AccountsFilter f = Filter();
    switch (page) {
    case Statement:
        // A query over all views drops the ledger's document filter.
        m_ledgerKind = 0;
        // The null test makes the second flag false for suppliers, who have no such box.
        accounts::PrepareStatement(m_side, f, CheckBox1->isChecked(), CheckBox2 && CheckBox2->isChecked(), q);
        break;
    case Ledger:
        // The document filter survives FilterLedger because that loads the ledger alone and so
        // does not pass the Statement case, which resets it. When all pages are queried, the
        // statement has to be prepared before the ledger for the reset to take effect here.
        accounts::PrepareLedger(m_side, f, m_ledgerKind, CheckBox3 && CheckBox3->isChecked(), q);
        break;
    case DocumentList:
        accounts::PrepareDocumentList(m_side, f, q);
        break;
    case Reconciliation:
        accounts::PrepareReconciliation(m_side, f, q);
        break;
    default:
        break;
    }
}

void TAccountsWindow::LoadPage(int page)
{
    // The base class loads the page first, since the goods lines depend on the ledger's new
    // current record. A database error thrown there skips the rest and goes to the caller;
    // FilterLedger catches it and cleans up.
    TQueryWindow::LoadPage(page);
    if (page == Ledger) {
        Page(Ledger).model->Reload();
        ReloadLines();
    }
}

void TAccountsWindow::AfterViews()
{
    ReloadPartyDocuments();
}

void TAccountsWindow::ReloadPartyDocuments()
{
    // Closed at the start, so each way out of this method leaves the lower grid either with the
    // new partner's documents or empty, and not with those of the partner before.
    PartyQuery.Close();
    if (!Query.Active() || Query.IsEmpty()) {
        PartyCaption->clear();
        m_partyModel->Reload();
        return;
    }
    const docs::PartySide& s = accounts::Info(m_side);
    // One flag decides both the period in the caption and the query, so the two cannot disagree.
    // Unticked, a range from 1 to 31 January 2024 reads 2024-01-01至2024-01-31; ticked, it reads
    // 所有时间.
    const bool allTime = CheckBox1->isChecked();
    const QString period = allTime ? T(u"所有时间")
                                   : DateFrom().toString(QStringLiteral("yyyy-MM-dd")) + T(u"至") +
                                         DateTo().toString(QStringLiteral("yyyy-MM-dd"));
    PartyCaption->setText(T(TextsOf(m_side).partyLabel) + Query.FieldByName(s.partyName).AsString() +
                          T(u"  查询时间：") + period);
    try {
        PartyQuery.SQL.Clear();
        // The partner is given by the number in the statement row, besides the filter, whose party
        // is what stands in the query field.
        accounts::PreparePartyDocuments(m_side, Query.FieldByName(s.partyId).AsString(), Filter(), allTime, PartyQuery);
        PartyQuery.Open();
    } catch (const EDatabaseError& e) {
        PartyQuery.Close();
        // The grid is emptied before the message box opens, because the window can be repainted
        // while the box waits.
        m_partyModel->Reload();
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
        return;
    }
    m_partyModel->Reload();
}

void TAccountsWindow::ReloadLines()
{
    // Works as ReloadPartyDocuments does, but from the ledger's current record. Without a ledger
    // row the number and the lines are both cleared.
    TMyADOQuery& ledger = *Page(Ledger).query;
    LinesQuery.Close();
    if (!ledger.Active() || ledger.IsEmpty()) {
        LinesNumber->clear();
        m_linesModel->Reload();
        return;
    }
    // Set before the test for a payment, so a payment still shows its number above an empty grid.
    LinesNumber->setText(ledger.FieldByName("id").AsString());
    // A payment has no goods.
    if (ledger.FieldByName("Dj_zt").AsInteger() == toInt(DocumentKind::Payment)) {
        m_linesModel->Reload();
        return;
    }
    try {
        LinesQuery.SQL.Clear();
        accounts::PrepareDocumentLines(m_side, ledger.FieldByName("id").AsString(), LinesQuery);
        LinesQuery.Open();
    } catch (const EDatabaseError& e) {
        LinesQuery.Close();
        m_linesModel->Reload();
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
        return;
    }
    m_linesModel->Reload();
}

QString TAccountsWindow::PartyOfRow(int page)
{
    // Gives an empty string when the page has no row. Reconciliation rows carry the partner's
    // number in DW_ID, the other pages in the side's own field.
    TMyADOQuery& q = *Page(page).query;
    if (!q.Active() || q.IsEmpty()) return {};
    return q.FieldByName(page == Reconciliation ? QStringLiteral("DW_ID") : accounts::Info(m_side).partyId).AsString();
}

void TAccountsWindow::PayClick()
{
    // Each side has its own right, and it is checked before the row, so a user without it gets no
    // further on an empty page either.
    if (!CheckRight(m_side == Side::Supplier ? Right::Purchase_PaymentAdd : Right::Sale_ReceiptAdd, this)) return;
    TMyADOQuery& q = *Page(CurrentPage()).query;
    if (!q.Active() || q.IsEmpty()) return;
    // The partner comes from the current row of the page in view. The pages are queried again only
    // when OpenPayment returns true, since a payment changes the sums on more than one of them.
    if (OpenPayment(PartyOfRow(CurrentPage()))) RunQuery();
}

void TAccountsWindow::FilterLedger(int kind)
{
    // Stored before loading because PreparePage reads the filter from this member. 0 stands for
    // all documents, 1 to 3 for the kinds in the menu.
    m_ledgerKind = kind;
    QueryPage& p = Page(Ledger);
    try {
        LoadPage(Ledger);
    } catch (const EDatabaseError& e) {
        // After a failure the ledger is closed and its grid emptied; ReloadLines then finds a
        // closed query and clears the goods lines and the number too.
        p.query->Close();
        p.model->Reload();
        ReloadLines();
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
    }
}

void TAccountsWindow::ShowPartyOn(int page)
{
    if (!Query.Active() || Query.IsEmpty()) return;
    // The name has to be taken before RunQuery reads the statement again. It stays in the partner
    // field, so later queries keep to this partner until the field is changed.
    AdvEditBtn2->setText(Query.FieldByName(accounts::Info(m_side).partyName).AsString());
    ShowPage(page);
    RunQuery();
}

void TAccountsWindow::ShowPartyAccounts(const QString& partyName)
{
    AdvEditBtn2->setText(partyName);
    CheckBox1->setChecked(true);
    RunQuery();
}

bool TAccountsWindow::ProcedureEnabled()
{
    TMyADOQuery& q = *Page(Ledger).query;
    if (!q.Active() || q.IsEmpty()) return false;
    // The supplier side keeps it off on payments; a customer receipt shows its unallocated rest.
    return m_side == Side::Customer || q.FieldByName("Dj_zt").AsInteger() != toInt(DocumentKind::Payment);
}

void TAccountsWindow::ProcedureClick()
{
    // Asked again although the menu entry is already disabled by the same test, because
    // ShowDocument needs a current ledger record whichever way this method is reached.
    if (!ProcedureEnabled()) return;
    // The dialog is owned here and freed on return, after exec has ended. MakeProcedure may return
    // none, and then nothing opens.
    std::unique_ptr<TAccountsProcedure> dialog = MakeProcedure();
    if (!dialog) return;
    dialog->ShowDocument(*Page(Ledger).query);
    dialog->exec();
}

void TAccountsWindow::Reconcile(int sourceRow, bool ticked)
{
    QueryPage& p = Page(Reconciliation);
    TMyADOQuery& q = *p.query;
    // Accepts rows from 0 to the record count less one; record numbers start at 1, hence the added
    // one below.
    if (sourceRow < 0 || sourceRow >= q.RecordCount()) return;
    q.SetRecNo(sourceRow + 1);
    // Kept because reading the page again can move the line. If record 6 was ticked and the line
    // comes back as record 8, Locate finds it by this number and the grid is set to row 7.
    const int autoId = q.FieldByName("Auto_ID").AsInteger();
    try {
        accounts::SetReconciled(m_side, autoId, ticked);
        LoadPage(Reconciliation);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
    }
    // Runs after a failure as well: the grid is drawn again from the dataset, so a tick that could
    // not be written does not stay on the screen.
    p.model->Reload();
    // The query can be closed if reading the page failed, so that is tested before the search.
    if (q.Active() && q.Locate(QStringLiteral("Auto_ID"), autoId)) p.grid->SetCurrentSourceRow(q.RecNo() - 1);
}

TQueryWindow::DocumentRef TAccountsWindow::DocumentOfRow(int page)
{
    // The page's query must stand on a record when one of the three document pages is asked for. A
    // statement row is a partner and no document, so it gives an empty reference.
    const docs::PartySide& s = accounts::Info(m_side);
    TMyADOQuery& q = *Page(page).query;
    switch (page) {
    case Ledger:
    case DocumentList:
        return {s.DocumentPrint(q.FieldByName("Dj_zt").AsInteger()), q.FieldByName("id").AsString()};
    case Reconciliation:
        // These rows are goods movements with their state in Zt, which MovementPrint translates;
        // the ledger and the document list carry Dj_zt, which goes through DocumentPrint.
        return {s.MovementPrint(q.FieldByName("Zt").AsInteger()), q.FieldByName("id").AsString()};
    default:
        return {};
    }
}

void TAccountsWindow::PrepareLookup(TMyADOQuery& query, const QString& text)
{
    accounts::PreparePartyLookup(m_side, text, query);
}

QString TAccountsWindow::LookupName(TMyADOQuery& lookup)
{
    // Must name the same column that the constructor gave the lookup grid for this side.
    return lookup.FieldByName(m_side == Side::Supplier ? QStringLiteral("Provide_Name") : QStringLiteral("C_Name"))
        .AsString();
}

bool TAccountsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvComboBox4 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key and the one on the number pad as different keys. Returning
        // true keeps the key press from the list itself; all other events go on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AdvEditBtn2->setFocus();
            return true;
        }
    }
    return TQueryWindow::eventFilter(watched, event);
}

void TAccountsWindow::FormClose()
{
    // The lower queries are closed and their grids emptied before the base class does its own
    // closing.
    PartyQuery.Close();
    m_partyModel->Reload();
    LinesQuery.Close();
    m_linesModel->Reload();
    TQueryWindow::FormClose();
}
