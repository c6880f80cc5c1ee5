#pragma once
// "操作员授权": the rights of one operator as two check trees (back office: the seven
// groups of the rights catalogue; front office: the counter's rights), the counter
// defaults, and copying the rights of another operator.

#include "core/auth/RightsCatalogue.h"

#include <QDialog>
#include <array>

class CheckTree;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;

class TF_Set_Use_qx : public QDialog {
    Q_OBJECT
public:
    // Builds the trees from the catalogue and fills the handler box.
    explicit TF_Set_Use_qx(QWidget* parent = nullptr);

    // Shows the operator with that code: pages by its access, its rights, its counter
    // defaults, and the other operators in the copy menu. False when there is none.
    bool LoadOperator(const QString& id);

    // Ticks the trees from rights strings (index 1..8 as in Users).
    void LoadStrings(const std::array<QString, kLastRightGroup + 1>& strings);
    // Ticks the trees from another operator's strings; nothing is saved until "保存(F5)".
    void CopyFrom(const QString& id);

    // The strings the trees stand for now (index 1..8).
    std::array<QString, kLastRightGroup + 1> Strings() const;

    QString OperatorId() const { return m_id; }
    // The tree node of a right (nullptr when the catalogue has none there).
    QTreeWidgetItem* RightItem(RightId right) const;
    QTreeWidgetItem* GroupItem(RightGroup group) const;

public Q_SLOTS:
    void Button1Click(); // "保存(F5)"
    void Button2Click(); // "退出(Esc)"

private:
    bool FrontOfficeShown() const;

    QTabWidget* PageControl1 = nullptr;
    CheckTree* CheckTree1 = nullptr;    // back office
    CheckTree* CheckTree2 = nullptr;    // front office
    QComboBox* AdvComboBox1 = nullptr;  // default handler at the counter
    QLineEdit* AdvEdit4 = nullptr;      // largest discount at the counter
    QToolButton* ToolButton1 = nullptr; // "复制权限"
    QMenu* PopupMenu1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    std::array<QTreeWidgetItem*, kLastRightGroup + 1> m_groups{};
    QString m_id;
};
