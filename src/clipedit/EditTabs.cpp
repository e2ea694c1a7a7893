/*
 * Turns an item's material type and its track row's type into what the property panel shows: the
 * tabs, their control names, the Video tab's caption and the editor number. Nothing here keeps
 * state, so each result depends on the arguments alone. The item's kind is tested first, and the
 * row type then refines the answer for clips. WrapTabLabels is independent of kinds and works on
 * label widths in pixels.
 */
#include "clipedit/EditTabs.h"

#include "core/NumberUtils.h"
#include "timeline/TimelineGlobals.h"

namespace ce {
namespace {

// An animation row counts as a picture-in-video row, so its clips get the Blend and Mask tabs too.
bool pictureInVideoRow(int rowType) {
    return rowType == Material_TYPE_PICTUREINVIDEO || rowType == Material_TYPE_ANIMATION;
}

// Halves round away from zero: 30 at dpi 1.25 is 37.5 and becomes 38.
int scaled(int n, double dpi) {
    return int(RoundHalfAwayFromZero(n * dpi));
}

} // namespace

QString EditTabLabelName(EditTab tab) {
    switch (tab) {
    case EditTab::Video:
        return QStringLiteral("lblEditVideo_TabVideo");
    case EditTab::ColorMix:
        return QStringLiteral("lblEditVideo_TabColorMix");
    case EditTab::Beauty:
        return QStringLiteral("lblEditVideo_TabBeauty");
    case EditTab::Blend:
        return QStringLiteral("lblEditVideo_TabBlend");
    case EditTab::Mask:
        return QStringLiteral("lblEditVideo_TabMask");
    case EditTab::MediaAnimation:
        return QStringLiteral("lblEditVideo_TabMediaAnimation");
    case EditTab::ChromaKey:
        return QStringLiteral("lblEditVideo_TabChromaKey");
    case EditTab::Audio:
        return QStringLiteral("lblEditVideo_TabAudio");
    case EditTab::KeyFrame:
        return QStringLiteral("lblEditVideo_TabKeyFrame");
    case EditTab::Filter:
        return QStringLiteral("lblEditVideo_TabFilter");
    case EditTab::TextStyle:
        return QStringLiteral("lblEditText_TabStyle");
    case EditTab::TextEffect:
        return QStringLiteral("lblEditText_TabEffect");
    case EditTab::SubtitleEdit:
        return QStringLiteral("lblNewSubtitle_TabEdit");
    case EditTab::SubtitleStyle:
        return QStringLiteral("lblNewSubtitle_TabStyle");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new tab lacks a name.
    return QString();
}

bool IsClipKind(int kind) {
    return kind == Material_TYPE_VIDEO || kind == Material_TYPE_ANIMATION ||
           kind == Material_TYPE_PICTUREINVIDEO;
}

bool IsOtherMaterialKind(int kind) {
    return kind == Material_TYPE_FILTER || kind == Material_TYPE_OVERLAY ||
           kind == Material_TYPE_VIDEOEFFECT || kind == Material_TYPE_TRANS;
}

// The order of appending is the display order. A video on a picture-in-video row gets nine tabs; a
// picture on another row gets six, without Blend, Mask and Audio.
QList<EditTab> VisibleEditTabs(int kind, int rowType, bool bImage, bool subtitle) {
    if (IsClipKind(kind)) {
        QList<EditTab> tabs{EditTab::Video, EditTab::ColorMix, EditTab::Beauty};
        if (pictureInVideoRow(rowType))
            tabs << EditTab::Blend << EditTab::Mask;
        tabs << EditTab::MediaAnimation << EditTab::ChromaKey;
        if (!bImage)
            tabs << EditTab::Audio;
        tabs << EditTab::KeyFrame;
        return tabs;
    }
    if (kind == Material_TYPE_MUSIC || kind == Material_TYPE_RECORDAUDIO)
        return {EditTab::Audio};
    if (IsOtherMaterialKind(kind))
        return {EditTab::Filter};
    if (kind == Material_TYPE_TEXT)
        return subtitle ? QList<EditTab>{EditTab::SubtitleEdit, EditTab::SubtitleStyle}
                        : QList<EditTab>{EditTab::TextStyle, EditTab::TextEffect};
    return {};
}

QString VideoTabCaptionKey(bool bImage, int rowType) {
    return bImage || rowType == Material_TYPE_ANIMATION ? QStringLiteral("btnEditVideo_TabBasics")
                                                        : QStringLiteral("btnEditVideo_TabVideo");
}

int EditTypeFor(int kind, int rowType) {
    if (kind == Material_TYPE_SCALE)
        return -1;
    if (kind == Material_TYPE_TEXT)
        return 4;
    // Kind and row must both match: a video on a row of another type falls through to 0.
    if ((kind == Material_TYPE_VIDEO || kind == Material_TYPE_ANIMATION) && pictureInVideoRow(rowType))
        return 3;
    return 0;
}

// With widths 100, 100, 100, a panel of 300 and dpi 1, the labels land at (30, 0), (162, 0) and
// (30, 34), since the third would end at 394.
QVector<QPoint> WrapTabLabels(const QVector<int>& widths, int panelWidth, double dpi, int* rows) {
    QVector<QPoint> out;
    int row = 0, left = scaled(30, dpi);
    for (int i = 0; i < widths.size(); ++i) {
        if (i > 0) {
            left = out.back().x() + widths[i - 1] + scaled(32, dpi);
            // A label ending exactly at the edge stays in its row. The first label is placed
            // unchecked, so one wider than the panel sticks out.
            if (left + widths[i] > panelWidth) {
                ++row;
                left = scaled(30, dpi);
            }
        }
        // The pitch is rounded before multiplying, which keeps rows evenly spaced: at dpi 1.25 it
        // is 43, so row 2 is at 86.
        out.append(QPoint(left, row * scaled(34, dpi)));
    }
    if (rows)
        *rows = widths.isEmpty() ? 0 : row + 1;
    return out;
}

} // namespace ce
