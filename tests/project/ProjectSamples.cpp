/*
 * Builds project snapshots in memory for the tests that write, read and compare project files.
 * Both builders get their items from makeItem, which fills one item from a kind and a running
 * number; sampleProject then adds what only some track types carry, while largeProject just
 * repeats plain items for bulk. Every path is derived from the given root, and nothing here
 * touches the disk. Values are fixed by the arguments alone, because the save tests compare whole
 * files byte for byte with projects built separately.
 */
#include "ProjectSamples.h"

#include <algorithm>

namespace pjtest {

using namespace pj;

// Each folder ends in a slash. The sample paths fall below the first two folders or, like
// root/media, outside all three.
PathFolders sampleFolders(const QString& root) {
    return PathFolders{root + "/config/Net Materials/", root + "/program/", root + "/proj/"};
}

namespace {

// The number n sets the file names and the place in time: n = 3 gives clip3.mp4, running from
// 3000000 to 7000000. The cut range, 500000 to 4500000, has the same length of 4000000.
ProjectItem makeItem(const QString& root, int kind, int n) {
    ProjectItem it;
    it.materialType = kind;
    it.media.strPath = QStringLiteral("%1/media/clip%2.mp4").arg(root).arg(n);
    it.materialPath = it.media.strPath;
    it.video.strCover = QStringLiteral("%1/media/cover%2.jpg").arg(root).arg(n);
    it.media.nTotalTime = 10000000 + n;
    it.media.nWidth = 1920;
    it.media.nHeight = 1080;
    it.media.bHasAudioTrack = kTrue;
    it.media.dbAspect = 1920.0 / 1080.0;
    it.video.nFileType = kind;
    it.video.nStartTimeLine = int64_t(n) * 1000000;
    it.video.nEndTimeLine = it.video.nStartTimeLine + 4000000;
    it.video.nStartCutTime = 500000;
    it.video.nEndCutTime = 4500000;
    // Accented and Chinese letters, quotes, a slash and a backslash, so that encoding and escaping
    // are both put to work.
    it.displayText = QStringLiteral("Clip \u00e9\u4e2d %1 \"q\" / \\").arg(n);
    it.edit.nAngle = 90;
    it.edit.fVolume = 0.123456789;
    it.edit.fSpeed = 1.5;
    it.edit.fFadeIn = 0.3;
    it.edit.nBrightness = -20;
    it.edit.rcCrop = {0.1f, 0.2f, 0.9f, 0.8f};
    it.mediaPos = {0.05f, 0.1f, 0.95f, 0.9f};
    it.edit.strReverseFile = root + "/rev.mp4";
    it.eqGains = QVector<float>(32, 0.0f);
    it.eqGains[0] = 1.5f;
    it.eqGains[9] = -2.25f;
    it.edit.arrRcMosaic = {SLIDE_RECT{0.1f, 0.1f, 0.2f, 0.2f}};
    // Copied from the cut times set above, so these two lines have to stay below them.
    it.edit.nCutStartTime = it.video.nStartCutTime;
    it.edit.nCutEndTime = it.video.nEndCutTime;
    return it;
}

} // namespace

ProjectDocument sampleProject(const QString& root) {
    ProjectDocument d;
    d.settings.productVersion = "4.3.0.0";
    d.settings.aspectRatio = -1;
    d.settings.customWidth = 1000;
    d.settings.customHeight = 800;
    d.settings.customFrameRate = 25;
    d.settings.customVideoRate = 4000;
    d.settings.totalTime = 60000000;
    d.settings.timeZoom = 500;
    d.settings.textToVideoTitle = "Title";
    const int types[] = {kTypeOverlay,   kTypeVideoEffect,    kTypeFilter, kTypeTextAudio, kTypeText,
                         kTypeAnimation, kTypePictureInVideo, kTypeVideo,  kTypeMusic};
    int n = 0;
    for (int type : types) {
        ProjectTrack t;
        t.type = type;
        t.mute = type == kTypeMusic;
        // A text-audio track holds an item of the text kind, so here the item's kind differs from
        // its track's. n goes up once per track: the overlay item starts at 0, the music item at
        // 8000000.
        ProjectItem it = makeItem(root, type == kTypeTextAudio ? kTypeText : type, n++);
        it.edit.bMute = t.mute ? kTrue : 0;
        if (type == kTypeVideo || type == kTypePictureInVideo || type == kTypeAnimation) {
            ProjectKeyFrame k1, k2;
            k1.startTime = 0;
            k2.startTime = 2000000;
            k2.scale = 15000;
            k2.angle = 45.5;
            k2.alpha = 0.5;
            k2.rtShow = {0.2f, 0.2f, 0.6f, 0.6f};
            it.keyFrames = {k1, k2};
            it.edit.ChromaKeyInfo.bEnabled = kTrue;
            it.edit.ChromaKeyInfo.nEdgeSize = 7;
        }
        if (type == kTypeVideo || type == kTypePictureInVideo) {
            it.edit.MediaAnimationInfo.nDuration = 500000;
            it.edit.MediaAnimationInfo.strConfig = root + "/config/Net Materials/anim/a.json";
        }
        if (type == kTypeVideo) {
            it.trans = ProjectTransition{root + "/config/Net Materials/trans/t.glsl",
                                         root + "/config/Net Materials/trans/thumb.jpg",
                                         "Fade",
                                         "shader",
                                         10750000,
                                         11250000};
            it.scales = {ProjectScale{1000000, 2000000, {0.1f, 0.1f, 0.5f, 0.5f}}};
        }
        // Asks for the item's kind, not the track's, so that the text track and the text-audio
        // track both get a text.
        if (it.materialType == kTypeText) {
            ProjectText tx;
            // The emoji lies outside the 16-bit range and takes two UTF-16 units.
            const QString text = QStringLiteral("Hello \U0001F600 world");
            SetTextParamText(tx.TextParam, text);
            std::copy_n(u"Sans", 4, tx.TextParam.szFontName);
            tx.TextParam.clrText = 0xFFFFFFFFu;
            tx.TextParam.nFontSize = 40;
            tx.TextParam.dbDuration = 3.25;
            tx.rcPos = {0.1f, 0.7f, 0.9f, 0.9f};
            it.texts = {tx};
            if (type == kTypeTextAudio) {
                it.materialTypeText = "sub";
                it.subtitleStyle = root + "/program/TextStyle/s1.json";
            }
        }
        // Replaces the plain paths from makeItem: the media now lies below the first sample folder
        // and the cover below the second. materialPath is set again to keep it equal to the media
        // path.
        if (type == kTypeOverlay) {
            it.fromNet = true;
            it.media.strPath = root + "/config/Net Materials/overlay/o.mp4";
            it.materialPath = it.media.strPath;
            it.video.strCover = root + "/program/Images/o.png";
        }
        t.items = {it};
        d.tracks.append(t);
    }
    // An empty track still counts.
    ProjectTrack emptyText;
    emptyText.type = kTypeText;
    // Index 5 is right behind the filled text track and before the animation track, which makes
    // ten tracks in all.
    d.tracks.insert(5, emptyText);
    return d;
}

ProjectDocument largeProject(const QString& root, int n) {
    ProjectDocument d;
    const int types[] = {kTypeText, kTypePictureInVideo, kTypeVideo, kTypeMusic};
    for (int type : types) {
        ProjectTrack t;
        t.type = type;
        d.tracks.append(t);
    }
    for (int i = 0; i < n; ++i) {
        // Items are dealt out in turn: 2000 give 500 per track, 41 give 11 to the text track and
        // 10 to the others. Neighbours on a track are four numbers apart, so each starts exactly
        // where the one before ends. The reference matters, as items added to a copy would be
        // lost.
        ProjectTrack& t = d.tracks[i % 4];
        ProjectItem it = makeItem(root, t.type, i);
        t.items.append(it);
    }
    return d;
}

} // namespace pjtest
