/*
 * Shows a modal editor for one goods record, filling its widgets from defaults for new goods or
 * from a stored GoodsRecord in PrepareEdit, and turning them back into a record on save. The
 * constructor builds the widgets first and then loads the lists, so PrepareEdit must come after
 * it, when the combos already hold their choices. Saving runs in a fixed order: rule check,
 * reading of each figure, record, optional opening lot with its dates, database write, notice to
 * other windows, label print. After that the dialog either resets itself for the next goods or
 * closes. The chosen category lives in two places that must change together: the name in the
 * read-only edit and the code in m_categoryCode.
 */
#include "masterdata/goods/TF_PartBasic.h"

#include "appkit/PrintDispatch.h"
#include "appkit/TypedField.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/dialogs/TF_TM_Yn.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/CategoryTreeNodes.h"
#include "core/dm/DataChange.h"
#include "core/dm/Globals.h"
#include "core/util/ShortCode.h"
#include "masterdata/goods/CategoryEditing.h"
#include "masterdata/goods/TF_Unit.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

using namespace Goods;

namespace {

// Section of the settings file that remembers the two check boxes under the save row.
const QString kSection = QStringLiteral("F_PartBasic");
// Key of the warehouse dialog in the window registry. It decides whether the button is enabled and
// later finds the factory, so both uses must name the same window.
const QString kWarehouseDialog = QStringLiteral("TF_Set_Ware_Add");

QString IniPath()
{
    return AppHome::FilePath(QLatin1String(AppHome::SysSetupIni));
}

// The figures of the dialog (prices, amounts, counts) carry the reading they take on save.
constexpr const char* kFigure = "figureReading";

QLineEdit* NewEdit(const QString& name, QWidget* parent, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// Makes a right-aligned amount box. The number of decimals governs the text it starts with and
// shows, while the validator accepts up to four decimals whatever is shown.
QLineEdit* NewMoney(const QString& name, QWidget* parent, int decimals = 2)
{
    auto* e = NewEdit(name, parent, Currency().ToString(decimals));
    auto* v = new QDoubleValidator(-1e12, 1e12, 4, e);
    // The validator's default notation also takes exponents such as 1e5; standard notation keeps
    // entry to plain digits.
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(TypedField::PlainNumbers());
    e->setValidator(v);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The save loop finds its figures by this property, so an amount box made without it would
    // skip the strict reading and go straight to MoneyOf.
    e->setProperty(kFigure, QStringLiteral("amount"));
    TypedField::ShowDecimalsWhenLeft(e, decimals);
    return e;
}

// Makes a box for whole numbers, marked "whole" so that the save loop refuses fractions in it.
QLineEdit* NewInt(const QString& name, QWidget* parent, const QString& text = QStringLiteral("0"))
{
    auto* e = NewEdit(name, parent, text);
    // Nine digits fit a 32-bit int (largest value 2147483647), so a number the validator accepts
    // cannot overflow in IntOf.
    auto* v = new QIntValidator(-999999999, 999999999, e);
    v->setLocale(TypedField::PlainNumbers());
    e->setValidator(v);
    e->setProperty(kFigure, QStringLiteral("whole"));
    return e;
}

// Makes a combo box. NoInsert keeps a text typed into an editable one from being added to its
// list; the typed text is still what currentText returns on save.
QComboBox* NewCombo(const QString& name, QWidget* parent, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Makes a button that is not auto-default. In a QDialog an auto-default button would be clicked by
// Enter from any field, whereas Enter moves between the fields here.
QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

Currency MoneyOf(const QLineEdit* e)
{
    return Currency::FromString(e->text().trimmed());
}

void SetMoney(QLineEdit* e, Currency v, int decimals = 2)
{
    e->setText(v.ToString(decimals));
}

// Gives 0 for an empty box or text that is no number, because toInt reports failure that way. The
// save loop therefore reads the boxes strictly before the record is built from these values.
int IntOf(const QLineEdit* e)
{
    return e->text().trimmed().toInt();
}

// Selects the entry equal to the text. When there is none, an editable combo shows the text as
// typed, so a stored unit or size missing from the pick list survives an edit; a fixed combo keeps
// its present selection.
void SetComboText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
}

} // namespace

// Sets up the dialog for adding goods. An opener that wants to edit calls PrepareEdit afterwards,
// which overwrites the code and the defaults set here.
TF_PartBasic::TF_PartBasic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PartBasic"));
    setWindowTitle(QStringLiteral("添加药品信息"));
    setModal(true);
    // Has to exist before Build, which hands it to the tree view and to the category editing.
    m_treeModel = new QStandardItemModel(this);
    Build();

    // The category tree as stored, for openers that bring none.
    try {
        // On a database error the tree simply stays without the stored rows and the dialog still
        // opens; an opener can supply its own through SetCategoryTree.
        TMyADOQuery rows;
        rows.SQL.Add(CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
        rows.Open();
        CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), rows, m_treeModel);
    } catch (const EDatabaseError&) {
    }

    IniFile ini(IniPath());
    // With nothing stored yet, adding goes on after a save and no labels are printed.
    CheckBox3->setChecked(ini.ReadBool(kSection, QStringLiteral("CheckBox3"), true));
    CheckBox4->setChecked(ini.ReadBool(kSection, QStringLiteral("CheckBox4"), false));
    // Connected to clicked, not toggled, so only an operator's click is written to the file;
    // setting the box from code leaves the remembered choice alone.
    connect(CheckBox3, &QCheckBox::clicked, this,
            [](bool on) { IniFile(IniPath()).WriteBool(kSection, QStringLiteral("CheckBox3"), on); });
    connect(CheckBox4, &QCheckBox::clicked, this,
            [](bool on) { IniFile(IniPath()).WriteBool(kSection, QStringLiteral("CheckBox4"), on); });

    LoadLists();
    // Only a proposal that the operator may overtype. Another station can take the same code in
    // the meantime, which the save reports as DuplicateCode.
    Edit_P_ID->setText(NextGoodsCode());
    PageControl1->setCurrentIndex(0);
    Edit_P_ID->setFocus();
}

TF_PartBasic::~TF_PartBasic() = default;

// Creates the widgets, lays them out and connects them. Connections come near the end, after the
// default values are set, so most defaults do not trigger handlers that touch widgets not made
// yet.
void TF_PartBasic::Build()
{
    // --- basic group ---------------------------------------------------------------------------
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    basic->setObjectName(QStringLiteral("GroupBox1"));
    Edit_P_ID = NewEdit(QStringLiteral("Edit_P_ID"), basic);
    Edit_P_Name = NewEdit(QStringLiteral("Edit_P_Name"), basic);
    KeepTextWhole(Edit_P_Name, BoxSample::Name());
    Edit_Category = NewEdit(QStringLiteral("Edit_Category"), basic);
    Edit_Category->setReadOnly(true);
    Button_Category = NewButton(QStringLiteral("Button_Category"), QStringLiteral("..."), basic);
    ComboBox_P_Unit = NewCombo(QStringLiteral("ComboBox_P_Unit"), basic, true);
    ComboBox_P_Brand = NewCombo(QStringLiteral("ComboBox_P_Brand"), basic, true);
    ComboBox_P_Type = NewCombo(QStringLiteral("ComboBox_P_Type"), basic, true);
    Button_Unit = NewButton(QStringLiteral("Button_Unit"), QStringLiteral("..."), basic);
    Button_Brand = NewButton(QStringLiteral("Button_Brand"), QStringLiteral("..."), basic);
    Button_Type = NewButton(QStringLiteral("Button_Type"), QStringLiteral("..."), basic);
    Button_Unit->setToolTip(QStringLiteral("编辑单位"));
    Button_Brand->setToolTip(QStringLiteral("编辑剂型"));
    Button_Type->setToolTip(QStringLiteral("编辑规格"));
    Edit_P_Address = NewEdit(QStringLiteral("Edit_P_Address"), basic);
    CheckBox_StopUse = new QCheckBox(QStringLiteral("是否禁用"), basic);
    CheckBox_StopUse->setObjectName(QStringLiteral("CheckBox_StopUse"));
    Edit_P_Tm = NewEdit(QStringLiteral("Edit_P_Tm"), basic);
    ComboBox_P_Costing = NewCombo(QStringLiteral("ComboBox_P_Costing"), basic, false);
    ComboBox_P_Costing->addItems(CostingMethods());
    Edit_P_StockUp = NewInt(QStringLiteral("Edit_P_StockUp"), basic);
    Edit_P_StockDown = NewInt(QStringLiteral("Edit_P_StockDown"), basic);
    Edit_P_BZ = NewEdit(QStringLiteral("Edit_P_BZ"), basic);
    Edit_P_NameShort = NewEdit(QStringLiteral("Edit_P_NameShort"), basic);
    Edit_P_Pzyh = NewEdit(QStringLiteral("Edit_P_Pzyh"), basic, QStringLiteral("国药准字"));
    // Room for a whole approval number ("国药准字H20044546").
    Edit_P_Pzyh->setMinimumWidth(Edit_P_Pzyh->fontMetrics().horizontalAdvance(QStringLiteral("国药准字H20044546")) + 12);
    Edit_TY_Name = NewEdit(QStringLiteral("Edit_TY_Name"), basic);
    RadioButton_Batch = new QRadioButton(QStringLiteral("有"), basic);
    RadioButton_Batch->setObjectName(QStringLiteral("RadioButton_Batch"));
    RadioButton_NoBatch = new QRadioButton(QStringLiteral("无"), basic);
    RadioButton_NoBatch->setObjectName(QStringLiteral("RadioButton_NoBatch"));
    // Radio buttons with one parent exclude each other by default. Without a group for each pair,
    // checking RadioButton_Stock below would uncheck RadioButton_Batch.
    auto* batchGroup = new QButtonGroup(basic);
    batchGroup->addButton(RadioButton_Batch);
    batchGroup->addButton(RadioButton_NoBatch);
    RadioButton_Batch->setChecked(true);
    RadioButton_Stock = new QRadioButton(QStringLiteral("库存商品"), basic);
    RadioButton_Stock->setObjectName(QStringLiteral("RadioButton_Stock"));
    RadioButton_Stock->setToolTip(QStringLiteral("在库存中实际存在的商品。"));
    RadioButton_NoStock = new QRadioButton(QStringLiteral("不计库存"), basic);
    RadioButton_NoStock->setObjectName(QStringLiteral("RadioButton_NoStock"));
    RadioButton_NoStock->setToolTip(QStringLiteral("不计库存数量，库存中不存在该商品，例如服务类或调别人的商品。"));
    auto* stockGroup = new QButtonGroup(basic);
    stockGroup->addButton(RadioButton_Stock);
    stockGroup->addButton(RadioButton_NoStock);
    RadioButton_Stock->setChecked(true);
    ComboBox_ShelfUnit = NewCombo(QStringLiteral("ComboBox_ShelfUnit"), basic, false);
    ComboBox_ShelfUnit->addItems(ShelfLifeUnitTexts());
    // The handler for this combo is connected further down, so this choice does not run
    // ApplyShelfUnit; the number 3 and the label "年" are therefore given by hand to match it.
    ComboBox_ShelfUnit->setCurrentIndex(ShelfYears);
    Edit_ShelfNumber = NewInt(QStringLiteral("Edit_ShelfNumber"), basic, QStringLiteral("3"));
    Label_ShelfUnit = new QLabel(QStringLiteral("年"), basic);
    Label_ShelfUnit->setObjectName(QStringLiteral("Label_ShelfUnit"));

    // Puts a field and its small button into one widget so that they fill a single grid cell. Both
    // were created as children of the group and are moved to the wrapper, whose layout then places
    // them.
    auto withButton = [basic](QWidget* field, QPushButton* button) {
        auto* w = new QWidget(basic);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        field->setParent(w);
        h->addWidget(field, 1);
        button->setParent(w);
        button->setFixedWidth(24);
        h->addWidget(button);
        return w;
    };
    auto pair = [basic](QWidget* a, QWidget* b) {
        auto* w = new QWidget(basic);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        a->setParent(w);
        b->setParent(w);
        h->addWidget(a);
        h->addWidget(b);
        h->addStretch();
        return w;
    };
    auto* shelf = new QWidget(basic);
    {
        auto* h = new QHBoxLayout(shelf);
        h->setContentsMargins(0, 0, 0, 0);
        ComboBox_ShelfUnit->setParent(shelf);
        Edit_ShelfNumber->setParent(shelf);
        Label_ShelfUnit->setParent(shelf);
        h->addWidget(ComboBox_ShelfUnit);
        // Room for a shelf life in days (1095 for three years).
        Edit_ShelfNumber->setMinimumWidth(Edit_ShelfNumber->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
        h->addWidget(Edit_ShelfNumber);
        h->addWidget(Label_ShelfUnit);
    }
    auto* g = new QGridLayout(basic);
    // Each logical column takes two grid columns, caption then field: cell(3, 2, ...) puts its
    // caption in grid column 4 and the field in column 5.
    auto cell = [g, basic](int row, int col, const QString& caption, QWidget* w) {
        g->addWidget(new QLabel(caption, basic), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    cell(0, 0, QStringLiteral("药品编码："), Edit_P_ID);
    cell(0, 1, QStringLiteral("药品名称："), Edit_P_Name);
    cell(0, 2, QStringLiteral("规格："), withButton(ComboBox_P_Type, Button_Type));
    cell(1, 0, QStringLiteral("药品类型："), withButton(Edit_Category, Button_Category));
    cell(1, 1, QStringLiteral("名称简码："), Edit_P_NameShort);
    cell(1, 2, QStringLiteral("剂型："), withButton(ComboBox_P_Brand, Button_Brand));
    cell(2, 0, QStringLiteral("通用名："), Edit_TY_Name);
    cell(2, 1, QStringLiteral("药品条码："), Edit_P_Tm);
    cell(2, 2, QStringLiteral("单位："), withButton(ComboBox_P_Unit, Button_Unit));
    cell(3, 0, QStringLiteral("成本模式："), ComboBox_P_Costing);
    cell(3, 1, QStringLiteral("批准文号："), Edit_P_Pzyh);
    cell(3, 2, QStringLiteral("保 质 期："), shelf);
    cell(4, 0, QStringLiteral("库存上限："), Edit_P_StockUp);
    cell(4, 1, QStringLiteral("生产厂商："), Edit_P_Address);
    cell(4, 2, QStringLiteral("库存下限："), Edit_P_StockDown);
    cell(5, 0, QStringLiteral("有无批号："), pair(RadioButton_Batch, RadioButton_NoBatch));
    cell(5, 1, QStringLiteral("备注信息："), Edit_P_BZ);
    cell(5, 2, QString(), CheckBox_StopUse);
    cell(6, 0, QString(), pair(RadioButton_Stock, RadioButton_NoStock));

    // --- tabs ----------------------------------------------------------------------------------
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* prices = new QWidget;
    prices->setObjectName(QStringLiteral("TabSheet1"));
    Edit_P_PurchasePrice1 = NewMoney(QStringLiteral("Edit_P_PurchasePrice1"), prices);
    Edit_P_PurchasePrice2 = NewMoney(QStringLiteral("Edit_P_PurchasePrice2"), prices);
    Edit_P_PurchasePrice3 = NewMoney(QStringLiteral("Edit_P_PurchasePrice3"), prices);
    Edit_P_TradePrice1 = NewMoney(QStringLiteral("Edit_P_TradePrice1"), prices);
    Edit_P_TradePrice2 = NewMoney(QStringLiteral("Edit_P_TradePrice2"), prices);
    Edit_P_TradePrice3 = NewMoney(QStringLiteral("Edit_P_TradePrice3"), prices);
    Edit_P_RetailPrice = NewMoney(QStringLiteral("Edit_P_RetailPrice"), prices);
    Edit_P_MinimumPrice = NewMoney(QStringLiteral("Edit_P_MinimumPrice"), prices);
    Edit_P_Member_Price = NewMoney(QStringLiteral("Edit_P_Member_Price"), prices);
    {
        auto* pg = new QGridLayout(prices);
        const QList<QPair<QString, QLineEdit*>> cells = {
            {QStringLiteral("计划进价1："), Edit_P_PurchasePrice1}, {QStringLiteral("计划进价2："), Edit_P_PurchasePrice2},
            {QStringLiteral("计划进价3："), Edit_P_PurchasePrice3}, {QStringLiteral("批发价格1："), Edit_P_TradePrice1},
            {QStringLiteral("批发价格2："), Edit_P_TradePrice2},   {QStringLiteral("批发价格3："), Edit_P_TradePrice3},
            {QStringLiteral("零售价格："), Edit_P_RetailPrice},    {QStringLiteral("最低售价："), Edit_P_MinimumPrice},
            {QStringLiteral("会员售价："), Edit_P_Member_Price}};
        // Three prices to a row, each with caption and box. The minimum price has i = 7, which
        // gives row 2 and grid columns 2 and 3.
        for (int i = 0; i < cells.size(); ++i) {
            pg->addWidget(new QLabel(cells[i].first, prices), i / 3, (i % 3) * 2);
            pg->addWidget(cells[i].second, i / 3, (i % 3) * 2 + 1);
        }
    }
    PageControl1->addTab(prices, QStringLiteral("价格信息"));

    auto* tcPage = new QWidget;
    tcPage->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto* v = new QVBoxLayout(tcPage);
        v->addWidget(new QLabel(QStringLiteral("该药品的提成方式，只有在员工提成设置中选择“按药品销售提成”时起使用。"), tcPage));
        v->addWidget(new QLabel(QStringLiteral("员工的提成方式在：系统设置-->员工设置-->员工提成 中设置"), tcPage));
        auto* tcGroup = new QButtonGroup(tcPage);
        RadioButton_Tc0 = new QRadioButton(QStringLiteral("该药品没有提成"), tcPage);
        RadioButton_Tc1 = new QRadioButton(QStringLiteral("该药品消费一件提成"), tcPage);
        RadioButton_Tc2 = new QRadioButton(QStringLiteral("该药品按销售额提"), tcPage);
        RadioButton_Tc3 = new QRadioButton(QStringLiteral("该药品按销售利润提"), tcPage);
        Edit_Tc1 = NewMoney(QStringLiteral("Edit_Tc1"), tcPage);
        Edit_Tc2 = NewMoney(QStringLiteral("Edit_Tc2"), tcPage);
        Edit_Tc3 = NewMoney(QStringLiteral("Edit_Tc3"), tcPage);
        const QList<QPair<QRadioButton*, QLineEdit*>> rows = {
            {RadioButton_Tc0, nullptr}, {RadioButton_Tc1, Edit_Tc1}, {RadioButton_Tc2, Edit_Tc2}, {RadioButton_Tc3, Edit_Tc3}};
        const QStringList units = {QString(), QStringLiteral("元"), QStringLiteral("%"), QStringLiteral("%")};
        for (int i = 0; i < rows.size(); ++i) {
            rows[i].first->setObjectName(QStringLiteral("RadioButton_Tc%1").arg(i));
            // The ids 0 to 3 follow the same order as the tc value that PrepareEdit and Record use
            // for the commission kind.
            tcGroup->addButton(rows[i].first, i);
            auto* h = new QHBoxLayout;
            h->addWidget(rows[i].first);
            if (rows[i].second) {
                h->addWidget(rows[i].second);
                h->addWidget(new QLabel(units[i], tcPage));
            }
            h->addStretch();
            v->addLayout(h);
            // Runs for the button switched off as well as for the one switched on; only the latter
            // moves the focus to its figure. The row list is captured by value because the local
            // one is gone when the signal arrives.
            connect(rows[i].first, &QRadioButton::toggled, this, [this, i, rows](bool on) {
                ApplyCommission();
                if (on && rows[i].second) rows[i].second->setFocus();
            });
        }
        // Fires the handler above and so ApplyCommission, which touches the three figure boxes; it
        // must stay after they have been created.
        RadioButton_Tc0->setChecked(true);
        CheckBox_CategoryTc = new QCheckBox(tcPage);
        CheckBox_CategoryTc->setObjectName(QStringLiteral("CheckBox_CategoryTc"));
        v->addWidget(CheckBox_CategoryTc);
        v->addStretch();
    }
    PageControl1->addTab(tcPage, QStringLiteral("提成设置"));

    auto* auxPage = new QWidget;
    auxPage->setObjectName(QStringLiteral("TabSheet3"));
    ComboBox_P_A_Unit = NewCombo(QStringLiteral("ComboBox_P_A_Unit"), auxPage, true);
    Edit_P_Tm1 = NewEdit(QStringLiteral("Edit_P_Tm1"), auxPage);
    Edit_Unit_Connec = NewInt(QStringLiteral("Edit_Unit_Connec"), auxPage, QStringLiteral("1"));
    Edit_P_A_RetailPrice = NewMoney(QStringLiteral("Edit_P_A_RetailPrice"), auxPage);
    Edit_P_A_Member_Price = NewMoney(QStringLiteral("Edit_P_A_Member_Price"), auxPage);
    {
        auto* f = new QFormLayout(auxPage);
        f->addRow(new QLabel(QStringLiteral("拆零销售时使用：一个单位的商品可拆成多个拆零单位出售。"), auxPage));
        f->addRow(QStringLiteral("拆零单位："), ComboBox_P_A_Unit);
        f->addRow(QStringLiteral("拆零单位条码："), Edit_P_Tm1);
        f->addRow(QStringLiteral("单位关系："), Edit_Unit_Connec);
        f->addRow(QStringLiteral("拆零零售价："), Edit_P_A_RetailPrice);
        f->addRow(QStringLiteral("拆零会员价："), Edit_P_A_Member_Price);
    }
    PageControl1->addTab(auxPage, QStringLiteral("拆零单位"));

    // --- opening stock -------------------------------------------------------------------------
    GroupBox_Stock = new QGroupBox(QStringLiteral("库存信息"), this);
    GroupBox_Stock->setObjectName(QStringLiteral("GroupBox_Stock"));
    Edit_OpeningQty = NewMoney(QStringLiteral("Edit_OpeningQty"), GroupBox_Stock, 3);
    Edit_Cost = NewMoney(QStringLiteral("Edit_Cost"), GroupBox_Stock);
    ComboBox_Warehouse = NewCombo(QStringLiteral("ComboBox_Warehouse"), GroupBox_Stock, false);
    Button_Warehouse = NewButton(QStringLiteral("Button_Warehouse"), QStringLiteral("..."), GroupBox_Stock);
    // Without a registered window OpenWarehouseDialog could return nothing but an empty name, so
    // the button is not offered.
    Button_Warehouse->setEnabled(Nav::IsWindowRegistered(kWarehouseDialog));
    {
        auto* h = new QHBoxLayout(GroupBox_Stock);
        h->addWidget(new QLabel(QStringLiteral("期初库存："), GroupBox_Stock));
        h->addWidget(Edit_OpeningQty);
        h->addWidget(new QLabel(QStringLiteral("成本单价："), GroupBox_Stock));
        h->addWidget(Edit_Cost);
        h->addWidget(new QLabel(QStringLiteral("存放仓库："), GroupBox_Stock));
        h->addWidget(ComboBox_Warehouse, 1);
        h->addWidget(Button_Warehouse);
    }

    // --- buttons -------------------------------------------------------------------------------
    Button_Save = NewButton(QStringLiteral("Button_Save"), QStringLiteral("保存(F5)"), this);
    Button_Exit = NewButton(QStringLiteral("Button_Exit"), QStringLiteral("退出(Esc)"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox4 = new QCheckBox(QStringLiteral("保存后打印条码"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addWidget(CheckBox4);
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Exit);

    auto* col = new QVBoxLayout(this);
    col->addWidget(basic);
    col->addWidget(PageControl1);
    col->addWidget(GroupBox_Stock);
    col->addLayout(buttons);

    // --- category panel ------------------------------------------------------------------------
    Panel_Category = new QFrame(this);
    Panel_Category->setObjectName(QStringLiteral("Panel_Category"));
    Panel_Category->setFrameShape(QFrame::Box);
    // The panel belongs to no layout and lies over the other fields when open. A child widget does
    // not paint its own background by default, so without this the fields beneath would show
    // through.
    Panel_Category->setAutoFillBackground(true);
    TreeView_Category = new QTreeView(Panel_Category);
    TreeView_Category->setObjectName(QStringLiteral("TreeView_Category"));
    TreeView_Category->setHeaderHidden(true);
    TreeView_Category->setModel(m_treeModel);
    TreeView_Category->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Button_PanelOk = NewButton(QStringLiteral("Button_PanelOk"), QStringLiteral("确定"), Panel_Category);
    Button_PanelCancel = NewButton(QStringLiteral("Button_PanelCancel"), QStringLiteral("取消"), Panel_Category);
    Button_PanelEdit = NewButton(QStringLiteral("Button_PanelEdit"), QStringLiteral("编辑"), Panel_Category);
    {
        auto* v = new QVBoxLayout(Panel_Category);
        v->addWidget(TreeView_Category, 1);
        auto* h = new QHBoxLayout;
        h->addWidget(Button_PanelOk);
        h->addWidget(Button_PanelCancel);
        h->addWidget(Button_PanelEdit);
        v->addLayout(h);
    }
    Panel_Category->hide();
    // Works on the same view and model as the panel, so edits made through the menu appear in the
    // tree from which the category is picked.
    CategoryMenu = new CategoryEditing(TreeView_Category, m_treeModel, CategoryTree::GoodsCategoryTable, this);
    CategoryMenu->RefuseFirstNodeDelete = false;
    auto* menu = new QMenu(Button_PanelEdit);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* addRoot = menu->addAction(QStringLiteral("增加根类型"), CategoryMenu, &CategoryEditing::AddRoot);
    addRoot->setObjectName(QStringLiteral("N1"));
    addRoot->setVisible(false);
    menu->addAction(QStringLiteral("增加子类型"), CategoryMenu, &CategoryEditing::AddChild)->setObjectName(QStringLiteral("N2"));
    menu->addAction(QStringLiteral("修改类型"), CategoryMenu, &CategoryEditing::Rename)->setObjectName(QStringLiteral("N3"));
    menu->addAction(QStringLiteral("删除类型"), CategoryMenu, &CategoryEditing::Delete)->setObjectName(QStringLiteral("N4"));
    Button_PanelEdit->setMenu(menu);
    connect(Button_PanelOk, &QPushButton::clicked, this, &TF_PartBasic::TakeCategory);
    connect(Button_PanelCancel, &QPushButton::clicked, Panel_Category, &QWidget::hide);
    connect(TreeView_Category, &QTreeView::doubleClicked, this, &TF_PartBasic::TakeCategory);
    // Lets eventFilter take Enter and Esc for the panel before they can reach the dialog.
    TreeView_Category->installEventFilter(this);
    connect(CategoryMenu, &CategoryEditing::Changed, this, &TF_PartBasic::UpdateCategoryTcCaption);
    // Tells the other windows that the categories have changed. This happens as soon as the tree
    // is edited, whether or not the goods are saved afterwards.
    connect(CategoryMenu, &CategoryEditing::Changed, this, [] { AnnounceDataChange(DataKind::GoodsCategories); });

    // --- behaviour -----------------------------------------------------------------------------
    connect(Button_Save, &QPushButton::clicked, this, &TF_PartBasic::Button_SaveClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_Category, &QPushButton::clicked, this, &TF_PartBasic::ShowCategoryPanel);
    connect(Button_Unit, &QPushButton::clicked, this, [this] { OpenUnitEditor(0); });
    connect(Button_Type, &QPushButton::clicked, this, [this] { OpenUnitEditor(1); });
    connect(Button_Brand, &QPushButton::clicked, this, [this] { OpenUnitEditor(2); });
    connect(Button_Warehouse, &QPushButton::clicked, this, &TF_PartBasic::Button_WarehouseClick);
    connect(ComboBox_ShelfUnit, &QComboBox::currentIndexChanged, this, [this] { ApplyShelfUnit(); });
    connect(RadioButton_Stock, &QRadioButton::toggled, this, [this] { ApplyStockKind(); });
    // The member price follows the retail price, not the other way round. Typing 12 as retail
    // gives 12 for members; a member price then lowered to 11 stays until the retail text changes
    // again. Code that fills both must set the retail price first.
    connect(Edit_P_RetailPrice, &QLineEdit::textChanged, Edit_P_Member_Price, &QLineEdit::setText);
    // Derives the short code and the generic name from the goods name. Both are overwritten each
    // time the signal comes, so values typed by hand belong after the name.
    connect(Edit_P_Name, &QLineEdit::editingFinished, this, [this] {
        Edit_P_NameShort->setText(MakeShortCode(Edit_P_Name->text(), 0, 50));
        Edit_TY_Name->setText(Edit_P_Name->text());
    });
    // Brings the enabled states and the caption in line with the defaults before the dialog is
    // first shown.
    ApplyCommission();
    UpdateCategoryTcCaption();

    // Enter moves on in this order; the last field of each run saves.
    m_enterOrder = {Edit_P_ID,        Edit_P_Name,       ComboBox_P_Type,  Edit_Category,    Edit_P_NameShort,
                    ComboBox_P_Brand, Edit_TY_Name,      Edit_P_Tm,        ComboBox_P_Unit,  ComboBox_P_Costing,
                    Edit_P_Pzyh,      ComboBox_ShelfUnit, Edit_ShelfNumber, Edit_P_StockUp,  Edit_P_Address,
                    Edit_P_StockDown, Edit_P_BZ,         Edit_P_PurchasePrice1, Edit_P_PurchasePrice2,
                    Edit_P_PurchasePrice3, Edit_P_TradePrice1, Edit_P_TradePrice2, Edit_P_TradePrice3,
                    Edit_P_RetailPrice, Edit_P_MinimumPrice, Edit_P_Member_Price, ComboBox_P_A_Unit, Edit_P_Tm1,
                    Edit_Unit_Connec, Edit_P_A_RetailPrice, Edit_P_A_Member_Price, Edit_OpeningQty, Edit_Cost,
                    ComboBox_Warehouse, Edit_Tc1, Edit_Tc2, Edit_Tc3};
    // Each of these fields sends its key presses through eventFilter first. A field added to the
    // order gets the Enter handling from this loop alone.
    for (QWidget* w : m_enterOrder)
        w->installEventFilter(this);
}

// Fills the warehouses and the pick lists. One try block covers them all, so after a database
// error the lists not yet reached stay as they were and the operator sees the message.
void TF_PartBasic::LoadLists()
{
    try {
        ComboBox_Warehouse->clear();
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select * from WareBasic"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            ComboBox_Warehouse->addItem(q.FieldByName("W_Name").AsString());
        // Starts on the first warehouse, or on no selection when the table is empty, in which case
        // currentText gives an empty warehouse name to the check on save.
        ComboBox_Warehouse->setCurrentIndex(ComboBox_Warehouse->count() > 0 ? 0 : -1);
        const QStringList units = PickList::Values(PickList::List::Unit);
        ComboBox_P_Unit->clear();
        ComboBox_P_Unit->addItems(units);
        ComboBox_P_A_Unit->clear();
        ComboBox_P_A_Unit->addItems(units);
        ComboBox_P_Type->clear();
        ComboBox_P_Type->addItems(PickList::Values(PickList::List::PackSize));
        ComboBox_P_Brand->clear();
        ComboBox_P_Brand->addItems(PickList::Values(PickList::List::DosageForm));
        // Adding items to an empty combo selects the first one. Clearing the text keeps new goods
        // from silently taking the first unit, size or dosage form.
        for (QComboBox* c : {ComboBox_P_Unit, ComboBox_P_A_Unit, ComboBox_P_Type, ComboBox_P_Brand})
            c->setEditText(QString());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Stands outside the try block, so the default costing method is chosen even when the lists
    // could not be read.
    ComboBox_P_Costing->setCurrentText(DefaultCosting);
}

// Takes the opener's mode. Continued adding is offered only for tag 0 and not while editing. The
// save looks at the visibility of this box too, so hiding it makes a save close the dialog even
// when the remembered tick is set.
void TF_PartBasic::SetTag(int tag)
{
    m_tag = tag;
    CheckBox3->setVisible(tag == 0 && !m_edit);
}

// Replaces the tree loaded by the constructor with a copy of the opener's, so that editing here
// does not work on the opener's own model.
void TF_PartBasic::SetCategoryTree(const QStandardItemModel* from)
{
    CategoryTree::CopyTree(from, m_treeModel);
    UpdateCategoryTcCaption();
}

// Turns the dialog into an editor for stored goods. The record holds just the category code, so
// the caller passes the name to show for it.
void TF_PartBasic::PrepareEdit(const GoodsRecord& g, const QString& categoryName)
{
    m_edit = true;
    setWindowTitle(QStringLiteral("修改药品信息"));
    Edit_P_ID->setText(g.P_ID);
    // The code identifies the record being changed and is passed on as editedCode when saving, so
    // it must not be altered here.
    Edit_P_ID->setReadOnly(true);
    // setText does not raise editingFinished, so the stored short code and generic name set in
    // this method are not replaced by ones derived from the name.
    Edit_P_Name->setText(g.P_Name);
    Edit_P_NameShort->setText(g.P_NameShort);
    SetComboText(ComboBox_P_Type, g.P_Type);
    Edit_Category->setText(categoryName);
    m_categoryCode = g.P_Specifications;
    Edit_P_Tm->setText(g.P_Tm);
    SetComboText(ComboBox_P_Brand, g.P_Brand);
    SetComboText(ComboBox_P_Unit, g.P_Unit);
    SetComboText(ComboBox_P_A_Unit, g.P_A_Unit);
    Edit_Unit_Connec->setText(QString::number(g.Unit_Connec));
    // indexOf gives -1 for a costing text that is not in the list; the maximum turns that into the
    // first method instead of an empty selection.
    ComboBox_P_Costing->setCurrentIndex(std::max<qsizetype>(0, CostingMethods().indexOf(g.P_Costing)));
    Edit_P_StockUp->setText(QString::number(g.P_StockUp));
    Edit_P_StockDown->setText(QString::number(g.P_StockDown));
    // Keeps a stored unit outside 0 to 3 within the combo's entries. The stored life is then
    // converted to a number in that same clamped unit, so number and unit on screen belong
    // together.
    const int unit = std::clamp(g.P_Useful_Life_zt, 0, 3);
    ComboBox_ShelfUnit->setCurrentIndex(unit);
    Edit_ShelfNumber->setText(QString::number(ShelfLifeNumber(g.P_Useful_Life, unit)));
    Edit_P_Address->setText(g.P_Address);
    Edit_P_BZ->setText(g.P_BZ);
    CheckBox_StopUse->setChecked(g.P_StopUse);
    SetMoney(Edit_P_PurchasePrice1, g.P_PurchasePrice1);
    SetMoney(Edit_P_PurchasePrice2, g.P_PurchasePrice2);
    SetMoney(Edit_P_PurchasePrice3, g.P_PurchasePrice3);
    SetMoney(Edit_P_TradePrice1, g.P_TradePrice1);
    SetMoney(Edit_P_TradePrice2, g.P_TradePrice2);
    SetMoney(Edit_P_TradePrice3, g.P_TradePrice3);
    SetMoney(Edit_P_RetailPrice, g.P_RetailPrice);
    SetMoney(Edit_P_MinimumPrice, g.P_MinimumPrice);
    SetMoney(Edit_P_Member_Price, g.P_Member_Price); // after the retail price, which copies itself here
    Edit_P_Tm1->setText(g.P_Tm1);
    QRadioButton* tc[] = {RadioButton_Tc0, RadioButton_Tc1, RadioButton_Tc2, RadioButton_Tc3};
    // Checking the button enables its figure box through the toggled handler. A stored kind
    // outside 0 to 3 is brought to the nearest end, but its amount is shown only when the kind
    // itself is 1 to 3.
    tc[std::clamp(g.tc, 0, 3)]->setChecked(true);
    QLineEdit* tcEdit[] = {nullptr, Edit_Tc1, Edit_Tc2, Edit_Tc3};
    if (g.tc >= 1 && g.tc <= 3) SetMoney(tcEdit[g.tc], g.Tc_Money);
    Edit_P_Pzyh->setText(g.P_Pzyh);
    SetMoney(Edit_P_A_RetailPrice, g.P_A_RetailPrice);
    SetMoney(Edit_P_A_Member_Price, g.P_A_Member_Price);
    (g.PH_YN ? RadioButton_Batch : RadioButton_NoBatch)->setChecked(true);
    Edit_TY_Name->setText(g.TY_Name);
    (g.Kc_SP == 0 ? RadioButton_Stock : RadioButton_NoStock)->setChecked(true);
    // Opening stock belongs to new goods. With the group hidden, openingShown is false on save and
    // no lot is made.
    GroupBox_Stock->hide();
    CheckBox3->hide();
    // Goods with stock movements keep their costing method: the combo is locked once HasMovements
    // finds some.
    ComboBox_P_Costing->setEnabled(!HasMovements(g.P_ID));
    UpdateCategoryTcCaption();
    adjustSize();
}

// Reads the widgets into a record without checking anything. Button_SaveClick calls it only after
// the rule check and the strict reading of the figures have passed.
GoodsRecord TF_PartBasic::Record() const
{
    GoodsRecord g;
    g.P_ID = Edit_P_ID->text().trimmed();
    g.P_Name = Edit_P_Name->text().trimmed();
    g.P_NameShort = Edit_P_NameShort->text();
    g.P_Type = ComboBox_P_Type->currentText();
    // The code recorded by TakeCategory or PrepareEdit; the name shown in the edit is not part of
    // the record.
    g.P_Specifications = m_categoryCode;
    g.P_Tm = Edit_P_Tm->text();
    g.P_Brand = ComboBox_P_Brand->currentText();
    g.P_Unit = ComboBox_P_Unit->currentText();
    g.P_A_Unit = ComboBox_P_A_Unit->currentText();
    g.Unit_Connec = UnitRelationValue(Edit_Unit_Connec->text());
    // Composed from the two units and the relation just read, so it has to follow those three
    // assignments.
    g.Unit_Connec_BZ = UnitRelationText(g.P_Unit, g.P_A_Unit, g.Unit_Connec);
    g.P_Costing = ComboBox_P_Costing->currentText();
    g.P_StockUp = IntOf(Edit_P_StockUp);
    g.P_StockDown = IntOf(Edit_P_StockDown);
    g.SetShelfLife(IntOf(Edit_ShelfNumber), ComboBox_ShelfUnit->currentIndex());
    g.P_Address = Edit_P_Address->text();
    g.P_BZ = Edit_P_BZ->text();
    g.P_StopUse = CheckBox_StopUse->isChecked();
    g.P_PurchasePrice1 = MoneyOf(Edit_P_PurchasePrice1);
    g.P_PurchasePrice2 = MoneyOf(Edit_P_PurchasePrice2);
    g.P_PurchasePrice3 = MoneyOf(Edit_P_PurchasePrice3);
    g.P_TradePrice1 = MoneyOf(Edit_P_TradePrice1);
    g.P_TradePrice2 = MoneyOf(Edit_P_TradePrice2);
    g.P_TradePrice3 = MoneyOf(Edit_P_TradePrice3);
    g.P_RetailPrice = MoneyOf(Edit_P_RetailPrice);
    g.P_MinimumPrice = MoneyOf(Edit_P_MinimumPrice);
    g.P_Member_Price = MoneyOf(Edit_P_Member_Price);
    // A barcode for the split unit is kept only together with such a unit; blanking the unit drops
    // it from the record.
    g.P_Tm1 = g.P_A_Unit.trimmed().isEmpty() ? QString() : Edit_P_Tm1->text();
    g.tc = RadioButton_Tc1->isChecked() ? 1 : RadioButton_Tc2->isChecked() ? 2 : RadioButton_Tc3->isChecked() ? 3 : 0;
    const QLineEdit* tcEdit[] = {nullptr, Edit_Tc1, Edit_Tc2, Edit_Tc3};
    // Slot 0 of the array is null because goods without commission have no figure box, so kind 0
    // must be handled before the lookup.
    g.Tc_Money = g.tc == 0 ? Currency() : MoneyOf(tcEdit[g.tc]);
    g.P_Pzyh = Edit_P_Pzyh->text();
    g.P_A_RetailPrice = MoneyOf(Edit_P_A_RetailPrice);
    g.P_A_Member_Price = MoneyOf(Edit_P_A_Member_Price);
    g.PH_YN = RadioButton_Batch->isChecked();
    g.TY_Name = Edit_TY_Name->text();
    g.Kc_SP = RadioButton_NoStock->isChecked() ? 1 : 0;
    return g;
}

// Shows the word for the chosen unit and locks the number when no shelf life applies. The locked
// box is then skipped by Enter and by the figure check on save.
void TF_PartBasic::ApplyShelfUnit()
{
    const int unit = ComboBox_ShelfUnit->currentIndex();
    const QString words[] = {QString(), QStringLiteral("天"), QStringLiteral("月"), QStringLiteral("年")};
    // An empty selection has index -1; the clamp makes it 0, which shows no word instead of
    // reading before the array.
    Label_ShelfUnit->setText(words[std::clamp(unit, 0, 3)]);
    Edit_ShelfNumber->setEnabled(unit != ShelfNone);
}

// Leaves only the figure of the chosen commission kind open, so the amounts of the other kinds are
// neither reached by Enter nor checked on save.
void TF_PartBasic::ApplyCommission()
{
    Edit_Tc1->setEnabled(RadioButton_Tc1->isChecked());
    Edit_Tc2->setEnabled(RadioButton_Tc2->isChecked());
    Edit_Tc3->setEnabled(RadioButton_Tc3->isChecked());
}

// Goods outside stock keeping have no opening stock. Disabling the group also disables the boxes
// inside it, so the save loop passes over their figures.
void TF_PartBasic::ApplyStockKind()
{
    GroupBox_Stock->setEnabled(RadioButton_Stock->isChecked());
}

// Names the current category in the check box that applies the commission to the whole category.
// It has to run after each change of the category edit, or the box would name the wrong one.
void TF_PartBasic::UpdateCategoryTcCaption()
{
    const QString caption = QLatin1Char('"') + Edit_Category->text() + QStringLiteral("\"类药品都按该提成模式");
    CheckBox_CategoryTc->setText(caption);
    // Estimates the width at 6 pixels a byte plus 15 for the box. In a two-byte Chinese code page
    // the caption without a category has 2 quotes and 10 characters, 22 bytes, which gives 147
    // pixels.
    CheckBox_CategoryTc->setMinimumWidth(6 * int(caption.toLocal8Bit().size()) + 15);
}

// Opens the tree just below the category edit, with the current category selected when it is
// found.
void TF_PartBasic::ShowCategoryPanel()
{
    // The edit sits inside a wrapper widget, while the panel is a child of the dialog, so the
    // position must be converted to dialog coordinates.
    const QPoint at = Edit_Category->mapTo(this, QPoint(0, Edit_Category->height()));
    // At least 260 wide, otherwise 30 more than the edit: an edit of 200 gives 260, one of 300
    // gives 330.
    Panel_Category->setGeometry(at.x(), at.y(), std::max(260, Edit_Category->width() + 30), 280);
    QStandardItem* select = nullptr;
    if (!Edit_Category->text().isEmpty()) {
        // Searches all levels by the name shown, not by the code. When two branches use the same
        // name, the first match is selected.
        const auto found = m_treeModel->findItems(Edit_Category->text(), Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) select = found.first();
    }
    if (select) {
        TreeView_Category->setCurrentIndex(select->index());
        TreeView_Category->scrollTo(select->index());
    } else if (m_treeModel->rowCount() > 0) {
        TreeView_Category->expand(m_treeModel->index(0, 0));
    }
    Panel_Category->show();
    Panel_Category->raise();
    TreeView_Category->setFocus();
}

// Takes the tree's current node as the category, from the button, a double click or Enter. With no
// current node nothing happens and the panel stays open.
void TF_PartBasic::TakeCategory()
{
    const QModelIndex i = TreeView_Category->currentIndex();
    if (!i.isValid()) return;
    const TTree_NodeDate node = CategoryTree::NodeData(i);
    // The node for all types is a heading, not a category that goods can belong to. It is
    // recognised by this text, so renaming it would make it selectable.
    if (node.NoteName == QStringLiteral("所有类型")) return;
    Edit_Category->setText(node.NoteName);
    m_categoryCode = node.Child_Num;
    UpdateCategoryTcCaption();
    Panel_Category->hide();
    Edit_P_NameShort->setFocus();
}

// Page 0 holds the units, 1 the sizes and 2 the dosage forms, matching the three buttons that call
// this. The list is opened before the page is chosen, and exec blocks until the editor closes.
void TF_PartBasic::OpenUnitEditor(int page)
{
    TF_Unit editor(this);
    editor.Reopen();
    editor.PageControl1->setCurrentIndex(page);
    editor.exec();
}

void TF_PartBasic::Button_WarehouseClick()
{
    // The warehouse dialog gives the new warehouse to every operator: the operator needs the
    // warehouse right for it.
    if (!CheckRight(Right::Setup_Warehouses, this)) return;
    const QString name = OpenWarehouseDialog();
    if (name.isEmpty()) return;
    // The combo is not editable, so setCurrentText can select only an entry that exists. The new
    // name is added first, unless it is already listed.
    if (ComboBox_Warehouse->findText(name) < 0) ComboBox_Warehouse->addItem(name);
    ComboBox_Warehouse->setCurrentText(name);
}

// Runs the registered warehouse dialog through the registry and returns the name entered. The
// result is empty when no such window is registered, when it is not a dialog, or when the operator
// cancels.
QString TF_PartBasic::OpenWarehouseDialog()
{
    const Nav::RegisteredWindow* w = Nav::WindowRegistry::Instance().Find(kWarehouseDialog);
    if (!w) return {};
    // The dialog gets this window as parent, but the pointer destroys it on each way out, so
    // repeated use does not pile up hidden dialogs.
    std::unique_ptr<QWidget> form(w->factory(this));
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (!dialog) return {};
    // Made new, the dialog adds a warehouse.
    if (dialog->exec() != QDialog::Accepted) return {};
    // The name as saved; a dialog without the property: its name edit.
    const QVariant name = dialog->property("Name");
    if (name.isValid()) return name.toString().trimmed();
    const auto* edit = dialog->findChild<QLineEdit*>();
    return edit ? edit->text().trimmed() : QString();
}

// Asks for the number of labels and opens them in preview. Cancelling the question skips only the
// printing; the goods are saved by then.
void TF_PartBasic::PrintGoodsBarcode(const QString& code)
{
    TF_TM_Yn prompt(this);
    if (prompt.exec() != QDialog::Accepted) return;
    LabelRun run;
    run.lines = {{code, QString(), prompt.Count()}};
    run.mode = PrintMode::Preview;
    PrintLabels(run, this);
}

// Puts the operator on the field that a failed check names. For None the focus stays where it is.
void TF_PartBasic::FocusField(GoodsField field)
{
    QWidget* w = nullptr;
    switch (field) {
    case GoodsField::Code: w = Edit_P_ID; break;
    case GoodsField::Name: w = Edit_P_Name; break;
    case GoodsField::Category: w = Edit_Category; break;
    case GoodsField::Barcode: w = Edit_P_Tm; break;
    case GoodsField::Warehouse: w = ComboBox_Warehouse; break;
    case GoodsField::UnitRelation:
        // The unit relation sits on the third tab, which must be in front before its box can take
        // the focus.
        PageControl1->setCurrentIndex(2);
        w = Edit_Unit_Connec;
        break;
    case GoodsField::ShelfLifeNumber: w = Edit_ShelfNumber; break;
    case GoodsField::None: break;
    }
    if (w) w->setFocus();
}

// Asks for the dates of the opening lot and writes them into it. Goods kept by batch get
// production date, expiry and batch number; others get the expiry alone. False means the operator
// cancelled, and the caller then abandons the save.
bool TF_PartBasic::AskLotDates(OpeningLot& lot, const GoodsRecord& g)
{
    const int number = IntOf(Edit_ShelfNumber);
    const int unit = ComboBox_ShelfUnit->currentIndex();
    const int days = ShelfLifeDays(number, unit);
    const QString text = ShelfLifeText(number, unit);
    const QDate today = QDate::currentDate();
    if (g.PH_YN) {
        TFph d(this);
        d.ShelfLifeDays = days;
        d.SetGoods(g.P_ID, g.P_Name, text, g.P_Type);
        d.SetProductionDate(today);
        if (d.exec() != QDialog::Accepted) return false;
        lot.productionDate = d.ProductionDate().toString(QStringLiteral("yyyy-MM-dd"));
        lot.expiry = d.ExpiryDate().toString(QStringLiteral("yyyy-MM-dd"));
        lot.batch = d.Batch();
    } else {
        TF_Yxq d(this);
        d.ShelfLifeDays = days;
        d.SetGoods(g.P_ID, g.P_Name, text, g.P_Type);
        d.ShowExpiry();
        if (d.exec() != QDialog::Accepted) return false;
        lot.expiry = d.ExpiryText();
    }
    return true;
}

// Carries a save from check to close. Each early return leaves the dialog open with its entries,
// so the operator can correct them and save again.
void TF_PartBasic::Button_SaveClick()
{
    const bool isNew = !m_edit;
    GoodsInput in;
    in.code = Edit_P_ID->text();
    in.name = Edit_P_Name->text();
    in.categoryCode = m_categoryCode;
    in.barcode = Edit_P_Tm->text();
    in.editedCode = m_edit ? Edit_P_ID->text().trimmed() : QString();
    // Asks whether the group was hidden, not whether it is enabled. For goods outside stock
    // keeping it is still shown, which is why the lot condition below tests Kc_SP as well.
    in.openingShown = GroupBox_Stock->isVisibleTo(this);
    in.openingQuantity = MoneyOf(Edit_OpeningQty);
    in.warehouse = ComboBox_Warehouse->currentText();
    in.auxUnit = ComboBox_P_A_Unit->currentText();
    in.unitRelation = Edit_Unit_Connec->text();
    in.shelfLifeUnit = ComboBox_ShelfUnit->currentIndex();
    in.shelfLifeNumber = IntOf(Edit_ShelfNumber);

    CheckResult check;
    try {
        // An empty relation counts as one to one. Without this the strict reading further down
        // would refuse the empty box.
        if (Edit_Unit_Connec->text().trimmed().isEmpty()) Edit_Unit_Connec->setText(QStringLiteral("1"));
        // A barcode in use elsewhere is a question, not an error. The check gets the dialog as a
        // callback, so it needs no user interface of its own.
        check = CheckGoods(in, [this] { return MsgBox::YesNo(QStringLiteral("条码重复，是否继续保存?"), QStringLiteral("系统提示"), this); });
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    if (!check.ok()) {
        // A refusal may carry no text; then only the focus moves.
        if (!check.message.isEmpty()) MsgBox::Info(check.message, QStringLiteral("系统信息"), this);
        FocusField(check.field);
        return;
    }

    // Every figure as typed, through the one reading of typed numbers: none below 0, the counts
    // whole. A box the keys left empty, or a figure that no field holds, is refused on its box
    // instead of being saved as 0.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        const QString reading = e->property(kFigure).toString();
        // Skips boxes without the marker, such as names and the inner edits of combos, and
        // disabled ones. With commission kind 2 chosen, Edit_Tc1 and Edit_Tc3 do not hold up the
        // save.
        if (reading.isEmpty() || !e->isEnabled()) continue;
        TypedField::Rule rule;
        rule.whole = reading == QLatin1String("whole");
        if (!TypedField::Read(e, rule)) return;
    }

    const GoodsRecord g = Record();
    std::optional<OpeningLot> lot;
    // An opening lot needs new goods kept in stock and a quantity other than zero. A quantity of
    // 10 at cost 2.50 makes a lot of 10 with that cost; a quantity of 0 saves the goods alone and
    // ignores the cost.
    if (isNew && in.openingShown && g.Kc_SP == 0 && !in.openingQuantity.IsZero()) {
        OpeningLot l;
        l.quantity = in.openingQuantity;
        l.cost = MoneyOf(Edit_Cost);
        l.warehouse = in.warehouse;
        // Dates are asked for only when the goods have a shelf life. This comes before the
        // database write, so cancelling the dates leaves nothing half saved.
        if (in.shelfLifeUnit != ShelfNone && in.shelfLifeNumber != 0 && !AskLotDates(l, g)) return;
        lot = l;
    }

    UpdateBasic(g);
    // Override cursors stack, so each way out of the save must restore this one exactly once, and
    // before a message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SaveOutcome outcome;
    try {
        outcome = SaveGoods(g, isNew, lot, CheckBox_CategoryTc->isChecked());
    } catch (const EDatabaseError& e) {
        QApplication::restoreOverrideCursor();
        MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    QApplication::restoreOverrideCursor();
    // The code was taken when the write came to it. The entries stay and only a new code is
    // needed.
    if (outcome == SaveOutcome::DuplicateCode) {
        MsgBox::Info(QStringLiteral("该药品编码已经存在，请重新输入！"), QStringLiteral("系统信息"), this);
        Edit_P_ID->setFocus();
        return;
    }
    // Nothing in these methods resets the two values. After several goods in a row they still tell
    // of the last one saved, even when the dialog is then left with Esc.
    m_saved = true;
    m_lastCode = g.P_ID;
    // Open pickers and lists show the goods as saved.
    AnnounceDataChange(DataKind::Goods, g.P_ID);
    // Uses the code from the saved record, and must run before PrepareNext puts the next code into
    // the edit.
    if (CheckBox4->isChecked()) PrintGoodsBarcode(g.P_ID);

    // The tick alone is not enough: it is loaded from the settings even when the box is hidden, as
    // it is while editing.
    if (CheckBox3->isVisibleTo(this) && CheckBox3->isChecked()) {
        PrepareNext();
        if (AfterContinue) AfterContinue();
    } else {
        accept();
    }
}

// Prepares the form for another new goods without closing it. Fields not named here, such as
// category, unit and commission kind, keep their values, which suits entering a series of similar
// goods.
void TF_PartBasic::PrepareNext()
{
    ComboBox_P_Type->setEditText(QString());
    ComboBox_P_Brand->setEditText(QString());
    // Asked for again after the save, so the goods just written count towards the next code.
    Edit_P_ID->setText(NextGoodsCode());
    for (QLineEdit* e : {Edit_P_PurchasePrice1, Edit_P_PurchasePrice2, Edit_P_PurchasePrice3, Edit_P_TradePrice1,
                         Edit_P_TradePrice2, Edit_P_TradePrice3, Edit_P_RetailPrice, Edit_P_MinimumPrice,
                         Edit_P_Member_Price, Edit_Cost})
        SetMoney(e, Currency());
    // Set apart from the prices because the quantity is shown with three decimals, not two.
    SetMoney(Edit_OpeningQty, Currency(), 3);
    for (QLineEdit* e : {Edit_P_Tm, Edit_P_Name, Edit_P_BZ, Edit_P_Address, Edit_P_Tm1})
        e->clear();
    ComboBox_P_A_Unit->setEditText(QString());
    Edit_Unit_Connec->setText(QStringLiteral("1")); // as a new editor starts it
    ComboBox_P_Costing->setCurrentText(DefaultCosting);
    Edit_P_StockUp->setText(QStringLiteral("0"));
    Edit_P_StockDown->setText(QStringLiteral("0"));
    // Three years in the unit kept.
    const int unit = ComboBox_ShelfUnit->currentIndex();
    // Indexed like the unit combo: 3 with no unit, 1095 days, 36 months or 3 years. If the
    // operator had switched to months, the next goods start at 36.
    const int threeYears[] = {3, 1095, 36, 3};
    Edit_ShelfNumber->setText(QString::number(threeYears[std::clamp(unit, 0, 3)]));
    Edit_P_Pzyh->setText(QStringLiteral("国药准字"));
    RadioButton_Stock->setChecked(true);
    ComboBox_Warehouse->setCurrentIndex(ComboBox_Warehouse->count() > 0 ? 0 : -1);
    Edit_P_ID->setFocus();
}

// Moves the focus to the field after the given one, passing over disabled fields. Reaching the end
// of a run only focuses the save button; a further Enter there does the saving, in keyPressEvent.
void TF_PartBasic::MoveOn(QWidget* from)
{
    // Some fields end their run although the list goes on: from Edit_Cost the way leads to the
    // save button, not to ComboBox_Warehouse. The casts give the returns one type, which a lambda
    // without a declared return type requires.
    auto next = [this](QWidget* w) {
        if (w == Edit_P_Member_Price || w == Edit_P_A_Member_Price || w == ComboBox_Warehouse || w == Edit_P_BZ ||
            w == Edit_Tc1 || w == Edit_Tc2 || w == Edit_Tc3 || w == Edit_Cost)
            return static_cast<QWidget*>(Button_Save);
        if (w == Edit_P_MinimumPrice) return static_cast<QWidget*>(Edit_P_Member_Price);
        if (w == Edit_OpeningQty) return static_cast<QWidget*>(Edit_Cost);
        // Each step goes forward in the list or to the save button, so the loop below ends. With
        // no shelf life chosen, Enter on ComboBox_ShelfUnit passes the locked number and lands on
        // Edit_P_StockUp.
        const int i = int(m_enterOrder.indexOf(w));
        return i >= 0 && i + 1 < m_enterOrder.size() ? m_enterOrder[i + 1] : static_cast<QWidget*>(Button_Save);
    };
    QWidget* to = next(from);
    while (to != Button_Save && !to->isEnabled()) to = next(to);
    if (to == Button_Save)
        Button_Save->setFocus();
    else
        to->setFocus();
}

// Takes the keys of the category tree and the Enter key of the listed fields. Returning true ends
// the key's journey, so the widget itself and the dialog do not see it.
bool TF_PartBasic::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == TreeView_Category) {
            // Enter that ends renaming a node in place reaches the tree too, before the new name
            // is written: it only ends the renaming and takes nothing.
            if (enter && TreeView_Category->indexWidget(TreeView_Category->currentIndex())) return true;
            if (enter) {
                TakeCategory();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // Esc closes just the panel. Passed on, it would reach QDialog, which would reject
                // the whole dialog.
                Panel_Category->hide();
                return true;
            }
        } else if (enter) {
            auto* w = qobject_cast<QWidget*>(watched);
            // The edit is read-only, so Enter opens the tree instead of moving on. TakeCategory
            // then sets the focus to the short code, the next field in the order.
            if (w == Edit_Category) {
                ShowCategoryPanel();
                return true;
            }
            if (w && m_enterOrder.contains(w)) {
                // Enter is swallowed here and the edit does not raise the signal for it. It is
                // raised by hand, so the short code and generic name are filled before the focus
                // moves to later fields.
                if (w == Edit_P_Name) Q_EMIT Edit_P_Name->editingFinished();
                MoveOn(w);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handles the keys that the focused widget left unused. F5 goes through click, so it does nothing
// while the save button is disabled.
void TF_PartBasic::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Button_Save->click();
        return;
    }
    // The buttons are neither default nor auto-default, so Enter on the focused save button has to
    // be turned into a click here. This completes the walk through the fields by Enter alone.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == Button_Save) {
        Button_Save->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
