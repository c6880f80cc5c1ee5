/*
 * Lists lots of goods by their expiry, either those with a chosen number of days left or those
 * already expired. The two radio buttons, the day count and the warehouse box are the criteria;
 * PrepareQuery reads them at each run and picks the ExpiringLots query to match. The day count is
 * kept in the setup ini and restored on opening. OpenRow leads from a lot to a preview of its
 * document, chosen by the row's kind zt.
 */
#include "inventory/TF_KC_Yxq.h"

#include "appkit/PrintDispatch.h"
#include "appkit/PrintTargets.h"
#include "core/Kinds.h"
#include "core/dm/Globals.h"
#include "core/stock/ExpiringLots.h"
#include "inventory/ListMenus.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

QString SettingsFile()
{
    return AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni));
}

const QString kSection = QStringLiteral("F_KC_Yxq");
const QString kKey = QStringLiteral("AdvEdit1");

} // namespace

TF_KC_Yxq::TF_KC_Yxq(QWidget* parent)
    : ListWindow(QStringLiteral("F_KC_Yxq"), QStringLiteral("药品有效期查询"), parent)
{
    Grid->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 150).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 140, ColumnKind::Date).FooterCount();
    Grid->AddColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 90);
    Grid->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    Grid->AddColumn(QStringLiteral("P_name"), QStringLiteral("药品名称"), 150);
    Grid->AddColumn(QStringLiteral("t_sl"), QStringLiteral("剩余数量"), 70, ColumnKind::Number).FooterSum();
    Grid->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    Grid->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期至"), 90);

    Options o;
    o.dates = false;
    o.warehouses = true;
    o.warehouseLabel = QStringLiteral("仓库名称：");
    o.openCaption = QStringLiteral("查看单据");
    o.printTitle = QStringLiteral("商品有效期查询");
    Build(o);
    connect(WareBox, &QComboBox::activated, this, [this] { RunQuery(); });

    RadioButton1 = new QRadioButton(QStringLiteral("还有"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    AdvEdit1 = new QSpinBox(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setRange(0, 36500);
    Label2 = new QLabel(QStringLiteral("天到期的药品"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    RadioButton2 = new QRadioButton(QStringLiteral("所有已到期的药品"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // The four widgets go in before the query button: if it stands at 2, they take 2 to 5 and it
    // moves to 6.
    int at = CriteriaBar->indexOf(QueryButton);
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(AdvEdit1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(RadioButton2)})
        CriteriaBar->insertWidget(at++, w);

    {
        IniFile ini(SettingsFile());
        // Loaded before valueChanged is connected, so restoring the number does not write it back.
        // A missing key gives 0, a negative number is raised to 0, and the spin box caps it at
        // 36500.
        AdvEdit1->setValue(std::max(0, ini.ReadInteger(kSection, kKey, 0)));
    }
    RadioButton1->setChecked(true);
    // Each change is saved, also while typing: entering 120 over the old number writes 1, 12 and
    // 120.
    connect(AdvEdit1, &QSpinBox::valueChanged, this, [](int days) {
        IniFile ini(SettingsFile());
        ini.WriteInteger(kSection, kKey, days);
    });
    AdvEdit1->installEventFilter(this);
    // clicked comes from the operator, not from setChecked, so the preselection above starts
    // neither handler.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { chooseExpiring(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { chooseExpired(); });
}

bool TF_KC_Yxq::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunQuery();
            // Enter ends here and does not go on to the spin box or the base.
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

void TF_KC_Yxq::chooseExpiring()
{
    AdvEdit1->setEnabled(true);
    Label2->setEnabled(true);
    // No query yet: the operator can first enter the days and start it with Enter.
    AdvEdit1->setFocus();
}

void TF_KC_Yxq::chooseExpired()
{
    AdvEdit1->setEnabled(false);
    Label2->setEnabled(false);
    // The day count plays no part in this choice, so the query can start at once.
    RunQuery();
}

QStringList TF_KC_Yxq::WarehouseNames()
{
    return UserWareList;
}

void TF_KC_Yxq::PrepareQuery(TMyADOQuery& q)
{
    const QString ware = Warehouse();
    // No single choice means the operator's own warehouses, not every warehouse there is.
    const QStringList wares = ware.isEmpty() ? UserWareList : QStringList{ware};
    const QDate today = QDate::currentDate();
    if (RadioButton2->isChecked())
        ExpiringLots::PrepareExpired(q, today, wares, CurrentChainID);
    else
        ExpiringLots::PrepareExpiring(q, today, AdvEdit1->value(), wares, CurrentChainID);
}

bool TF_KC_Yxq::HasIncomingDocument(int zt)
{
    // Opening stock (kind 1) is shown as the purchase receipt of its number, as kind 2 is.
    return Printing::TargetOf(Printing::KeyKind::MovementKind, zt).has_value();
}

void TF_KC_Yxq::AddContextActions(QMenu* menu)
{
    // 设置显示列, 导出, 打印, 查看单据.
    inventory::ColumnChooserFirst(menu);
}

void TF_KC_Yxq::OpenRow()
{
    const int zt = Query.FieldByName("zt").AsInteger();
    // A kind without a print target has nothing to preview, so the row is passed over without a
    // message.
    if (!HasIncomingDocument(zt)) return;
    PrintMovementDocument(zt, Query.FieldByName("id").AsString(), PrintMode::Preview, this);
}
