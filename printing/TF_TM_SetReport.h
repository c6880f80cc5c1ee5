#pragma once
// "条码设置": the label template (a file of "BarCode", chosen in "选择使用的条码类型：") and the code
// printed as barcode (LabelCodeMode 0 the barcode, 1 the goods code, 2 the goods code when the barcode
// is empty). "设计条码报表" opens the designer on the chosen template (right 14 of U_Setup).
// "保存(F5)" and F5 store both for every operator (right 18 of U_Setup): Sys_Setup.Tm_lx,
// "SysSetup.ini" [TM_Report] AdvComboBox1 and LabelCodeMode, then "保存完成！" and close.
// "退出(Esc)" and Esc close without saving.

#include <QDialog>

class QAbstractButton;
class QComboBox;
class QPushButton;
class QRadioButton;

class TF_TM_SetReport : public QDialog {
    Q_OBJECT
public:
    explicit TF_TM_SetReport(QWidget* parent = nullptr);

    int CodeMode() const;

    QComboBox* AdvComboBox1 = nullptr;    // "选择使用的条码类型："
    QRadioButton* RadioButton1 = nullptr; // "打印时只打印条码"
    QRadioButton* RadioButton2 = nullptr; // "打印时只打印商品编号"
    QRadioButton* RadioButton3 = nullptr; // "条码为空是打商品编号"
    QPushButton* Label_Design = nullptr;  // "设计条码报表"
    QAbstractButton* Button1 = nullptr;   // "保存(F5)"
    QAbstractButton* Button2 = nullptr;   // "退出(Esc)"

private:
    void DesignClick();
    void Button1Click();
};
