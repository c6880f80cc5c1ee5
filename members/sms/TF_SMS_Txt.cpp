/*
 * Turns a text file into a number list, split at a separator the user picks. LoadFile keeps the
 * whole text in m_loaded, and Rebuild splits it by what Separator() returns at that moment. A new
 * choice therefore needs no second reading of the file.
 */
#include "members/sms/TF_SMS_Txt.h"

#include "core/sms/SmsCenter.h"
#include "platform/MsgBox.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>

TF_SMS_Txt::TF_SMS_Txt(QWidget* parent) : NumberImportDialog("F_SMS_Txt", parent)
{
    auto radio = [this](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(QLatin1String(name));
        OptionsRow->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("回车"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("逗号(,)"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("分号(;)"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("空格( )"));
    RadioButton5 = radio("RadioButton5", QStringLiteral("其它"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(40);
    OptionsRow->addWidget(Edit1);
    OptionsRow->addStretch();
    RadioButton1->setChecked(true);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5}) group->addButton(r);
    // The fifth button is left out: picking it keeps the current list until its separator has been
    // typed and the box reports the end of editing.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        connect(r, &QRadioButton::clicked, this, &TF_SMS_Txt::Rebuild);
    // editingFinished comes on Enter and on loss of focus, also while another separator is chosen;
    // the check spares a rebuild then.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        if (RadioButton5->isChecked()) Rebuild();
    });
}

QString TF_SMS_Txt::Separator() const
{
    if (RadioButton2->isChecked()) return QStringLiteral(",");
    if (RadioButton3->isChecked()) return QStringLiteral(";");
    if (RadioButton4->isChecked()) return QStringLiteral(" ");
    // With nothing typed this returns the same empty string as the first choice.
    if (RadioButton5->isChecked()) return Edit1->text();
    return {};
}

void TF_SMS_Txt::Rebuild()
{
    // Splits the loaded text, not the list shown, so choices do not add up. For "a,b;c" the comma
    // gives "a" and "b;c"; changing to the semicolon then gives "a,b" and "c".
    SetNumbers(SmsCenter::SplitNumbers(m_loaded, Separator()));
}

bool TF_SMS_Txt::LoadFile(const QString& fileName)
{
    QString text, error;
    if (!SmsCenter::ReadNumberFile(fileName, text, &error)) {
        MsgBox::Info(error, QStringLiteral("系统信息"), this);
        return false;
    }
    // Reached only after a successful read; a failed one keeps the earlier text and list.
    m_loaded = text;
    Rebuild();
    return true;
}

void TF_SMS_Txt::ChooseFile()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), {}, QStringLiteral("*.txt"));
    if (!fileName.isEmpty()) LoadFile(fileName);
}
