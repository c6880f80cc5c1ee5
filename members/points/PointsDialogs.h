#pragma once
// The dialogs of the points scheme: the yuan per point of a goods category (TF_splxjf), the special
// goods window (TF_tssp) and the points of one goods (TF_tssp_set).

#include "core/db/TMyADOQuery.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeView;
class TDataSetModel;

// "按商品类型积分": whole yuan per point (the column keeps whole numbers), optionally for the direct
// sub-categories too.
class TF_splxjf : public QDialog {
    Q_OBJECT
public:
    TF_splxjf(const QString& code, const QString& name, int yuanPerPoint, QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;       // 商品类型
    QSpinBox* Edit1 = nullptr;      // x 元积一分
    QCheckBox* CheckBox1 = nullptr; // 该商品类型下的类型都按此设置
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)
    void Button1Click();

private:
    QString m_code;
};

// "特殊积分设置": the points of one goods per unit sold.
class TF_tssp_set : public QDialog {
    Q_OBJECT
public:
    TF_tssp_set(const QString& goodsId, const QString& name, const QString& retail, const QString& member, bool on,
                int points, QWidget* parent = nullptr);
    QCheckBox* CheckBox1 = nullptr; // 启用特殊积分
    QSpinBox* Edit1 = nullptr;      // 消费一件积 n 分
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)
    void Button1Click();

private:
    QString m_id;
};

// "特殊商品积分": the goods in use by category and search; "设置" (or a double click) sets the
// current goods' points.
class TF_tssp : public QDialog {
    Q_OBJECT
public:
    explicit TF_tssp(QWidget* parent = nullptr);
    QTreeView* RzTreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr;     // 请输入商品编码或名称
    QPushButton* Button1 = nullptr; // 查询
    QPushButton* Button2 = nullptr; // 设置
    QPushButton* Button3 = nullptr; // 退出
    DataGrid* Grid = nullptr;
    TMyADOQuery Query;

    void Button1Click();
    void Button2Click();
    // Lists the goods of the category of that code ("" or the root: all).
    void ChooseCategory(const QString& code);

private:
    void runQuery(const QString& locate = QString());
    QString m_code;
    TDataSetModel* m_model = nullptr;
};
