/*
 * Lays out the frame that the number-import dialogs share and keeps Label1 in step with Memo1. A
 * derived dialog adds controls to OptionsRow, fills the list through SetNumbers when ChooseFile
 * runs, and inherits OK and Esc from QDialog. Whoever opens it reads Numbers() after an accepted
 * exec.
 */
#include "members/sms/NumberImportDialog.h"

#include "core/sms/SmsCenter.h"
#include "members/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NumberImportDialog::NumberImportDialog(const char* formName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(formName));
    setWindowTitle(QStringLiteral("导入手机号"));
    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    Button1 = DialogButton(this, "Button1", QStringLiteral("选择文件"));
    fileRow->addWidget(Button1);
    fileRow->addStretch();
    top->addLayout(fileRow);
    OptionsRow = new QHBoxLayout;
    top->addLayout(OptionsRow);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    top->addWidget(Memo1, 1);
    // No textChanged has fired yet, so the count for an empty box is set by hand.
    Label1 = new QLabel(SmsCenter::CountText({}), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("确定"));
    Button3 = DialogButton(this, "Button3", QStringLiteral("退出"));
    auto* row = RightAlignedRow({Button2, Button3});
    row->insertWidget(0, Label1);
    top->addLayout(row);
    resize(360, 420);

    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { Label1->setText(SmsCenter::CountText(Memo1->toPlainText())); });
    // The lambda calls the pure virtual ChooseFile at click time, when the derived dialog is fully
    // constructed.
    connect(Button1, &QPushButton::clicked, this, [this] { ChooseFile(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

QString NumberImportDialog::Numbers() const
{
    return Memo1->toPlainText().trimmed();
}

void NumberImportDialog::SetNumbers(const QString& text)
{
    Memo1->setPlainText(text);
}
