#pragma once
// The base of every document query window (purchase documents, sales documents, counter receipts,
// payables and receivables, stock and member queries): a ListWindow (docked, or modal through
// ListWindow::InDialog) with one filter set over several views.
//
// What the base owns:
//   - Filters, each only when the window asks for it (QueryOptions): the two dates "查询日期："
//     with "更多查询" (its 本周 and 本年 as the window's PeriodRules say), the kind box
//     (AdvComboBox1, the window's items, index 0 = all), warehouses (AdvComboBox2, "所有仓库" +
//     the operator's UserWareList), employees (AdvComboBox4, "所有员工" + the active employees),
//     the category (AdvEditBtn1, "所有类型", its button opens the category panel Panel1 with the
//     goods tree), the search text (AdvEdit1) and the party (AdvEditBtn2, its button opens the
//     lookup panel Panel2), and "查询" (BitBtn1). A change of kind, warehouse or employee, Enter in
//     the search text and every period run the query.
//   - The category: "确定" or a double click takes the node; TypeCodes() are the node's code and
//     every descendant's ("所有类型" or no node: none). A statement binds them as one array:
//         q.SQL.Add(" and p.P_Specifications = any(cast(:types as varchar[]))");
//         q.Param("types", TypeArray());
//   - The party lookup: Enter in the party field filters the lookup (PrepareLookup with the
//     trimmed text); one hit is taken, none keeps the focus, more go to the lookup; Enter on a
//     blank field with the lookup hidden runs the query; Up/Down move through the shown lookup;
//     "选中", Enter or a double click in the lookup take its row (LookupName), hide the lookup,
//     run the query and focus the field; "取消" hides it.
//   - Criteria of each view's own (QueryOptions::sharedCriteria false): the window puts its filters
//     on the views' pages itself; no shared filter row is made, "查询" (RunQuery) runs the view
//     shown alone and RunPage(n) runs view n alone.
//   - Views: pages of PageControl1 (AddPage), each a grid over its own query (view 0 is the
//     ListWindow's Grid and Query), with footers, a layout kept in "Grid.ini" under the form's
//     name and the context menu "设置显示列" + the page's entries. "查询" runs every view's
//     statement (PreparePage), except views marked computedWhenShown, which run only while they
//     are shown (and keep their rows otherwise); a view's rows can be computed in memory
//     (LoadPage, ClassificationTable). View 0 may have a detail grid, re-read (PrepareDetail) on
//     every change of its current row, under "单据号码：" + DetailNumber(); an empty view 0 clears
//     both.
//   - A view may have a filter row above its grid (QueryPage::filterRow): typing narrows the rows
//     loaded, and the narrowing holds over every new run of the view.
//   - Export (导出, the page's grid), print (打印, the page's printTitle, the footer
//     "第N页/共M页     打印时间：..."), "查看单据" (DocumentOfRow, previewed through the kit's print
//     dispatch), drill-downs (DrillDown: a text into the search field, a page shown, the query run).
//   - The reversal flow (反结账 UnpostClick, 删除单据 DeleteClick), on the current row of view 0
//     whatever page is shown: the right (QueryOptions unpostRight / deleteRight, the permission box);
//     nothing listed: nothing; the window's refusal (RefuseReversal, such as counter receipts);
//     TF_wx_fjz (with the window's party caption) or TF_Delete_dj with its reason; the document
//     kind's business class (MakeReversal, core/docs/DocumentReversal.h) in one transaction;
//     "反结账完成！" / "删除单据完成！" or the error under "反结账失败" / "删除单据失败"; the query
//     runs again.
//
// Keys come from the window's toolbar table (QueryOptions::toolbar, ButtonRow.h): F2 导出, F3 打印,
// F4 查看单据 here; the accounts windows put payment on F2. StandardTools() makes the usual table.
//
//     class TF_X : public TQueryWindow {
//         TF_X() : TQueryWindow("F_X", "某某查询") {
//             QueryPage& docs = AddPage("单据查询", "DBGridEh1", "单据表");
//             docs.grid->AddColumn("id", "单据号", 130).FooterText("记录数：");
//             AddDetail(docs, "DBGridEh4", "该单据商品明细");
//             QueryOptions o; o.kinds = {"所有单据", "进货单据", "退货单据"}; ...
//             o.toolbar = StandardTools(true);
//             BuildQuery(o);
//             RunQuery();
//         }
//         void PreparePage(int page, TMyADOQuery& q) override { ... }
//     };

#include "appkit/ListWindow.h"
#include "core/docs/DocumentQuery.h"
#include "core/docs/DocumentReversal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class GridFilterRow;
class QLabel;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class QFrame;
class QToolButton;
class WaitCursor;

class TQueryWindow : public ListWindow {
    Q_OBJECT
public:
    TQueryWindow(const QString& formName, const QString& caption, QWidget* parent = nullptr);
    ~TQueryWindow() override;

    // An entry of a view's context menu: an empty caption is a separator; entries naming a submenu
    // go into that submenu (made where its first entry stands). The members a brace list may leave
    // out have their own initializers.
    struct MenuEntry {
        QString caption;
        std::function<void()> action;
        bool enabled = true;
        QString submenu{};
    };

    struct QueryPage {
        int index = 0;
        QWidget* widget = nullptr;     // the tab page
        DataGrid* grid = nullptr;
        TMyADOQuery* query = nullptr;
        TDataSetModel* model = nullptr;
        QString printTitle;
        bool computedWhenShown = false; // "查询" runs it only while the page is shown
        QList<MenuEntry> menu;          // after "设置显示列"
        bool contextMenu = true;        // false: the grid has no context menu at all
        bool columnChooser = true;      // "设置显示列" (and a separator) before the entries
        bool filterRow = false;         // a filter row above the grid (GridFilterRow.h)
        GridFilterRow* filters = nullptr;
        bool printEmpty = false;        // "打印" previews an empty grid too (else it does nothing)
        // The detail of view 0 (AddDetail).
        DataGrid* detail = nullptr;
        TMyADOQuery* detailQuery = nullptr;
        TDataSetModel* detailModel = nullptr;
        QLabel* detailNumber = nullptr;
        QList<MenuEntry> detailMenu;
    };

    struct QueryOptions {
        PeriodRules periods;
        Period initialPeriod = Period::Today;
        bool dates = true; // false: no period (DateFrom() 2000-01-01, DateTo() today)
        QString dateLabel = QStringLiteral("查询日期：");
        QStringList kinds; // empty: no kind box
        QString kindLabel = QStringLiteral("单据类型：");
        bool warehouses = true;
        QString warehouseLabel = QStringLiteral("仓库名称：");
        QString allWarehouses = QStringLiteral("所有仓库");
        bool employees = true;
        QString employeeLabel = QStringLiteral("经办人：");
        QString allEmployees = QStringLiteral("所有员工");
        bool categories = false;
        QString categoryLabel = QStringLiteral("商品类型：");
        QString allCategories = QStringLiteral("所有类型");
        QString categoryStart; // what the category field reads before a choice; empty: allCategories
        // The tree: the goods categories ("Part_Class") or the customer types ("Customer_Type").
        QString categoryTable = QStringLiteral("Part_Class");
        bool search = true;
        QString searchLabel = QStringLiteral("单据号/商品：");
        QString searchHint = QStringLiteral("也可以输入其它的相关信息进行查询");
        bool party = false; // the lookup's columns are added to LookupGrid before BuildQuery
        QString partyLabel;
        QString partyHint;
        bool searchAfterParty = false; // a picked party moves the focus on to the search text
        bool partyAsTyped = false;     // the lookup gets the party text as typed (else trimmed)
        bool partyAfterCategory = false; // a picked category moves the focus on to the party field
        QList<ButtonDef> toolbar; // empty: StandardTools(false)
        QString status;
        std::optional<RightId> unpostRight;
        std::optional<RightId> deleteRight;
        QString partyCaption = QStringLiteral("客户名称："); // beside the partner in TF_wx_fjz
        QString partyColumn; // view 0's column naming the partner the reversal dialogs show; empty: none
        // False: every view has criteria of its own, which the window puts on its page; the filters
        // above (dates included) are not made and a run of the query runs the view shown alone.
        bool sharedCriteria = true;
    };

    // The document a row stands for: the print kind (DocPrefix, "RK", "TH", ...) and its number.
    struct DocumentRef {
        QString kind;
        QString id;
        bool archive = false; // a reversed document, printed from the archive
    };

    // The document of view 0's current row, as the reversal dialogs show it.
    struct ReversalTarget {
        QString id;
        int kind = 0;
        QString date;
        QString party;
        QString warehouse;
    };

    // ---- Filters.
    int KindIndex() const;          // 0 = all
    QString WarehouseFilter() const; // empty: all
    QString EmployeeFilter() const;  // empty: all
    QString SearchFilter() const;    // trimmed
    QString PartyFilter() const;     // trimmed
    const QStringList& TypeCodes() const { return m_typeCodes; }
    QString TypeArray() const;       // TypeCodes() as one array parameter
    QString CategoryText() const;
    // The filters above as the document views' statements take them (core/docs/DocumentQuery.h).
    docs::DocumentQueryFilter DocumentFilter() const;
    // Chooses the category node of that code (tests, openers), as "确定" does.
    bool ChooseCategory(const QString& code);
    // Takes the party name, as choosing it in the lookup does (runs the query).
    void ChooseParty(const QString& name);

    // ---- Views.
    // "查询": every view (shared criteria) or the view shown alone (criteria of each view's own).
    bool RunQuery() override;
    // Runs view `index` alone (view 0 with shared criteria runs the others after it); false after
    // the message on a database error, the view then empty.
    bool RunPage(int index);
    int PageCount() const { return int(m_pages.size()); }
    QueryPage& Page(int index) { return *m_pages[size_t(index)]; }
    int CurrentPage() const;
    void ShowPage(int index);
    // The search text becomes `text`, page `page` is shown, the query runs.
    void DrillDown(const QString& text, int page);
    // DrillDown with the column `field` of the current row of `rows`; nothing on a closed or empty view.
    void DrillDownRow(TMyADOQuery& rows, const char* field, int page);

    // ---- Commands.
    void ExportPageClick();
    void PrintPageClick();
    void ViewDocumentClick();
    void UnpostClick();
    void DeleteClick();

    // "导    出" and "打    印" of the shown page: the first entries of a view's context menu.
    QList<MenuEntry> ExportPrintMenu();

    // The usual toolbar: 导出 F2, 打印 F3, 查看单据 F4, with reversal 反结账 and 删除单据, 退出 Esc.
    QList<ButtonDef> StandardTools(bool reversal);

    // The lookup of the party field (columns added by the window).
    DataGrid* LookupGrid = nullptr;
    TMyADOQuery LookupQuery;

protected:
    // A view; the first call gives view 0 (the ListWindow's Grid and Query, renamed gridName).
    QueryPage& AddPage(const QString& caption, const QString& gridName, const QString& printTitle);
    // The detail grid of a view (view 0) with its caption above it.
    void AddDetail(QueryPage& page, const QString& gridName, const QString& caption);
    // Builds the window; the views, their columns and the lookup's columns exist already.
    void BuildQuery(const QueryOptions& options);

    // The statement of a view with the filters bound (the query is closed and cleared).
    virtual void PreparePage(int page, TMyADOQuery& query) = 0;
    // Runs a view. Default: PreparePage, then Open. A view computed in memory overrides it.
    virtual void LoadPage(int page);
    // The detail statement for the current row of view 0 (never called on an empty view 0).
    virtual void PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail) { Q_UNUSED(master); Q_UNUSED(detail); }
    virtual QString DetailNumber(TMyADOQuery& master) { return master.FieldByName("id").AsString(); }
    // The document behind the current row of a view; empty id: nothing to show.
    virtual DocumentRef DocumentOfRow(int page) { Q_UNUSED(page); return {}; }
    // A helper for it: the print kind the current row's `kindField` maps to in `kinds`, with the row's id.
    static DocumentRef DocumentByKind(TMyADOQuery& rows, const char* kindField,
                                      std::initializer_list<std::pair<int, QString>> kinds);
    // The lookup's statement: every active party for an empty text, else those matching it.
    virtual void PrepareLookup(TMyADOQuery& query, const QString& text) { Q_UNUSED(query); Q_UNUSED(text); }
    virtual QString LookupName(TMyADOQuery& lookup) { Q_UNUSED(lookup); return QString(); }
    // The reversal: the document of view 0's current row, a refusal before the dialog (shown under
    // "系统信息"; empty: none), the business class of that document's kind.
    virtual ReversalTarget CurrentDocument();
    virtual QString RefuseReversal(const ReversalTarget& target, docs::ReversalMode mode)
    {
        Q_UNUSED(target);
        Q_UNUSED(mode);
        return QString();
    }
    virtual std::unique_ptr<docs::DocumentReversal> MakeReversal(const ReversalTarget& target)
    {
        Q_UNUSED(target);
        return nullptr;
    }
    // After every run of the views.
    virtual void AfterViews() {}
    // The employees of the box. Default: the active ones.
    virtual QStringList EmployeeNames();
    // The warehouses of the box. Default: the operator's (UserWareList).
    QStringList WarehouseNames() override;

    // ListWindow: view 0's statement; the other views, the detail and AfterViews after it.
    void PrepareQuery(TMyADOQuery& query) final;
    void AfterQuery() final;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QTabWidget* PageControl1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // kind
    QComboBox* AdvComboBox2 = nullptr; // warehouse
    QComboBox* AdvComboBox4 = nullptr; // employee
    QLineEdit* AdvEditBtn1 = nullptr;  // category
    QToolButton* CategoryButton = nullptr;
    QLineEdit* AdvEdit1 = nullptr;     // search
    QLineEdit* AdvEditBtn2 = nullptr;  // party
    QToolButton* PartyButton = nullptr;
    QPushButton* BitBtn1 = nullptr;    // 查询
    QFrame* Panel1 = nullptr;          // category panel
    QTreeView* RzTreeView1 = nullptr;
    QStandardItemModel* TreeModel = nullptr;
    QFrame* Panel2 = nullptr;          // party lookup
    TDataSetModel* LookupModel = nullptr;

private:
    void runOtherPages();
    // In a dialog, its width holds the columns of every view, not only the one shown, so that
    // turning a page does not widen it.
    void holdEveryPage();
    bool loadOnePage(QueryPage& page, WaitCursor* wait);
    void reloadDetail();
    void showPageMenu(DataGrid* grid, const QList<MenuEntry>& entries, const QPoint& globalPos);
    void loadCategoryTree(bool customerTypes);
    void openCategoryPanel();
    void takeCategory();
    void openLookup();
    bool fillLookup(const QString& text);
    void takeLookupRow();
    void partyEnter();
    void reverse(docs::ReversalMode mode);

    std::vector<std::unique_ptr<QueryPage>> m_pages;
    std::vector<std::unique_ptr<TMyADOQuery>> m_ownQueries;
    QueryOptions m_qo;
    QStringList m_typeCodes;
    bool m_built = false;
};

// The in-memory table of a classification view: one row per key (in the order keys first come),
// the value columns summed. Loaded into a view's query (TMyADOQuery::LoadResult) as text, exact.
class ClassificationTable {
public:
    ClassificationTable(QString keyField, QStringList valueFields);
    // Adds `value` to column `field` of the key's row (made with zeros when new).
    void Add(const QString& key, const QString& field, Currency value);
    // A table of goods that go out and come back, its six value columns in order: the quantity and
    // amount out, the quantity and amount back (given as positive values) and the two net totals.
    void AddOutOrBack(const QString& key, bool out, Currency quantity, Currency amount);
    Currency Value(const QString& key, const QString& field) const;
    int RowCount() const { return int(m_keys.size()); }
    void LoadInto(TMyADOQuery& query) const;

private:
    QString m_keyField;
    QStringList m_fields;
    QStringList m_keys;
    std::vector<std::vector<Currency>> m_values;
};
