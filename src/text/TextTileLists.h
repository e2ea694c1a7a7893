#pragma once
// The tiles of the text effect list and of the preset style list, read from the "Setting.ini"
// of their folders: each key of section "Data" names a file base (an empty value is skipped),
// the same key in "Name" gives the tile's name (the base when missing). No widget here.
#include <QList>
#include <QString>

namespace tx {

struct TextEffectTile {
    int animation = 0; // the caption animation the tile selects: its key's place in "Data"
    QString name;
    QString picture;
};

// Effect pictures: at a display scale above 1 "<base>@2X.jpg", else "<base>@2X.png"; otherwise
// "<base>.jpg", else "<base>.png". A key without its picture gets no tile, and the keys after it
// keep their animations.
QList<TextEffectTile> ReadTextEffectTiles(const QString& folder, double displayScale);

struct TextStyleTile {
    QString name;
    QString styleFile; // "<base>.json", required
    QString picture;   // "<base>@2X.png" above scale 1 when present, else "<base>.png"; required
};
QList<TextStyleTile> ReadTextStyleTiles(const QString& folder, double displayScale);

// The tile of an animation: its index in tiles, -1 when no tile selects it.
int TileIndexOfAnimation(const QList<TextEffectTile>& tiles, int animation);

} // namespace tx
