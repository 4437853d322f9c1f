// Playing an audio file as the cassette input: the tape runs one microsecond per cycle, and
// $C060 reads the sign of the current sample.
#include <cstring>

#include "machine/devices.h"
#include "machine/processor_thread.h"
#include "platform/trace.h"
#include "sound/tape.h"

std::atomic<bool> TapeLec{false};
std::unique_ptr<platform::MediaFile> bmfIN;
platform::MediaTrack* bmtIN = nullptr;
platform::MediaFormat MF;
std::unique_ptr<uint8_t[]> TapeBufIN;
int64_t TapeCycles = 0;
float TapePos = 0.0f;
float TapeMax = 0.0f;
float Fe = 44100.0f;

namespace {

constexpr float TapeBufferLimit = 4096; // positions from here on read low

// Drops the track pointer along with the file that supplied it, so no stale track remains.
void CloseTapeFile() {
    bmtIN = nullptr;
    bmfIN.reset();
}

// The first audio stream of the open file that decodes to raw audio, with MF negotiated.
platform::MediaTrack* FindAudioTrack(platform::MediaFormat* own) {
    for (int i = 0; i < bmfIN->CountTracks(); i++) {
        bmtIN = bmfIN->TrackAt(i);
        if (!bmtIN) return nullptr;
        if (bmtIN->EncodedFormat(own) == 0 &&
            (own->type == platform::MediaRawAudio || own->type == platform::MediaEncodedAudio) &&
            bmtIN->DecodedFormat(&MF) == 0)
            return bmtIN;
    }
    return nullptr;
}

// The sample at index by the decoded format, scaled to about -1..1; 0 for an unknown format.
float SampleValue(size_t index) {
    const uint8_t* buffer = TapeBufIN.get();
    switch (MF.audio.format) {
    case platform::AudioFloat: {
        float sample;
        // Copied bytewise because the byte buffer gives no right to read it through a float
        // pointer.
        std::memcpy(&sample, buffer + 4 * index, sizeof sample);
        return sample;
    }
    case platform::AudioInt: {
        int32_t sample;
        std::memcpy(&sample, buffer + 4 * index, sizeof sample);
        return static_cast<float>(sample / 2147483648.0);
    }
    case platform::AudioShort: {
        int16_t sample;
        std::memcpy(&sample, buffer + 2 * index, sizeof sample);
        return sample / 32767.0f;
    }
    // Unsigned samples are centred on 128: 255 gives 1, 128 gives 0.
    case platform::AudioUChar: return (buffer[index] - 128) / 127.0f;
    case platform::AudioChar: return static_cast<int8_t>(buffer[index]) / 127.0f;
    default: return 0.0f;
    }
}

} // namespace

void InitTape() {
    TapePos = TapeMax = 0;
    TapeBufIN.reset();
    CloseTapeFile();
    TapeLec.store(false);
}

// MF first holds the wanted format, float mono at 44100 Hz; FindAudioTrack then lets the decoder
// adjust it, and ReadTape follows the result. When no track fits, the file is closed again and the
// tape stays idle.
int32_t OpenTape(const std::string& path) {
    ClearTape();
    MF = platform::MediaFormat{};
    MF.type = platform::MediaRawAudio;
    MF.audio.format = platform::AudioFloat;
    MF.audio.frame_rate = 44100.0f;
    MF.audio.channel_count = 1;
    MF.audio.byte_order = platform::LittleEndian;
    MF.audio.buffer_size = 4096;

    bmfIN = std::make_unique<platform::MediaFile>(path);
    platform::MediaFormat own;
    platform::MediaTrack* track = FindAudioTrack(&own);
    pr("mf", &own);
    pr("MF", &MF);
    if (!track) {
        platform::Trace("Non trouvé\n");
        CloseTapeFile();
        return 1;
    }
    // The rate comes from the file's own format, not from the one requested in MF.
    Fe = own.audio.frame_rate;
    platform::Trace("Fe=%f\n", Fe);
    platform::Trace("Durée=%f secondes\n", static_cast<double>(track->Duration()) / 1000000);
    // Starts the tape's clock now, so cycles run before loading do not count as tape time.
    TapeCycles = CurrentCycles();
    TapePos = TapeMax = 0;
    // The buffer size counts frames: 4096 mono float frames need 4 * 4096 = 16384 bytes.
    TapeBufIN = std::make_unique<uint8_t[]>(platform::SampleSize(MF.audio.format) *
                                            MF.audio.buffer_size * MF.audio.channel_count);
    // Raised last, because ReadTape uses the track, the buffer and the position as soon as it sees
    // the flag.
    TapeLec.store(true);
    TapeLook();
    return 0;
}

// After each slice the tape advances to the present, and its end is found.
const MachineDevice CassetteDevice = {"cassette", [](int64_t) { ReadTape(); }, nullptr};

// Advances the position by the cycles since the last call, then returns the level there. At 44100
// Hz, 1000 cycles move it 44.1 frames. Both the $C060 read and the end of a slice come through
// here, so TapeCycles must be updated on each call or time would count twice.
int32_t ReadTape() {
    if (!TapeLec.load(std::memory_order_relaxed)) return 0x00;
    int64_t now = CurrentCycles();
    int64_t elapsed = now - TapeCycles;
    TapeCycles = now;
    TapePos = static_cast<float>(elapsed * (Fe / 1000000.0) + TapePos);
    // Position and limit both start at 0, so the first call reads at once. A first buffer of 4096
    // frames puts the position at -4096, and the input stays low until it climbs to 0.
    while (TapePos >= TapeMax) {
        int64_t frames = 0;
        // A failed read is treated like the end of the tape.
        if (bmtIN->ReadFrames(TapeBufIN.get(), &frames) != 0) frames = 0;
        TapeMax = static_cast<float>(frames);
        if (frames == 0) {
            TapeLec.store(false);
            TapeLook();
            CloseTapeFile();
            platform::Trace("FINI\n");
            return 0x00;
        }
        TapePos -= static_cast<float>(frames);
    }
    // Tested before the conversion below, since a negative position has no valid unsigned index.
    if (TapePos < 0 || TapePos >= TapeBufferLimit) return 0x00;
    // Channels are interleaved and the first one is used: with two channels, frame 10 begins at
    // sample 20.
    auto index = static_cast<size_t>(TapePos) * MF.audio.channel_count;
    return SampleValue(index) > 0 ? 0x80 : 0x00;
}

void ClearTape() {
    // Lowered first, so later ReadTape calls return low without touching the file or the buffer.
    TapeLec.store(false);
    if (bmfIN) {
        platform::Trace("Clear\n");
        CloseTapeFile();
    }
    TapeBufIN.reset();
    TapeLook();
}
