// The text previews of the single-material player: a text template over black for 5 s, and the
// texts of the item being edited over the main clip's frame for 2 s. Each text reaches the engine
// as a caption picture written by the text windows.
#include "engine/SinglePreview.h"

#include "core/Geometry.h"
#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "engine/SceneRules.h"
#include "engine/TextPictures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace eb {

namespace {
// The frame shown at a source time (not the key frame before it): the effect plays over exactly
// the picture under the play-head.
QImage exactFrame(const QString& file, int64_t nTime, int nWidth, int nHeight) {
    return MediaSnapshot(file, nTime, nWidth, nHeight, true);
}
} // namespace

bool SinglePreview::AddCaption(const TextWindowSet& windows, int i, const SLIDE_RECT& rc, int64_t fallbackEnd,
                               int nAnimation, const RD_VE_TEXT_PARAM& timing, bool bRecord) {
    HVIRTUALVIDEO vv = g_hVirualPlaySingleMeterial;
    const QString wanted =
        UniquePreviewPictureName(workDir, QDateTime::currentDateTime(), QStringLiteral("_%1.png").arg(i));
    const QString file = windows.SaveImage(i, wanted);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false; // a text whose picture was not written has no caption
    const CaptionTiming c = TextCaptionTiming(timing, fallbackEnd, 1.0);
    HCAPTION cap = ::rdVECreateCaption(vv, file.toUtf8().constData(), 0, c.end, rc);
    if (!cap)
        return false;
    if (int res = ::rdVEAddCaption(vv, 0, cap); res != 1)
        WriteLog(QStringLiteral("rdVEAddCaption 失败，返回值:%1").arg(res));
    if (bRecord)
        g_arrSingleMeterialCaption[i] = cap;
    if (c.bFades)
        ::rdVESetCaptionFadeTime(vv, cap, c.fadeIn, c.fadeOut);
    if (int res = ::rdVESetCaptionAnimation(vv, cap, nAnimation); res != 1)
        WriteLog(QStringLiteral("rdVESetCaptionAnimation 失败，返回值:%1").arg(res));
    return true;
}

bool SinglePreview::InitPlayText(const tl::MaterialTile* tile, bool bRebuild, bool bKeepPlaying,
                                 const TextWindowSet& windows) {
    if (!tile)
        return false;
    const QString background = skinDir + QStringLiteral("Black.png");
    if (bRebuild) {
        // A text template always gets a virtual video of its own.
        CloseSingleMaterialPreview();
        if (!CreateVirtualVideo(true))
            return false;
        m_tile = *tile;
        m_bHasTile = true;
        HVIRTUALVIDEO vv = g_hVirualPlaySingleMeterial;
        g_nSingleMeterialTotalTime = kTextTemplateLength;
        bool ok = true;
        if (QFileInfo::exists(background)) {
            g_hSingleMeterialScene = ::rdVECreateScene(0, kTextTemplateLength);
            WriteLog(QStringLiteral("InitPlayText--rdVECreateScene"));
            ok = g_hSingleMeterialScene != nullptr;
            if (ok)
                g_hSingleMeterialMedia =
                    ::rdVESceneAddMedia(g_hSingleMeterialScene, background.toUtf8().constData());
            ok = ok && g_hSingleMeterialMedia &&
                 ::rdVESetMediaShowRect(g_hSingleMeterialMedia, kWholeFrame) == 1 &&
                 ::rdVEAddScene(vv, g_hSingleMeterialScene) == 1;
        }
        const int n = windows.Count();
        if (!ok || n < 1) {
            // Nothing half-made stays: the preview's engine goes again.
            CloseSingleMaterialPreview();
            return false;
        }
        g_arrSingleMeterialCaption = QList<HCAPTION>(n, nullptr);
        g_arrSingleMeterialTextParam = QList<RD_VE_TEXT_PARAM>(n, RD_VE_TEXT_PARAM{});
        SLIDE_RECT rc = g_hSingleMeterialScene ? kWholeFrame : SLIDE_RECT{0, 0, 0, 0};
        for (int i = 0; i < n; ++i) {
            windows.ShowRect(i, rc); // a window without its own rectangle keeps the previous one
            g_arrSingleMeterialTextParam[i] = windows.TextParam(i);
            const RD_VE_TEXT_PARAM& p = g_arrSingleMeterialTextParam.at(i);
            AddCaption(windows, i, rc, g_nSingleMeterialTotalTime, p.nMotion, p, true);
        }
    }
    if (!g_hVirualPlaySingleMeterial)
        return false;
    g_nSingleMeterialTotalTime = ::rdVEGetTotalPlaybackTime(g_hVirualPlaySingleMeterial);
    if (!bRebuild)
        return true;
    SetActive(true);
    ::rdVEPreview(g_hVirualPlaySingleMeterial);
    g_nSingleMeterialPos = 0;
    if (!bKeepPlaying) {
        PauseSingleMaterialPreview();
        g_nSingleMeterialPos = 0;
        ::rdVEPreviewSeek(g_hVirualPlaySingleMeterial, 0);
    } else {
        SetStatus(PLAY_STATUS_PLAYING);
        TimerPlaySingleMeterial.start();
    }
    ShowProgress();
    return true;
}

bool SinglePreview::InitPlayTextEffect(TImageVideo* item, const TextWindowSet& windows) {
    if (!item || !m_bridge.VirtualVideo())
        return false;
    // The frame of the main clip under the play-head, else black.
    QString background = skinDir + QStringLiteral("Black.png");
    SLIDE_RECT rcBack = kWholeFrame;
    TImageVideo* clip = nullptr;
    for (PTimeLineItem row : m_bridge.Rows())
        if (row->nType == Material_TYPE_VIDEO && row->lstItem)
            for (TImageVideo* c : *row->lstItem)
                if (c->VideoItemInfo().nStartTimeLine <= g_nSeekTime &&
                    g_nSeekTime < c->VideoItemInfo().nEndTimeLine && !clip)
                    clip = c;
    if (clip) {
        background.clear();
        int w = clip->OriginVideoWidth(), h = clip->OriginVideoHeight();
        FitSizeNoEnlarge(1000, 1000, w, h);
        const TVideoItem& v = clip->VideoItemInfo();
        const TVideoEditInfo* e = clip->VideoEditInfo();
        // The source time under the play-head follows the clip's speed, and runs from the end of
        // the source when the clip plays backwards.
        const double speed = e && e->fSpeed > 0 ? e->fSpeed : 1.0;
        int64_t source = v.nStartCutTime + int64_t((g_nSeekTime - v.nStartTimeLine) * speed);
        // A reversed clip's cut is stored in its reversed copy: the forward file's time is mirrored.
        if (e && e->bReversePlay && v.nTotalTime > 0)
            source = v.nTotalTime - source;
        source = std::clamp<int64_t>(source, 0, std::max<int64_t>(v.nTotalTime, 0));
        const QImage frame = exactFrame(v.strPath, source, w, h);
        if (!frame.isNull()) {
            const QString file =
                UniquePreviewPictureName(workDir, QDateTime::currentDateTime(), QStringLiteral(".png"));
            if (WriteImageWhole(file, frame, "PNG"))
                background = file;
        }
        rcBack = m_bridge.GetAutoMaterialPos(clip);
    }
    CloseSingleMaterialPreview();
    if (!CreateVirtualVideo(true))
        return false;
    HVIRTUALVIDEO vv = g_hVirualPlaySingleMeterial;
    g_nSingleMeterialTotalTime = kTextEffectLength;
    if (!background.isEmpty() && QFileInfo::exists(background)) {
        g_hSingleMeterialScene = ::rdVECreateScene(0, kTextEffectLength);
        WriteLog(QStringLiteral("InitPlayTextEffect--rdVECreateScene"));
        if (g_hSingleMeterialScene)
            g_hSingleMeterialMedia =
                ::rdVESceneAddMedia(g_hSingleMeterialScene, background.toUtf8().constData());
        if (!g_hSingleMeterialMedia || ::rdVESetMediaShowRect(g_hSingleMeterialMedia, rcBack) != 1 ||
            ::rdVEAddScene(vv, g_hSingleMeterialScene) != 1) {
            CloseSingleMaterialPreview();
            return false;
        }
    }
    // The windows and the item's text records are walked together, only as far as both go.
    const int n = MatchedTextCount(windows.Count(), int(item->ArrTextInfo.size()));
    SLIDE_RECT rc = kWholeFrame;
    for (int i = 0; i < n; ++i) {
        windows.ShowRect(i, rc);
        const TTextInfo& info = item->ArrTextInfo.at(i);
        AddCaption(windows, i, rc, kTextEffectLength, info.nAnimation, info.TextParam, false);
    }
    g_nSingleMeterialTotalTime = ::rdVEGetTotalPlaybackTime(vv);
    m_bHasTile = false;
    SetActive(true);
    ::rdVEPreview(vv);
    SetStatus(PLAY_STATUS_PLAYING);
    return true;
}

} // namespace eb
