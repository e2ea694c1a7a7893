#pragma once
// The display factor and the two ways layout numbers are scaled by it.
//
// How g_fDPI relates to Qt's device pixel ratio: Qt 6 always maps widget
// coordinates onto physical pixels by the screen's device pixel ratio. Layout
// numbers are design pixels in Qt's device-independent pixels, multiplied by
// g_fDPI on top of that, so g_fDPI is 1 unless the main window chooses
// otherwise (the layout formulas keep it as their input). Pictures are a
// separate matter: the "@2x" files are chosen when either factor is above 1,
// and resized copies are made for (logical size x device pixel ratio) physical
// pixels so that they stay sharp.

extern double g_fDPI;

// n x g_fDPI with halves away from zero above a factor of 1; n unchanged otherwise
// (a factor below 1 never shrinks the layout).
int ScaleByDpi(int n);
int ScaleByDpi(int n, double dpi);

// s(n) of the layout rules: n x g_fDPI with halves to the even neighbour.
int ScaleSize(int n);
int ScaleSize(int n, double dpi);

// Halves to the even neighbour (the main window's rounding mode).
long long RoundHalfToEven(double x);

// The device pixel ratio pictures are made for: the application's, at least 1.
double PictureDevicePixelRatio();

// "@2x" pictures are used when the display factor or the device pixel ratio is above 1.
bool UseHighDensityPictures(double dpi, double devicePixelRatio);
bool UseHighDensityPictures();
