#pragma once
// Subtitle style files and the user's saved styles. A style file is one JSON object
// {"ver":1,"thumb":"","name":…,"style":{…}} whose "style" keys set a text's look (never its
// words, kind, index or box colour; the shadow colour only when the file has it); user styles live in the
// "SubtitleStyle/" folder of the configuration folder, listed in "StyleList.json", at most ten.
#include "core/RectAndTextRecords.h"
#include "core/TextParamRecord.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace sub {

inline constexpr int kMaxUserStyles = 10;

// The one-line file text of a style (non-ASCII as \u escapes).
QByteArray StyleFileBytes(const QString& name, const RD_VE_TEXT_PARAM& param, const SLIDE_RECT& rect);
// Applies a style file to param. Absent keys leave their fields, except "underLine" and the
// three colours, which read as 0. The font is the saved one when the file names one, else
// fallbackFont. rect (when given) takes "showRect" when it has four numbers. False when the
// file is missing, does not parse or has no "style" object (param unchanged).
bool ReadSubtitleStyle(const QString& path, RD_VE_TEXT_PARAM& param, SLIDE_RECT* rect,
                       const QString& fallbackFont);
bool ReadSubtitleStyle(const QString& path, TTextParam& param, SLIDE_RECT* rect, const QString& fallbackFont);

struct UserStyle {
    QString file;  // the style file (full path)
    QString thumb; // its picture (full path)
    QString name;
};

// The user's styles of "StyleList.json" in folder: entries whose style file is gone (or that
// name none) are skipped and the ones after them kept; a missing picture gives defaultThumb.
QList<UserStyle> ReadUserStyleList(const QString& folder, const QString& defaultThumb);
bool SaveUserSubtitleStyleList(const QString& folder, const QList<UserStyle>& styles);

// Saves a new user style: the style file and its 106 x 82 picture drawn from textPicture, then
// the list. Refused (false) with ten styles already, or when either file cannot be written, in
// which case nothing of it stays on disk.
bool SaveUserStyle(const QString& folder, QList<UserStyle>& styles, const QString& name,
                   const RD_VE_TEXT_PARAM& param, const SLIDE_RECT& rect, const QImage& textPicture,
                   UserStyle* saved = nullptr);
// Removes the style at index with its two files and rewrites the list.
bool DeleteUserStyle(const QString& folder, QList<UserStyle>& styles, int index);

} // namespace sub
