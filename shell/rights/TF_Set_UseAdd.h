#pragma once
// "添加操作员" / "修改操作员": name, password, access, warehouses and branch of an operator.
// A stored password is never shown: when editing, both password fields start blank and
// leaving them blank keeps the password.

#include "shell/rights/OperatorStore.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TF_Set_UseAdd : public QDialog {
    Q_OBJECT
public:
    // Creates the dialog for adding: lists the warehouses and, in the head office, the branches.
    explicit TF_Set_UseAdd(QWidget* parent = nullptr);

    // Switches to editing the operator with that code. False when there is no such operator.
    bool LoadOperator(const QString& id);

    QString OperatorId() const { return m_id; } // empty when adding
    QString OldName() const { return m_oldName; }
    QString SavedId() const { return m_savedId; } // code of the operator after a save

public Q_SLOTS:
    void Button1Click(); // "保存(F5)"
    void Button2Click(); // "退出(Esc)"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OperatorInput Gather() const;

    QLineEdit* AdvEdit1 = nullptr;  // name
    QLineEdit* AdvEdit2 = nullptr;  // password
    QLineEdit* AdvEdit3 = nullptr;  // confirmation
    QCheckBox* CheckBox1 = nullptr; // back office
    QCheckBox* CheckBox2 = nullptr; // front office
    QListWidget* CheckListBox1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // branch
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    QVector<OperatorBranch> m_branches;
    QString m_id;
    QString m_oldName;
    QString m_savedId;
};
