// Playing an audio file as the cassette input: the tape runs one microsecond per cycle, and
// $C060 reads the sign of the current sample.
#include <cstring>

#include "core/machine/devices.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"
#include "core/sound/tape.h"

namespace {

constexpr float TapeBufferLimit = 4096; // positions from here on read low

// The track pointer comes from the file object, so it is cleared before the file is destroyed.
void CloseTapeFile(Machine& m) {
    m.tape.bmtIN = nullptr;
    m.tape.bmfIN.reset();
}

// The first audio stream of the open file that decodes to raw audio, with MF negotiated.
platform::MediaTrack* FindAudioTrack(Machine& m, platform::MediaFormat* own) {
    // Each candidate is put into bmtIN itself. When no track fits, bmtIN may still point at the
    // last one tried, and OpenTape clears it through CloseTapeFile.
    for (int i = 0; i < m.tape.bmfIN->CountTracks(); i++) {
        m.tape.bmtIN = m.tape.bmfIN->TrackAt(i);
        if (!m.tape.bmtIN) return nullptr;
        if (m.tape.bmtIN->EncodedFormat(own) == 0 &&
            (own->type == platform::MediaRawAudio || own->type == platform::MediaEncodedAudio) &&
            m.tape.bmtIN->DecodedFormat(&m.tape.MF) == 0)
            return m.tape.bmtIN;
    }
    return nullptr;
}

// The sample at index by the decoded format, scaled to about -1..1; 0 for an unknown format.
float SampleValue(Machine& m, size_t index) {
    // ReadTape uses only the sign of the result, so what matters most is where zero lies: unsigned
    // bytes are centred on 128, which gives 0, while 255 gives 1. The wider samples are copied out
    // with memcpy because the buffer is a plain byte array.
    const uint8_t* buffer = m.tape.TapeBufIN.get();
    switch (m.tape.MF.audio.format) {
    case platform::AudioFloat: {
        float sample;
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
    case platform::AudioUChar: return (buffer[index] - 128) / 127.0f;
    case platform::AudioChar: return static_cast<int8_t>(buffer[index]) / 127.0f;
    default: return 0.0f;
    }
}

} // namespace

// Unlike ClearTape, this resets the state without notifying the tape panel.
void InitTape(Machine& m) {
    m.tape.TapePos = m.tape.TapeMax = 0;
    m.tape.TapeBufIN.reset();
    CloseTapeFile(m);
    m.tape.TapeLec.store(false);
}

int32_t OpenTape(Machine& m, const std::string& path) {
    // The previous tape goes first. This also leaves TapeLec false, so a failure below needs only
    // to close the new file.
    ClearTape(m);
    m.tape.MF = platform::MediaFormat{};
    // This is the format asked for. DecodedFormat receives MF and may change it, so later code
    // takes the sample format and channel count from MF and not from these values.
    m.tape.MF.type = platform::MediaRawAudio;
    m.tape.MF.audio.format = platform::AudioFloat;
    m.tape.MF.audio.frame_rate = 44100.0f;
    m.tape.MF.audio.channel_count = 1;
    m.tape.MF.audio.byte_order = platform::LittleEndian;
    m.tape.MF.audio.buffer_size = 4096;

    m.tape.bmfIN = std::make_unique<platform::MediaFile>(path);
    platform::MediaFormat own;
    platform::MediaTrack* track = FindAudioTrack(m, &own);
    pr("mf", &own);
    pr("MF", &m.tape.MF);
    if (!track) {
        platform::Trace("Non trouvé\n");
        CloseTapeFile(m);
        return 1;
    }
    m.tape.Fe = own.audio.frame_rate;
    platform::Trace("Fe=%f\n", m.tape.Fe);
    platform::Trace("Durée=%f secondes\n", static_cast<double>(track->Duration()) / 1000000);
    // Counting starts now, so cycles run before the tape was opened do not move it. With position
    // and length both 0, the first ReadTape fetches a buffer at once.
    m.tape.TapeCycles = CurrentCycles(m);
    m.tape.TapePos = m.tape.TapeMax = 0;
    m.tape.TapeBufIN =
        std::make_unique<uint8_t[]>(platform::SampleSize(m.tape.MF.audio.format) *
                                    m.tape.MF.audio.buffer_size * m.tape.MF.audio.channel_count);
    // Set last, since ReadTape uses the track and the buffer as soon as it finds this flag set.
    m.tape.TapeLec.store(true);
    TapeLook(m);
    return 0;
}

// After each slice the tape advances to the present, and its end is found.
const MachineDevice CassetteDevice = {"cassette", [](Machine& m, int64_t) { ReadTape(m); },
                                      nullptr};

int32_t ReadTape(Machine& m) {
    if (!m.tape.TapeLec.load(std::memory_order_relaxed)) return 0x00;
    int64_t now = CurrentCycles(m);
    int64_t elapsed = now - m.tape.TapeCycles;
    m.tape.TapeCycles = now;
    // At one microsecond per cycle a 44100 Hz tape moves about 0.044 frames per cycle, so the
    // position is kept as a fraction between calls.
    m.tape.TapePos =
        static_cast<float>(elapsed * (m.tape.Fe / NativeCyclesPerSecond) + m.tape.TapePos);
    // On the first call 0 >= 0 holds: if 4096 frames are read, TapePos becomes -4096 and the input
    // stays low for that many frames before the tape's first one is reached. Later, with buffers
    // of 1024 frames, position 1030 becomes 6 in the next buffer. A read error is handled as the
    // end of the tape.
    while (m.tape.TapePos >= m.tape.TapeMax) {
        int64_t frames = 0;
        if (m.tape.bmtIN->ReadFrames(m.tape.TapeBufIN.get(), &frames) != 0) frames = 0;
        m.tape.TapeMax = static_cast<float>(frames);
        if (frames == 0) {
            m.tape.TapeLec.store(false);
            TapeLook(m);
            CloseTapeFile(m);
            platform::Trace("FINI\n");
            return 0x00;
        }
        m.tape.TapePos -= static_cast<float>(frames);
    }
    // A negative position must be caught before the conversion to size_t below.
    if (m.tape.TapePos < 0 || m.tape.TapePos >= TapeBufferLimit) return 0x00;
    // Samples of a frame lie side by side, so this picks the first channel of the frame.
    auto index = static_cast<size_t>(m.tape.TapePos) * m.tape.MF.audio.channel_count;
    return SampleValue(m, index) > 0 ? 0x80 : 0x00;
}

void ClearTape(Machine& m) {
    // Cleared before the file and buffer are released, because ReadTape touches them only while it
    // is set.
    m.tape.TapeLec.store(false);
    if (m.tape.bmfIN) {
        platform::Trace("Clear\n");
        CloseTapeFile(m);
    }
    m.tape.TapeBufIN.reset();
    TapeLook(m);
}
