#pragma once
// The picker of the documents that bring goods in (purchase receipt and order, overflow sheet with
// Tag 3), with its line dialog TF_Temp_Sl (appkit/pickers/GoodsPicker.h, LineDialogs.h).
//
// Goods with a shelf life but no batch numbers ask for their production date (TF_Yxq) before a line
// is staged; cancelling it stages nothing.

#include "appkit/pickers/GoodsPicker.h"
#include "core/docs/Documents.h"

#include <optional>

class DataGrid;

// The incoming line of one goods row (a goods list or p_S_SpTm): the line dialog TF_Temp_Sl with
// the purchase prices, then for goods with a shelf life but no batch numbers the production date
// (TF_Yxq). nullopt when either is cancelled. Tag 3 labels it as an overflow line.
std::optional<GoodsPicking::BasketLine> AskIncomingLine(QWidget* parent, const TMyADOQuery& goods,
                                                        bool priceEditable, int tag = 0);

// The same line as a document line, for a sheet that takes a scanned goods straight in.
std::optional<docs::DocLine> AskIncomingDocLine(QWidget* parent, const TMyADOQuery& goods, bool priceEditable,
                                                int tag = 0);

class TF_SelectSP : public TGoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSP(QWidget* parent = nullptr);

    QString SupplierId;
    DataGrid* DBGridEh6; // 该药品的详细库存 (DM.ADOSpmx)

    void Select_Spxx(TMyADOQuery& goods) override;

protected:
    void AddGoodsColumns(DataGrid* grid, bool partnerPage) override;
    void AddHistoryColumns(DataGrid* goodsHistory, DataGrid* partnerHistory) override;
    GoodsPicking::GoodsList ListKind() const override { return GoodsPicking::GoodsList::Incoming; }
    void SearchPartnerGoods(TMyADOQuery& q, const GoodsPicking::GoodsFilter& filter) override;
    void GoodsMoved(const QString& pId) override;
    QList<QPair<QString, Currency>> PriceListRows(const QString& pId) override;
    void NewGoods() override;
    void MenuNew() override { NewGoods(); }
    void MenuExit() override { reject(); }

private:
    class TDataSetModel* m_stockModel;
};
