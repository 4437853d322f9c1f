// The cassette: playback of an audio file as the cassette input, recording of the sound stream
// into a WAV file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/platform/media_file.h"

struct Machine;

struct Cassette {
    std::atomic<uint8_t> OutTape{0}; // the cassette output is heard

    // Playback.
    std::atomic<bool> TapeLec{false}; // a tape plays
    std::unique_ptr<platform::MediaFile> bmfIN;
    platform::MediaTrack* bmtIN = nullptr;
    platform::MediaFormat MF;             // the decoded format of the tape
    std::unique_ptr<uint8_t[]> TapeBufIN; // the current decoded buffer
    int64_t TapeCycles = 0;               // cycle count at the last update
    float TapePos = 0.0f; // frames into the current buffer; negative before the first
    float TapeMax = 0.0f; // frames in the current buffer
    float Fe = 44100.0f;  // frame rate of the tape

    // Recording.
    std::atomic<bool> TapeEcr{false}; // a recording runs
    int tapeChannels = 1;
    std::unique_ptr<platform::MediaFile> bmfOUT;
    platform::MediaTrack* bmtOUT = nullptr;
    // WriteTape calls in progress; StopSaveTape waits for them before it closes the file.
    std::atomic<int> tapeWriters{0};
    // Set by the processor thread when a write failed; reported when the recording ends.
    std::atomic<bool> tapeWriteFailed{false};
    std::string recordingPath;
    // Tells the tape panel that TapeLec or TapeEcr changed.
    std::atomic<void (*)()> tapeLookHandler{nullptr};
};

void InitTape(Machine& m);
// Plays the audio file at path as the cassette; 0 when it plays, 1 when it has no audio. The
// processor thread must be paused.
int32_t OpenTape(Machine& m, const std::string& path);
// The cassette input level, $80 or $00, as the $C060 read returns it; also advances the tape.
int32_t ReadTape(Machine& m);
// Closes the tape being played.
void ClearTape(Machine& m);

// Starts recording the sound stream into a WAV file at path (replaced); 0 when it records. The
// file is stereo when a card with a sound of its own is in, else mono.
int32_t SaveTape(Machine& m, const std::string& path);
// A buffer's 1024 frames, mono and stereo (left, right; null: the mono ones on both sides),
// appended to the recording in its channels (on the processor thread, as each buffer of
// emulated time is made).
void WriteTape(Machine& m, const float* mono, const float* stereo = nullptr);
// Ends the recording; 1 when it could not be written whole.
int32_t StopSaveTape(Machine& m);

// Tells the tape panel that TapeLec or TapeEcr changed. The handler may run on the processor
// thread, so it must not wait for a window lock.
void TapeLook(Machine& m);
void SetTapeLookHandler(Machine& m, void (*handler)());

// Prints a media format on standard output.
void pr(const char* name, const platform::MediaFormat* format);
