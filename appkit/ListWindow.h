#pragma once
// The base of every list and query window: a work window (docked, or shown modally) with
//   - a criteria bar: the date range with "更多查询" (the period menu, PeriodMenu.h), a warehouse
//     chooser, an operator chooser, a search text and "查询" -- each only where the window has it;
//   - the grid (DataGrid) over the window's own query;
//   - a status line with the window's key texts ("  F2-导出 F3-打印 Esc-退出");
//   - the shared toolbar 导出 (F2), 打印 (F3), 查看单据 / 查看明细 (F4, double click, Enter), 退出
//     (Esc), or a toolbar of the window's own (ButtonRow.h table) that may use the shared actions;
//   - the grid's context menu: the shared actions and "设置显示列".
// 打印 previews the grid fitted to the page width under the window's title with the footer
// "第N页/共M页     打印时间：" and the date and time.
//
// A subclass is a small file: it gives its columns, its criteria (Options), the bound statement
// (PrepareQuery) and its key numbers (AfterQuery):
//
//     class TF_X : public ListWindow {
//     public:
//         TF_X(QWidget* parent = nullptr) : ListWindow("F_X", "某某查询", parent)
//         {
//             Grid->AddColumn("Date_Time", "日期", 140).FooterText("记录数：");
//             Options o;
//             o.operators = true;
//             o.periods.year = PeriodRules::Year::Days365Back;
//             o.rereadOn = {DataKind::Documents};
//             Build(o);
//             RunQuery();
//         }
//     protected:
//         void PrepareQuery(TMyADOQuery& q) override { ... q.Param("d1", DayStart(DateFrom())) ... }
//     };
//
// The query re-runs on a data-change notice of a kind in Options::rereadOn, once it has run
// (never before the first run) and while the window holds no unsaved edits (HasUnsavedEdits).

#include "appkit/ButtonRow.h"
#include "appkit/PeriodMenu.h"
#include "appkit/WorkWindow.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class DataGrid;
class GridFilterRow;
class QBoxLayout;
class QComboBox;
class QDialog;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TDataSetModel;

class ListWindow : public TDockForm {
    Q_OBJECT
public:
    ListWindow(const QString& formName, const QString& caption, QWidget* parent = nullptr);
    ~ListWindow() override;

    struct Options {
        // Criteria bar (objectNames DateTimePicker1/2, SpeedButton1 "更多查询", WareBox, OperatorBox,
        // SearchEdit, Button1 "查询").
        bool dates = true;
        QString dateLabel = QStringLiteral("查询时间：");
        bool periodMenu = true;
        PeriodRules periods;
        Period initialPeriod = Period::Today;
        bool warehouses = false;
        QString warehouseLabel = QStringLiteral("仓库：");
        QString allWarehouses = QStringLiteral("所有仓库");
        bool operators = false;
        QString operatorLabel = QStringLiteral("操作员：");
        QString allOperators = QStringLiteral("所有操作员");
        bool search = false;
        QString searchLabel = QStringLiteral("查询内容：");
        bool queryButton = true;
        // Toolbar: empty -> the shared one (导出 F2, 打印 F3, openCaption F4 when set, 退出 Esc).
        QList<ButtonDef> toolbar;
        QString openCaption; // "查看单据" or "查看明细"; empty: the window opens nothing
        // Status line; empty -> the keys of the shared toolbar.
        QString status;
        // Export file name offered, print heading (default: the caption).
        QString exportName;
        QString printTitle;
        // "打印" previews an empty grid too (else it does nothing).
        bool printEmpty = false;
        // Kinds of data whose change makes the window query again.
        QList<DataKind> rereadOn;
        // A filter row above the grid (GridFilterRow.h): typing narrows the rows loaded; a new
        // run of the query keeps the typed texts applied.
        bool filterRow = false;
    };

    // The window's own query and its grid.
    TMyADOQuery Query;
    DataGrid* Grid = nullptr;

    // "查询": the statement with the criteria as they are now. False (after the message) on a
    // database error; the grid is then empty. A window that runs its views its own way (the
    // analysis reports) overrides it; every trigger of the base (查询, Enter, the period menu, a
    // data-change notice) comes here.
    virtual bool RunQuery();
    bool HasRun() const { return m_hasRun; }
    int QueryRuns() const { return m_runs; }

    // The criteria.
    QDate DateFrom() const;
    QDate DateTo() const;
    void SetDates(const QDate& from, const QDate& to);
    // Sets the dates of the period on today (the window's rules) and runs the query.
    void ChoosePeriod(Period period, const QDate& today = QDate::currentDate());
    QString Warehouse() const; // empty: every warehouse
    QString Operator() const;  // empty: every operator
    QString SearchText() const;

    // The shared actions.
    void ExportClick();
    void PrintClick();
    void OpenClick();

    // The start of a day and of the day after, "yyyy-MM-dd 00:00:00", for a range on Date_Time
    // (>= from-day and < the day after to-day).
    static QString DayStart(const QDate& day);
    static QString DayAfter(const QDate& day);

    // The status line's text.
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // The window shown modally by an opener that runs a dialog: a dialog of its own around it,
    // with the window's objectName and title. A list window inside such a dialog (this one or the
    // one an opener of the registry makes) closes the dialog when it closes (退出, Esc), and
    // closes itself (FormClose) when the dialog ends.
    static std::unique_ptr<QDialog> InDialog(ListWindow* window, QWidget* parent);

protected:
    // Builds the window from the options; the subclass has added its grid columns before.
    void Build(const Options& options);
    // The statement with bound values from the criteria (the query is closed and cleared).
    virtual void PrepareQuery(TMyADOQuery& query) = 0;
    // After a successful run: key numbers for the status line, footers, ...
    virtual void AfterQuery() {}
    // 查看单据 / 查看明细 on the current row.
    virtual void OpenRow() {}
    // The names of the choosers (after their "all" item).
    virtual QStringList WarehouseNames();
    virtual QStringList OperatorNames();
    // Extra entries of the grid's context menu, added before "设置显示列".
    virtual void AddContextActions(QMenu* menu) { Q_UNUSED(menu); }
    // True while the window holds edits it has not saved (no re-read then).
    virtual bool HasUnsavedEdits() const { return false; }
    // The rows shown were narrowed or changed by the window itself: shows them again.
    void ReloadGrid();

    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QVBoxLayout* MainLayout = nullptr;
    QBoxLayout* CriteriaBar = nullptr;
    ButtonRow Toolbar;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* PeriodButton = nullptr;
    QComboBox* WareBox = nullptr;
    QComboBox* OperatorBox = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QPushButton* QueryButton = nullptr;
    QLabel* StatusBar1 = nullptr;
    TDataSetModel* Model = nullptr;
    GridFilterRow* FilterRow = nullptr; // with Options::filterRow

private:
    void fillChooser(QComboBox* box, const QString& all, const QStringList& names);
    void showContextMenu(const QPoint& globalPos);
    void dataChanged(DataKind kind);

    Options m_options;
    QPointer<QDialog> m_frame; // the dialog around the window when it is shown modally
    bool m_hasRun = false;
    int m_runs = 0;
};
