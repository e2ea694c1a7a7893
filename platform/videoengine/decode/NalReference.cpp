#include "videoengine/decode/NalReference.h"

namespace ve {
namespace {

// The reference flag of one NAL unit's header; Unknown for a unit that is no slice.
NalReference unitReference(AVCodecID codec, const uint8_t* unit, size_t size) {
    if (size < 1)
        return NalReference::Unknown;
    if (codec == AV_CODEC_ID_H264) {
        const int type = unit[0] & 0x1f;
        if (type < 1 || type > 5)
            return NalReference::Unknown;
        return (unit[0] >> 5) & 3 ? NalReference::Reference : NalReference::NonReference;
    }
    if (size < 2)
        return NalReference::Unknown;
    const int type = (unit[0] >> 1) & 0x3f;
    if (type >= 32)
        return NalReference::Unknown; // parameter sets, SEI, delimiters
    return type <= 14 && type % 2 == 0 ? NalReference::NonReference : NalReference::Reference;
}

} // namespace

int nalLengthSize(AVCodecID codec, const uint8_t* extradata, int extradataSize) {
    if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC)
        return -1;
    // avcC and hvcC begin with their version 1; Annex B extra data begins with a start code.
    if (!extradata || extradataSize < 1 || extradata[0] != 1)
        return 0;
    if (codec == AV_CODEC_ID_H264)
        return extradataSize >= 5 ? (extradata[4] & 3) + 1 : 4;
    return extradataSize >= 22 ? (extradata[21] & 3) + 1 : 4;
}

NalReference packetReference(AVCodecID codec, int lengthSize, const uint8_t* data, size_t size) {
    if ((codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) || !data || lengthSize < 0 || lengthSize > 4)
        return NalReference::Unknown;
    if (lengthSize > 0) {
        size_t at = 0;
        while (at + lengthSize <= size) {
            size_t length = 0;
            for (int i = 0; i < lengthSize; ++i)
                length = (length << 8) | data[at + i];
            at += lengthSize;
            if (length == 0 || length > size - at)
                return NalReference::Unknown;
            const NalReference r = unitReference(codec, data + at, length);
            if (r != NalReference::Unknown)
                return r;
            at += length;
        }
        return NalReference::Unknown;
    }
    // Start codes: 00 00 01 before each unit (a fourth zero byte in front is the same code).
    for (size_t at = 0; at + 3 < size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1)
            continue;
        const NalReference r = unitReference(codec, data + at + 3, size - at - 3);
        if (r != NalReference::Unknown)
            return r;
        at += 2;
    }
    return NalReference::Unknown;
}

} // namespace ve
