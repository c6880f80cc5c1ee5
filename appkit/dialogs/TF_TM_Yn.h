#pragma once
// The label copy prompt: "您确认要打印该商品的条码吗？如果要打印请输入打印数量", a whole-number count (3 by default;
// an opener may preset another, such as a line's quantity). "确定(F5)", F5 or Enter closes with OK when the count
// is above 0 and otherwise answers "打印数量不能为0！"; "取消(Esc)" and Esc close with Cancel. The opener reads
// Count() and runs the labels through the kit's print dispatch (PrintLabels).

#include <QDialog>

class QLineEdit;
class QPushButton;

class TF_TM_Yn : public QDialog {
    Q_OBJECT
public:
    explicit TF_TM_Yn(QWidget* parent = nullptr);
    int Count() const;
    void SetCount(int count);

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;  // "确定(F5)"
    QPushButton* Button2 = nullptr;  // "取消(Esc)"

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Button1Click();
};
