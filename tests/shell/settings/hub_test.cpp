// Other-settings hub: which tiles are live, the right each tile tests (the catalogue's
// positions), tiles without a right, and enabling a tile from elsewhere.

#include "SettingsTest.h"

#include "core/dm/Globals.h"
#include "shell/settings/TF_Set_Other.h"

#include <QPushButton>
#include <QTest>

namespace {

using settingstest::ModalScript;
using settingstest::SettingsTest;

// Checks the other-settings window against a table of expected tiles: caption, button name, right
// and the dialog a click brings up. The tests log in with rights strings of '1' and '0', click
// tiles through the fixture's helper and compare the names of the dialogs that came up, where
// F_Popedom stands for a refusal. A tile without a window is expected to be disabled, whatever its
// right. Windows are registered in a table outside the single hub, so a test that registers one
// has to take it out again.
class Hub : public SettingsTest {
protected:
    // Clicks the tile and returns the object names of the dialogs that came up (each closed).
    QStringList click(TF_Set_Other& hub, const QString& caption)
    {
        QPushButton* tile = hub.Tile(caption);
        EXPECT_TRUE(tile) << caption.toStdString();
        if (!tile) return {};
        // The script has to be in place before the click: a modal dialog runs its own event loop,
        // so click() would not return until something rejects the dialog.
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then([](QDialog* d) { d->reject(); });
        tile->click();
        EXPECT_TRUE(hub.isVisible()); // back to the hub
        return modals.seen();
    }
    // A U_Setup / U_Other string with "0" at one position only.
    static QString allowAllBut(int position)
    {
        // Positions count from 1, so position 15 sets index 14; position 0 leaves the string all
        // '1'. The length of 21 reaches the highest position in kTiles, that of 付款方式.
        QString s(21, QLatin1Char('1'));
        if (position > 0) s[position - 1] = QLatin1Char('0');
        return s;
    }
};

struct TileCase {
    const char* caption;
    const char* objectName; // tile
    // 1 is tested against the first rights string given to loginAs, 6 against the second.
    int group;              // 0: no right
    int position;
    const char* window; // object name of the dialog; null: disabled tile
};

// In window order, with the rights of the catalogue.
const TileCase kTiles[] = {
    {"修改密码", "AdvShapeButton1", 0, 0, nullptr},
    {"数据备份", "AdvShapeButton2", 1, 12, nullptr},
    {"数据恢复", "AdvShapeButton3", 1, 13, nullptr},
    {"本单位信息", "AdvShapeButton4", 1, 15, "F_Company"},
    {"参数设置", "AdvShapeButton5", 1, 18, "F_Set_Parameter"},
    {"系统初始化", "AdvShapeButton6", 1, 19, "F_Set_Initialization"},
    {"报表设计", "AdvShapeButton7", 1, 14, nullptr},
    {"查看日志", "AdvShapeButton8", 1, 16, "F_Log"},
    {"期初建账", "AdvShapeButton9", 1, 20, nullptr},
    {"付款方式", "AdvShapeButton10", 1, 21, nullptr},
    {"更换账套", "AdvShapeButton11", 0, 0, nullptr},
    {"升级数据库", "AdvShapeButton12", 0, 0, "F_SET_UpdateDB"},
    {"分店设置", "AdvShapeButton13", 0, 0, nullptr},
    {"商品调价", "AdvShapeButton14", 6, 12, nullptr},
    {"条码打印", "AdvShapeButton15", 0, 0, nullptr},
    {"条码秤设置", "AdvShapeButton16", 0, 0, nullptr},
    {"账套管理", "AdvShapeButton17", 6, 13, nullptr},
};

TEST_F(Hub, TilesInOrderWithTheirRights)
{
    const QVector<HubTile>& table = SettingsHubTiles();
    // Stops here on a different length, since the loop uses one index for both tables.
    ASSERT_EQ(table.size(), int(std::size(kTiles)));
    TF_Set_Other hub;
    for (int i = 0; i < table.size(); ++i) {
        const TileCase& c = kTiles[i];
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(table[i].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(table[i].objectName, QLatin1String(c.objectName));
        if (c.group == 0) {
            EXPECT_FALSE(table[i].right.has_value());
        } else {
            // An assertion and not an expectation, because the next lines dereference the
            // optional.
            ASSERT_TRUE(table[i].right.has_value());
            EXPECT_EQ(table[i].right->Group(), c.group);
            EXPECT_EQ(table[i].right->position, c.position);
        }
        auto* tile = hub.findChild<QPushButton*>(c.objectName);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->text(), QString::fromUtf8(c.caption));
        // A right alone does not make a tile live: 数据备份 has group 1 and position 12 but no window,
        // so its button must be disabled.
        EXPECT_EQ(tile->isEnabled(), c.window != nullptr);
    }
}

TEST_F(Hub, EachLiveTileOpensItsWindowBehindItsRight)
{
    for (const TileCase& c : kTiles) {
        if (!c.window) continue;
        SCOPED_TRACE(c.caption);
        // The hub is built before either login, so both results depend on the rights being read at
        // the click and not when the window is made.
        TF_Set_Other hub;
        hub.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
        // Allowed: the window comes up.
        loginAs(QStringLiteral("zhang"), allowAllBut(0), allowAllBut(0));
        EXPECT_EQ(click(hub, QString::fromUtf8(c.caption)), QStringList{QLatin1String(c.window)});
        if (c.group == 0) continue;
        // Denied by a "0" at its own position: the permission box and nothing else.
        loginAs(QStringLiteral("zhang"), c.group == 1 ? allowAllBut(c.position) : allowAllBut(0),
                c.group == 6 ? allowAllBut(c.position) : allowAllBut(0));
        // For 本单位信息 the first string has its '0' at index 14 and the second is all '1'. F_Popedom
        // alone in the list shows that F_Company did not open after the refusal.
        EXPECT_EQ(click(hub, QString::fromUtf8(c.caption)), QStringList{QStringLiteral("F_Popedom")});
    }
}

TEST_F(Hub, CompanyDeniedLeavesTheTilesWithoutRightOpen)
{
    // Position 15 belongs to 本单位信息; 参数设置 tests position 18, which is still '1', and 升级数据库 tests
    // none. One hub serves the three clicks, so a refusal must not block the clicks after it.
    loginAs(QStringLiteral("zhang"), allowAllBut(15));
    TF_Set_Other hub;
    hub.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
    EXPECT_EQ(click(hub, QStringLiteral("本单位信息")), QStringList{QStringLiteral("F_Popedom")});
    EXPECT_EQ(click(hub, QStringLiteral("升级数据库")), QStringList{QStringLiteral("F_SET_UpdateDB")});
    EXPECT_EQ(click(hub, QStringLiteral("参数设置")), QStringList{QStringLiteral("F_Set_Parameter")});
}

TEST_F(Hub, ShortOrEmptyRightsStringsAllow)
{
    // 查看日志 tests position 16, beyond the end of this string. A missing character must count as
    // allowed, and so must the empty string below for position 19.
    loginAs(QStringLiteral("zhang"), QStringLiteral("111"));
    TF_Set_Other hub;
    hub.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
    EXPECT_EQ(click(hub, QStringLiteral("查看日志")), QStringList{QStringLiteral("F_Log")});
    loginAs(QStringLiteral("zhang"), QString());
    EXPECT_EQ(click(hub, QStringLiteral("系统初始化")), QStringList{QStringLiteral("F_Set_Initialization")});
}

TEST_F(Hub, ATileIsEnabledByRegisteringItsWindow)
{
    ASSERT_FALSE(SetHubTileFactory(QStringLiteral("没有这个功能"), nullptr));
    ASSERT_TRUE(SetHubTileFactory(QStringLiteral("分店设置"), [](QWidget* parent) {
        auto d = std::make_unique<QDialog>(parent);
        d->setObjectName(QStringLiteral("F_Chain"));
        return d;
    }));
    {
        TF_Set_Other hub;
        hub.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
        EXPECT_TRUE(hub.Tile(QStringLiteral("分店设置"))->isEnabled());
        // Both strings deny every position they have, yet the tile opens, because 分店设置 has no
        // right to test.
        loginAs(QStringLiteral("zhang"), QString(21, QLatin1Char('0')), QString(13, QLatin1Char('0')));
        EXPECT_EQ(click(hub, QStringLiteral("分店设置")), QStringList{QStringLiteral("F_Chain")});
    }
    // A null factory takes the window out again. Without this the tile would stay live for later
    // tests, and TilesInOrderWithTheirRights expects it disabled.
    SetHubTileFactory(QStringLiteral("分店设置"), nullptr);
    TF_Set_Other hub;
    EXPECT_FALSE(hub.Tile(QStringLiteral("分店设置"))->isEnabled());
}

TEST_F(Hub, EscClosesTheHub)
{
    TF_Set_Other hub;
    hub.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hub));
    hub.activateWindow();
    QTest::keyClick(&hub, Qt::Key_Escape);
    EXPECT_FALSE(hub.isVisible());
}

} // namespace
