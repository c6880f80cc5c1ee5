#pragma once
// "条码秤设置": how the shop's label scales build their barcodes, kept in the one row of tmc: whether
// the variable part is a weight ("重量码", tm_ms 0) or an amount ("金额码", 1), and the two-digit prefix
// of a scale barcode (tm_bs). Choosing the mode changes its explanation at once. "保存" refuses a prefix
// that is not two digits ("电子秤标识码只有是两位的数字！"), needs right 18 of U_Setup (the row holds for
// every operator), stores both and closes; "退出" and Esc close without saving.

#include <QDialog>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class TF_tmc : public QDialog {
    Q_OBJECT
public:
    explicit TF_tmc(QWidget* parent = nullptr);

    QStackedWidget* PageControl1 = nullptr; // main page, larger picture
    QComboBox* ComboBox1 = nullptr;         // "条码模式："
    QLineEdit* Edit1 = nullptr;             // "电子秤标识码："
    QLineEdit* Edit2 = nullptr;             // "商品条码位数：" (5)
    QLineEdit* Edit3 = nullptr;             // code length (5)
    QLabel* Label_Explain = nullptr;        // what the mode means
    QLabel* Label_Code = nullptr;           // the code caption under the picture
    QLabel* Label_CodeLen = nullptr;        // the length field's caption
    QLabel* Label_LenText = nullptr;        // the length text
    QAbstractButton* Button1 = nullptr;     // "保存"
    QAbstractButton* Button2 = nullptr;     // "退出" (Esc)
    QPushButton* Button3 = nullptr;         // the picture: the larger one
    QPushButton* Button4 = nullptr;         // "返回"

    void ApplyMode(int mode);

private:
    void Button1Click();
};
