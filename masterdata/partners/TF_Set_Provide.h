#pragma once
// "供货商设置": the supplier list (see PartyList), docked behind right 7 of U_Setup.

#include "masterdata/partners/PartyList.h"

class TF_Set_Provide : public PartyList {
    Q_OBJECT
public:
    explicit TF_Set_Provide(QWidget* parent = nullptr);

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    PartyEditor* NewEditor() override;
    std::optional<QString> DeleteRefusal(const QString& code) override;
    std::optional<QString> Delete(const QString& code) override;
};
