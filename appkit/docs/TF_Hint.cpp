/*
 * Shows the amounts of a document and asks whether to park or post it. The constructor presets the
 * choice from the ini file, the opener fills the amounts with SetAmount and may call ParkOnly, and
 * after Accepted it reads Parking(). Nothing is saved here except the operator's choice, which
 * goes to the ini file at the click.
 */
#include "appkit/docs/TF_Hint.h"

#include "appkit/ButtonRow.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kHintSection = QStringLiteral("F_Hint");
// True stands for parking, false for posting.
const QString kHintParkKey = QStringLiteral("RadioButton1");
} // namespace

TF_Hint::TF_Hint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hint"));
    setWindowTitle(QStringLiteral("保存单据提示"));
    auto* top = new QVBoxLayout(this);

    auto* money = new QGroupBox(QStringLiteral("付款提示"), this);
    auto* grid = new QGridLayout(money);
    const QString captions[5] = {QStringLiteral("本单应付金额："), QStringLiteral("本单实付金额："),
                                 QStringLiteral("本单优惠金额："), QStringLiteral("本单欠款金额："),
                                 QStringLiteral("预付金额扣除：")};
    for (int i = 0; i < 5; ++i) {
        Labels[i] = new QLabel(captions[i], money);
        // Index i carries the object names Label(i+1) and AdvEdit(i+1): index 0 is Label1 and
        // AdvEdit1, index 4 is Label5 and AdvEdit5.
        Labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        AdvEdit[i] = new QLineEdit(QStringLiteral("0.00"), money);
        AdvEdit[i]->setObjectName(QStringLiteral("AdvEdit%1").arg(i + 1));
        AdvEdit[i]->setReadOnly(true);
        AdvEdit[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(Labels[i], i, 0);
        grid->addWidget(AdvEdit[i], i, 1);
    }
    top->addWidget(money);

    auto* mode = new QGroupBox(QStringLiteral("保存方式提示"), this);
    auto* modeLayout = new QVBoxLayout(mode);
    RadioButton1 = new QRadioButton(QStringLiteral("临时保存"), mode);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    auto* text1 = new QLabel(QStringLiteral("临时保存该单据，并不影响库存和财务信息。可以\n"
                                            "用单据录入窗口中的“打开”按钮打开该单据，以\n"
                                            "便对该单据进行修改。"),
                             mode);
    RadioButton2 = new QRadioButton(QStringLiteral("直接保存"), mode);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* text2 = new QLabel(QStringLiteral("直接保存该单据，并影响库存和财务信息，保存后\n"
                                            "的单据将不能被修改。"),
                             mode);
    modeLayout->addWidget(RadioButton1);
    modeLayout->addWidget(text1);
    modeLayout->addWidget(RadioButton2);
    modeLayout->addWidget(text2);
    top->addWidget(mode);

    ButtonRow row = BuildButtonRow(this, {{"Button1", u"确定(F5)", Qt::Key_F5, [this] { accept(); }},
                                          {"Button2", u"取消(Esc)", Qt::Key_Escape, [this] { reject(); }}});
    row.layout->insertStretch(0);
    top->addLayout(row.layout);
    Button1 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button2")));

    // Without a stored value posting is preset. The connections below use clicked, which
    // setChecked does not emit, so neither this preset nor ParkOnly writes to the ini file.
    const bool park = IniFile(AppHome::SysSetupFile()).ReadBool(kHintSection, kHintParkKey, false);
    (park ? RadioButton1 : RadioButton2)->setChecked(true);
    // The operator's click is remembered, whatever the opener does then.
    connect(RadioButton1, &QRadioButton::clicked, this, [] { IniFile(AppHome::SysSetupFile()).WriteBool(kHintSection, kHintParkKey, true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [] { IniFile(AppHome::SysSetupFile()).WriteBool(kHintSection, kHintParkKey, false); });
    Button1->setFocus();
}

void TF_Hint::SetAmount(int i, const QString& caption, Currency value)
{
    // An index outside the five rows is ignored, and an empty caption keeps the one in place. A
    // value of 12.5 is shown as "12.50".
    if (i < 0 || i > 4) return;
    if (!caption.isEmpty()) Labels[i]->setText(caption);
    AdvEdit[i]->setText(value.ToString(2));
}

void TF_Hint::ParkOnly()
{
    // The two buttons share a parent and exclude each other, so checking this one clears "直接保存"
    // before it is disabled. The remembered choice stays as it was and applies again the next time
    // posting is allowed.
    RadioButton1->setChecked(true);
    RadioButton2->setEnabled(false);
}

bool TF_Hint::Parking() const
{
    return RadioButton1->isChecked();
}
