#pragma once
// "连接数据库": connects the program to the open account set again after the network failed
// ("连接"), with the operator's one-login mark taken again. Esc closes.

#include <QDialog>

class QLabel;
class QPushButton;

class TF_LinkData : public QDialog {
    Q_OBJECT
public:
    explicit TF_LinkData(QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* Button1; // 连接
    QPushButton* Button2; // 退出

    void Button1Click();
};
