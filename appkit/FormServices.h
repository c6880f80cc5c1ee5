#pragma once
// The data module's services that reach windows: which forms are open, the column chooser of a
// grid. (The data module itself, core/dm/TDM.h, knows no widgets.)

#include <QString>

class DataGrid;
class QLineEdit;
class QWidget;
struct QMetaObject;

// True when an open form has exactly that object name (the class is not compared).
bool FindForm(const QMetaObject* formClass, const QString& formName);
// The open form of that name: the forms registered by the main window first, then every widget of
// the application; null when there is none.
QWidget* FindFormWidget(const QString& formName);
// The main window registers the forms it docks (they leave the list when destroyed).
void RegisterForm(QWidget* form);

// The column chooser "设置显示列" of the grid, behind right 9 of U_Other (the data module's
// rights test of its services). True when the operator saved a choice.
bool SeTtitle(DataGrid* grid);
// Index of the first column of the grid (in declared order) whose field name is fieldName, without
// regard to case; 0 when there is none (or no grid).
int GetDjIndex(const DataGrid* grid, const QString& fieldName);

// TDM.Read_IC for an edit box: reads a member card (switched off: nothing at all); the number goes
// into the box, selected, and true is returned. A failed read leaves the box as it was.
bool Read_IC(QLineEdit* edit);
