#pragma once
// The docked member windows of the member navigation. Each repeats pages of the member window with
// their own differences: usable members only, nothing queried on opening, Esc as their only key (the
// toolbar hints name keys that do nothing), the rights tested inside, journal prints under their
// title only, no ticket reprint, "本周" from Monday on both journals.
//   TF_member_hycz "会员储值管理": members + top-up (right 7; export and print right 6), top-up journal.
//   TF_member_hyjf "会员积分管理": members + points increase and decrease (right 8; export and print
//                  right 6), points journal.
//   TF_member_hylx "会员类型设置": the member types (the opener tested right 1).
//   TF_member_jffa "积分方案设置": the points scheme (the opener tested right 2).

#include "appkit/WorkWindow.h"
#include "core/db/TMyADOQuery.h"

class DataGrid;
class MemberJournal;
class MemberPickList;
class PointsSchemePage;
class QMenu;
class QTabWidget;
class TDataSetModel;

class TF_member_hycz : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_hycz(QWidget* parent = nullptr);
    QTabWidget* PageControl1 = nullptr;
    MemberPickList* Members = nullptr;
    MemberJournal* Journal = nullptr;
    void TopUpClick();
    void ExportClick();
    void PrintClick();
    void FillGridMenu(QMenu* menu);
};

class TF_member_hyjf : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_hyjf(QWidget* parent = nullptr);
    QTabWidget* PageControl1 = nullptr;
    MemberPickList* Members = nullptr;
    MemberJournal* Journal = nullptr;
    void ChangeClick(bool increase);
    void ExportClick();
    void PrintClick();
    void FillGridMenu(QMenu* menu);
};

class TF_member_hylx : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_hylx(QWidget* parent = nullptr);
    DataGrid* TypeGrid = nullptr;
    TMyADOQuery TypeQuery;
    void QueryTypes();
    void AddClick();
    void EditClick();
    void DeleteClick();

protected:
    void FormClose() override;

private:
    int currentRow() const;
    TDataSetModel* m_model = nullptr;
};

class TF_member_jffa : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_jffa(QWidget* parent = nullptr);
    PointsSchemePage* Scheme = nullptr;
};
