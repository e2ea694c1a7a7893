#pragma once
// Skin pictures at the display scale. Resized copies are made in memory and
// cached by file, box size and device pixel ratio, so loading the same
// picture for many controls decodes and resizes it once.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;

// The skin folder, with a trailing '/'; set when the main window loads its pictures.
extern QString g_strImagesDir;

// The file resized to fit width x height (aspect kept, may enlarge; see ScaleSizeToFit),
// made for the given device pixel ratio: the image has (fitted size x ratio) pixels
// and carries that ratio. A null image when the file does not exist or cannot be read.
QImage ScaledPicture(const QString& file, int width, int height, double devicePixelRatio);
QImage ScaledPicture(const QString& file, int width, int height);

// Loads the resized picture into picture; leaves picture as it was when the file is missing.
// Returns whether it loaded.
bool LoadScaledPicture(QPixmap& picture, int width, int height, const QString& file);

// The picture fitted into the box without enlarging (FitSizeNoEnlarge); with force false a
// picture that already fits is returned as stored. A null image when the file does not exist.
QImage LoadFittedGPBitmap(const QString& file, int boxWidth, int boxHeight, bool force);

// Shows the check-box picture ("chk_Check.png" / "chk_NoCheck.png", their "@2x" twins
// resized to the control at high density) in a picture control.
void SetCheckPicture(QLabel* image, bool checked);

// Pixel size of an image file; (0, 0) when it cannot be read.
QSize GetImageFileSize(const QString& file);
QSize GetImageFileDimensions(const QString& file);

// Drops the cached resized copies (tests, or after the skin folder changed).
void ClearScaledPictureCache();
