/*
 * Shows five reminder lists on tabs, each a grid over a dataset of the shared TDM. The page number
 * ties everything together: PageGrid, PageQuery, m_models and kTitles are all picked by it. A
 * query method reads the controls of its page, opens the dataset through the Query helper and then
 * calls reload so that the grid follows. The constructor fills receivables, alarms and expiry, the
 * first show fills the birthdays, and customer sales wait for the user. Closing saves the layouts
 * of the first four grids and closes their datasets.
 */
#include "members/remind/TF_Remind.h"

#include "appkit/FormServices.h"
#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "core/Kinds.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/ExpiringLots.h"
#include "core/stock/StockAlarms.h"
#include "members/DialogParts.h"
#include "members/remind/ReminderQueries.h"
#include "appkit/SmsHandOff.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"
#include "appkit/Named.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Used as the section name in two files: the settings in the system setup file and the grid
// layouts in Grid.ini.
const QString kRemindSection = QStringLiteral("F_Remind");
const QString kAllWarehouses = QStringLiteral("所有仓库");
// Titles for export and print, indexed by page, so their order must follow the addTab calls. They
// are separate from the tab captions, which differ in wording.
const char* const kTitles[] = {"客户还款提醒", "客户销售提醒", "库存报警", "商品过期提醒", "会员生日提醒"};

QString GridIni()
{
    return AppHome::FilePath(QStringLiteral("Grid.ini"));
}

// The validator limits typing to 0 to 99999, or for money to two decimals. It also holds back
// returnPressed while the text is not acceptable, so Enter in an emptied box starts no query,
// while the query button still does.
QLineEdit* NumberBox(QWidget* parent, const char* name, const QString& text, bool money = false)
{
    auto* e = named(new QLineEdit(text, parent), name);
    if (money)
        e->setValidator(new QDoubleValidator(0, 1e12, 2, e));
    else
        e->setValidator(new QIntValidator(0, 99999, e));
    e->setMaximumWidth(70);
    return e;
}

// Writes the 0 back into the box, so the user sees the number that the query really used.
int DaysOf(QLineEdit* box)
{
    if (box->text().trimmed().isEmpty()) box->setText(QStringLiteral("0")); // a blank box counts 0
    return box->text().trimmed().toInt();
}

// Runs a query; its error is shown and the list is left empty.
template <typename F> void Query(QWidget* parent, TMyADOQuery& q, F f)
{
    WaitCursor wait;
    try {
        f();
    } catch (const EDatabaseError& e) {
        // Closing first makes sure a failed open leaves no rows of an earlier query behind; the
        // caller's reload then shows the empty list.
        q.Close();
        // The normal pointer must be back before the message box, which waits for the user while
        // this scope is still open.
        wait.Restore();
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), parent);
    }
}

} // namespace

// The order matters: the pages are built first because the queries read their controls, and the
// stored settings are loaded before the expiry query that depends on them.
TF_Remind::TF_Remind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Remind"));
    setWindowTitle(QStringLiteral("提醒查询"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    ToolButton1 = DialogButton(this, "ToolButton1", QStringLiteral("导出"));
    ToolButton2 = DialogButton(this, "ToolButton2", QStringLiteral("打印"));
    ToolButton3 = DialogButton(this, "ToolButton3", QStringLiteral("查看单据"));
    ToolButton4 = DialogButton(this, "ToolButton4", QStringLiteral("退出"));
    CheckBox1 = named(new QCheckBox(QStringLiteral("系统启动时显示该窗口"), this), "CheckBox1");
    for (QWidget* w : {static_cast<QWidget*>(ToolButton1), static_cast<QWidget*>(ToolButton2),
                       static_cast<QWidget*>(ToolButton3), static_cast<QWidget*>(ToolButton4)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(CheckBox1);
    top->addLayout(bar);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildReceivablesPage(), QStringLiteral("客户还款提醒"));
    PageControl1->addTab(buildCustomerSalesPage(), QStringLiteral("客户销售提醒"));
    PageControl1->addTab(buildAlarmPage(), QStringLiteral("库存报警提醒"));
    PageControl1->addTab(buildExpiryPage(), QStringLiteral("药品过期提醒"));
    PageControl1->addTab(buildBirthdayPage(), QStringLiteral("会员生日提醒"));
    top->addWidget(PageControl1, 1);
    auto* status = named(new QLabel(QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出"), this), "StatusBar1");
    top->addWidget(status);
    resize(900, 560);

    connect(ToolButton1, &QPushButton::clicked, this, &TF_Remind::ExportClick);
    connect(ToolButton2, &QPushButton::clicked, this, &TF_Remind::PrintClick);
    connect(ToolButton3, &QPushButton::clicked, this, &TF_Remind::ViewDocument);
    connect(ToolButton4, &QPushButton::clicked, this, &QDialog::reject);
    // Only the receivables on page 0 have a document to view. The slot is connected after the tabs
    // are added, so the starting state is set by hand below.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { ToolButton3->setEnabled(page == 0); });

    // Opening: page 0, the receivables and the alarms, the settings, the expiry page, the layouts.
    PageControl1->setCurrentIndex(0);
    ToolButton3->setEnabled(true);
    QueryReceivables();
    QueryAlarms();
    // Both values are read before their change slots are connected, so loading them does not write
    // them back. Without stored values the box is ticked and the days are 0.
    const IniFile ini(AppHome::SysSetupFile());
    CheckBox1->setChecked(ini.ReadBool(kRemindSection, QStringLiteral("CheckBox1"), true));
    AdvEdit5->setText(QString::number(ini.ReadInteger(kRemindSection, QStringLiteral("AdvEdit5"), 0)));
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) {
        IniFile(AppHome::SysSetupFile()).WriteBool(kRemindSection, QStringLiteral("CheckBox1"), on);
    });
    // Stores at each edit, not at closing: typing 30 writes 3 and then 30, and an emptied box
    // writes 0.
    connect(AdvEdit5, &QLineEdit::textChanged, this, [](const QString& text) {
        IniFile(AppHome::SysSetupFile()).WriteInteger(kRemindSection, QStringLiteral("AdvEdit5"), text.trimmed().toInt());
    });
    // Runs only now because it takes its number of days from AdvEdit5, which was filled just
    // above.
    QueryExpiry();
    const IniFile grids(GridIni());
    // The birthday grid is left out here and in saveLayouts; a page added to one list has to be
    // added to the other.
    for (int page : {0, 1, 2, 3}) PageGrid(page)->RestoreLayout(grids, kRemindSection);
}

TF_Remind::~TF_Remind() = default;

// The grid numbers do not follow the tabs: page 1 has DBGridEh4, page 2 DBGridEh2 and page 3
// DBGridEh3. Any number outside 0 to 3 gives the birthday grid.
DataGrid* TF_Remind::PageGrid(int page) const
{
    switch (page) {
    case 0:
        return DBGridEh1;
    case 1:
        return DBGridEh4;
    case 2:
        return DBGridEh2;
    case 3:
        return DBGridEh3;
    default:
        return DBGridEh5;
    }
}

TMyADOQuery& TF_Remind::PageQuery(int page) const
{
    // The same uneven numbering as in PageGrid, so page 1 uses ADOQuery4. The two tables must be
    // changed together, or a grid would show another page's rows.
    static TDMDataset TDM::*const kQueries[] = {&TDM::ADOQuery1, &TDM::ADOQuery4, &TDM::ADOQuery2, &TDM::ADOQuery3,
                                                &TDM::ADOQuery5};
    // The page is held within 0 to 4, so the table is never read outside its bounds. DM must
    // exist; done tests it before coming here.
    return (DM->*kQueries[qBound(0, page, 4)]).Query();
}

// Has to follow each opening or closing of the page's dataset, including a failed one, to bring
// the model in line with it.
void TF_Remind::reload(int page)
{
    m_models[page]->Reload();
}

namespace {

// The grid of a page over its shared dataset, with its menu; a double click views the document.
DataGrid* PageGridOf(TF_Remind* w, QWidget* page, const char* name, TMyADOQuery& q, TDataSetModel*& model,
                     bool documents, bool columnsMenu)
{
    auto* grid = named(new DataGrid(page), name);
    // The model is written into the caller's m_models slot through the reference and belongs to
    // the window, which deletes it.
    model = new TDataSetModel(&q, w);
    // The birthday page leaves here, so its grid gets neither the context menu nor the double
    // click.
    if (!columnsMenu) return grid;
    grid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window is the context object of the connection, so the handler ends with it. The menu
    // can live on the stack because exec returns only after a choice or a dismissal.
    QObject::connect(grid->View(), &QWidget::customContextMenuRequested, w, [w, grid, documents](const QPoint& p) {
        QMenu menu(w);
        menu.addAction(QStringLiteral("设置显示列"), w, [grid] { SeTtitle(grid); });
        menu.addAction(QStringLiteral("导    出"), w, &TF_Remind::ExportClick);
        menu.addAction(QStringLiteral("打    印"), w, &TF_Remind::PrintClick);
        if (documents) menu.addAction(QStringLiteral("查看单据"), w, &TF_Remind::ViewDocument);
        // The position arrives in viewport coordinates, not those of the view; mapping from the
        // view would shift the menu by the header.
        menu.exec(grid->View()->viewport()->mapToGlobal(p));
    });
    QObject::connect(grid, &DataGrid::rowActivated, w, &TF_Remind::ViewDocument);
    return grid;
}

} // namespace

// Builds page 0 and fills m_models[0] and DBGridEh1, which reload and PageGrid rely on. Nothing is
// queried here; the constructor does that once all pages stand.
QWidget* TF_Remind::buildReceivablesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    RadioButton1 = named(new QRadioButton(QStringLiteral("显示当天还款客户"), page), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("显示超期还款客户"), page), "RadioButton2");
    RadioButton3 = named(new QRadioButton(QStringLiteral("显示所有还款客户"), page), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("显示近"), page), "RadioButton4");
    AdvEdit1 = NumberBox(page, "AdvEdit1", QStringLiteral("0"));
    Button1 = DialogButton(page, "Button1", QStringLiteral("查询"));
    Button2 = DialogButton(page, "Button2", QStringLiteral("群发短信"));
    RadioButton1->setChecked(true);
    // The number of days matters only to RadioButton4, so the box stays locked until that button
    // is chosen.
    AdvEdit1->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                       static_cast<QWidget*>(RadioButton3), static_cast<QWidget*>(RadioButton4),
                       static_cast<QWidget*>(AdvEdit1)})
        bar->addWidget(w);
    bar->addWidget(new QLabel(QStringLiteral("天还款的客户"), page));
    bar->addStretch();
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    layout->addLayout(bar);
    DBGridEh1 = PageGridOf(this, page, "DBGridEh1", PageQuery(0), m_models[0], true, true);
    // The footer reads across two columns: the label stands under the first and the record count
    // under the second. The other grids do the same.
    DBGridEh1->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 140).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 130).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("C_Name"), QStringLiteral("客户名称"), 140);
    DBGridEh1->AddColumn(QStringLiteral("C_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh1->AddColumn(QStringLiteral("C_Linkman"), QStringLiteral("联系人"), 70);
    DBGridEh1->AddColumn(QStringLiteral("C_Address"), QStringLiteral("联系地址"), 150).Hidden();
    DBGridEh1->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 70);
    DBGridEh1->AddColumn(QStringLiteral("qk"), QStringLiteral("欠款金额"), 90, ColumnKind::Money).FooterSum();
    DBGridEh1->AddColumn(QStringLiteral("HK_Date_Time"), QStringLiteral("还款日期"), 90);
    DBGridEh1->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 150);
    DBGridEh1->SetDataModel(m_models[0]);
    layout->addWidget(DBGridEh1, 1);

    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        // clicked is used and not toggled: a change of choice toggles two buttons and would query
        // twice, while it clicks only one.
        connect(r, &QRadioButton::clicked, this, [this, r] {
            AdvEdit1->setEnabled(r == RadioButton4);
            QueryReceivables();
        });
    }
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Remind::QueryReceivables);
    connect(Button1, &QPushButton::clicked, this, &TF_Remind::QueryReceivables);
    // The page number tells SendSms which dataset to read.
    connect(Button2, &QPushButton::clicked, this, [this] { SendSms(0); });
    return page;
}

// Builds page 1. Its two conditions are independent and both hold when both boxes are ticked; with
// neither ticked, all customers not stopped are listed. Ticking only unlocks the number beside it,
// and the query waits for Enter or the button.
QWidget* TF_Remind::buildCustomerSalesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    CheckBox2 = named(new QCheckBox(QStringLiteral("显示超过"), page), "CheckBox2");
    AdvEdit2 = NumberBox(page, "AdvEdit2", QStringLiteral("0"));
    CheckBox3 = named(new QCheckBox(QStringLiteral("显示消费总额少于"), page), "CheckBox3");
    AdvEdit3 = NumberBox(page, "AdvEdit3", QStringLiteral("0.00"), true);
    Button3 = DialogButton(page, "Button3", QStringLiteral("查询"));
    Button4 = DialogButton(page, "Button4", QStringLiteral("群发短信"));
    AdvEdit2->setEnabled(false);
    AdvEdit3->setEnabled(false);
    bar->addWidget(CheckBox2);
    bar->addWidget(AdvEdit2);
    bar->addWidget(new QLabel(QStringLiteral(" 天未销售的客户"), page));
    bar->addWidget(CheckBox3);
    bar->addWidget(AdvEdit3);
    bar->addWidget(new QLabel(QStringLiteral(" 元的客户"), page));
    bar->addStretch();
    bar->addWidget(Button3);
    bar->addWidget(Button4);
    layout->addLayout(bar);
    DBGridEh4 = PageGridOf(this, page, "DBGridEh4", PageQuery(1), m_models[1], true, true);
    DBGridEh4->AddColumn(QStringLiteral("C_ID"), QStringLiteral("客户编号"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh4->AddColumn(QStringLiteral("C_Name"), QStringLiteral("客户名称"), 140).FooterCount();
    DBGridEh4->AddColumn(QStringLiteral("rq"), QStringLiteral("最后消费时间"), 130);
    DBGridEh4->AddColumn(QStringLiteral("zje"), QStringLiteral("消费总额"), 90, ColumnKind::Money);
    DBGridEh4->AddColumn(QStringLiteral("C_Linkman"), QStringLiteral("联系人"), 70);
    DBGridEh4->AddColumn(QStringLiteral("C_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh4->AddColumn(QStringLiteral("C_Address"), QStringLiteral("联系地址"), 150);
    DBGridEh4->AddColumn(QStringLiteral("C_BZ"), QStringLiteral("备注"), 150);
    DBGridEh4->SetDataModel(m_models[1]);
    layout->addWidget(DBGridEh4, 1);

    for (auto [check, box] : {std::pair{CheckBox2, AdvEdit2}, std::pair{CheckBox3, AdvEdit3}}) {
        // A plain copy for the lambda below, since capturing a structured binding is not allowed
        // before C++20. It is captured by value because the loop variable is gone when the signal
        // fires.
        QLineEdit* edit = box;
        connect(check, &QCheckBox::toggled, this, [edit](bool on) {
            edit->setEnabled(on);
            if (on) edit->setFocus();
        });
        connect(edit, &QLineEdit::returnPressed, this, &TF_Remind::QueryCustomerSales);
    }
    connect(Button3, &QPushButton::clicked, this, &TF_Remind::QueryCustomerSales);
    connect(Button4, &QPushButton::clicked, this, [this] { SendSms(1); });
    return page;
}

// Builds page 2. Unlike the customer pages it queries as soon as the alarm type changes.
QWidget* TF_Remind::buildAlarmPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    AdvEdit4 = named(new QLineEdit(page), "AdvEdit4");
    AdvComboBox1 = named(new QComboBox(page), "AdvComboBox1");
    // The order is fixed by QueryAlarms, which tests the index: 1 is the upper limit, 2 the lower
    // and anything else both. The items go in before the signal is connected, so filling the box
    // starts no query.
    AdvComboBox1->addItems({QStringLiteral("所有报警"), QStringLiteral("上限报警"), QStringLiteral("下限报警")});
    Button5 = DialogButton(page, "Button5", QStringLiteral("查询"));
    bar->addWidget(new QLabel(QStringLiteral("药品编码或名称："), page));
    bar->addWidget(AdvEdit4, 1);
    bar->addWidget(new QLabel(QStringLiteral("报警类型："), page));
    bar->addWidget(AdvComboBox1);
    bar->addWidget(Button5);
    layout->addLayout(bar);
    DBGridEh2 = PageGridOf(this, page, "DBGridEh2", PageQuery(2), m_models[2], false, true);
    DBGridEh2->AddColumn(QStringLiteral("p_id"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh2->AddColumn(QStringLiteral("p_name"), QStringLiteral("药品名称"), 160).FooterCount();
    DBGridEh2->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    DBGridEh2->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 90);
    DBGridEh2->AddColumn(QStringLiteral("sl"), QStringLiteral("库存数量"), 80, ColumnKind::Number);
    DBGridEh2->AddColumn(QStringLiteral("P_StockUp"), QStringLiteral("库存上限"), 70, ColumnKind::Integer);
    DBGridEh2->AddColumn(QStringLiteral("P_StockDown"), QStringLiteral("库存下限"), 70, ColumnKind::Integer);
    DBGridEh2->AddColumn(QStringLiteral("lx"), QStringLiteral("报警类型"), 80);
    DBGridEh2->SetDataModel(m_models[2]);
    layout->addWidget(DBGridEh2, 1);
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TF_Remind::QueryAlarms);
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &TF_Remind::QueryAlarms);
    connect(Button5, &QPushButton::clicked, this, &TF_Remind::QueryAlarms);
    return page;
}

// Builds page 3. The warehouse box and the choice between a number of days and already expired
// lots are combined in QueryExpiry.
QWidget* TF_Remind::buildExpiryPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    AdvComboBox2 = named(new QComboBox(page), "AdvComboBox2");
    // Must stay the first item, because QueryExpiry knows it by its index and not by its text.
    AdvComboBox2->addItem(kAllWarehouses);
    // The warehouses are taken over once, as UserWareList stands while the window is being built.
    AdvComboBox2->addItems(UserWareList);
    AdvComboBox2->setCurrentIndex(0);
    RadioButton5 = named(new QRadioButton(QStringLiteral("还有"), page), "RadioButton5");
    AdvEdit5 = NumberBox(page, "AdvEdit5", QStringLiteral("0"));
    Label5 = named(new QLabel(QStringLiteral("天到期的药品"), page), "Label5");
    RadioButton6 = named(new QRadioButton(QStringLiteral("所有已到期的药品"), page), "RadioButton6");
    Button6 = DialogButton(page, "Button6", QStringLiteral("查询"));
    RadioButton5->setChecked(true);
    bar->addWidget(new QLabel(QStringLiteral("仓库名称："), page));
    bar->addWidget(AdvComboBox2);
    bar->addWidget(RadioButton5);
    bar->addWidget(AdvEdit5);
    bar->addWidget(Label5);
    bar->addWidget(RadioButton6);
    bar->addStretch();
    bar->addWidget(Button6);
    layout->addLayout(bar);
    DBGridEh3 = PageGridOf(this, page, "DBGridEh3", PageQuery(3), m_models[3], true, true);
    DBGridEh3->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 140).FooterText(QStringLiteral("记录数："));
    DBGridEh3->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 130).FooterCount();
    DBGridEh3->AddColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 80);
    DBGridEh3->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    DBGridEh3->AddColumn(QStringLiteral("P_name"), QStringLiteral("药品名称"), 160);
    DBGridEh3->AddColumn(QStringLiteral("t_sl"), QStringLiteral("剩余数量"), 80, ColumnKind::Number).FooterSum();
    DBGridEh3->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 90);
    DBGridEh3->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期至"), 90);
    DBGridEh3->SetDataModel(m_models[3]);
    layout->addWidget(DBGridEh3, 1);
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, &TF_Remind::QueryExpiry);
    // This choice needs no further input, so it queries at once. RadioButton5 below only unlocks
    // the days and moves the focus there, and the list stays as it was until Enter or the button.
    connect(RadioButton6, &QRadioButton::clicked, this, [this] {
        AdvEdit5->setEnabled(false);
        Label5->setEnabled(false);
        QueryExpiry();
    });
    connect(RadioButton5, &QRadioButton::clicked, this, [this] {
        AdvEdit5->setEnabled(true);
        Label5->setEnabled(true);
        AdvEdit5->setFocus();
    });
    connect(AdvEdit5, &QLineEdit::returnPressed, this, &TF_Remind::QueryExpiry);
    connect(Button6, &QPushButton::clicked, this, &TF_Remind::QueryExpiry);
    return page;
}

// Builds page 4. Its grid alone has no context menu, and its layout is neither stored nor
// restored.
QWidget* TF_Remind::buildBirthdayPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    RadioButton7 = named(new QRadioButton(QStringLiteral("显示当天过生日的会员"), page), "RadioButton7");
    RadioButton8 = named(new QRadioButton(QStringLiteral("显示近"), page), "RadioButton8");
    AdvEdit6 = NumberBox(page, "AdvEdit6", QStringLiteral("0"));
    Button7 = DialogButton(page, "Button7", QStringLiteral("查询"));
    Button8 = DialogButton(page, "Button8", QStringLiteral("群发短信"));
    RadioButton7->setChecked(true);
    AdvEdit6->setEnabled(false);
    bar->addWidget(RadioButton7);
    bar->addWidget(RadioButton8);
    bar->addWidget(AdvEdit6);
    bar->addWidget(new QLabel(QStringLiteral("天过生日的会员"), page));
    bar->addStretch();
    bar->addWidget(Button7);
    bar->addWidget(Button8);
    layout->addLayout(bar);
    DBGridEh5 = PageGridOf(this, page, "DBGridEh5", PageQuery(4), m_models[4], false, false);
    DBGridEh5->AddColumn(QStringLiteral("M_ID"), QStringLiteral("会员卡号"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh5->AddColumn(QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80).FooterCount();
    DBGridEh5->AddColumn(QStringLiteral("Remind_bz"), QStringLiteral("会员生日"), 90);
    DBGridEh5->AddColumn(QStringLiteral("M_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh5->AddColumn(QStringLiteral("M_Address"), QStringLiteral("联系地址"), 150);
    DBGridEh5->AddColumn(QStringLiteral("M_Bz"), QStringLiteral("备注"), 150);
    DBGridEh5->SetDataModel(m_models[4]);
    layout->addWidget(DBGridEh5, 1);
    connect(RadioButton7, &QRadioButton::clicked, this, [this] {
        AdvEdit6->setEnabled(false);
        QueryBirthdays();
    });
    // Waits for the number of days, like RadioButton5 on the expiry page; only the choice of
    // today's birthdays queries immediately.
    connect(RadioButton8, &QRadioButton::clicked, this, [this] {
        AdvEdit6->setEnabled(true);
        AdvEdit6->setFocus();
    });
    connect(AdvEdit6, &QLineEdit::returnPressed, this, &TF_Remind::QueryBirthdays);
    connect(Button7, &QPushButton::clicked, this, &TF_Remind::QueryBirthdays);
    connect(Button8, &QPushButton::clicked, this, [this] { SendSms(4); });
    return page;
}

void TF_Remind::QueryReceivables()
{
    using Reminders::DueMode;
    // Today is what remains when none of the other three is checked, which is also the state at
    // opening.
    const DueMode mode = RadioButton2->isChecked()   ? DueMode::Overdue
                         : RadioButton3->isChecked() ? DueMode::All
                         : RadioButton4->isChecked() ? DueMode::Within
                                                     : DueMode::Today;
    // Read in every mode, but OpenReceivables uses it only for Within.
    const int days = DaysOf(AdvEdit1);
    TMyADOQuery& q = PageQuery(0);
    Query(this, q, [&] { Reminders::OpenReceivables(q, mode, days, QDate::currentDate()); });
    reload(0);
}

// A ticked condition with 0 is not the same as an unticked one: 0 days still keeps only customers
// whose last document is before today or missing, while an unticked box passes nullopt and drops
// the condition.
void TF_Remind::QueryCustomerSales()
{
    const int days = DaysOf(AdvEdit2);
    // A blank amount is turned into 0 before it is parsed, and the box shows it.
    if (AdvEdit3->text().trimmed().isEmpty()) AdvEdit3->setText(QStringLiteral("0"));
    const Currency below = Currency::FromString(AdvEdit3->text().trimmed());
    TMyADOQuery& q = PageQuery(1);
    Query(this, q, [&] {
        Reminders::OpenCustomerSales(q, CheckBox2->isChecked() ? std::optional<int>(days) : std::nullopt,
                                     CheckBox3->isChecked() ? std::optional<Currency>(below) : std::nullopt,
                                     QDate::currentDate());
    });
    reload(1);
}

// Also called by the constructor, so it may only use controls that buildAlarmPage has created.
void TF_Remind::QueryAlarms()
{
    const StockAlarms::Kind kind = AdvComboBox1->currentIndex() == 1   ? StockAlarms::Kind::Upper
                                   : AdvComboBox1->currentIndex() == 2 ? StockAlarms::Kind::Lower
                                                                       : StockAlarms::Kind::All;
    TMyADOQuery& q = PageQuery(2);
    Query(this, q, [&] { StockAlarms::Open(q, kind, AdvEdit4->text()); });
    reload(2);
}

void TF_Remind::QueryExpiry()
{
    // Index 0 is the entry for all warehouses and -1 means no selection; both pass an empty name,
    // so the caption itself never reaches the query as a warehouse.
    const QString warehouse = AdvComboBox2->currentIndex() <= 0 ? QString() : AdvComboBox2->currentText();
    TMyADOQuery& q = PageQuery(3);
    if (RadioButton6->isChecked()) {
        Query(this, q, [&] { ExpiringLots::OpenExpired(q, QDate::currentDate(), warehouse); });
    } else {
        // Read only on this branch, so a blank box is left alone while expired lots are shown.
        const int days = DaysOf(AdvEdit5);
        Query(this, q, [&] { ExpiringLots::OpenExpiring(q, QDate::currentDate(), days, warehouse); });
    }
    reload(3);
}

void TF_Remind::QueryBirthdays()
{
    // With RadioButton7 the typed number is ignored and 0 limits the window to today. With
    // RadioButton8 and 3 the window covers four dates, today included.
    const int days = RadioButton8->isChecked() ? DaysOf(AdvEdit6) : 0;
    TMyADOQuery& q = PageQuery(4);
    Query(this, q, [&] { Reminders::OpenBirthdays(q, days, QDate::currentDate()); });
    reload(4);
}

void TF_Remind::ExportClick()
{
    DataGrid* grid = PageGrid(PageControl1->currentIndex());
    // An empty list ends here, before a file dialog is opened for nothing.
    if (grid->RowCount() == 0) return;
    ExportGridWithDialog(grid, this, QString::fromUtf8(kTitles[PageControl1->currentIndex()]));
}

void TF_Remind::PrintClick()
{
    GridPrintOptions o;
    o.title = QString::fromUtf8(kTitles[PageControl1->currentIndex()]);
    PreviewGrid(PageGrid(PageControl1->currentIndex()), o, this);
}

void TF_Remind::ViewDocument()
{
    // F4 and a double click also arrive from other pages, so the disabled button alone would not
    // keep them out.
    if (PageControl1->currentIndex() != 0) return;
    TMyADOQuery& q = PageQuery(0);
    // The dataset is closed after a failed query, and reading its fields needs a current record.
    if (!q.Active() || q.IsEmpty()) return;
    const int row = DBGridEh1->CurrentSourceRow();
    // The dataset is moved to the row selected in the grid before any field is read. Source rows
    // count from 0 and record numbers from 1, so row 4 is record 5; a negative row leaves the
    // dataset where it is.
    if (row >= 0) q.SetRecNo(row + 1);
    const int kind = q.FieldByName("Dj_zt").AsInteger();
    const QString id = q.FieldByName("id").AsString();
    // The receivables query admits only the kinds 1 and 4, and each has its own document prefix. A
    // kind added there needs a line here.
    if (kind == 1) PrintDocument(DocPrefix::Sale, id, PrintMode::Preview, this);
    if (kind == 4) PrintDocument(DocPrefix::RepairOrder, id, PrintMode::Preview, this);
}

// Called with page 0, 1 or 4. The first two list customers and the last members, which is why the
// name of the phone field differs.
void TF_Remind::SendSms(int page)
{
    TMyADOQuery& q = PageQuery(page);
    if (!q.Active() || q.IsEmpty()) return;
    const QString field = page == 4 ? QStringLiteral("M_Tel") : QStringLiteral("C_Tel");
    QStringList phones;
    // The loop runs the dataset to its end, so the current record is remembered and restored
    // afterwards. Each row gives one entry, in the order of the dataset.
    const int keep = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) phones << q.FieldByName(field).AsString();
    q.SetRecNo(keep);
    OpenSmsWithNumbers(phones, this);
}

// The handled keys return without reaching QDialog. The others go on to it, which is how Esc
// becomes reject and so passes through done.
void TF_Remind::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        ExportClick();
        return;
    case Qt::Key_F3:
        PrintClick();
        return;
    case Qt::Key_F4:
        ViewDocument();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TF_Remind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once in its life; the flag keeps a later show from repeating
    // the query.
    if (m_shown) return;
    m_shown = true;
    QueryBirthdays();
}

// Uses the same file, section and pages as the restore in the constructor; a difference in any of
// them would lose the user's columns.
void TF_Remind::saveLayouts()
{
    IniFile grids(GridIni());
    for (int page : {0, 1, 2, 3}) PageGrid(page)->SaveLayout(grids, kRemindSection);
}

// accept, reject and the window's close button all end here, so the layouts are saved whichever
// way the user leaves.
void TF_Remind::done(int result)
{
    saveLayouts();
    // PageQuery reaches through DM, so without it the datasets are left alone while the layouts
    // are still saved.
    if (DM) {
        for (int page : {0, 1, 2, 3}) {
            // The datasets belong to DM and not to this window, so they would stay open after it.
            // Each model is reloaded directly after the closing, so no grid keeps rows of a closed
            // dataset.
            PageQuery(page).Close();
            reload(page);
        }
    }
    // Comes last because it hides the dialog and reports the result to the opener.
    QDialog::done(result);
}
