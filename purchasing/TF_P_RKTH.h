#pragma once
// "进退货查询": the posted purchase receipts and returns (PJ_RK kinds 1 and 2) and their movements
// (StockChange kinds 2 and 3) in four views on the query-window base: documents with the lines of
// the chosen one, a goods summary, the movement lines and a classification by goods category.
// It previews a document, prints barcode labels for a movement line, and takes a document back
// by un-posting (right 16 of U_Purchase) or deleting it with a reason (right 17) through
// docs::SupplierDocumentReversal. Opened behind right 5 by the navigation.

#include "appkit/QueryWindow.h"
#include "purchasing/PurchaseQueries.h"

class TF_P_RKTH : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_P_RKTH(QWidget* parent = nullptr);

    // The view numbers.
    enum { Documents = 0, Summary = 1, Lines = 2, Categories = 3 };

    // "打印条码" on the movement lines.
    void PrintBarcodeClick();

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    void LoadPage(int page) override;
    void PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail) override;
    DocumentRef DocumentOfRow(int page) override;
    void PrepareLookup(TMyADOQuery& query, const QString& text) override;
    QString LookupName(TMyADOQuery& lookup) override;
    std::unique_ptr<docs::DocumentReversal> MakeReversal(const ReversalTarget& target) override;

private:
};
