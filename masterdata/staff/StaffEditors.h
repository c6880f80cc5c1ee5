#pragma once
// The add/modify dialogs of employees, branches, warehouses and settlement accounts. Lists,
// pickers and document windows open them by class name (appkit/staff/RegisteredEditor.h gives
// the protocol): EditRecord(key) for a change, HideContinue(), and the properties Code and Name
// of the record saved. A dialog ends with OK only after a committed save; with
// "保存后继续添加" shown and checked it stays open for the next record and emits Saved().

#include "appkit/ButtonRow.h"
#include "appkit/TypedField.h"
#include "masterdata/partners/PartyStore.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class TMyADOQuery;

class StaffEditor : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Code READ Code)
    Q_PROPERTY(QString Name READ Name)
public:
    // The record's key and name as saved (trimmed).
    virtual QString Code() const = 0;
    virtual QString Name() const = 0;
    Q_INVOKABLE virtual bool EditRecord(const QString& key) = 0;
    // Hides and clears "保存后继续添加", so that a save closes the dialog.
    Q_INVOKABLE void HideContinue();

    QAbstractButton* Button1 = nullptr;  // save
    QAbstractButton* Button2 = nullptr;  // quit
    QCheckBox* CheckBox3 = nullptr;      // "保存后继续添加" (editors that have it)

    // The save: check, store in one transaction, then close or get ready for the next record.
    void SaveClick();

Q_SIGNALS:
    // Saved with "保存后继续添加": the dialog stays open for the next record.
    void Saved(const QString& code);

protected:
    struct Problem {
        QString message;
        QWidget* focus = nullptr;
    };
    // formName: the dialog's objectName, also its section of "SysSetup.ini" for CheckBox3.
    StaffEditor(const QString& formName, const QString& caption, QWidget* parent);

    QLineEdit* AddEdit(const char* name, const QString& label);
    QFormLayout* Form() const { return m_form; }
    // Lays the dialog out: the form, the extra row (check boxes), "保存后继续添加" when wanted, the
    // buttons (save, quit).
    void Finish(QWidget* extra, bool withContinue, const ButtonDef& save, const ButtonDef& quit);
    // Enter in w runs action; Enter in a field of the order moves to the next enabled one.
    void OnEnter(QWidget* w, std::function<void()> action);
    void SetEnterOrder(const QList<QWidget*>& order);
    void FocusEdit(QWidget* w);

    // Before the transaction: bad input (nothing is written).
    virtual std::optional<Problem> Validate() { return std::nullopt; }
    // The store's save: a refusal comes back as its message; a database error throws.
    virtual std::optional<QString> Store() = 0;
    // Where a refusal of Store puts the focus.
    virtual QWidget* RefusalFocus(const QString& refusal) = 0;
    // After a committed save (announcements).
    virtual void AfterSave() {}
    // Continue-adding: the fields for the next record.
    virtual void PrepareNext() {}

    bool ContinueAdding() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_formName;
    QFormLayout* m_form = nullptr;
    bool m_continueHidden = false;
    QList<QWidget*> m_enterOrder;
    QHash<QWidget*, std::function<void()>> m_enter;
};

// A record with a typed code and a name (employees, branches): the code edit is disabled in
// modify mode, where "保存后继续添加" is hidden and the old name kept for the rename.
class CodedEditor : public StaffEditor {
    Q_OBJECT
public:
    QString Code() const override;
    QString Name() const override;

    QLineEdit* AdvEdit1 = nullptr;  // code
    QLineEdit* AdvEdit2 = nullptr;  // name
    QCheckBox* CheckBox1 = nullptr; // disabled / no longer in use

protected:
    CodedEditor(const QString& formName, const QString& caption, const QString& codeLabel, const QString& nameLabel,
                const QString& stopCaption, QWidget* parent);
    // Lays out the rest: the stop check box, "保存后继续添加", "保存(F5)", "退出(Esc)"; Enter walks
    // the edits in order and saves in the last one.
    void FinishCoded(const QList<QWidget*>& enterOrder);
    // Modify mode for the loaded record.
    void BeginEdit(const QString& code, const QString& name, bool stopped, const QString& caption);
    // The store's check of code and name, with the field to focus.
    std::optional<Problem> ProblemOf(const std::optional<PartyProblem>& problem);
    QWidget* RefusalFocus(const QString&) override;

    bool m_isNew = true;
    QString m_oldName;
};

// "添加员工" / "修改员工".
class TF_Set_PersonnelAdd : public CodedEditor {
    Q_OBJECT
public:
    explicit TF_Set_PersonnelAdd(QWidget* parent = nullptr);
    Q_INVOKABLE bool EditRecord(const QString& code) override;

    QLineEdit* AdvEdit3 = nullptr; // department
    QLineEdit* AdvEdit4 = nullptr; // remark

protected:
    std::optional<Problem> Validate() override;
    std::optional<QString> Store() override;
    void AfterSave() override;
    void PrepareNext() override;
};

// "添加分店" / "修改分店".
class TF_ChainAdd : public CodedEditor {
    Q_OBJECT
public:
    explicit TF_ChainAdd(QWidget* parent = nullptr);
    Q_INVOKABLE bool EditRecord(const QString& code) override;

    QLineEdit* AdvEdit3 = nullptr; // telephone
    QLineEdit* AdvEdit4 = nullptr; // address
    QLineEdit* AdvEdit5 = nullptr; // remark

protected:
    std::optional<Problem> Validate() override;
    std::optional<QString> Store() override;
    QWidget* RefusalFocus(const QString& refusal) override;
    void AfterSave() override;
    void PrepareNext() override;
};

// A record known by its name alone (warehouses, settlement accounts): EditMode 1 adds, 2 (after
// EditRecord) renames; "保存" and "退出" (Esc).
class NamedEditor : public StaffEditor {
    Q_OBJECT
    Q_PROPERTY(int EditMode READ EditMode)
public:
    QString Code() const override { return Name(); }
    QString Name() const override;
    int EditMode() const { return m_oldName.isNull() ? 1 : 2; }

    QLineEdit* AdvEdit1 = nullptr; // name

protected:
    NamedEditor(const QString& formName, const QString& caption, const QString& nameLabel, QWidget* parent);
    void FinishNamed();
    // Modify mode when the statement (parameter :key) finds the record; its row is returned.
    std::unique_ptr<TMyADOQuery> BeginEdit(const QString& sql, const QString& name);
    QWidget* RefusalFocus(const QString&) override;

    QString m_oldName; // null in add mode
};

// "仓库设置": a warehouse's name.
class TF_Set_Ware_Add : public NamedEditor {
    Q_OBJECT
public:
    explicit TF_Set_Ware_Add(QWidget* parent = nullptr);
    Q_INVOKABLE bool EditRecord(const QString& name) override;

protected:
    std::optional<QString> Store() override;
    void AfterSave() override;
};

// "付款方式": a settlement account's name and opening amount.
class TF_Set_SettlementAdd : public NamedEditor {
    Q_OBJECT
public:
    explicit TF_Set_SettlementAdd(QWidget* parent = nullptr);
    // Modify mode; the opening amount stays fixed while the account is in use.
    Q_INVOKABLE bool EditRecord(const QString& name) override;

    QLineEdit* AdvEdit2 = nullptr; // opening amount

protected:
    std::optional<Problem> Validate() override;
    std::optional<QString> Store() override;
    void AfterSave() override;

private:
    // The opening amount: not below 0, at most two decimals.
    static TypedField::Rule OpeningAmount();
};

// A money edit: digits, a sign in front, at most two decimals.
void MakeMoneyEdit(QLineEdit* edit);
