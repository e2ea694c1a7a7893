#pragma once
// The composition: a plain, copyable description of what the engine shows, taken from the
// timeline's rows on the GUI thread, and the one routine that turns it into engine objects on a
// given virtual video. The preview (EngineBridge, over its own virtual video, item by item) and
// the export (over a virtual video of its own at the output size, on its own thread) both build
// through it, so an export shows exactly what the preview shows.
//
// Taking a composition reads the timeline and never writes it. The main row is packed on the copy
// (each clip starts where the one before ends), a cut end before its start is clamped on the copy,
// and a clip whose file is missing keeps its place on the main row as a black, silent span.
//
// Building touches only the engine and the values here: no widget, no timeline item. Every engine
// failure is logged under the failing call's name; only a scene or media that cannot be made
// leaves its item out.
#include "core/UIStructAndFunction.h"
#include "videoengine/ModelBuild.h"
#include "videoengine/VideoEngine.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class TImageVideo;
struct TTimeLineItem;

namespace eb {

struct CompZoom {
    int64_t nStart = 0, nDuration = 0; // µs from the clip's start
    SLIDE_RECT rc{0, 0, 1, 1};
};

struct CompCaption {
    int nTextIndex = 0;    // the text of the item it shows
    QString strPicture;    // the text's picture
    QString strBigPicture; // its picture at the reference size, for full-screen play; may be empty
    SLIDE_RECT rcPos{0, 0, 1, 1};
    int64_t nStart = 0, nEnd = 0; // µs on the timeline
    int64_t nFadeIn = 0, nFadeOut = 0;
    int32_t nAnimation = 0;
    int64_t nMotionTime = 0;
    // A text with no full-frame picture (a subtitle file's cues get only the player's picture): the
    // export draws it at its own frame size from these, off the window's thread, before it builds.
    bool bDrawAtFrame = false;
    TTextParam textParam;
    SLIDE_RECT textRect{0, 0, 0, 0};
    int32_t nAngle = 0;
};

struct CompItem {
    int32_t nRowType = 0;
    int32_t nKind = 0;
    bool bOffline = false;        // the file is missing: a black, silent span on the main row, else nothing
    bool bShown = true;           // the row is shown
    QString strMaterial;          // the file the engine opens (the reversed copy when reversed)
    int64_t nStart = 0, nEnd = 0; // µs on the timeline (the main row packed)
    int64_t nCutStart = 0, nCutEnd = 0; // µs in the source
    SLIDE_RECT rc{0, 0, 1, 1};
    bool bMute = false; // the row, the item, or its sound split off to a row of its own
    int32_t nPipLevel = -1;
    bool bEdit = false; // the edit record below holds settings of the user
    TVideoEditInfo edit;
    TAddVideoInfo probe;
    std::vector<VIDEO_KEY_FRAME_PARAM> keyFrames;
    QVector<int32_t> eqFrequencies; // the ten band centres
    QVector<float> eqGains;         // empty: no equalizer
    // Main-track transition into the next clip: its file, its kind ("shader" or "image") and length.
    bool bTrans = false;
    QString strTransFile, strTransType;
    int64_t nTransDuration = 0;
    QList<CompZoom> zooms;
    QList<CompCaption> texts;
};

struct Composition {
    QList<CompItem> items;  // in the order they are built: rows from the last to the first
    int64_t nTotalTime = 0; // the length the composition spans, µs
};

// The picture of text i of a text item for a frame size; empty when there is none. Called on the
// GUI thread while the composition is taken.
using TextPictureFn = std::function<QString(const TImageVideo* item, int textIndex, QSize frame)>;

struct TakeOptions {
    int32_t nAspectRatio = 0; // picks an overlay's file
    QSize frame;              // the picture's size: default rectangles are fitted into it
    double frameRatio = 0;    // the project's exact width:height for a main-track fit (0: frame's)
    TextPictureFn textPicture;
    bool bHiddenRows = false; // hidden rows too (built switched off), else left out
    double fFps = 0; // the project's frame rate: a subtitle shorter than a frame is left out (0: none is)
    // Whether a file is there; null looks at the disk each time. A build of many items passes a
    // memo (FileMemo): their few shared files are then looked at once.
    std::function<bool(const QString&)> fileExists;
    // Texts without a full-frame picture are marked to be drawn at the output's size (the export).
    bool bMarkUndrawnFullFrame = false;
};

// Remembers whether each file was there the first time it was asked, for one build.
class FileMemo {
public:
    bool operator()(const QString& path);

private:
    QHash<QString, bool> m_known;
};

// One build of the engine's model on the calling thread: the engine looks at each shared file
// once while it lasts (see rdVEModelBuildBegin).
class ModelBuildScope {
public:
    ModelBuildScope() { rdVEModelBuildBegin(); }
    ~ModelBuildScope() { rdVEModelBuildEnd(); }
    ModelBuildScope(const ModelBuildScope&) = delete;
    ModelBuildScope& operator=(const ModelBuildScope&) = delete;
};

// One item as it stands on a row of type rowType, starting at nStart (the main row's packed
// start); its own row (TimeLineItem) gives the mute, shown and level facts.
CompItem TakeItem(const TImageVideo* item, int rowType, const QList<TTimeLineItem*>& rows,
                  const TakeOptions& options, int64_t nStart);
// One item at its own start (the preview, item by item).
CompItem TakeItem(const TImageVideo* item, int rowType, const QList<TTimeLineItem*>& rows,
                  const TakeOptions& options);
// The main row's starts packed on a copy: clip i starts where clip i - 1 ends; exclude is left out.
// Where the last text or subtitle on these rows ends (0: none), drawn or not.
int64_t TextsEnd(const QList<TTimeLineItem*>& rows);
QVector<int64_t> PackedMainStarts(const TTimeLineItem* mainRow, const TImageVideo* exclude = nullptr);
// The whole timeline. Items that show nothing (no length, an empty cut, a text without a picture)
// are left out.
Composition TakeComposition(const QList<TTimeLineItem*>* rows, const TakeOptions& options);

// The engine objects built for one item.
struct BuiltItem {
    VEHandle_* hHandle = nullptr; // the scene, filter, overlay or audio media (one handle type)
    HMEDIA hMedia = nullptr;      // a clip's media
    HMEDIA hMediaBK = nullptr;    // the background picture of a main-track clip
    QList<HMEDIAAREA> zooms;      // per zoom of the item
    QList<HCAPTION> captions;     // per text of the item (null: not built)
};

// Builds one item on vv; false when its scene or media could not be made (nothing is left then).
bool BuildItem(HVIRTUALVIDEO vv, const CompItem& item, BuiltItem& built);
// A built caption takes its text's time, place, fades and animation again (its picture stays: a
// new picture is a new caption).
void RetakeCaption(HVIRTUALVIDEO vv, HCAPTION caption, const CompCaption& text);
// The item's stored settings to its built objects: edit record, mosaic and logo, background
// picture, the mute rule, key frames, equalizer, the row shown or not. Used again after an edit.
void ApplyItemSettings(const CompItem& item, BuiltItem& built);
// The transition of a main-track scene, or none.
int32_t ApplyTransition(HVIRTUALVIDEO vv, HSCENE scene, const CompItem& item);
// Every item in order; stops when cancel is set. Returns how many items were built.
int BuildComposition(HVIRTUALVIDEO vv, const Composition& composition, const std::atomic<bool>* cancel,
                     QList<BuiltItem>* built = nullptr);

} // namespace eb
