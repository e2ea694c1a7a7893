#pragma once
// A preview that owns an engine virtual video of its own and plays one clip by itself in a player
// view of its own (the crop, zoom and mosaic window), beside the timeline's preview. The window
// keeps its own play state and calls these verbs; the engine's C interface stays here.
//
// Threads: GUI thread only. The engine reports the end of play on an engine thread; the preview
// passes it on as finished() on the GUI thread, and never after it has gone.
#include "core/RectAndTextRecords.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

class QWidget;
struct VEHandle_;

namespace ve {
class FrameSink;
}

namespace eb {

// A player view: the widget an engine preview draws its frames into, black until the first frame.
QWidget* CreatePlayerView(QWidget* parent);
// The frame sink of a view made by CreatePlayerView, for the engine bridge and the single-material
// preview; null for any other widget.
ve::FrameSink* PlayerViewSink(QWidget* view);

// The clip a preview plays: the file from cutStart to cutEnd at speed, laid over [0, length), or
// the whole file repeated over it (an animation).
struct PreviewClip {
    QString file;
    int64_t length = 0; // µs
    bool repeat = false;
    int64_t cutStart = 0, cutEnd = 0; // µs inside the file; ignored when repeating
    double speed = 0;                 // 0 keeps the engine's 1
    bool hasCrop = false;             // crop is applied from the start
    SLIDE_RECT crop = {0, 0, 0, 0};
};

class PreviewFacade : public QObject {
    Q_OBJECT
public:
    explicit PreviewFacade(QObject* parent = nullptr);
    ~PreviewFacade() override; // closes

    // A virtual video of width:height displayRatio drawing into view (made by CreatePlayerView),
    // with the clip on it; paused before its first frame. False when the virtual video could not
    // be made (nothing is left open) or the clip could not be placed (open, with no clip).
    bool Open(QWidget* view, float displayRatio, const PreviewClip& clip);
    // Stops the play, frees the engine's objects and lets go of the view.
    void Close();
    bool IsOpen() const { return m_video != nullptr; }
    bool HasClip() const { return m_media != nullptr; }

    int64_t TotalTime() const { return m_totalTime; } // µs; 0 without a clip
    bool Play();                                      // from the start, or from the last seek
    bool Continue();                                  // after Pause
    void Pause();
    void Seek(int64_t time);
    // A dragged thumb's seek: the picture the clip has at hand nearest the time, at once (the
    // release seeks exactly).
    void SeekNearest(int64_t time);
    int64_t Position() const;
    // Shows the current frame again after a change of the clip's settings.
    void Refresh();
    // The clip's whole source picture (no crop) at preview time `time`, width × height: the exact
    // frame the preview shows there (decoded from the key frame on, never the key frame before
    // it), from the file it plays (a reversed copy included) at its cut and speed. Null without a
    // clip or when nothing could be decoded.
    QImage Snapshot(int64_t time, int width, int height) const;

    // The clip's settings while the window edits them.
    void SetCrop(const SLIDE_RECT& crop);
    // One zoom over [start, start + length) of the clip: added the first time, moved after.
    void SetZoom(int64_t start, int64_t length, const SLIDE_RECT& rect);
    // The clip's mosaic and logo-removal areas replace those it had.
    void SetAreas(const QList<SLIDE_RECT>& mosaics, const QList<SLIDE_RECT>& delogos);

signals:
    // The clip played to its end.
    void finished();

private:
    static void onEngineFinished(int32_t user);
    bool placeClip(const PreviewClip& clip);

    VEHandle_* m_video = nullptr;
    VEHandle_* m_scene = nullptr;
    VEHandle_* m_media = nullptr;
    VEHandle_* m_zoom = nullptr;
    bool m_started = false; // played since it was opened: Close stops it first
    int64_t m_totalTime = 0;
    int32_t m_id = 0;
};

} // namespace eb
