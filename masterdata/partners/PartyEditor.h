#pragma once
// What the customer and supplier editors share: the code, name, contact and opening-balance
// edits, the check boxes "禁用…", "默认…" and "保存后继续添加", the buttons "保存(F5)" and "退出(Esc)",
// Enter moving on, and the protocol by which the lists and the pickers open them by class name:
//
//     if (auto saved = RunRegisteredEditor("TF_Set_CustomerAdd", this, code)) ... saved->code ...
//
// (appkit/staff/RegisteredEditor.h: EditRecord(code) for modify mode, HideContinue(), the
// properties Code and Name.)
//
// The dialog ends with OK only after a committed save. In add mode with "保存后继续添加" checked a
// save keeps it open for the next party and emits Saved(). Every save is announced as a data
// change (customers / suppliers), so that the lists shown follow it.

#include "appkit/TypedField.h"
#include "core/db/Currency.h"
#include "core/dm/DataChange.h"
#include "masterdata/partners/PartyStore.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

class PartyEditor : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Code READ Code)
    Q_PROPERTY(QString Name READ Name)
public:
    QString Code() const;
    QString Name() const;

    // Loads the party for a change: fields, code disabled, "保存后继续添加" hidden, the modify
    // caption, the opening balance editable only while no posting has moved the balance. False
    // when there is no such party.
    Q_INVOKABLE virtual bool EditRecord(const QString& code) = 0;
    // Hides and clears "保存后继续添加", so that a save closes the dialog.
    Q_INVOKABLE void HideContinue();

    QLineEdit* AdvEdit1 = nullptr;  // code
    QLineEdit* AdvEdit2 = nullptr;  // name
    QLineEdit* AdvEdit3 = nullptr;  // contact
    QLineEdit* AdvEdit4 = nullptr;  // telephone
    QLineEdit* AdvEdit5 = nullptr;  // address
    QLineEdit* AdvEdit6 = nullptr;  // opening balance
    QLineEdit* AdvEdit7 = nullptr;  // remark
    QCheckBox* CheckBox1 = nullptr; // disabled
    QCheckBox* CheckBox2 = nullptr; // default
    QCheckBox* CheckBox3 = nullptr; // continue adding
    QPushButton* Button1 = nullptr; // "保存(F5)"
    QPushButton* Button2 = nullptr; // "退出(Esc)"

public Q_SLOTS:
    void Button1Click();

Q_SIGNALS:
    // A party was saved and the dialog stays open for the next one.
    void Saved(const QString& code);

protected:
    struct Captions {
        const char* formName; // "F_Set_CustomerAdd"
        const char16_t* code; // "客户编号："
        const char16_t* name;
        const char16_t* opening; // "期初建账："
        const char16_t* stop;    // "禁用该客户"
        const char16_t* isDefault;
        DataKind kind; // announced after each save
    };
    PartyEditor(const Captions& captions, QWidget* parent);

    // The form: derived editors add their rows between the remark and the check boxes.
    QFormLayout* Form() const { return m_form; }
    void FinishLayout(QWidget* extraBelowChecks = nullptr);
    // Enter in the widget runs the action (default: the next enabled field of EnterOrder).
    void OnEnter(QWidget* w, std::function<void()> action);
    void SetEnterOrder(const QList<QWidget*>& order);
    void FocusNextAfter(QWidget* w);

    // Save of the derived editor: the check before the transaction, then the save. Refusals are
    // shown by the caller. The problem's focus widget gets the focus.
    struct Outcome {
        QString message;
        QWidget* focus = nullptr;
    };
    virtual std::optional<Outcome> Validate() = 0;
    virtual std::optional<QString> Save() = 0;
    virtual QString NextCode() = 0;
    // After a save in continue-adding mode, the derived editor clears its own fields too.
    virtual void ClearForNext() {}

    bool IsNew() const;
    Currency Opening() const;
    // The opening balance's reading: either sign (owed, or paid ahead), typed (not empty).
    static TypedField::Rule OpeningRule();
    bool OpeningEditable() const;
    void SetOpening(Currency value, bool editable);
    void SetEditMode(const QString& caption, const QString& name);
    // The fields both editors have.
    void FillInput(PartyInput& in) const;
    struct Loaded {
        QString code, name, linkman, tel, address, remark;
        bool stopped = false, isDefault = false;
        Currency opening, balance;
    };
    // Shows a stored party for a change (the opening balance editable while it equals the balance).
    void LoadForEdit(const Loaded& party, const QString& caption);
    QString OldName() const { return m_oldName; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFormLayout* m_form = nullptr;
    QString m_oldName;
    QString m_formName;
    DataKind m_kind;
    QList<QWidget*> m_enterOrder;
    QHash<QWidget*, std::function<void()>> m_enter;
};
