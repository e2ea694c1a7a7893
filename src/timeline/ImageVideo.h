#pragma once
// One item on a track row: clips, pictures, texts, subtitles, filters, overlays,
// effects, animations, music, recordings, and the transition and scale items that
// hang on a clip. No widget per item: subtitle rows hold thousands.
//
// One class, three concerns in three files:
//   ImageVideo.cpp        the records (times, edit settings, texts, keyframes, backups);
//   ImageVideoPaint.cpp   painting from what is already loaded: it never calls the
//                         engine or the host and never reads a file; missing pictures
//                         are asked of the ThumbnailLoader and arrive with a repaint;
//   ImageVideoEngine.cpp  the engine binding (zoom ranges, transitions, captions,
//                         first frames), through TimelineEngine.
// The item owns its edit settings, its transition item, its scale items and its
// keyframes; all other item pointers it holds (parents, related items) are links. It holds no
// engine handle: the engine bridge keeps what it made for the item, so copies of the record
// (undo steps, the clipboard, a saved project) never carry one.
#include "core/UIStructAndFunction.h"
#include "timeline/Keyframes.h"
#include "timeline/OwnedList.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineTextInfo.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class QPainter;

enum TMouseState { msNormal, msMouseOn, msSelect };

// Mouse-down state of a drag (set by mouse editing).
struct TMouseDownData {
    int X = 0;
    int Y = 0;
    int Left = 0;
    int Width = 0;
    int Height = 0;
};

using TArrWavePoint = QVector<float>;

// A clip's equalizer: the list entry chosen, a preset's name, the custom curve and the gains in
// force. Kept apart from the edit record, so undo and the panels carry it as one value.
struct TAudioEqState {
    int32_t nTypeCount = 0;
    QString strTypeName;
    QVector<float> custom, gains;
    bool operator==(const TAudioEqState&) const = default;
};
using TImageVideoList = QList<TImageVideo*>;
using TOwnedImageVideoList = tl::OwnedList<TImageVideo>;

class TImageVideo {
public:
    TImageVideo();
    ~TImageVideo();
    TImageVideo(const TImageVideo&) = delete;
    TImageVideo& operator=(const TImageVideo&) = delete;

    // --- geometry on the timeline canvas (the control's bounds) ---
    int Left() const { return m_rect.x(); }
    int Top() const { return m_rect.y(); }
    int Width() const { return m_rect.width(); }
    int Height() const { return m_rect.height(); }
    QRect BoundsRect() const { return m_rect; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    bool Visible() const { return m_bVisible; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    QString Hint() const { return m_strHint; }
    // Paint order: a higher value lies above; BringToFront gives the highest so far.
    uint64_t ZOrder() const { return m_nZOrder; }
    void BringToFront();

    // --- properties ---
    bool Selected() const { return FbSelected; }
    void SetSelected(bool Value);
    int32_t MaterialType() const { return FnType; }
    void SetMaterialType(int32_t v) { FnType = v; }
    const QRect& rcDownLoad() const { return FrcDownLoad; }
    const TVideoItem& VideoItemInfo() const { return FVideoItem; }
    void RefreshVideoInfo(const TVideoItem& item);
    const TVideoItem& BackVideoItem() const { return FBackVideoItem; }
    int32_t BackIndex() const { return FBackIndex; }
    double* TimeRatio() const { return FpTimeRatio; }
    void SetTimeRatio(double* p) { FpTimeRatio = p; }
    const QString& strDisplayText() const { return FstrDisplayText; }
    void SetstrDisplayText(const QString& text);
    QString strMaterialPath() const;
    void SetstrMaterialPath(const QString& path) { FstrMaterialPath = path; }
    PTimeLineItem TimeLineItem() const { return FPTimeLineItem; }
    void SetTimeLineItem(PTimeLineItem row) {
        if (row != FPTimeLineItem)
            noteMoved();
        FPTimeLineItem = row;
    }
    int32_t TimeLineType() const { return FnTimeLineType; }
    void SetTimeLineType(int32_t v) { FnTimeLineType = v; }
    const SLIDE_RECT& rcMediaPos() const { return FrcMediaPos; }
    void SetrcMediaPos(const SLIDE_RECT& rc) { FrcMediaPos = rc; }
    const SLIDE_RECT& rcMediaPosBack() const { return FrcMediaPos_Backup; }
    TImageVideo* imgTrans() const { return FimgTrans.get(); }
    // The item takes the transition; a previous one is freed.
    void SetimgTrans(std::unique_ptr<TImageVideo> Value);
    TImageVideo* imgTransParent() const { return FimgTransParent; }
    void SetimgTransParent(TImageVideo* v) { FimgTransParent = v; }
    TImageVideo* imgScaleParent() const { return FimgScaleParent; }
    void SetimgScaleParent(TImageVideo* v) { FimgScaleParent = v; }
    // The clip a transition or zoom item hangs on while it still holds it; null for any other item.
    TImageVideo* HangsOn() const;
    void* PSubtitleItem() const { return FPNewSubtitleItem; }
    void SetPSubtitleItem(void* p) { FPNewSubtitleItem = p; }
    int64_t PreviewLeft() const { return FnPreviewLeft; }
    void SetPreviewLeft(int64_t v) { FnPreviewLeft = v; }
    int64_t Duration() const { return FVideoItem.nEndTimeLine - FVideoItem.nStartTimeLine; }
    const QString& strMaterialType() const { return FstrMaterialType; }
    void SetstrMaterialType(const QString& v) { FstrMaterialType = v; }
    PVideoEditInfo VideoEditInfo() const { return FpVideoEditInfo.get(); }
    void SetVideoEditInfo(const TVideoEditInfo* info);
    const QString& strIconFile() const { return FstrIconFile; }
    void SetIconImage(const QString& strPath);
    int32_t TextCount() const { return ArrTextInfo.size(); }
    bool bMouseDown() const { return FbMouseDown; }
    bool bUse() const { return FbUse; }
    void SetbUse(bool v) { FbUse = v; }
    // An online material: its paths are written with the "*" and "|" prefixes. Reads the
    // configuration folder (a settings file and the folder on disk) when the kind alone does not say.
    bool IsFromNet() const;
    // The same, with NetFolderKey() given: for a caller asking about many items, which then reads
    // the configuration folder once instead of once an item.
    bool IsFromNet(const QString& netFolderKey) const;
    // The online materials' folder as IsFromNet compares it (separators '/', lower case).
    static QString NetFolderKey();
    const QString& ID() const { return FstrID; }
    int32_t OriginVideoWidth() const;
    int32_t OriginVideoHeight() const;
    void SetDrawDrag(bool v);
    int64_t OldStartTime() const { return FnOldStartTime; }
    void SetOldStartTime(int64_t v) { FnOldStartTime = v; }
    double OldSpeed() const { return FfOldSpeed; }
    void SetOldSpeed(double v) { FfOldSpeed = v; }
    bool FreeSubtitle() const { return FbFreeSubtitle; }
    void SetFreeSubtitle(bool v) { FbFreeSubtitle = v; }
    int32_t KeyFrameItemNum() const { return m_KeyMainDataList.size(); }
    TAudioEqState AudioEq() const {
        return {m_NowAudioEQTypeCount, m_NowTypeName, m_ArrayCustomData, m_ArrayAudioEQData};
    }
    void SetAudioEq(const TAudioEqState& eq) {
        m_NowAudioEQTypeCount = eq.nTypeCount;
        m_NowTypeName = eq.strTypeName;
        m_ArrayCustomData = eq.custom;
        m_ArrayAudioEQData = eq.gains;
    }
    const QString& DefaultSubtitleText() const { return FstrDefaultSubtitleText; }
    void SetDefaultSubtitleText(const QString& v) { FstrDefaultSubtitleText = v; }

    // --- records ---
    void FreeData();
    void ClearRelatedEffect() { FreeData(); }
    void InitScalePercent(int32_t nScalePercent);
    QString GetOverlayMaterial(int nAspect) const;
    bool IsInMainTimeLine() const;
    bool IsSubtitle() const;
    // The words on the item's block: its text, else its file's name; a subtitle without words shows
    // the language's placeholder (never its style file's name).
    QString blockLabel() const;

    // --- backups ---
    void BackUpVideoItem();
    void BackUpVideoItemOnly();
    void RestoreVideoItem();
    void RestoreVideoEdit();
    bool IsNeedRefreshImage() const;
    void BackUpTextInfo();
    void RestoreTextInfo();

    // --- texts ---
    void InitTextInfo() { ArrTextInfo.clear(); }
    QString GetText() const;
    void RefreshText();
    SLIDE_RECT GetSelectTextPos() const;

    // --- drawing ---
    void ReDraw();
    // Paints the item at its place; viewRect is the visible part of the canvas. An item
    // out of view drops its picture.
    void Paint(QPainter& painter, const QRect& viewRect);
    bool HasPicture() const { return !m_picture.isNull(); }
    // Narrower than this an item shows only its border: it asks for no pictures.
    static constexpr int kMinPictureWidth = 4;
    // A video file's clip: it shows its first frame (an animation its cover) at its left end.
    bool ShowsFirstFrame() const { return FnType == Material_TYPE_VIDEO && !FVideoItem.bImage; }
    const QImage& Picture() const { return m_picture; }
    // Draws the item into its picture at once (trim feedback, tests).
    void DrawItem();
    void SetPreviewImg(const QImage& bmpPreview, const QImage& bmpWave, bool bDraw);
    void ClearPreviewImg();
    void ReGetPreviewImg(bool bForceReget);
    void LoadFirstFrame();
    // The picture a project's cover takes from its first clip: the first frame, else the icon,
    // else the filmstrip; null when it has none yet.
    QImage CoverPicture() const;
    // Hit test in canvas coordinates.
    bool HitTest(const QPoint& canvasPoint) const { return m_bVisible && m_rect.contains(canvasPoint); }
    // Items whose times or row changed since they were last handed out here (the rows then lay
    // out only these after an edit; TimelineRows::ReposeChangedItems). The list empties.
    static std::vector<TImageVideo*> TakeMovedItems();
    // Counts every change of any item's bounds: what is worked out from the bounds (the
    // timeline's paint index) is kept while it stays.
    static uint64_t BoundsGeneration();
    // Process-unique number of the item; undo steps and deferred work find items by it.
    uint64_t Serial() const { return m_nSerial; }
    void SetSerial(uint64_t serial);
    static TImageVideo* FindBySerial(uint64_t serial);

    // --- waveform ---
    void SetWavePoint(const TArrWavePoint& points) { FpWavePoint = points; }
    bool IsHasWave() const;
    int GetWaveMaxHeight() const;
    int GetWaveDrawHeight() const;
    void RefreshWaveBmp();

    // --- transitions and scale items ---
    // Hands the transition back to the caller.
    std::unique_ptr<TImageVideo> RemoveTrans() { return std::move(FimgTrans); }
    int64_t GetMaxTransDuration() const;
    void SetTransDuration(int64_t nTime);
    void RefreshTransPos();
    // The clip's transition (or its removal) is to reach its scene: noted for the request's
    // announcement, like the zoom changes below.
    void RefreshTransTimeLine();
    // The clip takes the scale item and returns it.
    TImageVideo* AddScale(std::unique_ptr<TImageVideo> imgScale);
    // Removes the scale item from the clip, handing it back hidden.
    std::unique_ptr<TImageVideo> DeleteScale(TImageVideo* imgScale);
    // The scale items hidden (bHide) or shown on the timeline; the engine's zooms are not touched.
    void CloseAllScale(bool bHide);
    void ShowAllScale();
    // The scale item's times or place changed.
    void UpdateScale(TImageVideo* imgScale);
    void ClearScale();
    void SetAllScaleTop();
    void RefreshScalePos();
    bool HasSourceLength() const;

    // --- keyframes ---
    void GetKeyFrameData(std::unique_ptr<KEYFRAME_DATA> Item, bool bDraw);
    void ManageKeyFrameData(int nKeyFrameNum);
    void SelectedFrameKey(int nIndex);
    void UnSelectedFrameKey();
    void RemoveFrameKeyByIndex(int Index);
    void CheckFrameKey();
    bool IsKeyFrameExist() const;
    // Copies of the keyframes (undo steps and the property panel's backup), and putting such
    // copies back: the selection is cleared and the item redrawn.
    std::vector<KEYFRAME_DATA> KeyFramesCopy() const;
    void SetKeyFrames(const std::vector<KEYFRAME_DATA>& frames);
    // The first keyframe whose mark (as last drawn) holds a point in the item's own
    // coordinates; -1 when none does or the item shows no keyframes.
    int KeyFrameAt(const QPoint& local) const;
    // Hover over the marks; true when the hovered mark changed (the item is redrawn then).
    bool SetHoveredKeyFrame(int nIndex);
    // Returns the keyframe time (64-bit; -1 when no keyframe lies that way).
    int64_t JumpToKeyFrameBtn(bool bPrevious);
    void GetAngleAndRectBySeekTime(int& nAngle, SLIDE_RECT& rcPos, double* pTop, double* pLeft,
                                   double* pScale, int64_t nSeekTime);

    // ---- fields, in declaration order ----
    QString FstrID;
    bool FbUse = true;
    int32_t FnType = 0;
    QImage FbmpDraw;
    QImage FbmpFirstFrame;
    int64_t FnPreviewLeft = 0;
    QImage FbmpPreview;
    QImage FbmpWave;
    TMouseState FState = msNormal;
    int32_t FnIndex = 0;
    bool m_bReDraw = true;
    int m_textShift = 0; // px the name stands right of its place: the item begins left of the view
    bool FbSelected = false;
    bool FbMouseDown = false;
    TMouseDownData FMouseDownData;
    QPoint FptMoustDown;
    int32_t FnVideoWidth = 0;
    QRect FrcDownLoad;
    SLIDE_RECT FrcMediaPos = {0, 0, 0, 0};
    SLIDE_RECT FrcMediaPos_Backup = {0, 0, 0, 0};
    int64_t FnMaxSize = 0;
    double* FpTimeRatio = nullptr;
    QString FstrDisplayText;
    QString FstrMaterialPath;
    QImage FbmpIcon;
    bool FbMoveAll = false;
    bool FbIsMoved = false;
    bool FbMoveStart = false;
    PTimeLineItem FPTimeLineItem = nullptr;
    PTimeLineItem FPOldTimeLineItem = nullptr;
    std::unique_ptr<TImageVideo> FimgTrans;
    TImageVideo* FimgTransParent = nullptr;
    TImageVideo* FimgScaleParent = nullptr;
    QString FstrMaterialType;
    std::unique_ptr<TVideoEditInfo> FpVideoEditInfo; // never null
    TVideoEditInfo FBackVideoEditInfo;
    QString FstrIconFile;
    int32_t FSelectedTextIndex = 0;
    TArrTextInfo FBackTextInfo;
    PTimeLineItem FMouseOnItem = nullptr;
    void* FPNewSubtitleItem = nullptr;
    int32_t FnDrawCutStart = 0;
    int32_t FnDrawCutEnd = 0;
    int32_t FnTimeLineType = 0;
    bool FbNewTimeLine = false;
    TArrWavePoint FpWavePoint;
    bool FbDrawDrag = false;
    int64_t FnOldStartTime = 0;
    double FfOldSpeed = 0;
    QString FstrDefaultSubtitleText;
    bool FbFreeSubtitle = true;
    TVideoItem FVideoItem;
    TVideoItem FBackVideoItem;
    int32_t FBackIndex = 0;
    TAddVideoInfo AddVideoInfo;
    TOwnedImageVideoList ListScale;
    TImageVideoList ListRelatedEffect; // links to items of other rows
    TArrTextInfo ArrTextInfo;
    bool m_bMouseDownForSelect = false;
    int32_t m_NowAudioEQTypeCount = 0;
    QString m_NowTypeName;
    QVector<float> m_ArrayCustomData;
    QVector<int32_t> m_ArrayDefaultCode;
    QVector<float> m_ArrayAudioEQData;
    QVector<float> m_ArrayFrequency;

    // keyframe fields
    QImage g_IconKeyFrame_Normal;
    QImage g_IconKeyFrame_On;
    QImage g_IconKeyFrame_Down;
    QRect FrcKeyFrame;
    int64_t m_KeyFrameDate = 0;
    int32_t m_OnKeyFrameNum = -1;
    TKeyFrameList m_KeyMainDataList;
    int32_t m_DownKeyFrameNum = -1;
    PKEYFRAME_OTHER_DATA m_PkeyMainData = nullptr;
    bool m_bIsChangeValueToAdd = false;

private:
    void DrawScaleBitmap(QPainter& g);
    void DrawTransBitmap(QPainter& g);
    void DrawWave(QPainter& g);
    void DrawKeyFrames(QPainter& g);
    void DrawKeyFramebtn(QPainter& g, bool bIsMouseOnKeyFrameRC, bool bIsMouseDownKeyFrame);
    void DrawKeyFrameArrows(QPainter& g, QPointF ptStart, QPointF ptEnd);
    bool IsInParentView(const QRect& viewRect) const;
    void noteMoved();
    void requestPictures();
    TImageVideo* GetPrevMainClip(TImageVideo* clip) const;
    TImageVideo* GetNextMainClip(TImageVideo* clip) const;
    int rowType() const;
    bool isFromNet(const QString* netFolderKey) const; // null: NetFolderKey() when needed
    double ratio() const;
    int rowBackgroundHeight() const;

    QRect m_rect;
    bool m_bVisible = true;
    QString m_strHint;
    uint64_t m_nZOrder = 0;
    uint64_t m_nSerial = 0;
    bool m_bIconAsked = false;       // the picture file's icon was asked of the loader
    bool m_bFirstFrameAsked = false; // the clip's first frame was asked of the loader
    int m_nMovedSlot = -1;           // its place in the moved items' list; -1: not in it
public:
    // The media file was missing when the item was loaded: it stays, marked, and is saved
    // again as it was; the engine builds nothing for it.
    bool m_bOffline = false;
    QImage m_picture; // the item's current picture, dropped while out of view
};
