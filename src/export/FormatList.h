#pragma once
// The output formats offered by the export dialog: "pf/pf.dat" lists the format names of each
// category; a format of the video, audio and platform categories is offered only when its
// "pf/<name>.pf" file and its tile picture "pf/Icons/<name>_normal.png" exist. Subtitle formats need
// only the picture; their name is the subtitle file's extension.
#include <QList>
#include <QString>

namespace ex {

// One format tile's data (the export dialog's TFormatItem without its controls).
struct FormatEntry {
    QString strName;
    QString strConfigPath; // full path of the .pf file; for a subtitle format its bare name
    QString strimgNormal, strimgOn, strimgSelected;
};

struct FormatCategories {
    QList<FormatEntry> videos, audios, subtitles, platform;
};

// Reads "pf.dat" of the given pf folder (with or without a trailing '/'). Without the file no
// format is offered.
FormatCategories LoadFormatList(const QString& pfDir);

} // namespace ex
