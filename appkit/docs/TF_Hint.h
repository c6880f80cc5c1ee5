#pragma once
// "保存单据提示": asks a document window's operator whether to park the sheet ("临时保存": a pending
// sheet that touches neither stock nor money and can be opened again) or to post it ("直接保存").
// The choice is remembered in "SysSetup.ini" [F_Hint] RadioButton1 each time the operator clicks one.
//
//     TF_Hint hint(this);
//     hint.SetAmount(0, "本单应付金额：", due); ...          // the opener's captions and amounts
//     if (!mayPost) hint.ParkOnly();
//     if (hint.exec() != QDialog::Accepted) return;          // nothing is saved
//     const bool park = hint.Parking();

#include "core/db/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TF_Hint : public QDialog {
    Q_OBJECT
public:
    explicit TF_Hint(QWidget* parent = nullptr);

    QLabel* Labels[5] = {};
    QLineEdit* AdvEdit[5] = {}; // AdvEdit1 .. AdvEdit5
    QRadioButton* RadioButton1 = nullptr; // 临时保存
    QRadioButton* RadioButton2 = nullptr; // 直接保存
    QPushButton* Button1 = nullptr;       // 确定(F5)
    QPushButton* Button2 = nullptr;       // 取消(Esc)

    // Amount i (0..4): its caption (empty: keep) and value, two decimals.
    void SetAmount(int i, const QString& caption, Currency value);
    // The operator may not post: "临时保存" chosen, "直接保存" disabled.
    void ParkOnly();
    bool Parking() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
