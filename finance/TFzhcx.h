#pragma once
// "经营历程": every stock-moving document of a period in one list (purchases, returns, sales, sales
// returns, exchanges, repair orders, transfers, losses, overflows, splits, bundles), and on a second
// tab the documents reversed red, from the archive. Filters: dates, number or invoice, kind,
// warehouse, employee, payment method, partner (suppliers, customers and members). The lists load
// only when queried. F4 previews a document through its template (the archive twin on tab 2), F5
// reverses the current document of tab 1 red (finance/reversal/RedReversal.h) and queries again.
// Docked from the main menu behind position 1 of U_Other.

#include "appkit/QueryWindow.h"
#include "finance/reversal/BusinessHistory.h"

class TFzhcx : public TQueryWindow {
    Q_OBJECT
public:
    explicit TFzhcx(QWidget* parent = nullptr);

    enum { AllDocuments = 0, Reversed = 1 };

    // "红冲单据" (F5): the current row of tab 1.
    void RedReversalClick();
    // The filters as the lists take them.
    finance::HistoryFilter Filter() const;

    QComboBox* AdvComboBox3 = nullptr; // 付款方式

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    DocumentRef DocumentOfRow(int page) override;
    void PrepareLookup(TMyADOQuery& query, const QString& text) override;
    QString LookupName(TMyADOQuery& lookup) override;
    void AfterViews() override;

private:
    void pageShown(int page);
};
