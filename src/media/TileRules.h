#pragma once
// Rules of the material tile that need no window: the duration text, the press debounce, the
// hint text, which "@2x" picture a display factor takes, and the local thumbnail cache.
#include "core/UIStructAndFunction.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace md {

// The duration box of a tile: HH:MM:SS of the whole seconds, only MM:SS below one hour.
QString TileDurationText(int64_t totalUs);

// Tile presses are debounced process-wide: a press less than 500 ms after the last accepted
// one is ignored. Times are a millisecond tick counter that may wrap around.
class PressDebounce {
public:
    static constexpr uint32_t kIntervalMs = 500;
    // True (and the time remembered) when the press at nowMs is accepted.
    bool accept(uint32_t nowMs);

private:
    bool m_bAny = false;
    uint32_t m_nLast = 0;
};
// The one debounce of all tiles, on the system's millisecond clock.
bool AcceptTilePress();
// What every accepted press on a library tile does first, whatever the tile (the main window
// ends a running narration take with it). Empty: nothing.
void SetTilePressHook(std::function<void()> hook);
void RunTilePressHook();
// Forgets the last accepted press (tests that click faster than a person).
void ResetTilePressDebounce();

// The hint of a local tile of the media list (kind 0): caption, file size and length as
// HH:MM:SS.cc, on lines separated by CR LF.
QString LocalTileHint(const QString& caption, const TAddVideoInfo& info);

// "@2x" picture choice by display factor: the rules of the tile's pictures.
enum class HighDensityRule { AboveOneAndHalf, FromOneAndHalf, Always, Never };
QString TilePictureName(const QString& name, HighDensityRule rule, double factor);

// The cached first-frame picture of a local file: "Thumbnails/" of the configuration folder,
// the file's title, "_", a 16-character key of the path and ".png".
QString GetThumbnailCachePath(const QString& configDir, const QString& mediaPath);

// The tile picture of a media record, as the tile shows it (at most 200 × 200): a subtitle or
// audio file has none here (the tile shows its skin picture); a still picture is read from
// its file (or its cover); a video from its cover, else from an engine snapshot that is saved
// as the cover in the cache (info.strCover set). Safe on a worker thread.
QImage BuildTilePicture(TAddVideoInfo& info, const QString& configDir);

} // namespace md
