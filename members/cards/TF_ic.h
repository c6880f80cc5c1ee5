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

    // Object names start with "IC": the box lives inside the member window beside its own controls.
    QCheckBox* EnabledBox = nullptr;   // "ICEnabled": 启用IC卡
    QComboBox* KindBox = nullptr;      // "ICKind": 选择IC卡类型：4442卡 / M1卡
    QComboBox* PortBox = nullptr;      // "ICPort": 读卡器端口：COM1 .. USB
    QLineEdit* PasswordEdit = nullptr; // "ICPassword": IC卡密码 (masked)
    QLabel* HintLabel = nullptr;       // "ICHint": the hint of the initial password
    QPushButton* SaveButton = nullptr; // "ICSave": 保存
    QPushButton* ExitButton = nullptr; // "ICExit": 退出

public Q_SLOTS:
    void FormShow();
    void KindChange();
    void SaveClick();
};
