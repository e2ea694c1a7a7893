#pragma once
// A snapshot of the project as the ".pve" file holds it: settings, track rows and
// items on the shared records. The writer reads only this, so workers save a copy
// taken on the GUI thread, never the live timeline.
#include "core/UIStructAndFunction.h"

#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

namespace pj {

// Track and item kinds the file names (the timeline's type codes).
enum : int32_t {
    kTypeVideo = 0,
    kTypeText = 1,
    kTypeFilter = 2,
    kTypeOverlay = 3,
    kTypeMusic = 4,
    kTypeRecordAudio = 5,
    kTypePictureInVideo = 6,
    kTypeTrans = 7,
    kTypeScale = 8,
    kTypeTextAudio = 9,
    kTypeAnimation = 10,
    kTypeVideoEffect = 24,
};

struct ProjectKeyFrame {
    int64_t startTime = 0; // from the clip start, µs
    int32_t scale = 10000; // 10000 = 100 %
    double angle = 0;
    double alpha = 1;
    double leftOffset = 0;
    double topOffset = 0;
    SLIDE_RECT rtShow = {0, 0, 0, 0};
};

struct ProjectText {
    LongBool bEdit = 0;
    SLIDE_RECT rcPos = {0, 0, 0, 0};
    int32_t nAnimation = 0;
    int32_t nAngle = 0;
    TTextParam TextParam; // all zero; a new text has dbTranspancy 1
    ProjectText() { TextParam.dbTranspancy = 1.0; }
};

struct ProjectTransition {
    QString file; // effective material file
    QString cover;
    QString displayText;
    QString materialType; // "shader" or "image"
    int64_t start = 0;
    int64_t end = 0;
};

struct ProjectScale {
    int64_t start = 0;
    int64_t end = 0;
    SLIDE_RECT rect = {0, 0, 0, 0};
};

struct ProjectItem {
    int32_t materialType = 0; // the item kind (FnType)
    TVideoItem video;         // timing; strCover is the cover
    TAddVideoInfo media;      // strPath is the source file
    TVideoEditInfo edit;
    SLIDE_RECT mediaPos = {0, 0, 0, 0}; // picture rectangle on the player
    QString materialPath; // effective material file (the reversed copy while it plays backwards)
    QString displayText;
    QString materialTypeText; // "sub" marks a subtitle item
    QVector<float> eqGains;   // equalizer gains 31 Hz .. 16 kHz; empty: none yet
    QString eqPresetName;     // the chosen preset's name (equalizer entries 2 on); "" for others
    QList<ProjectKeyFrame> keyFrames;
    std::optional<ProjectTransition> trans; // only a visible transition
    QList<ProjectScale> scales;
    QList<ProjectText> texts;
    QString subtitleStyle; // style file of the subtitle row's tile
    bool fromNet = false;  // an online material: paths get the "*" and "|" prefixes
    bool offline = false;  // its media file was missing at load; kept and saved unchanged
};

struct ProjectTrack {
    int32_t type = 0;
    bool used = true;
    bool locked = false;
    bool mute = false;
    QList<ProjectItem> items;
};

struct ProjectSettings {
    QString productVersion = QStringLiteral("1.1.0.0");
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    QString outputExt;
    QString openGLVersion;
    QString displayDevices;
    QString operatingSystem;
    int32_t aspectRatio = 0; // -1 custom frame
    int32_t customWidth = 0;
    int32_t customHeight = 0;
    int32_t customFrameRate = 30;
    int32_t customVideoRate = 6000;
    bool keepAskFrameSize = false;
    int64_t totalTime = 0;
    int64_t seekTime = 0;
    int32_t timeZoom = 333;
    QString textToVoiceFile;
    QString textToVideoFile;
    QString textToVideoTitle;
};

// Tracks in row order, top to bottom (the order of g_ListItem), empty ones included.
struct ProjectDocument {
    ProjectSettings settings;
    QList<ProjectTrack> tracks;
    int trackCount(int type) const;
};

// The three folders the path prefixes stand for, each with a trailing '/'.
struct PathFolders {
    QString onlineDir;  // "*": configuration folder + "Net Materials/"
    QString programDir; // "|"
    QString projectDir; // "?": folder of the project file
};

} // namespace pj
