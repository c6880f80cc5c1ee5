#pragma once
// "储值优惠设置": the bonus rules with "添加", "修改" (also a double click) and "删除". The rules set what
// a top-up credits, so each of the three needs the top-up right (会员储值管理, U_Member position 7).

#include "core/db/TMyADOQuery.h"

#include <QGroupBox>

class DataGrid;
class QPushButton;
class TDataSetModel;

class BonusRulesPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit BonusRulesPanel(QWidget* parent = nullptr);

    QPushButton* Button8 = nullptr;  // 添加
    QPushButton* Button9 = nullptr;  // 修改
    QPushButton* Button10 = nullptr; // 删除
    DataGrid* Grid = nullptr;
    TMyADOQuery Query;

    void QueryRules(int locateId = 0, bool last = false);
    void AddClick();
    void EditClick();
    void DeleteClick();

private:
    bool MayKeepRules();
    int currentRow() const;
    TDataSetModel* m_model = nullptr;
};
