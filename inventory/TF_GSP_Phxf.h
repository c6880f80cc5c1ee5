#pragma once
// The lot repair "批号及有效期修复": lot rows of the ledger found by goods or batch
// (core/stock/LotRepair.h), and one lot's production date, expiry date, batch number and remaining
// quantity corrected in the dialog TF_GSP_Phxf_Add (修复 or a double click).

#include "appkit/ListWindow.h"
#include "core/stock/LotRepair.h"

#include <QDialog>

class DateField;
class QLineEdit;
class QPushButton;

class TF_GSP_Phxf_Add : public QDialog {
    Q_OBJECT
public:
    // Dates "yyyy-mm-dd" or empty (shown blank, and stored empty unless the operator sets one).
    TF_GSP_Phxf_Add(const QString& goodsId, const QString& goodsName, const QString& scDate,
                    const QString& usefulLife, const QString& ph, const Currency& remaining, QWidget* parent = nullptr);

    // The values as they stand (autoId left 0).
    LotRepair::Change Values() const;
    void SaveClick();

    DateField* DateTimePicker1 = nullptr; // 生产日期
    DateField* DateTimePicker2 = nullptr; // 有效期至
    QLineEdit* Edit1 = nullptr;           // 批号
    QLineEdit* Edit2 = nullptr;           // 剩余数量
    QPushButton* Button1 = nullptr;       // 保存(F5)
    QPushButton* Button2 = nullptr;       // 退出(Esc)

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TF_GSP_Phxf : public ListWindow {
    Q_OBJECT
public:
    explicit TF_GSP_Phxf(QWidget* parent = nullptr);

    void SearchClick();
    void RepairClick();

    QLineEdit* AdvEdit1 = nullptr;  // the search text
    QPushButton* Button1 = nullptr; // 查询

protected:
    void PrepareQuery(TMyADOQuery& query) override;
};
