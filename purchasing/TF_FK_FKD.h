#pragma once
// "付款单": the supplier payment sheet, a modal dialog opened by the payables window (TF_FK) with the
// supplier of its current row. The operator types a payment and a discount, ticks the supplier's
// open receipts ("状态"), or all of them ("选择全部欠款单据"), and the amounts spread over the ticked
// receipts in list order (docs::PaymentAllocation, held in the dialog until the save); "保存(F5)"
// asks for confirmation, saves through purchasing::SavePayment, prints the payment when
// "保存后打印付款单" is ticked, and closes with OK. Cancel or Esc changes nothing.
//
// Settings ("SysSetup.ini", section F_FK_FKD): CheckBox1 (print after saving, default true),
// AdvComboBox2 (employee), AdvComboBox3 (settlement account).

#include "core/docs/PaymentAllocation.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

class TF_FK_FKD : public QDialog {
    Q_OBJECT
public:
    explicit TF_FK_FKD(QWidget* parent = nullptr);

    // The supplier of that Provide_ID with its totals and open receipts; payment and discount 0.
    void SelectSupplier(const QString& supplierId);
    QString SupplierId() const { return m_supplierId; }
    // The payment number saved (empty before a save).
    QString SavedId() const { return m_savedId; }

    // Ticks or unticks the current receipt of the list.
    void AllocateToDocument(bool tick);
    const docs::PaymentAllocation& Allocation() const { return m_allocation; }

    void ChooseSupplierClick(); // 查找供货商
    void SaveClick();           // 保存(F5)
    void DesignClick();         // 设计付款单

    QLineEdit* AdvEdit1 = nullptr;  // 供货商名称
    QLineEdit* AdvEdit2 = nullptr;  // 联系电话
    QLineEdit* AdvEdit3 = nullptr;  // 联系人
    QLabel* DueValue = nullptr;     // 应付金额
    QLabel* PaidValue = nullptr;    // 实付金额
    QLabel* DiscountValue = nullptr; // 优惠金额
    QLabel* DeductedValue = nullptr; // 预付款扣除
    QLabel* BalanceLabel = nullptr; // 我方欠款： / 我方预付：
    QLabel* BalanceValue = nullptr;
    QLineEdit* AdvEdit4 = nullptr;  // 付款金额
    QLineEdit* AdvEdit5 = nullptr;  // 优惠金额
    QComboBox* AdvComboBox3 = nullptr; // 付款方式
    QComboBox* AdvComboBox2 = nullptr; // 经办人
    QLineEdit* AdvEdit6 = nullptr;  // 附加内容
    QDateEdit* DateTimePicker1 = nullptr; // 付款日期
    QCheckBox* CheckBox1 = nullptr; // 保存后打印付款单
    QCheckBox* CheckBox2 = nullptr; // 选择全部欠款单据
    QLabel* SelectedLabel = nullptr; // 共选择了N个单据 / 需要还款的金额合计：
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 设计付款单
    QPushButton* Button3 = nullptr; // 取消(Esc)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowList(int currentRow);
    void ShowSelection();
    void AmountTyped(QLineEdit* edit);
    bool GridEdited(int sourceRow, const QString& field, const QVariant& value);

    QString m_supplierId;
    QString m_savedId;
    docs::PaymentAllocation m_allocation;
    QStandardItemModel* m_model = nullptr;
};
