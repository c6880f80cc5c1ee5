/*
 * Shows the stored receipt settings in a form and writes them back when the operator saves. The
 * constructor builds the widgets and ends with FormShow, which copies the result of
 * ReadSlipSettings into them. Button1Click goes the other way: it gathers the widgets into a
 * SlipSettings and hands that to WriteSlipSettings. The widgets hold the only edited copy, so
 * leaving with Esc discards the changes.
 */
#include "printing/TF_Print_Setup.h"

#include "appkit/ButtonRow.h"
#include "platform/MsgBox.h"
#include "platform/rawprint/RawPrint.h"
#include "printing/TopUpSlip.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Printing;

TF_Print_Setup::TF_Print_Setup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Setup"));
    setWindowTitle(QStringLiteral("小票设置"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(220);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    CheckBox1 = new QCheckBox(QStringLiteral("打印小票时打开钱箱"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The range also limits what FormShow can display: setValue clamps, so a stored 120 would show
    // as 99 and be saved as 99.
    auto spin = [this](const char* name, int max) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        return s;
    };
    SpinEdit1 = spin("SpinEdit1", 99);
    SpinEdit2 = spin("SpinEdit2", 99);

    ButtonRow row = BuildButtonRow(this, {
        {"Button1", u"保存", {}, [this] { Button1Click(); }},
        {"Button2", u"退出", Qt::Key_Escape, [this] { reject(); }},
    });
    Button1 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button2")));
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, Edit3, [this] { Edit3->setFocus(); });
    connect(Edit3, &QLineEdit::returnPressed, Edit4, [this] { Edit4->setFocus(); });
    connect(Edit4, &QLineEdit::returnPressed, this, &TF_Print_Setup::Button1Click);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("选择打印机："), ComboBox1);
    form->addRow(QStringLiteral("小票标题1："), Edit1);
    form->addRow(QStringLiteral("小票标题2："), Edit2);
    form->addRow(QStringLiteral("小票脚注1："), Edit3);
    form->addRow(QStringLiteral("小票脚注2："), Edit4);
    form->addRow(CheckBox1);
    auto numberRow = [this](const QString& before, QSpinBox* box, const QString& after) {
        auto* r = new QHBoxLayout;
        r->addWidget(new QLabel(before, this));
        r->addWidget(box);
        r->addWidget(new QLabel(after, this));
        r->addStretch();
        return r;
    };
    form->addRow(numberRow(QStringLiteral("小票结尾空"), SpinEdit1, QStringLiteral("行")));
    form->addRow(numberRow(QStringLiteral("小票打印"), SpinEdit2, QStringLiteral("份")));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row.layout);
    // Must stay last, because it writes to every input created above.
    FormShow();
}

void TF_Print_Setup::FormShow()
{
    const SlipSettings s = ReadSlipSettings();
    // Clearing first lets FormShow run again without doubling the entries.
    ComboBox1->clear();
    ComboBox1->addItems(rawprint::CupsQueues());
    // A device that bears the name of a queue already in the list is not added twice; findText
    // compares the whole text and is case sensitive.
    for (const QString& device : s.Devices)
        if (ComboBox1->findText(device) < 0) ComboBox1->addItem(device);
    // Adding items to an empty combo box makes the first one current, so the index is set
    // explicitly. With no stored name, or one that is no longer listed, it becomes -1 and
    // Button1Click asks for a choice instead of silently taking the first printer.
    ComboBox1->setCurrentIndex(s.Print_Name.isEmpty() ? -1 : ComboBox1->findText(s.Print_Name));
    Edit1->setText(s.bt1);
    Edit2->setText(s.bt2);
    Edit3->setText(s.jz1);
    Edit4->setText(s.jz2);
    CheckBox1->setChecked(s.qx);
    SpinEdit1->setValue(s.kh);
    SpinEdit2->setValue(s.fs);
}

void TF_Print_Setup::Button1Click()
{
    if (ComboBox1->currentIndex() < 0 || ComboBox1->currentText().isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择打印机！"), QStringLiteral("系统信息"), this);
        ComboBox1->setFocus();
        return;
    }
    SlipSettings s;
    // The name as the list shows it: a queue's or a device file's own name.
    s.Print_Name = ComboBox1->currentText();
    s.bt1 = Edit1->text();
    s.bt2 = Edit2->text();
    s.jz1 = Edit3->text();
    s.jz2 = Edit4->text();
    s.qx = CheckBox1->isChecked();
    s.kh = SpinEdit1->value();
    s.fs = SpinEdit2->value();
    QString error;
    // A failed write leaves the dialog open with the entries intact, so the operator can try
    // again; accept() is reached only after a successful write.
    if (!WriteSlipSettings(s, &error)) {
        MsgBox::Error(error, QStringLiteral("保存失败"), this);
        return;
    }
    MsgBox::Info(QStringLiteral("保存成功！"), QStringLiteral("系统信息"), this);
    accept();
}
