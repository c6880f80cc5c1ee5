#pragma once
// "员工提成统计" (TF_ygtctj), docked: one row per active employee (or the one chosen in "经办人：")
// with the sales amount, sales profit, commission mode, commission amount and remark of the period,
// as Commission.h computes them, and the total row "合计". Cells hold the texts shown (money with
// two decimals); an employee whose mode lies outside 0..4 shows name, S and P only and adds nothing
// to the totals. 导出 (F2) writes the list as shown, total row included, to an .xlsx file; 打印 (F3)
// lays it out through the report engine (A4 portrait, "员工提成" above, the dates below) and opens
// the preview. A double click on a row of mode "按商品销售提成" opens TF_tcmx modally on the same
// dates and employee; other rows and the total row open nothing. "本年" is today - 365 days.
//
// "员工提成明细" (TF_tcmx), modal: the sales lines of one employee in the period with their
// commission (BuildCommissionLines), footers "记录数：", the sums of 数量, 总金额 and 提成金额;
// export and print of the grid ("(" + name + ")提成明细" above it).

#include "appkit/ListWindow.h"
#include "appkit/QueryWindow.h"
#include "finance/commission/Commission.h"
#include "platform/report/ReportTemplate.h"

class QLabel;
class Report;

namespace finance {

class TF_ygtctj : public ListWindow {
    Q_OBJECT
public:
    explicit TF_ygtctj(QWidget* parent = nullptr);

    // The list's fields: ygmc, xsje, xslr, tcms, tcje, bz (texts as shown).
    static const QStringList& ListFields();
    // The captions of the columns, as the export's first row.
    static const QStringList& ListTitles();

    bool RunQuery() override;
    // The employee combo ("所有员工" + the active employees' names).
    QComboBox* EmployeeBox() const { return OperatorBox; }
    // The rows computed by the last query (without the total row).
    const QList<CommissionRow>& Rows() const { return m_rows; }

    void ExportClick();
    void PrintClick();
    // The list as a report (A4 portrait, page header "员工提成", the dates under the rows).
    void FillReport(Report& report) const;
    static ReportTemplate ListTemplate();
    // The double click on a row (of the query's rows): TF_tcmx for a mode-1 row, nothing otherwise.
    void OpenDetail(int sourceRow);

protected:
    void PrepareQuery(TMyADOQuery& query) override { Q_UNUSED(query); }
    QStringList OperatorNames() override;

private:
    QList<CommissionRow> m_rows;
};

class TF_tcmx : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_tcmx(QWidget* parent = nullptr);

    // The caller's dates and employee; runs the query.
    void Open(const QDate& from, const QDate& to, const QString& employee);
    QString Employee() const { return m_employee; }

protected:
    void PreparePage(int page, TMyADOQuery& query) override;

private:
    QString m_employee;
    QLabel* m_name = nullptr;
};

} // namespace finance
