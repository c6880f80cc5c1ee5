#pragma once
// The queries of the posted stock sheets without a partner: the transfers (TF_KC_ChangeCX,
// "库存调拔查询") and the loss and overflow sheets, those of a stocktaking included (TF_BsByCX,
// "报损报溢查询"). One row per document and warehouse (core/stock/StockDocumentLists.h) over the
// period, the warehouse ("所有仓库": every warehouse of the operator), the handler and, for the loss
// and overflow query, the type. 查看单据 reprints the document of the row by its movement kind;
// export and print need the right to export and print stock information.

#include "appkit/QueryWindow.h"
#include "core/stock/StockDocumentLists.h"

class StockSheetQuery : public TQueryWindow {
    Q_OBJECT
public:
    // The document of the current row, previewed.
    void ViewRowDocument();

protected:
    StockSheetQuery(const QString& formName, const QString& caption, bool lossAndOverflow, QWidget* parent);
    void PreparePage(int page, TMyADOQuery& query) override;

private:
    bool m_lossAndOverflow;
};

class TF_KC_ChangeCX : public StockSheetQuery {
    Q_OBJECT
public:
    explicit TF_KC_ChangeCX(QWidget* parent = nullptr);
};

class TF_BsByCX : public StockSheetQuery {
    Q_OBJECT
public:
    explicit TF_BsByCX(QWidget* parent = nullptr);
};
