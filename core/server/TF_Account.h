#pragma once
// "选择账套": the list of account sets; the operator picks the one to open.
// "确定(F5)", F5, Enter in the list or a double click take the selected set; "退出(Esc)" or Esc
// cancel (at start-up the program then ends).

#include <QDialog>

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

    QLabel* Label1;
    QTableWidget* StringGrid1;
    QPushButton* Button1; // 确定(F5)
    QPushButton* Button2; // 退出(Esc)

    void Button1Click();
    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
