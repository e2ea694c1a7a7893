#pragma once
// Rules of transitions and zoom items, as plain functions: which main-row clips a library
// transition goes to, where a new zoom item lands among a clip's others, and which tiles
// the random transitions draw. Also the value form of what hangs on a clip (its transition
// and zoom items) that undo steps keep and rebuild.
#include "timeline/UndoStore.h"

#include <QVector>
#include <optional>
#include <random>

namespace tl {

// One clip of the main row as the transition rule sees it.
struct MainClipInfo {
    bool selected = false;
    bool text = false; // opening and closing titles take no transition
};
struct TransTargets {
    enum Fail { None, Need2Video, NeedSelected } fail = None;
    QVector<int> indices; // main-row indices, in list order
};
// clipAtPlayTime: index of the clip under the engine's playback time, if any.
TransTargets chooseTransTargets(const QVector<MainClipInfo>& clips, std::optional<int> clipAtPlayTime);

// A zoom item's span relative to its clip, µs.
struct ScaleSpan {
    int64_t start = 0;
    int64_t end = 0;
};
// Where a zoom of nLength asked at nStart goes. With bRePos it is pushed past the zoom items
// it would overlap (10 µs after the end of each, in order of start); it is clamped to the
// clip's length. Nothing when no length would be left (never a negative length).
std::optional<ScaleSpan> placeScale(QVector<ScaleSpan> existing, int64_t nStart, int64_t nLength,
                                    int64_t clipDuration, int64_t clipEndTimeLine, bool bRePos);

// For every main-row clip but the last that is not a text: a tile index drawn uniformly
// from tileCount; -1 for the clips that get none.
QVector<int> pickRandomTrans(const QVector<MainClipInfo>& clips, int tileCount, std::mt19937& gen);

// "shader" or "image" (a grey-scale wipe picture) by the file's extension.
QString transMaterialType(const QString& file);

// The value form of a clip's transition and zoom items.
TTransState transStateOf(const TImageVideo* clip);
std::vector<TScaleState> scaleStatesOf(const TImageVideo* clip);
// Builds the transition item from its values onto the clip (replacing any), or removes it.
void applyTransState(TImageVideo* clip, const TTransState& state);
void applyScaleStates(TImageVideo* clip, const std::vector<TScaleState>& states);

} // namespace tl
