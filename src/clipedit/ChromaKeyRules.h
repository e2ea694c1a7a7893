#pragma once
// The chroma-key tab's rules without widgets: the engine call's arguments for a key, a newly
// picked colour, and the key's removal.
#include "core/UIStructAndFunction.h"

namespace ce {

// The arguments of rdVESetMediaChromaKey after the media.
struct ChromaKeyArgs {
    int on = 0, red = 0, green = 0, blue = 0, lower = 0, upper = 0, edge = 0;
    bool operator==(const ChromaKeyArgs&) const = default;
};

// A key in force: exactly one of upper and edge is sent, by the mode (edge mode: edge, else the
// upper threshold). Off: all zero.
ChromaKeyArgs ChromaKeyArgsOf(bool on, TColor colour, int lower, int upper, int edge, bool edgeMode);
inline ChromaKeyArgs ChromaKeyArgsOf(const TChromaKeyInfo& k) {
    return ChromaKeyArgsOf(k.bEnabled != 0, k.clrChromaKey, k.nAlphaLower, k.nAlphaUpper, k.nEdgeSize,
                           k.bEdgeSizeMode != 0);
}

// SetChromaKey: a new colour turns keying on with the default thresholds (50, 25, 50); the mode
// is the row the tab shows (edge mode after the panel's fill).
TChromaKeyInfo PickedChromaKey(TColor colour, bool edgeMode);

// Removal: the record cleared, lime as its colour, keying off.
TChromaKeyInfo RemovedChromaKey();

bool SameChromaKey(const TChromaKeyInfo& a, const TChromaKeyInfo& b);

} // namespace ce
