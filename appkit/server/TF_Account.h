#pragma once
// "选择账套": the list of account sets; the operator picks the one to open.
// "确定(F5)", F5, Enter in the list or a double click take the selected set; "退出(Esc)" or Esc
// cancel. The opener decides what a cancel means: at start-up (Tag 0) the program ends, during a
// switch of account sets (Tag 1) the switch is called off.
// "新增" and "删除" create and delete account sets through the handlers that the account-set
// windows of the program install (AddHandler, DeleteHandler); without them both are hidden.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class TF_Account : public QDialog {
    Q_OBJECT
public:
    explicit TF_Account(QWidget* parent = nullptr);

    // One row per set: account-set name, database name, remark.
    void AddRow(const QString& dbName, const QString& sName, const QString& remark);
    int RowCount() const;

    // After OK: the selected row's account-set name and database name.
    QString SelectedAccountSetName() const;
    QString SelectedDBName() const;

    // The selected row (the first when none is selected; -1 when the list is empty).
    int SelectedRow() const;
    // Removes a row from the list.
    void RemoveRow(int row);

    int Tag = 0; // 0: start-up, 1: switch of the open account set

    QLabel* Label1;
    QTableWidget* StringGrid1;
    QPushButton* Button1; // 确定(F5)
    QPushButton* Button2; // 退出(Esc)
    QPushButton* Button3; // 新增
    QPushButton* Button4; // 删除

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // What "新增" and "删除" do (the chooser is passed; the handler updates its list).
    using Handler = std::function<void(TF_Account&)>;
    static Handler AddHandler;
    static Handler DeleteHandler;

protected:
    void showEvent(QShowEvent* e) override;

    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
