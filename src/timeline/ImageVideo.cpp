#include "timeline/ImageVideo.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/Geometry.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineSkin.h"
#include "timeline/TrackRows.h"
#include "widgets/PictureUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using tl::roundEven;

namespace {

uint64_t s_zCounter = 0;

int dp(double n) {
    return int(roundEven(n * g_fDPI));
}

// The kind badges and the transition mark, loaded once for all items.
const QImage& sharedPicture(const QString& name) {
    static QHash<QString, QImage> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QImage(tl::skinFile(name)));
    return *it;
}

QColor argb(uint32_t v) {
    return QColor::fromRgba(v);
}

} // namespace

TImageVideo::TImageVideo() {
    FstrID = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    FpVideoEditInfo = new TVideoEditInfo; // a new item's settings are the record's defaults
    FrcMediaPos_Backup = FrcMediaPos;
}

TImageVideo::~TImageVideo() {
    FbmpIcon = QImage();
    FbmpDraw = QImage();
    delete FimgTrans;
    FimgTrans = nullptr;
    FbmpFirstFrame = QImage();
    FbmpPreview = QImage();
    FbmpWave = QImage();
    FreeData();
    if (FPNewSubtitleItem && FbFreeSubtitle)
        TimelineHost::instance()->DeleteSubtitleRow(FPNewSubtitleItem);
    delete FpVideoEditInfo;
    FpVideoEditInfo = nullptr;
    if (m_KeyMainDataList) {
        qDeleteAll(*m_KeyMainDataList);
        delete m_KeyMainDataList;
        m_KeyMainDataList = nullptr;
    }
    if (g_SelectVideoTimeLineItem == this)
        g_SelectVideoTimeLineItem = nullptr;
}

void TImageVideo::SetBounds(int left, int top, int width, int height) {
    const QRect r(left, top, std::max(0, width), std::max(0, height));
    if (r.size() != m_rect.size())
        m_bReDraw = true;
    m_rect = r;
}

void TImageVideo::BringToFront() {
    m_nZOrder = ++s_zCounter;
}

int TImageVideo::rowType() const {
    return FPTimeLineItem ? FPTimeLineItem->nType : -1;
}

double TImageVideo::ratio() const {
    return FpTimeRatio && *FpTimeRatio > 0 ? *FpTimeRatio : 1000.0 / 16.8;
}

int TImageVideo::rowBackgroundHeight() const {
    return FPTimeLineItem ? FPTimeLineItem->nHeight : -1;
}

// ---------------------------------------------------------------- records

void TImageVideo::RefreshVideoInfo(const TVideoItem& item) {
    FVideoItem = item;
    if (FVideoItem.nEndCutTime < FVideoItem.nStartCutTime)
        FVideoItem.nEndCutTime = FVideoItem.nStartCutTime + 10;
}

void TImageVideo::SetstrDisplayText(const QString& text) {
    m_strHint = text;
    FstrDisplayText = text;
}

QString TImageVideo::strMaterialPath() const {
    if (FpVideoEditInfo && FpVideoEditInfo->bReversePlay && !FpVideoEditInfo->strReverseFile.isEmpty() &&
        QFile::exists(FpVideoEditInfo->strReverseFile))
        return FpVideoEditInfo->strReverseFile;
    return FstrMaterialPath;
}

void TImageVideo::SetVideoEditInfo(const TVideoEditInfo* info) {
    CopyVideoEditInfo(info, FpVideoEditInfo);
}

void TImageVideo::SetIconImage(const QString& strPath) {
    FbmpIcon = QImage();
    if (!QFile::exists(strPath))
        return;
    FbmpIcon = LoadFittedGPBitmap(strPath, 500, std::max(1, Height() - 4), true);
    FstrIconFile = strPath;
}

bool TImageVideo::IsFromNet() const {
    const int row = rowType();
    if (row == Material_TYPE_VIDEO && (FnType == 1 || FnType == 7 || FnType == 10))
        return true;
    if (row == Material_TYPE_PICTUREINVIDEO && FnType == 10)
        return true;
    if (row == 1 || row == 2 || row == 3 || row == 9 || row == 10 || row == 24)
        return true;
    const QString path = row == Material_TYPE_PICTUREINVIDEO ? FVideoItem.strPath : strMaterialPath();
    if (path.isEmpty())
        return false;
    const QString net =
        (QDir::fromNativeSeparators(GetConfigDir()) + QStringLiteral("Net Materials/")).toLower();
    return QDir::fromNativeSeparators(path).toLower().contains(net);
}

int32_t TImageVideo::OriginVideoWidth() const {
    const double a = AddVideoInfo.dbAspect;
    const int w = FVideoItem.nWidth, h = FVideoItem.nHeight;
    if (a <= 0 || h == 0 || std::abs(double(w) / h - a) <= 0.1 || a >= 1)
        return w;
    return int(std::round(a * h)); // halves away from zero
}

int32_t TImageVideo::OriginVideoHeight() const {
    const double a = AddVideoInfo.dbAspect;
    const int w = FVideoItem.nWidth, h = FVideoItem.nHeight;
    if (a <= 0 || h == 0 || std::abs(double(w) / h - a) <= 0.1 || a < 1)
        return h;
    return int(std::round(w / a));
}

void TImageVideo::SetDrawDrag(bool v) {
    FbDrawDrag = v;
    ReDraw();
}

void TImageVideo::FreeData() {
    delete ListRelatedEffect;
    ListRelatedEffect = nullptr;
}

void TImageVideo::InitScalePercent(int32_t nScalePercent) {
    FpVideoEditInfo->nScalePercent = nScalePercent;
}

QString TImageVideo::GetOverlayMaterial(int nAspect) const {
    const QString file = TimelineHost::instance()->GetAspectMaterialFile(
        QFileInfo(FVideoItem.strPath).absolutePath(), nAspect);
    WriteLog(QStringLiteral("获取的素材：") + file);
    return file;
}

bool TImageVideo::IsInMainTimeLine() const {
    return rowType() == Material_TYPE_VIDEO && (FnType == 0 || FnType == 1);
}

bool TImageVideo::IsSubtitle() const {
    return FnType == Material_TYPE_TEXT && FstrMaterialType == QLatin1String("sub");
}

// ---------------------------------------------------------------- backups

void TImageVideo::BackUpVideoItem() {
    FBackVideoItem = FVideoItem;
    FrcMediaPos_Backup = FrcMediaPos;
    CopyVideoEditInfo(FpVideoEditInfo, &FBackVideoEditInfo);
}

void TImageVideo::BackUpVideoItemOnly() {
    FBackVideoItem = FVideoItem;
    FBackIndex = FPTimeLineItem && FPTimeLineItem->lstItem ? FPTimeLineItem->lstItem->indexOf(this) : -1;
}

void TImageVideo::RestoreVideoItem() {
    FVideoItem = FBackVideoItem;
    FrcMediaPos = FrcMediaPos_Backup;
}

void TImageVideo::RestoreVideoEdit() {
    CopyVideoEditInfo(&FBackVideoEditInfo, FpVideoEditInfo);
}

bool TImageVideo::IsNeedRefreshImage() const {
    return (FBackVideoEditInfo.bReversePlay != 0) != (FpVideoEditInfo->bReversePlay != 0) ||
           FBackVideoEditInfo.fSpeed != FpVideoEditInfo->fSpeed;
}

void TImageVideo::BackUpTextInfo() {
    CopyTextInfoArray(FBackTextInfo, ArrTextInfo, true);
}

void TImageVideo::RestoreTextInfo() {
    CopyTextInfoArray(ArrTextInfo, FBackTextInfo, false);
    for (TTextInfo& t : ArrTextInfo)
        t.strSaveImg_FullScreen.clear();
}

// ---------------------------------------------------------------- texts

QString TImageVideo::GetText() const {
    if (FnType != Material_TYPE_TEXT)
        return QString();
    QString s;
    for (const TTextInfo& t : ArrTextInfo)
        if (t.TextParam.nType == 0)
            s += TextParamText(t.TextParam);
    return s;
}

void TImageVideo::RefreshText() {
    if (FnType != Material_TYPE_TEXT)
        return;
    const QString s = GetText();
    if (!s.isEmpty()) {
        FstrDisplayText = s;
        ReDraw();
    }
    m_strHint = s;
}

SLIDE_RECT TImageVideo::GetSelectTextPos() const {
    if (FSelectedTextIndex < 0 || FSelectedTextIndex >= ArrTextInfo.size())
        return {0, 0, 0, 0};
    return ArrTextInfo[FSelectedTextIndex].rcPos;
}

void* TImageVideo::GetSelectTextHCaption() const {
    if (FSelectedTextIndex < 0 || FSelectedTextIndex >= ArrTextInfo.size())
        return nullptr;
    return ArrTextInfo[FSelectedTextIndex].hCap;
}

void TImageVideo::SetSelectTextPos(const SLIDE_RECT& rcPos) {
    if (FSelectedTextIndex < 0 || FSelectedTextIndex >= ArrTextInfo.size())
        return;
    TTextInfo& t = ArrTextInfo[FSelectedTextIndex];
    if (!t.hCap)
        return;
    t.rcPos = rcPos;
    if (TimelineEngine* e = TimelineEngine::instance())
        e->rdVESetCaptionShowRect(t.hCap, rcPos);
}

// ---------------------------------------------------------------- selection

void TImageVideo::SetSelected(bool Value) {
    const bool was = FbSelected;
    FbSelected = Value;
    TimelineHost* host = TimelineHost::instance();
    if (Value && IsSubtitle() && host->IsInEditStatus() && FPNewSubtitleItem)
        host->SetCurrentSubtitleItem(FPNewSubtitleItem);
    if (Value) {
        auto scalesToFront = [](TImageVideo* clip) {
            if (clip && clip->ListScale)
                for (TImageVideo* s : *clip->ListScale)
                    s->BringToFront();
        };
        if (FnType == Material_TYPE_SCALE) {
            scalesToFront(FimgScaleParent);
            BringToFront();
        } else {
            BringToFront();
            scalesToFront(this);
        }
        if (FnType == Material_TYPE_TRANS) {
            if (FimgTransParent) {
                FimgTransParent->BringToFront();
                scalesToFront(FimgTransParent);
            }
            BringToFront();
            if (TImageVideo* prev = GetPrevMainClip(FimgTransParent); prev && prev->FimgTrans)
                prev->FimgTrans->BringToFront();
        } else {
            if (FimgTrans)
                FimgTrans->BringToFront();
            if (rowType() == Material_TYPE_VIDEO)
                if (TImageVideo* prev = GetPrevMainClip(this); prev && prev->FimgTrans)
                    prev->FimgTrans->BringToFront();
        }
        if (!host->IsRectSelecting() && !host->IsRecordPanelOpen() && !m_bMouseDownForSelect)
            host->OpenEditPanel(this);
        if (FState != msSelect) {
            FState = msSelect;
            ReDraw();
        }
    } else if (was) {
        FState = msNormal;
        m_DownKeyFrameNum = -1;
        m_PkeyMainData = nullptr;
        ReDraw();
    }
}

// ---------------------------------------------------------------- drawing

void TImageVideo::ReDraw() {
    m_bReDraw = true;
}

bool TImageVideo::IsInParentView(const QRect& viewRect) const {
    return m_bVisible && m_rect.width() > 0 && m_rect.height() > 0 && m_rect.intersects(viewRect);
}

void TImageVideo::Paint(QPainter& painter, const QRect& viewRect) {
    if (!IsInParentView(viewRect)) {
        m_picture = QImage();
        return;
    }
    // A picture dropped while out of view is rebuilt when the item comes back.
    if (m_bReDraw || m_picture.isNull()) {
        DrawItem();
        m_bReDraw = false;
    }
    painter.drawImage(m_rect.topLeft(), m_picture);
}

void TImageVideo::DrawItem() {
    TimelineHost::instance()->CheckResetBtnState();
    const int w = std::max(0, Width()), h = std::max(0, Height());
    if (w == 0 || h == 0) {
        m_picture = QImage();
        return;
    }
    FbmpDraw = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    FbmpDraw.fill(Qt::transparent);
    QPainter g(&FbmpDraw);
    const int row = rowType();

    // 1. background
    g.fillRect(QRect(1, 1, w - 1, h - 1), QColor(0x1E, 0x3C, 0x60));
    g.setPen(QPen(FbUse ? QColor(0xFF, 0xED, 0xD1) : QColor(0x56, 0x50, 0x50), 2));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(1, 1, w - 1, h - 1));

    // 2. content
    int textStart = -1;
    if (FnType == Material_TYPE_SCALE) {
        DrawScaleBitmap(g);
    } else if (FnType == Material_TYPE_TRANS) {
        DrawTransBitmap(g);
    } else if ((FnType == 0 || FnType == 6) && FVideoItem.bImage) {
        QImage icon;
        if (QFileInfo(FVideoItem.strPath).suffix().toUpper() == QLatin1String("WEBP")) {
            if (TimelineEngine* e = TimelineEngine::instance()) {
                int iw = FVideoItem.nWidth, ih = FVideoItem.nHeight;
                FitSizeNoEnlarge(200, 200, iw, ih);
                icon = e->GetMediaThumbnail(FVideoItem.strPath, 1000000, iw, ih);
            }
        } else {
            if (FbmpIcon.isNull() && !FVideoItem.strPath.isEmpty())
                FbmpIcon = LoadFittedGPBitmap(FVideoItem.strPath, 200, 200, false);
            icon = FbmpIcon;
        }
        if (!icon.isNull() && icon.height() > 0)
            g.drawImage(QRect(1, 0, int(roundEven(double(icon.width()) * h / icon.height())), h), icon);
    } else if (FnType == 0 || FnType == 6) {
        if (!FbmpFirstFrame.isNull() && OriginVideoHeight() > 0) {
            const int fw = int(roundEven(double(h) * OriginVideoWidth() / OriginVideoHeight()));
            g.drawImage(QRect(0, 0, fw, h), FbmpFirstFrame);
            if (FnType == 0 && FVideoItem.nFileType == 10 && row == Material_TYPE_ANIMATION)
                textStart = fw + dp(4);
        }
        if (!FbmpPreview.isNull())
            g.drawImage(QPoint(int(FnPreviewLeft), 0), FbmpPreview);
    } else if (FnType != 4 && FnType != 5 && !FbmpIcon.isNull()) {
        QRect area;
        if (FnType == Material_TYPE_TEXT && row == Material_TYPE_VIDEO && FbmpIcon.height() > 0) {
            area = QRect(1, 0, int(roundEven(double(FbmpIcon.width()) * h / FbmpIcon.height())), h);
            g.drawImage(area, FbmpIcon);
        } else {
            area = QRect(QPoint(2, (h - FbmpIcon.height()) / 2), FbmpIcon.size());
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(area.topLeft(), FbmpIcon);
        }
        if (!FbUse)
            g.fillRect(area, argb(0x7D4987FA));
        textStart = area.right() + 1 + 4;
    }

    // 3. waveform
    if ((row == 4 || row == 5) && IsHasWave() && !FbmpWave.isNull())
        DrawWave(g);

    // 4. kind badge
    if (row == 0 || row == 4 || row == 5 || row == 6) {
        const QRect badge(dp(3), dp(3), dp(16), dp(16));
        if (FnType != Material_TYPE_TRANS && FnType != Material_TYPE_SCALE)
            g.fillRect(badge.adjusted(dp(2), dp(2), -dp(2), -dp(2)), argb(0x7D1B1B1B));
        QString name;
        if (FnType == 1)
            name = QStringLiteral("iconText@2x.png");
        else if (FnType == 4 || FnType == 5)
            name = QStringLiteral("iconAudio@2x.png");
        else if (FnType != 7 && FnType != 8)
            name = FstrMaterialType == QLatin1String("background") ? QStringLiteral("iconBackground@2x.png")
                   : FVideoItem.bImage                             ? QStringLiteral("iconPicture@2x.png")
                                                                   : QStringLiteral("iconVideo@2x.png");
        if (!name.isEmpty()) {
            const QImage& pic = sharedPicture(name);
            if (!pic.isNull()) {
                g.setRenderHint(QPainter::SmoothPixmapTransform);
                g.drawImage(badge, pic);
            }
        }
    }

    // 5. frame
    g.setBrush(Qt::NoBrush);
    if (FState == msSelect) {
        g.setPen(QPen(QColor(0xFF, 0xED, 0xD1), 2));
        g.drawRect(QRectF(1, 1, w - 1, h - 1));
    } else if (FnType == Material_TYPE_TRANS) {
        g.setPen(QPen(QColor(0xDA, 0xD9, 0xD8), 1));
        g.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    } else {
        g.setPen(QPen(QColor(0x2E, 0x36, 0x4E), 2));
        g.drawRect(QRectF(1, 1, w - 1, h - 1));
    }

    // 6. text
    if (FnType != Material_TYPE_TRANS) {
        QString text = FstrDisplayText.isEmpty() ? QFileInfo(FVideoItem.strPath).fileName() : FstrDisplayText;
        if (!text.isEmpty()) {
            QFont font(QStringLiteral("微软雅黑"));
            font.setPixelSize(std::max(1, dp(12)));
            g.setFont(font);
            QRect box = (row == 0 || row == 4 || row == 5 || row == 6)
                            ? QRect(QPoint(dp(22), 0), QPoint(w - 1, dp(22) - 1))
                            : QRect(QPoint(textStart < 0 ? 4 : textStart, 0), QPoint(w - 1, h - 1));
            if (box.width() > 0) {
                const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
                const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                g.setPen(Qt::black);
                g.drawText(box.translated(1, 1), flags, shown);
                g.setPen(QColor(0xFE, 0xFE, 0xFE));
                g.drawText(box, flags, shown);
            }
        }
    }

    // 7. trim shading
    if (FnDrawCutStart != FnDrawCutEnd) {
        const int a = std::min(FnDrawCutStart, FnDrawCutEnd), b = std::max(FnDrawCutStart, FnDrawCutEnd);
        g.fillRect(QRect(a, 0, b - a, h), argb(0xA00A0A0A));
    }

    // 8. drag look
    if (FbDrawDrag)
        g.fillRect(QRect(0, 0, w, h), argb(0xC8000000));

    // 9. keyframe marks
    if (!g_bIsLoadingProject && IsKeyFrameExist())
        DrawKeyFrames(g);

    g.end();
    m_picture = FbmpDraw;
    FbmpDraw = QImage(); // the pass's bitmap is freed at its end; the picture keeps the pixels
}

void TImageVideo::DrawScaleBitmap(QPainter& g) {
    TImageVideo* clip = FimgScaleParent;
    if (clip && clip->HasPicture()) {
        const int rowTop = clip->FPTimeLineItem ? clip->FPTimeLineItem->nTop : clip->Top();
        g.drawImage(QPoint(0, 0), clip->Picture(),
                    QRect(Left() - clip->Left(), Top() - rowTop, Width(), Height()));
    }
    g.fillRect(QRect(0, 0, Width(), Height()), argb(0x64DBDD41));
}

void TImageVideo::DrawTransBitmap(QPainter& g) {
    TImageVideo* clip = FimgTransParent;
    if (clip) {
        const int split = std::clamp(clip->Left() + clip->Width() - Left(), 0, Width());
        const int sy = Top() - clip->Top();
        if (clip->HasPicture())
            g.drawImage(QPoint(0, 0), clip->Picture(), QRect(Left() - clip->Left(), sy, split, Height()));
        TImageVideo* next = GetNextMainClip(clip);
        if (next && next->HasPicture())
            g.drawImage(QPoint(split, 0), next->Picture(),
                        QRect(0, Top() - next->Top(), Width() - split, Height()));
    }
    g.fillRect(QRect(0, 0, Width(), Height()), argb(0xB4444444));
    if (Width() > dp(24)) {
        const QImage& mark =
            sharedPicture(g_fDPI > 1.5 ? QStringLiteral("icoTrans@2x.png") : QStringLiteral("icoTrans.png"));
        if (!mark.isNull()) {
            const QRect r((Width() - dp(24)) / 2, (Height() - dp(17)) / 2, dp(24), dp(17));
            g.drawImage(r, mark);
        }
    }
}

void TImageVideo::DrawWave(QPainter& g) {
    const int D = GetWaveDrawHeight(), H = Height(), W = Width();
    g.drawImage(QRect(int(FnPreviewLeft), H - D - 2, FbmpWave.width(), D), FbmpWave);
    const double r = ratio();
    g.setPen(Qt::NoPen);
    g.setBrush(argb(0x78000000));
    if (FpVideoEditInfo->fFadeIn != 0) {
        const double x = double(roundEven(FpVideoEditInfo->fFadeIn * 1000 / r));
        g.drawPolygon(QPolygonF({QPointF(0, H - D - 2), QPointF(0, H - 2), QPointF(x, H - D - 2)}));
    }
    if (FpVideoEditInfo->fFadeOut != 0) {
        const double x = W - double(roundEven(FpVideoEditInfo->fFadeOut * 1000 / r));
        g.drawPolygon(QPolygonF({QPointF(W, H - 2), QPointF(W, H - D - 2), QPointF(x, H - D - 2)}));
    }
    g.setBrush(Qt::NoBrush);
}

void TImageVideo::SetPreviewImg(const QImage& bmpPreview, const QImage& bmpWave, bool bDraw) {
    FbmpPreview = QImage();
    FbmpWave = QImage();
    if (bmpPreview.isNull())
        return;
    FbmpPreview = bmpPreview.copy();
    if (!bmpWave.isNull())
        FbmpWave = bmpWave.copy();
    if (bDraw && !m_picture.isNull()) {
        QPainter g(&m_picture);
        g.drawImage(QPoint(int(FnPreviewLeft), (Height() - FbmpPreview.height()) / 2), FbmpPreview);
        if (FnType != Material_TYPE_TRANS) {
            const QString text =
                FstrDisplayText.isEmpty() ? QFileInfo(FVideoItem.strPath).fileName() : FstrDisplayText;
            QFont font(QStringLiteral("微软雅黑"));
            font.setPixelSize(13);
            g.setFont(font);
            g.setPen(Qt::white);
            const QRect box(QPoint(4, 0), QPoint(Width() - 1, Height() - 1));
            g.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, box.width())));
        }
    }
}

void TImageVideo::ClearPreviewImg() {
    FbmpPreview = QImage();
    FbmpWave = QImage();
    if (FnType == Material_TYPE_VIDEO) {
        if (!FVideoItem.bImage && FbmpFirstFrame.isNull())
            LoadFirstFrame();
        return;
    }
    ReDraw();
}

void TImageVideo::ReGetPreviewImg(bool bForceReget) {
    if (FnType == Material_TYPE_VIDEO && !FVideoItem.bImage && (FbmpFirstFrame.isNull() || bForceReget))
        LoadFirstFrame();
    ReDraw();
}

void TImageVideo::LoadFirstFrame() {
    FbmpFirstFrame = QImage();
    if (FVideoItem.nHeight <= 0)
        return;
    if (FVideoItem.nFileType == 10 && QFile::exists(FVideoItem.strCover)) {
        FbmpFirstFrame = LoadFittedGPBitmap(FVideoItem.strCover, 2000, Height(), true);
        return;
    }
    TimelineEngine* e = TimelineEngine::instance();
    if (!e || OriginVideoHeight() <= 0 || Height() <= 0)
        return;
    const int w = int(roundEven(double(Height()) * OriginVideoWidth() / OriginVideoHeight()));
    FbmpFirstFrame = e->GetMediaThumbnail(strMaterialPath(), FVideoItem.nStartCutTime, w, Height());
}

void TImageVideo::SaveFristFrame(const QString& strProjectPath, const QString& strRecentlyJsPath) {
    const QImage pic = !FbmpFirstFrame.isNull() ? FbmpFirstFrame
                       : !FbmpIcon.isNull()     ? FbmpIcon
                                                : FbmpPreview;
    if (pic.isNull())
        return;
    const QString dir = QDir::fromNativeSeparators(GetConfigDir()) + QStringLiteral("ProjectConver/");
    QDir().mkpath(dir);
    const QString file = dir + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                         QStringLiteral(".png");
    if (pic.save(file, "PNG"))
        TimelineHost::instance()->SetProjectCover(strProjectPath, file, strRecentlyJsPath);
}

// ---------------------------------------------------------------- waveform

bool TImageVideo::IsHasWave() const {
    const int row = rowType();
    return (row == 4 || row == 5) && !FpVideoEditInfo->bSplitAudio && !AddVideoInfo.bImage &&
           AddVideoInfo.bHasAudioTrack;
}

int TImageVideo::GetWaveMaxHeight() const {
    const int row = rowType();
    return (row == 4 || row == 5) ? Height() - 2 : dp(30);
}

int TImageVideo::GetWaveDrawHeight() const {
    const int M = GetWaveMaxHeight();
    const double v = FpVideoEditInfo->fVolume;
    if (v <= 1)
        return int(roundEven(v * M / 2));
    if (v <= 4)
        return int(roundEven(M * (v - 1) / 6)) + M / 2;
    return M;
}

void TImageVideo::RefreshWaveBmp() {
    FbmpWave = QImage();
    if (FpWavePoint.isEmpty() || FbmpPreview.isNull() || FbmpPreview.width() < 1)
        return;
    const int height = dp(30);
    QImage bmp(FbmpPreview.width(), height, QImage::Format_ARGB32_Premultiplied);
    bmp.fill(Qt::transparent);
    QPainterPath path;
    const double vol = FpVideoEditInfo->fVolume;
    for (int i = 0; i < FpWavePoint.size() && i < bmp.width(); ++i) {
        double value = double(height) * FpWavePoint[i] / 125.0;
        if (vol > 1)
            value *= vol;
        const int top = height - std::min<int>(height, int(roundEven(value)));
        path.moveTo(i + 0.5, top);
        path.lineTo(i + 0.5, height);
    }
    // A muted item (its own mute or its row's) shows a grey wave.
    const bool muted = FpVideoEditInfo->bMute || (FPTimeLineItem && FPTimeLineItem->bMute);
    QPainter g(&bmp);
    g.setPen(QPen(argb(muted ? 0xFF808080 : 0xFF4874A9), 1));
    g.drawPath(path);
    g.end();
    FbmpWave = bmp;
}

// ---------------------------------------------------------------- transitions and scale items

TImageVideo* TImageVideo::GetPrevMainClip(TImageVideo* clip) const {
    if (!clip || !clip->FPTimeLineItem || clip->FPTimeLineItem->nType != Material_TYPE_VIDEO ||
        !clip->FPTimeLineItem->lstItem)
        return nullptr;
    const int i = clip->FPTimeLineItem->lstItem->indexOf(clip);
    return i > 0 ? clip->FPTimeLineItem->lstItem->at(i - 1) : nullptr;
}

TImageVideo* TImageVideo::GetNextMainClip(TImageVideo* clip) const {
    if (!clip || !clip->FPTimeLineItem || clip->FPTimeLineItem->nType != Material_TYPE_VIDEO ||
        !clip->FPTimeLineItem->lstItem)
        return nullptr;
    const TImageVideoList& l = *clip->FPTimeLineItem->lstItem;
    const int i = l.indexOf(clip);
    return i >= 0 && i + 1 < l.size() ? l.at(i + 1) : nullptr;
}

void TImageVideo::SetimgTrans(TImageVideo* Value) {
    if (FimgTrans != Value)
        delete FimgTrans;
    FimgTrans = Value;
    if (FimgTrans)
        RefreshTransPos();
}

int64_t TImageVideo::GetMaxTransDuration() const {
    TImageVideo* clip = FimgTransParent;
    if (!clip)
        return 1000000;
    int64_t shorter = clip->Duration();
    if (TImageVideo* next = GetNextMainClip(clip))
        shorter = std::min(shorter, next->Duration());
    return std::min<int64_t>(shorter / 2, 5000000);
}

void TImageVideo::SetTransDuration(int64_t nTime) {
    TImageVideo* clip = FimgTransParent;
    if (!clip)
        return;
    const int64_t d = std::min(nTime, GetMaxTransDuration());
    FVideoItem.nStartTimeLine = clip->FVideoItem.nEndTimeLine - d / 2;
    FVideoItem.nEndTimeLine = FVideoItem.nStartTimeLine + d;
    const int w = int(tl::lengthToWidth(d, ratio()));
    SetBounds(clip->Left() + clip->Width() - w / 2, Top(), w, Height());
    ReDraw();
}

void TImageVideo::RefreshTransPos() {
    TImageVideo* t = FimgTrans;
    if (!t)
        return;
    int64_t d = t->Duration();
    const int64_t max = t->GetMaxTransDuration();
    const bool clamped = max < d;
    if (clamped)
        d = max;
    const int w = std::max(4, int(tl::lengthToWidth(d, ratio())));
    t->SetBounds(Left() + Width() - w / 2, Top() + (Height() - t->Height()) / 2, w, t->Height());
    t->ReDraw();
    t->BringToFront();
    t->FVideoItem.nStartTimeLine = FVideoItem.nEndTimeLine - d / 2;
    t->FVideoItem.nEndTimeLine = t->FVideoItem.nStartTimeLine + d;
    if (clamped)
        RefreshTransTimeLine();
}

void TImageVideo::RefreshTransTimeLine() {
    if (!FimgTrans || !FhScenes)
        return;
    TimelineEngine* e = TimelineEngine::instance();
    const int64_t d = FimgTrans->Duration();
    const QByteArray file = FimgTrans->strMaterialPath().toUtf8();
    if (e && FimgTrans->FstrMaterialType == QLatin1String("shader"))
        e->rdVESetSceneTransitionWithShader(FhScenes, file, d);
    else if (e && FimgTrans->FstrMaterialType == QLatin1String("image"))
        e->rdVESetSceneTransitionWithGrayImage(FhScenes, file, d);
    WriteLog(QStringLiteral("------RefreshTransTimeLine 转场时长:%1").arg(d));
}

void TImageVideo::AddScale(TImageVideo* imgScale) {
    if (!imgScale)
        return;
    if (!ListScale)
        ListScale = new TImageVideoList;
    ListScale->append(imgScale);
    if (FhMedia)
        if (TimelineEngine* e = TimelineEngine::instance())
            imgScale->FhScenes = e->rdVEMediaAddZoom(FhMedia, imgScale->FVideoItem.nStartTimeLine,
                                                     imgScale->Duration(), imgScale->FrcMediaPos);
}

void TImageVideo::DeleteScale(TImageVideo* imgScale) {
    if (!ListScale || !ListScale->contains(imgScale))
        return;
    if (FhMedia && imgScale->FhScenes)
        if (TimelineEngine* e = TimelineEngine::instance())
            e->rdVEMediaDeleteZoom(FhMedia, imgScale->FhScenes);
    imgScale->FhScenes = nullptr;
    imgScale->SetVisible(false);
    ListScale->removeAll(imgScale);
}

void TImageVideo::CloseAllScale(bool bHide) {
    if (!ListScale)
        return;
    TimelineEngine* e = TimelineEngine::instance();
    for (TImageVideo* s : *ListScale) {
        if (e && FhMedia && s->FhScenes)
            e->rdVEMediaDeleteZoom(FhMedia, s->FhScenes);
        s->FhScenes = nullptr;
        s->SetVisible(!bHide);
    }
}

void TImageVideo::ShowAllScale() {
    if (!ListScale || !FhMedia)
        return;
    TimelineEngine* e = TimelineEngine::instance();
    for (TImageVideo* s : *ListScale) {
        if (e)
            s->FhScenes =
                e->rdVEMediaAddZoom(FhMedia, s->FVideoItem.nStartTimeLine, s->Duration(), s->FrcMediaPos);
        s->SetVisible(true);
    }
}

void TImageVideo::UpdateScale(TImageVideo* imgScale) {
    TimelineEngine* e = TimelineEngine::instance();
    if (!ListScale || !e || !FhMedia)
        return;
    for (TImageVideo* s : *ListScale)
        if ((!imgScale || s == imgScale) && s->FhScenes)
            e->rdVEMediaUpdateZoom(FhMedia, s->FhScenes, s->FrcMediaPos, s->FVideoItem.nStartTimeLine,
                                   s->Duration());
}

void TImageVideo::ClearScale() {
    if (!ListScale)
        return;
    TimelineEngine* e = TimelineEngine::instance();
    for (TImageVideo* s : *ListScale) {
        if (e && FhScenes && FhMedia && s->FhScenes)
            e->rdVEMediaDeleteZoom(FhMedia, s->FhScenes);
        delete s;
    }
    delete ListScale;
    ListScale = nullptr;
}

void TImageVideo::SetAllScaleTop() {
    if (ListScale)
        for (TImageVideo* s : *ListScale)
            s->BringToFront();
}

void TImageVideo::RefreshScalePos() {
    if (!ListScale)
        return;
    const double r = ratio();
    const int clipRight = Left() + Width();
    for (TImageVideo* s : *ListScale) {
        int w = int(tl::lengthToWidth(s->Duration(), r));
        w = std::max(2, std::min(w, Width() - 2));
        const int left = Left() + int(tl::timeToX(s->FVideoItem.nStartTimeLine, r));
        if (left + w > clipRight)
            w = std::max(0, clipRight - left);
        s->SetBounds(left, Top() + (Height() - s->Height()) / 2, w, s->Height());
        s->ReDraw();
    }
}

bool TImageVideo::HasSourceLength() const {
    return (FnType == 0 && !FVideoItem.bImage) || FnType == 4 || FnType == 5 || FnType == 10;
}

// ---------------------------------------------------------------- keyframes

void TImageVideo::GetKeyFrameData(PKEYFRAME_DATA Item, bool bDraw) {
    m_KeyFrameDate = 0;
    m_DownKeyFrameNum = -1;
    if (!m_KeyMainDataList)
        m_KeyMainDataList = new TKeyFrameList;
    tl::insertKeyFrame(*m_KeyMainDataList, Item);
    if (bDraw)
        DrawItem();
}

void TImageVideo::ManageKeyFrameData(int n) {
    if (m_KeyMainDataList && n >= 0 && n <= m_KeyMainDataList->size() - 1)
        m_PkeyMainData = m_KeyMainDataList->at(n);
}

void TImageVideo::SelectedFrameKey(int nIndex) {
    if (!m_KeyMainDataList || nIndex < 0 || nIndex > m_KeyMainDataList->size() - 1)
        return;
    m_DownKeyFrameNum = nIndex;
    ManageKeyFrameData(nIndex);
    ReDraw();
}

void TImageVideo::UnSelectedFrameKey() {
    m_DownKeyFrameNum = -1;
    m_PkeyMainData = nullptr;
    ReDraw();
}

void TImageVideo::RemoveFrameKeyByIndex(int Index) {
    if (!m_KeyMainDataList || Index < 0 || Index > m_KeyMainDataList->size() - 1)
        return;
    TKeyFrameList& l = *m_KeyMainDataList;
    if (Index == l.size() - 1 && Index > 0 && l[Index - 1])
        l[Index - 1]->bIsHaveArrow = 0;
    PKEYFRAME_DATA k = l.takeAt(Index);
    if (m_PkeyMainData == k)
        m_PkeyMainData = nullptr;
    if (m_DownKeyFrameNum == Index)
        m_DownKeyFrameNum = -1;
    delete k;
    ReDraw();
}

void TImageVideo::CheckFrameKey() {
    if (!m_KeyMainDataList)
        return;
    TKeyFrameList& l = *m_KeyMainDataList;
    for (int i = l.size() - 1; i >= 0; --i) {
        if (!l[i]) {
            l.removeAt(i);
        } else if (l[i]->FrameParam.TDateTime > Duration()) {
            if (m_PkeyMainData == l[i])
                m_PkeyMainData = nullptr;
            delete l.takeAt(i);
        }
    }
}

bool TImageVideo::IsKeyFrameExist() const {
    return g_SelectVideoTimeLineItem && KeyFrameItemNum() > 0;
}

int64_t TImageVideo::JumpToKeyFrameBtn(bool bPrevious) {
    if (!m_KeyMainDataList)
        return -1;
    TimelineEngine* e = TimelineEngine::instance();
    const int64_t start = FVideoItem.nStartTimeLine;
    // The playback time stays 64-bit and relative to the item only here; the play head
    // itself keeps timeline time.
    const int64_t r = (e ? e->rdVEGetCurrentPlaybackTime() : g_nSeekTime) - start;
    const int i = tl::findJumpKeyFrame(*m_KeyMainDataList, r, bPrevious);
    if (i < 0)
        return -1;
    SelectedFrameKey(i);
    const int64_t t = m_KeyMainDataList->at(i)->FrameParam.TDateTime;
    if (e) {
        if (m_DownKeyFrameNum >= 0 && m_PkeyMainData)
            e->SeekToTime(true, start + t);
        e->ShowPictureInVideoUpLayer(this, g_nSeekTime);
        e->RefreshPictureInVideoUpLayer();
    }
    return t;
}

void TImageVideo::GetAngleAndRectBySeekTime(int& nAngle, SLIDE_RECT& rcPos, double* pTop, double* pLeft,
                                            double* pScale, int64_t nSeekTime) {
    tl::KeyFramePlacement p;
    p.angle = FpVideoEditInfo->nAngle;
    p.rect = FrcMediaPos;
    if (m_KeyMainDataList && !m_KeyMainDataList->isEmpty())
        p = tl::interpolateKeyFrames(*m_KeyMainDataList, nSeekTime - FVideoItem.nStartTimeLine, Duration(),
                                     FrcMediaPos, FpVideoEditInfo->nAngle);
    nAngle = p.angle;
    rcPos = p.rect;
    if (pTop)
        *pTop = p.top;
    if (pLeft)
        *pLeft = p.left;
    if (pScale)
        *pScale = p.scale;
}

void TImageVideo::DrawKeyFrames(QPainter& g) {
    TKeyFrameList& l = *m_KeyMainDataList;
    l.removeAll(nullptr);
    const double r = ratio();
    for (int i = 0; i < l.size(); ++i) {
        KEYFRAME_DATA* k = l[i];
        KEYFRAME_DATA* next = i + 1 < l.size() ? l[i + 1] : nullptr;
        if (next)
            next->KeyFrameToLeft = int(tl::timeToX(next->FrameParam.TDateTime, r));
        k->KeyFrameToLeft = int(tl::timeToX(k->FrameParam.TDateTime, r));
        m_KeyFrameDate = k->FrameParam.TDateTime;
        bool hover = false, pressed = false;
        if (m_bReDraw) {
            hover = i == m_OnKeyFrameNum;
            pressed = i == m_DownKeyFrameNum;
            if (next && tl::IsDrawFrameArrow(k, next)) {
                const double y = (rowBackgroundHeight() < 0 ? dp(60) : rowBackgroundHeight()) / 2.0;
                DrawKeyFrameArrows(g, QPointF(k->KeyFrameToLeft + dp(15), y),
                                   QPointF(next->KeyFrameToLeft - dp(15), y));
            }
        }
        DrawKeyFramebtn(g, hover, pressed);
        k->KeyFrameRectData = FrcKeyFrame;
    }
}

void TImageVideo::DrawKeyFramebtn(QPainter& g, bool bIsMouseOnKeyFrameRC, bool bIsMouseDownKeyFrame) {
    const int x = int(tl::timeToX(m_KeyFrameDate, ratio()));
    const int right = x + dp(10);
    const int left = right - dp(20);
    const int rowH = rowBackgroundHeight();
    const int top = rowH < 0 ? dp(30) : (rowH - dp(20)) / 2;
    FrcKeyFrame = QRect(QPoint(left, top), QPoint(right - 1, top + dp(20) - 1));
    QString base = bIsMouseDownKeyFrame   ? QStringLiteral("iconKeyFrame_Checked")
                   : bIsMouseOnKeyFrameRC ? QStringLiteral("iconKeyFrame_On")
                                          : QStringLiteral("iconKeyFrame_Normal");
    const QString file =
        tl::skinFile(base + (g_fDPI <= 1.5 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
    QImage& slot = bIsMouseDownKeyFrame   ? g_IconKeyFrame_Down
                   : bIsMouseOnKeyFrameRC ? g_IconKeyFrame_On
                                          : g_IconKeyFrame_Normal;
    if (slot.isNull() && QFile::exists(file))
        slot.load(file);
    if (!slot.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(FrcKeyFrame, slot);
    }
}

void TImageVideo::DrawKeyFrameArrows(QPainter& g, QPointF ptStart, QPointF ptEnd) {
    const QVector<QPointF> pts = tl::GetArrowPT(ptStart, ptEnd);
    if (pts.isEmpty())
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(argb(0xFF3C92FE), 1));
    g.setBrush(argb(0xFF3C92FE));
    g.drawPolygon(pts.constData(), int(pts.size()));
    g.restore();
}
