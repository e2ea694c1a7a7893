#pragma once
// What of a subtitle is the user's own words. A subtitle nobody has typed into holds the
// language's placeholder ("Double-click to edit the subtitle") so that its block and its row can
// be found and opened; that text is an editing hint, never part of the film: the player, the
// export and the subtitle files leave it out. A cue that came in blank stays blank.
#include <QString>
#include <QStringList>

class TImageVideo;

namespace tl {

// The placeholder of every language that ships (the key [frmMain] strDefaultSubtitle of each
// file in the data folder's Lang/), read once: a project typed in one language and opened in
// another still knows its untouched subtitles.
const QStringList& SubtitlePlaceholders();

// Whether these words are one language's placeholder rather than anything typed.
bool IsSubtitlePlaceholder(const QString& words);

// The words of a subtitle item as the user gave them: empty for one never typed into (it shows
// the placeholder it was made with, or any language's placeholder).
QString OwnSubtitleWords(const TImageVideo& item);

} // namespace tl
