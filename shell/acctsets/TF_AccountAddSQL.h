#pragma once
// "新增账套": the wizard that creates an account set in three pages: names (page 1), the new
// set's first parameters (page 2), a summary (page 3, "完成" creates it). Esc closes.
// Tag 0 when opened from the chooser, 1 from the management window; either way the program's
// own settings stay those of the open set (the new set's parameters go to the new set only).

#include "shell/acctsets/AccountSetStore.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

class TF_AccountAddSQL : public QDialog {
    Q_OBJECT
public:
    explicit TF_AccountAddSQL(QWidget* parent = nullptr);

    int Tag = 0;

    // The store that creates the set (default: the program's, AccountSetStore::FromDM()).
    void SetStore(const AccountSetStore& store);

    // What was created (after OK).
    NewAccountSet Created() const { return m_created; }

    QStackedWidget* PageControl1;
    // Page 1
    QLineEdit* AdvEdit1;  // 账套名称
    QLineEdit* AdvEdit2;  // 数据库名称
    QLineEdit* AdvEdit3;  // 账套说明
    QCheckBox* CheckBox8; // 默认账套
    QPushButton* Button1; // 下一步
    QPushButton* Button2; // 退出
    QPushButton* Button8; // help
    QWidget* Panel1;      // help panel
    QPushButton* Button9; // 关闭 (help panel)
    // Page 2
    QCheckBox* CheckBox1; // purchase-price alarm
    QLineEdit* AdvEdit5;  // its amount, "0.00"
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox3;
    QLineEdit* AdvEdit4; // POS decimals, "0"
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QPushButton* Button3; // 下一步
    QPushButton* Button4; // 退出
    QPushButton* Button5; // 上一步
    // Page 3
    QLabel* Label10;      // name
    QLabel* Label11;      // database name
    QLabel* Label12;      // remark
    QPushButton* Button6; // 完成
    QPushButton* Button7; // 退出

    void Button1Click(); // page 1 -> 2
    void Button3Click(); // page 2 -> 3
    void Button5Click(); // page 2 -> 1
    void Button6Click(); // create

private:
    NewAccountSet input() const;
    void focusField(SetField f);
    AccountSetStore m_store;
    NewAccountSet m_created;
};
