/*
 * Edits the prices, discounts and member type rates of one goods, with the option to extend them
 * to its category. Fill has to run first, because it loads the goods, the category code, the base
 * price and m_rates. The rate grid is only a view: reloadRates rebuilds it from m_rates after Fill
 * and after an accepted edit. SaveClick checks and reformats the typed figures, Input packs them
 * with m_rates into a SingleSave, and SavePriceDialog gets a callback that passes this to
 * SaveSingle.
 */
#include "sales/promo/TF_selectcxsp.h"

#include "appkit/ButtonRow.h"
#include "appkit/TypedField.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "sales/promo/PromoForms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Promo;

TF_selectcxsp::TF_selectcxsp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_selectcxsp"));
    setWindowTitle(QStringLiteral("选择促销商品"));
    auto* main = new QVBoxLayout(this);

    // 商品信息
    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* infoGrid = new QGridLayout(info);
    // Each col stands for a pair of grid columns, caption and value. LabelUnit with col 2 has its
    // caption in column 4 and its value in column 5.
    auto label = [&](const char* name, const QString& caption, int row, int col) {
        auto* l = new QLabel(info);
        l->setObjectName(QLatin1String(name));
        infoGrid->addWidget(new QLabel(caption, info), row, col * 2);
        infoGrid->addWidget(l, row, col * 2 + 1);
        return l;
    };
    LabelId = label("LabelId", QStringLiteral("商品编号："), 0, 0);
    LabelName = label("LabelName", QStringLiteral("商品名称："), 0, 1);
    LabelUnit = label("LabelUnit", QStringLiteral("商品单位："), 0, 2);
    LabelCategory = label("LabelCategory", QStringLiteral("商品类别："), 1, 0);
    LabelType = label("LabelType", QStringLiteral("规格："), 1, 1);
    LabelBrand = label("LabelBrand", QStringLiteral("型号："), 1, 2);
    main->addWidget(info);

    // 价格信息
    auto* prices = new QGroupBox(QStringLiteral("价格信息"), this);
    auto* pv = new QVBoxLayout(prices);
    auto* row1 = new QHBoxLayout;
    Edit1 = NumberEdit(prices, "Edit1", 2);
    Edit2 = NumberEdit(prices, "Edit2", 2);
    Edit3 = NumberEdit(prices, "Edit3", 3);
    row1->addWidget(new QLabel(QStringLiteral("零售价格："), prices));
    row1->addWidget(Edit1);
    row1->addWidget(new QLabel(QStringLiteral("会员售价："), prices));
    row1->addWidget(Edit2);
    row1->addWidget(new QLabel(QStringLiteral("零售折扣："), prices));
    row1->addWidget(Edit3);
    row1->addWidget(new QLabel(QStringLiteral("非会员最终售价=零售价格*零售折扣"), prices));
    row1->addStretch();
    pv->addLayout(row1);
    // Created without text, because the caption names the category and that is known only in Fill.
    // The same goes for CheckBox4.
    CheckBox1 = new QCheckBox(prices);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    pv->addWidget(CheckBox1);
    CheckBox2 = new QCheckBox(QStringLiteral("启用特价商品"), prices);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    pv->addWidget(CheckBox2);
    pv->addWidget(new QLabel(QStringLiteral("启用特价商品时非会员使用普通特价，会员使用会员特价，\n零售折扣不再起作用。"), prices));

    Special = BuildSpecialSection(prices, QStringLiteral("普通特价："), "Edit4", QStringLiteral("会员特价："), "Edit5", 2);
    Edit4 = Special.first;
    Edit5 = Special.second;
    pv->addWidget(Special.frame);
    main->addWidget(prices);

    // 会员折扣方案
    auto* scheme = new QGroupBox(QStringLiteral("会员折扣方案"), this);
    auto* schemeLayout = new QVBoxLayout(scheme);
    // By the captions below, a member price of 100 with a member rate of 0.9 and a retail rate of
    // 0.8 gives 80 by the lowest rate and 0.9 * 0.8 * 100 = 72 by the compound way.
    RadioButton4 = new QRadioButton(QStringLiteral("按折扣率最低方式"), scheme);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton5 = new QRadioButton(QStringLiteral("按折上折方式"), scheme);
    RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
    RadioButton4->setChecked(true);
    // The group keeps exactly one of the two checked, so Input needs to look at RadioButton5 only.
    auto* schemeGroup = new QButtonGroup(scheme);
    schemeGroup->addButton(RadioButton4);
    schemeGroup->addButton(RadioButton5);
    schemeLayout->addWidget(RadioButton4);
    schemeLayout->addWidget(new QLabel(QStringLiteral("会员折扣与零售折扣比较，最低的折扣率乘以会员售价为该会员的最终售价。"), scheme));
    schemeLayout->addWidget(RadioButton5);
    schemeLayout->addWidget(new QLabel(QStringLiteral("会员折扣乘以零售折扣乘以会员售价为该会员的最终售价。"), scheme));
    main->addWidget(scheme);

    // Member types
    CheckBox3 = new QCheckBox(QStringLiteral("启用会员等级分类优惠方案"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    main->addWidget(CheckBox3);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("hylx"), QStringLiteral("会员类型名称"), 140);
    DBGridEh1->AddColumn(QStringLiteral("yssj"), QStringLiteral("原始售价"), 80, ColumnKind::Money);
    // The only editable column, which is why the edit handler does not test the field name.
    DBGridEh1->AddColumn(QStringLiteral("yhzk"), QStringLiteral("优惠折扣"), 80, ColumnKind::Money)
        .Decimals(3)
        .Editable()
        .FontColor(Qt::red)
        .Color(QColor(255, 255, 225));
    DBGridEh1->AddColumn(QStringLiteral("yhdj"), QStringLiteral("优惠单价"), 80, ColumnKind::Money);
    // The four columns must stay in the order in which reloadRates appends its items.
    m_rateModel = new QStandardItemModel(0, 4, this);
    m_rateModel->setHorizontalHeaderLabels(
        {QStringLiteral("hylx"), QStringLiteral("yssj"), QStringLiteral("yhzk"), QStringLiteral("yhdj")});
    DBGridEh1->SetDataModel(m_rateModel);
    DBGridEh1->SetEditHandler([this](const DataGrid::Edit& e) {
        if (e.sourceRow < 0 || e.sourceRow >= m_rates.size()) return false;
        // A rate is a share of the price: one below 0 is refused where it was typed.
        if (e.value.value<Currency>() < Currency()) {
            MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
            return false;
        }
        // Zero and rates above 1 are accepted here, since only negative ones are refused. The
        // rebuild that follows also works out the discounted price of the row again.
        m_rates[e.sourceRow].rate = e.value.value<Currency>();
        reloadRates();
        return true;
    });
    main->addWidget(DBGridEh1, 1);
    auto* row3 = new QHBoxLayout;
    CheckBox4 = new QCheckBox(this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    row3->addWidget(CheckBox4);
    row3->addStretch();
    auto* detailButton = new QPushButton(QStringLiteral("详细说明"), this);
    detailButton->setObjectName(QStringLiteral("Button3"));
    // Keeps Enter in a line edit from clicking this button; Enter is used to move between the
    // price fields.
    detailButton->setAutoDefault(false);
    row3->addWidget(detailButton);
    main->addLayout(row3);

    DetailPanel = new QGroupBox(QStringLiteral("详细说明"), this);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    auto* dv = new QVBoxLayout(DetailPanel);
    auto* detailText = new QLabel(
        QStringLiteral("启用会员等级分类优惠方案后，各等级的会员按该等级的优惠折扣购买本商品，不同等级的优惠折扣可以不同；"
                       "此时商品本身的零售折扣和会员折扣不再起作用。"),
        DetailPanel);
    detailText->setWordWrap(true);
    dv->addWidget(detailText);
    auto* closeDetail = new QPushButton(QStringLiteral("关闭"), DetailPanel);
    closeDetail->setObjectName(QStringLiteral("Button4"));
    closeDetail->setAutoDefault(false);
    dv->addWidget(closeDetail, 0, Qt::AlignRight);
    DetailPanel->hide();
    main->addWidget(DetailPanel);
    connect(detailButton, &QPushButton::clicked, DetailPanel, &QWidget::show);
    connect(closeDetail, &QPushButton::clicked, DetailPanel, &QWidget::hide);

    ButtonRow buttons = BuildButtonRow(this, {
                                                 {"SaveButton", u"保存(F5)", Qt::Key_F5, [this] { SaveClick(); }},
                                                 {"ExitButton", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }},
                                             });
    main->addLayout(buttons.layout);

    // Behaviour while open.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) { Edit2->setText(t); });
    // textEdited fires for the user's typing but not for setText, so Fill and SaveClick can write
    // these fields without one price overwriting the other. Typing 12.5 in the first field puts
    // 12.5 in the second, which can then be changed on its own.
    connect(Edit4, &QLineEdit::textEdited, this, [this](const QString& t) { Edit5->setText(t); });
    connect(CheckBox2, &QCheckBox::toggled, this, &TF_selectcxsp::specialToggled);
    MoveOnEnter({Edit1, Edit2, Edit3, Edit4, Edit5});
    resize(720, 640);
}

TF_selectcxsp::~TF_selectcxsp() = default;

// Switching on starts both special prices from the retail price now in Edit1, replacing whatever
// they held. Switching off only disables the section and leaves its texts.
void TF_selectcxsp::specialToggled(bool on)
{
    Special.frame->setEnabled(on);
    if (on) {
        Edit4->setText(Edit1->text());
        Edit5->setText(Edit1->text());
    }
}

// Loads the dialog from the current record of row, then reads the member type rates of that goods
// separately. The query is not moved.
void TF_selectcxsp::Fill(const TMyADOQuery& row)
{
    const QString goodsId = row.FieldByName("P_ID").AsString();
    LabelId->setText(goodsId);
    LabelName->setText(row.FieldByName("P_Name").AsString());
    LabelUnit->setText(row.FieldByName("P_Unit").AsString());
    const QString category = row.FieldByName("cx").AsString();
    LabelCategory->setText(category);
    LabelType->setText(row.FieldByName("P_Type").AsString());
    LabelBrand->setText(row.FieldByName("P_Brand").AsString());
    // The code goes into the saved data, while the name from cx is used only for display and for
    // the two captions.
    CategoryCode = row.FieldByName("P_Specifications").AsString();
    const QString quoted = QStringLiteral("\u201c") + category + QStringLiteral("\u201d");
    CheckBox1->setText(QStringLiteral("该零售折扣应用于") + quoted + QStringLiteral("类别中的所有商品"));
    CheckBox4->setText(QStringLiteral("该设置应用于") + quoted + QStringLiteral("类别中的所有商品"));

    (row.FieldByName("zsz_zt").AsInteger() != 0 ? RadioButton5 : RadioButton4)->setChecked(true);
    // Base for the prices in the rate grid. It stays at the loaded price while the user types in
    // Edit1.
    m_retailPrice = row.FieldByName("P_RetailPrice").AsCurrency();
    Edit1->setText(MoneyText(m_retailPrice));
    Edit2->setText(MoneyText(row.FieldByName("P_Member_Price").AsCurrency()));
    Edit3->setText(RateText(row.FieldByName("dzl").AsCurrency()));
    const bool special = row.FieldByName("sptj").AsInteger() != 0;
    {
        // Without the block, a change of the tick would run specialToggled and fill both special
        // prices from the retail price. The braces end the block here, so later clicks by the user
        // do reach that slot.
        QSignalBlocker block(CheckBox2);
        CheckBox2->setChecked(special);
    }
    // Done by hand, because the blocked signal would otherwise have set it.
    Special.frame->setEnabled(special);
    // The default choice, replaced below only if a special price is on and rq_zt is 1 for a date
    // range or 2 for weekdays.
    Special.none->setChecked(true);
    if (special) {
        Edit4->setText(MoneyText(row.FieldByName("tjje").AsCurrency()));
        Edit5->setText(MoneyText(row.FieldByName("hytjje").AsCurrency()));
        const int zt = row.FieldByName("rq_zt").AsInteger();
        if (zt == 1) {
            Special.range->setChecked(true);
            const QDate d1 = QDate::fromString(row.FieldByName("rq1").AsString(), QStringLiteral("yyyy-MM-dd"));
            const QDate d2 = QDate::fromString(row.FieldByName("rq2").AsString(), QStringLiteral("yyyy-MM-dd"));
            // A date that cannot be parsed leaves the field at the date it had.
            if (d1.isValid()) Special.from->setDate(d1);
            if (d2.isValid()) Special.to->setDate(d2);
        } else if (zt == 2) {
            Special.weekdays->setChecked(true);
            const QString mask = row.FieldByName("rq3").AsString();
            // The mask has one character per box in the order of weekBoxes. 1100000 ticks the
            // first two; boxes beyond the end of a shorter mask are unticked.
            for (int i = 0; i < Special.weekBoxes.size(); ++i)
                Special.weekBoxes[i]->setChecked(i < mask.size() && mask.at(i) == QLatin1Char('1'));
        }
    }

    // Emptied first, so filling the dialog again does not add the member types a second time.
    m_rates.clear();
    bool anyRate = false;
    for (const MemberTypeRate& t : MemberTypeRates(goodsId)) {
        // A member type without a stored rate is shown with 1, the full price.
        m_rates.append({t.type, t.rate.value_or(Currency::FromInt(1))});
        anyRate = anyRate || t.rate.has_value();
    }
    // Ticked as soon as one type has a stored rate, even if that rate is 1. With 0.9 stored for
    // one type and nothing for another, the rows show 0.9 and 1 and the box is on.
    CheckBox3->setChecked(anyRate);
    reloadRates();
}

void TF_selectcxsp::reloadRates()
{
    m_rateModel->setRowCount(0);
    for (const RateRow& r : m_rates) {
        QList<QStandardItem*> items;
        items << new QStandardItem(r.type) << new QStandardItem(m_retailPrice.ToSqlText())
              << new QStandardItem(r.rate.ToSqlText()) << new QStandardItem((m_retailPrice * r.rate).ToSqlText());
        m_rateModel->appendRow(items);
    }
}

// Reads the form as it stands and refuses nothing, so the typed figures should have passed the
// checks in SaveClick.
SingleSave TF_selectcxsp::Input() const
{
    SingleSave s;
    s.goodsId = LabelId->text();
    s.categoryCode = CategoryCode;
    s.retailPrice = Currency::FromString(Edit1->text());
    s.memberPrice = Currency::FromString(Edit2->text());
    s.discount = NormalRate(Edit3->text());
    s.discountToCategory = CheckBox1->isChecked();
    // Both special prices are read whether or not special pricing is on; the state of CheckBox2
    // goes into the period instead.
    s.specialPrice = Currency::FromString(Edit4->text());
    s.memberSpecialPrice = Currency::FromString(Edit5->text());
    s.period = Special.Read(CheckBox2->isChecked());
    s.scheme = RadioButton5->isChecked() ? MemberDiscountScheme::Compound : MemberDiscountScheme::LowestRate;
    s.memberRatesOn = CheckBox3->isChecked();
    s.ratesToCategory = CheckBox4->isChecked();
    // The rates are passed on even when CheckBox3 is off, so memberRatesOn has to be looked at
    // along with them.
    for (const RateRow& r : m_rates)
        s.memberRates.append({r.type, r.rate});
    return s;
}

// Works in two passes. A refused field ends the save before the second pass has reformatted any of
// them. Edit4 and Edit5 count as disabled while their section is, and are then not checked.
void TF_selectcxsp::SaveClick()
{
    // Prices and the rate as typed, through the one reading of typed numbers: a text that is no
    // figure, or a negative one, is refused on its field instead of being saved as 0.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        if (e->isEnabled() && !TypedField::Read(e)) return;
    // The fields show what is saved (and logged) from here on.
    for (QLineEdit* e : {Edit1, Edit2, Edit4, Edit5})
        e->setText(MoneyText(Currency::FromString(e->text())));
    // Handled apart from the loop because it holds a rate and not an amount of money.
    Edit3->setText(RateText(NormalRate(Edit3->text())));
    // Has to follow the reformatting, since Input reads the field texts again.
    const SingleSave s = Input();
    // The callback holds s by reference, so it must run before this method returns.
    SavePriceDialog(this, Special, s.period, [&] { SaveSingle(s); });
}
