#pragma once
// "添加会员类型" / "修改会员类型": the member-type editor. Name, discount rate, the spending range that
// upgrades members into the type (lower bound, then upper bound) and the yuan of spending per point.
// Ends with OK after a committed save; Esc and "退出" cancel.

#include "members/MemberTypeStore.h"

#include <QDialog>

class EnterChain;
class QLineEdit;
class QPushButton;

class TF_M_TypeBasic : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_TypeBasic(QWidget* parent = nullptr);

    // Modify mode for the type of that id; false when there is none.
    bool EditType(int id);

    // The type saved (after OK).
    int SavedId() const { return m_savedId; }
    QString SavedName() const;
    QString OldName() const { return m_input.oldName; }
    bool IsNew() const { return m_input.id == 0; }

    QLineEdit* Edit1 = nullptr; // 类型名称
    QLineEdit* Edit2 = nullptr; // 折扣率
    QLineEdit* Edit3 = nullptr; // upgrade range: lower bound
    QLineEdit* Edit4 = nullptr; // upgrade range: upper bound
    QLineEdit* Edit5 = nullptr; // 多少元积一分
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出

public Q_SLOTS:
    void Button1Click();

private:
    MemberTypeInput m_input;
    int m_savedId = 0;
};
