// Descriptions of audio data shared by the sound player and the media files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Sample formats; the low four bits give the sample size in bytes.
enum AudioSampleFormat : uint32_t {
    AudioChar = 0x1,   // signed 8-bit
    AudioShort = 0x2,  // signed 16-bit
    AudioInt = 0x4,    // signed 32-bit
    AudioUChar = 0x11, // unsigned 8-bit, 128 is silence
    AudioFloat = 0x24, // 32-bit float
};

enum AudioByteOrder : uint32_t { BigEndian = 1, LittleEndian = 2 };

struct RawAudioFormat {
    float frame_rate = 0;
    uint32_t channel_count = 0;
    uint32_t format = 0; // an AudioSampleFormat, 0 when none applies
    uint32_t byte_order = 0;
    size_t buffer_size = 0; // bytes of one buffer, all channels
};

inline size_t SampleSize(uint32_t format) {
    return format & 0x0F;
}

} // namespace platform
