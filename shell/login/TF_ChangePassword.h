#pragma once
// "修改当前操作员密码": the current operator changes their own password. The opener presets the
// operator field with CurrentUserName, shows the dialog modally and frees it:
//   TF_ChangePassword::Run(this);

#include <QDialog>

class QLineEdit;
class QPushButton;

class TF_ChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChangePassword(QWidget* parent = nullptr);

    // Creates the dialog for CurrentUserName, shows it modally and frees it.
    static void Run(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;  // 当前操作员 (preset, read-only)
    QLineEdit* AdvEdit2;  // 旧密码
    QLineEdit* AdvEdit3;  // 新密码
    QLineEdit* AdvEdit4;  // 确认密码
    QPushButton* Button1; // 保存
    QPushButton* Button2; // 退出(Esc)

    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
