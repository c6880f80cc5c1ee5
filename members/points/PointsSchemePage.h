#pragma once
// The points scheme page ("会员积分方案"): how points are earned (by amount, by member type, by goods
// category), multiple points, points spending at the counter, the clearing of all points or spending,
// and the special goods. Each "保存" writes its own group (Points::Save...) and shows "保存完成！".
// In the member window every action tests right 2 of U_Member; the docked scheme window was opened
// behind that right and tests nothing inside. Clearing tests the right to initialise the system.

#include "core/db/TMyADOQuery.h"
#include "members/points/Points.h"

#include <QList>
#include <QWidget>
#include <functional>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSetModel;

class PointsSchemePage : public QWidget {
    Q_OBJECT
public:
    PointsSchemePage(bool checkRights, std::function<void()> close, QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // 每消费 … 元积 … 分
    QRadioButton* RadioButton2 = nullptr; // 根据会员类型积分
    QRadioButton* RadioButton3 = nullptr; // 根据商品类别积分
    QLineEdit* Edit11 = nullptr;           // jf_je
    QLineEdit* Edit12 = nullptr;           // jf_jf
    DataGrid* TypeGrid = nullptr;         // member types
    TMyADOQuery TypeQuery;
    QTreeWidget* RzTreeView1 = nullptr;   // goods categories
    QCheckBox* CheckBox21 = nullptr;       // 特价商品不参与积分
    QPushButton* Button21 = nullptr;       // 保存 (积分设置)
    QCheckBox* CheckBox22 = nullptr;       // 启用双倍积分
    QRadioButton* RadioButton4 = nullptr; // 指定日期
    QRadioButton* RadioButton5 = nullptr; // 指定星期
    QDateEdit* DateTimePicker5 = nullptr;
    QDateEdit* DateTimePicker6 = nullptr;
    QList<QCheckBox*> Weekdays;           // 星期一 … 星期六, 星期日 (as shown)
    QCheckBox* CheckBox30 = nullptr;      // 会员生日当天成倍积分
    QSpinBox* Edit13 = nullptr;            // the multiple
    QPushButton* Button22 = nullptr;       // 保存 (multiple points)
    QCheckBox* CheckBox31 = nullptr;      // 启用POS端会员使用积分消费
    QSpinBox* Edit14 = nullptr;            // 积分抵一元
    QPushButton* Button23 = nullptr;       // 保存 (会员积分消费)
    QCheckBox* CheckBox32 = nullptr;      // 清除会员积分
    QCheckBox* CheckBox33 = nullptr;      // 清除会员消费金额
    QPushButton* Button24 = nullptr;       // 清除
    QPushButton* Button25 = nullptr;       // 特殊商品积分设置
    QPushButton* Button26 = nullptr;       // 退出

    void LoadScheme();
    void QueryTypes();
    void LoadCategories();
    void SaveEarningClick();
    void SaveMultipleClick();
    void SaveSpendingClick();
    void ClearClick();
    void SpecialGoodsClick();
    void EditTypeClick();
    void EditCategory(QTreeWidgetItem* item);

Q_SIGNALS:
    // A member type was changed from this page.
    void TypesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool allowed();
    Points::Scheme gather() const;
    void addChildren(QTreeWidgetItem* parent, const QString& code, const TMyADOQuery& rows, int depth);
    bool m_checkRights;
    TDataSetModel* m_typeModel = nullptr;
};
