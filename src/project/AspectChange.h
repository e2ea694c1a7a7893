#pragma once
// Switching an open project to another aspect mode. The engine timeline is rebuilt for the
// new player shape item by item, with every clip's picture rectangle and every text's
// caption refitted; a cancel puts back the old mode and every item as it was.
//
// Threads: TThreadChangeProjectAspect paces the job and computes the new rectangles from
// value copies. Everything that touches the timeline model, the engine or a widget runs
// on the GUI thread through AspectChangeHost, one blocking hand-over per step, so the
// progress window's animation and Cancel keep working between items. The worker ends by
// posting WM_CHANGEASPECTDONE to its receiver, exactly once.
#include "core/UIStructAndFunction.h"
#include "core/WindowMessages.h"
#include "project/ProjectAspect.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QThread>
#include <atomic>
#include <functional>

class TImageVideo;
namespace tl {
class CompositionPort;
class TimelineEditor;
} // namespace tl
struct TTimeLineItem;

constexpr uint32_t WM_CHANGEASPECTDONE = WM_USER + 542;

namespace pj {

// The main window's side of the change; every call runs on the GUI thread.
class AspectChangeHost {
public:
    virtual ~AspectChangeHost() = default;
    // The player's picture area in pixels.
    virtual QSize PlayerSize() = 0;
    virtual int32_t CurrentAspect() = 0;
    virtual QSize CurrentCustomFrame() = 0;
    // Clears and destroys the engine timeline (every scene and caption goes with it).
    virtual void DestroyEngineTimeline() = 0;
    // Takes the mode, gives the player its shape and creates the engine timeline.
    virtual void CreateNewVirualVideo(int32_t nAspect, QSize szCustomFrame) = 0;
    // The host's part of one item's rebuild, before the engine bridge adds its scene: the
    // captions of a text item, made from its pictures (its rectangles are refitted already).
    virtual void BuildItem(TImageVideo* item, int nRowType) = 0;
    // The engine bridge that gets every item's scene (AddItemToEngine); null: none.
    virtual tl::CompositionPort* Engine();
    // Called once the new mode is taken, with the text's rectangle already relaid out: paints
    // text nText of the item (a copy of it: text) again for the new player and its full-size
    // picture for the new output frame (into TextPictureFolder), stores both paths in text and
    // returns the new picture's size; empty when none could be made (the text keeps its old
    // pictures).
    virtual QSize TextPictureSize(const TImageVideo* item, int nText, TTextInfo& text);
    // The timeline's editor, the items' one writer, which places each item for the new shape;
    // null: none (the items keep their places).
    virtual tl::TimelineEditor* Editor() { return nullptr; }
    // The output frame of the current mode: the size of a text's full-size picture.
    virtual QSize FullFrameSize();
    // Where new text pictures are written, with a trailing '/'; empty: nowhere.
    virtual QString TextPictureFolder();
    // Preview, controls and timeline after the rebuild (or the restore).
    virtual void FinishChange() = 0;
};

// An item's engine objects on the new engine timeline, through the bridge as the timeline
// adds them: its scene (AddScene), a main-track clip's transition (AddTrans), its edit
// settings and shown state (RefreshScene, with a reversed copy re-opened when needed), and
// silence when its row is muted. An offline item gets nothing. GUI thread.
void AddItemToEngine(tl::CompositionPort& engine, TImageVideo* item, int nRowType);

// One item as the worker sees it: a value copy taken on the GUI thread.
struct AspectItemPlan {
    uint64_t serial = 0; // TImageVideo::Serial
    int rowType = 0;
    int kind = 0; // FnType
    SLIDE_RECT rect = {0, 0, 0, 0};
    QList<SLIDE_RECT> texts;
    TArrTextInfo textsBefore; // the texts as they were (without captions): a cancel puts them back
};

// GUI thread: drops every item's engine handles (caption handles, media, background media,
// scenes), closes its scale items and, with backup, keeps a copy for a cancel to restore.
// Returns the items from the top row down.
QList<AspectItemPlan> ReleaseEngineHandles(const QList<TTimeLineItem*>* rows, bool bBackup);

// The new rectangles of one item: clips and animations refitted, texts scaled with the
// player; other kinds unchanged.
AspectItemPlan RefitItemPlan(const AspectItemPlan& plan, QSize oldPlayer, QSize newPlayer);

class TThreadChangeProjectAspect : public QThread {
    Q_OBJECT
public:
    // rows: the timeline's rows (g_ListItem), read only on the GUI thread. receiver gets
    // WM_CHANGEASPECTDONE and must live on the GUI thread, as host does.
    TThreadChangeProjectAspect(int32_t nAspect, QSize nNewCustomSize, AspectChangeHost* host,
                               const QList<TTimeLineItem*>* rows, QObject* receiver);
    ~TThreadChangeProjectAspect() override;

    // Any thread: stop before the next item and restore the old mode.
    void CancelChange() { FbCancel = true; }
    bool Cancelled() const { return FbCancel; }

    int32_t FnProjectAspect = 0;
    QSize FnNewCustomSize;
    int32_t FnOldProjectAspect = 0;
    QSize FnOldCustomSize;
    QSize FszOldPlayer;
    std::atomic<bool> FbCancel{false};

protected:
    void run() override;

private:
    // Runs f on the GUI thread and waits for it.
    void onGui(const std::function<void()>& f);
    void Execute();

    AspectChangeHost* m_host;
    const QList<TTimeLineItem*>* m_rows;
    QPointer<QObject> m_receiver;
};

} // namespace pj
