#pragma once
// "添加客户" / "修改客户": the customer editor, opened by the customer window and the customer picker
// (see PartyEditor for the protocol). Beside the common fields: the customer type (">" opens the
// type tree panel), the default discount, the salesman, the default price kind.

#include "masterdata/partners/PartyEditor.h"
#include "masterdata/partners/PartyStore.h"

class QComboBox;
class QFrame;
class QToolButton;
class QTreeWidget;

class TF_Set_CustomerAdd : public PartyEditor {
    Q_OBJECT
public:
    explicit TF_Set_CustomerAdd(QWidget* parent = nullptr);

    Q_INVOKABLE bool EditRecord(const QString& code) override;

    QLineEdit* AdvEdit8 = nullptr;       // type (read only; the panel chooses)
    QLineEdit* AdvEdit9 = nullptr;       // discount
    QComboBox* ComboBox1 = nullptr;      // salesman
    QComboBox* ComboBox2 = nullptr;      // default price kind
    QToolButton* SpeedButton1 = nullptr; // ">"
    QToolButton* SpeedButton2 = nullptr; // adds an employee
    QFrame* Panel1 = nullptr;            // the type panel
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Button3 = nullptr; // "确定"
    QPushButton* Button4 = nullptr; // "取消"

    QString CustomerTypeCode() const { return m_typeCode; }

public Q_SLOTS:
    void SpeedButton1Click(); // shows the type panel
    void Button3Click();      // takes the selected type
    void SpeedButton2Click(); // a new salesman: the employee editor by name (disabled while it is not registered)

protected:
    std::optional<Outcome> Validate() override;
    std::optional<QString> Save() override;
    QString NextCode() override;

private:
    // Hides the type panel; the dialog gives back the room the panel took.
    void HidePanel();

    CustomerInput Gather() const;
    void FillSalesmen();
    QString m_typeCode;
};
