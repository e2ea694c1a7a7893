#pragma once
// Which editor and which tab labels an item kind gets in the property panel, and how the tab
// strip wraps its labels into rows (RefreshSorterView, SorterViewToLineFeed).
#include <QList>
#include <QPoint>
#include <QString>
#include <QVector>

namespace ce {

enum class EditTab {
    Video,
    ColorMix,
    Beauty,
    Blend,
    Mask,
    MediaAnimation,
    ChromaKey,
    Audio,
    KeyFrame,
    Filter,    // filters, overlays, video effects and transitions
    TextStyle, // text items
    TextEffect,
    SubtitleEdit, // subtitles
    SubtitleStyle,
};

// The tab label's control name (lblEditVideo_TabVideo, ...).
QString EditTabLabelName(EditTab tab);

// The visible tab labels of an item, in display order. kind: the material type (FnType), rowType:
// its track row's type, bImage: a picture, subtitle: a text item marked "sub". A zoom item and
// kinds without settings show none.
QList<EditTab> VisibleEditTabs(int kind, int rowType, bool bImage, bool subtitle);

// The language key of the Video tab's caption: pictures and items on an animation track say
// "Basics".
QString VideoTabCaptionKey(bool bImage, int rowType);

// g_nEditType for an item: 0 clip panel, transition, other material or no-settings view; 3 a
// clip on a picture-in-video track; 4 text or subtitle; -1 nothing opens (a zoom item).
int EditTypeFor(int kind, int rowType);

// A clip kind (main-track video, picture or animation, picture in video): the clip panel's tabs.
bool IsClipKind(int kind);
// Filters, overlays, video effects and transitions: their panels hold no clip values.
bool IsOtherMaterialKind(int kind);

// Places of the tab labels of the given widths (pixels) in a strip of panelWidth: the first at
// (30, 0), each next 32 right of the previous, a new row (pitch 34) when a label would pass the
// strip's right edge; distances scaled by dpi. rows receives the number of rows (0 when empty).
QVector<QPoint> WrapTabLabels(const QVector<int>& widths, int panelWidth, double dpi, int* rows);

} // namespace ce
