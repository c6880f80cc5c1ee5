#pragma once
// "商品调价": the eleven prices of every active goods in one grid, edited on a private copy and
// written back by "保存". The copy is built half a second after the window shows (the panel
// "正在更新商品信息......" covers it meanwhile); the grid stays empty until a search or a category
// is chosen. Closing with unsaved edits asks first.

#include "appkit/ListWindow.h"
#include "masterdata/goodsadmin/PriceTable.h"
#include "platform/widgets/DataGrid.h"

class GridFilterRow;
class QFrame;
class QProgressBar;
class QStandardItem;
class QTreeView;

class TF_Sptj : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Sptj(QWidget* parent = nullptr);

    // Builds the copy (the timer's work); false after telling the operator when it failed (saving
    // then stays off).
    bool BuildCopy();
    bool CopyReady() const { return m_ready; }
    bool Changed() const { return m_changed; }
    // Chooses a category node of the tree (as a click on it does).
    void ChooseCategory(const QStandardItem* node);
    void SaveClick();

    QTreeView* RzTreeView1 = nullptr;
    QFrame* Panel1 = nullptr;            // "正在更新商品信息......"
    QProgressBar* ProgressBar1 = nullptr;
    GridFilterRow* FilterRow = nullptr; // over the grid, on the rows loaded

protected:
    void PrepareQuery(TMyADOQuery& q) override;
    void AfterQuery() override;
    bool FormCloseQuery() override;
    bool HasUnsavedEdits() const override { return m_changed; }
    void showEvent(QShowEvent* event) override;

private:
    bool Edit(const DataGrid::Edit& e);

    PriceTable m_table;
    bool m_ready = false;
    bool m_timerStarted = false;
    bool m_changed = false;
    QStringList m_categoryNames; // empty: the search
};
