#pragma once
// The factor dialog of splitting and bundling: how many units of a result goods one source unit
// splits into ("输入拆分数量"), or how many units of a component one product takes ("输入捆绑数量").
// "保存(F5)" (also F5 and Enter in the box) refuses a factor of 0 or below and, in bundling with
// negative stock refused, a factor above the component's stock given to it; otherwise it closes
// with OK. "退出(Esc)" and Esc cancel.

#include "appkit/dialogs/LotDialogs.h"
#include "inventory/SplitBundleRules.h"

#include <optional>

class TF_cfsl : public TLotDialogBase {
    Q_OBJECT
public:
    TF_cfsl(inventory::RecipeKind kind, QWidget* parent = nullptr);

    QLineEdit* AdvEdit1; // 拆分系数 / 捆绑系数

    // The stock the factor is checked against (bundling); none: not checked.
    std::optional<Currency> Stock;

    void SetFactor(Currency factor);
    // The typed factor, three decimals.
    Currency Factor() const;
    // "保存(F5)": the checks, then OK.
    void SaveClick();

protected:
    void EnterIn(QObject* watched) override;

private:
    inventory::RecipeKind m_kind;
};
