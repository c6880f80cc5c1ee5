#pragma once
// The small modal dialogs that postings and editors fill, show and read back; they touch no table.
//   TF_Yxq  "药品保质期": production date of goods with a shelf life but no batch numbers; shows
//           the expiry date (production date + ShelfLifeDays).
//   TFph    "药品保质期": production date, batch number and expiry date of batch goods.
//   TF_Cbj  "输入成本价": the cost of goods costed by hand ("手工指定法"); a posting asks it before
//           its transaction and treats Cancel as "用户取消操作！".
// "保存(F5)" (Button1) closes with Accepted, "退出(Esc)" (Button2), Esc and the close button with
// Rejected; F5 presses "保存(F5)".

#include "core/db/Currency.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The common frame: the group "药品信息" with four caption/value pairs, a hint, the buttons.
class TLotDialogBase : public QDialog {
    Q_OBJECT
public:
    QGroupBox* GroupBox1; // "药品信息"
    QLabel* Label5;       // value of the first pair (code)
    QLabel* Label6;       // name
    QLabel* Label7;       // third pair
    QLabel* Label8;       // pack size (规格)
    QPushButton* Button1; // 保存(F5)
    QPushButton* Button2; // 退出(Esc)

    // Fills the four value labels.
    void SetGoods(const QString& code, const QString& name, const QString& third, const QString& packSize);

protected:
    TLotDialogBase(const QString& formName, const QString& caption, const QStringList& pairCaptions, QWidget* parent);
    // Adds a row below the group.
    void AddRow(QWidget* row);
    void keyPressEvent(QKeyEvent* event) override;
    // Enter in a watched field.
    virtual void EnterIn(QObject*) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class QVBoxLayout* m_body;
};

class TF_Yxq : public TLotDialogBase {
    Q_OBJECT
public:
    explicit TF_Yxq(QWidget* parent = nullptr);

    int ShelfLifeDays = 0;
    QDateEdit* DateTimePicker1; // 生产日期
    QLabel* Label10;            // the expiry date as text

    // Sets the expiry label from the production date and ShelfLifeDays.
    void ShowExpiry();
    QDate ProductionDate() const;
    QString ExpiryText() const;

protected:
    void EnterIn(QObject* watched) override;
};

class TFph : public TLotDialogBase {
    Q_OBJECT
public:
    explicit TFph(QWidget* parent = nullptr);

    int ShelfLifeDays = 0;
    QDateEdit* DateTimePicker1; // 生产日期
    QLineEdit* Edit1;           // 生产批号
    QDateEdit* DateTimePicker2; // 有效期至

    // Production date (and with it the proposed batch and expiry).
    void SetProductionDate(const QDate& date);
    QDate ProductionDate() const;
    QDate ExpiryDate() const;
    QString Batch() const;

protected:
    void EnterIn(QObject* watched) override;

private:
    void ProductionChanged(const QDate& date);
};

class TF_Cbj : public TLotDialogBase {
    Q_OBJECT
public:
    explicit TF_Cbj(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1; // 输入成本价

    // Presets the cost (shown with two decimals).
    void SetCost(Currency cost);
    // The typed cost, two decimals (the box takes no more).
    Currency Cost() const;
    // Shows the dialog for a goods; the cost, or nullopt when the operator cancelled.
    static std::optional<Currency> Ask(const QString& code, const QString& name, const QString& unit,
                                       const QString& packSize, Currency preset, QWidget* parent = nullptr);

protected:
    void EnterIn(QObject* watched) override;
};
