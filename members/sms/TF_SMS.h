#pragma once
// "短信群发": the SMS screen, modal, five pages:
//   0 "短信设置"       the gateway account (login, balance, password change), the network, the
//                      automatic-SMS switches and their templates;
//   1 "会员短信群发"   the member list and its numbers for the bulk send;
//   2 "客户短信群发"   the customer list (with the customer type tree) and its numbers;
//   3 "自定义短信群发" the number box, the number imports and checks, the message, the send and its result;
//   4 "短信发送查询"   the record of sent messages (query, export, clear).
// The member list is DM's ADOsms1, the record list ADOsms2, the customer list ADOsms3; closing the
// screen closes them. Other screens hand their numbers to page 3 through OpenSmsWithNumbers
// (appkit/SmsHandOff.h). The work is SmsCenter's (core/sms/SmsCenter.h).

#include <QDialog>
#include <QStringList>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TDataSetModel;
class TMyADOQuery;

class TF_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS(QWidget* parent = nullptr);
    ~TF_SMS() override;

    // The hand-off of another screen: the non-empty phones go into the number box, one per line,
    // and page 3 is shown.
    Q_INVOKABLE void TakeNumbers(const QStringList& phones);

    QTabWidget* PageControl1;

    // Page 0.
    QLineEdit* AdvEdit1;  // 用户名称
    QLineEdit* AdvEdit2;  // 用户密码 (masked, starts empty)
    QComboBox* ComboBox1; // 网通用户 / 电信用户
    QPushButton* BitBtn1; // 登录
    QPushButton* BitBtn2; // 显示余额
    QPushButton* BitBtn10; // 修改密码
    QLabel* Label9;        // the balance next to "剩余条数："
    QCheckBox* CheckBox5;  // 软件启动时自动登录
    QCheckBox* CheckBox1;  // 会员生日提醒发送短信
    QCheckBox* CheckBox2;  // 会员交费时发送短信
    QCheckBox* CheckBox3;  // 会员消费时发送短信
    QCheckBox* CheckBox6;  // 客户消费时发送短信
    QPlainTextEdit* Memo1; // birthday template
    QPlainTextEdit* Memo2; // top-up template
    QPlainTextEdit* Memo3; // member purchase template
    QPlainTextEdit* Memo9; // customer purchase template
    // "保存" and "清空" of Memo1, Memo2, Memo3, Memo9: SaveButton1.. / ClearButton1.. in that order.
    QPushButton* SaveButtons[4];
    QPushButton* ClearButtons[4];

    // Page 1.
    QLineEdit* Edit1;          // search
    QPushButton* Button1;      // 查询
    QComboBox* AdvComboBox1;   // 会员类型
    DataGrid* DBGridEh1;       // members
    QPushButton* Button3;      // 群发短信

    // Page 2.
    QLineEdit* Edit3;         // search
    QPushButton* Button10;    // 查询
    QLineEdit* AdvEditBtn2;   // 客户类型 (read-only text)
    QToolButton* TypeButton;  // its button: the type panel
    QWidget* Panel1;          // the type panel
    QTreeWidget* RzTreeView1; // the customer types
    QPushButton* Button15;    // 确定 (type panel)
    QPushButton* Button16;    // 取消 (type panel)
    DataGrid* DBGridEh3;      // customers
    QPushButton* Button12;    // 群发短信

    // Page 3.
    QPlainTextEdit* Memo5; // the numbers
    QLabel* Label12;       // 共有N个电话
    QPushButton* Button6;  // 导入文本文件
    QPushButton* Button7;  // 导入EXCEL文件
    QPushButton* Label24;  // 检查手机号
    QPlainTextEdit* Memo6; // the message
    QLabel* Label13;       // 您还可以输入N个字
    QPushButton* Button8;  // 内容检查
    QPushButton* Button4;  // 发送
    QPushButton* Button5;  // 退出
    QStackedWidget* MessageStack; // the message, or the result view
    QPlainTextEdit* Memo7; // 返回信息
    QPushButton* Button9;  // 返回

    // Page 4.
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* PeriodButton; // 更多查询
    QLineEdit* Edit2;
    QPushButton* Button13; // 查询
    QPushButton* Button14; // 导出
    QPushButton* Button17; // 清除
    DataGrid* DBGridEh2;   // records

    // Commands.
    void LoginClick();
    void BalanceClick();
    void PasswordClick();
    void SaveTemplateClick(int index); // 0 birthday, 1 top-up, 2 member purchase, 3 customer purchase
    bool Get_Str(bool silent);         // content check of the message
    void SendClick();
    void CheckNumbersClick();
    void ImportTextClick();
    void ImportExcelClick();
    void QueryMembers();
    void QueryCustomers();
    void QueryRecords();
    void ExportRecords();
    void ClearRecordsClick();
    // 群发短信 / 给当前查到的所有…发短信 (customers: false for members).
    void SendToAll(bool customers);
    // 给当前选中的…发短信, double click.
    void SendToCurrent(bool customers);
    // 只显示有电话的…
    void OnlyWithPhone(bool customers);
    // The customer type panel: "确定" on the current node.
    void ChooseCustomerType();
    // The numbers of a dialog's list replace the number box.
    void ReplaceNumbers(const QString& numbers);

    // The list's query and model (members: false).
    TMyADOQuery& ListQuery(bool customers);

protected:
    void done(int result) override;

private:
    QWidget* buildSettingsPage();
    QWidget* buildMembersPage();
    QWidget* buildCustomersPage();
    QWidget* buildCustomPage();
    QWidget* buildRecordsPage();
    void loadSettings();
    void showListMenu(bool customers, const QPoint& globalPos);
    void selectInText(QPlainTextEdit* edit, int from, int length);

    TDataSetModel* m_members = nullptr;
    TDataSetModel* m_customers = nullptr;
    TDataSetModel* m_records = nullptr;
    QString m_customerType; // code of the chosen customer type; empty: all
    bool m_loading = false;
};
