#pragma once
// The customer analyses.
//
// "客户销售跟踪分析" (TF_s_khxsfx): every customer (stopped ones too) with its type, contacts, the date
// of its last sale, what it bought in total and what it owes, read afresh on every query and then
// narrowed in memory by one of three conditions (no purchase for some days or never; the total
// compared with an amount; the debt compared with an amount, or none). "群发短信" hands the telephone
// numbers of the customers shown to the SMS screen.
//   - The last sale is the latest sale line (movement kind 4) of the customer, whatever the
//     document's number (sales and exchanges alike); counter sales ("LS") are left out.
//   - The total ("累计消费") sums the amount due of every document of the customer but its opening
//     balance (finance::OpeningBalanceDocument), which is a debt brought in, not a purchase; a
//     receipt is due nothing.
//   - The debt sums due - paid - discount - deduction over every document kind, the opening
//     balance included. Counter sales ("POS销售") count in neither.
//
// "客户消费能力排行" (TF_s_khxfnl): the customers' (and the customer types') sales and returns of a
// period, folded into one row per customer (type), and the lines behind them. Counter sales ("LS"
// numbers) and lines of no customer are left out.

#include "core/db/Currency.h"
#include "finance/analysis/AnalysisFrame.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace analysis {

struct TrackedCustomer {
    QString c_id, c_name, khlx, lxr, lxdh, ywy;
    QString xsrq; // "yyyy-mm-dd hh:mm:ss" of the last sale; empty: never
    Currency xsje, qkje;
    QString lxdz;
};

enum class Comparison { Equal = 0, Greater = 1, Less = 2, NotEqual = 3 }; // "=", ">", "<", "<>"
bool Compare(Currency value, Comparison op, Currency amount);

struct TrackingCondition {
    enum Page { Time = 0, Total = 1, Debt = 2 } page = Time;
    // Time: false = no purchase within the last `days` days (the last sale not later than
    // today - days, as text, or never); true = "从未消费过的客户".
    bool never = false;
    int days = 0;
    // Total and Debt (first choice): the figure compared with the amount.
    Comparison op = Comparison::Equal;
    Currency amount;
    // Debt: true = "无欠款的客户" (debt not above 0).
    bool noDebt = false;

    // The condition in and out of the frame's filters (Filters::extra).
    void Store(QVariantMap& extra) const;
    static TrackingCondition From(const QVariantMap& extra);
};

class CustomerTracking {
public:
    // The statement of the three reads in one: one row per customer, ordered by code, with the
    // columns c_id, c_name, khlx, lxr, lxdh, ywy, xsrq, xsje, qkje, lxdz.
    static void Prepare(TMyADOQuery& query);
    static TrackedCustomer RowOf(const TMyADOQuery& query);
    // Reads every customer again (database errors reach the caller; the rows held stay then).
    void Read();
    bool Loaded() const { return m_loaded; }
    const QVector<TrackedCustomer>& Rows() const { return m_rows; }

    static bool Matches(const TrackedCustomer& row, const TrackingCondition& condition, const QDate& today);
    // The rows held that meet the condition, in their order.
    QVector<TrackedCustomer> Filter(const TrackingCondition& condition, const QDate& today) const;

private:
    QVector<TrackedCustomer> m_rows;
    bool m_loaded = false;
};

// The telephone numbers to hand to the SMS screen: the given ones in order, blank ones left out.
QStringList PhonesToSend(const QStringList& phones);

// The criteria of "客户销售跟踪分析" beside "查询": the condition combo and its three pages, and
// "群发短信".
class TrackingBar : public QWidget {
    Q_OBJECT
public:
    explicit TrackingBar(QWidget* parent = nullptr);
    TrackingCondition Condition() const;

    QComboBox* ComboBox1;       // 消费时间跟踪 / 消费金额跟踪 / 客户欠款跟踪
    QStackedWidget* Notebook1;  // its three pages
    QRadioButton* RadioButton1; // 显示最后一次消费后 n 天内未再消费的客户
    QSpinBox* SpinEdit1;        // n
    QRadioButton* RadioButton2; // 从未消费过的客户
    QComboBox* ComboBox2;       // =, >, <, <> (total)
    QLineEdit* Edit1;           // amount (total)
    QRadioButton* RadioButton3; // 累计欠款金额
    QComboBox* ComboBox3;       // =, >, <, <> (debt)
    QLineEdit* Edit2;           // amount (debt)
    QRadioButton* RadioButton4; // 无欠款的客户
    QPushButton* BitBtn2;       // 群发短信

Q_SIGNALS:
    void enterPressed();
};

// The telephone numbers of the rows the grid shows, in its order (blank ones left out).
QStringList ShownPhones(AnalysisFrame& window);
// "群发短信": nothing when no row is shown; else the numbers go to the SMS screen.
void SendToShown(AnalysisFrame& window);

AnalysisDescriptor CustomerTrackingReport();

// The customer ranking's statements (Filters: period, partner = the customer's name, typeCodes =
// customer types). Customers: khid (C_ID), khmc (the customer's name), zt, sl (stock units), je, cb
// per customer and kind. Customer types: khlx (the type's name; one row per name), zt, sl, je, cb.
// Lines: id, Date_Time, DW_Name, W_Name, P_ID, P_Name, T_P_Unit, dj, dzl, sl, zje, lr, bz, newest first.
enum class RankingPage { Customers = 0, CustomerTypes = 1, Lines = 2 };
void PrepareRanking(TMyADOQuery& query, RankingPage page, const Filters& filters);

AnalysisDescriptor CustomerRanking();

} // namespace analysis
