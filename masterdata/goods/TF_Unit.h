#pragma once
// "编辑信息": the list editor of the goods editor's pick lists (units P_Unit, pack sizes
// P_Type, dosage forms P_Brand), one page each. It lives only while the goods editor is open and
// updates the editor's lists directly. Renaming or deleting a value never touches goods rows.

#include <QDialog>
#include <QList>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TF_PartBasic;

class TF_Unit : public QDialog {
    Q_OBJECT
public:
    explicit TF_Unit(TF_PartBasic* editor);

    QTabWidget* PageControl1;      // "单位信息", "规格信息", "剂型信息"
    QTableWidget* Grid[3];         // DBGrid1..3
    QPushButton *Button1, *Button2, *Button3, *Button4; // 添加, 修改, 删除, 退出
    QFrame* Panel1;                // the input panel
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton *Button5, *Button6; // 保存, 取消

    // Reads the three lists again.
    void Reopen();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Page() const;
    QString Current() const;
    // The goods editor's lists the page feeds (units: the unit and the auxiliary unit).
    QList<QComboBox*> EditorLists(int page) const;
    void ReopenPage(int page);
    TF_PartBasic* m_editor;
    bool m_adding = true;
    QString m_old;
};
