#pragma once
// Text items' texts as pictures, through hidden window sets of the text-window library: the
// texts of a style file, one text rendered to its two PNG files, and an edited window set read
// back into a text array. No engine call here; the main window makes the captions.
#include "core/UIStructAndFunction.h"
#include "textctrl/TextCtrl.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

class QWidget;
class TImageVideo;

namespace tx {

class TextPictureStore;

struct TextRenderPlace {
    QWidget* hiddenParent = nullptr; // the hidden panel under the player (its size is the window size)
    QSize windowSize;                // the player: the frame pictures are drawn for (else the parent's size)
    QString folder;                  // where pictures are written (the work folder)
    std::shared_ptr<TextPictureStore> store; // pictures drawn before, by what they draw; may be null
};

// Renders text pInfo of style file strTextConfig: its picture at window size (returned, empty
// on failure) and, when width and height are both non-zero, its picture for a frame of that size
// (strBigImg). pInfo.rcPos takes the window's rectangle when it had none (with the foot-strip rule).
QString GetTextImage(const TextRenderPlace& place, const QString& strTextConfig, TTextInfo& pInfo,
                     QString& strBigImg, int nWidth, int nHeight);

// The picture of one text for a frame of size frame, as GetTextImage draws it, without a window:
// any thread may call it (the text picture job draws on workers). A record that draws itself
// (RecordDrawsItself), or one without a style file, is drawn as it stands; another takes what it
// lacks from styleFile's window.
// Null when nothing could be drawn.
QImage DrawTextPicture(const TTextInfo& text, const QString& styleFile, QSize frame);

// Reads a new text item's texts from its style file into texts: one per window. The subtitle's
// default text goes to text 0; yaHeiFont names the Chinese interface face as every text's font.
// selectedText, when given, takes the text the player selects first (the item's own choice, or its
// plain text). The item is only read: the timeline's editor gives it the texts. False when the
// file is missing or gives no window (texts and selectedText are left as they were).
bool GetTextDefaultImage(const TImageVideo& item, const TextRenderPlace& place,
                         const QString& defaultSubtitle, bool yaHeiFont, TArrTextInfo& texts,
                         int* selectedText = nullptr);

// Reads every window of h into dest (records, rectangles, angles) and renders each text's two
// pictures, the large one at reference size. Failed reads are logged and skipped.
void SaveTextInfo(HTEXTWND h, TArrTextInfo& dest, QSize reference, const QString& folder);

// Reads window i's text record into param; false (param unchanged) when the window gives none.
bool ReadWindowTextParam(HTEXTWND h, int i, TTextParam& param);

// Deletes the picture files of old that now no longer names (superseded by a new render).
void DeleteSupersededPictures(const TTextInfo& old, const TTextInfo& now);

} // namespace tx
