#pragma once
// What the customer window (TF_Set_Customer) and the supplier window (TF_Set_Provide) share, on
// the list-window base: the search bar ("…编号或名称：" with Enter, "查询", "显示禁用…" searching on
// each click), the grid, the toolbar and keys F2 add, F3 modify (also a double click or Enter on
// the grid), F4 delete, F5 export, F6 print, Esc close, and the grid's menu with the same
// commands. Add and modify open the editors of PartyEditor; after a save the list is read again
// and goes to the saved code.

#include "appkit/ListWindow.h"

#include <QString>
#include <optional>

class PartyEditor;
class QCheckBox;

class PartyList : public ListWindow {
    Q_OBJECT
public:
    QLineEdit* Edit1 = nullptr;          // search text
    QPushButton* SpeedButton1 = nullptr; // "查询"
    QCheckBox* CheckBox1 = nullptr;      // show disabled parties

    // The code of the current row; empty for an empty list.
    QString CurrentCode() const;
    // Re-reads the list as it was last filled and goes to the code (the first row when missing).
    void Requery(const QString& locateCode = QString());

    virtual void SearchClick(); // "查询"
    void AddClick();            // "添加"
    void EditClick();           // "修改"
    void DeleteClick();         // "删除"

protected:
    struct Setup {
        const char* formName;
        const char16_t* caption;
        const char16_t* searchLabel;
        const char16_t* showStopped;
        const char16_t* printTitle;
        const char16_t* deleteQuestion;
        const char16_t* party; // "客户" / "供货商", for the menu entries
        const char* codeField;
        DataKind kind; // the list re-reads on a change of it
        // The party's editor, and its store's deletion check and deletion (PartyStore.h).
        PartyEditor* (*newEditor)(QWidget* parent);
        std::optional<QString> (*deleteRefusal)(const QString& code);
        std::optional<QString> (*remove)(const QString& code);
        bool filterRow = false; // a filter row above the grid
    };
    PartyList(const Setup& setup, QWidget* parent);

    // Builds the window; extraTools go after the shared ones.
    void BuildList(const QList<ButtonDef>& extraTools = {});

    void AddContextActions(QMenu* menu) override;
    void AfterQuery() override;

private:
    void RunEditor(PartyEditor* editor);
    Setup m_setup;
    QString m_locate;
};
