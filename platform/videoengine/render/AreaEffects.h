// Mosaic and logo-removal areas of a media, applied to its converted source picture (premultiplied
// BGRA). Areas are fractions of the picture they are applied to.
#pragma once

#include "videoengine/model/Model.h"
#include "videoengine/render/Compositor.h"

#include <vector>

namespace ve {

// The pixel rectangle of an area, clipped to the picture; false when nothing of it is inside.
bool areaPixels(const SLIDE_RECT& area, int width, int height, int& x0, int& y0, int& x1, int& y1);

// Every cell of block × block pixels inside the area (counted from its top left corner, the last
// ones cut at its edges) takes the average of its pixels. block need not be whole: the cell edges
// are the nearest pixels to its multiples, so the grid scales with the picture.
void applyMosaic(ImageView picture, const SLIDE_RECT& area, double block);

// Fills the area from the pixels just outside it: each pixel becomes the inverse-distance mix of
// the four border pixels on its row and column. Borders that lie beyond the picture's edge take no
// part, so an area touching the edge is filled from its other sides; an area covering the whole
// picture has no border and is left alone.
void applyLogoRemoval(ImageView picture, const SLIDE_RECT& area);

// Areas given in fractions of the cropped picture, expressed in fractions of the whole picture.
// crop all 0: no crop, the areas stay as they are.
void mapAreasOutOfCrop(std::vector<MediaArea>& areas, const SLIDE_RECT& crop);

} // namespace ve
