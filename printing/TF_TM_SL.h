#pragma once
// "设置条码打印数量": the label count of one goods. The opener fills the goods texts and the count
// (the goods' TM_SL); "保存(F5)", F5 or Enter in the count stores the count typed (digits only; empty
// is 0) and closes with OK; "退出(Esc)" and Esc close with Cancel.

#include <QDialog>

class QLabel;
class QLineEdit;
class QAbstractButton;

class TF_TM_SL : public QDialog {
    Q_OBJECT
public:
    explicit TF_TM_SL(QWidget* parent = nullptr);

    // The goods shown: code, name, unit, pack size (规格), dosage form, and its count.
    void SetGoods(const QString& code, const QString& name, const QString& unit, const QString& type,
                  const QString& brand, int count);
    int Count() const;

    QLabel* Label_Code = nullptr;  // "商品编码："
    QLabel* Label_Name = nullptr;  // "商品名称："
    QLabel* Label_Unit = nullptr;  // "单    位："
    QLabel* Label_Type = nullptr;  // "规    格："
    QLabel* Label_Brand = nullptr; // "型    号："
    QLineEdit* Edit1 = nullptr;    // "打印数量："
    QAbstractButton* Button1 = nullptr; // "保存(F5)"
    QAbstractButton* Button2 = nullptr; // "退出(Esc)"

private:
    void Button1Click();
    QString m_code;
};
