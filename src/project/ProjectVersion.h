#pragma once
// The project version number made from "ProjectVer" and the three upgrades it selects.
#include <QString>
#include <cstdint>

namespace pj {

inline constexpr int32_t kDefaultProjectVersion = 21600;

// present false: the key is missing. An empty text, or one that is not an integer
// once the dots are gone, keeps 21600.
int32_t ProjectVersionNumber(const QString& text, bool present);

// Effect items on filter tracks move to effect tracks.
bool NeedsEffectUpgrade(int32_t version);
// Sticker items on picture-in-picture tracks move to animation tracks.
bool NeedsStickerUpgrade(int32_t version);
// The picture rectangle of a rotated clip is converted from the rotated bounds.
bool NeedsRotationUpgrade(int32_t version);

} // namespace pj
