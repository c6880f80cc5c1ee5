#pragma once
// "会员信息": the member window, docked. Page 0 is the member list on the list-window base: search by
// number, name, short code or phone, a type filter, "显示禁用会员"; F2 add, F3 modify (also a double
// click), F4 delete, F5 top-up, F6 export, F7 import, F8 print, Esc close, and the grid's menu with the
// same commands, "会员换卡", "积分增加" and "积分减少". Page 1 is the top-up journal, page 2 the points
// journal, page 3 the member types ("会员类型设置") beside the bonus rules ("储值优惠设置"), page 4
// the points scheme, page 5 the card reader settings (TF_ic). F12 reads a member card into the
// search box of the list or of the journal shown and queries.
//
// The list is ordered by number; after a save it goes to the member saved.

#include "appkit/ListWindow.h"

class BonusRulesPanel;
class MemberJournal;
class PointsSchemePage;
class QCheckBox;
class QTabWidget;
class TF_ic;

class TF_Member : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Member(QWidget* parent = nullptr);
    ~TF_Member() override;

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;    // 会员编号或姓名
    QComboBox* ComboBox1 = nullptr; // 会员类型 filter
    QCheckBox* CheckBox1 = nullptr; // 显示禁用会员
    QPushButton* BitBtn1 = nullptr; // 查询

    // The types page.
    TMyADOQuery TypeQuery;
    DataGrid* TypeGrid = nullptr;
    QPushButton* Button5 = nullptr; // 添加
    QPushButton* Button6 = nullptr; // 修改
    QPushButton* Button7 = nullptr; // 删除

    MemberJournal* TopUpJournal = nullptr;   // page 1
    MemberJournal* PointsJournal = nullptr;  // page 2
    BonusRulesPanel* BonusRules = nullptr;   // page 3, right half
    PointsSchemePage* Scheme = nullptr;      // page 4

    // The card page: the settings box; null when the menu's was open as the window was made.
    TF_ic* CardSettings = nullptr;

    // The number of the list's current row; empty for an empty list.
    QString CurrentId() const;
    // Queries the list again and goes to the member (the first row when missing).
    void Requery(const QString& locateId = QString());

    void AddClick();        // 添加会员 (F2)
    void EditClick();       // 修改会员 (F3)
    void DeleteClick();     // 删除会员 (F4)
    void ExportMembers();   // 导出会员 (F6)
    void ImportClick();     // 导入会员 (F7)
    void PrintMembers();    // 打印 (F8)
    void TopUpClick();      // 会员交费 (F5)
    void PointsClick(bool increase); // 积分增加 / 积分减少
    void CardChangeClick(); // 会员换卡
    void ReadCardKey();     // F12
    void TypeAddClick();
    void TypeEditClick();
    void TypeDeleteClick();
    // Reads the types grid again.
    void QueryTypes();
    // The grid's menu: 设置显示列, then the member commands (each behind its right).
    void FillGridMenu(QMenu* menu);
    void ShowGridMenu(const QPoint& globalPos);

protected:
    void PrepareQuery(TMyADOQuery& query) override;
    void AfterQuery() override;
    void FormClose() override;

private:
    void buildSearchBar();
    QWidget* buildTypesPage();
    QWidget* buildCardPage();
    void fillTypeFilter();
    // The types grid's current row (by source row); -1 for an empty grid.
    int currentTypeRow() const;
    QVariant typeValue(int row, const char* field) const;
    void runEditor(class TF_MemberBasic* editor);

    TDataSetModel* m_typeModel = nullptr;
    QString m_locate;
    QString m_current; // the member last current in the list
};
