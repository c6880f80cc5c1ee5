#pragma once
// What the data module hands to the report engine: query snapshots as data links, the company's
// variables and logo, and the values of the label report.

#include "core/db/TMyADOQuery.h"
#include "platform/report/ReportEngine.h"

#include <memory>

// The rows of a query as they are now (a copy: later changes of the query do not reach the report).
class QueryRowSource : public ReportRowSource {
public:
    explicit QueryRowSource(const TMyADOQuery& query);
    int RowCount() const override { return m_rows; }
    QStringList FieldNames() const override { return m_fields; }
    int FieldIndex(const QString& name) const override;
    QVariant Value(int row, int field) const override;

private:
    QStringList m_fields;
    QVector<QVariant> m_cells;
    int m_rows = 0;
};

std::shared_ptr<const ReportRowSource> SnapshotOf(const TMyADOQuery& query);

// Sets the company variables "单位名称", "单位地址", "邮政编码", "单位联系电话", "传真号码", "网址", the
// picture "Picture1" (the company logo, or none) and the capital-amount format of a report.
void LoadReport(Report& report);

// The value of a label field for label entry recNo + 1 of LabelBuffer: "药品编号", "药品名称", "条码",
// "单价", "会员价", "单位", "规格", "剂型", "产地", "类型", "通用名"; empty for any other name.
QString frxReport4GetValue(const QString& name, int recNo);
// The eleven names above, in that order.
const QStringList& LabelValueNames();
