/*
 * Asks for one discount rate for a whole document. Ask runs the dialog and returns the rate or
 * nullopt; the button, F5 and Enter lead to Confirm, which accepts when Refusal has no message for
 * the text. Refusal is static, so other rate entries can use the same check without a dialog.
 */
#include "appkit/dialogs/TF_bdzk.h"

#include "core/docs/DocumentSheet.h"
#include "platform/MsgBox.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_bdzk::TF_bdzk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_bdzk"));
    setWindowTitle(QStringLiteral("设置本单折扣"));
    auto* top = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("本单中所有的商品都按该折扣销售。"), this);
    note->setObjectName(QStringLiteral("Label2"));
    top->addWidget(note);
    auto* rateRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("本单折扣："), this);
    caption->setObjectName(QStringLiteral("Label1"));
    rateEdit = new QLineEdit(QStringLiteral("1.000"), this);
    rateEdit->setObjectName(QStringLiteral("AdvEdit1"));
    // The range is wider than the rates allowed, so that a value such as 1.5 can be typed and
    // Refusal can answer it with a message. The C locale keeps the dot as decimal separator on any
    // system.
    auto* validator = new QDoubleValidator(-9999, 9999, 3, rateEdit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    rateEdit->setValidator(validator);
    caption->setBuddy(rateEdit);
    rateRow->addWidget(caption);
    rateRow->addWidget(rateEdit);
    top->addLayout(rateRow);

    auto* buttons = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("保存(F5)"), this);
    saveButton->setObjectName(QStringLiteral("Button1"));
    closeButton = new QPushButton(QStringLiteral("退出(Esc)"), this);
    closeButton->setObjectName(QStringLiteral("Button2"));
    saveButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    top->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, &TF_bdzk::Confirm);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(rateEdit, &QLineEdit::returnPressed, this, &TF_bdzk::Confirm);
    rateEdit->selectAll();
    rateEdit->setFocus();
}

Currency TF_bdzk::Rate() const
{
    // Converts the same trimmed text that Refusal has parsed, so after Accepted it is known to be
    // a number.
    return Currency::FromString(rateEdit->text().trimmed());
}

QString TF_bdzk::Refusal(const QString& text)
{
    // Text that is no number, an empty field for example, stops here; the limits of the rate are
    // checked in docs::WholeSheetRateRefusal.
    const std::optional<Currency> rate = Currency::Parse(text.trimmed());
    if (!rate) return QStringLiteral("请输入正确的折扣率！");
    return docs::WholeSheetRateRefusal(*rate);
}

void TF_bdzk::Confirm()
{
    const QString refusal = Refusal(rateEdit->text());
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        rateEdit->setFocus();
        return;
    }
    accept();
}

void TF_bdzk::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<Currency> TF_bdzk::Ask(QWidget* parent)
{
    TF_bdzk dialog(parent);
    // Closing by any way other than Confirm gives nullopt, which the caller can tell from a rate
    // of 0.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Rate();
}
