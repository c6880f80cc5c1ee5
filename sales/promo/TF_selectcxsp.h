#pragma once
// "选择促销商品": the prices and promotion settings of one goods -- retail and member price, retail
// discount (optionally for its whole category), special prices with their period, the member
// discount scheme and the rates per member type. 保存(F5) saves in one transaction and closes with
// OK only when the save committed; after a failure the dialog stays open with the input.

#include "sales/promo/PromoForms.h"
#include "sales/promo/PromoStore.h"

#include <QDialog>
#include <QList>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QStandardItemModel;
class TMyADOQuery;

class TF_selectcxsp : public QDialog {
    Q_OBJECT
public:
    explicit TF_selectcxsp(QWidget* parent = nullptr);
    ~TF_selectcxsp() override;

    // Fills the dialog from the current row of the price list (and the goods' member-type rates).
    void Fill(const TMyADOQuery& row);
    // The input as the save takes it (rates made normal, the weekday mask built).
    Promo::SingleSave Input() const;

    QString CategoryCode; // the category of the goods

    QLabel* LabelId = nullptr;
    QLabel* LabelName = nullptr;
    QLabel* LabelUnit = nullptr;
    QLabel* LabelCategory = nullptr;
    QLabel* LabelType = nullptr;
    QLabel* LabelBrand = nullptr;
    QLineEdit* Edit1 = nullptr; // 零售价格
    QLineEdit* Edit2 = nullptr; // 会员售价
    QLineEdit* Edit3 = nullptr; // 零售折扣
    QLineEdit* Edit4 = nullptr; // 普通特价
    QLineEdit* Edit5 = nullptr; // 会员特价
    QCheckBox* CheckBox1 = nullptr; // 零售折扣 for the category
    QCheckBox* CheckBox2 = nullptr; // 启用特价商品
    QCheckBox* CheckBox3 = nullptr; // 启用会员等级分类优惠方案
    QCheckBox* CheckBox4 = nullptr; // member-type rates for the category
    QRadioButton* RadioButton4 = nullptr; // 按折扣率最低方式
    QRadioButton* RadioButton5 = nullptr; // 按折上折方式
    Promo::SpecialSection Special; // 普通特价 (Edit4), 会员特价 (Edit5) and the period
    DataGrid* DBGridEh1 = nullptr; // member types
    QWidget* DetailPanel = nullptr;

public Q_SLOTS:
    void SaveClick();

private:
    void specialToggled(bool on);
    void reloadRates();

    struct RateRow {
        QString type;
        Currency rate;
    };
    QList<RateRow> m_rates;
    Currency m_retailPrice; // 原始售价 of the member grid
    QStandardItemModel* m_rateModel = nullptr;
};
