#pragma once
// "会员跟踪统计": members who have not bought for N days, whose membership ends within N days, or whose
// stored value is at most X (all members whatever their state). Changing the choice switches the value
// box and does not query; nothing is queried on opening; only Esc acts as a key. "群发短信" hands the
// listed phones to the SMS screen.

#include "appkit/QueryWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

class TF_hygztj : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_hygztj(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr; // 查询条件
    QSpinBox* Edit1 = nullptr;      // days (the first two choices)
    QLineEdit* Edit2 = nullptr;     // amount (the third)
    QLabel* Label2 = nullptr;       // the text before the value
    QLabel* Label3 = nullptr;       // the text after it
    QPushButton* BitBtn2 = nullptr; // 群发短信
    QDate Today;                    // the day the statements count from; none: the day of each query

    void ChoiceChanged();
    void SendSmsClick();
    QStringList ListedPhones() const;

    // "查询": the amount of "卡内余额少于" through the one reading of typed numbers first (an empty box
    // is 0); a text that is no amount ("-", twenty digits) is refused on the box and nothing is queried.
    bool RunQuery() override;

protected:
    void PreparePage(int page, TMyADOQuery& query) override;

private:
    QString m_amount = QStringLiteral("0"); // the amount as read by the last RunQuery
};

// "会员消费统计": the goods members bought at the counter in a period, line by line (page 0) and per
// member (page 1); the goods box narrows the lines only. F2 export, F3 print, Esc close; the query runs
// once on opening.
class TF_MemberXF : public TQueryWindow {
    Q_OBJECT
public:
    explicit TF_MemberXF(QWidget* parent = nullptr);
    QLineEdit* Edit2 = nullptr; // 商品编码

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
};
