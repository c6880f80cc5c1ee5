#pragma once
// The red reversal (红冲) as the business history runs it on its current row: the right (position 2
// of U_Other), the refusals before the confirmation (counter sales, splits and bundles), the
// confirmation TFzhcx_hcdj, the shortage list (refused, or asked about) before any transaction, then
// the headless reversal (core/docs/RedReversal.h) in one transaction. A failure shows its text under
// "保存失败"; a success shows nothing. No box is ever shown while the transaction is open.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace finance {

// The listed row a reversal runs on.
struct RedRow {
    QString id;
    int zt = 0;           // StockChange.Zt of the row
    QString date;         // 开单日期
    QString party;        // 单位名称
    QString description;  // 单据类型 (the row's movement description)
};

enum class RedOutcome {
    Cancelled, // before the confirmation's OK: no right, no row, refused, or cancelled
    NotRun,    // after it: refused for a shortage or answered No
    Reversed,
    Failed,    // the error was shown under "保存失败"
};

// Runs the whole flow; once the operator confirmed, the caller queries its lists again whatever
// the outcome.
RedOutcome RedReverse(const RedRow& row, QWidget* parent);

} // namespace finance

// "红冲单据": the confirmation of a red reversal.
class TFzhcx_hcdj : public QDialog {
    Q_OBJECT
public:
    explicit TFzhcx_hcdj(QWidget* parent = nullptr);
    void SetDocument(const finance::RedRow& row);

    QLabel* Label5 = nullptr; // 单据号码
    QLabel* Label6 = nullptr; // 开单日期
    QLabel* Label7 = nullptr; // 单位名称
    QLabel* Label8 = nullptr; // 单据类型
    QPushButton* Button1 = nullptr; // 确定
    QPushButton* Button2 = nullptr; // 取消
};
