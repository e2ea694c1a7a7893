#include "videoengine/common/BgraConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace ve {

namespace {

bool isRgb(const AVFrame* frame) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    return !desc || (desc->flags & AV_PIX_FMT_FLAG_RGB) || desc->nb_components < 3;
}

} // namespace

int swsMatrix(YuvMatrix matrix) {
    return matrix == YuvMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

int sourceMatrix(const AVFrame* frame) {
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return swsMatrix(yuvMatrixForHeight(frame->height));
    }
}

bool sourceFullRange(const AVFrame* frame) {
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

bool setSourceColour(SwsContext* sws, const AVFrame* frame) {
    if (!sws || isRgb(frame))
        return true;
    const int* table = sws_getCoefficients(sourceMatrix(frame));
    // The RGB side is full range; its table is not used.
    return sws_setColorspaceDetails(sws, table, sourceFullRange(frame) ? 1 : 0, table, 1, 0, 1 << 16,
                                    1 << 16) >= 0;
}

BgraConverter::~BgraConverter() {
    sws_freeContext(m_sws);
}

bool BgraConverter::convert(const AVFrame* frame, int rotation, int width, int height, uint8_t* out) {
    if (!frame || width <= 0 || height <= 0 || frame->width <= 0 || frame->height <= 0)
        return false;
    const bool quarter = rotation == 90 || rotation == 270;
    // Scale into the size the picture has before turning.
    const int scaledW = quarter ? height : width;
    const int scaledH = quarter ? width : height;
    const int made[5] = {frame->width, frame->height, frame->format, scaledW, scaledH};
    if (!m_sws || !std::equal(made, made + 5, m_made) || m_exact != m_madeExact) {
        sws_freeContext(m_sws);
        const int flags = m_exact ? SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_BILINEAR;
        m_sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                               scaledW, scaledH, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
        m_madeExact = m_exact;
        std::fill(m_made, m_made + 5, -1);
        if (!m_sws)
            return false;
        std::copy(made, made + 5, m_made);
        m_colourspace = -1; // a new context knows no colour yet
    }
    // The frame's own matrix and range (a BT.709 or full-range source): the scaler assumes BT.601
    // limited range unless told.
    const int colourspace = sourceMatrix(frame);
    const bool fullRange = sourceFullRange(frame);
    // A scaler that refuses the details still gives a picture, in its default reading; it is
    // asked again on the next frame.
    if ((colourspace != m_colourspace || fullRange != m_fullRange) && setSourceColour(m_sws, frame)) {
        m_colourspace = colourspace;
        m_fullRange = fullRange;
    }
    // The fast colour converters write whole groups of pixels, so a row whose width is not a
    // multiple of 16 pixels can be overrun at its end. Such pictures, and turned ones, are made
    // in a padded buffer of our own and copied out; the caller's buffer gets exactly its size.
    const bool direct = rotation == 0 && scaledW % 16 == 0;
    const int rowBytes = scaledW * 4;
    const int stride = direct ? rowBytes : (rowBytes + 63) / 64 * 64;
    uint8_t* target = out;
    if (!direct) {
        m_scratch.resize(static_cast<size_t>(stride) * scaledH + 64);
        target = m_scratch.data();
    }
    uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        return false;
    if (direct)
        return true;
    if (stride != rowBytes) // close the rows up: each moves towards the start, never over one unread
        for (int y = 1; y < scaledH; ++y)
            std::memmove(target + static_cast<size_t>(y) * rowBytes, target + static_cast<size_t>(y) * stride,
                         rowBytes);
    if (rotation != 0)
        rotateBgra(target, scaledW, scaledH, rotation, out);
    else
        std::memcpy(out, target, static_cast<size_t>(rowBytes) * scaledH);
    return true;
}

void rotateBgra(const uint8_t* src, int width, int height, int rotation, uint8_t* out) {
    // Pixels are moved as 4-byte groups with memcpy: the caller's buffer need not be aligned.
    if (rotation == 180) {
        const size_t n = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < n; ++i)
            std::memcpy(out + (n - 1 - i) * 4, src + i * 4, 4);
        return;
    }
    // Output is height × width (w' = height, h' = width).
    const int outW = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int ox, oy;
            if (rotation == 90) { // clockwise: top-left goes to top-right
                ox = height - 1 - y;
                oy = x;
            } else { // 270
                ox = y;
                oy = width - 1 - x;
            }
            std::memcpy(out + (static_cast<size_t>(oy) * outW + ox) * 4,
                        src + (static_cast<size_t>(y) * width + x) * 4, 4);
        }
    }
}

} // namespace ve
