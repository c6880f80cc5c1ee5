#pragma once
// "小票设置": the receipt printer and the texts of the top-up ticket (printing/TopUpSlip.h). The
// printer list holds the CUPS queues and the device files of the settings; the entry chosen is saved
// as listed. Enter moves through the four texts and saves from the last; Esc closes without saving.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TF_Print_Setup : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Setup(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr; // 选择打印机
    QLineEdit* Edit1 = nullptr;     // 小票标题1 (bt1)
    QLineEdit* Edit2 = nullptr;     // 小票标题2 (bt2)
    QLineEdit* Edit3 = nullptr;     // 小票脚注1 (jz1)
    QLineEdit* Edit4 = nullptr;     // 小票脚注2 (jz2)
    QCheckBox* CheckBox1 = nullptr; // 打印小票时打开钱箱 (qx)
    QSpinBox* SpinEdit1 = nullptr;  // 小票结尾空 .. 行 (kh)
    QSpinBox* SpinEdit2 = nullptr;  // 小票打印 .. 份 (fs)
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出

public Q_SLOTS:
    void FormShow();
    void Button1Click();
};
