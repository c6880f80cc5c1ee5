/*
 * Shows a grid of buttons, each of which opens one dialog through a factory. The table behind it
 * is a single static in tiles(), which SetHubTileFactory changes and SettingsHubTiles hands out
 * read-only. Each hub copies the table when it is constructed and works from that copy, where
 * m_buttons[i] belongs to m_tiles[i]. A click passes the index to TileClick, which checks the
 * right, makes the dialog and runs it.
 */
#include "shell/settings/TF_Set_Other.h"

#include "appkit/upgrade/TF_SET_UpdateDB.h"
#include "platform/AppHome.h"
#include "shell/settings/TF_Company.h"
#include "shell/settings/TF_Log.h"
#include "shell/settings/TF_Set_Initialization.h"
#include "shell/settings/TF_Set_Parameter.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

// Returns a factory and builds nothing yet. The dialog is made at the click, so each opening gets
// a new one that reads its data again.
template <typename Dialog> HubWindowFactory make()
{
    return [](QWidget* parent) -> std::unique_ptr<QDialog> { return std::make_unique<Dialog>(parent); };
}

// The log viewer is a list window: a dialog of its own around it.
std::unique_ptr<QDialog> makeLog(QWidget* parent)
{
    return ListWindow::InDialog(new TF_Log, parent);
}

// The upgrade erases outdated grid layouts from the program's "Grid.ini".
std::unique_ptr<QDialog> makeUpdateDB(QWidget* parent)
{
    auto dialog = std::make_unique<TF_SET_UpdateDB>(parent);
    // With an empty home path the dialog keeps the path it was constructed with.
    if (!AppHome::Path().isEmpty()) dialog->setGridIniPath(AppHome::FilePath(QStringLiteral("Grid.ini")));
    return dialog;
}

// Built at the first call, so code that registers a factory during static initialisation already
// finds a complete table, whatever the order of the source files.
QVector<HubTile>& tiles()
{
    using namespace SettingsRights;
    static QVector<HubTile> table{
        // Windows of other parts of the program register their factories when they exist.
        {QStringLiteral("AdvShapeButton1"), QStringLiteral("修改密码"), std::nullopt, nullptr}, // TF_ChangePassword
        {QStringLiteral("AdvShapeButton2"), QStringLiteral("数据备份"), Backup, nullptr},       // TF_Bf
        {QStringLiteral("AdvShapeButton3"), QStringLiteral("数据恢复"), Restore, nullptr},      // TF_Restore
        {QStringLiteral("AdvShapeButton4"), QStringLiteral("本单位信息"), Company, make<TF_Company>()},
        {QStringLiteral("AdvShapeButton5"), QStringLiteral("参数设置"), Parameters, make<TF_Set_Parameter>()},
        {QStringLiteral("AdvShapeButton6"), QStringLiteral("系统初始化"), Initialise, make<TF_Set_Initialization>()},
        {QStringLiteral("AdvShapeButton7"), QStringLiteral("报表设计"), ReportDesign, nullptr}, // TF_Report
        {QStringLiteral("AdvShapeButton8"), QStringLiteral("查看日志"), LogView, &makeLog},
        {QStringLiteral("AdvShapeButton9"), QStringLiteral("期初建账"), OpeningStock, nullptr},  // TF_PartBegin
        {QStringLiteral("AdvShapeButton10"), QStringLiteral("付款方式"), Settlement, nullptr},   // TF_Set_Settlement
        {QStringLiteral("AdvShapeButton11"), QStringLiteral("更换账套"), std::nullopt, nullptr}, // account-set switch
        {QStringLiteral("AdvShapeButton12"), QStringLiteral("升级数据库"), std::nullopt, &makeUpdateDB},
        {QStringLiteral("AdvShapeButton13"), QStringLiteral("分店设置"), std::nullopt, nullptr},   // TF_Chain
        {QStringLiteral("AdvShapeButton14"), QStringLiteral("商品调价"), PriceTable, nullptr},     // TF_Sptj
        {QStringLiteral("AdvShapeButton15"), QStringLiteral("条码打印"), std::nullopt, nullptr},   // TF_Set_BarCode
        {QStringLiteral("AdvShapeButton16"), QStringLiteral("条码秤设置"), std::nullopt, nullptr}, // TF_tmc
        {QStringLiteral("AdvShapeButton17"), QStringLiteral("账套管理"), AccountSets, nullptr},    // TF_Set_Account
    };
    return table;
}

} // namespace

const QVector<HubTile>& SettingsHubTiles()
{
    return tiles();
}

// The caption must match exactly, so changing one in the table cuts off whoever registers under
// the old text; false reports that. Passing a null factory disables the tile for later hubs.
bool SetHubTileFactory(const QString& caption, HubWindowFactory factory)
{
    for (HubTile& t : tiles()) {
        if (t.caption == caption) {
            t.factory = std::move(factory);
            return true;
        }
    }
    return false;
}

TF_Set_Other::TF_Set_Other(QWidget* parent) : QDialog(parent), m_tiles(SettingsHubTiles())
{
    setObjectName(QStringLiteral("F_Set_Other"));
    setWindowTitle(QStringLiteral("其它设置"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    const int perRow = 6;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const HubTile& t = m_tiles[i];
        auto* b = new QPushButton(t.caption, this);
        b->setObjectName(t.objectName);
        b->setMinimumSize(96, 64);
        b->setAutoDefault(false);
        b->setEnabled(bool(t.factory));
        connect(b, &QPushButton::clicked, this, [this, i] { TileClick(i); });
        // Fills row by row: index 7 lands in row 1, column 1, and the last of the 17 tiles, index
        // 16, in row 2, column 4.
        grid->addWidget(b, i / perRow, i % perRow);
        m_buttons.append(b);
    }
}

QPushButton* TF_Set_Other::Tile(const QString& caption) const
{
    for (int i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].caption == caption) return m_buttons[i];
    return nullptr;
}

void TF_Set_Other::TileClick(int index)
{
    // A public slot can be called with any index and for a disabled tile, so both are tested again
    // here.
    if (index < 0 || index >= m_tiles.size()) return;
    const HubTile& t = m_tiles[index];
    if (!t.factory) return;
    // A tile without a right skips the check. It comes before the factory, so a refused operator
    // does not cause the dialog to be built and its data read.
    if (t.right && !SettingsRights::Check(*t.right, this)) return;
    std::unique_ptr<QDialog> dialog = t.factory(this);
    // Null means the factory has done its work itself. Otherwise the dialog is freed on return,
    // although it has the hub as parent; its destructor takes it off the parent's list.
    if (dialog) dialog->exec();
}
