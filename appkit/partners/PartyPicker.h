#pragma once
// The pickers of a document's party: TF_SelectKh (customers) and TF_SelectGhs (suppliers).
//
// Caller protocol (the chosen party is the current row of DM->ADOQuery1):
//
//     DM->ADOQuery1->Close();
//     TF_SelectKh picker(this);
//     picker.AdvEdit1->setText(text);      // optional search text
//     picker.SpeedButton6Click();          // fills the list
//     if (picker.exec() == QDialog::Accepted) code = DM->ADOQuery1->FieldByName("C_ID").AsString();
//     DM->ADOQuery1->Close();
//
// Only parties in use are listed. Keys (anywhere in the dialog): F2 the search edit, F3 search,
// F4 choose, F5 add, F6 modify, Esc cancel. In the search edit Enter searches and then chooses
// the one party found, goes to the grid when there are several, or selects the text when there
// is none; Space chooses the current row; Up and Down move it. In the grid Enter or a double
// click chooses.
//
// "新增" and "修改" open the party's editor by class name (appkit/staff/RegisteredEditor.h) behind
// the right that guards the party's list; while no editor is registered they are disabled.

#include "appkit/ButtonRow.h"
#include "core/auth/RightsCatalogue.h"

#include <QDialog>
#include <functional>

class DataGrid;
class GridFilterRow;
class QLineEdit;
class QVBoxLayout;
class TDataSetModel;
class TMyADOQuery;

class PartyPicker : public QDialog {
    Q_OBJECT
public:
    QLineEdit* AdvEdit1 = nullptr; // search text
    DataGrid* DBGridEh1 = nullptr;
    GridFilterRow* FilterRow = nullptr; // where the picker's grid has one
    ButtonRow Buttons; // SpeedButton6 查询, SpeedButton1 选中, SpeedButton2 新增, SpeedButton3 修改, SpeedButton4 退出

    int RecordCount() const;

public Q_SLOTS:
    void SpeedButton6Click(); // search
    void SpeedButton1Click(); // choose
    void SpeedButton2Click(); // add
    void SpeedButton3Click(); // modify

protected:
    struct Setup {
        const char* formName;
        const char16_t* caption;
        const char16_t* searchLabel;
        const char16_t* searchHint;
        const char16_t* status;
        const char* editorClass; // registered class of the editor
        RightId right;           // guards the editor
        const char* codeField;
        bool filterRow = false; // a filter row above the grid
    };
    PartyPicker(const Setup& setup, QWidget* parent);

    // Puts the search's statement on the (closed, cleared) query: the parties in use matching the
    // text (all in use for an empty text).
    virtual void PrepareSearch(TMyADOQuery& query, const QString& text) = 0;
    // Runs a statement on DM->ADOQuery1 and shows the rows, the current one on locateCode (the
    // first row when it is not there). The statement is kept for the re-run after an edit.
    using Prepare = std::function<void(TMyADOQuery&)>;
    void ShowList(const Prepare& prepare, const QString& locateCode = QString());

    // The grid's columns are added by the subclass before FinishLayout; side is shown left of
    // the grid.
    void FinishLayout(QWidget* side = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OpenEditor(const QString& code, QString* savedCode);
    void EditorAvailable();
    Setup m_setup;
    TDataSetModel* m_model = nullptr;
    Prepare m_last;
};
