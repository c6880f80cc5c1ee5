#pragma once
// "营业报表" (TF_yybb), docked: the business report by day ("营业日报表") and by month ("营业月报表").
// Each page has its period, warehouse and "查询", the summary grid (finance::BusinessReport) and the
// detail panel "营业数据明细", which follows the grid's current row (from the query on, as the
// row is clicked or moved to; "查看明细", F4, fills it again); the panel prints through the report engine as it lies on screen. "给老板发短信" sends the
// current row to the owner's phones (the phone editor "设置电话", Sys_Setup.Tel) through
// TF_yybb_sms. Export and print (F2, F3, the grid menu) need the business report's export right.

#include "appkit/PeriodMenu.h"
#include "appkit/WorkWindow.h"
#include "core/db/TMyADOQuery.h"
#include "platform/report/ReportEngine.h"
#include "platform/widgets/GridPrinter.h"

#include <QDialog>
#include <QHash>
#include <array>

class DataGrid;
class GridFilterRow;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class TDataSetModel;

class TF_yybb : public TDockForm {
    Q_OBJECT
public:
    explicit TF_yybb(QWidget* parent = nullptr);
    ~TF_yybb() override;

    enum PageIndex { Daily = 0, Monthly = 1 };

    // "查询" of a page: false (after the message) on a database error; the grid is then empty.
    bool RunPage(int page);
    // The period menus: the daily page's 今天 .. 本年, the monthly page's 本月 (0), 上月 (1), 本年 (2);
    // the dates are set and the page's query runs.
    void ChooseDailyPeriod(Period period, const QDate& today = QDate::currentDate());
    void ChooseMonthlyPeriod(int item, const QDate& today = QDate::currentDate());
    // Fills the page's detail panel for its current row (blank without one). The panel follows the
    // current row by itself; this is "查看明细" (F4, the grid menu).
    void ShowDetail(int page);
    // The text of a panel figure by its caption ("入库总额："); empty when there is none.
    QString PanelValue(int page, const QString& caption) const;

    void ExportClick();
    void PrintClick();
    GridPrintOptions PrintOptions() const;
    // The panel as a report (its labels where they lie on screen) and its preview.
    Report PanelReport(int page) const;
    void PrintPanelClick(int page);
    void SmsClick(int page);
    void PhonesClick();
    void SavePhonesClick();
    void CancelPhonesClick();

    int CurrentPage() const;
    void SetCurrentPage(int page);
    DataGrid* Grid(int page) const { return m_pages[page].grid; }
    TMyADOQuery& Rows(int page) { return m_pages[page].rows; }
    QDateEdit* DateFrom(int page) const { return m_pages[page].from; }
    QDateEdit* DateTo(int page) const { return m_pages[page].to; }
    QComboBox* Warehouses(int page) const { return m_pages[page].ware; }
    // The filter row above a summary: one edit per column; the rows shown are those whose every
    // filtered column's text contains what its edit holds. A query clears it.
    QLineEdit* FilterEdit(int page, const QString& field) const;

    QTabWidget* PageControl1 = nullptr;
    QFrame* PhonePanel = nullptr; // the phone editor
    QPlainTextEdit* PhoneMemo = nullptr;

protected:
    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        bool monthly = false;
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        QComboBox* ware = nullptr;
        DataGrid* grid = nullptr;
        TMyADOQuery rows;
        TDataSetModel* model = nullptr;
        QSplitter* splitter = nullptr;
        QWidget* panel = nullptr;
        QHash<QString, QLabel*> values;            // caption -> value label
        GridFilterRow* filters = nullptr; // the filter row above the summary
    };
    QWidget* buildPage(int index);
    QWidget* buildPanel(int index);
    QString warehouseText(int page) const;
    void showGridMenu(int page, const QPoint& globalPos);
    QWidget* buildFilterRow(int index, QWidget* parent);
    void halveSplitter(int page);

    std::array<Page, 2> m_pages;
};

// "发送短信": the owner SMS of the business report. The text is read-only, the phones may be
// changed; "发送" sends, records the row and tells the outcome, "退出" / Esc close without sending.
class TF_yybb_sms : public QDialog {
    Q_OBJECT
public:
    explicit TF_yybb_sms(QWidget* parent = nullptr);

    void SendClick();

    QPlainTextEdit* Memo1 = nullptr; // 发送短信内容
    QPlainTextEdit* Memo2 = nullptr; // 发送手机号
    QPushButton* Button1 = nullptr;  // 发送
    QPushButton* Button2 = nullptr;  // 退出
};
