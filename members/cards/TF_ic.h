#pragma once
// "会员IC卡设置": the member card reader settings (core/cards/CardSettings.h). Shown modally from the
// main window's menu and, without its "退出" button, inside the card page of the member window.
// Saving needs the right "参数设置" and writes the Sys_Setup row and "Sys_Setup.ini" [IC].

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_ic : public QDialog {
    Q_OBJECT
public:
    explicit TF_ic(QWidget* parent = nullptr);

    // Inside another window: no frame, no "退出".
    void Embed();

    QCheckBox* CheckBox1 = nullptr; // 启用IC卡
    QComboBox* ComboBox1 = nullptr; // 选择IC卡类型：4442卡 / M1卡
    QComboBox* ComboBox2 = nullptr; // 读卡器端口：COM1 .. USB
    QLineEdit* Edit1 = nullptr;     // IC卡密码 (masked)
    QLabel* Label5 = nullptr;       // the hint of the initial password
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出

public Q_SLOTS:
    void FormShow();
    void ComboBox1Change();
    void Button1Click();
};
