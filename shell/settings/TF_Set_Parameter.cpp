/*
 * Edits the row of program parameters on one tab page. FormCreate reads the row and spreads it
 * over the widgets; Button1Click gathers it again through collect, stores it with SaveSysSetup and
 * then passes it to ApplySysSetup. collect fills a new SysSetupRow and not the one that was read,
 * so a field without a widget needs its value set there. m_storedPOSws carries a value the combo
 * box cannot show from the load to the save. The dialog stays open after saving.
 */
#include "shell/settings/TF_Set_Parameter.h"
#include "appkit/DialogButtons.h"
#include "appkit/TypedField.h"

#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"
#include "appkit/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}
QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

TF_Set_Parameter::TF_Set_Parameter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Parameter"));
    setWindowTitle(QStringLiteral("参数设置"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QStringLiteral("基本参数"));

    CheckBox1 = check(page, "CheckBox1", QStringLiteral("进货时本次进价与最近进价相差"));
    AdvEdit1 = new QLineEdit(QStringLiteral("0.00"), page);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // All parts of the pattern are optional, so "12.", ".5", "." and an empty box pass as well as
    // "12.50", and collect has to deal with them. A minus sign or a third decimal cannot be typed.
    // The edit is the validator's parent and deletes it.
    AdvEdit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,13}(\\.\\d{0,2})?$")), AdvEdit1));
    AdvEdit1->setAlignment(Qt::AlignRight);
    KeepTextWhole(AdvEdit1, BoxSample::Amount());
    CheckBox2 = check(page, "CheckBox2", QStringLiteral("销售时销售价小于最低售价时弹出提示"));
    CheckBox3 = check(page, "CheckBox3", QStringLiteral("库存为零时允许出库"));
    CheckBox4 = check(page, "CheckBox4", QStringLiteral("出库时出库数量大于库存量时弹出提示"));
    CheckBox5 = check(page, "CheckBox5", QStringLiteral("POS端销售时使用模糊查询"));
    AdvComboBox1 = new QComboBox(page);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // POSws is stored as the position in this list: 0 is 元, 1 is 角, 2 is 分. Reordering the items
    // would change the meaning of rows already saved.
    AdvComboBox1->addItems({QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")});
    // A preset like the other values set in the constructor; FormCreate overwrites it, so it
    // remains visible only when the read fails.
    AdvComboBox1->setCurrentIndex(2);
    CheckBox9 = check(page, "CheckBox9", QStringLiteral("只舍不入"));
    CheckBox9->setChecked(true);
    CheckBox6 = check(page, "CheckBox6", QStringLiteral("添加商品时自动编号"));
    CheckBox7 = check(page, "CheckBox7", QStringLiteral("添加会员时自动编号"));
    CheckBox8 = check(page, "CheckBox8", QStringLiteral("发送短信时显示提示窗口"));
    CheckBox10 = check(page, "CheckBox10", QStringLiteral("销售时销售价小于成本价时不允许销售"));
    AdvEdit2 = new QLineEdit(QStringLiteral("2"), page);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,2}$")), AdvEdit2));
    AdvEdit2->setAlignment(Qt::AlignRight);
    AdvEdit2->setMaximumWidth(40);

    auto* rows = new QVBoxLayout(page);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(CheckBox1);
    priceRow->addWidget(AdvEdit1);
    priceRow->addWidget(label(page, "Label1", QStringLiteral("元时弹出提示")));
    priceRow->addStretch();
    rows->addLayout(priceRow);
    rows->addWidget(CheckBox2);
    rows->addWidget(CheckBox10);
    rows->addWidget(CheckBox3);
    rows->addWidget(CheckBox4);
    rows->addWidget(CheckBox6);
    rows->addWidget(CheckBox7);
    rows->addWidget(CheckBox8);
    rows->addWidget(CheckBox5);
    auto* posRow = new QHBoxLayout;
    posRow->addWidget(label(page, "Label2", QStringLiteral("POS端结账时精确到")));
    posRow->addWidget(AdvComboBox1);
    posRow->addWidget(CheckBox9);
    posRow->addStretch();
    rows->addLayout(posRow);
    auto* decRow = new QHBoxLayout;
    decRow->addWidget(label(page, "Label3", QStringLiteral("后台程序中金额保留")));
    decRow->addWidget(AdvEdit2);
    decRow->addWidget(label(page, "Label4", QStringLiteral("位小数(0-4位)")));
    decRow->addStretch();
    rows->addLayout(decRow);
    rows->addStretch();

    QHBoxLayout* buttons =
        NewButtonPair(this, Button1, QStringLiteral("保存(F5)"), Button2, QStringLiteral("退出(Esc)"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // clicked and not toggled: setChecked in FormCreate emits no clicked, so loading does not run
    // the slot, which would reset the amount or move the focus.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Set_Parameter::CheckBox1Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Parameter::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Set_Parameter::Button2Click);
    // Esc (the dialog's reject) is the only key; the "F5" of the save button's caption binds nothing.

    FormCreate();
}

void TF_Set_Parameter::FormCreate()
{
    PageControl1->setCurrentIndex(0);
    SysSetupRow row;
    try {
        row = ReadSysSetup();
    } catch (const EDatabaseError& e) {
        // Nothing to edit: the save stays off so that defaults never overwrite the row.
        Button1->setEnabled(false);
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    AdvEdit1->setText(row.PurchasePrice_TS.ToString(2));
    // The tick is not stored by itself but derived from the amount: 5.00 loads as ticked, 0 as
    // unticked. A ticked box saved with 0 therefore comes back unticked.
    CheckBox1->setChecked(!row.PurchasePrice_TS.IsZero());
    CheckBox2->setChecked(row.P_MinimumPrice_TS);
    CheckBox3->setChecked(row.Fkc);
    CheckBox4->setChecked(row.CK_TS);
    CheckBox5->setChecked(row.SelectMH);
    m_storedPOSws = row.POSws;
    // A stored value outside the list selects nothing. With three items a POSws of 3 gives index
    // -1, and m_storedPOSws keeps the 3 for collect.
    AdvComboBox1->setCurrentIndex(row.POSws >= 0 && row.POSws < AdvComboBox1->count() ? row.POSws : -1);
    CheckBox6->setChecked(row.SPid);
    CheckBox7->setChecked(row.MemberID);
    CheckBox8->setChecked(row.SMS_TX);
    CheckBox9->setChecked(row.POSws_zt);
    CheckBox10->setChecked(row.set_xscb);
    AdvEdit2->setText(QString::number(row.htxsw));
    // Set by hand because setChecked above does not run CheckBox1Click.
    AdvEdit1->setEnabled(CheckBox1->isChecked());
    m_loaded = true;
}

// Unticking writes 0 into the edit, so the earlier amount is lost and ticking again does not bring
// it back.
void TF_Set_Parameter::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        AdvEdit1->setEnabled(true);
    } else {
        AdvEdit1->setEnabled(false);
        AdvEdit1->setText(QStringLiteral("0"));
    }
    if (AdvEdit1->isEnabled()) AdvEdit1->setFocus();
}

// False means the input was refused and nothing may be saved. The row can be partly filled by
// then, since the decimal places are read last, so the caller must drop it. The pointer must not
// be null.
bool TF_Set_Parameter::collect(SysSetupRow* row)
{
    // The box takes digits with at most one point and two decimals: a lone point is no amount (0).
    const QString amountText = AdvEdit1->text().trimmed();
    Currency amount;
    // An unticked box skips the parsing, so whatever the edit holds cannot block the save; the
    // amount then keeps its initial value.
    if (CheckBox1->isChecked() && !amountText.isEmpty() && amountText != QLatin1String(".")) {
        const auto parsed = Currency::Parse(amountText);
        if (!parsed || *parsed < Currency()) {
            MsgBox::Info(QStringLiteral("请输入正确的金额！"), QStringLiteral("系统信息"), this);
            AdvEdit1->setFocus();
            return false;
        }
        amount = *parsed;
    }
    // CarID and SPidws have no widget on the page; each save writes an empty CarID and 5 for
    // SPidws.
    row->CarID.clear();
    row->PurchasePrice_TS = amount;
    row->P_MinimumPrice_TS = CheckBox2->isChecked();
    row->Fkc = CheckBox3->isChecked();
    row->CK_TS = CheckBox4->isChecked();
    row->SelectMH = CheckBox5->isChecked();
    // Index -1 means the loaded value was outside the list and nothing was picked since, so that
    // value is written back: a stored 3 stays 3. Picking 角 writes 1.
    row->POSws = AdvComboBox1->currentIndex() >= 0 ? AdvComboBox1->currentIndex() : m_storedPOSws;
    row->SPid = CheckBox6->isChecked();
    row->SPidws = 5;
    row->MemberID = CheckBox7->isChecked();
    row->SMS_TX = CheckBox8->isChecked();
    row->POSws_zt = CheckBox9->isChecked();
    row->set_xscb = CheckBox10->isChecked();
    // The places of amounts: a whole number of at most two digits (a larger one than the caption's
    // 4 is kept as typed); a box the keys left empty is refused, not taken as 0.
    TypedField::Rule whole;
    whole.whole = true;
    const std::optional<Currency> places = TypedField::Read(AdvEdit2, whole);
    // No value means the box could not be read as a whole number; the save ends here with the
    // dialog still open.
    if (!places) return false;
    // Units() counts in steps of 1/kScale, so a typed 2 arrives as 2 * kScale and the division
    // gives 2. The rule admits whole numbers, so no remainder is cut off.
    row->htxsw = int(places->Units() / Currency::kScale);
    return true;
}

void TF_Set_Parameter::Button1Click()
{
    // Guards a direct call of the slot after a failed read, when the widgets hold presets and not
    // the stored row.
    if (!Button1->isEnabled()) return;
    SysSetupRow row;
    if (!collect(&row)) return;
    // Created after collect, whose message boxes should appear under the normal cursor.
    WaitCursor wait;
    try {
        SaveSysSetup(row);
    } catch (const EDatabaseError& e) {
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // Follows the successful save, so the running program does not work with parameters that were
    // never stored.
    ApplySysSetup(row);
    wait.Restore();
    MsgBox::Info(QStringLiteral("保存成功！"), QStringLiteral("系统信息"), this);
}

void TF_Set_Parameter::Button2Click()
{
    reject();
}
