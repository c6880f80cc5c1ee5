#pragma once
// "参数设置": the business switches of the Sys_Setup row; a save takes effect at once in
// the program-wide settings. Modal; the opener checks right 18 of U_Setup.

#include "shell/settings/SysSetupStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TF_Set_Parameter : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Parameter(QWidget* parent = nullptr);

    bool Loaded() const { return m_loaded; }

public Q_SLOTS:
    void FormCreate();
    void CheckBox1Click();
    void Button1Click(); // 保存(F5)
    void Button2Click(); // 退出(Esc)

private:
    // The controls' values as a row; false with a message shown when an entry is bad.
    bool collect(SysSetupRow* row);

    bool m_loaded = false;
    int m_storedPOSws = 2; // kept when the stored unit is not one of the list
    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;    // 进货时本次进价与最近进价相差
    QLineEdit* AdvEdit1 = nullptr;     // amount
    QCheckBox* CheckBox2 = nullptr;    // P_MinimumPrice_TS
    QCheckBox* CheckBox3 = nullptr;    // Fkc
    QCheckBox* CheckBox4 = nullptr;    // CK_TS
    QCheckBox* CheckBox5 = nullptr;    // SelectMH
    QComboBox* AdvComboBox1 = nullptr; // POSws
    QCheckBox* CheckBox6 = nullptr;    // SPid
    QCheckBox* CheckBox7 = nullptr;    // MemberID
    QCheckBox* CheckBox8 = nullptr;    // SMS_TX
    QCheckBox* CheckBox9 = nullptr;    // POSws_zt
    QCheckBox* CheckBox10 = nullptr;   // set_xscb
    QLineEdit* AdvEdit2 = nullptr;     // htxsw
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
