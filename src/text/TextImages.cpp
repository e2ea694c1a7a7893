/*
 * Turns text records into PNG files, and window sets back into records. GetTextImage takes one of
 * two ways: a record that draws itself goes through DrawTextPicture and the picture store when
 * there is one, and any other record is drawn in a hidden window set. A set is created, given its
 * frame, used and then destroyed by the function that opened it, on early returns too. Pictures
 * get new names each time, so replaced files stay on disk until DeleteSupersededPictures removes
 * them.
 */
#include "text/TextImages.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "text/TextImageRules.h"
#include "text/TextPictureStore.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

namespace tx {

namespace {

// A hidden window set for rendering. Its frame is the player's, the frame the text windows over
// the player draw for: the hidden panel's own size may be another shape (it follows the player
// area before the player is fitted to the project), and a picture drawn for another shape is
// stretched into the text's place.
HTEXTWND hiddenSet(const TextRenderPlace& place, const QString& styleFile) {
    QSize size = place.windowSize;
    // QSize::isEmpty is true when either side is zero or less, so a half-known size also falls
    // through to the next choice.
    if (size.isEmpty() && place.hiddenParent)
        size = place.hiddenParent->size();
    if (size.isEmpty())
        size = QSize(1280, 720);
    HTEXTWND h = CreateTextWnd(place.hiddenParent, size.width(), size.height(), styleFile, 0, 1);
    if (h)
        h->SetFrame(size);
    return h;
}

SLIDE_RECT rectOf(HTEXTWND h, int i) {
    double l = 0, t = 0, r = 0, b = 0;
    TextWndGetShowRect(h, i, &l, &t, &r, &b);
    return SLIDE_RECT{float(l), float(t), float(r), float(b)};
}

// Applies only what the record holds: an unedited text keeps the style file's words, a zero angle
// or an empty rectangle leaves the window's own. Both callers run it after TextWndShow has
// succeeded and before they take a picture.
void pushText(HTEXTWND h, int k, const TTextInfo& info) {
    if (info.bEdit && !TextWndUpdateTextParam(h, k, info.TextParam))
        WriteLog(QStringLiteral("--------TextWndUpdateTextParam failed------"));
    if (info.nAngle % 360 != 0)
        TextWndUpdateAngle(h, k, info.nAngle);
    if (!IsSlideRectEmpty(info.rcPos))
        TextWndSetShowRect(h, k, info.rcPos.Left, info.rcPos.Top, info.rcPos.Right, info.rcPos.Bottom);
}

} // namespace

QImage DrawTextPicture(const TTextInfo& text, const QString& styleFile, QSize frame) {
    if (frame.isEmpty())
        return {};
    if (RecordDrawsItself(text) || styleFile.isEmpty())
        return textctrl::RenderTextForFrame(text.TextParam, TextRectOf(text.rcPos), frame, text.nAngle);
    // No parent: a hidden set is plain data, made and read on the calling thread.
    HTEXTWND h = styleFile.isEmpty() ? nullptr
                                     : CreateTextWnd(nullptr, frame.width(), frame.height(), styleFile, 0, 1);
    if (!h)
        return {};
    h->SetFrame(frame);
    QImage picture;
    const int k = text.TextParam.nIndex;
    if (TextWndShow(h, k, 1)) {
        pushText(h, k, text);
        picture = h->PictureFor(k, frame);
    }
    // Reached whether or not the text was shown, so the set is freed either way; picture is still
    // null if it was not.
    DestoryTextWnd(h);
    return picture;
}

QString GetTextImage(const TextRenderPlace& place, const QString& strTextConfig, TTextInfo& pInfo,
                     QString& strBigImg, int nWidth, int nHeight) {
    // This holds for both ways below, so even a record that draws itself needs its style file on
    // disk here, unlike in DrawTextPicture.
    if (strTextConfig.isEmpty() || !QFileInfo::exists(strTextConfig))
        return {};
    // A record that draws itself is drawn without a window, its pictures taken from the store when
    // drawn before (an undone edit, a language switch); one that leans on its style file may take
    // its place from the window, and is drawn there.
    if (RecordDrawsItself(pInfo) && place.store) {
        QSize window = place.windowSize;
        if (window.isEmpty() && place.hiddenParent)
            window = place.hiddenParent->size();
        if (window.isEmpty())
            window = QSize(1280, 720);
        auto picture = [&](QSize frame, bool big) -> QString {
            const QString file = NewTextPictureName(place.folder, pInfo.TextParam.nIndex, big);
            // The frame is part of the key, so the small and the large picture of one text are
            // stored apart.
            const QByteArray key = TextPictureStore::Key(pInfo, strTextConfig, frame);
            // On a hit the store gives its picture the new name, and nothing is drawn.
            if (place.store->Take(key, file))
                return file;
            const QImage img = DrawTextPicture(pInfo, strTextConfig, frame);
            if (img.isNull() || !WriteScratchPicture(file, img))
                return {};
            // Kept only after the file was written, so a failed picture never enters the store.
            place.store->Keep(key, file);
            return file;
        };
        const QString small = picture(window, false);
        // The large picture is tried only once the small one exists. If it fails, strBigImg
        // becomes empty and the small one is still returned.
        if (!small.isEmpty() && nWidth > 0 && nHeight > 0)
            strBigImg = picture(QSize(nWidth, nHeight), true);
        return small;
    }
    HTEXTWND h = hiddenSet(place, strTextConfig);
    if (!h)
        return {};
    const int k = pInfo.TextParam.nIndex;
    QString result;
    if (TextWndShow(h, k, 1)) {
        pushText(h, k, pInfo);
        QString small = NewTextPictureName(place.folder, k, false);
        QString big = NewTextPictureName(place.folder, k, true);
        TextWndSaveImage(h, k, small);
        // A record with a place had it set on the window by pushText; only one without takes the
        // window's.
        if (IsSlideRectEmpty(pInfo.rcPos)) {
            SLIDE_RECT rc = rectOf(h, k);
            ApplyFootStrip(rc);
            pInfo.rcPos = rc;
        }
        if (nWidth != 0 && nHeight != 0 && TextWndSaveImage2(h, k, big, nWidth, nHeight))
            strBigImg = big;
        // The file on disk decides the result, not what TextWndSaveImage returned.
        if (QFileInfo::exists(small))
            result = small;
    } else {
        WriteLog(QStringLiteral("GetTextImage: the style file has no text %1").arg(k));
    }
    DestoryTextWnd(h);
    return result;
}

bool GetTextDefaultImage(const TImageVideo& item, const TextRenderPlace& place,
                         const QString& defaultSubtitle, bool yaHeiFont, TArrTextInfo& texts,
                         int* selectedText) {
    const QString style = item.strMaterialPath();
    if (style.isEmpty() || !QFileInfo::exists(style))
        return false;
    HTEXTWND h = hiddenSet(place, style);
    if (!h)
        return false;
    const int n = TextWndGetWindowCount(h);
    if (n < 1) {
        DestoryTextWnd(h);
        return false;
    }
    const bool subtitle = item.strMaterialType() == QLatin1String("sub");
    const QString words = item.DefaultSubtitleText();
    int selected = item.FSelectedTextIndex;
    // The caller's array is first touched here, after each check that can return false.
    texts.clear();
    for (int i = 0; i < n; ++i) {
        TTextInfo t;
        // The words go into the window before its record is read, so that both the record and the
        // rectangle below reflect them.
        if (i == 0 && !words.isEmpty())
            TextWndUpdateText(h, 0, words);
        ReadWindowTextParam(h, i, t.TextParam);
        if (subtitle)
            SetTextParamText(t.TextParam, words.isEmpty() ? defaultSubtitle : words);
        // Marked as edited and given a rectangle below, the record can later be drawn by
        // GetTextImage without a window, as long as that rectangle is not empty.
        t.bEdit = 1;
        t.TextParam.nIndex = i;
        // Taken after the words above were set, so the default text is what the item starts with.
        t.strDefaultText = TextParamText(t.TextParam);
        t.nAnimation = t.TextParam.nMotion;
        if (yaHeiFont) {
            RD_VE_TEXT_PARAM named = t.TextParam;
            textctrl::SetParamFontName(named, QStringLiteral("微软雅黑"));
            t.TextParam = named;
            // The window gets the font before rectOf runs, so the rectangle is read from a window
            // that already has it.
            TextWndUpdateTextParam(h, i, named);
        }
        t.rcPos = rectOf(h, i);
        if (selected < 1 && t.TextParam.nType == 0)
            selected = i;
        texts.append(t);
    }
    DestoryTextWnd(h);
    if (selectedText)
        *selectedText = selected;
    return true;
}

// The window's record is read into a zeroed local first and assigned to param only on success,
// which is what leaves param alone on failure.
bool ReadWindowTextParam(HTEXTWND h, int i, TTextParam& param) {
    RD_VE_TEXT_PARAM read{};
    if (!TextWndGetTextParam(h, i, &read))
        return false;
    param = read;
    return true;
}

void SaveTextInfo(HTEXTWND h, TArrTextInfo& dest, QSize reference, const QString& folder) {
    if (!h)
        return;
    const int n = TextWndGetWindowCount(h);
    // Resizing keeps the entries already there, so fields not read below, such as strDefaultText,
    // survive.
    if (dest.size() != n)
        dest.resize(n);
    for (int i = 0; i < n; ++i) {
        TTextInfo& t = dest[i];
        if (!ReadWindowTextParam(h, i, t.TextParam)) {
            WriteLog(QStringLiteral("SaveTextInfo: TextWndGetTextParam %1 failed").arg(i));
            // The entry keeps its earlier values and picture names, and the remaining windows are
            // still read.
            continue;
        }
        t.rcPos = rectOf(h, i);
        t.bEdit = 1;
        // Rounded to whole degrees, halves away from zero: 89.6 becomes 90 and -0.5 becomes -1.
        t.nAngle = int(std::lround(TextWndGetAngle(h, i)));
        QString small = NewTextPictureName(folder, i, false);
        QString big = NewTextPictureName(folder, i, true);
        // The name is replaced only when the new file was saved; otherwise the record goes on
        // naming its earlier picture.
        if (TextWndSaveImage(h, i, small))
            t.strSaveImg = small;
        else
            WriteLog(QStringLiteral("SaveTextInfo: TextWndSaveImage %1 failed").arg(i));
        if (!reference.isEmpty() && TextWndSaveImage2(h, i, big, reference.width(), reference.height()))
            t.strSaveImg_FullScreen = big;
    }
}

// Each old name is compared with both new ones, so a file that is still in use in either field
// stays. With old a.png and b.png and now c.png and b.png, only a.png is deleted. Call it once now
// has its final names.
void DeleteSupersededPictures(const TTextInfo& old, const TTextInfo& now) {
    for (const QString& f : {old.strSaveImg, old.strSaveImg_FullScreen})
        if (!f.isEmpty() && f != now.strSaveImg && f != now.strSaveImg_FullScreen)
            QFile::remove(f);
}

} // namespace tx
