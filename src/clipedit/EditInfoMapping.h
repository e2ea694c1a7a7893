#pragma once
// The clip panel's values as plain data, and how they are filled from a clip's edit record
// (SetVideoEditInfo) and stored back into one (SaveVideoEditInfo). Fields whose controls belong
// to other pages (background, flips, chroma key, blend, mask, media animation, crop, regions)
// pass through a store untouched; the rotation is stored with the rest.
#include "clipedit/SliderMembers.h"
#include "core/UIStructAndFunction.h"

#include <array>

namespace ce {

struct ClipPanelValues {
    std::array<int, kMemberCount> position{}; // the track bars' positions, by member
    bool reversePlay = false;                 // btnReversePlay.Tag
    bool keepAspectPictureInVideo = true;     // chkKeepAspect_PictureInVideo.Tag
    int audioEffect = 0;                      // cmbAudioEffect item index
    int audioEQType = 0;                      // cmbAudioType item index
    bool useNsLevel = false;                  // rdUseNsLevel.Tag
    bool splitAudio = false;                  // the clip's sound was split off: volume shows 0

    int& operator[](Member m) { return position[size_t(m)]; }
    int operator[](Member m) const { return position[size_t(m)]; }
    bool operator==(const ClipPanelValues&) const = default;
};

// Every member at its default (what Reset gives).
ClipPanelValues DefaultPanelValues();

// The panel's values for a record (the load column of the mapping).
ClipPanelValues LoadPanelValues(const TVideoEditInfo& info);

// Writes the panel's values into a record (the store column); bEdit becomes true. A clip whose
// sound was split off keeps its own volume: the 0 its volume row shows is not stored.
void StorePanelValues(const ClipPanelValues& values, TVideoEditInfo* info);

// Members a page's Reset sets back to their defaults.
enum class EditPage { Video, ColorMix, Beauty, Audio };
void ResetPage(ClipPanelValues& values, EditPage page, bool musicItem);

} // namespace ce
