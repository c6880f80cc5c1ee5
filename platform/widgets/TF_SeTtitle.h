#pragma once
// The column chooser "设置显示列" of every list: the operator ticks the columns to show.
//
//     SeTtitle(grid, [] { return CheckRight(...); });   // TDM.SeTtitle delegates here
//
// The choice lasts because the window saves its grid layout (visibility included) to
// "Grid.ini" when it closes and restores it when it opens.

#include <QDialog>
#include <functional>

class DataGrid;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class TF_SeTtitle : public QDialog {
    Q_OBJECT
public:
    explicit TF_SeTtitle(QWidget* parent = nullptr);

    // Fills the list from the grid: every column's title, in the order shown, ticked when shown.
    void LoadColumns(const DataGrid* grid);
    // Sets every column's visibility from its tick, by position.
    void ApplyTo(DataGrid* grid) const;

    QGroupBox* GroupBox1;
    QListWidget* CheckListBox1;
    QLabel* Label1;
    QPushButton* Button1; // "保存"
    QPushButton* Button2; // "退出"

private:
    QList<int> m_columns; // grid column of each list row
};

// Shows the chooser for the grid. rightCheck is the caller's test of the operator's right
// (it shows the refusal itself and returns false); an empty one ({}) lets the chooser always open.
// True when the operator saved a choice. (The windows call appkit's SeTtitle(grid), which passes
// the data module's right; no default here, so that the two never compete for a call.)
bool SeTtitle(DataGrid* grid, const std::function<bool()>& rightCheck);
