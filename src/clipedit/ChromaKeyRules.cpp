/*
 * Makes the chroma-key records for a pick and a removal, compares two records and turns one into
 * engine arguments, all without state.
 */
#include "clipedit/ChromaKeyRules.h"

namespace ce {

ChromaKeyArgs ChromaKeyArgsOf(bool on, TColor colour, int lower, int upper, int edge, bool edgeMode) {
    if (!on)
        return {};
    ChromaKeyArgs a;
    a.on = 1;
    // Red is the lowest byte of a TColor: 0x0080FF gives red 255, green 128, blue 0.
    a.red = int(colour & 0xFF);
    a.green = int((colour >> 8) & 0xFF);
    a.blue = int((colour >> 16) & 0xFF);
    a.lower = lower;
    a.upper = edgeMode ? 0 : upper;
    a.edge = edgeMode ? edge : 0;
    return a;
}

TChromaKeyInfo PickedChromaKey(TColor colour, bool edgeMode) {
    TChromaKeyInfo k;
    k.bEnabled = -1;
    k.bEdgeSizeMode = edgeMode ? -1 : 0;
    k.clrChromaKey = colour;
    k.nAlphaLower = 50;
    k.nAlphaUpper = 25;
    k.nEdgeSize = 50;
    return k;
}

TChromaKeyInfo RemovedChromaKey() {
    TChromaKeyInfo k;
    k.bEnabled = 0;
    k.bEdgeSizeMode = 0;
    k.nAlphaLower = k.nAlphaUpper = k.nEdgeSize = 0;
    k.clrChromaKey = 0x00FF00;
    return k;
}

bool SameChromaKey(const TChromaKeyInfo& a, const TChromaKeyInfo& b) {
    // The flags are compared as on or off, since "on" may be stored as -1 or another non-zero
    // value.
    return (a.bEnabled != 0) == (b.bEnabled != 0) && (a.bEdgeSizeMode != 0) == (b.bEdgeSizeMode != 0) &&
           a.clrChromaKey == b.clrChromaKey && a.nAlphaLower == b.nAlphaLower &&
           a.nAlphaUpper == b.nAlphaUpper && a.nEdgeSize == b.nEdgeSize;
}

} // namespace ce
