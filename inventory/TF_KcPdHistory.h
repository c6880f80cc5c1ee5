#pragma once
// The history tab "历史盘点单" of the stocktaking window: the posted count rows (StockPD, PDZT ≠ 0)
// of a period, narrowed to a warehouse and an operator, with their difference and amounts. A list
// window (appkit/ListWindow.h) that lives inside the tab; its keys come through the stocktaking
// window (F2 导出, F3 打印, Esc closes the stocktaking window).

#include "appkit/ListWindow.h"

#include <functional>

class TF_KcPdHistory : public ListWindow {
    Q_OBJECT
public:
    // exit: what 退出 does (closes the window around the tab).
    explicit TF_KcPdHistory(std::function<void()> exit, QWidget* parent = nullptr);

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    QStringList WarehouseNames() override;
};
