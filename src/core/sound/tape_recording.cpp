// Recording the sound stream into a 16-bit mono 44100 Hz WAV file, one callback at a time.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"
#include "core/sound/speaker.h"
#include "core/sound/tape.h"

namespace {

void AlertTapeNotWritten(const std::string& path, const std::string& reason) {
    std::string why = reason.empty() ? "" : " (" + reason + ")";
    platform::ShowAlert("Save Tape", "I can't write the tape file " + path + why + " !", "OK");
}

// Walks the platform's list of file formats, with cookie keeping the place between calls, and
// stops at wav so that format still holds that entry on return.
platform::FileFormatInfo FindWavFormat() {
    platform::FileFormatInfo format;
    int32_t cookie = 0;
    while (platform::GetNextFileFormat(&cookie, &format) == 0) {
        platform::Trace("%s (%s, id %d)\n", format.pretty_name.c_str(), format.short_name.c_str(),
                        format.id);
        if (format.short_name == "wav") {
            platform::Trace("Trouvé WAV <%s>\n", format.short_name.c_str());
            break;
        }
    }
    return format;
}

// The same walk over the encoders offered for this file format and the wanted sample format,
// ending at raw-audio.
platform::EncoderInfo FindRawEncoder(const platform::FileFormatInfo& file_format,
                                     const platform::MediaFormat& wanted) {
    platform::EncoderInfo encoder;
    int32_t cookie = 0;
    while (platform::GetNextEncoder(&cookie, file_format, wanted, &encoder) == 0) {
        platform::Trace("found encoder <%s> %s (%d)\n", encoder.pretty_name.c_str(),
                        encoder.short_name.c_str(), encoder.id);
        if (encoder.short_name == "raw-audio") {
            platform::Trace("Trouvé RAW <%s>\n", encoder.pretty_name.c_str());
            break;
        }
    }
    return encoder;
}

} // namespace

int32_t SaveTape(Machine& m, const std::string& path) {
    // A running recording is closed first, because the code below replaces bmfOUT and bmtOUT,
    // which WriteTape uses while TapeEcr is set.
    if (m.tape.TapeEcr.load()) StopSaveTape(m);
    platform::MediaFormat format;
    format.type = platform::MediaRawAudio;
    format.audio.frame_rate = 44100.0f;
    int channels = m.cards.sound ? 2 : 1;
    format.audio.channel_count = static_cast<uint32_t>(channels);
    format.audio.format = platform::AudioShort;
    format.audio.byte_order = platform::LittleEndian;
    format.audio.buffer_size = 4096;

    platform::FileFormatInfo wav = FindWavFormat();
    m.tape.bmfOUT = std::make_unique<platform::MediaFile>(path, wav);
    int status = m.tape.bmfOUT->InitCheck();
    platform::Trace("T=%X ( %s)\n", status, platform::MediaErrorText(status).c_str());

    platform::EncoderInfo encoder = FindRawEncoder(wav, format);
    format = encoder.output;
    // bmtOUT doubles as the success mark: a failed open, track or header leaves it null, and the
    // one check below handles all three.
    m.tape.bmtOUT = nullptr;
    if (status == 0) {
        m.tape.bmtOUT = m.tape.bmfOUT->CreateTrack(&format, encoder);
        if (!m.tape.bmtOUT) {
            platform::Trace("cassette recording: the track could not be made\n");
        } else if (m.tape.bmfOUT->CommitHeader() != 0) {
            platform::Trace("cassette recording: the header could not be written\n");
            m.tape.bmtOUT = nullptr;
        }
    }
    pr("mfeOUT =", &format);
    if (!m.tape.bmtOUT) {
        // Nothing could be recorded into this file: say so instead of pretending to record.
        std::string reason = m.tape.bmfOUT->WriteError();
        m.tape.bmfOUT.reset();
        AlertTapeNotWritten(path, reason);
        TapeLook(m);
        return 1;
    }
    m.tape.recordingPath = path;
    m.tape.tapeChannels = channels;
    m.tape.tapeWriteFailed.store(false);
    // Set last: WriteTape takes TapeEcr as leave to use the track, the channel count and the
    // cleared failure flag, so they must be in place before it.
    m.tape.TapeEcr.store(true);
    TapeLook(m);
    return 0;
}

void WriteTape(Machine& m, const float* mono, const float* stereo) {
    // Counted before TapeEcr is tested. StopSaveTape does the reverse, clearing TapeEcr and then
    // reading the count, so a writer either is waited for or sees the recording ended and leaves
    // the track alone.
    m.tape.tapeWriters.fetch_add(1);
    // After one failed write, later buffers are skipped, but TapeEcr stays set until StopSaveTape,
    // which reports the failure.
    if (m.tape.TapeEcr.load() && !m.tape.tapeWriteFailed.load(std::memory_order_relaxed)) {
        int channels = m.tape.tapeChannels;
        int16_t frames[2 * SpkSamples];
        for (int i = 0; i < SpkSamples * channels; i++) {
            // Stereo samples alternate left and right; without a stereo buffer, samples 0 and 1
            // both take mono[0], 2 and 3 both mono[1].
            float sample = channels == 1 ? mono[i] : stereo ? stereo[i] : mono[i / 2];
            // The clamp keeps the product in the 16-bit range: 0.5 becomes 16383, and 1.7 is held
            // to 32767.
            frames[i] = static_cast<int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767);
        }
        if (m.tape.bmtOUT->WriteFrames(frames, SpkSamples) != 0) {
            platform::Trace("cassette recording: samples could not be written\n");
            m.tape.tapeWriteFailed.store(true, std::memory_order_relaxed);
        }
    }
    m.tape.tapeWriters.fetch_sub(1);
}

int32_t StopSaveTape(Machine& m) {
    int32_t result = 0;
    if (m.tape.TapeEcr.load()) {
        m.tape.TapeEcr.store(false);
        // Must not run inside a WriteTape call, whose own count would keep this loop waiting
        // forever.
        while (m.tape.tapeWriters.load() != 0)
            platform::snooze(100);
        // A recording with a lost write is not put in the file's place.
        bool closed = m.tape.bmfOUT->CloseFile() == 0;
        // Read after the close and before the reset below, which destroys the file object.
        std::string reason = m.tape.bmfOUT->WriteError();
        m.tape.bmtOUT = nullptr;
        m.tape.bmfOUT.reset();
        if (!closed) platform::Trace("cassette recording: the file could not be closed\n");
        if (!closed || m.tape.tapeWriteFailed.load()) {
            AlertTapeNotWritten(m.tape.recordingPath, reason);
            result = 1;
        }
    }
    TapeLook(m);
    return result;
}
