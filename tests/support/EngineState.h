#pragma once
// What an engine virtual video shows, as one comparable text: its scenes in play order with their
// media and every setting the engine keeps, its filters and overlays, its sound and its captions.
// Two virtual videos that give the same text make the same pictures and sound, however they were
// built (item by item and edited live, or in one go from the timeline's rows). Engine handles,
// insertion order and caption picture files (drawn anew for each build) are left out.
#include "engine/Composition.h"
#include "engine/EngineBridge.h"
#include "timeline/TimelineGlobals.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace enginestate {

inline std::ostream& operator<<(std::ostream& o, const SLIDE_RECT& r) {
    return o << '(' << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
}

inline void writeAudio(std::ostream& o, const ve::AudioSettings& a) {
    o << " vol=" << a.volume << " fade=" << a.fadeIn << '/' << a.fadeOut << " effect=" << a.effect
      << " noise=" << a.noiseLevel << " eq=";
    if (a.equalizer.isFlat())
        o << "flat";
    else
        for (int i = 0; i < ve::Equalizer::kBands; ++i)
            o << a.equalizer.frequencies[size_t(i)] << ':' << a.equalizer.gains[size_t(i)] << ' ';
}

// The media's span on the timeline as it plays ((0, 0) stands for the whole scene).
inline void writeMedia(std::ostream& o, const ve::Media& m, const ve::Scene& s) {
    int64_t start = 0, end = 0;
    ve::mediaTimelineSpan(m, s.start, s.end, start, end);
    o << "  media " << m.path << " cut=" << m.cutStart << '-' << m.cutEnd << " span=" << start << '-' << end
      << " show=" << m.showRect << " mode=" << int(m.displayMode) << " bg=" << m.backgroundColour
      << " repeat=" << m.repeat << " speed=" << m.speed << " crop=" << m.crop << " angle=" << m.angle
      << " flip=" << int(m.flip) << " opacity=" << m.opacity << '\n';
    o << "   audio";
    writeAudio(o, m.audio);
    o << '\n';
    const ve::PictureEffects& e = m.effects;
    o << "   effects contrast=" << e.contrast << " saturation=" << e.saturation << " bright=" << e.bright
      << " wb=" << e.whiteBalance << " sharp=" << e.sharp << " vignette=" << e.vignette
      << " beauty=" << e.beautyBlur << '/' << e.beautyBright << '/' << e.beautyTone << '/' << e.bigEye << '/'
      << e.thinFace << " blend=" << int(e.blendMode) << " mask=" << e.maskPath
      << " animation=" << e.animation.configPath << ':' << e.animation.exitAnimation << ':'
      << e.animation.start << ':' << e.animation.duration << " key=" << e.chromaKey.enabled << ':'
      << int(e.chromaKey.red) << ',' << int(e.chromaKey.green) << ',' << int(e.chromaKey.blue) << ':'
      << e.chromaKey.alphaLower << ':' << e.chromaKey.alphaUpper << ':' << e.chromaKey.edgeSize << '\n';
    for (const ve::MediaArea& a : e.mosaics)
        o << "   mosaic " << a.rect << '\n';
    for (const ve::MediaArea& a : e.delogos)
        o << "   delogo " << a.rect << '\n';
    for (const VIDEO_KEY_FRAME_PARAM& k : m.keyFrames)
        o << "   key " << k.TDateTime << ' ' << k.rtShow << ' ' << k.angle << ' ' << k.alpha << '\n';
    for (const ve::ZoomRange& z : m.zooms)
        o << "   zoom " << z.start << '+' << z.duration << ' ' << z.rect << '\n';
}

inline void writeScene(std::ostream& o, const ve::Scene& s, const char* kind) {
    o << kind << ' ' << s.start << '-' << s.end << " level=" << s.level << " on=" << s.enabled;
    if (s.transition.kind != ve::TransitionKind::None)
        o << " trans=" << int(s.transition.kind) << ':' << s.transition.path << ':' << s.transition.duration
          << ':' << s.transition.mode;
    o << '\n';
    for (const auto& m : s.media)
        writeMedia(o, *m, s);
}

// The whole state of vv as text ("none" for a missing virtual video).
inline std::string Of(HVIRTUALVIDEO vv) {
    if (!vv)
        return "none";
    ve::Locked lk(vv, ve::Kind::VirtualVideo);
    if (!lk)
        return "none";
    const ve::VirtualVideo& v = lk.as<ve::VirtualVideo>();
    std::ostringstream o;
    o << std::setprecision(9);
    for (const ve::Scene* s : ve::orderedMainScenes(v))
        writeScene(o, *s, "scene");
    for (const ve::Scene* s : ve::orderedPipScenes(v))
        writeScene(o, *s, "pip");
    std::vector<std::string> lines;
    for (const auto& e : v.effects) {
        std::ostringstream l;
        l << (e->effectKind == ve::EffectKind::Filter ? "filter " : "overlay ") << e->path << ' ' << e->start
          << '-' << e->end << " on=" << e->enabled;
        lines.push_back(l.str());
    }
    for (const auto& a : v.audioMedia) {
        std::ostringstream l;
        l << std::setprecision(9) << "sound " << a->path << " cut=" << a->cutStart << '-' << a->cutEnd
          << " span=" << a->timelineStart << '-' << a->timelineEnd << " speed=" << a->speed;
        writeAudio(l, a->audio);
        lines.push_back(l.str());
    }
    for (const auto& c : v.captions) {
        if (!c->added)
            continue;
        std::ostringstream l;
        l << std::setprecision(9) << "caption " << c->start << '-' << c->end << ' ' << c->rect
          << " fade=" << c->fadeIn << '/' << c->fadeOut << " anim=" << c->animation << ':' << c->animationTime
          << " on=" << c->enabled;
        lines.push_back(l.str());
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines)
        o << l << '\n';
    return o.str();
}

// The state of a virtual video built afresh from the timeline's rows as the preview takes them
// (what opening the project now would show).
inline std::string Fresh(const eb::EngineBridge& bridge) {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    eb::BuildComposition(vv, eb::TakeComposition(g_ListItem, bridge.PreviewTakeOptions()), nullptr);
    const std::string state = Of(vv);
    rdVEVirtualVideoDestory(vv);
    return state;
}

} // namespace enginestate
