#pragma once
// A project of the kinds users make, written by the program's own writer: clips and pictures of
// varied lengths on the main track, a picture-in-picture row, two rows of texts, subtitles and two
// rows of music. The open tests and the open bench read it; every text's words carry `tag`, so a
// second project of another tag draws pictures of its own.
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"

#include <QString>
#include <cstdint>

namespace mixedproject {

struct Spec {
    QString clip, picture, tone; // media: a video clip with sound, a still picture, a sound
    int64_t clipLength = 2000000;
    int64_t toneLength = 3000000;
    QString textStyle;     // a text template's style file
    QString subtitleStyle; // the subtitle style file
    int mainItems = 0;     // clips and pictures in turn
    int pipItems = 0;
    int textsPerRow = 0; // on each of two text rows
    int cues = 0;        // subtitles
    int musicPerRow = 0; // on each of two music rows
    QString tag;         // in every text's words
};

inline pj::ProjectItem mediaItem(const Spec& s, bool picture, int64_t start, int64_t length, int type) {
    pj::ProjectItem it;
    it.materialType = pj::kTypeVideo;
    const QString file = picture ? s.picture : s.clip;
    it.media.strPath = file;
    it.materialPath = file;
    it.media.nTotalTime = picture ? length : s.clipLength;
    it.media.nWidth = 160;
    it.media.nHeight = 120;
    it.media.dbAspect = 160.0 / 120.0;
    it.media.bImage = picture ? -1 : 0;
    it.media.bHasAudioTrack = picture ? 0 : -1;
    it.video.nFileType = type;
    it.video.strPath = file;
    it.video.nStartTimeLine = start;
    it.video.nEndTimeLine = start + length;
    it.video.nStartCutTime = 0;
    it.video.nEndCutTime = length;
    it.video.nTotalTime = it.media.nTotalTime;
    it.displayText = file.section(QLatin1Char('/'), -1);
    return it;
}

inline pj::ProjectText textRecord(const QString& words, SLIDE_RECT place, int index) {
    pj::ProjectText t;
    t.bEdit = 1;
    SetTextParamText(t.TextParam, words);
    t.TextParam.nIndex = index;
    t.TextParam.nFontSize = 40;
    t.TextParam.clrText = 0xFFFFFF;
    t.TextParam.nStrokeSize = 2;
    t.TextParam.nAlignment = 1;
    t.rcPos = place;
    return t;
}

inline pj::ProjectDocument Document(const Spec& s) {
    pj::ProjectDocument d;
    // Lengths that vary from item to item: 0.2 s to 2 s for clips (within the clip), 1 s to 5 s
    // for pictures.
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    int64_t at = 0;
    for (int i = 0; i < s.mainItems; ++i) {
        const bool picture = i % 2 == 1;
        const int64_t length =
            picture ? 1000000 + (i * 7919 % 5) * 1000000 : 200000 + (i * 104729 % 10) * 180000;
        main.items << mediaItem(s, picture, at, std::min(length, picture ? length : s.clipLength),
                                pj::kTypeVideo);
        at += main.items.last().video.nEndTimeLine - main.items.last().video.nStartTimeLine;
    }
    const int64_t end = std::max<int64_t>(at, 1000000);
    pj::ProjectTrack pip;
    pip.type = pj::kTypePictureInVideo;
    for (int i = 0; i < s.pipItems; ++i) {
        const int64_t start = end * i / std::max(1, s.pipItems);
        pip.items << mediaItem(s, i % 3 == 2, start,
                               std::min<int64_t>(s.clipLength, end / std::max(1, s.pipItems)),
                               pj::kTypePictureInVideo);
        pip.items.last().mediaPos = {0.6f, 0.05f, 0.95f, 0.4f};
    }
    QList<pj::ProjectTrack> textRows;
    for (int row = 0; row < 2; ++row) {
        pj::ProjectTrack texts;
        texts.type = pj::kTypeText;
        for (int i = 0; i < s.textsPerRow; ++i) {
            pj::ProjectItem it;
            it.materialType = pj::kTypeText;
            it.media.strPath = s.textStyle;
            it.media.bImage = -1;
            it.materialPath = s.textStyle;
            it.video.nFileType = pj::kTypeText;
            it.video.nStartTimeLine = end * i / std::max(1, s.textsPerRow);
            it.video.nEndTimeLine =
                it.video.nStartTimeLine + std::max<int64_t>(end / std::max(1, s.textsPerRow), 100000);
            it.media.nTotalTime = it.video.nEndTimeLine - it.video.nStartTimeLine;
            it.displayText = QStringLiteral("title");
            const float top = row == 0 ? 0.1f : 0.3f;
            it.texts = {textRecord(QStringLiteral("%1 title %2.%3").arg(s.tag).arg(row).arg(i),
                                   SLIDE_RECT{0.1f, top, 0.9f, top + 0.15f}, 0)};
            texts.items << it;
        }
        textRows << texts;
    }
    pj::ProjectTrack subtitles;
    subtitles.type = pj::kTypeTextAudio;
    for (int i = 0; i < s.cues; ++i) {
        pj::ProjectItem cue;
        cue.materialType = pj::kTypeText;
        cue.media.strPath = s.subtitleStyle;
        cue.media.bImage = -1;
        cue.materialPath = s.subtitleStyle;
        cue.materialTypeText = QStringLiteral("sub");
        cue.subtitleStyle = s.subtitleStyle;
        cue.video.nFileType = pj::kTypeText;
        cue.video.nStartTimeLine = end * i / std::max(1, s.cues);
        cue.video.nEndTimeLine =
            cue.video.nStartTimeLine + std::max<int64_t>(end / std::max(1, s.cues) * 9 / 10, 50000);
        cue.media.nTotalTime = cue.video.nEndTimeLine - cue.video.nStartTimeLine;
        cue.displayText = QStringLiteral("%1 cue %2").arg(s.tag).arg(i);
        cue.texts = {textRecord(cue.displayText, SLIDE_RECT{0.1f, 0.85f, 0.9f, 0.95f}, 0)};
        subtitles.items << cue;
    }
    QList<pj::ProjectTrack> musicRows;
    for (int row = 0; row < 2; ++row) {
        pj::ProjectTrack music;
        music.type = pj::kTypeMusic;
        for (int i = 0; i < s.musicPerRow; ++i) {
            pj::ProjectItem it;
            it.materialType = pj::kTypeMusic;
            it.media.strPath = s.tone;
            it.materialPath = s.tone;
            it.media.nTotalTime = s.toneLength;
            it.media.bAudio = -1;
            it.video.nFileType = pj::kTypeMusic;
            it.video.strPath = s.tone;
            it.video.nStartTimeLine = end * i / std::max(1, s.musicPerRow);
            it.video.nEndTimeLine =
                it.video.nStartTimeLine +
                std::min<int64_t>(s.toneLength, std::max<int64_t>(end / std::max(1, s.musicPerRow), 100000));
            it.video.nEndCutTime = it.video.nEndTimeLine - it.video.nStartTimeLine;
            it.video.nTotalTime = s.toneLength;
            it.displayText = s.tone.section(QLatin1Char('/'), -1);
            music.items << it;
        }
        musicRows << music;
    }
    d.tracks << main << pip << textRows << subtitles << musicRows;
    d.settings.totalTime = end;
    return d;
}

inline int Items(const Spec& s) {
    return s.mainItems + s.pipItems + 2 * s.textsPerRow + s.cues + 2 * s.musicPerRow;
}

// Writes the project at file; false when the write failed.
inline bool Write(const QString& file, const Spec& s) {
    const QString folder = file.section(QLatin1Char('/'), 0, -2);
    const pj::PathFolders folders{folder + "/online/", folder + "/program/", folder + "/"};
    return pj::WriteProjectFile(Document(s), file, folders, false).ok;
}

} // namespace mixedproject
