/*
 * Moves a project to another picture shape by rebuilding the engine timeline around its existing
 * items. On a worker thread, Execute notes the old shape, drops the old timeline, records every
 * item in a plan, creates the new timeline and then refits and adds the items one by one. Work on
 * items and host goes through onGui in short steps, which leaves room for a cancel between items.
 * A cancel builds the timeline again in the old shape from the same plans. At its end, run posts
 * WM_CHANGEASPECTDONE to the receiver.
 */
#include "project/AspectChange.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "engine/TextPictures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackSwitches.h"

#include <QCoreApplication>
#include <QUuid>

namespace pj {

namespace {

bool isPictureKind(int kind) {
    return kind == Material_TYPE_VIDEO || kind == Material_TYPE_ANIMATION;
}

// Visits the items of all rows and skips null rows, lists and items. The callback also gets the
// row's type, which is kept apart from the item's own FnType.
template <typename F> void forEachItem(const QList<TTimeLineItem*>* rows, F f) {
    if (!rows)
        return;
    for (TTimeLineItem* row : *rows) {
        if (!row || !row->lstItem)
            continue;
        for (TImageVideo* item : *row->lstItem)
            if (item)
                f(item, row->nType);
    }
}

} // namespace

tl::CompositionPort* AspectChangeHost::Engine() {
    return tl::composition();
}

QSize AspectChangeHost::FullFrameSize() {
    return GetDefaultFrameSize(CurrentAspect(), CurrentCustomFrame());
}

QString AspectChangeHost::TextPictureFolder() {
    return GetTempWorkDir();
}

// Renders the pictures of one caption and returns their size. An empty size means there is no new
// picture: no item, a negative index, no folder or a failed rendering.
QSize AspectChangeHost::TextPictureSize(const TImageVideo* item, int nText, TTextInfo& text) {
    if (!item || nText < 0)
        return {};
    const QString folder = TextPictureFolder();
    if (folder.isEmpty())
        return {};
    // A new name each time: the old pictures stay for a cancel to put back.
    const QString stem = folder + QStringLiteral("text_%1_%2_%3")
                                      .arg(item->Serial())
                                      .arg(nText)
                                      .arg(QUuid::createUuid().toString(QUuid::Id128));
    const QSize size = eb::RenderTextPictures(text, PlayerSize(), FullFrameSize(), stem);
    if (size.isEmpty())
        WriteLog(QStringLiteral("[ChangeProjectAspect]text picture %1 of item %2 not rendered")
                     .arg(nText)
                     .arg(item->Serial()));
    return size;
}

void AddItemToEngine(tl::CompositionPort& engine, TImageVideo* item, int nRowType) {
    // An offline item stays in the timeline but gets no scene in the engine.
    if (!item || item->m_bOffline)
        return;
    if (!engine.AddScene(item, nRowType)) {
        WriteLog(QStringLiteral("AddScene 失败，返回值:%1").arg(0));
        return;
    }
    // The transition follows the scene it belongs to, and only on a video row where it is visible.
    if (nRowType == Material_TYPE_VIDEO && item->imgTrans() && item->imgTrans()->Visible())
        engine.AddTrans(item);
    engine.RefreshScene(item, true); // its settings, its row's mute and shown state included
}

QList<AspectItemPlan> ReleaseEngineHandles(const QList<TTimeLineItem*>* rows, bool bBackup) {
    QList<AspectItemPlan> plans;
    forEachItem(rows, [&](TImageVideo* item, int rowType) {
        // The engine timeline is gone, and the bridge forgot its handles with it.
        item->CloseAllScale(false);
        // The restoring pass must not back up: by then some items hold places of the new shape,
        // which would replace the saved ones.
        if (bBackup) {
            item->BackUpVideoItem();
            item->BackUpTextInfo();
        }
        AspectItemPlan p;
        // The serial stands for the item between GUI steps, since a pointer could outlive an item
        // deleted in the meantime.
        p.serial = item->Serial();
        p.rowType = rowType;
        p.kind = item->FnType;
        p.rect = item->rcMediaPos();
        for (const TTextInfo& t : item->ArrTextInfo)
            p.texts.append(t.rcPos);
        p.textsBefore = item->ArrTextInfo; // the captions' handles were dropped above
        plans.append(p);
    });
    return plans;
}

// Converts the places in a copy: the rectangle of a video or animation, each caption rectangle of
// a text, nothing for other kinds. The plan passed in keeps the old places, which a cancel needs.
AspectItemPlan RefitItemPlan(const AspectItemPlan& plan, QSize oldPlayer, QSize newPlayer) {
    AspectItemPlan out = plan;
    if (isPictureKind(plan.kind))
        out.rect = RefitMediaRect(plan.rect, oldPlayer, newPlayer);
    else if (plan.kind == Material_TYPE_TEXT)
        for (SLIDE_RECT& rc : out.texts)
            rc = RelayoutTextRect(rc, oldPlayer, newPlayer);
    return out;
}

// The host and the rows are kept by address, not copied, so both must outlive the run.
TThreadChangeProjectAspect::TThreadChangeProjectAspect(int32_t nAspect, QSize nNewCustomSize,
                                                       AspectChangeHost* host,
                                                       const QList<TTimeLineItem*>* rows, QObject* receiver)
    : FnProjectAspect(nAspect), FnNewCustomSize(nNewCustomSize), m_host(host), m_rows(rows),
      m_receiver(receiver) {}

TThreadChangeProjectAspect::~TThreadChangeProjectAspect() {
    wait();
}

// Runs f on the receiver's thread and returns when it is done, so callers may capture locals by
// reference. On that thread already, f is called directly, because a blocking queued call to one's
// own thread would deadlock. Without a receiver f does not run.
void TThreadChangeProjectAspect::onGui(const std::function<void()>& f) {
    if (!m_receiver)
        return;
    if (QThread::currentThread() == m_receiver->thread())
        f();
    else
        QMetaObject::invokeMethod(m_receiver, f, Qt::BlockingQueuedConnection);
}

void TThreadChangeProjectAspect::Execute() {
    QList<AspectItemPlan> plans;
    QSize newPlayer;
    onGui([&] {
        // The old size, aspect and custom frame are read before the timeline is replaced; they
        // serve the refit and a possible restore.
        FszOldPlayer = m_host->PlayerSize();
        FnOldProjectAspect = m_host->CurrentAspect();
        FnOldCustomSize = m_host->CurrentCustomFrame();
        m_host->DestroyEngineTimeline();
        // Comes after the old timeline is destroyed and before the new one exists, so no handle of
        // the old one is carried over.
        plans = ReleaseEngineHandles(m_rows, true);
        WriteLog(QStringLiteral("[TThreadChangeProjectAspect.CreateNewVirualVideo()]---start---"));
        m_host->CreateNewVirualVideo(FnProjectAspect, FnNewCustomSize);
        newPlayer = m_host->PlayerSize();
    });
    WriteLog(QStringLiteral("[ChangeProjectAspect]%1 → %2, player %3x%4 → %5x%6")
                 .arg(AspectShortName(FnOldProjectAspect), AspectShortName(FnProjectAspect))
                 .arg(FszOldPlayer.width())
                 .arg(FszOldPlayer.height())
                 .arg(newPlayer.width())
                 .arg(newPlayer.height()));

    for (const AspectItemPlan& plan : plans) {
        // Stops between items, never inside one; items not yet reached are in the plans and are
        // put back below with the rest.
        if (FbCancel)
            break;
        const AspectItemPlan fit = RefitItemPlan(plan, FszOldPlayer, newPlayer);
        onGui([&] {
            TImageVideo* item = TImageVideo::FindBySerial(fit.serial);
            if (!item)
                return;
            TArrTextInfo texts = item->ArrTextInfo;
            if (fit.kind == Material_TYPE_TEXT) {
                for (int i = 0; i < fit.texts.size() && i < texts.size(); ++i) {
                    // The picture is painted for the relaid-out rectangle; one of another size
                    // (a text drawn to its words) gives the rectangle its size.
                    TTextInfo& text = texts[i];
                    text.rcPos = fit.texts[i];
                    text.rcPos =
                        FitTextRectToPicture(text.rcPos, m_host->TextPictureSize(item, i, text), newPlayer);
                }
            }
            // The timeline's editor writes the item's new places.
            if (tl::TimelineEditor* editor = m_host->Editor())
                editor->PlaceForNewShape(item, isPictureKind(fit.kind) ? &fit.rect : nullptr,
                                         fit.kind == Material_TYPE_TEXT ? &texts : nullptr);
            m_host->BuildItem(item, fit.rowType);
            // Without an engine the item still gets its new place; only the scene is left out.
            if (tl::CompositionPort* engine = m_host->Engine())
                AddItemToEngine(*engine, item, fit.rowType);
            item->ShowAllScale();
        });
    }

    if (FbCancel) {
        WriteLog(QStringLiteral("[ChangeProjectAspect]cancelled: restoring %1")
                     .arg(AspectShortName(FnOldProjectAspect)));
        // The request fields go back to the old values, so that they name the shape really in
        // force afterwards.
        FnProjectAspect = FnOldProjectAspect;
        FnNewCustomSize = FnOldCustomSize;
        onGui([&] {
            m_host->DestroyEngineTimeline();
            // Drops the handles made by the interrupted pass. The returned plans are ignored
            // because the first ones hold the original places.
            ReleaseEngineHandles(m_rows, false);
            m_host->CreateNewVirualVideo(FnProjectAspect, FnNewCustomSize);
        });
        // Covers all items, changed or not, since the rebuilt timeline starts without their
        // scenes. FbCancel is not tested here, so the restore runs through.
        for (const AspectItemPlan& plan : plans) {
            onGui([&] {
                TImageVideo* item = TImageVideo::FindBySerial(plan.serial);
                if (!item)
                    return;
                // The places of the old shape come back (the old text pictures were kept).
                TArrTextInfo texts = plan.textsBefore;
                for (TTextInfo& t : texts)
                    t.strSaveImg_FullScreen.clear();
                // Rectangle and captions are both passed whatever the kind, as they are the item's
                // own earlier values.
                if (tl::TimelineEditor* editor = m_host->Editor())
                    editor->PlaceForNewShape(item, &plan.rect, &texts);
                m_host->BuildItem(item, plan.rowType);
                if (tl::CompositionPort* engine = m_host->Engine())
                    AddItemToEngine(*engine, item, plan.rowType);
                item->ShowAllScale();
            });
        }
    }
    onGui([&] { m_host->FinishChange(); });
}

void TThreadChangeProjectAspect::run() {
    // An exception leaving a thread's run would end the program, so it is logged here instead.
    try {
        Execute();
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("[ChangeProjectAspect]%1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        WriteLog(QStringLiteral("[ChangeProjectAspect]failed"));
    }
    // Posted after a success, a cancel or a caught exception alike, so the receiver hears of the
    // end in each case.
    PostMessage(m_receiver, WM_CHANGEASPECTDONE);
}

} // namespace pj
