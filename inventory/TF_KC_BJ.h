#pragma once
// The stock alarm "库存报警": the goods whose stock over every warehouse is above their upper or
// below their lower limit (core/stock/StockAlarms.h), the limit dialog TF_KC_BJSL (修改数量, F4 or
// a double click) and the pending purchase and return sheets made from the list after the
// confirmation TF_KC_BJDJ (生成单据, F5; core/stock/AlarmSheets.h).

#include "appkit/ListWindow.h"
#include "core/stock/StockAlarms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The limit of one goods: upper for a row "超出上限", lower for any other.
class TF_KC_BJSL : public QDialog {
    Q_OBJECT
public:
    TF_KC_BJSL(const QString& goodsName, const QString& stockSum, bool upper, int limit, QWidget* parent = nullptr);
    QString GoodsId;
    // The limit typed, once the dialog has ended with OK.
    int Limit() const { return m_limit; }
    void OkClick();

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // 确定
    QPushButton* Button2 = nullptr; // 退出

private:
    bool m_upper;
    int m_limit = 0;
};

// "生成相应的单据": what 生成单据 does, confirmed.
class TF_KC_BJDJ : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_BJDJ(QWidget* parent = nullptr);
};

class TF_KC_BJ : public ListWindow {
    Q_OBJECT
public:
    explicit TF_KC_BJ(QWidget* parent = nullptr);

    StockAlarms::Kind ChosenKind() const;
    void EditLimitClick();
    void MakeSheetsClick();
    void PrintAlarmsClick();

    QComboBox* AdvComboBox1 = nullptr; // 报警类型

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AddContextActions(QMenu* menu) override;
};
