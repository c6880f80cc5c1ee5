#pragma once
// "会员换卡": moves a member to a new card number (MemberStore::ChangeCard). Shows the member, its
// stored value and points; "新卡号：" and "备  注：" are typed; ends with OK after the change.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_M_Change : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_Change(QWidget* parent = nullptr);

    // Shows the member; false when there is none.
    bool LoadMember(const QString& id);
    // The new number (after OK).
    QString NewId() const;

    QLabel* Label1 = nullptr;   // the member
    QLineEdit* Edit1 = nullptr; // 新卡号
    QLineEdit* Edit2 = nullptr; // 备注
    QPushButton* Button1 = nullptr; // 确定
    QPushButton* Button2 = nullptr; // 取消

public Q_SLOTS:
    void Button1Click();

private:
    QString m_oldId;
};
