#pragma once
// The pickers of the documents that take goods out of a warehouse (appkit/pickers/GoodsPicker.h):
//   TF_SelectSP1  the purchase return (Tag 0), the loss sheet (1), the transfer (3), the stocktake (4);
//   TF_SelectSPck the sales side: sale mode with a warehouse, return mode without; Tag 10 hands the
//                 lines over with their quantities negated (goods a customer hands back).
// Both open the line dialog TF_Temp_Sl_1 on one goods and offer the goods' lots.

#include "appkit/pickers/GoodsPicker.h"

class TF_Temp_Sl_1;

class TF_SelectSP1 : public TGoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSP1(QWidget* parent = nullptr);

    QString SupplierId;

    void Select_Spxx(TMyADOQuery& goods) override;

protected:
    void AddGoodsColumns(DataGrid* grid, bool partnerPage) override;
    void AddHistoryColumns(DataGrid* goodsHistory, DataGrid* partnerHistory) override;
    GoodsPicking::GoodsList ListKind() const override { return GoodsPicking::GoodsList::Outgoing; }
    bool ZeroQuantityTaken() const override { return Tag == 4; }
    void SearchPartnerGoods(TMyADOQuery& q, const GoodsPicking::GoodsFilter& filter) override;
    void GoodsMoved(const QString& pId) override;
    QList<QPair<QString, Currency>> PriceListRows(const QString& pId) override;
};

class TF_SelectSPck : public TGoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSPck(QWidget* parent = nullptr);

    QString CustomerId;
    int PriceKind = 0;
    Currency Discount = Currency::FromInt(1);

    // Sale mode: a warehouse is given.
    bool SaleMode() const { return !WarehouseName.isEmpty(); }

    void Select_Spxx(TMyADOQuery& goods) override;

protected:
    void AddGoodsColumns(DataGrid* grid, bool partnerPage) override;
    void AddHistoryColumns(DataGrid* goodsHistory, DataGrid* partnerHistory) override;
    GoodsPicking::GoodsList ListKind() const override
    {
        return SaleMode() ? GoodsPicking::GoodsList::Sale : GoodsPicking::GoodsList::Return;
    }
    void SearchAllGoods(const GoodsPicking::GoodsFilter& filter) override;
    void SearchPartnerGoods(TMyADOQuery& q, const GoodsPicking::GoodsFilter& filter) override;
    void GoodsMoved(const QString& pId) override;
    QList<QPair<QString, Currency>> PriceListRows(const QString& pId) override;
    GoodsPicking::MoveKind MoveKind() const override;
};

// Stages the line of an accepted outgoing line dialog for the goods row (the lot fields when the
// dialog showed lots); returns the basket row's Auto_ID.
int StageOutgoingLine(const QString& sheetId, const TMyADOQuery& goods, const TF_Temp_Sl_1& dialog, Currency partSl,
                      Currency dzl);
