#pragma once
// "批量调价": one retail discount, special-price rates and period for several goods of the price
// list. The special prices are the two rates times each goods' retail price. 保存(F5) saves in one
// transaction and closes with OK only when it committed; after a failure the dialog stays open.

#include "sales/promo/PromoForms.h"
#include "sales/promo/PromoStore.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class TF_pltj : public QDialog {
    Q_OBJECT
public:
    // goodsIds: the goods selected in the price list.
    explicit TF_pltj(const QStringList& goodsIds, QWidget* parent = nullptr);
    ~TF_pltj() override;

    Promo::BatchSave Input() const;

    QGroupBox* Frame = nullptr; // "批量调价(共选择了n个商品)"
    QLineEdit* Edit1 = nullptr; // 零售折扣
    QCheckBox* CheckBox1 = nullptr; // 启用特价商品
    QLineEdit* Edit2 = nullptr; // 普通折扣
    QLineEdit* Edit3 = nullptr; // 会员折扣
    Promo::SpecialSection Special; // 普通折扣 (Edit2), 会员折扣 (Edit3) and the period

public Q_SLOTS:
    void SaveClick();

private:
    QStringList m_goodsIds;
};
