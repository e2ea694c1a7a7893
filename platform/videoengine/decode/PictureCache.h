// Decoded still pictures (captions, masks, grey transition images, picture media), kept by path so
// a picture shown on many frames is decoded once. The cache is bounded in bytes: beyond the bound
// the least recently used pictures are let go. A picture handed out stays valid for as long as its
// holder keeps the pointer; the cache only drops its own reference. rdVEImageCacheClear empties it.
#pragma once

#include <cstddef>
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

// The bound of the cache unless set otherwise: a few thousand caption pictures, or a dozen
// full-frame photos at 4K.
constexpr size_t kPictureCacheBudget = size_t(256) << 20;

// The picture of a file (its first frame), decoded once and then shared; null when it cannot be
// read. A file changed on disk since it was cached is decoded again.
std::shared_ptr<const Picture> loadPicture(const std::string& path);
// Whether the file's picture can be read (a caption made checks its picture so). A picture decoded
// for the check is kept behind every picture shown, the first to go when room is needed: making
// thousands of captions does not push out what the frames show.
bool pictureReadable(const std::string& path);
// The same check made ahead, on any thread, for a file a caption is about to be made of: the
// picture is decoded here (and kept as above), and the caption's own check then finds the file
// checked while it is unchanged, without decoding it again on the thread that makes the caption.
bool checkPictureAhead(const std::string& path);
void clearPictureCache();
// Lets go of the cache's pictures of these files (a virtual video that goes takes its pictures
// with it); pictures still held elsewhere stay valid for their holders.
void forgetPictures(const std::vector<std::string>& paths);
// The bound in bytes (the most recent picture is kept even when it alone is larger).
void setPictureCacheBudget(size_t bytes);
size_t pictureCacheBudget();
int pictureCacheSize();     // pictures held
size_t pictureCacheBytes(); // their decoded bytes

} // namespace ve
