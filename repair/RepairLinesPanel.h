#pragma once
// The two line lists of a vehicle job, as the repair order and the quotation show them: the parts
// (group "使用配件" / "待换配件", DM->ADOWX1) and the service items (group "维修项目", DM->ADOWX2),
// each with add, change and delete (buttons and list menu), an edit panel, in-grid editing and
// footers, over the lines staged in T_Table under the window's number (repair/RepairEntry.h).
//
//     repair::RepairLinesPanel::Options o;
//     o.number = [this] { return Sheet().Number(); };
//     o.warehouse = [this] { return AdvComboBox1->currentText(); };   // empty: the quotation's picker
//     o.customerName = [this] { return AdvEdit1->text(); };
//     auto* lines = new repair::RepairLinesPanel(o, this);
//     connect(lines, &repair::RepairLinesPanel::LinesChanged, ...);   // totals, warehouse lock
//
// The keys F8, F9 and F10 the buttons' hints name act on the list that has the focus (AddFocused,
// EditFocused, DeleteFocused); the window routes them.

#include "core/db/Currency.h"

#include <QString>
#include <QWidget>
#include <functional>

class DataGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataSetModel;
class TMyADOQuery;

namespace repair {

class RepairLinesPanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString partsCaption = QStringLiteral("使用配件");
        bool mechanicColumn = true;  // "主修人" in the service list (the repair order)
        bool replaceColumn = false;  // "确认更换" in the part list (the quotation)
        bool pricesEditable = true;  // the part price (grid and panel); the price choice stays
        bool feesEditable = true;    // the labour fee (grid, panel, service picker)
        // The goods picker: a caption of its own and the warehouse to pick from (empty: none).
        std::function<QString()> number;
        std::function<QString()> warehouse;
        std::function<QString()> customerName;
        QString pickerCaption;       // empty: "选择配件 当前仓库(" + warehouse + ")"
        bool pickerSearchesFirst = false;
        bool pickerHidesMaker = false; // the goods list without its "生产厂商" column
    };
    RepairLinesPanel(Options options, QWidget* parent = nullptr);
    ~RepairLinesPanel() override;

    // Re-reads both lists (keeping the current lines) and tells LinesChanged.
    void Reload();
    Currency PartsTotal() const { return m_partsTotal; }
    Currency LabourTotal() const { return m_labourTotal; }
    int PartCount() const;
    int ServiceCount() const;

    // ---- Commands (buttons, menus, double clicks, and the window's F8 / F9 / F10)
    void AddParts();
    void EditPart();
    void DeletePart();
    void ChoosePrice(bool intoPanel);
    void ConfirmPart();
    void AddServices();
    void EditService();
    void DeleteService();
    void ConfirmService();
    void ChooseMechanic();
    // The focused list's add / change / delete (the parts when neither has the focus).
    void AddFocused();
    void EditFocused();
    void DeleteFocused();

    QGroupBox* PartsGroup = nullptr;
    QGroupBox* ServicesGroup = nullptr;
    DataGrid* DBGridEh1 = nullptr; // parts
    DataGrid* DBGridEh2 = nullptr; // services
    QToolButton* SpeedButton2 = nullptr; // 添加配件
    QToolButton* SpeedButton3 = nullptr; // 修改配件
    QToolButton* SpeedButton4 = nullptr; // 删除配件
    QToolButton* SpeedButton8 = nullptr; // 添加维修
    QToolButton* SpeedButton9 = nullptr; // 修改维修
    QToolButton* SpeedButton10 = nullptr; // 删除维修
    QGroupBox* PartPanel = nullptr;
    QLineEdit* PartPrice = nullptr;    // 售价：
    QLineEdit* PartQuantity = nullptr; // 数量：
    QLineEdit* PartAmount = nullptr;   // 总金额：
    QToolButton* PriceButton = nullptr; // 选择其它价格
    QGroupBox* ServicePanel = nullptr;
    QLineEdit* ServiceHours = nullptr; // 标准工时：
    QLineEdit* ServiceFee = nullptr;   // 工时费：

Q_SIGNALS:
    // After every change of either list: the totals and the number of part lines.
    void LinesChanged();
    // The parts were added with the picker (the window moves the focus on).
    void PartsAdded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int CurrentId(DataGrid* grid, TMyADOQuery& q) const;
    void ReloadParts(int autoId);
    void ReloadServices(int autoId);
    bool PartEdited(int sourceRow, const QString& field, const QVariant& value);
    bool ServiceEdited(int sourceRow, const QString& field, const QVariant& value);
    void Failed(const QString& message);
    // One change of a staged line: a refusal is shown and answers false; after it the parts (or the
    // services) are read again with line `keep` current and the window is told.
    bool ChangeLines(bool services, int keep, const std::function<void()>& change);

    Options m_o;
    TDataSetModel* m_partModel = nullptr;
    TDataSetModel* m_serviceModel = nullptr;
    Currency m_partsTotal;
    Currency m_labourTotal;
    int m_partId = 0;
    int m_serviceId = 0;
};

} // namespace repair
