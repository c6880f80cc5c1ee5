#pragma once
// "操作员设置": the list of operators with add (F2), edit (F3), delete (F4), grant (F5) and
// exit (Esc). Opened modally behind the right "操作员设置" (ShowOperatorSettings).

#include <QDialog>
#include <memory>

class DataGrid;
class TDataSetModel;
class TMyADOQuery;

class TF_Set_Use : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Use(QWidget* parent = nullptr);
    ~TF_Set_Use() override;

    // Code and name of the operator under the cursor (empty when the list is empty).
    QString CurrentId() const;
    QString CurrentName() const;
    int RecordCount() const;
    // Moves the cursor to the operator with that code; false when it is not listed.
    bool Locate(const QString& id);

public Q_SLOTS:
    void AddClick();    // "添加"
    void EditClick();   // "修改"
    void DeleteClick(); // "删除"
    void GrantClick();  // "授权"

private:
    template <typename Dialog>
    void EditOperatorWith(const QString& id);
    void Reopen();
    void GoLast();
    QString CurrentField(const char* field) const;

    std::unique_ptr<TMyADOQuery> m_query;
    TDataSetModel* m_model = nullptr;
    DataGrid* DBGridEh1 = nullptr;
};

// The guard and opener of the tile and menu item "操作员设置": checks the right, then shows
// the operator list modally. False when the right was denied (nothing opened).
bool ShowOperatorSettings(QWidget* parent = nullptr);
