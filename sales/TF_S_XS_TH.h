#pragma once
// "销售及退货查询": the posted sales and returns (PJ_CK kinds 1 and 2, counter sales included) and
// their movements (StockChange kinds 4 and 5) in four views on the query-window base: documents
// with the lines of the chosen one, a goods summary, the movement lines and a classification by
// goods category. It previews a document and takes a sale or return back by un-posting (right 19 of
// U_Sale) or deleting it with a reason (right 21) through docs::CustomerDocumentReversal; counter
// sales ("LS") are refused both ways. Docked behind right 5 by the navigation; the sales ranking
// shows it modally on the movement lines after setting the filters by their names.

#include "appkit/QueryWindow.h"
#include "sales/TF_S_XS_TH_Views.h"

class TF_S_XS_TH : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_S_XS_TH(QWidget* parent = nullptr);

    // The view numbers.
    enum { Documents = 0, Summary = 1, Lines = 2, Categories = 3 };

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    void LoadPage(int page) override;
    void PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail) override;
    DocumentRef DocumentOfRow(int page) override;
    void PrepareLookup(TMyADOQuery& query, const QString& text) override;
    QString LookupName(TMyADOQuery& lookup) override;
    QString RefuseReversal(const ReversalTarget& target, docs::ReversalMode mode) override;
    std::unique_ptr<docs::DocumentReversal> MakeReversal(const ReversalTarget& target) override;

private:
    void PageShown(int page);
};
