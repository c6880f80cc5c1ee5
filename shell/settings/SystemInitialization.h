#pragma once
// The four ways of emptying the open account set ("系统初始化"). Each option is a plain
// class that lists its statements; Run() executes them and the operation-log row in ONE
// transaction of RmoHelper, so that an error anywhere leaves every table as it was.
//
//     TInitDateRange option(from, to);
//     option.Run();            // throws EDatabaseError after rolling back

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <memory>

struct InitStatement {
    QString sql;
    QVariantList values; // bound as :v0, :v1, ...
};

class TInitOption {
public:
    virtual ~TInitOption() = default;
    virtual int Number() const = 0; // 1..4, the place in the dialog
    virtual QString Caption() const = 0;
    virtual QVector<InitStatement> Statements() const = 0;
    // The operation-log text written after the statements.
    virtual QString LogText() const { return Caption(); }
    // What the option destroys, in the operator's words: the question asked before it runs.
    virtual QString LossText() const = 0;
    QString Question() const;
    // True when the option removes categories, parties or warehouses (the main window
    // reloads its trees and the operator's warehouse list afterwards).
    virtual bool ClearsMasterData() const { return false; }

    // Statements and log row in one transaction; rolls back and rethrows on any error.
    void Run() const;
};

// 1 "清除所有信息，只保留基本信息": every business record and balance; master data stays.
class TInitKeepBasic : public TInitOption {
public:
    QString LossText() const override;
    int Number() const override { return 1; }
    QString Caption() const override;
    QVector<InitStatement> Statements() const override;
};

// 2 "清除所有信息，只保留admin用户": everything but "admin", the root categories and the
// parameters.
class TInitKeepAdmin : public TInitOption {
public:
    QString LossText() const override;
    int Number() const override { return 2; }
    QString Caption() const override;
    QVector<InitStatement> Statements() const override;
    bool ClearsMasterData() const override { return true; }
};

// 3 "清除所有营业数据，保留库存数据": business records; on-hand stock, balances, member
// top-ups and special prices stay.
class TInitKeepStock : public TInitOption {
public:
    QString LossText() const override;
    int Number() const override { return 3; }
    QString Caption() const override;
    QVector<InitStatement> Statements() const override;
};

// 4 "清除指定时间段的营业数据": the business records dated from..to (both days included,
// by the first ten characters of the record's date); nothing else.
class TInitDateRange : public TInitOption {
public:
    TInitDateRange(QDate from, QDate to) : m_from(from), m_to(to) {}
    int Number() const override { return 4; }
    QString Caption() const override;
    QVector<InitStatement> Statements() const override;
    QString LogText() const override;
    QString LossText() const override;

private:
    QDate m_from;
    QDate m_to;
};

// The option of the dialog's place (1..4); null for any other number.
std::unique_ptr<TInitOption> MakeInitOption(int number, QDate from = {}, QDate to = {});
