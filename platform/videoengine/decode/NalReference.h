// Whether an H.264 or HEVC packet holds a picture that later pictures refer to, read from the
// header of its first slice. A preview behind its clock skips the loop filter on pictures nothing
// refers to (FFmpeg's skip_loop_filter at AVDISCARD_NONREF): those come out rougher than the file's,
// but every reference, and so every picture decoded from one, stays exact. The reader marks just
// the pictures this names as rough.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace ve {

enum class NalReference { Reference, NonReference, Unknown };

// How the stream's NAL units are framed, from the codec's extra data: the size in bytes of each
// unit's length field (1, 2 or 4: MP4 and Matroska's avcC and hvcC), 0 for start codes (Annex B:
// raw and MPEG transport streams), -1 for a codec other than H.264 and HEVC.
int nalLengthSize(AVCodecID codec, const uint8_t* extradata, int extradataSize);

// The first slice's reference flag: H.264's nal_ref_idc, HEVC's sub-layer non-reference types
// (TRAIL_N, TSA_N, STSA_N, RADL_N, RASL_N and the reserved even types below 16). Unknown when no
// slice is found or the framing does not hold.
NalReference packetReference(AVCodecID codec, int lengthSize, const uint8_t* data, size_t size);

} // namespace ve
