#pragma once
// "选择供货商": the supplier picker of the purchase documents and the supplier payment (see
// PartyPicker).

#include "appkit/partners/PartyPicker.h"

class TF_SelectGhs : public PartyPicker {
    Q_OBJECT
public:
    explicit TF_SelectGhs(QWidget* parent = nullptr);

protected:
    void PrepareSearch(TMyADOQuery& query, const QString& text) override;
};
