#pragma once
// TImageEx: the material tile. A tile has no window of its own: it is an object of its grid
// widget that holds its record, paints itself off screen into a picture the grid copies to its
// viewport, and answers hit tests in tile pixels. The grid owns its tiles; everything runs on
// the GUI thread.
#include "core/UIStructAndFunction.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace md {
// Tile kinds this library makes (the material type codes of the timeline).
inline constexpr int32_t kTileKindVideo = 0;
inline constexpr int32_t kTileKindMusic = 4;
inline constexpr int32_t kTileKindMediaAnimation = 23;
// Hover and selection state of a tile's paint (the timeline items have their own).
enum TMouseState : uint8_t { msNormal = 0, msMouseOn = 1, msSelect = 2 };
} // namespace md

class TImageEx {
public:
    TImageEx();

    // ---- record (names as the rest of the program knows them)
    int32_t FnType = md::kTileKindVideo;
    md::TMouseState FState = md::msNormal;
    bool FbSelected = false;
    bool FbHover = false;
    bool FbIsFromNet = false;
    bool FbIsMouseDown = false;
    bool IsNeedPlay = false;
    QString FstrDisplayText;
    QString FstrMaterialPath;
    QString FstrMaterialType;
    QString FstrReversePath;
    TAddVideoInfo FAddVideoInfo;
    TMaterialNetInfo MaterialNetInfo;
    QImage FPicDisplay; // at most 200 × 200; null when none
    QRect FrcAdd, FrcDownLoad, FrcFavorites, FrcClose;

    const QString& strMaterialPath() const { return FstrMaterialPath; }
    const TAddVideoInfo& VideoInfo() const { return FAddVideoInfo; }
    bool Selected() const { return FbSelected; }
    // Stores the selection; true when the paint state changed.
    bool SetSelected(bool v);
    void SetHover(bool hover);
    // A local tile is always available.
    bool IsDownload() const { return !FbIsFromNet; }

    // Stores the probing record (the path becomes the material path when the tile had none)
    // and rebuilds the hint.
    void RefreshVideoInfo(const TAddVideoInfo& info);
    const QString& Hint() const { return m_strHint; }

    // ---- geometry in the grid's content coordinates, and visibility by the type filter
    QRect geometry;
    bool visible = true;

    // ---- painting: the tile's picture at display factor f (tile pixels × device ratio).
    // Cached until something the paint shows changes (ReDraw).
    const QImage& Picture(double factor, double devicePixelRatio = 1.0);
    void ReDraw() { m_bReDraw = true; }
    // Paints one frame from scratch (DrawTile).
    QImage DrawTile(double factor, double devicePixelRatio = 1.0);

    static constexpr int kDefaultWidth = 94;
    static constexpr int kDefaultHeight = 96;
    static constexpr int kCaptionStrip = 26;

private:
    void DrawAddIcon(class QPainter& p, const QRectF& r, double f);
    QString m_strHint;
    QImage m_picture;
    bool m_bReDraw = true;
    double m_fPaintFactor = 0;
    double m_fPaintRatio = 0;
};

// The shared small pictures of the tiles, loaded once per process from the skin folder.
// FreeTilePictures drops them (the next paint loads them again).
QImage TileSkinPicture(const QString& name);
void FreeTilePictures();
