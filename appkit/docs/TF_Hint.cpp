#include "appkit/docs/TF_Hint.h"

#include "platform/AppHome.h"
#include "platform/IniFile.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("F_Hint");
const QString kKey = QStringLiteral("RadioButton1");
QString SettingsFile()
{
    return AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni));
}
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

    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    top->addLayout(row);

    const bool park = IniFile(SettingsFile()).ReadBool(kSection, kKey, false);
    (park ? RadioButton1 : RadioButton2)->setChecked(true);
    // The operator's click is remembered, whatever the opener does then.
    connect(RadioButton1, &QRadioButton::clicked, this, [] { IniFile(SettingsFile()).WriteBool(kSection, kKey, true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [] { IniFile(SettingsFile()).WriteBool(kSection, kKey, false); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Button1->setFocus();
}

void TF_Hint::SetAmount(int i, const QString& caption, Currency value)
{
    if (i < 0 || i > 4) return;
    if (!caption.isEmpty()) Labels[i]->setText(caption);
    AdvEdit[i]->setText(value.ToString(2));
}

void TF_Hint::ParkOnly()
{
    RadioButton1->setChecked(true);
    RadioButton2->setEnabled(false);
}

bool TF_Hint::Parking() const
{
    return RadioButton1->isChecked();
}

void TF_Hint::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
