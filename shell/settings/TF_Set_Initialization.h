#pragma once
// "系统初始化": empties the open account set in one of four ways (SystemInitialization.h).
// Modal; the opener checks right 19 of U_Setup.

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TF_Set_Initialization : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Initialization(QWidget* parent = nullptr);

    int SelectedOption() const; // 1..4

public Q_SLOTS:
    void RadioClick();
    void Button1Click(); // 确定
    void Button2Click(); // 退出

private:
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
