#pragma once
// The background pass over every online kind after start-up: text, video effects, filters,
// overlays, stickers, transitions, openings, backdrops, music and sound effects, media
// animations. A kind whose loader runs or whose tile list is filled is skipped; otherwise its
// loader is started and the pass waits for it to end before the next kind. A language change
// that arrived meanwhile is applied between kinds. The pass always ends by posting
// WM_FINISHGETALLMaterial (wParam: a language change was still waiting).
#include "media/NetLoaderStop.h"

#include <QThread>
#include <atomic>
#include <functional>

// What the pass asks of the catalogue state.
class TAllMaterialHost {
public:
    virtual ~TAllMaterialHost() = default;
    // GUI thread: starts the kind's loader when none runs and its tile list is empty; true
    // when one was started.
    virtual bool StartKindForAllPass(int kind, bool bForceReget) = 0;
    // Any thread: whether the kind's loader slot is occupied.
    virtual bool IsKindLoading(int kind) const = 0;
    // GUI thread: renames the online tiles and labels for the current language.
    virtual void ReloadNetMaterialLang() = 0;
};

class TThreadGetAllMaterial : public QThread {
    Q_OBJECT
public:
    // hostObject (GUI thread) is where the host's GUI-thread calls run.
    TThreadGetAllMaterial(bool bRorceReget, QObject* hostObject, TAllMaterialHost* host,
                          QObject* finishReceiver);
    ~TThreadGetAllMaterial() override;

    static const int kKindOrder[10];

    void SetRefreshLang(bool b) { FbRefreshLang = b; }
    bool RefreshLang() const { return FbRefreshLang; }
    void Terminate();
    bool IsStopRequested() const { return m_stop.IsRequested(); }
    // Set just before the completion message is posted.
    bool HasPostedCompletion() const { return m_posted.load(); }
    // Poll interval while a kind loads (300 ms).
    void SetPollMs(int ms) { m_pollMs = ms; }

protected:
    void run() override;

private:
    void ApplyLanguageRefresh();

    std::atomic<bool> FbRefreshLang{false};
    const bool FbRorceReget;
    int m_pollMs = 300;
    QObject* m_hostObject;
    TAllMaterialHost* m_host;
    QObject* m_finishReceiver;
    TNetLoaderStop m_stop;
    std::atomic<bool> m_posted{false};
};
