// Decoded still pictures (captions, masks, grey transition images), kept by path so a picture
// shown on many frames is decoded once. rdVEImageCacheClear empties it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ve {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra; // premultiplied BGRA, stride width × 4
};

// The picture of a file (its first frame), decoded once and then shared; null when it cannot be
// read. A file changed on disk since it was cached is decoded again.
std::shared_ptr<const Picture> loadPicture(const std::string& path);
void clearPictureCache();
int pictureCacheSize();

} // namespace ve
