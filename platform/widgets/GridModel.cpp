/*
 * Turns the cells of a source item model into the text, check states, colours and footers of a
 * grid. Two maps lead to a cell: m_sourceColumn finds the source column by field name, and m_rows
 * gives the source row while a local sort is active. Structural signals of the source pass through
 * sourceAboutToReload and then sourceReloaded, which drop the rows and insert them again with the
 * maps and the sort renewed. Edits go the other way: setData types the input through ParseEdit and
 * hands it to a callback, so the source is not written here. Sums are cached until
 * invalidateFooter.
 */
#include "platform/widgets/GridModel.h"
#include "platform/DataRoles.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DateField.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

// A fixed text under a column without figures goes left even where the cells are centred, as in a
// Date column; counts, sums and texts under figures line up with the cells.
Qt::Alignment GridColumn::FooterAlignment() const
{
    const bool figures = kind == ColumnKind::Integer || kind == ColumnKind::Number || kind == ColumnKind::Money;
    if (footer == FooterKind::Text && !figures) return Qt::AlignLeft | Qt::AlignVCenter;
    return EffectiveAlignment();
}

Qt::Alignment GridColumn::EffectiveAlignment() const
{
    // Alignment flags of zero mean that none was set, so the kind decides.
    if (alignment) return alignment;
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Number:
    case ColumnKind::Money:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnKind::Date:
    case ColumnKind::Check:
        return Qt::AlignCenter;
    case ColumnKind::Text:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

namespace {

// Booleans, strings and Currency are left out on purpose: callers test for those separately,
// because each is read in its own way.
bool isNumericType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(const QVariant& v)
{
    return isNumericType(v) && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
}

// Works on text with a decimal point only, so the zeros of "100" stay. "12.5000" becomes "12.5",
// "3.0000" becomes "3", and "-0.0000" is first cut to "-0" and then turned into "0".
QString trimZeros(QString s)
{
    if (!s.contains(QLatin1Char('.'))) return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

// Exact value of a numeric field when it fits the money type.
std::optional<Currency> exactNumber(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    if (isIntegerType(v)) {
        const qlonglong n = v.toLongLong();
        // The limit is divided instead of multiplying n, so the test itself cannot overflow. A
        // number too large to scale gives nullopt, and formatNumber then falls back to a double.
        if (std::llabs(n) > std::numeric_limits<int64_t>::max() / Currency::kScale) return std::nullopt;
        return Currency::FromInt(n);
    }
    if (isNumericType(v)) {
        const double d = v.toDouble();
        // Infinity, NaN and amounts beyond 9e14 never reach FromDouble; they count as having no
        // exact value.
        if (!std::isfinite(d) || std::fabs(d) > 9e14) return std::nullopt;
        return Currency::FromDouble(d);
    }
    if (v.metaType().id() == QMetaType::Bool) return Currency::FromInt(v.toBool() ? 1 : 0);
    return Currency::Parse(v.toString());
}

// Negative decimals mean "as many as needed": 12.5000 comes out as "12.5". The exact value serves
// up to four decimals; more than four, or a value exactNumber refuses, goes through a double, and
// what is no number at all is returned as its own text.
QString formatNumber(const QVariant& v, int decimals)
{
    if (auto c = exactNumber(v)) {
        if (decimals < 0) return trimZeros(c->ToString(4));
        if (decimals <= 4) return c->ToString(decimals);
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    return decimals < 0 ? QString::number(d, 'g', 15) : QString::number(d, 'f', decimals);
}

// A quantity with `decimals` digits, or with every decimal it holds (up to the four that are
// stored) where fewer would change the figure: 0.0001 never shows as "0.000", nor -107.9999 as
// "-108.000"; 12.5 still shows as "12.500".
QString widenToStored(const QString& shown, const QString& stored, int decimals)
{
    if (decimals < 0) return shown;
    const qsizetype dot = stored.indexOf(QLatin1Char('.'));
    // Digits after the point in the trimmed text. With three decimals asked for, "12.5" holds one
    // and the padded text is kept, while "0.0001" holds four and replaces it.
    const qsizetype held = dot < 0 ? 0 : stored.size() - dot - 1;
    return held > decimals ? stored : shown;
}

QString formatQuantity(const QVariant& v, int decimals)
{
    const QString shown = formatNumber(v, decimals);
    return decimals < 0 ? shown : widenToStored(shown, formatNumber(v, -1), decimals);
}

// Nulls and unreadable text become minus infinity, so they come first in ascending order and last
// in descending order. A sort needs one comparable key for each row, hence no failure result.
double sortNumber(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return -std::numeric_limits<double>::infinity();
    if (isNumericType(v)) return v.toDouble();
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().ToDouble();
    if (auto c = Currency::Parse(v.toString())) return double(c->Units()) / Currency::kScale;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : -std::numeric_limits<double>::infinity();
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Numbers are true when not zero, but text must be one of the listed words: the number 2 is true,
// the text "2" is false. Null and unknown text are false.
bool GridModel::ToBool(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    if (isNumericType(v)) return v.toDouble() != 0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t") ||
           s == QLatin1String("yes") || s == QLatin1String("y") || s == QStringLiteral("是") ||
           s == QStringLiteral("真");
}

void GridModel::SetSourceModel(QAbstractItemModel* source)
{
    if (source == m_source) return;
    // The old source must be cut off first; otherwise its later signals would reload this model
    // although it shows another source.
    for (auto& c : m_connections)
        disconnect(c);
    m_connections.clear();

    // Decided before the columns are filled below. Generated columns change the column count,
    // which needs a full reset; with columns already present only the rows are exchanged.
    // Generated columns stay, so a later source is matched against them by name.
    const bool autoColumns = m_columns.empty() && source;
    if (autoColumns)
        beginResetModel();
    else
        sourceAboutToReload();
    m_source = source;
    if (autoColumns) {
        // Without declared columns every field of the source is shown under its own name.
        for (int c = 0; c < source->columnCount(); ++c) {
            GridColumn col;
            col.fieldName = source->headerData(c, Qt::Horizontal, FieldNameRole).toString();
            if (col.fieldName.isEmpty())
                col.fieldName = source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            col.caption = source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (col.caption.isEmpty()) col.caption = col.fieldName;
            m_columns.push_back(col);
        }
    }
    if (source) {
        // Any structural change is handled as a full reload, so m_rows never has to be patched for
        // single inserted, removed or moved rows.
        auto about = [this] { sourceAboutToReload(); };
        auto done = [this] { sourceReloaded(); };
        m_connections.push_back(connect(source, &QAbstractItemModel::modelAboutToBeReset, this, about));
        m_connections.push_back(connect(source, &QAbstractItemModel::modelReset, this, done));
        m_connections.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, about));
        m_connections.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, done));
        m_connections.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, about));
        m_connections.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, done));
        m_connections.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, about));
        m_connections.push_back(connect(source, &QAbstractItemModel::rowsMoved, this, done));
        m_connections.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, about));
        m_connections.push_back(connect(source, &QAbstractItemModel::columnsInserted, this, done));
        m_connections.push_back(connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, about));
        m_connections.push_back(connect(source, &QAbstractItemModel::columnsRemoved, this, done));
        m_connections.push_back(connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, about));
        m_connections.push_back(connect(source, &QAbstractItemModel::layoutChanged, this, done));
        m_connections.push_back(connect(
            source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
                invalidateFooter();
                if (m_rowCount == 0 || m_columns.empty()) return;
                // Without a sort, grid rows equal source rows and the range can be passed on. With
                // one, neighbouring source rows may be scattered over the grid, so the whole grid
                // is refreshed. The width is always full, because source columns need not stand in
                // grid order. Rows are not sorted again here.
                if (m_rows.empty() && tl.isValid() && br.isValid())
                    Q_EMIT dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
                else
                    Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
            }));
        // When destroyed is emitted only the QObject part of the source remains, so it must not be
        // asked for data. With m_source null, sourceReloaded maps the columns to -1 and leaves the
        // grid without rows.
        m_connections.push_back(connect(source, &QObject::destroyed, this, [this] {
            sourceAboutToReload();
            m_source = nullptr;
            sourceReloaded();
        }));
    }
    if (autoColumns) {
        // applySort depends on both the column map and m_rowCount, so these are set first, all
        // inside the reset.
        mapColumns();
        m_rowCount = m_source ? m_source->rowCount() : 0;
        m_rows.clear();
        applySort();
        endResetModel();
        invalidateFooter();
    } else {
        sourceReloaded();
    }
}

void GridModel::SetColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    // The sort is kept as a column number, which could point to a different field in the new list,
    // so the grid returns to the source's order.
    m_sortColumn = -1;
    m_rows.clear();
    mapColumns();
    m_rowCount = m_source ? m_source->rowCount() : 0;
    endResetModel();
    invalidateFooter();
}

void GridModel::mapColumns()
{
    // Columns start as -1, which stays when the source lacks the field: such a column shows no
    // value, cannot be edited and does not sort.
    m_sourceColumn.assign(m_columns.size(), -1);
    if (!m_source) return;
    const int n = m_source->columnCount();
    QStringList names;
    names.reserve(n);
    for (int c = 0; c < n; ++c) {
        QString f = m_source->headerData(c, Qt::Horizontal, FieldNameRole).toString();
        if (f.isEmpty()) f = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        names << f;
    }
    // Names match without regard to case. If the source has the same name twice, the first column
    // wins; two grid columns may share one source column.
    for (size_t i = 0; i < m_columns.size(); ++i)
        for (int c = 0; c < n; ++c)
            if (names[c].compare(m_columns[i].fieldName, Qt::CaseInsensitive) == 0) {
                m_sourceColumn[i] = c;
                break;
            }
}

int GridModel::ColumnOfField(const QString& fieldName) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int GridModel::SourceColumn(int column) const
{
    return column >= 0 && size_t(column) < m_sourceColumn.size() ? m_sourceColumn[size_t(column)] : -1;
}

int GridModel::SourceRow(int row) const
{
    if (row < 0 || row >= m_rowCount) return -1;
    // With m_rows holding 2, 0, 1, grid row 0 shows source row 2. An empty m_rows means that both
    // numbers are the same.
    return m_rows.empty() ? row : m_rows[size_t(row)];
}

int GridModel::RowOfSource(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= m_rowCount) return -1;
    if (m_rows.empty()) return sourceRow;
    // The reverse of SourceRow by linear search, so its cost grows with the rows while a sort is
    // active. With m_rows holding 2, 0, 1, source row 0 is found at grid row 1.
    const auto it = std::find(m_rows.begin(), m_rows.end(), sourceRow);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

QVariant GridModel::Value(int row, int column) const
{
    const int sr = SourceRow(row);
    const int sc = SourceColumn(column);
    if (sr < 0 || sc < 0 || !m_source) return {};
    const QModelIndex si = m_source->index(sr, sc);
    // The exact value comes first, then the edit value, then the display text. The test is isValid
    // and not isNull, so a typed null from the source stays null and is not replaced by display
    // text.
    QVariant v = m_source->data(si, ExactValueRole);
    if (!v.isValid()) v = m_source->data(si, Qt::EditRole);
    if (!v.isValid()) v = m_source->data(si, Qt::DisplayRole);
    return v;
}

QVariant GridModel::SourceData(int row, int column, int role) const
{
    const int sr = SourceRow(row);
    const int sc = SourceColumn(column);
    if (sr < 0 || sc < 0 || !m_source) return {};
    return m_source->data(m_source->index(sr, sc), role);
}

bool GridModel::IsNullValue(int row, int column) const
{
    const QVariant v = Value(row, column);
    return !v.isValid() || v.isNull();
}

QString GridModel::DisplayText(int row, int column) const
{
    if (column < 0 || size_t(column) >= m_columns.size()) return {};
    const GridColumn& c = m_columns[size_t(column)];
    const QVariant v = Value(row, column);
    // The formatter runs before the null test, so it must cope with null and invalid values; in
    // return it can give them a text.
    if (c.formatter) return c.formatter(v);
    if (!v.isValid() || v.isNull()) return {};
    switch (c.kind) {
    case ColumnKind::Text: {
        // A date or a moment in a text column reads as in a date column.
        if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (v.metaType().id() == QMetaType::Bool || isNumericType(v)) {
            // Let the source's own display speak for booleans; numbers as plain text.
            const QVariant d = m_source->data(m_source->index(SourceRow(row), SourceColumn(column)), Qt::DisplayRole);
            if (d.isValid()) return d.toString();
        }
        return v.toString();
    }
    case ColumnKind::Integer:
        if (isNumericType(v)) return QString::number(v.toLongLong());
        // A whole number held in a decimal field (points in a numeric(19,4) column) without its
        // zero decimals; a fraction it holds is shown, never dropped.
        if (auto e = exactNumber(v)) return trimZeros(e->ToString(4));
        return v.toString();
    case ColumnKind::Number:
    case ColumnKind::Money: {
        const int decimals = c.ShownDecimals();
        // Text that cannot be read as an exact number is shown as it stands; formatNumber might
        // otherwise rewrite it by way of a double.
        if (v.metaType().id() == QMetaType::QString && !exactNumber(v)) return v.toString();
        // Amounts keep their two decimals; quantities never lose one they hold.
        return c.kind == ColumnKind::Number ? formatQuantity(v, decimals) : formatNumber(v, decimals);
    }
    case ColumnKind::Date:
        if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v.toString();
    case ColumnKind::Check:
        // No text: the state of a check cell travels through CheckStateRole in data().
        return {};
    }
    return v.toString();
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The one test behind both flags() and setData(), so a cell offered for editing is also accepted
// there. A column whose field the source lacks is not editable, whatever its own setting.
bool GridModel::IsEditable(int column) const
{
    return !m_readOnly && column >= 0 && size_t(column) < m_columns.size() && m_columns[size_t(column)].editable &&
           SourceColumn(column) >= 0;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || size_t(index.column()) >= m_columns.size()) return {};
    const GridColumn& c = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::EditRole:
        return EditText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.EffectiveAlignment());
    case Qt::CheckStateRole:
        // An invalid value is needed for other kinds: views draw a check box wherever this role
        // returns a valid one.
        if (c.kind != ColumnKind::Check) return {};
        return ToBool(Value(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // The data's own colour of the cell (a row or value drawn in its colour) wins over the
        // column's.
        const QVariant own = SourceData(index.row(), index.column(), role);
        if (own.isValid()) return own;
        if (m_cellColor) {
            // The callback gets the source row but the grid's column number, so its choice follows
            // the record when the grid is sorted.
            const QColor chosen = m_cellColor(SourceRow(index.row()), index.column(), role);
            if (chosen.isValid()) return chosen;
        }
        const QColor& col = role == Qt::BackgroundRole ? c.color : c.fontColor;
        return col.isValid() ? QVariant(col) : QVariant();
    }
    case ExactValueRole:
        return Value(index.row(), index.column());
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (IsEditable(index.column())) {
        if (m_columns[size_t(index.column())].kind == ColumnKind::Check)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row numbers count from 1 down the grid as shown, so they do not move with the records in a
    // sort.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || size_t(section) >= m_columns.size()) return {};
    const GridColumn& c = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return c.TitleCaption();
    case GroupCaptionRole:
        return c.GroupCaption();
    case FieldNameRole:
        return c.fieldName;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

// Figures open with all the decimals they hold, not with those shown: a price of 12.3456 in a
// column of two decimals is edited as "12.3456", so leaving the editor does not round it. setData
// compares against this same text to detect an unchanged cell.
QString GridModel::EditText(int row, int column) const
{
    if (column < 0 || size_t(column) >= m_columns.size()) return {};
    const GridColumn& c = m_columns[size_t(column)];
    const QVariant v = Value(row, column);
    if (!v.isValid() || v.isNull()) return {};
    switch (c.kind) {
    case ColumnKind::Number:
    case ColumnKind::Money:
        if (auto e = exactNumber(v)) return trimZeros(e->ToString(4));
        return v.toString();
    case ColumnKind::Integer:
        if (isNumericType(v)) return QString::number(v.toLongLong());
        if (auto e = exactNumber(v)) return trimZeros(e->ToString(4));
        return v.toString();
    default:
        return DisplayText(row, column);
    }
}

// On false the output value is left untouched. The check for an unchanged cell is not made here
// but in setData.
bool GridModel::ParseEdit(int column, const QString& input, QVariant* value) const
{
    if (column < 0 || size_t(column) >= m_columns.size()) return false;
    const GridColumn& c = m_columns[size_t(column)];
    const QString text = input.trimmed();
    switch (c.kind) {
    // The input is stored untrimmed here, as blanks at the ends may belong to the text; dates and
    // figures use the trimmed form.
    case ColumnKind::Text:
        *value = input;
        return true;
    case ColumnKind::Date: {
        // Blank (no date), or a date the date fields read, kept as "yyyy-MM-dd"; anything else is
        // refused (DateField::InvalidMessage()).
        if (text.isEmpty()) {
            *value = QString();
            return true;
        }
        const QDate d = DateField::Parse(text);
        if (!d.isValid()) return false;
        *value = d.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    // Never refused: text that ToBool does not know is taken as false.
    case ColumnKind::Check:
        *value = ToBool(input);
        return true;
    case ColumnKind::Integer: {
        bool ok = false;
        // Whole numbers only: "12.5" is refused, and so is a blank, which means an integer cell
        // cannot be emptied by typing.
        const qlonglong n = text.toLongLong(&ok);
        if (!ok) return false;
        *value = n;
        return true;
    }
    case ColumnKind::Money:
    case ColumnKind::Number: {
        // The one reading of typed numbers (the dialogs read the same way). A price (money) typed
        // with more than four decimals rounds to four; a quantity or a rate keeps every decimal it
        // was given or is refused, never silently changed.
        TypedNumber::Rule rule;
        rule.exact = c.kind == ColumnKind::Number;
        const std::optional<Currency> m = TypedNumber::Read(text, rule);
        if (!m) return false;
        // The two kinds leave in different types, Currency for money and double for a number, and
        // the edit callback has to accept both.
        if (c.kind == ColumnKind::Money)
            *value = QVariant::fromValue(*m);
        else
            *value = m->ToDouble();
        return true;
    }
    }
    return false;
}

// Nothing is stored and no dataChanged is emitted here: the cell changes on screen when the source
// reports its change. False is returned for a refused value and also for an unchanged one, in
// which case the callback is not called.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !IsEditable(index.column()) || !m_editCallback) return false;
    const GridColumn& c = m_columns[size_t(index.column())];
    QVariant typed;
    if (c.kind == ColumnKind::Check) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole) return false;
        // A view sends a check state, an editor a plain value. Only Qt::Checked counts as true, so
        // a partly checked state is taken as false.
        typed = role == Qt::CheckStateRole ? QVariant(value.toInt() == Qt::Checked) : QVariant(ToBool(value));
        if (typed.toBool() == ToBool(Value(index.row(), index.column()))) return false;
    } else {
        if (role != Qt::EditRole) return false;
        // An invalid value is treated as blank text, which clears a date or text cell and is
        // refused by an integer cell.
        if (value.metaType().id() == QMetaType::QString || !value.isValid()) {
            if (!ParseEdit(index.column(), value.toString(), &typed)) return false;
            // The texts are compared as typed, so "12.50" over a cell that opens as "12.5" still
            // goes to the callback.
            if (value.toString() == EditText(index.row(), index.column())) return false; // nothing changed
        } else {
            // A value that already has a type skips ParseEdit and reaches the callback as given.
            typed = value;
        }
    }
    const int sourceRow = SourceRow(index.row());
    return m_editCallback(sourceRow, index.column(), typed);
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // Only the upper bound is checked, since -1 is a valid request for the source's order.
    if (column >= int(m_columns.size())) return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList oldIndexes = persistentIndexList();
    // Persistent indexes, such as selections, are noted by source row before m_rows is cleared;
    // afterwards the old grid rows could no longer be traced to their records.
    std::vector<int> oldSource;
    oldSource.reserve(size_t(oldIndexes.size()));
    for (const QModelIndex& i : oldIndexes)
        oldSource.push_back(SourceRow(i.row()));

    m_sortColumn = column;
    m_sortOrder = order;
    m_rows.clear();
    applySort();

    // Turns m_rows round so that each index is moved without a search: m_rows of 2, 0, 1 gives 1,
    // 2, 0, so source row 0 is now at grid row 1. It stays empty when the order is the source's
    // own.
    std::vector<int> inverse;
    if (!m_rows.empty()) {
        inverse.assign(m_rows.size(), -1);
        for (size_t r = 0; r < m_rows.size(); ++r)
            inverse[size_t(m_rows[r])] = int(r);
    }
    QModelIndexList newIndexes;
    newIndexes.reserve(oldIndexes.size());
    for (qsizetype i = 0; i < oldIndexes.size(); ++i) {
        const int src = oldSource[size_t(i)];
        const int row = src < 0 ? -1 : (inverse.empty() ? src : inverse[size_t(src)]);
        newIndexes << (row < 0 ? QModelIndex() : index(row, oldIndexes[i].column()));
    }
    changePersistentIndexList(oldIndexes, newIndexes);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Needs m_sortColumn, m_rowCount and the column map to be current. Leaving early with m_rows empty
// is how the source's order is expressed.
void GridModel::applySort()
{
    m_rows.clear();
    if (m_sortColumn < 0 || m_rowCount <= 1 || SourceColumn(m_sortColumn) < 0) return;
    const int n = m_rowCount;
    std::vector<int> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[size_t(i)] = i;
    const GridColumn& c = m_columns[size_t(m_sortColumn)];
    const int sc = SourceColumn(m_sortColumn);
    auto value = [&](int sr) {
        const QModelIndex si = m_source->index(sr, sc);
        QVariant v = m_source->data(si, ExactValueRole);
        if (!v.isValid()) v = m_source->data(si, Qt::EditRole);
        return v;
    };
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    if (c.kind == ColumnKind::Integer || c.kind == ColumnKind::Number || c.kind == ColumnKind::Money ||
        c.kind == ColumnKind::Check) {
        // Keys are read once for each row, as a comparison that asked the source would repeat the
        // look-ups many times over.
        std::vector<double> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const QVariant v = value(i);
            keys[size_t(i)] = c.kind == ColumnKind::Check ? (ToBool(v) ? 1.0 : 0.0) : sortNumber(v);
        }
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            // Descending swaps the operands instead of reversing the result, so the stable sort
            // keeps rows with equal keys in source order in both directions.
            return desc ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
        });
    } else {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        // Digits inside text compare by their value, so "A9" comes before "A10".
        collator.setNumericMode(true);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const QVariant v = value(i);
            keys.push_back(collator.sortKey(v.isNull() ? QString() : v.toString()));
        }
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return desc ? keys[size_t(b)].compare(keys[size_t(a)]) < 0 : keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
    }
    m_rows = std::move(rows);
}

void GridModel::sourceAboutToReload()
{
    // Several announcements may arrive before one completion; only the first drops the rows and
    // emits the signal.
    if (m_reloading) return;
    m_reloading = true;
    // Emitted before the rows go, because the removal invalidates persistent indexes: a listener
    // that wants to return to a record must note it now and find it again on rowsReloaded.
    Q_EMIT rowsAboutToBeReloaded();
    if (m_rowCount > 0) {
        beginRemoveRows({}, 0, m_rowCount - 1);
        m_rowCount = 0;
        m_rows.clear();
        endRemoveRows();
    }
}

void GridModel::sourceReloaded()
{
    // A completion without an announcement still drops the old rows first, so the two reload
    // signals stay paired and the insert below starts from zero rows.
    if (!m_reloading) sourceAboutToReload();
    m_reloading = false;
    // The source's columns may have changed too, and applySort looks up its column in this map.
    mapColumns();
    const int n = m_source ? m_source->rowCount() : 0;
    if (n > 0) {
        beginInsertRows({}, 0, n - 1);
        // The count must be set before applySort, which reads it, and both before endInsertRows,
        // after which views ask for the rows. m_sortColumn is kept, so a sort survives the reload.
        m_rowCount = n;
        applySort();
        endInsertRows();
    }
    invalidateFooter();
    Q_EMIT rowsReloaded();
}

void GridModel::invalidateFooter()
{
    m_footerValid = false;
    Q_EMIT footerChanged();
}

// Starts the footer afresh: every column's value is computed when it is first asked for (a grid
// paints only the footers of the columns it shows; an invalid value means "not computed yet").
void GridModel::computeFooter() const
{
    m_footer.assign(m_columns.size(), QVariant());
    m_footerValid = true;
}

QVariant GridModel::FooterValue(int column) const
{
    if (column < 0 || size_t(column) >= m_columns.size()) return {};
    // The size test also catches a changed number of columns, which would make the index below run
    // past the cache.
    if (!m_footerValid || m_footer.size() != m_columns.size()) computeFooter();
    const GridColumn& c = m_columns[size_t(column)];
    // Only sums are kept here: a column's footer may be set again after it was shown.
    switch (c.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return c.footerText;
    case FooterKind::Count:
        return qlonglong(m_rowCount);
    case FooterKind::Sum:
        break;
    }
    // A reference into the cache, so the assignments in the return statements below store the sum
    // as well as returning it.
    QVariant& f = m_footer[size_t(column)];
    if (f.isValid()) return f;
    const int sc = SourceColumn(column);
    // One look-up a cell: the exact value, or what the cell shows when the source has none.
    auto cell = [&](int r) {
        const QModelIndex si = m_source->index(r, sc);
        QVariant v = m_source->data(si, ExactValueRole);
        if (!v.isValid()) v = m_source->data(si, Qt::EditRole);
        return v;
    };
    if (c.kind == ColumnKind::Integer) {
        // Whole numbers add up as such; those a decimal field holds (points kept as numeric) add
        // by their exact value, so that no cell is left out of the sum.
        qlonglong sum = 0;
        Currency held;
        // With the field missing the loop does not run and the sum is zero.
        for (int r = 0; sc >= 0 && r < m_rowCount; ++r) {
            const QVariant v = cell(r);
            if (v.isNull()) continue;
            if (isIntegerType(v)) sum += v.toLongLong();
            else if (auto e = exactNumber(v)) held += *e;
        }
        // The type of the result depends on the cells: integers adding to 3 with decimals 2.5 and
        // 1.5 give the whole number 7, whereas 3 with 2.5 alone gives a Currency of 5.5, so the
        // fraction is not lost.
        if (held.Rounded(0) == held) return f = sum + held.Units() / Currency::kScale;
        return f = QVariant::fromValue(held + Currency::FromInt(sum));
    }
    Currency sum;
    for (int r = 0; sc >= 0 && r < m_rowCount; ++r) {
        const QVariant v = cell(r);
        if (v.isNull()) continue;
        // Cells that do not read as a number are passed over and do not spoil the sum.
        if (auto e = exactNumber(v)) sum += *e;
    }
    return f = QVariant::fromValue(sum);
}

QString GridModel::FooterDisplayText(int column) const
{
    const QVariant v = FooterValue(column);
    if (!v.isValid()) return {};
    const GridColumn& c = m_columns[size_t(column)];
    if (c.footer == FooterKind::Text) return v.toString();
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        const Currency sum = v.value<Currency>();
        // The column's formatter receives the sum as text, not as a Currency; whole sums and
        // counts do not pass through it.
        if (c.formatter) return c.formatter(QVariant(sum.ToSqlText()));
        const int decimals = c.ShownDecimals();
        const QString stored = trimZeros(sum.ToString(4));
        if (decimals < 0) return stored;
        const QString shown = sum.ToString(std::min(decimals, 4));
        // A quantity total of 12.3456 in a column of two decimals is shown in full, while money
        // keeps to its two decimals.
        return c.kind == ColumnKind::Number ? widenToStored(shown, stored, decimals) : shown;
    }
    // Here the footer text serves as a prefix: "Rows: " over 12 rows gives "Rows: 12".
    if (c.footer == FooterKind::Count) return c.footerText + QString::number(v.toLongLong());
    return QString::number(v.toLongLong());
}
