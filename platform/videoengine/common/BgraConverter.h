// Turns decoded frames into BGRA pictures of a requested size, honouring the display rotation.
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace ve {

class BgraConverter {
public:
    BgraConverter() = default;
    ~BgraConverter();
    BgraConverter(const BgraConverter&) = delete;
    BgraConverter& operator=(const BgraConverter&) = delete;

    // Writes width × height BGRA pixels (stride width × 4) into out; the frame is stretched to that
    // size after turning it clockwise by rotation degrees. Returns false when scaling fails.
    bool convert(const AVFrame* frame, int rotation, int width, int height, uint8_t* out);

private:
    SwsContext* m_sws = nullptr;
    std::vector<uint8_t> m_scratch;
};

// Turns a BGRA picture clockwise by 90, 180 or 270 degrees into out (the caller sizes it).
void rotateBgra(const uint8_t* src, int width, int height, int rotation, uint8_t* out);

} // namespace ve
