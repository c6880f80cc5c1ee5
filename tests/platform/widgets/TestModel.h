#pragma once
// A table model that behaves like the dataset model: field names in the header
// (FieldNameRole), exact values (ExactValueRole, numerics as text), a reset on every re-read.

#include "platform/DataRoles.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

class TestModel : public QAbstractTableModel {
public:
    TestModel(QStringList fields, std::vector<QVariantList> rows, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }

    // A re-read of the data (the window re-opened its query).
    void Reload(std::vector<QVariantList> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void Reload() { Reload(m_rows); }
    // Changes a value without telling anyone (the database was written; the window re-opens).
    void Write(int row, int column, const QVariant& v) { m_rows[size_t(row)][column] = v; }
    const QVariant& At(int row, int column) const { return m_rows[size_t(row)][column]; }

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_fields.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid()) return {};
        const QVariant& v = m_rows[size_t(i.row())][i.column()];
        if (role == ExactValueRole) return v;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (v.isNull()) return QString();
            if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
            return v;
        }
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && (role == Qt::DisplayRole || role == FieldNameRole)) return m_fields.value(s);
        return {};
    }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};
