#pragma once
// "添加会员信息" / "修改会员信息": the member dialog. Adding proposes a number (GetNewMemberID), takes
// an opening stored value (confirmed in TF_M_BasicMoney) and opening points, and may stay open for the
// next member ("保存后继续添加", remembered in "SysSetup.ini" [F_MemberBasic] CheckBox3). Editing shows
// the number disabled and the stored value read-only, and points and spending read-only while the
// member has counter business.
//
// The spending password is never shown: editing starts with both boxes blank, and blank boxes keep
// the stored password; a new one typed twice replaces it; "清除消费密码" removes it.
//
// Every save is announced (DataKind::Members). The dialog ends with OK after a save that closes it.

#include "members/MemberStore.h"

#include <QDialog>

class EnterChain;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QToolButton;

class TF_MemberBasic : public QDialog {
    Q_OBJECT
public:
    explicit TF_MemberBasic(QWidget* parent = nullptr);

    // Modify mode for that member; false when there is none.
    bool EditMember(const QString& id);
    bool IsNew() const { return m_new; }
    // The number of the member saved last (trimmed).
    QString MemberId() const { return m_savedId; }

    QLineEdit* Edit1 = nullptr;      // 会员编号
    QLineEdit* Edit2 = nullptr;      // 会员姓名
    QComboBox* ComboBox1 = nullptr;  // 会员类型: name and rate
    QToolButton* SpeedButton1 = nullptr; // 设置会员类型
    QLineEdit* Edit3 = nullptr;      // 会员积分
    QLineEdit* Edit4 = nullptr;      // 卡内金额
    QLineEdit* Edit5 = nullptr;      // 累计消费
    QLineEdit* Edit6 = nullptr;      // 消费密码
    QLineEdit* Edit7 = nullptr;      // 确认密码
    QCheckBox* CheckBox4 = nullptr;  // 清除消费密码 (editing a member that has one)
    QDateEdit* DateTimePicker1 = nullptr; // 加入日期
    QComboBox* ComboBox2 = nullptr;  // 会员状态: 可用 / 禁用
    QCheckBox* CheckBox1 = nullptr;  // 到期日期
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox3 = nullptr;  // 性别
    QCheckBox* CheckBox2 = nullptr;  // 该会员根据消费金额自动升级
    QComboBox* ComboBox4 = nullptr;  // 公历 / 农历
    QSpinBox* SpinEdit1 = nullptr;   // 月
    QSpinBox* SpinEdit2 = nullptr;   // 日
    QLineEdit* Edit8 = nullptr;      // 联系电话
    QLineEdit* Edit9 = nullptr;      // 证件号码
    QLineEdit* Edit10 = nullptr;     // 联系地址
    QPlainTextEdit* Memo1 = nullptr; // 备注信息
    QCheckBox* CheckBox3 = nullptr;  // 保存后继续添加
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 退出(Esc)

public Q_SLOTS:
    void Button1Click();
    void SpeedButton1Click();

Q_SIGNALS:
    // A member was saved and the dialog stays open for the next one.
    void Saved(const QString& id);
    // A type was added with "设置会员类型".
    void TypeAdded(const QString& name);

private:
    void fillTypes();
    void addTypeItem(const QString& name, Currency rate);
    void fitTypeList();
    void clearForNext();
    // What the dialog shows, but for its typed figures, which readFigures adds (false after
    // refusing one of them).
    MemberInput gather() const;
    bool readFigures(MemberInput& in);
    QWidget* fieldWidget(MemberField field) const;

    bool m_new = true;
    MemberInput m_loaded;
    QString m_savedId;
    QStandardItemModel* m_types = nullptr;
};
