// Recording the sound stream into a 16-bit mono 44100 Hz WAV file, one callback at a time.
#include <cstring>
#include <string>

#include "platform/alert.h"
#include "platform/threads.h"
#include "platform/trace.h"
#include "sound/speaker.h"
#include "sound/tape.h"

std::atomic<bool> TapeEcr{false};
std::unique_ptr<platform::MediaFile> bmfOUT;
platform::MediaTrack* bmtOUT = nullptr;

namespace {

// WriteTape calls in progress; StopSaveTape waits for them before it closes the file.
std::atomic<int> tapeWriters{0};
// Set by the sound thread when a write failed; reported when the recording ends.
std::atomic<bool> tapeWriteFailed{false};
// Kept from SaveTape so that StopSaveTape can name the file in its alert.
std::string recordingPath;

void AlertTapeNotWritten(const std::string& path) {
    platform::ShowAlert("Save Tape", "I can't write the tape file " + path + " !", "Too bad");
}

// The cookie carries the enumeration from one call to the next and must start at 0. Leaving the
// loop at the match keeps that entry in the returned value.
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

// Ends a running recording first, so its file is closed before bmfOUT is replaced. A file that
// cannot be opened, a track that cannot be created and a header that cannot be written all end
// with bmtOUT null, and one test below handles the three.
int32_t SaveTape(const std::string& path) {
    if (TapeEcr.load()) StopSaveTape();
    platform::MediaFormat format;
    format.type = platform::MediaRawAudio;
    format.audio.frame_rate = 44100.0f;
    format.audio.channel_count = 1;
    format.audio.format = platform::AudioShort;
    format.audio.byte_order = platform::LittleEndian;
    format.audio.buffer_size = 4096;

    platform::FileFormatInfo wav = FindWavFormat();
    bmfOUT = std::make_unique<platform::MediaFile>(path, wav);
    int status = bmfOUT->InitCheck();
    platform::Trace("T=%X ( %s)\n", status, platform::MediaErrorText(status).c_str());

    platform::EncoderInfo encoder = FindRawEncoder(wav, format);
    // The track is created with the format the encoder delivers, which replaces the one asked for.
    format = encoder.output;
    bmtOUT = nullptr;
    if (status == 0) {
        bmtOUT = bmfOUT->CreateTrack(&format, encoder);
        if (!bmtOUT) {
            platform::Trace("Erreur CreateTrack()\n");
        } else if (bmfOUT->CommitHeader() != 0) {
            platform::Trace("Erreur CommitHeader()\n");
            bmtOUT = nullptr;
        }
    }
    pr("mfeOUT =", &format);
    if (!bmtOUT) {
        // Nothing could be recorded into this file: say so instead of pretending to record.
        bmfOUT.reset();
        AlertTapeNotWritten(path);
        TapeLook();
        return 1;
    }
    recordingPath = path;
    // Cleared before TapeEcr is raised, or a failure of the previous recording would make
    // WriteTape skip this one.
    tapeWriteFailed.store(false);
    // Raised only when the track is ready, since the sound thread may write to it from this
    // moment.
    TapeEcr.store(true);
    TapeLook();
    return 0;
}

void WriteTape(const float* samples) {
    // Counted before TapeEcr is tested. Either StopSaveTape sees this call and waits, or this call
    // sees the flag down and leaves the track alone; the opposite order would let the file close
    // during a write.
    tapeWriters.fetch_add(1);
    if (TapeEcr.load() && !tapeWriteFailed.load(std::memory_order_relaxed)) {
        int16_t frames[SpkSamples];
        // Scales to 16 bits and cuts the fraction: 1.0 gives 32767, 0.5 gives 16383.
        for (int i = 0; i < SpkSamples; i++)
            frames[i] = static_cast<int16_t>(samples[i] * 32767);
        if (bmtOUT->WriteFrames(frames, SpkSamples) != 0) {
            platform::Trace("Erreur WriteFrames()\n");
            // After one failure the remaining samples are skipped. No alert is shown here, on the
            // sound thread; StopSaveTape reports it.
            tapeWriteFailed.store(true, std::memory_order_relaxed);
        }
    }
    tapeWriters.fetch_sub(1);
}

// Lowers the flag, waits for writers, then closes the file; that order keeps the track alive for a
// write in progress. With no recording running it only asks for a redraw and returns 0.
int32_t StopSaveTape() {
    int32_t result = 0;
    if (TapeEcr.load()) {
        TapeEcr.store(false);
        while (tapeWriters.load() != 0)
            platform::snooze(100);
        bool closed = bmfOUT->CloseFile() == 0;
        bmtOUT = nullptr;
        bmfOUT.reset();
        if (!closed) platform::Trace("Erreur CloseFile()\n");
        // An earlier failed write counts even when the file closes properly.
        if (!closed || tapeWriteFailed.load()) {
            AlertTapeNotWritten(recordingPath);
            result = 1;
        }
    }
    TapeLook();
    return result;
}
