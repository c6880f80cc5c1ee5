#pragma once
// "经营情况表(利润表)" (TF_Money_Jyqk): the fifteen lines of the business overview with their
// cumulative amounts (computed when the window opens) and the amounts of the month picked ("查询");
// "查看明细" (or a double click) opens the line's detail TF_Money_Mx ("经营情况明细") for the month,
// from which a row's document is shown; "导出" writes the statement as GBK text.

#include "appkit/ListWindow.h"
#include "finance/money/BusinessOverview.h"

#include <QDialog>
#include <vector>

class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

class TF_Money_Jyqk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_Jyqk(QWidget* parent = nullptr);

    QString Month() const; // "yyyy-MM" of the picker
    const std::vector<finance::OverviewLine>& Lines() const { return m_lines; }

    void QueryClick();
    void DetailClick();
    void ExportClick();
    // Writes the statement to the file (".txt" appended when missing); true when written.
    bool ExportTo(QString fileName);

    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;
    QTreeWidget* TreeList1 = nullptr;

private:
    void showLines();
    std::vector<finance::OverviewLine> m_lines;
};

class TF_Money_Mx : public ListWindow {
    Q_OBJECT
public:
    TF_Money_Mx(const QString& month, int line, QWidget* parent = nullptr);

    void ViewDocumentClick();

    QLabel* Label3 = nullptr; // the month
    QLabel* Label4 = nullptr; // the line's name

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void OpenRow() override;
    // The menu names its export and print entries "导    出" and "打    印".
    void AddContextActions(QMenu* menu) override;

private:
    QString m_month;
    int m_line;
};
