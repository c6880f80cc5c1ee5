#pragma once
// "买一送一设置": adds or edits one buy-and-get scheme -- the goods to buy with its quantity, an
// optional validity period, on/off and a remark, and the gift lines. One pick list serves both goods
// fields. 保存(F5) saves in one transaction; after a failure the dialog keeps its input.

#include "core/db/TMyADOQuery.h"
#include "sales/promo/SchemeStore.h"

#include <QDialog>
#include <QList>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class TDataSetModel;

class TF_cxfa_set : public QDialog {
    Q_OBJECT
public:
    explicit TF_cxfa_set(QWidget* parent = nullptr);
    ~TF_cxfa_set() override;

    // Edit mode: fills the dialog from a scheme row of the scheme list and its gift lines.
    void Fill(const TMyADOQuery& scheme, const QList<Promo::GiftLine>& gifts);
    Promo::Scheme Input() const;
    const QList<Promo::GiftLine>& Gifts() const { return m_gifts; }
    // The id of the last scheme saved (empty before a save).
    const QString& SavedId() const { return m_savedId; }

    QString SchemeId;        // empty: a new scheme
    QString BuyGoodsId;      // set by a pick
    Currency GiftRetailPrice; // of the gift goods last picked

    QLineEdit* Edit1 = nullptr; // goods to buy
    QLabel* LabelName1 = nullptr;
    QLabel* LabelUnit1 = nullptr;
    QLabel* LabelPrice1 = nullptr;
    QLineEdit* Edit2 = nullptr; // 购买数量
    QCheckBox* CheckBox1 = nullptr; // 有效日期
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // 是否启用
    QLineEdit* Edit3 = nullptr; // 备注信息
    QLineEdit* Edit4 = nullptr; // gift goods
    QLabel* LabelName2 = nullptr;
    QLabel* LabelUnit2 = nullptr;
    QLabel* LabelPrice2 = nullptr;
    QLineEdit* Edit5 = nullptr; // 赠送数量
    QLineEdit* Edit6 = nullptr; // remark of the line
    DataGrid* DBGridEh1 = nullptr; // gift lines
    QWidget* PickPanel = nullptr;
    DataGrid* DBGridEh2 = nullptr; // pick list
    QCheckBox* CheckBox3 = nullptr; // 保存后继续添加

public Q_SLOTS:
    void AddLineClick();    // 添加
    void DeleteLineClick(); // 删除
    void SaveClick();       // 保存(F5)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class PickFor { Buy, Gift };
    void showPickList(PickFor target, bool all);
    void searchGoods(PickFor target);
    void takePick();
    void reloadGifts();
    void readyForNext();

    QList<Promo::GiftLine> m_gifts;
    QString m_giftGoodsId; // the gift goods picked
    PickFor m_pickFor = PickFor::Buy;
    TMyADOQuery m_pick;
    TDataSetModel* m_pickModel = nullptr;
    QStandardItemModel* m_giftModel = nullptr;
    QString m_savedId;
};
