#pragma once
// The expiry query "药品有效期查询": the open lots of the operator's warehouses (one, or all of
// them) whose expiry date falls within the next N days, or has passed (core/stock/ExpiringLots.h),
// and the incoming document of a lot (查看单据, F4 or a double click). N is kept in "SysSetup.ini"
// (section F_KC_Yxq, key AdvEdit1). The list is empty until the first query.

#include "appkit/ListWindow.h"

class QLabel;
class QRadioButton;
class QSpinBox;

class TF_KC_Yxq : public ListWindow {
    Q_OBJECT
public:
    explicit TF_KC_Yxq(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // 还有 N 天到期的药品
    QRadioButton* RadioButton2 = nullptr; // 所有已到期的药品
    QSpinBox* AdvEdit1 = nullptr;         // N
    QLabel* Label2 = nullptr;             // 天到期的药品

    // Whether the lot of a movement kind has an incoming document to show (the opening entry has none).
    static bool HasIncomingDocument(int zt);

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void OpenRow() override;
    void AddContextActions(QMenu* menu) override;
    QStringList WarehouseNames() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseExpiring();
    void chooseExpired();
};
