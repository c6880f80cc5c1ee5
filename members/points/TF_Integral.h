#pragma once
// "会员积分增加" (TF_Integral_Add) and "会员积分减少" (TF_Integral_Dec): a manual change of one
// member's points with a remark from the ready-made list (editable in place). "保存(F5)" writes it
// (Points::Increase / Decrease) and ends with OK, also for 0 (nothing written).

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TF_IntegralChange : public QDialog {
    Q_OBJECT
public:
    // The member as the opener shows it; `points` are the points the check of a decrease uses.
    void SetMember(const QString& id, const QString& name, const QString& consume, int points);

    QLabel* Label1 = nullptr;          // the member
    QSpinBox* Edit1 = nullptr;         // 积分增加 / 积分减少
    QLineEdit* Edit2 = nullptr;        // 剩余积分 (read-only)
    QComboBox* ComboBox1 = nullptr;    // 积分备注
    QPushButton* Button3 = nullptr;    // 编辑备注信息
    QFrame* Panel1 = nullptr;          // the remark list in place
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button4 = nullptr;    // 保存 (the list)
    QPushButton* Button5 = nullptr;    // 退出 (the list)
    QPushButton* Button1 = nullptr;    // 保存(F5)
    QPushButton* Button2 = nullptr;    // 退出(Esc)

    void Button1Click();

protected:
    TF_IntegralChange(bool increase, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateRest();
    void loadRemarks();
    bool m_increase;
    QString m_id;
    int m_points = 0;
};

class TF_Integral_Add : public TF_IntegralChange {
    Q_OBJECT
public:
    explicit TF_Integral_Add(QWidget* parent = nullptr) : TF_IntegralChange(true, parent) {}
};

class TF_Integral_Dec : public TF_IntegralChange {
    Q_OBJECT
public:
    explicit TF_Integral_Dec(QWidget* parent = nullptr) : TF_IntegralChange(false, parent) {}
};
