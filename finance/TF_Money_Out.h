#pragma once
// "费用支出" (TF_Money_Out) and "其它收入" (TF_Money_In): one window for both kinds, modal, on the
// query-window base. The period and the item choice ("所有" + the kind's item names) select the
// entries; the summary view totals them per item, the entries view lists them newest first. F2 adds
// an entry, the entries' menu (and a double click) modifies or deletes one behind the kind's
// rights; the expense window queries again on every change of the item, the income window waits
// for "查询".

#include "appkit/QueryWindow.h"
#include "finance/money/MoneyEntries.h"

class TF_Money_Out : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_Money_Out(QWidget* parent = nullptr, finance::MoneyKind kind = finance::MoneyKind::Expense);

    enum { Summary = 0, Entries = 1 };
    finance::MoneyKind Kind() const { return m_kind; }
    QString ItemChoice() const; // empty: "所有"
    void ChooseItem(const QString& item);

    void AddClick();
    void ModifyClick();
    void DeleteClick();
    // The current summary row's item: its entries.
    void ShowItemEntries();

protected:
    void PreparePage(int page, TMyADOQuery& query) override;

private:
    finance::EntryFilter Filter() const;
    void refreshItems(const QStringList& names);
    // Runs the entry dialog (Tag = id); true after a save.
    bool runEntryDialog(int id);

    finance::MoneyKind m_kind;
};

class TF_Money_In : public TF_Money_Out {
    Q_OBJECT
public:
    explicit TF_Money_In(QWidget* parent = nullptr) : TF_Money_Out(parent, finance::MoneyKind::Income) {}
};
