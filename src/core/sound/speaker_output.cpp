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
    auto* out = static_cast<float*>(buffer);
    int32_t playing = m.speaker.Nob.load(std::memory_order_relaxed);
    // The flag is read first: a ready buffer's levels are then those its producer published.
    bool ready = m.speaker.SpkBuf[playing].load(std::memory_order_acquire) != 0;

    float work[FilterHistory + SpkSamples];
    float* fresh = work + FilterHistory;
    for (int i = 0; i < SpkSamples; i++)
        fresh[i] =
            static_cast<float>(m.speaker.SpkSon[playing][i].load(std::memory_order_relaxed) - 4) *
            0.125f * 0.5f;

    int32_t level = m.speaker.SpkFilter.load(std::memory_order_relaxed);
    if (level == 0) {
        std::memcpy(out, fresh, sizeof(float) * SpkSamples);
    } else if (level >= 1 && level <= 3) {
        std::memcpy(work, m.speaker.Filter, sizeof(float) * FilterHistory);
        std::memcpy(m.speaker.Filter, work + SpkSamples, sizeof(float) * FilterHistory);
        ApplyFilter(level, work, out);
    } else {
        std::memset(out, 0, sizeof(float) * SpkSamples); // a damaged setting plays silence
    }

    if (m.tape.TapeEcr.load(std::memory_order_relaxed)) WriteTape(m, out);

    if (ready) {
        m.speaker.SpkBuf[playing].store(0, std::memory_order_relaxed);
        m.speaker.Nob.store((playing + 1) & (SpkRing - 1), std::memory_order_relaxed);
    } else {
        m.speaker.SpkUnderruns.fetch_add(1, std::memory_order_relaxed);
        std::memset(out, 0, sizeof(float) * SpkSamples);
        m.speaker.Nob.store((playing + 2) & (SpkRing - 1), std::memory_order_relaxed);
    }
}
