/*
 * Writes a grid's visible columns to a workbook in one pass from top to bottom: titles, data rows,
 * then the footer. A single row counter runs through all three, so each part starts where the one
 * before ended. Sheet columns are positions in the visible list, while the grid and its model are
 * asked by the grid's own column index. The dialog version picks the file name, calls the plain
 * export and reports the outcome to the operator.
 */
#include "platform/widgets/GridExport.h"
#include "platform/widgets/FileSizes.h"
#include "platform/MsgBox.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Two decimals give "0.00" and none gives "0"; a negative count gives an empty format, so the
// column sets no number of digits.
QString numberFormat(const GridColumn& c)
{
    const int d = c.ShownDecimals();
    if (d < 0) return QString();
    if (d == 0) return QStringLiteral("0");
    return QStringLiteral("0.") + QString(d, QLatin1Char('0'));
}

// Gives 2 for centred, 3 for right and 1 for everything else, the numbers the cell styles below
// take as their alignment.
int alignOf(const GridColumn& c)
{
    const Qt::Alignment a = c.EffectiveAlignment();
    if (a & Qt::AlignHCenter) return 2;
    if (a & Qt::AlignRight) return 3;
    return 1;
}

// The exact value of a numeric cell as a number; false when it is none.
bool numericValue(const QVariant& v, double* out)
{
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        *out = v.value<Currency>().ToDouble();
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        *out = v.toDouble();
        return true;
    default:
        break;
    }
    // Other types are tried through their text, so a stored " 12.5 " still becomes 12.5. *out is
    // left alone when the text is no number.
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok) *out = d;
    return ok;
}

} // namespace

bool ExportGridToXlsx(const DataGrid* grid, const QString& fileName, QString* error)
{
    if (!grid) return false;
    const QList<int> cols = grid->VisibleColumns();
    XlsxWriter w(fileName, grid->window() ? grid->window()->windowTitle() : QString());
    if (!w.IsOpen()) {
        if (error) *error = QStringLiteral("无法创建文件：%1").arg(fileName);
        return false;
    }
    XlsxWriter::CellStyle titleStyle;
    titleStyle.bold = true;
    titleStyle.border = true;
    titleStyle.align = 2;
    const auto title = w.AddFormat(titleStyle);
    XlsxWriter::CellStyle footerStyle;
    footerStyle.bold = true;
    const auto footerText = w.AddFormat(footerStyle);

    bool twoLevel = false;
    for (int c : cols)
        if (!grid->Column(c).GroupCaption().isEmpty()) twoLevel = true;

    int row = 0;
    if (twoLevel) {
        // With "库存|数量", "库存|金额" and "名称", the first pass merges columns 0 to 1 of row 0 under "库存"
        // and writes both lower titles in row 1. The next pass starts at column 2 and merges its
        // rows 0 and 1, as it has no upper title.
        for (int i = 0; i < cols.size();) {
            const GridColumn& c = grid->Column(cols[i]);
            const QString g = c.GroupCaption();
            if (g.isEmpty()) {
                w.Merge(0, i, 1, i, c.TitleCaption(), title);
                ++i;
                continue;
            }
            int j = i;
            // Only neighbours in the visible list join a run; the same upper title further along
            // starts a new merged cell.
            while (j + 1 < cols.size() && grid->Column(cols[j + 1]).GroupCaption() == g)
                ++j;
            w.Merge(0, i, 0, j, g, title);
            for (int k = i; k <= j; ++k)
                w.WriteText(1, k, grid->Column(cols[k]).TitleCaption(), title);
            i = j + 1;
        }
        row = 2;
    } else {
        for (int i = 0; i < cols.size(); ++i)
            w.WriteText(0, i, grid->Column(cols[i]).TitleCaption(), title);
        row = 1;
    }
    // At this point row is both the number of title rows and the index of the first data row.
    w.FreezeRows(row);

    // One format per visible column, found by position i and not by the grid's column index; data
    // cells and numeric footers share it.
    std::vector<XlsxWriter::Format> formats;
    for (int i = 0; i < cols.size(); ++i) {
        const GridColumn& c = grid->Column(cols[i]);
        XlsxWriter::CellStyle style;
        style.align = alignOf(c);
        style.numFormat = numberFormat(c);
        formats.push_back(w.AddFormat(style));
        // Pixels become a sheet width by dividing by 7, with 4 as the least: 140 pixels give 20,
        // and 14 would give 2 but are raised to 4.
        w.SetColumnWidth(i, std::max(4.0, grid->ColumnWidth(cols[i]) / 7.0));
    }

    const GridModel* m = grid->Model();
    const int rows = m->rowCount();
    // row advances along with r, so after the loop it points at the line below the data, where the
    // footer goes.
    for (int r = 0; r < rows; ++r, ++row) {
        for (int i = 0; i < cols.size(); ++i) {
            const int col = cols[i];
            const GridColumn& c = grid->Column(col);
            const QVariant v = m->Value(r, col);
            // The formatter comes before the empty check, so it also receives null values and may
            // show a text for them. Its result is written as text even in a numeric column.
            if (c.formatter) {
                w.WriteText(row, i, c.formatter(v), formats[size_t(i)]);
                continue;
            }
            if (!v.isValid() || v.isNull()) continue;
            double d = 0;
            switch (c.kind) {
            case ColumnKind::Integer:
            case ColumnKind::Number:
            case ColumnKind::Money:
                // A value that can't be read as a number is written as the grid displays it, so it
                // isn't lost from the sheet.
                if (numericValue(v, &d))
                    w.WriteNumber(row, i, d, formats[size_t(i)]);
                else
                    w.WriteText(row, i, m->DisplayText(r, col), formats[size_t(i)]);
                break;
            case ColumnKind::Check:
                w.WriteBool(row, i, GridModel::ToBool(v), formats[size_t(i)]);
                break;
            case ColumnKind::Text:
            case ColumnKind::Date:
                w.WriteText(row, i, m->DisplayText(r, col), formats[size_t(i)]);
                break;
            }
        }
    }

    if (grid->FooterVisible()) {
        for (int i = 0; i < cols.size(); ++i) {
            const GridColumn& c = grid->Column(cols[i]);
            const QVariant f = grid->FooterValue(cols[i]);
            switch (c.footer) {
            case FooterKind::None:
                break;
            case FooterKind::Text:
                w.WriteText(row, i, f.toString(), footerText);
                break;
            case FooterKind::Count:
                // A count with its label ("记录数：12") is written as the text the footer shows.
                if (!c.footerText.isEmpty())
                    w.WriteText(row, i, grid->FooterText(cols[i]), footerText);
                else
                    w.WriteNumber(row, i, double(f.toLongLong()), formats[size_t(i)]);
                break;
            case FooterKind::Sum: {
                double d = 0;
                // A sum that gives no number leaves its footer cell unwritten.
                if (numericValue(f, &d)) w.WriteNumber(row, i, d, formats[size_t(i)]);
                break;
            }
            }
        }
    }
    return w.Close(error);
}

bool ExportGridWithDialog(DataGrid* grid, QWidget* parent, const QString& suggestedName, const QString& doneMessage)
{
    if (!grid || grid->RowCount() == 0) return false;
    QFileDialog dialog(parent ? parent : grid->window(), QStringLiteral("导出到Excel文件"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    // FileSizes::Apply() needs Qt's own file model, which a native dialog doesn't have.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Excel 文件 (*.xlsx)"));
    FileSizes::Apply(&dialog);
    if (!suggestedName.isEmpty()) dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    QString fileName = dialog.selectedFiles().first();
    // Upper or lower case doesn't matter, so "a.XLSX" stays as it is, while "a.xls" becomes
    // "a.xls.xlsx".
    if (QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        fileName += QStringLiteral(".xlsx");
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ExportGridToXlsx(grid, fileName, &error);
    // The wait cursor is taken off before either message box opens, or it would stay over the box
    // while the operator answers.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        MsgBox::Error(QStringLiteral("导出失败：") + error, QStringLiteral("系统信息"), grid->window());
        return false;
    }
    MsgBox::Info(doneMessage.isEmpty() ? QStringLiteral("导出完成！") : doneMessage, QStringLiteral("系统信息"),
                 grid->window());
    return true;
}
