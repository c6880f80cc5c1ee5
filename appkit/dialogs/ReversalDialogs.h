#pragma once
// The confirmations of the two ways of taking a posted document back, shared by every document
// query window (TQueryWindow):
//   - TF_wx_fjz "反结账": the number, date and partner of the document to un-post, with the hint of
//     what un-posting does; "反结账" closes with OK, "退出" and Esc without; "查看反结账流程" shows
//     the help wizard TF_fjzlc;
//   - TF_fjzlc "反结账流程": five pages, one per step of taking an un-posted document up again;
//   - TF_Delete_dj "删除单据": the number, partner, date and warehouse of the document to delete and
//     the reason ("删除原因："); "确定" closes with OK only with a reason that is not blank (else
//     "请输入删除原因！"), "退出" and Esc without. The opener reads Reason() after OK.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class TF_wx_fjz : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_fjz(QWidget* parent = nullptr);
    // The document shown; partyCaption is the caption beside the partner ("客户名称：", "供货商名称：").
    void SetDocument(const QString& number, const QString& date, const QString& party,
                     const QString& partyCaption = QStringLiteral("客户名称："));

    QLabel* Label6 = nullptr; // the partner's caption
    QLabel* Label3 = nullptr; // number
    QLabel* Label5 = nullptr; // date
    QLabel* Label7 = nullptr; // partner
    QPushButton* Button1 = nullptr; // "反结账"
    QPushButton* Button2 = nullptr; // "退出"
    QPushButton* Button3 = nullptr; // "查看反结账流程"
};

class TF_fjzlc : public QDialog {
    Q_OBJECT
public:
    explicit TF_fjzlc(QWidget* parent = nullptr);
    int Page() const; // 0..4

    QStackedWidget* Pages = nullptr;
    QPushButton* Button1 = nullptr; // "上一步"
    QPushButton* Button2 = nullptr; // "下一步"
    QPushButton* Button3 = nullptr; // "完成"
    QPushButton* Button4 = nullptr; // "退出"

private:
    void showPage(int page);
};

class TF_Delete_dj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Delete_dj(QWidget* parent = nullptr);
    void SetDocument(const QString& number, const QString& party, const QString& date, const QString& warehouse);
    QString Reason() const;

    QLabel* Label2 = nullptr; // number
    QLabel* Label4 = nullptr; // partner
    QLabel* Label6 = nullptr; // date
    QLabel* Label8 = nullptr; // warehouse
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // "确定"
    QPushButton* Button2 = nullptr; // "退出"

private:
    void Button1Click();
};
