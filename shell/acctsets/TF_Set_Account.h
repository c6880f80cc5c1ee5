#pragma once
// "账套管理": the account sets of the registry with "添加" (the wizard), "修改" (name, remark,
// default mark), "删除" (after confirmation; never the open set, never the last one) and "退出".
// A double click runs "修改"; Esc closes.

#include "shell/acctsets/AccountSetStore.h"

#include <QDialog>
#include <memory>

class DataGrid;
class QToolButton;
class TDataSetModel;
class TMyADOQuery;

class TF_Set_Account : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Account(QWidget* parent = nullptr);
    ~TF_Set_Account() override;

    // The store the window works on (default: the program's, AccountSetStore::FromDM()); the
    // list is read again.
    void SetStore(const AccountSetStore& store);

    // Re-reads the list and puts the cursor on the row of that database (kept when empty).
    void Reopen(const QString& sName = QString());
    // Database name of the row under the cursor (empty when the list is empty).
    QString CurrentSName() const;

    QToolButton* ToolButton1; // 添加
    QToolButton* ToolButton2; // 修改
    QToolButton* ToolButton3; // 删除
    QToolButton* ToolButton4; // 退出
    DataGrid* DBGridEh1;

    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();

private:
    AccountSetStore m_store;
    std::unique_ptr<TMyADOQuery> m_query;
    TDataSetModel* m_model = nullptr;
};
