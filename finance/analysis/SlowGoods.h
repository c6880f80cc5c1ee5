#pragma once
// Goods that do not sell.
//
// "滞销商品查询" (TF_s_zxsptj): per goods over the whole history, what came in (opening stock,
// purchases, purchase returns: kinds 1-3), what was sold (sales and sales returns: kinds 4-5), both
// net and in stock units, and what is in stock; the turnover bl = sold / brought in x 100, a number
// with two decimals (0 when nothing came in), shown with "%" and sorted as a number. A chosen
// warehouse limits all three quantities; a search text keeps the goods whose code, name, barcode or
// short code holds it. A goods is listed when it has any of the three.
//
// "药品销售跟踪分析" (TF_spxsfx, caption "商品销售分析"): for every goods in stock (a Stock row) and
// every supplier it was bought from (kind 2), the last purchase from that supplier and the goods'
// last sale (kind 4), listed when the goods was never sold, or -- the first choice only -- when its
// last sale, as a date and time, is later than that purchase plus the given whole days.

#include "finance/analysis/AnalysisFrame.h"

class QRadioButton;
class QSpinBox;

namespace analysis {

// Columns p_id, p_name, P_Unit, jhsl, xssl, kcsl, bl; ordered by goods code. The warehouse chosen,
// or the operator's (wareList) for "所有仓库" (AddWarehouseScope).
void PrepareSlowGoods(TMyADOQuery& query, const QString& warehouse, const QString& search,
                      const QStringList& wareList = {});
// The turnover as shown: "12.50%".
QString TurnoverText(const QVariant& value);

AnalysisDescriptor SlowGoodsReport();

struct SalesTrackingChoice {
    bool neverSoldOnly = false; // "进货后一直未销售的商品"
    int days = 0;               // the first choice's n
};

// Columns p_id, p_name, dw, gg, kcsl, jhrq, xsrq ("" when never sold), dwname, bz; ordered by goods
// code and supplier.
void PrepareSalesTracking(TMyADOQuery& query, const SalesTrackingChoice& choice);

// The choice beside "查询".
class SalesTrackingBar : public QWidget {
    Q_OBJECT
public:
    explicit SalesTrackingBar(QWidget* parent = nullptr);
    SalesTrackingChoice Choice() const;

    QRadioButton* RadioButton1; // 显示最后一次进货后 n 天内未销售的商品
    QSpinBox* SpinEdit1;        // n
    QRadioButton* RadioButton2; // 进货后一直未销售的商品

Q_SIGNALS:
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

AnalysisDescriptor GoodsSalesTracking();

} // namespace analysis
