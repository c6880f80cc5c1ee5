#pragma once
// "其它设置": a window of tiles, each opening one settings or maintenance dialog behind the
// right the tile names (SettingsHubTiles() below). A tile without a window factory is shown
// disabled: its window belongs to a part of the program that registers it with
// SetHubTileFactory() when it is built.

#include "shell/settings/SettingsRights.h"

#include <QDialog>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;

// Makes the tile's dialog (shown modally by the hub, then freed). A factory that does its
// work itself (the account-set switch) returns null.
using HubWindowFactory = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;

struct HubTile {
    QString objectName; // AdvShapeButton1 ... in window order
    QString caption;
    std::optional<SettingsRights::Right> right; // none: no right checked
    HubWindowFactory factory;                   // null: tile disabled
};

// The tiles in window order (the table every hub is built from).
const QVector<HubTile>& SettingsHubTiles();
// Enables a tile (by caption) with its window; returns false when no tile has the caption.
// Takes effect for hubs created afterwards.
bool SetHubTileFactory(const QString& caption, HubWindowFactory factory);

class TF_Set_Other : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Other(QWidget* parent = nullptr);

    QPushButton* Tile(const QString& caption) const;

public Q_SLOTS:
    // The tile's handler: right check, then its dialog modally; the hub stays open.
    void TileClick(int index);

private:
    QVector<HubTile> m_tiles;
    QVector<QPushButton*> m_buttons;
};
