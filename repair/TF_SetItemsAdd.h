#pragma once
// "添加维修项目": the editor of a new service item. "保存(F5)" adds the item (repair::AddServiceItem);
// with "保存后继续添加" ticked (remembered in "SysSetup.ini" [F_SetItemsAdd] CheckBox3) it stays open
// for the next item, else it closes with OK. LastCode() is the code of the item saved last.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class TF_SetItemsAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_SetItemsAdd(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr; // 维修代码：
    QLineEdit* AdvEdit2 = nullptr; // 维修名称：
    QLineEdit* AdvEdit3 = nullptr; // 标准工时：
    QLineEdit* AdvEdit4 = nullptr; // 每工时收费：
    QLineEdit* AdvEdit5 = nullptr; // 提成金额：
    QLineEdit* AdvEdit6 = nullptr; // 维修总费用： (read-only)
    QPlainTextEdit* Memo1 = nullptr; // 备    注：
    QCheckBox* CheckBox3 = nullptr;  // 保存后继续添加

    // Saves the item; true when saved.
    bool SaveClick();
    const QString& LastCode() const { return m_lastCode; }
    // Told after every save with the code saved (the picker shows it as its current item).
    std::function<void(const QString& code)> Saved;

private:
    void ShowTotal();
    QString m_lastCode;
};
