// Emitting a buffer once a period of emulated time has passed, and adapting the period so that
// the ring stays three to four buffers full.
#include <algorithm>
#include <cstring>

#include "machine/devices.h"
#include "machine/processor_thread.h"
#include "sound/speaker.h"

std::atomic<uint8_t> SpkSon[SpkRing][SpkSamples] = {};
// Nonzero marks the buffer of the same index as filled.
std::atomic<uint8_t> SpkBuf[SpkRing] = {};
std::atomic<int32_t> SpkNBC{0};
// The speaker level, 0 or 1, carried from one buffer to the next.
uint8_t SpkTog = 0;

namespace {

constexpr double AdaptationStep = 0.001; // ms

// Each slot counts toggles, and only an odd count changes the level. A sample is the number of its
// slots spent high: from a low level, slots 1, 0, 1, 0 add 1, 1, 0, 0 and give 2.
void ComputeLevels(std::atomic<uint8_t>* levels) {
    const uint8_t* slot = SpkTur;
    for (int sample = 0; sample < SpkSamples; sample++) {
        uint8_t count = 0;
        for (int s = 0; s < SpkSlotsPerSample; s++, slot++) {
            SpkTog ^= *slot & 1;
            count += SpkTog;
        }
        levels[sample].store(count, std::memory_order_relaxed);
    }
    // Toggles recorded past the end of this period belong to the next buffer, so they move to the
    // front.
    std::memcpy(SpkTur, SpkTur + SpkSlots, SpkSlots);
    std::memset(SpkTur + SpkSlots, 0, SpkSlots);
}

void AdaptPeriod() {
    int ready = 0;
    for (const auto& flag : SpkBuf)
        ready += flag.load(std::memory_order_relaxed) != 0;
    if (ready <= 2) {
        if (SpkPer > SpkPerMin) SpkPer = static_cast<float>(SpkPer - AdaptationStep);
    } else if (ready <= 4) {
        SpkPer = SpkPerNom;
    } else if (SpkPer < SpkPerMax) {
        SpkPer = static_cast<float>(SpkPer + AdaptationStep);
    }
}

} // namespace

const MachineDevice SpeakerDevice = {"speaker", SpeakLoop, nullptr};

void SpeakLoop(int64_t cycles) {
    if (!Musica.load(std::memory_order_relaxed)) return;
    auto t = static_cast<float>(
        static_cast<double>(cycles) / Speed.load(std::memory_order_relaxed) + SpkTps);
    SpkTps = t;
    if (t < SpkPer) return;
    // The time beyond the period is kept, so the emission does not drift.
    SpkTps = t - SpkPer;
    int32_t buffer = SpkNBC.load(std::memory_order_relaxed);
    ComputeLevels(SpkSon[buffer]);
    // The release store comes after the levels, so a reader that acquires the flag sees the whole
    // buffer.
    SpkBuf[buffer].store(1, std::memory_order_release);
    SpkNBC.store((buffer + 1) & (SpkRing - 1), std::memory_order_relaxed);
    AdaptPeriod();
    if (Ophi) Ophi->BufferEmitted(); // a virtual player plays upon it
}
