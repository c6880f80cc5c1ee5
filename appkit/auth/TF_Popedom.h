#pragma once
// The permission-denied box: "您没有权限操作该功能！". Shown by CheckRight; "确定" and Esc
// close it.

#include <QDialog>

class QLabel;
class QPushButton;

class TF_Popedom : public QDialog {
    Q_OBJECT
public:
    explicit TF_Popedom(QWidget* parent = nullptr);

private:
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
};
