#pragma once
// Which sound an extraction takes: the source file and the range of it that a timeline item plays,
// or the whole of a media-library file, and the file the sound is written to.
//
//   ex::SoundSource src;
//   if (ex::SoundSourceOfItem(item, src))          // or SoundSourceOfTile(tile record, src)
//       path = ex::SuggestedSoundFile(folder, src); // "<folder>/<name>.mp3", numbered when taken
//
// A source without sound (a picture, a text, a video without an audio track, a subtitle file)
// gives false, so the command can say so instead of writing an empty file.
#include "core/UIStructAndFunction.h"

#include <QString>
#include <cstdint>

class TImageVideo;

namespace ex {

struct SoundSource {
    QString strPath;        // the media file
    int64_t nStartTime = 0; // µs in the source
    int64_t nEndTime = 0;   // µs in the source
    QString strName;        // the name the output file is given (without extension)
};

// The sound a timeline item plays: music and recorded narration, and clips of the main and
// picture-in-video rows that have sound, over their cut range of the source file.
bool SoundSourceOfItem(const TImageVideo* item, SoundSource& out);
// The sound of a media-library file: a sound file, or a video with an audio track, whole.
bool SoundSourceOfTile(const TAddVideoInfo& info, SoundSource& out);

// The extension of the written file.
inline constexpr const char* kSoundFileExt = "mp3";
// "<folder>/<name>.mp3", or the first free "<name>_<n>.mp3"; a name left empty becomes "Audio".
QString SuggestedSoundFile(const QString& folder, const SoundSource& src);

} // namespace ex
