#pragma once
// The Crop, Scale and Mosaic commands: the opening steps (guards, pause, play-head inside the
// item), the material change window over the dimmed main window, and what OK stores. The parts
// after OK are plain functions the tests reach without a window.
#include "clipedit/MaterialChangeFrm.h"

#include <functional>

class QWidget;
class TImageVideo;

namespace tl {
class TimelineEditor;
}

namespace ce {

struct MaterialCommandHooks {
    QWidget* owner = nullptr;
    std::function<tl::TimelineEditor*()> editor;
    TfrmMaterialChange::Hooks window;
    // Stops a running recording when the user agrees; false when one keeps running.
    std::function<bool()> stopRecording;
    std::function<double()> frameRatio; // the project's frame: width / height
    std::function<void(bool)> dim;      // the dimming layer over the main window
    // Called with the window once it is shown (tests drive it from here).
    std::function<void(TfrmMaterialChange*)> shown;
    // A zoom item just added to a clip: the preview shows it at once (the export builds it from
    // the item).
    std::function<void(TImageVideo* clip, TImageVideo* zoom)> showZoom;
    // Tells the user why OK changed nothing (a language key of section "frmMain").
    std::function<void(const QString& key)> tell;
};

// The command on the selected item; true when OK changed the project.
bool RunMaterialChange(MaterialChangeMode mode, const MaterialCommandHooks& hooks);
// The window of the command that runs (g_frmMaterialChange), null otherwise.
TfrmMaterialChange* ActiveMaterialChange();

// Writes the window's rectangle and keep-aspect state into an edit record
// (TfrmMaterialChange::GetVideoCropInfo).
using CropInfoWriter = std::function<void(TVideoEditInfo*)>;

// Crop after OK: the crop and keep-aspect state into the record (one undo step, taken before any
// change), the scale back to 100 %, the picture re-fitted into the project's frame (frameRatio:
// its width / height) and centred, then the engine (the key frames go with the new base rectangle).
bool ApplyCropResult(tl::TimelineEditor& ed, TImageVideo* item, const CropInfoWriter& GetVideoCropInfo,
                     double frameRatio);
// Why a zoom was not added.
enum class ZoomRefusal {
    None,
    NoClip,     // no main-track clip at the play-head
    WholeFrame, // the rectangle is the whole picture: such a zoom would change nothing
    NoRoom,     // the clip's zooms leave no time for another one from the play-head on
};
// Scale after OK: a zoom item of kZoomLength at the play-head on the clip (the edited main-track
// clip, or for other items the main-track clip under the play-head), its record holding the
// rectangle; one undo step; then showZoom (may be empty) with the clip and the zoom. Null, with
// the reason in refusal when given, when nothing was added.
TImageVideo* ApplyScaleResult(tl::TimelineEditor& ed, TImageVideo* edited, int64_t seek,
                              const CropInfoWriter& GetVideoCropInfo,
                              const std::function<void(TImageVideo*, TImageVideo*)>& showZoom,
                              ZoomRefusal* refusal = nullptr);
// Mosaic after OK: both lists into the record as one undo step, then the engine.
bool ApplyMosaicResult(tl::TimelineEditor& ed, TImageVideo* item, const QList<SLIDE_RECT>& mosaics,
                       const QList<SLIDE_RECT>& delogos);

} // namespace ce
