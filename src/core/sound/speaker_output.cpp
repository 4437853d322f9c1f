// The sound of a buffer as samples: played by the sound player's callback from the ring, and
// appended to a running recording as the processor thread emits it.
#include <cstring>

#include "core/machine/machine.h"
#include "core/sound/speaker.h"
#include "core/sound/speaker_filters.h"
#include "core/sound/tape.h"

namespace {

// The levels as samples through the filter, whose history is `history`; with `stereo`, the
// speaker on both sides with the cards' sound (null: none).
void MixBuffer(Machine& m, const std::atomic<uint8_t>* levels, const std::atomic<float>* cards,
               float* history, float* mono, float* stereo) {
    float work[FilterHistory + SpkSamples];
    float* fresh = work + FilterHistory;
    for (int i = 0; i < SpkSamples; i++)
        fresh[i] =
            static_cast<float>(levels[i].load(std::memory_order_relaxed) - 4) * 0.125f * 0.5f;

    int32_t level = m.speaker.filterStrength.load(std::memory_order_relaxed);
    if (level == 0) {
        std::memcpy(mono, fresh, sizeof(float) * SpkSamples);
    } else if (level >= 1 && level <= 3) {
        std::memcpy(work, history, sizeof(float) * FilterHistory);
        std::memcpy(history, work + SpkSamples, sizeof(float) * FilterHistory);
        ApplyFilter(level, work, mono);
    } else {
        std::memset(mono, 0, sizeof(float) * SpkSamples); // a damaged setting plays silence
    }
    if (stereo)
        for (int i = 0; i < 2 * SpkSamples; i++)
            stereo[i] = mono[i / 2] + (cards ? cards[i].load(std::memory_order_relaxed) : 0);
}

} // namespace

void RecordBuffer(Machine& m, const std::atomic<uint8_t>* levels, const std::atomic<float>* cards) {
    if (!m.tape.TapeEcr.load(std::memory_order_relaxed)) return;
    float mono[SpkSamples], stereo[2 * SpkSamples];
    bool twoChannels = m.tape.tapeChannels == 2;
    MixBuffer(m, levels, cards, m.speaker.RecordFilter, mono, twoChannels ? stereo : nullptr);
    WriteTape(m, mono, twoChannels ? stereo : nullptr);
}

void BufferProc(void* cookie, void* buffer, size_t, const platform::RawAudioFormat& format) {
    if (format.format != platform::AudioFloat) return;
    Machine& m = *static_cast<Machine*>(cookie);
    int32_t playing = m.speaker.nextPlayed.load(std::memory_order_relaxed);
    // The flag is read first: a ready buffer's levels are then those its producer published.
    bool ready = m.speaker.ready[playing].load(std::memory_order_acquire) != 0;

    bool twoChannels = format.channel_count == 2;
    bool cards = m.speaker.cardReady[playing].load(std::memory_order_relaxed);
    float mono[SpkSamples], stereo[2 * SpkSamples];
    MixBuffer(m, m.speaker.levels[playing], cards ? m.speaker.cardSound[playing] : nullptr,
              m.speaker.Filter, mono, twoChannels ? stereo : nullptr);

    auto* out = static_cast<float*>(buffer);
    size_t bytes = sizeof(float) * SpkSamples * (twoChannels ? 2 : 1);
    if (ready) {
        std::memcpy(out, twoChannels ? stereo : mono, bytes);
        m.speaker.ready[playing].store(0, std::memory_order_relaxed);
        m.speaker.nextPlayed.store((playing + 1) & (SpkRing - 1), std::memory_order_relaxed);
    } else {
        m.speaker.underruns.fetch_add(1, std::memory_order_relaxed);
        std::memset(out, 0, bytes);
        m.speaker.nextPlayed.store((playing + 2) & (SpkRing - 1), std::memory_order_relaxed);
    }
}
