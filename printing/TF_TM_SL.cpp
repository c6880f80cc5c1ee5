/*
 * Edits the label count of one goods and stores it. SetGoods must run before the dialog is shown,
 * as it supplies both the texts and m_code, the key under which Button1Click saves. The button, F5
 * and Enter all lead to Button1Click, which closes the dialog only once the save has succeeded.
 */
#include "printing/TF_TM_SL.h"

#include "appkit/SaveAction.h"
#include "printing/LabelSettings.h"
#include "printing/SaveExitButtons.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TF_TM_SL::TF_TM_SL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TM_SL"));
    setWindowTitle(QStringLiteral("设置条码打印数量"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The pointer is taken by reference so that the member itself is set; the rows appear in the
    // order of the calls.
    auto label = [this, form](QLabel*& l, const char* name, const QString& caption) {
        l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        form->addRow(caption, l);
    };
    label(Label_Code, "Label_Code", QStringLiteral("商品编码："));
    label(Label_Name, "Label_Name", QStringLiteral("商品名称："));
    label(Label_Unit, "Label_Unit", QStringLiteral("单    位："));
    label(Label_Type, "Label_Type", QStringLiteral("规    格："));
    label(Label_Brand, "Label_Brand", QStringLiteral("型    号："));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Digits only, few enough to stay a whole number.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), Edit1));
    form->addRow(QStringLiteral("打印数量："), Edit1);
    top->addLayout(form);
    const ButtonRow row = Printing::AddSaveExitButtons(this, top, [this] { Button1Click(); });
    Button1 = row.Button(QStringLiteral("Button1"));
    Button2 = row.Button(QStringLiteral("Button2"));
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_TM_SL::Button1Click);
    Edit1->setFocus();
}

void TF_TM_SL::SetGoods(const QString& code, const QString& name, const QString& unit, const QString& type,
                        const QString& brand, int count)
{
    m_code = code;
    Label_Code->setText(code);
    Label_Name->setText(name);
    Label_Unit->setText(unit);
    Label_Type->setText(type);
    Label_Brand->setText(brand);
    Edit1->setText(QString::number(count));
    // With the old count selected, the first digit typed replaces it.
    Edit1->selectAll();
}

int TF_TM_SL::Count() const
{
    // Empty text converts to 0, and leading zeros drop out: "007" is 7.
    return Edit1->text().toInt();
}

void TF_TM_SL::Button1Click()
{
    const int count = Count();
    SaveMessages quiet;
    // Just the done text is emptied; the other messages keep their defaults.
    quiet.done.clear();
    // On failure the dialog stays open with the typed count.
    if (!SaveWithWait(this, [&] { Printing::SetLabelCount(m_code, count); }, quiet)) return;
    accept();
}
