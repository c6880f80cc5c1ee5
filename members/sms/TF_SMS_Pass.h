#pragma once
// "修改密码" of the SMS gateway account: old password, new password and its confirmation (all masked;
// Enter moves on, Enter in the last confirms), "确认修改" and "退出".

#include <QDialog>

class QLineEdit;
class QPushButton;

class TF_SMS_Pass : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Pass(QWidget* parent = nullptr);

    QLineEdit* Edit1; // 原始密码
    QLineEdit* Edit2; // 新密码
    QLineEdit* Edit3; // 确认密码
    QPushButton* Button1; // 确认修改
    QPushButton* Button2; // 退出

    void ConfirmClick();
};
