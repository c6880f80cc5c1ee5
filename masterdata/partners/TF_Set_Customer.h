#pragma once
// "客户信息": the customer list (see PartyList) beside the customer-type tree, docked behind right 8
// of U_Setup. The list is filled by a search (the text, the type aside) or by choosing a type (its
// customers and those of its descendants, all of them for the top type, the text aside). The tree
// is edited in place: "增加" adds a child type, "修改" renames, "删除" deletes an unused leaf type.
// "导入" imports customers from a worksheet.

#include "masterdata/partners/PartyList.h"

class CategoryEditing;
class QStandardItemModel;
class QTreeView;

class TF_Set_Customer : public PartyList {
    Q_OBJECT
public:
    explicit TF_Set_Customer(QWidget* parent = nullptr);

    QTreeView* TreeView1 = nullptr;
    QPushButton* TypeAdd = nullptr;    // "增加"
    QPushButton* TypeRename = nullptr; // "修改"
    QPushButton* TypeDelete = nullptr; // "删除"

    void TreeView1Change();
    void ImportClick();   // "导入"
    void AddTypeClick();  // "增加" / "增加子类型"
    void RenameTypeClick(); // "修改" / "修改类型"
    void DeleteTypeClick(); // "删除" / "删除类型"

protected:
    void SearchClick() override;
    void PrepareQuery(TMyADOQuery& query) override;
    PartyEditor* NewEditor() override;
    std::optional<QString> DeleteRefusal(const QString& code) override;
    std::optional<QString> Delete(const QString& code) override;

private:
    QStandardItemModel* m_types = nullptr;
    CategoryEditing* m_typeEditing = nullptr;
    bool m_byType = false;
};
