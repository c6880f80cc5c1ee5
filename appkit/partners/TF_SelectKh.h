#pragma once
// "选择客户": the customer picker of the sales-side documents, repair orders and quotations (see
// PartyPicker), with the customer-type tree beside the list: choosing a type lists the customers
// in use of that type and of its descendants (all of them for the top type), the search text
// aside; a search lists them by the text, the type aside.

#include "appkit/partners/PartyPicker.h"

class QTreeView;

class TF_SelectKh : public PartyPicker {
    Q_OBJECT
public:
    explicit TF_SelectKh(QWidget* parent = nullptr);

    QTreeView* TreeView1 = nullptr;

public Q_SLOTS:
    void TreeView1Change();

protected:
    void PrepareSearch(TMyADOQuery& query, const QString& text) override;
};
