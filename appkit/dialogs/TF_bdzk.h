#pragma once
// "设置本单折扣": one discount rate for every line of a document (the sale, the sales return). The
// rate is a decimal number between 0 and 1 with three decimals ("1.000" when opened); 1 removes every
// line discount, 0.9 gives 10 % off. "保存(F5)", F5 and Enter in the rate confirm; a rate outside 0..1
// is refused with a message and the dialog stays open. "退出(Esc)" and Esc close without a rate.

#include "core/db/Currency.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

class TF_bdzk : public QDialog {
    Q_OBJECT
public:
    explicit TF_bdzk(QWidget* parent = nullptr);

    // The rate typed (valid after the dialog closed with Accepted).
    Currency Rate() const;

    // The message that refuses a typed rate ("折扣率不能大于1！", ...); empty when it is a rate from
    // 0 to 1. Every place where the operator types a whole-sheet rate checks it with this.
    static QString Refusal(const QString& text);

    // Shows the dialog; the rate on "保存(F5)", nullopt when it was closed without one.
    static std::optional<Currency> Ask(QWidget* parent = nullptr);

    QLineEdit* rateEdit;       // AdvEdit1 "本单折扣："
    QPushButton* saveButton;   // Button1 "保存(F5)"
    QPushButton* closeButton;  // Button2 "退出(Esc)"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Confirm();
};
