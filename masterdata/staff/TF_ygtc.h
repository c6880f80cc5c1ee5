#pragma once
// "员工提成设置": an employee's commission mode, with the tiers of the tiered modes (a band of
// sales amount earning a percentage, or a fixed amount) and the profit percentage. Tiers are
// entered in a small panel ("添加", "修改" or a double click, "删除"); the dialog saves mode and
// tiers in one transaction and ends with OK.

#include "masterdata/staff/StaffStore.h"

#include <QDialog>

class QAbstractButton;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

class TF_ygtc : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Code READ Code)
    Q_PROPERTY(QString Name READ Name)
public:
    // The employee of that code (shown with name and department) and its stored commission.
    explicit TF_ygtc(const QString& code, QWidget* parent = nullptr);
    // Empty until EditRecord (as the registry makes it, RegisteredEditor.h).
    explicit TF_ygtc(QWidget* parent = nullptr);
    // Shows the employee of that code with its stored commission; false when there is none.
    Q_INVOKABLE bool EditRecord(const QString& code);
    Q_INVOKABLE void HideContinue() {}
    QString Code() const { return m_code; }
    QString Name() const;

    CommissionMode Mode() const;
    void SelectMode(CommissionMode mode);
    // The tiers of a tiered mode as they stand in its list.
    const QList<CommissionTier>& Tiers(CommissionMode mode) const;

    // The tier panel of the page shown: a new tier, or the selected one.
    void AddTier();
    void EditTier();
    void DeleteTier();
    void PanelSave();
    void PanelCancel();
    void SaveClick();

    QLabel* LabelCode = nullptr;
    QLabel* LabelName = nullptr;
    QLabel* LabelSection = nullptr;
    QRadioButton* RadioButton[5] = {}; // by CommissionMode value
    QStackedWidget* PageControl1 = nullptr;
    QTableWidget* TierList2 = nullptr; // percentage tiers
    QTableWidget* TierList4 = nullptr; // fixed-amount tiers
    QLineEdit* Edit3 = nullptr;        // profit percentage
    QFrame* Panel1 = nullptr;          // tier entry
    QLineEdit* TierStart = nullptr;    // "等级上限："
    QLineEdit* TierEnd = nullptr;      // "等级下限："
    QLineEdit* TierValue = nullptr;    // "提成比例：" / "提成金额："
    QLabel* TierValueLabel = nullptr;
    QLabel* TierUnit = nullptr;
    QAbstractButton* Button1 = nullptr; // "保存(F5)"
    QAbstractButton* Button2 = nullptr; // "退出(Esc)"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeTierPage(CommissionMode mode, QTableWidget*& list, const QString& valueCaption);
    QTableWidget* listOf(CommissionMode mode) const;
    void fillList(CommissionMode mode);
    void openPanel(int editing);

    QString m_code;
    QGroupBox* m_boxes[5] = {};
    QList<CommissionTier> m_tiers2, m_tiers4;
    int m_editing = -1; // the tier the panel changes; -1 adds
};
