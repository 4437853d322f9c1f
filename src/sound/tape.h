// The cassette: playback of an audio file as the cassette input, recording of the sound stream
// into a WAV file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media_file.h"

// Playback.
extern std::atomic<bool> TapeLec; // a tape plays
extern std::unique_ptr<platform::MediaFile> bmfIN;
extern platform::MediaTrack* bmtIN;
extern platform::MediaFormat MF;             // the decoded format of the tape
extern std::unique_ptr<uint8_t[]> TapeBufIN; // the current decoded buffer
extern int64_t TapeCycles;                   // cycle count at the last update
extern float TapePos; // frames into the current buffer; negative before the first
extern float TapeMax; // frames in the current buffer
extern float Fe;      // frame rate of the tape

// Recording.
extern std::atomic<bool> TapeEcr; // a recording runs
extern std::unique_ptr<platform::MediaFile> bmfOUT;
extern platform::MediaTrack* bmtOUT;

void InitTape();
// Plays the audio file at path as the cassette; 0 when it plays, 1 when it has no audio. The
// processor thread must be paused.
int32_t OpenTape(const std::string& path);
// The cassette input level, $80 or $00, as the $C060 read returns it; also advances the tape.
int32_t ReadTape();
// Closes the tape being played.
void ClearTape();

// Starts recording the sound stream into a WAV file at path (replaced); 0 when it records.
int32_t SaveTape(const std::string& path);
// The sound thread's 1024 output samples, appended to the recording.
void WriteTape(const float* samples);
// Ends the recording; 1 when it could not be written whole.
int32_t StopSaveTape();

// Tells the tape panel that TapeLec or TapeEcr changed. The handler may run on the processor
// thread, so it must not wait for a window lock.
void TapeLook();
void SetTapeLookHandler(void (*handler)());

// Prints a media format on standard output.
void pr(const char* name, const platform::MediaFormat* format);
