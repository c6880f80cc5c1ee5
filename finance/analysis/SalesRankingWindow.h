#pragma once
// "销售排行" (TF_S_XSPH): the sales and sales returns of a period ranked by goods and goods category,
// by customer and customer type, and by employee (SalesRankings.h), on three pages, each an analysis
// frame with its own period and filters and no toolbar of its own; the window's toolbar acts on the
// page shown: 导出 F2, 打印 F3, 查看明细 F4, 退出 Esc. A modal window.
//
// "查看明细" (F4, the detail grids' menu, a double click on a goods, customer or employee row) opens
// the sales and return query (the registered "TF_S_XS_TH") modally on its movement lines, for the
// active page's period, narrowed to the page's current goods (its name), customer or employee.

#include "finance/analysis/AnalysisFrame.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QTabWidget;

namespace analysis {

// The three pages of the window, each a frame of its own: goods (商品分类排行, 商品明细排行),
// customers (客户分类排行, 客户明细排行), employees (员工销售排行).
AnalysisDescriptor GoodsRankingPage();
AnalysisDescriptor CustomerRankingPage();
AnalysisDescriptor EmployeeRankingPage();

// What the drill sets in the sales and return query before it runs it.
struct SalesLinesDrill {
    QDate from, to;
    QString goods;                   // "单据号/商品：" (empty: left as it is)
    QString partner;                 // "客户/会员："
    std::optional<QString> employee; // "经办人：" takes the entry of that text (none: no entry)
};
// The drill of a page of the window from its frame's filters and rows.
SalesLinesDrill RankingDrill(int page, AnalysisFrame& frame);
// Opens the registered sales and return query modally on its movement lines with the drill's
// settings; nothing when it is not registered.
void OpenSalesLines(const SalesLinesDrill& drill, QWidget* parent);

class TF_S_XSPH : public QDialog {
    Q_OBJECT
public:
    explicit TF_S_XSPH(QWidget* parent = nullptr);

    enum { Goods = 0, Customers = 1, Employees = 2 };
    AnalysisFrame* Frame(int page) const { return m_frames[page]; }
    int CurrentPage() const;
    void ShowPage(int page);

    void ExportClick();
    void PrintClick();
    void DrillClick();

    QTabWidget* PageControl1 = nullptr;

protected:
    void done(int result) override;

private:
    AnalysisFrame* m_frames[3] = {nullptr, nullptr, nullptr};
};

} // namespace analysis
