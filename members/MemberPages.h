#pragma once
// The member pages that the member window and the docked member windows share:
//   - MemberJournal: the top-up journal ("会员交费记录") or the points journal ("会员积分记录"): the
//     period with "更多查询", the search "会员编号或姓名：", "查询", the grid with export and print;
//     empty until the operator queries it. The top-up journal may reprint a ticket ("补打小票").
//   - MemberPickList: the usable members (no disabled ones) with the search and the type filter, for
//     the docked stored-value and points windows; nothing is listed until "查询".
// Each is a list window embedded in a page of its owner; "退出" closes the owner.

#include "appkit/ListWindow.h"

#include <functional>

class DataGrid;
class QComboBox;
class QLineEdit;

// The columns of a member list: the card's figures (编号 .. 累计消费, with the count and the sums in
// the footer) first, the contact ones (联系电话 .. 备注) last; a list puts its own between.
void AddMemberFigureColumns(DataGrid* grid);
void AddMemberContactColumns(DataGrid* grid);

class MemberJournal : public ListWindow {
    Q_OBJECT
public:
    enum class Kind { TopUp, Points };
    struct Setup {
        Kind kind = Kind::TopUp;
        PeriodRules::Week week = PeriodRules::Week::FromMonday;
        bool periodInPrint = true; // "查询时间：" under the title
        bool reprint = true;       // "补打小票" in the menu (top-up journal)
        bool columnChooser = true; // "设置显示列" first in the menu
        std::function<void()> close; // "退出"
    };
    MemberJournal(const Setup& setup, QWidget* parent = nullptr);

    QLineEdit* SearchBox() const { return SearchEdit; }
    void ExportJournal();
    void PrintJournal();
    void ReprintSlip();

protected:
    void PrepareQuery(TMyADOQuery& query) override;

private:
    void showMenu(const QPoint& globalPos);
    Setup m_setup;
};

class MemberPickList : public ListWindow {
    Q_OBJECT
public:
    // `printTitle`: the heading its printed list carries (the owner's title).
    MemberPickList(const QString& name, const QList<ButtonDef>& tools, const QString& printTitle,
                   QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;     // 会员编号或姓名
    QComboBox* ComboBox1 = nullptr; // 会员类型
    QPushButton* BitBtn1 = nullptr; // 查询

    // The current member's number; empty for an empty list.
    QString CurrentId() const;
    // A column of the current member.
    QVariant Current(const char* field) const;
    // Queries again and goes to the member.
    void Requery(const QString& locateId);

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AfterQuery() override;

private:
    QString m_locate;
};

// The top-up dialog for a member (its values read now); true when it saved.
bool RunTopUp(QWidget* parent, const QString& id);
// The points increase or decrease dialog for a member; true when it closed with OK.
bool RunPointsChange(QWidget* parent, const QString& id, bool increase);
