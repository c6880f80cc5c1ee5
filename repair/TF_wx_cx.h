#pragma once
// "维修查询": the posted repair orders from four sides on the query-window base, each page with
// filters and a period of its own (repair/RepairQueries.h): the orders with their amounts, owing and
// profit; the service lines performed; the parts used; the mechanics' performance. Only reads.
//
// Each page runs its query on its "查询", on Enter in its text filters and on a pick in its lists
// (Enter in a list moves to the customer box on the order and service pages, runs the query on the
// parts page); its "更多查询" sets its own dates (本年: today − 365 days) and runs it.
// "显示所有欠款单据" lists every order still owing, whatever the dates. Drill-downs copy the source
// page's period (stretched to take in the row's own day) and one value into the target page, run it
// and show it. "查看单据" (also a double click on pages 0 to 2) previews the repair order through the
// kit's print dispatch; export and print act on the page shown. Opened modally by the navigation
// behind its right.

#include "appkit/QueryWindow.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TF_wx_cx : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_wx_cx(QWidget* parent = nullptr);

    enum { Orders = 0, Services = 1, Parts = 2, Staff = 3 };

    // The page's period (what its two dates say) and setting it (without running the query).
    QDate PageFrom(int page) const;
    QDate PageTo(int page) const;
    void SetPageDates(int page, const QDate& from, const QDate& to);
    // The page's "更多查询" entry, on the day `today`: its dates set, its query run.
    void ChoosePagePeriod(int page, Period period, const QDate& today = QDate::currentDate());

    // The drill-downs of the grid menus, on the current row of the source page.
    void OrderServicesClick(); // orders -> service lines, "查看该单的维修项目"
    void OrderPartsClick();    // orders -> parts, "查看该单的用料"
    void ServicePartsClick();  // service lines -> parts, "查看该单的用料"
    void PartServicesClick();  // parts -> service lines, "查看该单的维修项目"
    void StaffServicesClick(); // staff -> service lines, "查看该员工的维修项目"

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    DocumentRef DocumentOfRow(int page) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PageFilters {
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        QPushButton* query = nullptr;
        QComboBox* customer = nullptr;
        QLineEdit* carNo = nullptr;
        QLineEdit* number = nullptr;
        QComboBox* handler = nullptr; // the handler (orders, parts) or the mechanic (services, staff)
        QComboBox* carType = nullptr;
        QLineEdit* item = nullptr;    // the service item or the part
    };
    void buildFilters(int page, const QStringList& people, const QStringList& customers, const QStringList& carTypes);
    void drill(int from, int to, const char* field, QLineEdit* PageFilters::*target);
    static QString listValue(const QComboBox* box);

    PageFilters m_f[4];
    // The service lines page lists the lines without a mechanic (the staff row of the empty name
    // drilled into), until the mechanic box is changed.
    bool m_withoutMechanic = false;
    QCheckBox* CheckBox1 = nullptr; // "显示所有欠款单据"
    PeriodRules m_periods;
};
