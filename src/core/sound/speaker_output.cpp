// The sound player's callback: the next ring buffer, filtered, to the output and to a running
// cassette recording.
#include <cstring>

#include "core/machine/machine.h"
#include "core/sound/speaker.h"
#include "core/sound/speaker_filters.h"
#include "core/sound/tape.h"

void BufferProc(void* cookie, void* buffer, size_t, const platform::RawAudioFormat& format) {
    if (format.format != platform::AudioFloat) return;
    Machine& m = *static_cast<Machine*>(cookie);
    int32_t playing = m.speaker.Nob.load(std::memory_order_relaxed);
    // The flag is read first: a ready buffer's levels are then those its producer published.
    bool ready = m.speaker.SpkBuf[playing].load(std::memory_order_acquire) != 0;

    float work[FilterHistory + SpkSamples];
    float* fresh = work + FilterHistory;
    for (int i = 0; i < SpkSamples; i++)
        fresh[i] =
            static_cast<float>(m.speaker.SpkSon[playing][i].load(std::memory_order_relaxed) - 4) *
            0.125f * 0.5f;

    float mono[SpkSamples];
    int32_t level = m.speaker.SpkFilter.load(std::memory_order_relaxed);
    if (level == 0) {
        std::memcpy(mono, fresh, sizeof mono);
    } else if (level >= 1 && level <= 3) {
        std::memcpy(work, m.speaker.Filter, sizeof(float) * FilterHistory);
        std::memcpy(m.speaker.Filter, work + SpkSamples, sizeof(float) * FilterHistory);
        ApplyFilter(level, work, mono);
    } else {
        std::memset(mono, 0, sizeof mono); // a damaged setting plays silence
    }
    // The speaker on both sides, with the cards' sound, when a side is wanted.
    bool twoChannels = format.channel_count == 2;
    bool recording = m.tape.TapeEcr.load(std::memory_order_relaxed);
    float stereo[2 * SpkSamples];
    if (twoChannels || (recording && m.tape.tapeChannels == 2)) {
        bool cards = m.speaker.CardBuf[playing].load(std::memory_order_relaxed);
        for (int i = 0; i < 2 * SpkSamples; i++)
            stereo[i] = mono[i / 2] +
                        (cards ? m.speaker.CardSon[playing][i].load(std::memory_order_relaxed) : 0);
    }

    if (recording) WriteTape(m, mono, stereo);

    auto* out = static_cast<float*>(buffer);
    size_t bytes = sizeof(float) * SpkSamples * (twoChannels ? 2 : 1);
    if (ready) {
        std::memcpy(out, twoChannels ? stereo : mono, bytes);
        m.speaker.SpkBuf[playing].store(0, std::memory_order_relaxed);
        m.speaker.Nob.store((playing + 1) & (SpkRing - 1), std::memory_order_relaxed);
    } else {
        m.speaker.SpkUnderruns.fetch_add(1, std::memory_order_relaxed);
        std::memset(out, 0, bytes);
        m.speaker.Nob.store((playing + 2) & (SpkRing - 1), std::memory_order_relaxed);
    }
}
