#pragma once
// The project's aspect modes (TfrmMain::m_nAspectRatio) and the geometry of switching an
// open project to another one: the default output frame of each mode, the player's shape,
// and the refit of picture rectangles and text captions from the old player to the new.
// Plain functions of values: the aspect-change worker calls them off the GUI thread.
//
// Rectangles are SLIDE_RECT fractions of the player. Degenerate input (a rectangle or a
// player without width or height) is returned unchanged: nothing is ever divided by zero.
#include "core/UIStructAndFunction.h"

#include <QList>
#include <QSize>
#include <QString>
#include <cstdint>

namespace pj {

enum : int32_t {
    kAspect169 = 0,
    kAspect916 = 1,
    kAspect43 = 2,
    kAspect11 = 3,
    kAspect34 = 4,
    kAspect67 = 5,
    kAspectOriginal = -1,
};

// The modes in the order of the aspect pop-up.
QList<int32_t> AspectPopupCodes();
// "popProjectAspect_169" …: the pop-up item's name and language key; empty for other codes.
QString AspectItemName(int32_t nAspect);
// "IconAspect/ico_169.png" …: the item's icon in the skin folder.
QString AspectIconFile(int32_t nAspect);
// "16:9" …, "original": a short name for logs and tests.
QString AspectShortName(int32_t nAspect);

// The default output frame: the table of modes; original: the custom frame when both sides
// are non-zero, else 1920 × 1080; any other code 1920 × 1080.
QSize GetDefaultFrameSize(int32_t nAspect, QSize szCustomFrame);
// The frame rate a project is made at: the original mode's own rate when the project file set
// one, else 25 (the rate a fresh export starts from). With GetDefaultFrameSize it is what the
// project information panel shows: the export's own choices never change it.
constexpr float kDefaultProjectFrameRate = 25.0f;
float ProjectFrameRate(int32_t nAspect, int32_t nCustomFrameRate);
// The player's shape (width / height) of a mode: its default frame's.
double AspectShape(int32_t nAspect, QSize szCustomFrame);

// Whether choosing a mode from the pop-up changes the project: another code, or the original
// mode again with another custom size.
bool IsAspectChange(int32_t nCurrent, QSize szCurrentCustom, int32_t nChosen, QSize szChosenCustom);

// The picture rectangle of a clip or animation refitted from the old player to the new one:
// its shape in pixels is kept, it is sized by its width (by its height when upright, or when
// it fitted the old height and would now pass the new height by more than 5 px), and its
// centre stays where it was. An unset rectangle counts as the whole frame.
SLIDE_RECT RefitMediaRect(const SLIDE_RECT& rc, QSize oldPlayer, QSize newPlayer);

// A text's rectangle scaled with the player's width, its shape kept; left and top stay. Exact in
// fractions: a change of players and back gives the rectangle back.
SLIDE_RECT RelayoutTextRect(const SLIDE_RECT& rc, QSize oldPlayer, QSize newPlayer);
// The text's rectangle sized to its picture on the new player; left and top stay. An empty
// picture size, or a picture within a pixel of the rectangle (drawn for it), leaves it unchanged.
SLIDE_RECT FitTextRectToPicture(const SLIDE_RECT& rc, QSize picture, QSize newPlayer);

} // namespace pj
