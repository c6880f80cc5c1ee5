#pragma once
// "提醒查询": the reminders window, modal, five pages over DM's ADOQuery1 (receivables), ADOQuery4
// (customer sales), ADOQuery2 (stock alarms), ADOQuery3 (expiring lots) and ADOQuery5 (birthdays).
// Toolbar 导出 (F2), 打印 (F3), 查看单据 (F4, receivables only; also a double click), 退出 (Esc) and
// "系统启动时显示该窗口" ("SysSetup.ini" [F_Remind] CheckBox1). The receivables, customer sales and
// birthday pages hand their phones to the SMS screen. The queries are Reminders' (ReminderQueries.h).

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataSetModel;
class TMyADOQuery;

class TF_Remind : public QDialog {
    Q_OBJECT
public:
    explicit TF_Remind(QWidget* parent = nullptr);
    ~TF_Remind() override;

    QTabWidget* PageControl1;
    QPushButton* ToolButton1; // 导出
    QPushButton* ToolButton2; // 打印
    QPushButton* ToolButton3; // 查看单据
    QPushButton* ToolButton4; // 退出
    QCheckBox* CheckBox1;     // 系统启动时显示该窗口

    // Page 0 "客户还款提醒".
    QRadioButton* RadioButton1; // 显示当天还款客户
    QRadioButton* RadioButton2; // 显示超期还款客户
    QRadioButton* RadioButton3; // 显示所有还款客户
    QRadioButton* RadioButton4; // 显示近
    QLineEdit* AdvEdit1;        // days
    QPushButton* Button1;       // 查询
    QPushButton* Button2;       // 群发短信
    DataGrid* DBGridEh1;
    // Page 1 "客户销售提醒".
    QCheckBox* CheckBox2; // 显示超过
    QLineEdit* AdvEdit2;  // days
    QCheckBox* CheckBox3; // 显示消费总额少于
    QLineEdit* AdvEdit3;  // amount
    QPushButton* Button3; // 查询
    QPushButton* Button4; // 群发短信
    DataGrid* DBGridEh4;
    // Page 2 "库存报警提醒".
    QLineEdit* AdvEdit4;       // goods
    QComboBox* AdvComboBox1;   // 所有报警 / 上限报警 / 下限报警
    QPushButton* Button5;      // 查询
    DataGrid* DBGridEh2;
    // Page 3 "药品过期提醒".
    QComboBox* AdvComboBox2;    // warehouse
    QRadioButton* RadioButton5; // 还有
    QLineEdit* AdvEdit5;        // days
    QLabel* Label5;             // 天到期的药品
    QRadioButton* RadioButton6; // 所有已到期的药品
    QPushButton* Button6;       // 查询
    DataGrid* DBGridEh3;
    // Page 4 "会员生日提醒".
    QRadioButton* RadioButton7; // 显示当天过生日的会员
    QRadioButton* RadioButton8; // 显示近
    QLineEdit* AdvEdit6;        // days
    QPushButton* Button7;       // 查询
    QPushButton* Button8;       // 群发短信
    DataGrid* DBGridEh5;

    void QueryReceivables();
    void QueryCustomerSales();
    void QueryAlarms();
    void QueryExpiry();
    void QueryBirthdays();
    void ExportClick();
    void PrintClick();
    void ViewDocument();
    // 群发短信 of page 0, 1 or 4.
    void SendSms(int page);

    // The grid and the dataset of a page.
    DataGrid* PageGrid(int page) const;
    TMyADOQuery& PageQuery(int page) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildReceivablesPage();
    QWidget* buildCustomerSalesPage();
    QWidget* buildAlarmPage();
    QWidget* buildExpiryPage();
    QWidget* buildBirthdayPage();
    void reload(int page);
    void saveLayouts();

    TDataSetModel* m_models[5] = {};
    bool m_shown = false;
};
