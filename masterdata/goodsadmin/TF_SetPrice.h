#pragma once
// "批量调价": sets prices of the goods listed in the goods list to a percentage of one of their nine
// prices. One row per target price: source (ComboBox1..9, the empty entry leaves the price as it is)
// and percentage (SpinEdit1..9). "确定" adjusts after a question and closes with Accepted; "退出" and
// Esc close with Rejected.
//
// The goods are those its opener lists: the rows (as filtered) of the list window that is its parent,
// or the codes the opener hands over before exec():
//     dialog->setProperty("GoodsCodes", QStringList{...});     // or SetGoods(...)

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QPushButton;
class QSpinBox;

class TF_SetPrice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SetPrice(QWidget* parent = nullptr);

    void SetGoods(const QStringList& codes) { setProperty("GoodsCodes", codes); }
    QStringList Goods() const;

    QList<QComboBox*> Sources;  // ComboBox1..9
    QList<QSpinBox*> Percents;  // SpinEdit1..9
    QPushButton* Button1 = nullptr; // "确定"
    QPushButton* Button2 = nullptr; // "退出"

public Q_SLOTS:
    void Button1Click();
};
