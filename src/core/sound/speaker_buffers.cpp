// Emitting a buffer once a period of emulated time has passed, and adapting the period so that
// the ring stays three to four buffers full.
#include <algorithm>
#include <cstring>

#include "core/machine/devices.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/sound/speaker.h"
#include "core/sound/tape.h"

namespace {

constexpr double AdaptationStep = 0.001; // ms

void ComputeLevels(Machine& m, std::atomic<uint8_t>* levels) {
    const uint8_t* slot = m.speaker.toggleCounts;
    for (int sample = 0; sample < SpkSamples; sample++) {
        uint8_t count = 0;
        for (int s = 0; s < SpkSlotsPerSample; s++, slot++) {
            m.speaker.level ^= *slot & 1;
            count += m.speaker.level;
        }
        levels[sample].store(count, std::memory_order_relaxed);
    }
    std::memcpy(m.speaker.toggleCounts, m.speaker.toggleCounts + SpkSlots, SpkSlots);
    std::memset(m.speaker.toggleCounts + SpkSlots, 0, SpkSlots);
}

// The cards' sound of the period just ended, into `out` when there is any.
bool EmitCardSounds(Machine& m, std::atomic<float>* out) {
    float stereo[2 * SpkSamples] = {};
    bool heard = false;
    for (int slot = 0; slot < 8; slot++)
        if (m.cards.sound >> slot & 1) heard |= m.cards.card[slot]->EmitSound(m, stereo);
    if (heard)
        for (int i = 0; i < 2 * SpkSamples; i++)
            out[i].store(stereo[i], std::memory_order_relaxed);
    return heard;
}

// The buffer of a period run ahead of real time: recorded, not played (its toggles and the
// cards' sound are taken all the same).
void RecordUnheardBuffer(Machine& m) {
    std::atomic<uint8_t> levels[SpkSamples];
    std::atomic<float> cards[2 * SpkSamples];
    ComputeLevels(m, levels);
    bool heard = EmitCardSounds(m, cards);
    RecordBuffer(m, levels, heard ? cards : nullptr);
}

void AdaptPeriod(Machine& m) {
    int ready = 0;
    for (const auto& flag : m.speaker.ready)
        ready += flag.load(std::memory_order_relaxed) != 0;
    if (ready <= 2) {
        if (m.speaker.period > SpkPeriodMin)
            m.speaker.period = static_cast<float>(m.speaker.period - AdaptationStep);
    } else if (ready <= 4) {
        m.speaker.period = SpkPeriodNominal;
    } else if (m.speaker.period < SpkPeriodMax) {
        m.speaker.period = static_cast<float>(m.speaker.period + AdaptationStep);
    }
}

} // namespace

const MachineDevice SpeakerDevice = {
    "speaker", [](Machine& m, int64_t paced) { SpeakLoop(m, m.clock.SliceCycles, paced); },
    nullptr};

bool SliceSounds(Machine& m) {
    return m.speaker.playing.load(std::memory_order_relaxed) &&
           (!SliceUnpaced(m) || m.tape.TapeEcr.load(std::memory_order_relaxed));
}

void SpeakLoop(Machine& m, int64_t cycles, int64_t pacedCycles) {
    if (!m.speaker.playing.load(std::memory_order_relaxed)) return;
    for (int slot = 0; slot < 8; slot++)
        if (m.cards.sound >> slot & 1) m.cards.card[slot]->RunSound(m);
    if (!SliceSounds(m)) return; // unpaced and not recorded: skipped
    double ms = static_cast<double>(cycles) / CyclesPerMs(m);
    m.speaker.ahead += ms - static_cast<double>(pacedCycles) / CyclesPerMs(m);
    double t = ms + m.speaker.periodTime;
    m.speaker.periodTime = t;
    if (t < m.speaker.period) return;
    m.speaker.periodTime = t - m.speaker.period;
    if (m.speaker.ahead >= m.speaker.period / 2) {
        m.speaker.ahead -= m.speaker.period;
        RecordUnheardBuffer(m);
        return;
    }
    int32_t buffer = m.speaker.nextComputed.load(std::memory_order_relaxed);
    ComputeLevels(m, m.speaker.levels[buffer]);
    bool heard = EmitCardSounds(m, m.speaker.cardSound[buffer]);
    m.speaker.cardReady[buffer].store(heard, std::memory_order_relaxed);
    RecordBuffer(m, m.speaker.levels[buffer], heard ? m.speaker.cardSound[buffer] : nullptr);
    m.speaker.ready[buffer].store(1, std::memory_order_release);
    m.speaker.nextComputed.store((buffer + 1) & (SpkRing - 1), std::memory_order_relaxed);
    AdaptPeriod(m);
    if (m.speaker.player) m.speaker.player->BufferEmitted(); // a virtual player plays upon it
}
