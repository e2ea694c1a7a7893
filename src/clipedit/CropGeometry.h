#pragma once
// The coordinate spaces that crop, zoom, mosaic and the picture-in-video controls share, as plain
// functions: crop space (fractions of the whole source picture), cropped-picture space (fractions
// of the part inside the crop), player space (fractions of the output frame).
#include "core/UIStructAndFunction.h"

namespace ce {

// A crop counts as set when its right and bottom edges are not 0; unset means the whole picture.
bool IsCropSet(const SLIDE_RECT& crop);

// Width and height of the source's display size cut to the crop (the display size itself without
// a crop).
void CroppedDisplaySize(float displayWidth, float displayHeight, const SLIDE_RECT& crop, float& width,
                        float& height);

// The same with width and height exchanged at a quarter turn (90 or 270 degrees): the base size of
// a picture over the video.
void TurnedBaseSize(float displayWidth, float displayHeight, const SLIDE_RECT& crop, int angle, float& width,
                    float& height);

// A size fitted into the player (W × H pixels, aspect kept) and centred, as a player rectangle;
// an empty size or player gives the whole player.
SLIDE_RECT FitCentredInPlayer(float width, float height, float playerWidth, float playerHeight);

// The engine draws a turned picture by fitting it unturned into its player rectangle and turning
// that about its centre. At a quarter turn (90 or 270 degrees) the rectangle the turned picture
// covers and the rectangle it is drawn from have their widths and heights in player pixels
// exchanged about the same centre; this gives the one from the other (either way), and the
// rectangle itself at any other angle or for an empty player.
SLIDE_RECT QuarterTurnedRect(const SLIDE_RECT& r, int angle, float playerWidth, float playerHeight);
// The rectangle a picture drawn from r and turned by angle covers: the box around the turned
// picture, about the same centre, measured in player pixels (r itself upright or upside down,
// QuarterTurnedRect at a quarter turn, larger at any angle between). r itself for an empty player.
SLIDE_RECT TurnedBounds(const SLIDE_RECT& r, int angle, float playerWidth, float playerHeight);

// A rectangle of the cropped picture in crop space (unchanged without a crop).
SLIDE_RECT CroppedToCrop(const SLIDE_RECT& r, const SLIDE_RECT& crop);
// A rectangle of crop space in the cropped picture: cut to the crop, empty when wholly outside,
// unchanged without a crop.
SLIDE_RECT CropToCropped(const SLIDE_RECT& r, const SLIDE_RECT& crop);

// The picture-in-video scale. percent100: hundredths of a percent (10000: the base size fitted
// into the player). The new rectangle keeps the centre of the current one.
SLIDE_RECT ScaledAboutCentre(const SLIDE_RECT& current, float baseWidth, float baseHeight, float playerWidth,
                             float playerHeight, int percent100);
// The scale in percent a player rectangle shows the base size at (the inverse of ScaledAboutCentre);
// within 0.2 of 100 it is exactly 100; a zero base or player gives 100.
double ScalePercentOf(const SLIDE_RECT& rect, float baseWidth, float baseHeight, float playerWidth,
                      float playerHeight);

// The same rectangle with its centre at the player's centre.
SLIDE_RECT CentredInPlayer(const SLIDE_RECT& rect);

} // namespace ce
