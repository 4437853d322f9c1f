// The speaker: toggles recorded by the processor thread in emulated time, turned after each
// buffer period into 1024 level counts, and played from a ring of eight buffers by the sound
// player's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/platform/sound_player.h"

constexpr int SpkSamples = 1024;     // samples of one buffer
constexpr int SpkSlotsPerSample = 8; // toggle resolution
constexpr int SpkSlots = SpkSamples * SpkSlotsPerSample;
constexpr int SpkRing = 8;                      // buffers in the ring
constexpr float SpkPeriodNominal = 1024 / 44.1; // ms, 1024 samples at 44100 Hz
constexpr float SpkPeriodMin = SpkPeriodNominal * 0.998;
constexpr float SpkPeriodMax = SpkPeriodNominal * 1.002;

struct Machine;

struct Speaker {
    std::atomic<uint8_t> audible{1}; // the speaker is heard

    // The sound player runs; nothing is recorded or emitted while it does not.
    std::atomic<bool> playing{false};

    // Toggle counts (mod 256) per slot: the period being collected, then the following one.
    uint8_t toggleCounts[2 * SpkSlots] = {};
    // The ring: level counts 0..8 per sample, and a ready flag per buffer (1 = not yet played).
    std::atomic<uint8_t> levels[SpkRing][SpkSamples] = {};
    std::atomic<uint8_t> ready[SpkRing] = {};
    // The cards' stereo sound of each buffer (left, right), and whether it has any.
    std::atomic<float> cardSound[SpkRing][2 * SpkSamples] = {};
    std::atomic<uint8_t> cardReady[SpkRing] = {};
    std::atomic<int32_t> nextComputed{0}; // next buffer to compute
    std::atomic<int32_t> nextPlayed{0};   // next buffer to play
    // ms from the period's start to the current slice's start (a double, so that slices of any
    // length add up to the same time)
    double periodTime = 0.0;
    // ms of emulated time run ahead of real time (unpaced, or pulled back by disk accesses)
    // that the ring has not yet made up for by leaving a buffer out
    double ahead = 0.0;
    float period = SpkPeriodNominal; // ms, the adapted buffer period
    uint8_t level = 0;               // the speaker level, 0 or 1

    // Output filter: 0 none, 1 light, 2 medium, 3 heavy; other values play silence.
    std::atomic<int32_t> filterStrength{1};
    // The last 12 unfiltered samples of the previous filtered buffer: the one played, and the
    // one recorded (the processor thread's).
    float Filter[20] = {};
    float RecordFilter[20] = {};
    // Callbacks that found no ready buffer.
    std::atomic<uint32_t> underruns{0};

    platform::RawAudioFormat format;
    std::unique_ptr<platform::SoundPlayer> player;
};

// Whether the sound of the slice under way is made: the player runs, and the slice is paced or a
// recording takes the sound. An unpaced slice (Turbodisk's, full speed's) is heard by nobody,
// since it runs faster than the sound is played, but recorded: a recording holds every emulated
// second.
bool SliceSounds(Machine& m);
// Records a speaker toggle at the current cycle.
void Speak(Machine& m);
// Called after every slice with the cycles it ran and those it added to the pacing counter;
// emits a buffer once a period of emulated time has passed: to the running recording, and into
// the ring to be played unless the machine has run a buffer's worth ahead of real time (the
// ring then leaves that one out: what runs faster than real time cannot be heard).
void SpeakLoop(Machine& m, int64_t cycles, int64_t pacedCycles);
// The same for a slice paced in full.
inline void SpeakLoop(Machine& m, int64_t cycles) {
    SpeakLoop(m, cycles, cycles);
}
// Appends a buffer's levels, with the cards' stereo sound (null: none), to the running
// recording (if any), filtered as they are played.
void RecordBuffer(Machine& m, const std::atomic<uint8_t>* levels, const std::atomic<float>* cards);
// The player's callback: plays the next ring buffer into `buffer` (1024 frames of the format's
// one or two channels: the speaker on both, with the cards' sound); the cookie is the Machine.
void BufferProc(void* cookie, void* buffer, size_t size, const platform::RawAudioFormat& format);

// Creates and starts the sound player; without one, warns and stays silent.
void InitSound(Machine& m);
// Stops and deletes the player; the processor thread must be paused or held.
void ClearSound(Machine& m);
