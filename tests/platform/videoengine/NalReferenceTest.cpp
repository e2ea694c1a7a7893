// The reference flag of H.264 and HEVC packets, read from the first slice's header, in both
// framings (length fields of 4 and 2 bytes, start codes): what decides which pictures a preview
// behind its clock may decode without the loop filter. Units before the slice (delimiters, parameter
// sets, SEI) are passed over; a packet whose framing does not hold is Unknown, never a reference.
#include "videoengine/decode/NalReference.h"

#include <gtest/gtest.h>

#include <vector>

namespace NalReferenceTest_cpp {

namespace {

using ve::NalReference;

// One packet of the given NAL units (each its header byte(s) and a payload byte), framed.
std::vector<uint8_t> packet(const std::vector<std::vector<uint8_t>>& units, int lengthSize) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& unit : units) {
        if (lengthSize == 0) {
            out.insert(out.end(), {0, 0, 0, 1});
        } else {
            for (int i = lengthSize - 1; i >= 0; --i)
                out.push_back(uint8_t(unit.size() >> (8 * i)));
        }
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

struct Case {
    const char* name;
    AVCodecID codec;
    std::vector<std::vector<uint8_t>> units;
    NalReference want;
};

TEST(NalReference, TheFirstSliceDecidesInEveryFraming) {
    const uint8_t hevcAud = 35 << 1, hevcSei = 39 << 1;
    const Case cases[] = {
        {"h264 IDR", AV_CODEC_ID_H264, {{0x65, 0x88}}, NalReference::Reference},
        {"h264 P, nal_ref_idc 2", AV_CODEC_ID_H264, {{0x09, 0x10}, {0x41, 0x9a}}, NalReference::Reference},
        {"h264 B, nal_ref_idc 0",
         AV_CODEC_ID_H264,
         {{0x09, 0x10}, {0x06, 0x05}, {0x01, 0x9e}},
         NalReference::NonReference},
        {"h264 parameter sets only", AV_CODEC_ID_H264, {{0x67, 0x64}, {0x68, 0xee}}, NalReference::Unknown},
        {"hevc IDR_W_RADL", AV_CODEC_ID_HEVC, {{19 << 1, 1, 0xaf}}, NalReference::Reference},
        {"hevc TRAIL_R", AV_CODEC_ID_HEVC, {{hevcAud, 1}, {1 << 1, 1, 0xd0}}, NalReference::Reference},
        {"hevc TRAIL_N after SEI",
         AV_CODEC_ID_HEVC,
         {{hevcSei, 1}, {0, 1, 0xd0}},
         NalReference::NonReference},
        {"hevc RASL_N", AV_CODEC_ID_HEVC, {{8 << 1, 1, 0xd0}}, NalReference::NonReference},
        {"hevc RASL_R", AV_CODEC_ID_HEVC, {{9 << 1, 1, 0xd0}}, NalReference::Reference},
        {"hevc CRA", AV_CODEC_ID_HEVC, {{21 << 1, 1, 0xd0}}, NalReference::Reference},
    };
    for (const Case& c : cases) {
        for (const int lengthSize : {4, 2, 0}) {
            SCOPED_TRACE(std::string(c.name) + ", length field " + std::to_string(lengthSize));
            const std::vector<uint8_t> p = packet(c.units, lengthSize);
            EXPECT_EQ(ve::packetReference(c.codec, lengthSize, p.data(), p.size()), c.want);
        }
    }
}

TEST(NalReference, BrokenFramingAndOtherCodecsAreUnknown) {
    // A length field longer than the packet.
    const uint8_t truncated[] = {0, 0, 0, 9, 0x01, 0x9e};
    EXPECT_EQ(ve::packetReference(AV_CODEC_ID_H264, 4, truncated, sizeof truncated), NalReference::Unknown);
    // A zero-length unit.
    const uint8_t empty[] = {0, 0, 0, 0, 0x01, 0x9e};
    EXPECT_EQ(ve::packetReference(AV_CODEC_ID_H264, 4, empty, sizeof empty), NalReference::Unknown);
    const std::vector<uint8_t> p = packet({{0x01, 0x9e}}, 4);
    EXPECT_EQ(ve::packetReference(AV_CODEC_ID_MPEG4, 4, p.data(), p.size()), NalReference::Unknown);
    EXPECT_EQ(ve::packetReference(AV_CODEC_ID_H264, 4, nullptr, 0), NalReference::Unknown);
}

TEST(NalReference, TheFramingComesFromTheExtraData) {
    const uint8_t avcC[] = {1, 0x64, 0, 0x1f, 0xfd, 0xe1}; // lengthSizeMinusOne 1: 2-byte fields
    EXPECT_EQ(ve::nalLengthSize(AV_CODEC_ID_H264, avcC, sizeof avcC), 2);
    std::vector<uint8_t> hvcC(23, 0);
    hvcC[0] = 1;
    hvcC[21] = 0x0f; // lengthSizeMinusOne 3
    EXPECT_EQ(ve::nalLengthSize(AV_CODEC_ID_HEVC, hvcC.data(), int(hvcC.size())), 4);
    const uint8_t annexB[] = {0, 0, 0, 1, 0x67};
    EXPECT_EQ(ve::nalLengthSize(AV_CODEC_ID_H264, annexB, sizeof annexB), 0);
    EXPECT_EQ(ve::nalLengthSize(AV_CODEC_ID_HEVC, nullptr, 0), 0);
    EXPECT_EQ(ve::nalLengthSize(AV_CODEC_ID_VP9, nullptr, 0), -1);
}

} // namespace

} // namespace NalReferenceTest_cpp
