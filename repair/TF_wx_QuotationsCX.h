#pragma once
// "估价单查询": the saved quotations of a period (TQueryWindow), one row per quotation whatever its
// lines, filtered by a customer text (code, name or car number; the list offers the repair
// customers) and the handler. "查看单据" previews the quotation's print; "生成维修单" copies the
// quotation's rows into a new repair order ("TF_wx_wxd", through the registry), leaving the
// quotation as it is; the three deletions (the current quotation; the listed ones and every one
// behind the right to delete quotations) ask with the number of quotations and log each
// quotation deleted; export, print and the column chooser as every query window has them.

#include "appkit/QueryWindow.h"

class QMenu;

class TF_wx_QuotationsCX : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_wx_QuotationsCX(QWidget* parent = nullptr);

    // The commands of the toolbar and the grid's menu.
    void MakeRepairOrderClick(); // 生成维修单
    void DeleteCurrentClick();   // 删除当前选中的估价单
    void DeleteListedClick();    // 删除当前查询到的估价单
    void DeleteAllClick();       // 删除所有的估价单

    QMenu* DeleteMenu = nullptr; // "删除单据"

    // The number of the quotation of the grid's current row (empty: none listed).
    QString CurrentId();

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    DocumentRef DocumentOfRow(int page) override;
    QStringList WarehouseNames() override { return {}; }
};
