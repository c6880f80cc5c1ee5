#pragma once
// "储值优惠": adds or changes one bonus rule (name, threshold, bonus). "保存" ends with OK.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TF_hyczyh : public QDialog {
    Q_OBJECT
public:
    explicit TF_hyczyh(QWidget* parent = nullptr);
    // Changing a rule: its id, name and amounts.
    void EditRule(int id, const QString& name, const QString& paid, const QString& bonus);
    int SavedId() const { return m_savedId; }

    QLineEdit* Edit1 = nullptr; // 优惠名称
    QLineEdit* Edit2 = nullptr; // 储值金额
    QLineEdit* Edit3 = nullptr; // 赠送金额
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出

    void Button1Click();

private:
    int m_id = 0;
    int m_savedId = 0;
};
