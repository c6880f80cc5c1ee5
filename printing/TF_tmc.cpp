/*
 * Builds the dialog for the layout of scale barcodes and saves the mode and prefix it holds. A
 * stacked widget carries two pages, the settings and an enlarged sample picture, and the picture
 * buttons merely switch between them. The constructor creates the widgets, connects them and then
 * reads the stored values; ApplyMode keeps the explanatory labels in step with the mode.
 * Button1Click validates the prefix, checks the right, saves and closes, in that order.
 */
#include "printing/TF_tmc.h"

#include "appkit/ButtonRow.h"
#include "appkit/SaveAction.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/report/ReportEngine.h"
#include "printing/BarcodePicture.h"
#include "printing/LabelSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The label texts that depend on the mode. They are UTF-8 literals, so ApplyMode decodes them with
// QString::fromUtf8.
struct ModeTexts {
    const char* explain;
    const char* code;
    const char* lengthCaption;
    const char* lengthText;
};
// Indexed by the mode: 0 is weight, 1 is amount, the same order as the items of ComboBox1. Both
// modes use five digits and differ in where the decimal point falls: 01500 reads as 1.500 by
// weight and as 15.00 by amount.
const ModeTexts kModes[] = {
    {"重量码是指“商品重量码”部分显示的是商品的重量(如上图显示)。", "商品重量码 ", "商品重量码位数：",
     "商品重量码位数固定5位，其中整数2位，小数3位。"},
    {"金额码是指“商品重量码”部分显示的是商品的金额(如上图显示)。", "商品金额码 ", "商品金额码位数：",
     "商品金额码位数固定5位，其中整数3位，小数2位。"},
};

// A sample scale barcode: prefix 20, goods 12345, weight 01.500, check digit 5.
QPixmap scalePicture(int width, int height)
{
    // The last digit must fit the EAN-13 rule. The digits at odd places add up to 12 and those at
    // even places to 11, so 12 + 3 x 11 = 45, and 5 brings it to 50. Changing another digit means
    // working out the check digit again.
    return Printing::BarcodePicture(QStringLiteral("2012345015005"), width, height);
}

} // namespace

TF_tmc::TF_tmc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_tmc"));
    setWindowTitle(QStringLiteral("条码秤设置"));
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1);

    // Main page.
    auto* main = new QWidget(PageControl1);
    main->setObjectName(QStringLiteral("TabSheet1"));
    auto* v = new QVBoxLayout(main);
    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox(main);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("重量码"), QStringLiteral("金额码")});
    form->addRow(QStringLiteral("条码模式："), ComboBox1);
    Edit1 = new QLineEdit(main);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(2);
    // The pattern also accepts an empty field or one digit, so that the operator can type and
    // delete freely. Exactly two digits are demanded later, in Button1Click.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), Edit1));
    form->addRow(QStringLiteral("电子秤标识码："), Edit1);
    v->addLayout(form);

    Button3 = new QPushButton(main);
    Button3->setObjectName(QStringLiteral("Button3"));
    // The sample is the button's icon, which makes the picture itself clickable; the icon size
    // must match the pixmap's size for it to show unscaled.
    Button3->setIcon(QIcon(scalePicture(380, 90)));
    Button3->setIconSize(QSize(380, 90));
    Button3->setFlat(true);
    // Keeps Enter in an edit field from pressing the picture and switching the page.
    Button3->setAutoDefault(false);
    Button3->setToolTip(QStringLiteral("查看大图"));
    v->addWidget(Button3);
    auto* parts = new QHBoxLayout;
    // Adds one framed caption to the row under the picture. The equal stretch of 1 shares the
    // width evenly, whatever the number of digits a part stands for. A name is given where the
    // label has to be found again.
    auto part = [main, parts](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, main);
        if (name) l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        parts->addWidget(l, 1);
        return l;
    };
    part(QStringLiteral("电子秤标识码 "));
    part(QStringLiteral("商品条码  "));
    // Starts empty; ApplyMode at the end of the constructor gives it its text.
    Label_Code = part(QString(), "Label_Code");
    part(QStringLiteral("校验码 "));
    v->addLayout(parts);

    Label_Explain = new QLabel(main);
    Label_Explain->setObjectName(QStringLiteral("Label_Explain"));
    Label_Explain->setWordWrap(true);
    v->addWidget(Label_Explain);
    for (const char* text : {"电子秤标识码是指电子秤打出的条码的前两位标识。", "商品条码是在商品基本信息中设置的条码，位数固定5位。"}) {
        auto* l = new QLabel(QString::fromUtf8(text), main);
        l->setWordWrap(true);
        v->addWidget(l);
    }
    auto* lengths = new QGridLayout;
    Edit2 = new QLineEdit(QStringLiteral("5"), main);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Shown for information: the length is fixed at 5 and is not part of what Button1Click saves.
    // Edit3 is handled the same way.
    Edit2->setReadOnly(true);
    lengths->addWidget(new QLabel(QStringLiteral("商品条码位数："), main), 0, 0);
    lengths->addWidget(Edit2, 0, 1);
    Label_CodeLen = new QLabel(main);
    Label_CodeLen->setObjectName(QStringLiteral("Label_CodeLen"));
    Edit3 = new QLineEdit(QStringLiteral("5"), main);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setReadOnly(true);
    lengths->addWidget(Label_CodeLen, 1, 0);
    lengths->addWidget(Edit3, 1, 1);
    Label_LenText = new QLabel(main);
    Label_LenText->setObjectName(QStringLiteral("Label_LenText"));
    lengths->addWidget(Label_LenText, 1, 2);
    v->addLayout(lengths);
    v->addWidget(new QLabel(QStringLiteral("只要以上参数设置正确，本系统可以支持所有品牌的电子条码秤。"), main));
    const ButtonRow row = BuildButtonRow(main, {
        {"Button1", u"保存", {}, [this] { Button1Click(); }},
        {"Button2", u"退出", Qt::Key_Escape, [this] { reject(); }},
    });
    Button1 = row.Button(QStringLiteral("Button1"));
    Button2 = row.Button(QStringLiteral("Button2"));
    v->addLayout(row.layout);
    PageControl1->addWidget(main);

    // The larger picture.
    auto* big = new QWidget(PageControl1);
    big->setObjectName(QStringLiteral("TabSheet2"));
    auto* bv = new QVBoxLayout(big);
    auto* picture = new QLabel(big);
    picture->setPixmap(scalePicture(560, 160));
    picture->setAlignment(Qt::AlignCenter);
    bv->addWidget(picture, 1);
    Button4 = new QPushButton(QStringLiteral("返回"), big);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setAutoDefault(false);
    bv->addWidget(Button4, 0, Qt::AlignRight);
    PageControl1->addWidget(big);

    // Connected before the stored values are loaded, so a change of index during loading already
    // runs ApplyMode.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_tmc::ApplyMode);
    connect(Button3, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(1); });
    connect(Button4, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(0); });

    // If reading fails, code keeps the defaults of ScaleCode. The operator sees the error and the
    // dialog still opens with those defaults.
    Printing::ScaleCode code;
    try {
        code = Printing::ReadScaleCode();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // A stored mode other than 1 is shown as weight, the same fallback ApplyMode uses.
    ComboBox1->setCurrentIndex(code.mode == 1 ? 1 : 0);
    Edit1->setText(code.prefix);
    // The explicit call is needed for weight mode. The box has stood at index 0 since its items
    // were added, so setting 0 again emits no signal and the labels would stay empty.
    ApplyMode(ComboBox1->currentIndex());
    PageControl1->setCurrentIndex(0);
}

// Swaps the four mode-dependent texts and touches neither the prefix nor the stored row. A value
// other than 1, including the -1 of an empty selection, falls back to the weight texts, so the
// index stays inside kModes.
void TF_tmc::ApplyMode(int mode)
{
    const ModeTexts& t = kModes[mode == 1 ? 1 : 0];
    Label_Explain->setText(QString::fromUtf8(t.explain));
    Label_Code->setText(QString::fromUtf8(t.code));
    Label_CodeLen->setText(QString::fromUtf8(t.lengthCaption));
    Label_LenText->setText(QString::fromUtf8(t.lengthText));
}

void TF_tmc::Button1Click()
{
    const QString prefix = Edit1->text();
    static const QRegularExpression twoDigits(QStringLiteral("^\\d{2}$"));
    // Catches what the validator lets through, an empty field or a single digit: "2" is refused
    // here, "20" passes. This comes before the check of the right, so a malformed prefix is
    // reported first.
    if (!twoDigits.match(prefix).hasMatch()) {
        MsgBox::Info(QStringLiteral("电子秤标识码只有是两位的数字！"), QStringLiteral("系统信息"), this);
        Edit1->setFocus();
        return;
    }
    // The layout holds for every operator.
    if (!CheckRight(Right::Setup_Parameters, this)) return;
    // Captured before saving starts, so the save works on fixed values and not on the widgets.
    const Printing::ScaleCode code{ComboBox1->currentIndex() == 1 ? 1 : 0, prefix};
    // When the save fails the dialog stays open and keeps the input for another try.
    if (!SaveWithWait(this, [&] { Printing::SaveScaleCode(code); })) return;
    accept();
}
